// Script tools: a repository hooks into spreadsheets through the Basic global
// "kavraTools". Its value is an object whose type defines Basic methods; at
// fixed moments the table runs one of them by its callback number, handing it
// a Presentation object of the spreadsheet. The type's method named as the
// "GuiTool" handler of that number is run ("OnStartingNewPresentation" for 1,
// "OnStartingPresentation" for 8, ...); a type without it has the method at
// that position of its method table run.
//
// "GuiTool" is a base type of Basic: `New GuiTool` makes a tool object, and
// `New T` of a store type derived from the store type "GuiTool" makes one of
// T (`Gui_tool_object`), whose members are T's properties, all empty at
// first, and whose handlers are the Basic methods of T or, failing that, of
// the nearest of its parents that has one (Method Parent::OnDropFiles).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/basic_method_table.h"
#include "platform/kernel/basic/store_vm.h"

namespace kernel {
class qType;
struct Property_def;
}

namespace script_tool {
inline constexpr int presentation_created = 1;   // attach, no stored general settings
inline constexpr int column_resized = 5;         // after a column was resized with the mouse
inline constexpr int grouping = 6;               // attach, Gantt grouping criteria defined
inline constexpr int columns_moved = 7;          // after columns were moved with the mouse
inline constexpr int presentation_attached = 8;  // every attach
inline constexpr std::string_view variable = "kavraTools";
// The "GuiTool" handler of a callback number (1 to 9); empty for another number.
[[nodiscard]] std::string_view handler_name(int callback) noexcept;

// How "GuiTool" declares its handlers: each takes its arguments in this order
// and answers an integer. `by_reference` is the argument's passing flag.
struct Handler_argument {
  std::string_view name;
  std::string_view type;
  bool by_reference;
};
struct Handler_declaration {
  int callback;
  std::string_view name;
  std::span<const Handler_argument> arguments;
  std::string_view result = "integer";
};
// In declaration order (callback 8 is declared second).
[[nodiscard]] std::span<const Handler_declaration> handler_declarations() noexcept;
// The declaration of a handler by its name (Basic's rules); null for another name.
[[nodiscard]] const Handler_declaration* find_handler(std::string_view name) noexcept;
// "(RootItem As item, ...) As integer", as the declaration reads in Basic.
[[nodiscard]] std::string declared_signature(const Handler_declaration& d);
// Empty when a Basic procedure fits the declaration of the handler it is
// named as: as many parameters, and each type written after As (when one is
// written) the declared type, and the result, when written, an integer;
// else Basic's type mismatch text. Integer and long are one type; Variant
// takes any argument and Object any object; an item argument may be declared
// as a store type (any name that is no value type and no script type).
[[nodiscard]] std::string check_handler(const Handler_declaration& d, const Basic_procedure& procedure);
inline constexpr std::uint32_t lookup_flags = 0x130000;
}  // namespace script_tool

// An instance of "GuiTool" or of a store type derived from it.
class Gui_tool_object final : public Basic_object, public std::enable_shared_from_this<Gui_tool_object> {
public:
  static constexpr std::string_view type_name = "GuiTool";
  // Of the type (null: "GuiTool" itself); the runtime runs its parents' methods.
  Gui_tool_object(const kernel::qType* type, Basic_runtime* runtime);
  [[nodiscard]] std::string_view basic_type_name() const override;
  [[nodiscard]] const kernel::qType* type() const noexcept { return m_type; }
  // The type's properties, by name; false for a name it has not. A value is
  // kept as the property's kind keeps it (a number as text for a text
  // property); one the kind cannot hold is a type mismatch.
  bool get_property(std::string_view name, basic_value& out) override;
  bool set_property(std::string_view name, const basic_value& value) override;
  // A Basic method of a parent type (the runtime looked at the type's own).
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;

private:
  [[nodiscard]] int member_place(std::string_view name) const;
  [[nodiscard]] basic_value member_value(const kernel::Property_def& def, const basic_value& value) const;
  const kernel::qType* m_type;
  Basic_runtime* m_runtime;
  std::vector<basic_value> m_members;
};

// One method of a type's method table.
using Script_tool_operation = Basic_method_table_entry;

// The Basic methods of a type in the order the loaded modules declare them;
// private methods hold their place but cannot be called.
[[nodiscard]] inline std::vector<Script_tool_operation> script_tool_operations(const Basic_runtime& runtime,
                                                                               std::string_view type_name) {
  return basic_method_table(runtime, type_name);
}

// The identifier text of a presentation for tool 1: its name when it is
// named, else its number in decimal.
[[nodiscard]] std::string presentation_identifier_text(const std::string& name, std::int32_t id);

class Sheet_script_tools {
public:
  explicit Sheet_script_tools(Viz_interpreter* interpreter) noexcept : m_interpreter(interpreter) {}

  // Runs the operation at `position` of the tools object with the arguments
  // in order; the result is dropped. False, and nothing is run, without an
  // interpreter, without an object in "kavraTools" (the variable is not
  // made), or when the type's table holds no callable operation there. A
  // Basic failure inside the operation propagates as basic_exeption.
  bool run(int position, std::span<const basic_value> args) const;
  [[nodiscard]] bool has_operation(int position) const;

  // A store item (or any platform object) as a Basic value: through the
  // interpreter's binder, else as the plain platform object.
  [[nodiscard]] basic_value item_value(h_target* item) const;

private:
  [[nodiscard]] basic_value tools_object() const;
  // The operation a callback number runs on the tools object; null for none.
  [[nodiscard]] std::optional<Script_tool_operation> operation(const basic_value& tools, int callback) const;
  Viz_interpreter* m_interpreter;
};
