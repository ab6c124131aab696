/*
 * Checks the two decisions behind a walk down the levels of a Gantt table's rows: whether a row is
 * an activity's own, and what one step of the walk makes next. Both run on plain row values
 * written out in tables of cases, so no window, store or control is needed. The cases share no
 * state and their order does not matter.
 */
#include "charts/gantt/gantt_level_walk.h"

#include <gtest/gtest.h>

namespace {

// Kinds 1 and 2 count when the row has an item, kind 0 only when that item's type is
// ActivityShape. A flag from the table's cases rules the row out whatever its kind: 0x1000 turns
// the otherwise accepted {0, 1, 2, true, "Activity"} into a refusal.
TEST(Gantt_level_walk, ActivityRowsAreItemRowsWithoutGroupFlagsOrItemsOfTheActivityShapeType) {
  const struct Case {
    const char* name;
    Gantt_level_row row;
    bool activity;
  } cases[] = {
      {"an item row", {0, 1, 2, true, "Activity"}, true},
      {"an item row of kind 2", {0, 2, 2, true, "Activity"}, true},
      {"a group row carrying an item", {0x0801, 0, 1, true, "Location"}, false},
      {"a group row of kind 1", {0x0801, 1, 1, false, ""}, false},
      {"a summary row of kind 1", {0x1000, 1, 2, true, "Activity"}, false},
      {"a row that takes none", {0x4000, 1, 2, true, "Activity"}, false},
      {"a kind 0 row of an ActivityShape", {0, 0, 1, true, "ActivityShape"}, true},
      {"a kind 0 group entry of an ActivityShape", {0x0001, 0, 1, true, "ActivityShape"}, false},
      {"a kind 0 row of another type", {0, 0, 1, true, "Activity"}, false},
      {"a kind 0 row without item", {0, 0, 1, false, "ActivityShape"}, false},
      {"kind 3", {0, 3, 2, true, "Activity"}, false},
      {"kind 6", {0, 6, 1, true, "Location"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(gantt_is_activity_row(c.row), c.activity) << c.name;
}

TEST(Gantt_level_walk, EachStepMakesTheNextLevelAfterTheFirstChildOrAsASubItemAndStopsAtAnActivityRow) {
  // The third value is the level: a next row is a child only when its level is greater, so 2 after
  // 1 is one, while 1 after 1 or 1 after 2 is not.
  const Gantt_level_row group_with_item{0x0801, 0, 1, true, "Location"};
  const Gantt_level_row group_without_item{0x0801, 0, 1, false, ""};
  const Gantt_level_row activity{0, 1, 2, true, "Activity"};
  const Gantt_level_row sibling_group{0x0801, 0, 1, true, "Location"};
  const Gantt_level_row deeper_group_without_item{0x0801, 0, 2, false, ""};
  const Gantt_level_row top_activity{0, 1, 1, true, "Activity"};
  using namespace gantt_level;
  const struct Case {
    const char* name;
    const Gantt_level_row& row;
    // Null when the row is the last one.
    const Gantt_level_row* next;
    // `first` is true until the walk has created something; with `adding` it lets an activity row
    // still get one sub-item before the walk ends.
    bool adding, first;
    int make;
    // True only where a row without an item uses its child's item in place of its own.
    bool self_is_child;
    std::uint32_t flags;
  } cases[] = {
      {"an activity row is its own", activity, nullptr, false, true, done, false, 0},
      {"adding makes one even at an activity row", activity, nullptr, true, true, sub_item, false, 0},
      {"after the first creation an activity row ends the walk", activity, nullptr, true, false, done, false, 0},
      {"a group's first child takes the new item after it", group_with_item, &activity, false, true, after_child, false, 0},
      {"adding into a group marks the new item", group_with_item, &activity, true, true, after_child, false, 2},
      {"a row without item lends its child's", group_without_item, &activity, false, true, after_child, true, 0},
      {"a next row at the same level is no child", group_with_item, &sibling_group, false, true, sub_item, false, 0},
      {"the last row gets a sub-item", group_with_item, nullptr, false, true, sub_item, false, 0},
      {"a shallower next row is no child", activity, &top_activity, true, true, sub_item, false, 0},
      {"no item anywhere", group_without_item, &deeper_group_without_item, false, true, no_item, false, 0},
      {"no item and no child", group_without_item, nullptr, true, true, no_item, false, 0},
      {"a row without item, next at its level", group_without_item, &sibling_group, false, true, no_item, false, 0},
  };
  for (const Case& c : cases) {
    const Gantt_level_step s = gantt_level_step(c.row, c.next, c.adding, c.first);
    EXPECT_EQ(s.make, c.make) << c.name;
    EXPECT_EQ(s.self_is_child, c.self_is_child) << c.name;
    EXPECT_EQ(s.flags, c.flags) << c.name;
  }
}

}  // namespace
