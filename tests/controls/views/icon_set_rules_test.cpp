#include "controls/views/icon_set_rules.h"

#include <gtest/gtest.h>

using icon_set::Cell;
using icon_set::Geometry;
using icon_set::Rect;

TEST(Icon_set_geometry, ModesSizesAndArrangements) {
  EXPECT_EQ(icon_set::clamp_list_mode(7), 2);
  EXPECT_EQ(icon_set::clamp_list_mode(-3), 0);
  EXPECT_EQ(icon_set::clamp_list_mode(1), 1);
  const struct {
    std::uint32_t flags;
    int mode;
    bool rows;
  } arrangements[] = {{0, 0, false}, {0, 1, true},       {0, 2, true},       {0x4000, 1, false},
                      {0x400, 0, true}, {0x4400, 0, true}, {0x4000, 0, false}};
  for (const auto& a : arrangements)
    EXPECT_EQ(icon_set::row_arrangement(a.flags, a.mode), a.rows) << a.flags << " " << a.mode;

  // mode 0: as wide as the widest caption + 20, a row of the small icon's height
  const Geometry list = Geometry::of(0, 0, 80, 13, 500, 100, 14);
  EXPECT_EQ(list.cell_width, 100);
  EXPECT_EQ(list.cell_height, 16);
  EXPECT_FALSE(list.rows);
  EXPECT_EQ(list.visible_rows, 6);
  EXPECT_EQ(list.row_count, 6);
  EXPECT_EQ(list.column_count, 3);
  EXPECT_EQ(list.cell_of(7), (Cell{1, 1}));
  EXPECT_EQ(list.rect_of(list.cell_of(7), 0), (Rect{100, 16, 200, 32}));
  EXPECT_EQ(list.rect_of(list.cell_of(7), 1), (Rect{0, 16, 100, 32}));
  EXPECT_EQ(list.index_at({2, 1}), 13);
  EXPECT_EQ(list.index_at({2, 2}), -1);
  EXPECT_EQ(list.index_at({0, 6}), -1);

  // large icons: three icons wide, the icon and two lines high; resizing re-flows
  const Geometry large = Geometry::of(2, 0, 80, 13, 300, 200, 10);
  EXPECT_EQ(large.cell_width, 144);
  EXPECT_EQ(large.cell_height, 78);
  EXPECT_TRUE(large.rows);
  EXPECT_EQ(large.column_count, 2);
  EXPECT_EQ(large.row_count, 5);
  EXPECT_EQ(Geometry::of(2, 0, 80, 13, 600, 200, 10).row_count, 3);
  // a tiny client still shows one cell; no items, no lines
  const Geometry tiny = Geometry::of(1, 0, 0, 13, 5, 5, 0);
  EXPECT_EQ(tiny.visible_columns, 1);
  EXPECT_EQ(tiny.lines(), 0);
  EXPECT_EQ(tiny.clamp_scroll(4), 0);
}

TEST(Icon_set_geometry, TheKeysMoveByCellsAndScrollTheirWay) {
  using K = icon_set::Key;
  // rows of 4, 10 items, 2 rows shown
  const Geometry g = Geometry::of(1, 0x400, 0, 14, 4 * 96, 2 * 64, 10);
  ASSERT_EQ(g.column_count, 4);
  ASSERT_EQ(g.row_count, 3);
  ASSERT_EQ(g.visible_rows, 2);
  const struct {
    int current;
    unsigned key;
    int scroll;
    int target;
    int scroll_after;
  } cases[] = {
      {0, K::end, 0, 9, 2},         // the last line at the top
      {9, K::home, 2, 0, 0},        {5, K::left, 0, 4, 0},      {4, K::left, 0, -1, 0},
      {5, K::right, 0, 6, 0},       {7, K::right, 0, -1, 0},    {5, K::up, 0, 1, 0},
      {5, K::up, 1, 1, 0},          // the row above the view becomes its first
      {5, K::down, 0, 9, 1},        {6, K::down, 0, -1, 0},     {0, K::page_down, 0, -1, 2},
      {0, K::page_up, 2, -1, 0},    {-1, K::down, 0, -1, 0},    {-1, K::home, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " key " << c.key << " at " << c.scroll);
    const icon_set::Move m = icon_set::key_move(g, c.current, c.key, c.scroll);
    EXPECT_TRUE(m.handled);
    EXPECT_EQ(m.target, c.target);
    EXPECT_EQ(m.scroll, c.scroll_after);
  }
  EXPECT_FALSE(icon_set::key_move(g, 0, 0x70, 0).handled);

  // a list in columns: Down past a column's end goes to the top of the next, not past the last
  const Geometry list = Geometry::of(0, 0, 40, 13, 120, 3 * 16, 8);  // 3 rows, 3 columns, 2 shown
  ASSERT_EQ(list.column_count, 3);
  ASSERT_EQ(list.visible_columns, 2);
  EXPECT_EQ(icon_set::key_move(list, 2, K::down, 0).target, 3);
  EXPECT_EQ(icon_set::key_move(list, 7, K::down, 0).target, -1);
  EXPECT_EQ(icon_set::key_move(list, 3, K::up, 0).target, 2);
  // Right into a column out of view makes it the last one shown
  const icon_set::Move right = icon_set::key_move(list, 4, K::right, 0);
  EXPECT_EQ(right.target, 7);
  EXPECT_EQ(right.scroll, 1);
  const icon_set::Move left = icon_set::key_move(list, 7, K::left, 2);
  EXPECT_EQ(left.target, 4);
  EXPECT_EQ(left.scroll, 1);
  // a cell shows from its line to a page further (both ends)
  EXPECT_EQ(list.scroll_to_show(list.cell_of(7), 0), 0);
  EXPECT_EQ(list.scroll_to_show(list.cell_of(0), 2), 0);
  EXPECT_EQ(g.scroll_to_show(g.cell_of(9), 0), 0);
  EXPECT_EQ(Geometry::of(1, 0x400, 0, 14, 4 * 96, 64, 10).scroll_to_show(g.cell_of(9), 0), 2);
}
