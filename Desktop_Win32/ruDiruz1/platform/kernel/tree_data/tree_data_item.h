// The element of a data set's index: one row of tree data.
#pragma once

#include <cstdint>

namespace kernel {

class qItem;

// First flag word.
namespace tree_flags {
inline constexpr std::uint16_t group_entry = 0x0001;  // no store item: group, summary, computed row
inline constexpr std::uint16_t has_children = 0x0020;
inline constexpr std::uint16_t removed = 0x0040;
inline constexpr std::uint16_t subtree_collected = 0x0080;
inline constexpr std::uint16_t collapsed = 0x0100;
inline constexpr std::uint16_t is_new = 0x0200;  // not yet shown
inline constexpr std::uint16_t out_of_view = 0x0400;
inline constexpr std::uint16_t group_value = 0x0800;  // group entry carrying a group value
inline constexpr std::uint16_t group_or_summary = 0x1800;
inline constexpr std::uint16_t no_item_row = 0x5800;
inline constexpr std::uint16_t selected = 0x8000;
}  // namespace tree_flags

// Second flag word.
namespace tree_flags2 {
// A group entry whose sub-entries came back into the index since the last
// scan of the set's changes (an expansion).
inline constexpr std::uint16_t sub_entries_joined = 0x0001;
inline constexpr std::uint16_t height_counted = 0x0004;
inline constexpr std::uint16_t not_in_expand_lookup = 0x0020;
inline constexpr std::uint16_t group_outdated = 0x0100;
inline constexpr std::uint16_t group_outdated_2 = 0x0400;
inline constexpr std::uint16_t no_height = 0x0800;
}  // namespace tree_flags2

// Trivially copyable: the index moves items with memory moves. The store item
// is not owned; the data set drops its rows before the item leaves the store.
struct Tree_data_item {
  std::uint16_t flags = 0;
  std::uint16_t flags2 = 0;
  std::int16_t level = 1;             // top-level rows have level 1
  std::int16_t definition_level = 0;  // row of the sensor expression matrix
  std::int16_t height10 = 0;          // stored height in tens of HIMETRIC, 0 none
  std::int32_t group = -1;            // the data set's group record, -1 none
  std::uint32_t order = 0;            // an item row's place among its group's items
  qItem* item = nullptr;
  std::int16_t data_row = -1;  // a group entry showing the data set's data row, -1 none

  [[nodiscard]] bool is_group_entry() const noexcept { return (flags & tree_flags::group_entry) != 0; }
};

}  // namespace kernel
