/*
 * Lets basic code read and edit a tree definition by member name, and turns the edited preview
 * back into collector instructions. Edits touch the preview alone; they reach instructions when
 * compile_tree_preview is called.
 */
#include "spreadsheet/presentation/tree_definition_container.h"

#include <string>

#include "platform/kernel/basic/basic_exeption.h"

// Names it does not know answer false and leave out unchanged.
bool Tree_definition_container::get_property(std::string_view name, basic_value& out) {
  if (basic_names_equal(name, "RowType"))
    out = basic_value::from_string(m_preview.row_type);
  else if (basic_names_equal(name, "LevelCount"))
    out = basic_value::from_int(static_cast<std::int64_t>(m_preview.group_by.size()));
  else
    return false;
  return true;
}

bool Tree_definition_container::call_method(std::string_view name, std::span<basic_value> args,
                                            basic_value& result) {
  const bool get = basic_names_equal(name, "GetGroupExpression");
  // An unknown name answers false, while a known method with a wrong argument count or level
  // throws.
  if (!get && !basic_names_equal(name, "SetGroupExpression")) return false;
  const std::size_t count = get ? 1 : 2;
  if (args.size() != count)
    throw basic_exeption(basic_error::bad_arguments,
                         std::string(name) + " takes " + std::to_string(count) + " argument(s)");
  const std::int64_t level = args[0].to_int();
  // Levels count from 1: with three groups, 1 to 3 are accepted and level 1 is group_by[0].
  // Testing for less than 1 first keeps negative numbers out of the unsigned cast.
  if (level < 1 || static_cast<std::size_t>(level) > m_preview.group_by.size())
    throw basic_exeption(basic_error::bad_arguments, std::string(name) + ": no group level " + std::to_string(level));
  std::string& expression = m_preview.group_by[static_cast<std::size_t>(level - 1)];
  if (get) {
    result = basic_value::from_string(expression);
  } else {
    expression = args[1].to_string();
    result = basic_value();
  }
  return true;
}

std::shared_ptr<Tree_definition_container> build_tree_preview(const kernel::Auto_collector_instructions& instructions) {
  return std::make_shared<Tree_definition_container>(instructions.definition);
}

kernel::Auto_collector_instructions compile_tree_preview(const Tree_definition_container& preview,
                                                         const kernel::Auto_collector_instructions& in_use) {
  // Starts from the instructions in use, so whatever the preview does not cover is carried over;
  // in_use itself stays unchanged.
  kernel::Auto_collector_instructions compiled(in_use);
  compiled.definition = preview.preview();
  compiled.entry_name.clear();
  return compiled;
}

const Tree_definition_container* tree_definition_argument(std::string_view member, const basic_value& value) {
  // An empty object reference is accepted and gives null, whereas a value of another kind throws.
  // The pointer returned is not an owning one, so the value's object must outlive its use.
  if (value.is_object() && !value.object()) return nullptr;
  if (value.is_object())
    if (const auto* container = dynamic_cast<const Tree_definition_container*>(value.object().get())) return container;
  throw basic_exeption(basic_error::type_mismatch,
                       std::string(member) + ": the argument must be a TreeDefinitionContainer");
}
