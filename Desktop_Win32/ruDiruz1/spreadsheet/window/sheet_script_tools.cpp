#include "spreadsheet/window/sheet_script_tools.h"

#include <iterator>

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

std::string_view script_tool::handler_name(int callback) noexcept {
  static constexpr std::string_view names[] = {
      {},
      "OnStartingNewPresentation",
      "OnInitColorPalette",
      "OnDblClickColorAction",
      "OnAfterSortAction",
      "OnAfterColumnWidthChanged",
      "OnSetupGroupsAttributesHandler",
      "OnAfterColumnReorder",
      "OnStartingPresentation",
      "OnDropFiles",
  };
  return callback > 0 && callback < static_cast<int>(std::size(names)) ? names[callback] : std::string_view();
}

std::optional<Script_tool_operation> Sheet_script_tools::operation(const basic_value& tools, int callback) const {
  if (!tools.is_object() || callback < 0) return std::nullopt;
  const auto table = script_tool_operations(m_interpreter->runtime(), tools.object()->basic_type_name());
  // the handler by its name first; a private one is not called
  if (const std::string_view name = script_tool::handler_name(callback); !name.empty())
    for (const Script_tool_operation& op : table)
      if (op.procedure && basic_names_equal(op.procedure->name, name)) return op;
  if (static_cast<std::size_t>(callback) >= table.size()) return std::nullopt;
  const Script_tool_operation& op = table[static_cast<std::size_t>(callback)];
  if (!op.procedure || !op.module) return std::nullopt;
  return op;
}

bool Sheet_script_tools::has_operation(int position) const { return operation(tools_object(), position).has_value(); }

bool Sheet_script_tools::run(int position, std::span<const basic_value> args) const {
  const basic_value tools = tools_object();
  const std::optional<Script_tool_operation> op = operation(tools, position);
  if (!op || !op->module) return false;
  (void)m_interpreter->runtime().run_procedure(*op->module, *op->procedure, args, tools);
  return true;
}

basic_value Sheet_script_tools::item_value(h_target* item) const {
  if (!item) return basic_value::nothing();
  if (m_interpreter)
    if (Basic_object_binder* binder = m_interpreter->object_binder())
      if (basic_object_ref bound = binder->bind(*item)) return basic_value::from_object(std::move(bound));
  return basic_value::from_object(std::make_shared<Basic_target_object>(*item));
}
