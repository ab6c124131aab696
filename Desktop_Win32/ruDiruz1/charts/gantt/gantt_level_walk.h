// How the insert tool makes sure a row it reached has an activity row at or
// under it: item by item, one level at a time, apart from any window.
#pragma once

#include <cstdint>
#include <string>

// A row of the data set as the level walk reads it.
struct Gantt_level_row {
  std::uint16_t flags = 0;
  std::uint8_t kind = 0;  // the row's kind: 1 for the rows of the set's items
  int level = 1;
  bool has_item = false;
  std::string type_name;  // of its item
};

// A row of kind 0 that is no group entry and whose item is an "ActivityShape",
// or a row of kind 1 or 2 with none of the flags 0x5802. Rows of kind 3 and
// above never are.
[[nodiscard]] bool gantt_is_activity_row(const Gantt_level_row& row) noexcept;

namespace gantt_level {
inline constexpr int done = 0;         // the row is an activity row
inline constexpr int after_child = 1;  // a new item after the row's first child
inline constexpr int sub_item = 2;     // a sub-item of the row's item
inline constexpr int no_item = 3;      // neither the row nor its child has an item
}  // namespace gantt_level

struct Gantt_level_step {
  int make = gantt_level::done;
  bool self_is_child = false;  // after_child: self is the child's item, the row has none
  std::uint32_t flags = 0;     // of the item made after the child: 2 adding into a group, else 0
};

// One step from `row`, whose next index entry is `next` (null: none). A next
// entry deeper than the row is its first child: the new item goes after it,
// with the row's item as self, else the child's; a row without a deeper
// child gets a sub-item of its own item. `adding` creates at least once, so
// its first step (`first`) never stops at an activity row.
[[nodiscard]] Gantt_level_step gantt_level_step(const Gantt_level_row& row, const Gantt_level_row* next, bool adding,
                                                bool first) noexcept;
