/*
 * Checks the arithmetic behind the Gantt tools on plain numbers: drag direction, snapping to days,
 * lanes, row heights, the place of an insert click, link types and pin statements. The functions
 * take values and return results, so no area, window or shape is set up. The cases sit in tables,
 * and a failure names its case by a trace or a message. The three insert planners return the same
 * kind of plan, in which click positions count from the top of the first row but row heights from
 * the top of the planned row, and -1 marks a row or height that is not given.
 */
#include "charts/gantt/gantt_tool_rules.h"

#include <gtest/gtest.h>

namespace {

// Signs do not matter, and the two thresholds differ: 3 along time or 5 across it decides. Once
// either is reached the larger distance wins, so (3, 4) is a row drag although 4 across would not
// be enough by itself. Equal distances, as in (6, 6), go to the time move.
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

// Bars are placed in order of start, then end, then identity, each in the first lane whose last
// bar ends no more than one unit after the new start. In the reuse case the order is 0-5, 0-10,
// 0-30, then 12-20, which goes back to lane 0 because that lane ended at 5. The results stay in
// the order the bars were given, not in the sorted order.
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
      // A lane takes 50 + 300 + 20 = 370 units, so neighbouring tops lie 370 apart and two lanes
      // starting at 1000 end at 1740.
      EXPECT_EQ(r.tops[i], 1000 + lane * (band.height + band.gap) + (lane + 1) * band.margin) << i;
    }
    EXPECT_EQ(r.lanes, c.lanes);
    EXPECT_EQ(r.end, 1000 + c.lanes * (band.margin + band.height + band.gap));
  }
  // Without bars there is no lane, and the end is the given top itself, with no margin added.
  const Gantt_lane_result empty = gantt_stack_lanes({}, 700, band, false);
  EXPECT_EQ(empty.end, 700);
  EXPECT_EQ(empty.lanes, 0);
}

// The height is the distance from the first argument to the second, with two lower limits. From
// 100 to 300 is 200, less than one lane of 370, and 450 wins over both; with the larger band one
// lane is 550, which is above 450 and is what counts.
TEST(Gantt_needed_row_height, NeverBelowOneBarNorBelow450) {
  EXPECT_EQ(gantt_needed_row_height(0, 1110, {50, 300, 20}), 1110);
  EXPECT_EQ(gantt_needed_row_height(100, 300, {50, 300, 20}), 450);
  EXPECT_EQ(gantt_needed_row_height(0, 100, {100, 400, 50}), 550);
}

// A row owns its top but not its bottom: the tops are 0, 450, 450 and 750, and the rows end at
// 1200. Position 450 therefore belongs to row 2, since row 1 has no height and can never be hit,
// and 1200 is already outside.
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
  // A split leaves the clicked row the larger of its bars' height and the click's distance from
  // its top; the rest goes to the new row, cut to whole tens but at least one lane. At 1905 the
  // distance is 1905 - 900 = 1005, and the remaining 495 becomes 490. At 2400 only 50 remain, so
  // the new row gets 400. Below the last row nothing is split, and that row ends 50 above the
  // click: 3500 - 2400 - 50 = 1050.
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

// The grouped flag is looked at first, and there kind 3 alone turns the answer to plain. Next
// comes the typed flag, where an unknown name gives none and not plain. Descriptions are taken
// just for a set that is told and carries neither flag.
TEST(Gantt_data_set_class, WhatTheFirstLevelIsDecidesHowTheInsertToolsTreatTheSet) {
  namespace dc = gantt_data_class;
  using kernel::Subcollection_info;
  constexpr std::uint32_t G = Subcollection_info::grouped, T = Subcollection_info::typed;
  struct Case {
    const char* name;
    bool told;
    std::uint32_t flags;
    int kind;
    const char* type;
    int klass;
    bool descriptions;
  } cases[] = {
      {"a set that tells nothing", false, 0, 0, "", dc::none, false},
      {"a grouped collection", true, G, 0, "", dc::grouped, false},
      {"a grouped collection of kind 6", true, G, 6, "", dc::grouped, false},
      {"a grouped collection of kind 3", true, G, 3, "", dc::plain, false},
      {"grouped wins over a type", true, G | T, 0, "ActivityShape", dc::grouped, false},
      {"grouped of kind 3 wins over a type", true, G | T, 3, "Other", dc::plain, false},
      {"activities by their shape type", true, T, 0, "ActivityShape", dc::activity_list, false},
      {"a project type", true, T, 0, "tl_Project", dc::plain, false},
      {"bar lines", true, T, 6, "GanttBarLine", dc::plain, false},
      {"the type name is compared exactly", true, T, 0, "activityshape", dc::none, false},
      {"another type", true, T, 0, "Activity", dc::none, false},
      {"a plain collection", true, 0, 0, "", dc::plain, true},
      {"a plain collection of kind 3", true, 0, 3, "", dc::plain, true},
      {"the type name alone decides nothing", true, 0, 0, "ActivityShape", dc::plain, true},
      {"other flags are not looked at", true, 0x400, 0, "", dc::plain, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Subcollection_info info;
    info.flags = c.flags;
    info.kind = static_cast<std::uint8_t>(c.kind);
    info.type_name = c.type;
    // A set that tells nothing is passed as a null pointer; an info with all fields at zero would
    // count as a plain collection instead.
    EXPECT_EQ(gantt_data_set_class(c.told ? &info : nullptr), c.klass);
    EXPECT_EQ(gantt_takes_descriptions(c.told ? &info : nullptr), c.descriptions);
  }
}

// Rows for the grouped list and the project tree: a row of kind 6 (450),
// a tall activity row (1500, bars 800), a summary row that takes no
// activity (450), an activity row (450); tops 0, 450, 1950, 2400, ending at 2850.
struct Tree_rows_case {
  const char* name;
  std::int32_t position;
  int hit, make, row;
  std::int32_t row_height, new_row_height;
};
// Both planner tests below use these rows, so a changed height here shifts the expected numbers of
// both. The fourth field marks a row that takes no activity, the fifth a row of kind 6.
const std::vector<Gantt_insert_row> tree_rows{{450, true, -1, false, true},
                                              {1500, false, 800},
                                              {450, false, -1, true},
                                              {450, false, 400}};

TEST(Gantt_plan_insert, AGroupedListPutsTheActivityAtTheRowUnderTheClickWhichEndsBelowIt) {
  namespace gi = gantt_insert;
  const Gantt_band_layout band{50, 300, 50};  // one lane: 400
  // The row's new height is the click's distance from its top plus 350, one lane less 50, whether
  // that makes it grow or shrink: 1900 - 450 + 350 = 1800, but 500 - 450 + 350 = 400, even below
  // its bars' 800. When a summary row is passed over, the distance counts from the row above,
  // while the hit still tells where the click fell. No row is split, so the last number stays -1.
  const Tree_rows_case cases[] = {
      {"above the rows", -1, gi::outside, gi::nothing, -1, -1, -1},
      {"a row's bars", 100, gi::on_bars, gi::in_row, 0, 450, -1},
      {"deep in a tall row: it ends a bar below the click", 1900, gi::below_bars, gi::in_row, 1, 1800, -1},
      {"high in a tall row: it shrinks to the click's bar", 500, gi::on_bars, gi::in_row, 1, 400, -1},
      {"a summary row steps back to the row above", 2100, gi::on_bars, gi::in_row, 1, 2100 - 450 + 350, -1},
      {"below the last row: one lane below the click", 2900, gi::past_last, gi::in_row, 3, 2900 - 50 - 2400 + 400, -1},
  };
  for (const Tree_rows_case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gantt_insert_plan p = gantt_plan_grouped_insert(tree_rows, c.position, band);
    EXPECT_EQ(p.hit, c.hit);
    EXPECT_EQ(p.make, c.make);
    EXPECT_EQ(p.row, c.row);
    EXPECT_EQ(p.row_height, c.row_height);
    EXPECT_EQ(p.new_row_height, c.new_row_height);
  }
  // below a last row that takes none: back to the row above it
  const std::vector<Gantt_insert_row> summary_last{{450, false, 400}, {450, false, -1, true}};
  // The distance is measured from the top of row 0, so the passed summary row's 450 units are
  // included in the 1350.
  const Gantt_insert_plan back = gantt_plan_grouped_insert(summary_last, 1000, band);
  EXPECT_EQ(back.hit, gi::past_last);
  EXPECT_EQ(back.row, 0);
  EXPECT_EQ(back.row_height, 1000 - 50 + 400);
  // only rows that take none: nothing
  const Gantt_insert_plan none = gantt_plan_grouped_insert({{450, false, -1, true}}, 100, band);
  EXPECT_EQ(none.make, gi::nothing);
  EXPECT_EQ(gantt_plan_grouped_insert({}, 0, band).hit, gi::no_rows);
  EXPECT_EQ(gantt_plan_grouped_insert({}, 0, band).make, gi::nothing);
}

TEST(Gantt_plan_insert, AProjectTreeAddsAfterTheRowUnderAKindSixRowAndTheFirstIntoNoRows) {
  namespace gi = gantt_insert;
  const Gantt_band_layout band{50, 300, 50};  // one lane: 400
  // A click on the bars leaves the heights alone here, unlike the flat list's plan, which splits a
  // tall row there too. Below the bars the split follows the same sums: 1500 - 1005 = 495 gives
  // 490, and the 30 left under a click at 420 are raised to one lane of 400. Past the last row the
  // new row also gets a height.
  const Tree_rows_case cases[] = {
      {"above the rows", -1, gi::outside, gi::nothing, -1, -1, -1},
      {"a kind 6 row: the first group and task under it", 100, gi::on_bars, gi::first_under, 0, -1, -1},
      {"below a kind 6 row's lane: split", 420, gi::below_bars, gi::first_under, 0, 420, 400},
      {"a tall row's bars", 900, gi::on_bars, gi::after_tree, 1, -1, -1},
      {"deep in a tall row: split", 450 + 1100, gi::below_bars, gi::after_tree, 1, 1100, 400},
      {"the new row in whole tens", 450 + 1005, gi::below_bars, gi::after_tree, 1, 1005, 490},
      {"a summary row takes the click itself", 2000, gi::on_bars, gi::after_tree, 2, -1, -1},
      {"below the last row: it ends at the click", 3000, gi::past_last, gi::after_tree, 3, 3000 - 50 - 2400, 400},
  };
  for (const Tree_rows_case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gantt_insert_plan p = gantt_plan_tree_insert(tree_rows, c.position, band);
    EXPECT_EQ(p.hit, c.hit);
    EXPECT_EQ(p.make, c.make);
    EXPECT_EQ(p.row, c.row);
    EXPECT_EQ(p.row_height, c.row_height);
    EXPECT_EQ(p.new_row_height, c.new_row_height);
  }
  // below a last summary row: back over it; running out stops at the first row
  const std::vector<Gantt_insert_row> summaries{{450, false, -1, true, true}, {450, false, -1, true}};
  const Gantt_insert_plan first = gantt_plan_tree_insert(summaries, 1000, band);
  EXPECT_EQ(first.hit, gi::past_last);
  EXPECT_EQ(first.row, 0);
  EXPECT_EQ(first.make, gi::first_under);
  EXPECT_EQ(first.row_height, 1000 - 50);
  EXPECT_EQ(first.new_row_height, 400);
  // no rows: the tree's first group and task
  const Gantt_insert_plan none = gantt_plan_tree_insert({}, 0, band);
  // An empty tree still gets something to make, whereas the other two planners answer nothing when
  // there are no rows.
  EXPECT_EQ(none.hit, gi::no_rows);
  EXPECT_EQ(none.make, gi::first_item);
  EXPECT_EQ(none.row, -1);
}

namespace link_rules {

constexpr int N = gantt_link::natural_end, O = gantt_link::other_end;

// The test is which end is nearer, not whether the click lies on the bar, and it holds for start
// above finish as well. With ends 100 and 300, position 200 is a tie and goes to the natural end
// of either side; 199 is nearer the start, which is the other end for a predecessor.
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

// The predecessor's end comes first, the successor's second. Natural means finish for the one and
// start for the other, so (N, O) joins finish to finish.
TEST(Gantt_new_link_type, EachSidesEndSetsItsPartOfTheType) {
  EXPECT_EQ(gantt_new_link_type(N, N), gantt_link::finish_start);
  EXPECT_EQ(gantt_new_link_type(O, N), gantt_link::start_start);
  EXPECT_EQ(gantt_new_link_type(N, O), gantt_link::finish_finish);
  EXPECT_EQ(gantt_new_link_type(O, O), gantt_link::start_finish);
}

// Types 1 and 3 hold the predecessor by its natural end, 2 and 4 by the other; types 1 and 2 hold
// the successor by its natural end, 3 and 4 by the other. Moving the predecessor of a type 4 link
// to its natural end thus gives 3, and the successor's end is kept.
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
  // The cases hold pointers to this string, so it has to live as long as the table; a null pointer
  // there means a bar without a statement.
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
  // The comparison is of exact text and order: the bar's or default statement first, then the
  // target's assignment, with no space before the equals sign. An empty target adds no second
  // statement, but a hit of 0 is still written out.
  for (const Case& c : cases) EXPECT_EQ(gantt_pin_statements(c.bar, c.target, c.hit), c.statements) << c.what;
}

}  // namespace
