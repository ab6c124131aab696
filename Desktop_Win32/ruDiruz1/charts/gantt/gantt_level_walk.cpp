/*
 * Decides from plain row data, without touching the store, whether a row is an activity row and
 * which item to make next when it is not.
 */
#include "charts/gantt/gantt_level_walk.h"

bool gantt_is_activity_row(const Gantt_level_row& row) noexcept {
  if (row.kind == 0) return !(row.flags & 0x0001) && row.has_item && row.type_name == "ActivityShape";
  if (row.kind == 1 || row.kind == 2) return !(row.flags & 0x5802);
  return false;
}

Gantt_level_step gantt_level_step(const Gantt_level_row& row, const Gantt_level_row* next, bool adding,
                                  bool first) noexcept {
  Gantt_level_step step;
  if (!(adding && first) && gantt_is_activity_row(row)) return step;
  // Equal depth means a sibling, not a child: a level 2 row with an item, followed by another
  // level 2 row, gets a sub-item.
  if (next && next->level > row.level) {
    if (!row.has_item && !next->has_item) {
      step.make = gantt_level::no_item;
      return step;
    }
    step.make = gantt_level::after_child;
    step.self_is_child = !row.has_item;
    step.flags = adding ? 2 : 0;
    return step;
  }
  step.make = row.has_item ? gantt_level::sub_item : gantt_level::no_item;
  return step;
}
