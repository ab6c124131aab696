// The Basic "TreeDefinitionContainer": the preview of a source's tree
// definition (what rows are collected and how each level groups them), made
// from the instructions a presentation collects its rows with, edited by a
// script and compiled back into instructions for a source.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/presentation/presentation_library.h"

class Tree_definition_container final : public Basic_object {
public:
  static constexpr std::string_view type_name = "TreeDefinitionContainer";
  explicit Tree_definition_container(kernel::iTree_definition preview) : m_preview(std::move(preview)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return type_name; }
  // RowType and LevelCount (the group levels), read-only.
  bool get_property(std::string_view name, basic_value& out) override;
  // GetGroupExpression(level) and SetGroupExpression(level, expression), the
  // levels counted from 1; a level that is not there raises a Basic error.
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] const kernel::iTree_definition& preview() const noexcept { return m_preview; }

private:
  kernel::iTree_definition m_preview;
};

// The preview of collection instructions.
[[nodiscard]] std::shared_ptr<Tree_definition_container> build_tree_preview(
    const kernel::Auto_collector_instructions& instructions);
// Instructions for a source from a preview: the source's instructions now
// (their key, format and options) collecting by the preview's definition.
[[nodiscard]] kernel::Auto_collector_instructions compile_tree_preview(
    const Tree_definition_container& preview, const kernel::Auto_collector_instructions& in_use);
// The container a Basic argument holds; null for Nothing, a Basic error for anything else.
[[nodiscard]] const Tree_definition_container* tree_definition_argument(std::string_view member,
                                                                        const basic_value& value);
