#include "spreadsheet/window/sheet_script_tools.h"

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"

std::string presentation_identifier_text(const std::string& name, std::int32_t id) {
  return name.empty() ? std::to_string(id) : name;
}

basic_value Sheet_script_tools::tools_object() const {
  if (!m_interpreter) return {};
  // looked up, never declared: a repository without tools keeps no variable
  const basic_value* v = m_interpreter->runtime().variable(script_tool::variable, false);
  if (!v || !v->is_object() || !v->object()) return {};
  return *v;
}

bool Sheet_script_tools::has_operation(int position) const {
  const basic_value tools = tools_object();
  if (!tools.is_object() || position < 0) return false;
  const auto table = script_tool_operations(m_interpreter->runtime(), tools.object()->basic_type_name());
  return static_cast<std::size_t>(position) < table.size() && table[static_cast<std::size_t>(position)].procedure;
}

bool Sheet_script_tools::run(int position, std::span<const basic_value> args) const {
  const basic_value tools = tools_object();
  if (!tools.is_object() || position < 0) return false;
  Basic_runtime& runtime = m_interpreter->runtime();
  const auto table = script_tool_operations(runtime, tools.object()->basic_type_name());
  if (static_cast<std::size_t>(position) >= table.size()) return false;
  const Script_tool_operation& op = table[static_cast<std::size_t>(position)];
  if (!op.procedure || !op.module) return false;
  (void)runtime.run_procedure(*op.module, *op.procedure, args, tools);
  return true;
}

basic_value Sheet_script_tools::item_value(h_target* item) const {
  if (!item) return basic_value::nothing();
  if (m_interpreter)
    if (Basic_object_binder* binder = m_interpreter->object_binder())
      if (basic_object_ref bound = binder->bind(*item)) return basic_value::from_object(std::move(bound));
  return basic_value::from_object(std::make_shared<Basic_target_object>(*item));
}
