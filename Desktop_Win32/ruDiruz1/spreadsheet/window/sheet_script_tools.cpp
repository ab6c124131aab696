#include "spreadsheet/window/sheet_script_tools.h"

#include <iterator>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/basic/basic_variant.h"

namespace {

basic_object_ref make_gui_tool(const kernel::qType& type, Basic_runtime& runtime) {
  return std::make_shared<Gui_tool_object>(&type, &runtime);
}

[[maybe_unused]] const bool gui_tool_registered =
    register_basic_base_type(Gui_tool_object::type_name, &make_gui_tool) &&
    register_basic_creatable_type(Gui_tool_object::type_name,
                                  [] { return basic_object_ref(std::make_shared<Gui_tool_object>(nullptr, nullptr)); });

}  // namespace

Gui_tool_object::Gui_tool_object(const kernel::qType* type, Basic_runtime* runtime)
    : m_type(type), m_runtime(runtime), m_members(type ? type->property_count() : 0) {}

std::string_view Gui_tool_object::basic_type_name() const {
  return m_type ? std::string_view(m_type->GetName()) : type_name;
}

int Gui_tool_object::member_place(std::string_view name) const {
  if (!m_type) return -1;
  const int i = m_type->get_property_index(name);
  return i >= 0 && static_cast<std::size_t>(i) < m_members.size() ? i : -1;
}

bool Gui_tool_object::get_property(std::string_view name, basic_value& out) {
  const int i = member_place(name);
  if (i < 0) return false;
  out = m_members[static_cast<std::size_t>(i)];
  return true;
}

bool Gui_tool_object::set_property(std::string_view name, const basic_value& value) {
  const int i = member_place(name);
  if (i < 0) return false;
  m_members[static_cast<std::size_t>(i)] = value;
  return true;
}

bool Gui_tool_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (!m_type || !m_runtime) return false;
  for (const kernel::qType* t = m_type->GetParent(); t; t = t->GetParent()) {
    const Basic_module* owner = nullptr;
    if (const Basic_procedure* p = m_runtime->find_method(t->GetName(), name, &owner)) {
      result = m_runtime->run_procedure(*owner, *p, args, basic_value::from_object(shared_from_this()));
      return true;
    }
  }
  return false;
}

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
  if (const std::string_view name = script_tool::handler_name(callback); !name.empty()) {
    for (const Script_tool_operation& op : table)
      if (op.procedure && basic_names_equal(op.procedure->name, name)) return op;
    // a tool of a type derived from "GuiTool": the nearest parent's handler
    if (const auto* tool = dynamic_cast<const Gui_tool_object*>(tools.object().get()); tool && tool->type())
      for (const kernel::qType* t = tool->type()->GetParent(); t; t = t->GetParent())
        for (const Script_tool_operation& op : script_tool_operations(m_interpreter->runtime(), t->GetName()))
          if (op.procedure && op.module && basic_names_equal(op.procedure->name, name)) return op;
  }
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
