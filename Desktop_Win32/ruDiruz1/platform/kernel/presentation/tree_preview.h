// The tree levels of collection instructions as an editor holds them: one
// item per group level, in grouping order, each nesting in the one before.
// The builder makes them from the instructions, the compiler makes new
// instructions from them and tells whether two previews compile alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/presentation/presentation_library.h"

namespace kernel {

struct Tree_preview_item {
  static constexpr std::uint32_t show_summary_lines = 4;
  std::uint16_t reference = 0;  // 1 + the index of the level it refers to, 0 none
  // depth in the tree (1 under the root): a group level nests in the one before
  std::uint16_t level = 1;
  std::uint32_t navigation_lines = 0;  // the lines the list draws, a bit per depth
  std::uint16_t expression_set_index = 0;
  std::string order_by;
  std::string group_by;
  std::string filter;
  std::int32_t order_direction = 0;  // 0 ascending, else descending
  std::uint16_t display_to_level = 0;
  std::uint32_t flags = 0;
  std::uint8_t user_tag = 0;
  // the expression giving the store item the level's group rows carry
  // ("self.Location"); empty: they carry none
  std::string group_item;
  // the level of the instructions it was built from, -1 for a new one
  std::int32_t origin = -1;
  void set_flag(std::uint32_t flag, bool on) noexcept { flags = on ? flags | flag : flags & ~flag; }
  friend bool operator==(const Tree_preview_item&, const Tree_preview_item&) = default;
};

class Tree_preview_builder {
public:
  // The levels of the instructions, replacing what `items` held.
  void build_tree_preview(const Auto_collector_instructions& instructions, std::vector<Tree_preview_item>& items) const;
  // Each item's depth from its place and its navigation lines: bit d - 1
  // set on a level of depth d that has a level below it.
  void update_navigation_lines(std::vector<Tree_preview_item>& items) const;
};

class Tree_preview_compiler {
public:
  void set_preview_items(const std::vector<Tree_preview_item>* items) noexcept { m_items = items; }
  // New instructions: a copy of `instructions` grouping and ordering by the
  // items (the item rows keep their order after the groups), with no entry
  // name; `options_object` (when not empty) becomes the options source.
  // Nothing without items set.
  [[nodiscard]] std::optional<Auto_collector_instructions> compile_tree_preview(
      const Auto_collector_instructions& instructions, const std::string& options_object = {}) const;
  // Whether two previews compile to different instructions: another count,
  // or a level that groups, orders, filters, carries or shows otherwise.
  [[nodiscard]] static bool compare_tree_definitions(const std::vector<Tree_preview_item>& a,
                                                     const std::vector<Tree_preview_item>& b);

private:
  const std::vector<Tree_preview_item>* m_items = nullptr;
};

}  // namespace kernel
