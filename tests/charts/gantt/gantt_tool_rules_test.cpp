#include "charts/gantt/gantt_tool_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(Gantt_drag_direction, ThresholdsAndTies) {
  struct Case {
    std::int32_t along, across;
    int direction;
  } cases[] = {
      {0, 0, gantt_drag::undecided},  {2, 4, gantt_drag::undecided},  {-2, -4, gantt_drag::undecided},
      {3, 0, gantt_drag::time_move},  {-3, 0, gantt_drag::time_move}, {0, 5, gantt_drag::row_drag},
      {0, -5, gantt_drag::row_drag},  {6, 6, gantt_drag::time_move},  {2, 5, gantt_drag::row_drag},
      {4, 5, gantt_drag::row_drag},   {5, 4, gantt_drag::time_move},  {3, 4, gantt_drag::row_drag},
      {-7, 7, gantt_drag::time_move},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gantt_drag_direction(c.along, c.across), c.direction) << c.along << ", " << c.across;
}

TEST(Gantt_snap_to_days, RoundsToTheNearestWholeDay) {
  struct Case {
    std::int32_t distance;
    double day;
    std::int32_t snapped;
  } cases[] = {
      {0, 250, 0},       {124, 250, 0},     {125, 250, 250},  {374, 250, 250}, {-124, 250, 0},
      {-125, 250, -250}, {1000, 250, 1000}, {90, 173.6, 173}, {55, 0, 55},     {55, -1, 55},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gantt_snap_to_days(c.distance, c.day), c.snapped) << c.distance << " by " << c.day;
}

TEST(Gantt_stack_lanes, FirstFitAfterSortingByStartThenEnd) {
  const Gantt_band_layout band{50, 300, 20};
  struct Case {
    const char* name;
    std::vector<Gantt_lane_bar> bars;
    bool overlapping;
    std::vector<std::int32_t> lanes_of;  // per bar: its lane
    int lanes;
  } cases[] = {
      {"two bars ending 20 and 30, a third from 21 fits the first lane",
       {{10, 20, 1}, {10, 30, 2}, {21, 40, 3}},
       false,
       {0, 1, 0},
       2},
      {"a bar may start a unit before the lane's end", {{0, 20, 1}, {19, 25, 2}}, false, {0, 0}, 1},
      {"two units before is an overlap", {{0, 20, 1}, {18, 25, 2}}, false, {0, 1}, 2},
      {"given out of order, they are sorted first", {{21, 40, 3}, {10, 30, 2}, {10, 20, 1}}, false, {0, 1, 0}, 2},
      {"equal bars are ordered by identity", {{0, 10, 9}, {0, 10, 4}}, false, {1, 0}, 2},
      {"a freed lane is reused", {{0, 10, 1}, {0, 30, 2}, {0, 5, 3}, {12, 20, 4}}, false, {1, 2, 0, 0}, 3},
      {"overlapping allowed: one lane", {{0, 10, 1}, {0, 10, 2}, {5, 20, 3}}, true, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gantt_lane_result r = gantt_stack_lanes(c.bars, 1000, band, c.overlapping);
    ASSERT_EQ(r.tops.size(), c.bars.size());
    for (std::size_t i = 0; i < c.bars.size(); ++i) {
      const std::int32_t lane = c.lanes_of[i];
      EXPECT_EQ(r.tops[i], 1000 + lane * (band.height + band.gap) + (lane + 1) * band.margin) << i;
    }
    EXPECT_EQ(r.lanes, c.lanes);
    EXPECT_EQ(r.end, 1000 + c.lanes * (band.margin + band.height + band.gap));
  }
  const Gantt_lane_result empty = gantt_stack_lanes({}, 700, band, false);
  EXPECT_EQ(empty.end, 700);
  EXPECT_EQ(empty.lanes, 0);
}

TEST(Gantt_needed_row_height, NeverBelowOneBarNorBelow450) {
  EXPECT_EQ(gantt_needed_row_height(0, 1110, {50, 300, 20}), 1110);
  EXPECT_EQ(gantt_needed_row_height(100, 300, {50, 300, 20}), 450);
  EXPECT_EQ(gantt_needed_row_height(0, 100, {100, 400, 50}), 550);
}

TEST(Gantt_row_at, FindsTheRowUnderAPositionAndNoneOutsideTheRows) {
  const std::vector<int> heights{450, 0, 300, 450};
  struct Case {
    std::int32_t position;
    int row;
  } cases[] = {
      {-1, -1}, {0, 0}, {449, 0}, {450, 2}, {749, 2}, {750, 3}, {1199, 3}, {1200, -1}, {100000, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(gantt_row_at(heights, c.position), c.row) << c.position;
  EXPECT_EQ(gantt_row_at({}, 0), -1);
}

}  // namespace
