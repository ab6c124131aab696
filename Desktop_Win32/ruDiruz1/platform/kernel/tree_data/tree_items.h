// Store items that name the rows of a spreadsheet: tree definitions, and
// items of types derived from the tree data collector type, which collect
// their rows themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"

namespace kernel {

inline constexpr std::string_view tree_definition_type_name = "ittree_definition";
inline constexpr std::string_view tree_data_collector_type_name = "ittree_data_collector";

// The kernel's switch of the tree-data collector, process-wide: raised, the
// collector's supertrees are off, so a collector item read while it is up
// names its rows without the group levels above them (read_tree_item).
// Basic code turns it on and off ("GUI"'s "SwitchOffSupertrees" and
// "SwitchOnSupertrees"); it starts lowered. The drop-downs raise it while
// they evaluate a list's collection.
[[nodiscard]] bool tree_data_collector_flag() noexcept;
void set_tree_data_collector_flag(bool raised) noexcept;

// Raises the switch for a scope and puts back what it was, also on a throw.
class Tree_data_collector_raised {
public:
  Tree_data_collector_raised() noexcept : m_was(tree_data_collector_flag()) { set_tree_data_collector_flag(true); }
  ~Tree_data_collector_raised() { set_tree_data_collector_flag(m_was); }
  Tree_data_collector_raised(const Tree_data_collector_raised&) = delete;
  Tree_data_collector_raised& operator=(const Tree_data_collector_raised&) = delete;

private:
  bool m_was;
};

// An item of the tree definition type itself.
[[nodiscard]] bool is_tree_definition_item(const qItem& item) noexcept;
// An item whose type has the tree data collector type as its base type.
[[nodiscard]] bool is_tree_collector_item(const qItem& item) noexcept;

// What such an item names. Its properties:
//   Root        the item whose collection is shown; none: the instances of RowType
//   Collection  the collection of Root that is shown
//   RowType     the type of the rows (with a collection: its element type when empty)
//   Definition  one statement a line: "group <expression>" (a group level),
//               "sum|count|min|max <expression>" (an accumulator), "expand <level>",
//               "none <text>" (the name of the none group); '#' starts a comment
//   Flags       (tree definitions) bit 0: a definition of the second kind
struct Tree_item_source {
  qItem* root = nullptr;
  std::string collection;
  std::int32_t member = -1;  // the collection's index among the properties of Root's type
  const qType* row_type = nullptr;
  std::uint32_t flags = 0;
  iTree_definition definition;  // row type, group levels, accumulators, none group
};

// Reads a tree definition or collector item; false with a message that names
// the item and what is wrong (out is then unspecified).
bool read_tree_item(const qItem& item, Tree_item_source& out, std::string& error);

// Reads the statements of a Definition text into a tree definition; false
// with "line n: what".
bool parse_tree_definition_text(std::string_view text, iTree_definition& out, std::string& error);

}  // namespace kernel
