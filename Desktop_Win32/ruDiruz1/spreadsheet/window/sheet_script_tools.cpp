/*
 * Finds and runs the Basic methods that act as handlers of the tools object, and implements the
 * "GuiTool" object itself. A callback number becomes a handler name, the name is looked up in the
 * tool's own method table, then in those of its parent types, and failing that the number serves
 * as a position in the own table. Handlers found by name are checked against the constant
 * declarations here, both when a typed tool is made and when a callback looks one up. The tools
 * variable is read afresh for each lookup, so a script may replace the tool between callbacks.
 */
#include "spreadsheet/window/sheet_script_tools.h"

#include <iterator>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/basic_store.h"

namespace {

// A handler written with another signature than the declared one fails where it is written.
void check_handler_or_throw(const Basic_procedure& procedure, const Basic_module* module) {
  const script_tool::Handler_declaration* d = script_tool::find_handler(procedure.name);
  // A method with any other name is no handler and may have any signature.
  if (!d) return;
  // The error carries the module and first line of the procedure, so it points at the handler's
  // text and not at the New or the callback that led here.
  if (std::string why = script_tool::check_handler(*d, procedure); !why.empty())
    throw basic_exeption(basic_error::type_mismatch, std::move(why), module ? module->name : std::string(),
                         procedure.first_line);
}

basic_object_ref make_gui_tool(const kernel::qType& type, Basic_runtime& runtime) {
  // the handlers the tool would run, its own type's first, are checked as it is made
  for (const script_tool::Handler_declaration& d : script_tool::handler_declarations())
    for (const kernel::qType* t = &type; t; t = t->GetParent()) {
      const Basic_module* owner = nullptr;
      if (const Basic_procedure* p = runtime.find_method(t->GetName(), d.name, &owner)) {
        check_handler_or_throw(*p, owner);
        break;
      }
    }
  return std::make_shared<Gui_tool_object>(&type, &runtime);
}

// Registers both ways of making a tool during static initialization: as a base for store types,
// and by its own name with neither type nor runtime. The second is tried only if the first
// succeeds.
[[maybe_unused]] const bool gui_tool_registered =
    register_basic_base_type(Gui_tool_object::type_name, &make_gui_tool) &&
    register_basic_creatable_type(Gui_tool_object::type_name,
                                  [] { return basic_object_ref(std::make_shared<Gui_tool_object>(nullptr, nullptr)); });

}  // namespace

// One empty slot per property, indexed as the type indexes them. The type and runtime are kept as
// plain pointers and must outlive the object.
Gui_tool_object::Gui_tool_object(const kernel::qType* type, Basic_runtime* runtime)
    : m_type(type), m_runtime(runtime), m_members(type ? type->property_count() : 0) {}

std::string_view Gui_tool_object::basic_type_name() const {
  return m_type ? std::string_view(m_type->GetName()) : type_name;
}

int Gui_tool_object::member_place(std::string_view name) const {
  if (!m_type) return -1;
  const int i = m_type->get_property_index(name);
  // The slots are counted once, at construction, so an index beyond them is treated as an unknown
  // name instead of reading past the vector.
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
  // member_value throws before the assignment happens, so a refused value leaves the old one in
  // place.
  m_members[static_cast<std::size_t>(i)] = member_value(m_type->property(static_cast<std::size_t>(i)), value);
  return true;
}

// A member holds what its property's kind holds, as a stored item's would.
basic_value Gui_tool_object::member_value(const kernel::Property_def& def, const basic_value& value) const {
  using kernel::Property_kind;
  // Always throws. The basic_value return type only lets the branches below write it as a return.
  auto mismatch = [&](std::string_view what) -> basic_value {
    throw basic_exeption(basic_error::type_mismatch, "Type mismatch: " + m_type->GetName() + "." + def.name +
                                                         " takes " + std::string(what) + ", not " + value.type_name());
  };
  if (value.is_empty()) return value;  // a member may be emptied again
  // a value that does not convert is refused in the member's words
  auto converted = [&](auto convert, std::string_view what) -> basic_value {
    // Objects are refused before any conversion is tried. For the rest, a type mismatch is
    // reworded to name the member and what it takes, while any other Basic error passes through
    // unchanged.
    if (value.is_object()) return mismatch(what);
    try {
      return convert();
    } catch (const basic_exeption& e) {
      if (e.GetErrorCode() != basic_error::type_mismatch) throw;
      return mismatch(what);
    }
  };
  switch (def.kind) {
    case Property_kind::empty:
      return mismatch("no value");
    case Property_kind::i32:
      return converted([&] { return basic_value::from_int(value.to_long()); }, "a whole number");
    case Property_kind::number:
      return converted([&] { return basic_value::from_number(value.to_double()); }, "a number");
    case Property_kind::string:
      return converted([&] { return basic_value::from_string(value.to_string()); }, "a text");
    case Property_kind::date:
      return converted([&] { return basic_value::from_date(value.to_date()); }, "a date");
    case Property_kind::binary:
      // Text is accepted for a binary member and kept as it is, not converted to bytes.
      if (value.is_string() || (value.is_object() && dynamic_cast<const Basic_binary*>(value.object().get())))
        return value;
      return mismatch("bytes");
    case Property_kind::item_ref:
      if (!value.is_object()) return mismatch("an item");
      // An object value that holds no object passes, so an item member can be set to refer to
      // nothing. A collection member below refuses the same value.
      if (value.object() && !dynamic_cast<const kernel::Basic_store_item*>(value.object().get()))
        return mismatch("an item of the store");
      return value;
    case Property_kind::collection:
      if (!value.is_object() || !value.object() || !value.object()->is_collection())
        return mismatch("a collection of items");
      return value;
  }
  // Reached only if the kind is none of the enumerators handled above.
  return mismatch("no value");
}

bool Gui_tool_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (!m_type || !m_runtime) return false;
  // The method runs with this object as its self, so a parent's code sees the derived tool's
  // members. shared_from_this needs a shared_ptr owner, which is why tools are made with
  // make_shared.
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

// Gives an empty value without an interpreter, a variable or an object in it; operation relies on
// this to stop before it uses the interpreter.
basic_value Sheet_script_tools::tools_object() const {
  if (!m_interpreter) return {};
  // looked up, never declared: a repository without tools keeps no variable
  const basic_value* v = m_interpreter->runtime().variable(script_tool::variable, false);
  if (!v || !v->is_object() || !v->object()) return {};
  return *v;
}

std::string_view script_tool::handler_name(int callback) noexcept {
  // The place in the array is the callback number, so the empty first entry stands for 0 and the
  // numbers 1 to 9 have names.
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

namespace {

using Arg = script_tool::Handler_argument;
// The declarations below keep only spans of these arrays, so the arrays need static storage. Their
// order is the order in which check_handler compares parameters.
constexpr Arg starting_new_args[] = {{"RootItem", "item", true},
                                     {"presentation", "Presentation", true},
                                     {"ContextItem", "item", true},
                                     {"presentationName", "string", false}};
constexpr Arg starting_args[] = {
    {"RootItem", "item", true}, {"presentation", "Presentation", true}, {"ContextItem", "item", true}};
constexpr Arg color_palette_args[] = {{"ColorSet", "CustomColorDefinitionSet", true}};
constexpr Arg color_action_args[] = {{"currentColor", "long", true}};
constexpr Arg sort_args[] = {{"presentation", "Presentation", true}, {"presentationName", "string", false},
                             {"rootItem", "item", true},            {"contextItem", "item", true},
                             {"columnNo", "long", false},           {"sortOrder", "long", false}};
constexpr Arg column_args[] = {{"contextItem", "item", true}, {"presentation", "Presentation", true}};
constexpr Arg groups_args[] = {{"RootItem", "item", true},
                               {"presentation", "Presentation", true},
                               {"ContextItem", "item", true},
                               {"groupingCriterions", "GanttGroupingCriterions", true}};
constexpr Arg drop_args[] = {{"drawAreaContent", "item", true}, {"path", "string", true}};

// The numbers and names must agree with handler_name. A handler named there but absent here would
// run without a signature check, since find_handler would give null for it.
constexpr script_tool::Handler_declaration declarations[] = {
    {1, "OnStartingNewPresentation", starting_new_args},
    {8, "OnStartingPresentation", starting_args},
    {2, "OnInitColorPalette", color_palette_args},
    {3, "OnDblClickColorAction", color_action_args},
    {4, "OnAfterSortAction", sort_args},
    {5, "OnAfterColumnWidthChanged", column_args},
    {6, "OnSetupGroupsAttributesHandler", groups_args},
    {7, "OnAfterColumnReorder", column_args},
    {9, "OnDropFiles", drop_args},
};

// These two lists decide which names cannot stand for a store type. A script type left out of them
// would be accepted where an item is declared.
constexpr std::string_view value_types[] = {"string", "integer", "long",     "double", "single",
                                            "boolean", "date",   "currency", "byte"};
constexpr std::string_view script_types[] = {"Presentation", "CustomColorDefinitionSet", "GanttGroupingCriterions",
                                             "TreeDefinitionContainer", "GUI", "GuiTool"};

bool listed(std::span<const std::string_view> names, std::string_view name) {
  for (std::string_view n : names)
    if (basic_names_equal(n, name)) return true;
  return false;
}

bool is_integer_type(std::string_view name) {
  return basic_names_equal(name, "integer") || basic_names_equal(name, "long");
}

// Whether an argument declared as `declared` may be received As `written`.
bool fits(std::string_view declared, std::string_view written) {
  // An argument with no written type, or written as Variant, fits any declaration. The order of
  // the tests after this matters: integers and strings are settled before Object is accepted, so
  // Object fits "item" or "Presentation" but not "long" or "string".
  if (written.empty() || basic_names_equal(written, "variant")) return true;
  if (is_integer_type(declared)) return is_integer_type(written);
  if (basic_names_equal(declared, "string")) return basic_names_equal(written, "string");
  if (basic_names_equal(written, "object")) return true;
  // Store type names are not known here, so any name outside both lists passes for an item, even
  // one that no store defines.
  if (basic_names_equal(declared, "item")) return !listed(value_types, written) && !listed(script_types, written);
  return basic_names_equal(declared, written);
}

}  // namespace

std::span<const script_tool::Handler_declaration> script_tool::handler_declarations() noexcept { return declarations; }

const script_tool::Handler_declaration* script_tool::find_handler(std::string_view name) noexcept {
  for (const Handler_declaration& d : declarations)
    if (basic_names_equal(d.name, name)) return &d;
  return nullptr;
}

std::string script_tool::declared_signature(const Handler_declaration& d) {
  std::string text = "(";
  for (const Handler_argument& a : d.arguments) {
    // A text longer than the opening bracket already holds an argument and needs a comma first.
    // OnInitColorPalette gives "(ByRef ColorSet As CustomColorDefinitionSet) As integer".
    if (text.size() > 1) text += ", ";
    text += a.by_reference ? "ByRef " : "ByVal ";
    text += std::string(a.name) + " As " + std::string(a.type);
  }
  return text + ") As " + std::string(d.result);
}

// Tests the count, then the types from left to right, then the result, and reports only the first
// misfit. OnDropFiles written with one parameter ends in "it takes 1 argument, not 2". ByRef and
// ByVal are not compared.
std::string script_tool::check_handler(const Handler_declaration& d, const Basic_procedure& procedure) {
  const std::string who = (procedure.type_name.empty() ? std::string() : procedure.type_name + "::") + procedure.name;
  const std::string head = "Type mismatch: " + who + " does not fit the GuiTool handler " + std::string(d.name) +
                           declared_signature(d) + ": ";
  const std::size_t wanted = d.arguments.size();
  if (static_cast<std::size_t>(procedure.param_count) != wanted)
    return head + "it takes " + std::to_string(procedure.param_count) + " argument" +
           (procedure.param_count == 1 ? "" : "s") + ", not " + std::to_string(wanted);
  // The second bound guards against a type list shorter than the parameter count; parameters
  // beyond it go unchecked.
  for (std::size_t i = 0; i < wanted && i < procedure.param_types.size(); ++i) {
    const std::string& written = procedure.param_types[i];
    if (!fits(d.arguments[i].type, written))
      return head + "argument " + std::to_string(i + 1) + " (" + std::string(d.arguments[i].name) + ") is " +
             std::string(d.arguments[i].type) + ", not " + written;
  }
  if (!procedure.result_type.empty() && !is_integer_type(procedure.result_type))
    return head + "it answers an integer, not " + procedure.result_type;
  return {};
}

// Throws the type mismatch of check_handler_or_throw when the named handler has the wrong
// signature, so has_operation can throw as well as answer false.
std::optional<Script_tool_operation> Sheet_script_tools::operation(const basic_value& tools, int callback) const {
  // This test also protects the interpreter pointer: without an interpreter tools_object gives an
  // empty value, which is no object.
  if (!tools.is_object() || callback < 0) return std::nullopt;
  const auto table = script_tool_operations(m_interpreter->runtime(), tools.object()->basic_type_name());
  // the handler by its name first; a private one is not called
  if (const std::string_view name = script_tool::handler_name(callback); !name.empty()) {
    for (const Script_tool_operation& op : table)
      if (op.procedure && basic_names_equal(op.procedure->name, name)) {
        check_handler_or_throw(*op.procedure, op.module);
        return op;
      }
    // a tool of a type derived from "GuiTool": the nearest parent's handler
    if (const auto* tool = dynamic_cast<const Gui_tool_object*>(tools.object().get()); tool && tool->type())
      for (const kernel::qType* t = tool->type()->GetParent(); t; t = t->GetParent())
        for (const Script_tool_operation& op : script_tool_operations(m_interpreter->runtime(), t->GetName()))
          if (op.procedure && op.module && basic_names_equal(op.procedure->name, name)) {
            check_handler_or_throw(*op.procedure, op.module);
            return op;
          }
  }
  // With no handler of that name the number is a position counted from 0: callback 2 takes the
  // third method of the tool's own table, and with only two methods there is none. Callback 0 has
  // no name and always comes this way. The signature is not checked here.
  if (static_cast<std::size_t>(callback) >= table.size()) return std::nullopt;
  const Script_tool_operation& op = table[static_cast<std::size_t>(callback)];
  if (!op.procedure || !op.module) return std::nullopt;
  return op;
}

bool Sheet_script_tools::has_operation(int position) const { return operation(tools_object(), position).has_value(); }

bool Sheet_script_tools::run(int position, std::span<const basic_value> args) const {
  // The same value serves the lookup and the call, so the method runs on the very object whose
  // type was searched.
  const basic_value tools = tools_object();
  const std::optional<Script_tool_operation> op = operation(tools, position);
  if (!op || !op->module) return false;
  (void)m_interpreter->runtime().run_procedure(*op->module, *op->procedure, args, tools);
  return true;
}

// Null becomes Basic's Nothing. The plain wrapper is the fallback for three cases: no interpreter,
// no binder, or a binder that gives no object for this item.
basic_value Sheet_script_tools::item_value(h_target* item) const {
  if (!item) return basic_value::nothing();
  if (m_interpreter)
    if (Basic_object_binder* binder = m_interpreter->object_binder())
      if (basic_object_ref bound = binder->bind(*item)) return basic_value::from_object(std::move(bound));
  return basic_value::from_object(std::make_shared<Basic_target_object>(*item));
}
