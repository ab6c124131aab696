// The arithmetic of the Gantt tools, apart from any window: which way a drag
// goes, how a dragged span snaps to whole days, and how a row's bars are
// stacked in lanes.
//
// A row taller than the room its bars take (`gantt_plan_insert`) is split: it keeps the larger of
// that room and the click's depth, the new row gets the rest (at least one lane); heights change
// only once the activity is made, and an undo of the insertion gives them back (the presenter's
// `give_back_height_when_gone`: once the new item has left the rows); the tool treats a data set by
// what its first level is (`Data_set_manipulator::get_first_subcollection_info`, from the
// presentation's "subcollection" statement; `gantt_data_set_class`): a collection typed
// "ActivityShape" is an activity list as above; a grouped collection is a grouped list, where the
// activity goes after the row under the click (stepping back over summary rows), which then ends
// one bar and gap below the click (`gantt_plan_grouped_insert`); a plain collection (or a grouped
// one of kind 3, or one typed "tl_Project" or "GanttBarLine") is a project tree
// (`gantt_plan_tree_insert`): under a first-level row of kind 6 "self.CreateFirstAPGAndTask()"
// makes a sub-item, elsewhere "self.CreateAPGAndTaskAfterMe()" runs on the row's item, below the
// last row on a summary ("self.IsSummary()") "self.CreateSubAPGAndTaskAfterMe()" makes a sub-item,
// a tree without rows gets its first group and task from the root item (expression definitions
// 109-111 and 113 replace them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"

namespace gantt_drag {
inline constexpr int undecided = 0;
inline constexpr int time_move = 1;
inline constexpr int row_drag = 2;
// Distances a press must pass before the drag has a direction.
inline constexpr std::int32_t time_threshold = 3;
inline constexpr std::int32_t across_threshold = 5;
}  // namespace gantt_drag

// The direction of a drag that went `along` the time axis and `across` it
// (either sign): undecided below both thresholds, else a time move when the
// distance along time is at least the distance across.
[[nodiscard]] int gantt_drag_direction(std::int32_t along, std::int32_t across) noexcept;

// A distance along time rounded to the nearest whole number of days (halves
// away from zero); unchanged when a day has no width.
[[nodiscard]] std::int32_t gantt_snap_to_days(std::int32_t distance, double day_width) noexcept;

// One band of a row's bars: top margin, bar height, gap below.
struct Gantt_band_layout {
  std::int32_t margin = 0;
  std::int32_t height = 0;
  std::int32_t gap = 0;
};

// A bar to stack: its extent along time and an identity that orders bars
// with equal extents.
struct Gantt_lane_bar {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::uintptr_t identity = 0;
};

struct Gantt_lane_result {
  std::vector<std::int32_t> tops;  // per bar, in the order given
  std::int32_t end = 0;            // where the band ends
  int lanes = 0;
};

// Stacks the bars of one band from `top`: sorted by start, then end, then
// identity, each goes into the first lane whose last end - 1 is not after its
// start, else into a new lane; lane i puts its bars at
// top + i x (height + gap) + (i + 1) x margin. With `overlapping` every bar
// lies in one lane at top + margin. An empty band ends at `top`.
[[nodiscard]] Gantt_lane_result gantt_stack_lanes(const std::vector<Gantt_lane_bar>& bars, std::int32_t top,
                                                  const Gantt_band_layout& band, bool overlapping);

// The height a row needs for bands that end at `end` from `origin`: at least
// 450 and at least one bar of band 0.
[[nodiscard]] std::int32_t gantt_needed_row_height(std::int32_t origin, std::int32_t end,
                                                   const Gantt_band_layout& band0) noexcept;

// The window row under a row-axis position (HIMETRIC from the first shown
// row's top) over rows of these heights; -1 above the rows or below the last.
[[nodiscard]] int gantt_row_at(const std::vector<int>& heights, std::int32_t position);

// Where a click of the insert-activity tool puts the new activity among the
// shown rows, and which row heights change. Positions run along the row axis
// from the first shown row's top (HIMETRIC).
struct Gantt_insert_row {
  std::int32_t height = 0;
  bool group = false;             // a group row: the activity goes into its group
  std::int32_t bars_extent = -1;  // the room its bars need; -1 none (one lane)
  bool takes_none = false;        // a summary or other row that takes no activity: walks step back over it
  bool kind6 = false;             // a row of kind 6: the first group and task go under it
};
namespace gantt_insert {
// What was hit.
inline constexpr int outside = 1;      // above the rows: nothing
inline constexpr int past_last = 2;    // below the last row
inline constexpr int on_bars = 3;      // on a row, within its bars' room
inline constexpr int below_bars = 4;   // on a row, below its bars' room
inline constexpr int no_rows = 5;      // no rows shown: nothing
// What is made.
inline constexpr int nothing = 0;
inline constexpr int after_row = 1;   // after the row's item, in its group
inline constexpr int into_group = 2;  // into the row's group
inline constexpr int in_row = 3;      // a grouped list's activity at the row, after it
inline constexpr int first_under = 4; // the first group and task under the row
inline constexpr int after_tree = 5;  // a group and task after the row (below the last row: under a summary)
inline constexpr int first_item = 6;  // the first group and task of a tree without rows
}  // namespace gantt_insert
struct Gantt_insert_plan {
  int hit = gantt_insert::outside;
  int make = gantt_insert::nothing;
  int row = -1;                     // the row it goes after or into
  std::int32_t row_height = -1;     // that row's new height; -1 unchanged
  std::int32_t new_row_height = -1; // the new row's height; -1 its own
};
// Below the last row the new activity follows the last row, which grows to
// the click less the band's top margin. In a row, a row taller than its bars'
// room is split: it keeps the larger of that room and the click's depth in
// it, the new row gets the rest, at least one lane, in whole tens.
[[nodiscard]] Gantt_insert_plan gantt_plan_insert(const std::vector<Gantt_insert_row>& rows, std::int32_t position,
                                                  const Gantt_band_layout& band);
// A grouped list: the activity goes at the row under the click (below the
// last row: at the last row), stepping back over rows that take none. That
// row grows or shrinks to end one bar and gap below the click (below the
// last row: one lane below the click less the top margin).
[[nodiscard]] Gantt_insert_plan gantt_plan_grouped_insert(const std::vector<Gantt_insert_row>& rows,
                                                          std::int32_t position, const Gantt_band_layout& band);
// A project tree: under a row of kind 6 the first group and task, else a
// group and task after the row. Below the last row (stepping back over rows
// that take none) the row ends at the click less the top margin and the new
// row is one lane high; a click below a row's bars splits it as in an
// activity list. Without rows the tree's first group and task are made.
[[nodiscard]] Gantt_insert_plan gantt_plan_tree_insert(const std::vector<Gantt_insert_row>& rows,
                                                       std::int32_t position, const Gantt_band_layout& band);

// How the insert tools treat a data set, by what its first level is made of
// (`Subcollection_info`: null when the set tells nothing).
namespace gantt_data_class {
inline constexpr int none = 0;           // nothing is inserted
inline constexpr int activity_list = 1;  // activities after the rows, into the groups
inline constexpr int grouped = 2;        // activities into the rows of a grouped list
inline constexpr int plain = 3;          // a project tree: groups and tasks by the tree's operations
}  // namespace gantt_data_class
// A grouped collection is a project tree when its rows are of kind 3;
// a collection of a named type is an activity list for "ActivityShape", a
// project tree for "tl_Project" and "GanttBarLine", else nothing; any other
// collection is a project tree.
[[nodiscard]] int gantt_data_set_class(const kernel::Subcollection_info* info);
// The description tools insert only into a set that tells what its first
// level is and is neither grouped nor typed.
[[nodiscard]] bool gantt_takes_descriptions(const kernel::Subcollection_info* info) noexcept;

// Links between bars. A link side meets its bar at the natural end (a
// predecessor's finish, a successor's start) or at the other end. Link types
// run 1 to 4: 1 finish-start, 2 start-start, 3 finish-finish, 4 start-finish
// (the store keeps the type less one).
namespace gantt_link {
inline constexpr int natural_end = 33;
inline constexpr int other_end = 36;
inline constexpr int finish_start = 1;
inline constexpr int start_start = 2;
inline constexpr int finish_finish = 3;
inline constexpr int start_finish = 4;
}  // namespace gantt_link

// The end of a bar that a link side takes at a position along time: the
// half of the bar nearer the side's natural end (its middle included) gives
// natural_end, the other half other_end. The bar runs from `start` to
// `finish` along the time axis, either way round; a bar of no length has only
// its natural end.
[[nodiscard]] int gantt_link_end_hit(std::int32_t start, std::int32_t finish, std::int32_t position,
                                     bool predecessor_side) noexcept;

// The type of a new link from the ends its two sides took.
[[nodiscard]] int gantt_new_link_type(int predecessor_hit, int successor_hit) noexcept;

// The type of a link after one of its ends was moved onto a bar end
// (`moved_predecessor` tells which side moved): the moved side takes the end
// the hit names, the other side keeps its own. Other types or hit codes leave
// the type as it is.
[[nodiscard]] int gantt_relinked_type(bool moved_predecessor, int type, int hit) noexcept;

// The Basic statements that pin a dropped description to the bar end `hit`,
// run on the description in order: the bar's own statement for the hit
// (null: the bar has none, the default statement), then the link template's
// pin target (empty: none) assigned the hit code.
[[nodiscard]] std::vector<std::string> gantt_pin_statements(const std::string* bar_statement,
                                                            const std::string& template_target, int hit);
