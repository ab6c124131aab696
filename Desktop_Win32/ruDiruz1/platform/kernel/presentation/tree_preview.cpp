/*
 * Turns the grouping part of collection instructions into a flat list of levels and back. The
 * parallel lists group_by, order_by and group_items are joined by index into one item per level,
 * and compiling splits them again. An order_by entry beyond the group levels belongs to the item
 * rows, so it is absent from the list and is taken from the instructions passed to the compiler.
 */
#include "platform/kernel/presentation/tree_preview.h"

#include <utility>

namespace kernel {

void Tree_preview_builder::build_tree_preview(const Auto_collector_instructions& instructions,
                                              std::vector<Tree_preview_item>& items) const {
  items.clear();
  const iTree_definition& d = instructions.definition;
  for (std::size_t i = 0; i < d.group_by.size(); ++i) {
    Tree_preview_item level;
    // Since a reference is one more than an index, i points at the level before: level 2 refers to
    // index 1, and level 0 to none.
    level.reference = static_cast<std::uint16_t>(i);
    level.expression_set_index = static_cast<std::uint16_t>(i);
    level.origin = static_cast<std::int32_t>(i);
    level.group_by = d.group_by[i];
    // group_items and order_by may be shorter than group_by; a level past their end keeps the
    // defaults, with no item and ascending order.
    if (i < d.group_items.size()) level.group_item = d.group_items[i];
    if (i < d.order_by.size()) {
      level.order_by = d.order_by[i].expression;
      level.order_direction = d.order_by[i].descending ? 1 : 0;
    }
    items.push_back(std::move(level));
  }
  update_navigation_lines(items);
}

void Tree_preview_builder::update_navigation_lines(std::vector<Tree_preview_item>& items) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].level = static_cast<std::uint16_t>(i + 1);
    // a level with one below it carries the line of its depth on
    items[i].navigation_lines = i + 1 < items.size() ? 1u << (i < 31 ? i : 31) : 0u;
  }
}

std::optional<Auto_collector_instructions> Tree_preview_compiler::compile_tree_preview(
    const Auto_collector_instructions& instructions, const std::string& options_object) const {
  // An empty list is not the same as none set: it compiles to instructions without groups.
  if (!m_items) return std::nullopt;
  Auto_collector_instructions out = instructions;
  iTree_definition& d = out.definition;
  // the item rows keep their order after the group levels
  std::optional<Level_order> item_order;
  // Has to be read before the lists are cleared. With two groups and three orders, order_by[2] is
  // kept and goes back behind the new levels, however many there are.
  if (d.group_by.size() < d.order_by.size()) item_order = d.order_by[d.group_by.size()];
  d.group_by.clear();
  d.order_by.clear();
  d.group_items.clear();
  for (const Tree_preview_item& level : *m_items) {
    d.group_by.push_back(level.group_by);
    d.order_by.push_back({level.order_by, level.order_direction != 0});
    d.group_items.push_back(level.group_item);
  }
  if (item_order) d.order_by.push_back(*item_order);
  if (!options_object.empty()) out.options_source = options_object;
  out.entry_name.clear();
  return out;
}

bool Tree_preview_compiler::compare_tree_definitions(const std::vector<Tree_preview_item>& a,
                                                     const std::vector<Tree_preview_item>& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Tree_preview_item& x = a[i];
    const Tree_preview_item& y = b[i];
    // True means different. Levels are compared by position, and directions by being zero or not,
    // so 1 and 2 count as equal.
    if (x.group_by != y.group_by || x.group_item != y.group_item || x.order_by != y.order_by ||
        (x.order_direction != 0) != (y.order_direction != 0) || x.filter != y.filter || x.flags != y.flags ||
        x.display_to_level != y.display_to_level || x.reference != y.reference ||
        x.expression_set_index != y.expression_set_index || x.user_tag != y.user_tag)
      return true;
  }
  return false;
}

}  // namespace kernel
