// The split grid's layout: pane keys and counts, the rectangles of panes,
// bars and split boxes, hit tests and cursors, what a splitter drag ends in
// (a new row or column of clones, a collapsed one taken out, a bar moved),
// which pane carries each row's and column's scroll bar as rows come and go,
// and the scroll and zoom arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grids/entity/split_grid_layout.h"

namespace {

using namespace split_grid;

// A 400 by 300 area with one pane at (0, 0); clones get ids from 100 on and
// remember what they copied.
class Split_layout : public ::testing::Test {
protected:
  void SetUp() override {
    layout.set_client({0, 0, 400, 300});
    layout.add_pane(0, 0, 1, false);
  }
  Split_grid_layout::Clone clone() {
    return [this](Split_grid_layout::Pane_id source) {
      copied.push_back(source);
      return next_id++;
    };
  }
  // Drags the entries a point hits to another point.
  Split_grid_layout::Removed drag(Split_point from, Split_point to) {
    return layout.end_drag(layout.hit_test(from), to, clone());
  }
  std::vector<long> bars(int column, int row) const {
    const auto* pane = layout.find(column, row);
    if (!pane) return {};
    std::vector<long> codes = pane->scroll_bars;
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  Split_grid_layout layout;
  std::vector<Split_grid_layout::Pane_id> copied;
  Split_grid_layout::Pane_id next_id = 100;
};

TEST(Split_grid_keys, KeysCountsAndTheFirstPanesScrollBars) {
  Split_grid_layout layout;
  EXPECT_EQ(layout.add_pane(0, 0, 7, false), 0);
  EXPECT_EQ(layout.rows(), 1);
  EXPECT_EQ(layout.columns(), 1);
  std::vector<long> codes = layout.find(0, 0)->scroll_bars;
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<long>{0x100000, 0x200000}));

  EXPECT_EQ(layout.add_pane(2, 1, 8, false), 0x10002);
  EXPECT_EQ(layout.columns(), 3);
  EXPECT_EQ(layout.rows(), 2);
  EXPECT_TRUE(layout.find(2, 1)->scroll_bars.empty());  // only the first pane gets them
  EXPECT_EQ(layout.find(1, 1), nullptr);
  EXPECT_EQ(layout.key_of(8), 0x10002);
  EXPECT_FALSE(layout.key_of(9).has_value());

  // the same place again displaces the pane there
  std::optional<Split_grid_layout::Pane_id> displaced;
  layout.add_pane(2, 1, 9, false, &displaced);
  EXPECT_EQ(displaced, 8u);
  EXPECT_EQ(layout.find(2, 1)->id, 9u);

  Split_grid_layout off;
  off.add_pane(0, 0, 1, true);
  EXPECT_TRUE(off.find(0, 0)->scroll_bars.empty());
}

TEST_F(Split_layout, BoxesBarsAndPanesRectangles) {
  EXPECT_EQ(layout.entry_rect(true, 0), (Split_rect{385, 0, 400, 5}));
  EXPECT_EQ(layout.entry_rect(false, 0), (Split_rect{0, 285, 5, 300}));
  EXPECT_EQ(layout.pane_rect(0, 0), (Split_rect{0, 0, 400, 300}));

  drag({390, 2}, {200, 100});
  ASSERT_EQ(layout.splitters(true), (std::vector<Splitter_info>{{-1, -1}, {100, 0}}));
  EXPECT_EQ(layout.pane_rect(0, 0), (Split_rect{0, 0, 400, 98}));
  EXPECT_EQ(layout.pane_rect(0, 1), (Split_rect{0, 102, 400, 300}));
  EXPECT_EQ(layout.entry_rect(true, 1), (Split_rect{0, 98, 400, 102}));
  // the box asked for as a whole bar lies along the top edge
  EXPECT_EQ(layout.entry_rect(true, 0, true), (Split_rect{0, -3, 400, 1}));
}

TEST_F(Split_layout, CursorsOverBarsBoxesAndCrossings) {
  drag({390, 2}, {200, 100});
  drag({2, 290}, {150, 200});
  EXPECT_EQ(layout.cursor_at({300, 100}), cursor_horizontal);
  EXPECT_EQ(layout.cursor_at({2, 290}), cursor_vertical);
  EXPECT_EQ(layout.cursor_at({150, 100}), cursor_crossing);
  EXPECT_EQ(layout.cursor_at({50, 50}), 0);
  const Split_hit hit = layout.hit_test({150, 100});
  EXPECT_EQ(hit.horizontal, 1);
  EXPECT_EQ(hit.vertical, 1);
}

// The box dragged into the area opens a new top row of clones and the
// existing pane moves down with its scroll bars; near the edge it stays a box.
TEST_F(Split_layout, TheSplitBoxOpensARowOfClonesOrStaysABox) {
  EXPECT_TRUE(drag({390, 2}, {200, 14}).empty());
  EXPECT_EQ(layout.rows(), 1);
  EXPECT_EQ(layout.splitters(true).size(), 1u);
  EXPECT_TRUE(copied.empty());

  drag({390, 2}, {200, 100});
  EXPECT_EQ(layout.rows(), 2);
  EXPECT_EQ(copied, (std::vector<Split_grid_layout::Pane_id>{1}));
  ASSERT_NE(layout.find(0, 0), nullptr);
  EXPECT_EQ(layout.find(0, 0)->id, 100u);
  EXPECT_EQ(layout.find(0, 1)->id, 1u);
  // the moved pane keeps the column's horizontal bar and its row's vertical one, renumbered
  EXPECT_EQ(bars(0, 1), (std::vector<long>{0x100100, 0x200100}));
  // the clone is its row's rightmost pane: the row's vertical bar
  EXPECT_EQ(bars(0, 0), (std::vector<long>{0x200000}));

  // and a column the same way across
  drag({2, 290}, {150, 200});
  EXPECT_EQ(layout.columns(), 2);
  EXPECT_EQ(layout.panes().size(), 4u);
  EXPECT_EQ(bars(1, 1), (std::vector<long>{0x100101, 0x200101}));
  EXPECT_EQ(bars(0, 1), (std::vector<long>{0x100100}));  // the new left column's bottom pane
  EXPECT_EQ(bars(1, 0), (std::vector<long>{0x200001}));
  EXPECT_TRUE(bars(0, 0).empty());
}

// A bar dropped within 14 pixels of its neighbour collapses the row between;
// a drop past the area is clamped 5 pixels inside first.
TEST_F(Split_layout, ABarDroppedNearANeighbourCollapsesTheRowBetween) {
  struct Case {
    const char* what;
    long grab_y;  // the bar at 100 or the one at 200
    long drop_y;
    std::vector<Splitter_info> list;
    std::vector<Split_grid_layout::Pane_id> removed;
    int rows;
  };
  const Case cases[] = {
      {"moved", 100, 150, {{-1, -1}, {150, 0}, {200, 0}}, {}, 3},
      {"onto the bar below", 100, 190, {{-1, -1}, {200, 0}}, {100}, 2},
      {"onto the top edge", 100, 12, {{-1, -1}, {200, 0}}, {101}, 2},
      {"far past the top, clamped", 100, -500, {{-1, -1}, {200, 0}}, {101}, 2},
      {"onto the bar above", 200, 110, {{-1, -1}, {100, 0}}, {100}, 2},
      {"onto the bottom edge", 200, 290, {{-1, -1}, {100, 0}}, {1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Split_grid_layout fresh;
    fresh.set_client({0, 0, 400, 300});
    fresh.add_pane(0, 0, 1, false);
    next_id = 100;
    fresh.end_drag(fresh.hit_test({390, 2}), {200, 200}, clone());  // bar at 200: panes 100 over 1
    fresh.end_drag(fresh.hit_test({390, 2}), {200, 100}, clone());  // bar at 100: 101 over 100 over 1
    ASSERT_EQ(fresh.rows(), 3);
    const auto removed = fresh.end_drag(fresh.hit_test({200, c.grab_y}), {200, c.drop_y}, clone());
    EXPECT_EQ(fresh.splitters(true), c.list);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(fresh.rows(), c.rows);
  }
}

// The last row removed: every pane of the new last row carries its
// column's horizontal bar with its own row and column in the code.
TEST_F(Split_layout, RemovingTheLastRowHandsTheColumnsBarsUp) {
  drag({2, 290}, {150, 200});  // two columns
  drag({390, 2}, {200, 100});  // two rows
  ASSERT_EQ(layout.panes().size(), 4u);
  const auto removed = drag({300, 100}, {300, 295});  // the bar onto the bottom edge
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(layout.rows(), 1);
  EXPECT_EQ(bars(0, 0), (std::vector<long>{0x100000}));
  EXPECT_EQ(bars(1, 0), (std::vector<long>{0x100001, 0x200001}));
}

TEST_F(Split_layout, ScrollBarRectanglesLeaveRoomForTheBoxes) {
  // vertical bar of row 0: the whole client across, the pane along, less the box above
  EXPECT_EQ(layout.scroll_bar_rect(0x200000), (Split_rect{0, 5, 400, 300}));
  EXPECT_EQ(layout.scroll_bar_rect(0x100000), (Split_rect{5, 0, 400, 300}));
  EXPECT_FALSE(layout.scroll_bar_rect(0x200101).has_value());
  drag({390, 2}, {200, 100});
  // the lower pane's bars, in its own coordinates
  EXPECT_EQ(layout.scroll_bar_rect(0x200100), (Split_rect{0, 0, 400, 198}));
  EXPECT_EQ(layout.scroll_bar_rect(0x100100), (Split_rect{5, -102, 400, 198}));
}

TEST_F(Split_layout, LinkedStepsGoThroughTheCarryingPanesBar) {
  drag({390, 2}, {200, 100});
  // the top pane's vertical line step forwards: its own row's bar
  auto step = layout.linked_scroll(100, 1, false);
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->code, 0x200000);
  EXPECT_EQ(step->amount, line_amount);
  // a horizontal page step back: the column's bar on the bottom pane
  step = layout.linked_scroll(100, 2, true);
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->code, 0x100100);
  EXPECT_EQ(step->amount, -page_amount);
  EXPECT_FALSE(layout.linked_scroll(55, 1, false).has_value());
  // a horizontal code moves its column, a vertical one its row
  std::vector<Split_grid_layout::Pane_id> column = layout.scroll_targets(0x100100);
  std::sort(column.begin(), column.end());
  EXPECT_EQ(column, (std::vector<Split_grid_layout::Pane_id>{1, 100}));
  EXPECT_EQ(layout.scroll_targets(0x200000), (std::vector<Split_grid_layout::Pane_id>{100}));
}

TEST(Split_grid_arithmetic, ScrollStepsPositionsAndZoom) {
  EXPECT_EQ(relative_scroll_pixels(line_amount), 8);
  EXPECT_EQ(relative_scroll_pixels(page_amount), 26);
  EXPECT_EQ(relative_scroll_pixels(-line_amount), -8);
  EXPECT_EQ(absolute_scroll_position(1080, 5000, 0, 400), 540);
  EXPECT_EQ(absolute_scroll_position(1080, 10000, 0, 400), 680);
  EXPECT_EQ(absolute_scroll_position(100, 5000, 0, 400), 0);  // wider than the extent: 0

  EXPECT_FALSE(wheel_zoom(10, 1).has_value());
  EXPECT_EQ(wheel_zoom(100, 0), 110);
  EXPECT_EQ(wheel_zoom(100, 1), 90);
  EXPECT_EQ(follow_mode(pane_key(0, 1), pane_key(1, 1)), 3);
  EXPECT_EQ(follow_mode(pane_key(0, 1), pane_key(0, 0)), 5);
  EXPECT_EQ(follow_mode(pane_key(0, 1), pane_key(1, 0)), 1);
  EXPECT_EQ(follow_mode(std::nullopt, pane_key(1, 0)), 1);

  Split_grid_layout two_by_two;
  two_by_two.add_pane(1, 1, 1, true);
  EXPECT_EQ(two_by_two.update_all_codes(),
            (std::vector<long>{0x100000, 0x200000, 0x100001, 0x200001, 0x100100, 0x200100, 0x100101, 0x200101}));
}

}  // namespace
