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

TEST(Gantt_plan_insert, WhereAClickPutsTheActivityAndWhichRowsAreSplit) {
  namespace gi = gantt_insert;
  const Gantt_band_layout band{50, 300, 50};  // one lane: 400
  // tops 0, 450, 900, 2400 (no height), 2400; the rows end at 2850
  const std::vector<Gantt_insert_row> rows{
      {450, true, -1}, {450, false, 400}, {1500, false, 800}, {0, false, 400}, {450, false, 400}};
  struct Case {
    const char* name;
    std::int32_t position;
    int hit, make, row;
    std::int32_t row_height, new_row_height;
  } cases[] = {
      {"above the rows", -1, gi::outside, gi::nothing, -1, -1, -1},
      {"a group row's bars", 100, gi::on_bars, gi::into_group, 0, 400, 400},
      {"below a group row's lane", 440, gi::below_bars, gi::into_group, 0, 440, 400},
      {"a tall row's bars", 1000, gi::on_bars, gi::after_row, 2, 800, 700},
      {"deep in a tall row", 2000, gi::below_bars, gi::after_row, 2, 1100, 400},
      {"the new row in whole tens", 1905, gi::below_bars, gi::after_row, 2, 1005, 490},
      {"a row of no height is passed", 2400, gi::on_bars, gi::after_row, 4, 400, 400},
      {"just below the last row", 2850, gi::past_last, gi::after_row, 4, 400, -1},
      {"far below the last row", 3500, gi::past_last, gi::after_row, 4, 1050, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gantt_insert_plan p = gantt_plan_insert(rows, c.position, band);
    EXPECT_EQ(p.hit, c.hit);
    EXPECT_EQ(p.make, c.make);
    EXPECT_EQ(p.row, c.row);
    EXPECT_EQ(p.row_height, c.row_height);
    EXPECT_EQ(p.new_row_height, c.new_row_height);
  }
  // a row no taller than its bars is not split
  const Gantt_insert_plan fits = gantt_plan_insert({{400, false, 400}}, 399, band);
  EXPECT_EQ(fits.make, gi::after_row);
  EXPECT_EQ(fits.row_height, -1);
  EXPECT_EQ(fits.new_row_height, -1);
  // below a last group row: into its group, the row grows to the click
  const Gantt_insert_plan group_last = gantt_plan_insert({{450, true, -1}}, 600, band);
  EXPECT_EQ(group_last.hit, gi::past_last);
  EXPECT_EQ(group_last.make, gi::into_group);
  EXPECT_EQ(group_last.row_height, 600);
  EXPECT_EQ(group_last.new_row_height, 400);
  // no rows: nothing
  const Gantt_insert_plan none = gantt_plan_insert({}, 0, band);
  EXPECT_EQ(none.hit, gi::no_rows);
  EXPECT_EQ(none.make, gi::nothing);
}

namespace link_rules {

constexpr int N = gantt_link::natural_end, O = gantt_link::other_end;

TEST(Gantt_link_end_hit, TheHalfNearerTheSidesNaturalEndTakesIt) {
  struct Case {
    std::int32_t start, finish, at;
    bool predecessor;
    int hit;
  } cases[] = {
      // a predecessor meets its bar at the finish, a successor at the start
      {100, 300, 290, true, N},
      {100, 300, 110, true, O},
      {100, 300, 110, false, N},
      {100, 300, 290, false, O},
      // the middle goes to the natural end, one past it to the other
      {100, 300, 200, true, N},
      {100, 300, 200, false, N},
      {100, 300, 199, true, O},
      {100, 300, 201, false, O},
      // outside the bar: the nearer end
      {100, 300, 50, false, N},
      {100, 300, 400, true, N},
      // time running the other way along the axis
      {300, 100, 110, true, N},
      {300, 100, 290, false, N},
      {300, 100, 290, true, O},
      // a bar of no length has only its natural end
      {150, 150, 150, true, N},
      {150, 150, 10, false, N},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gantt_link_end_hit(c.start, c.finish, c.at, c.predecessor), c.hit)
        << c.start << ".." << c.finish << " at " << c.at << (c.predecessor ? " predecessor" : " successor");
}

TEST(Gantt_new_link_type, EachSidesEndSetsItsPartOfTheType) {
  EXPECT_EQ(gantt_new_link_type(N, N), gantt_link::finish_start);
  EXPECT_EQ(gantt_new_link_type(O, N), gantt_link::start_start);
  EXPECT_EQ(gantt_new_link_type(N, O), gantt_link::finish_finish);
  EXPECT_EQ(gantt_new_link_type(O, O), gantt_link::start_finish);
}

TEST(Gantt_relinked_type, TheMovedSideTakesTheHitEndTheOtherKeepsItsOwn) {
  struct Case {
    bool moved_predecessor;
    int type, hit, retyped;
  } cases[] = {
      // the predecessor's end moved
      {true, 1, N, 1},
      {true, 1, O, 2},
      {true, 2, N, 1},
      {true, 2, O, 2},
      {true, 3, N, 3},
      {true, 3, O, 4},
      {true, 4, N, 3},
      {true, 4, O, 4},
      // the successor's end moved
      {false, 1, N, 1},
      {false, 1, O, 3},
      {false, 3, N, 1},
      {false, 3, O, 3},
      {false, 2, N, 2},
      {false, 2, O, 4},
      {false, 4, N, 2},
      {false, 4, O, 4},
      // other hit codes and types change nothing
      {true, 2, 0, 2},
      {false, 1, 1, 1},
      {false, 0, O, 0},
      {true, 5, N, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gantt_relinked_type(c.moved_predecessor, c.type, c.hit), c.retyped)
        << (c.moved_predecessor ? "predecessor" : "successor") << " type " << c.type << " hit " << c.hit;
}

}  // namespace link_rules

TEST(Gantt_pin_statements, TheBarsOwnStatementOrTheDefaultThenTheTemplatesTarget) {
  const std::string own = "self.SetPinOptionByHitCode (36)";
  const struct Case {
    const char* what;
    const std::string* bar;
    std::string target;
    int hit;
    std::vector<std::string> statements;
  } cases[] = {
      {"the bar's own", &own, "", 36, {own}},
      {"a bar without one", nullptr, "", 33, {"self.Figure.FigurePos.SetPinOptionByHitCode (33)"}},
      {"a negative hit", nullptr, "", -2, {"self.Figure.FigurePos.SetPinOptionByHitCode (-2)"}},
      {"with the template's target", &own, "self.Pin", 36, {own, "self.Pin= 36"}},
      {"the default and the target",
       nullptr,
       "self.Side",
       0,
       {"self.Figure.FigurePos.SetPinOptionByHitCode (0)", "self.Side= 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(gantt_pin_statements(c.bar, c.target, c.hit), c.statements) << c.what;
}

}  // namespace
