// The arithmetic of Gantt rows: lanes for overlapping bars, lane positions
// and row heights, the y of a row placed at a window position.
#include "spreadsheet/knobs/gantt_row_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One list of bars with the placement expected for it. Lanes are listed in the order of the input,
// not in the order the bars are placed, so a list that needs sorting shows its first bar in a
// later lane.
struct Lane_case {
  const char* name;
  std::vector<Lane_bar> bars;
  bool overlapping;
  std::vector<int> lanes;  // by bar index
  int count;
};

// A bar is written as start, end and tie-breaker. Placement goes by start, then the later end,
// then the smaller tie-breaker, and a bar may start one unit before its lane ends: after an end of
// 10 a start of 9 still fits, a start of 8 does not. In the four-bar case the lanes end at 5, 40
// and 8 when the bar starting at 9 comes; lanes 0 and 2 would both take it, and it gets 0.
TEST(GanttLanes, BarsTakeTheFirstLaneThatEndsBeforeThemByAtMostOneUnit) {
  const std::vector<Lane_case> cases = {
      {"empty", {}, false, {}, 0},
      {"one bar", {{10, 20, 1}}, false, {0}, 1},
      {"one unit of overlap shares the lane", {{0, 10, 1}, {9, 20, 2}}, false, {0, 0}, 1},
      {"two units of overlap open a lane", {{0, 10, 1}, {8, 20, 2}}, false, {0, 1}, 2},
      {"touching bars share a lane", {{0, 10, 1}, {10, 20, 2}}, false, {0, 0}, 1},
      {"equal starts: the longer takes the first lane", {{5, 10, 1}, {5, 30, 2}}, false, {1, 0}, 2},
      {"equal starts and ends: the tie-breaker orders", {{5, 10, 9}, {5, 10, 3}}, false, {1, 0}, 2},
      {"full ties keep their order", {{5, 10, 4}, {5, 10, 4}}, false, {0, 1}, 2},
      {"a freed lane is taken again", {{0, 10, 1}, {2, 30, 2}, {12, 20, 3}}, false, {0, 1, 0}, 2},
      {"the first lane that fits, not the last",
       {{0, 5, 1}, {1, 40, 2}, {2, 8, 3}, {9, 12, 4}},
       false,
       {0, 1, 2, 0},
       3},
      {"unsorted input is placed in start order", {{20, 30, 1}, {0, 25, 2}}, false, {1, 0}, 2},
      {"overlapping allowed: one lane for any list", {{0, 10, 1}, {0, 10, 2}, {5, 50, 3}}, true, {0, 0, 0}, 1},
  };
  for (const Lane_case& c : cases) {
    const Lane_placement p = place_in_lanes(c.bars, c.overlapping);
    EXPECT_EQ(p.lane, c.lanes) << c.name;
    EXPECT_EQ(p.lanes, c.count) << c.name;
  }
}

// Sorting with a comparator that puts a bar before itself, or two bars each before the other, is
// undefined behaviour. The list therefore holds two identical bars, which must come out as neither
// before the other, and bars that differ in one field only.
TEST(GanttLanes, TheOrderIsAStrictWeakOrder) {
  const std::vector<Lane_bar> bars = {{1, 5, 1}, {1, 5, 1}, {1, 9, 0}, {0, 3, 7}, {1, 5, 2}};
  for (const Lane_bar& a : bars) {
    EXPECT_FALSE(lane_bar_before(a, a));
    for (const Lane_bar& b : bars) EXPECT_FALSE(lane_bar_before(a, b) && lane_bar_before(b, a));
  }
}

// The three parts of the band add up to 400, the pitch of the lanes. A top is y plus 400 for each
// lane above plus the leading 50: 1000 + 400 + 50 = 1450 for lane 1.
TEST(GanttRowLayout, LaneTopsAndHeightsFollowTheBand) {
  const Gantt_band band{50, 300, 50};
  struct Case {
    std::int32_t y;
    int lane;
    std::int32_t top;
  };
  for (const Case& c : {Case{0, 0, 50}, Case{0, 1, 450}, Case{0, 2, 850}, Case{1000, 1, 1450}})
    EXPECT_EQ(lane_top(c.y, c.lane, band), c.top) << c.y << " " << c.lane;
  EXPECT_EQ(lanes_height(0, band), 0);
  EXPECT_EQ(lanes_height(3, band), 1200);
}

TEST(GanttRowLayout, ARowIsAtLeast450AndAtLeastItsBandOrHeadline) {
  // Summed in threes the margins give the figures below: 50 + 300 + 50 = 400 for a bar's band, 20
  // + 100 + 20 = 140 more for a baseline, hence 540, and 60 + 500 + 60 = 620 for a headline.
  Gantt_row_margins m{50, 300, 50, 20, 100, 20, 60, 500, 60};
  struct Case {
    const char* name;
    std::int32_t stacked;
    bool group;
    std::int32_t height;
  };
  for (const Case& c : {Case{"nothing stacked", 0, false, 450}, Case{"one bar and a baseline", 540, false, 540},
                        Case{"a group row's headline", 0, true, 620}, Case{"lanes beyond", 1200, true, 1200}})
    EXPECT_EQ(gantt_row_height(c.stacked, c.group, m), c.height) << c.name;
  // With the other margins at zero only the band can decide: 100 + 500 + 100 = 700 beats the
  // minimum of 450.
  m = {100, 500, 100, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(gantt_row_height(0, false, m), 700);  // a bar band above 450
}

// Position 3 sums 100 + 450 + 0 + 540 = 1090. With slot 2 unfilled the sum stops before its 540
// and stays at 550, and a position past the end adds just the four heights there are.
TEST(GanttRowLayout, AWindowPositionAddsTheStoredHeightsOfTheRowsBeforeIt) {
  const std::vector<std::int32_t> heights = {450, 0, 540, 450};
  struct Case {
    int position;
    std::vector<bool> filled;
    std::int32_t y;
  };
  for (const Case& c : {Case{0, {true, true, true, true}, 100}, Case{1, {true, true, true, true}, 550},
                        Case{3, {true, true, true, true}, 1090},  // the hidden row counts 0
                        Case{3, {true, true, false, true}, 550},  // up to the first unfilled slot
                        Case{9, {true, true, true, true}, 1540}})
    EXPECT_EQ(window_position_y(100, c.position, heights, c.filled), c.y) << c.position;
}

}  // namespace
