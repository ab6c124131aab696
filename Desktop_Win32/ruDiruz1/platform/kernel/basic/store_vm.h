// The evaluation services the desktop calls: the document's interpreter
// (Viz_interpreter), a virtual machine over it (Store_vm), and the commander
// through which expressions are evaluated and statements executed on an item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_code.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/document_services.h"
#include "platform/zoZE010/variant.h"

// The Basic face of the system object. The desktop derives iSystem_ext from it
// and installs one instance with install_system_object.
class iSystem : public Basic_object {
public:
  [[nodiscard]] std::string_view basic_type_name() const override { return "System"; }
  // The member names Basic may call on it, in name order (any case).
  [[nodiscard]] virtual std::vector<std::string> member_names() const { return {}; }
  // Writes the open project's access rights into its database; false when there
  // is none or the database refused them.
  virtual bool save_rights_to_db() { return false; }
};

// The installed system object (null until the desktop installs one). Every
// interpreter made afterwards, and every existing one at its next evaluation,
// sees it as "system".
void install_system_object(std::shared_ptr<iSystem> system);
[[nodiscard]] std::shared_ptr<iSystem> installed_system_object();
// The same pointer, under the name the kernel exports.
extern iSystem* v_system;

// The names of the variables the desktop binds.
namespace vm_names {
inline constexpr std::string_view target = "Target";
inline constexpr std::string_view user_input = "UserInput";
inline constexpr std::string_view choice = "choice";
inline constexpr std::string_view data = "DATA";
inline constexpr std::string_view settings = "SETTINGS";
inline constexpr std::string_view element = "ELEMENT";
}  // namespace vm_names

// What parse_expression found out about a text.
struct Parsed_expression {
  basic_module_ref code;
  // The text is a chain of member names on self ("self.Start", "Name"): the
  // property it names, and the names on the way to it.
  bool is_property_path = false;
  std::vector<std::string> path;
  bool mentions_user_input = false;
};

// A compiled expression kept by an interpreter, found again without its text.
// 0 is no handle; a handle of another interpreter, or one the interpreter has
// let go (its cache filled up), finds nothing.
using Expression_handle = std::uint64_t;

// The Basic interpreter of one document: modules, variables, script types.
class Viz_interpreter {
public:
  static constexpr std::size_t code_cache_limit = 1024;

  Viz_interpreter();
  // Stops being the calling thread's interpreter.
  ~Viz_interpreter();
  Viz_interpreter(const Viz_interpreter&) = delete;
  Viz_interpreter& operator=(const Viz_interpreter&) = delete;

  [[nodiscard]] Basic_runtime& runtime() noexcept { return m_runtime; }

  // Compiled code of an expression or statement text, cached by text.
  [[nodiscard]] basic_module_ref compiled_expression(std::string_view text);
  [[nodiscard]] basic_module_ref compiled_statements(std::string_view text);
  // The handle of an expression's compiled code, compiled on first use (a
  // syntax error raises basic_exeption); the same text gives the same handle.
  [[nodiscard]] Expression_handle expression_handle(std::string_view text);
  // The code of a handle; null when the handle finds nothing.
  [[nodiscard]] const basic_module_ref* compiled_expression(Expression_handle handle) const noexcept;

  basic_value Evaluate(std::string_view expression, const basic_value& self = {});
  bool EvaluateBool(std::string_view expression, const basic_value& self = {});
  void EvaluateCode(std::string_view statements, const basic_value& self = {});
  [[nodiscard]] basic_value GetValue(std::string_view name);
  // Whether a variable of that name exists (declared or given a value).
  [[nodiscard]] bool HasValue(std::string_view name);
  void SetValue(std::string_view name, basic_value value);
  void SetUserInputVal(basic_value value) { SetValue(vm_names::user_input, std::move(value)); }
  void SetSelfRef(basic_object_ref item) { m_self = basic_value::from_object(std::move(item)); }
  [[nodiscard]] const basic_value& GetSelfRef() const noexcept { return m_self; }
  void SetChoiceRef(basic_object_ref item) { SetValue(vm_names::choice, basic_value::from_object(std::move(item))); }
  void SetElementRef(basic_object_ref item) { SetValue(vm_names::element, basic_value::from_object(std::move(item))); }
  void SetDataRef(basic_object_ref item) { SetValue(vm_names::data, basic_value::from_object(std::move(item))); }
  void SetSettingsRef(basic_object_ref item) {
    SetValue(vm_names::settings, basic_value::from_object(std::move(item)));
  }
  [[nodiscard]] basic_value GetDataRef() { return GetValue(vm_names::data); }
  [[nodiscard]] basic_value GetSettingsRef() { return GetValue(vm_names::settings); }
  // True while no evaluation runs.
  [[nodiscard]] bool IsEvalStackEmpty() const noexcept { return m_runtime.call_stack().empty(); }
  // While the debugger holds execution at a stop, nothing else may run Basic.
  [[nodiscard]] bool IsDebugModeLocked() const noexcept { return m_debug_locked; }
  void set_debug_locked(bool locked) noexcept { m_debug_locked = locked; }

  // A script type of the desktop ("GUI", "Presentation", ...) under its name,
  // with the instance Basic reaches by that name.
  void register_script_type(std::string_view name, basic_object_ref instance);
  // Makes the installed system object visible as "system" (done before each run).
  void refresh_system_object();

  // Turns item references coming in as variants into Basic objects (the store's
  // binder once a store is attached); null keeps them as plain platform objects.
  void set_object_binder(Basic_object_binder* binder) noexcept { m_binder = binder; }
  [[nodiscard]] Basic_object_binder* object_binder() const noexcept { return m_binder; }

  // The document whose code runs here: an error that ends a run is told to it
  // first, and one it reports itself ends the run without reaching the caller.
  void set_document_services(iDocument_services* services) noexcept { m_document_services = services; }
  [[nodiscard]] iDocument_services* document_services() const noexcept { return m_document_services; }

private:
  struct Compiled {
    basic_module_ref code;
    std::uint32_t stamp = 0;  // unique in the process: a handle names it with its place
  };
  Basic_runtime m_runtime;
  basic_value m_self;
  bool m_debug_locked = false;
  // Found by a text without copying it.
  struct Text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Expression_handle, Text_hash, std::equal_to<>> m_expressions;
  std::vector<Compiled> m_compiled;  // room for code_cache_limit from the start: places stay put
  // Code let go while an evaluation may still run it, freed when none runs.
  std::vector<basic_module_ref> m_retired;
  std::unordered_map<std::string, basic_module_ref> m_statements;
  iSystem* m_system_seen = nullptr;
  std::uint64_t m_system_installs = 0;  // the installs seen
  Basic_object_binder* m_binder = nullptr;
  iDocument_services* m_document_services = nullptr;
};

// The interpreter of the document the calling thread works for (its user
// interface), null until one is set; the spreadsheets' knobs run their Basic
// on a virtual machine over it.
void set_thread_interpreter(Viz_interpreter* interpreter) noexcept;
[[nodiscard]] Viz_interpreter* thread_interpreter() noexcept;

// A virtual machine of the calling thread over a document's interpreter.
class Store_vm {
public:
  explicit Store_vm(Viz_interpreter& interpreter) noexcept : m_interpreter(&interpreter) {}
  [[nodiscard]] Viz_interpreter& interpreter() const noexcept { return *m_interpreter; }
  [[nodiscard]] Basic_runtime& runtime() const noexcept { return m_interpreter->runtime(); }

private:
  Viz_interpreter* m_interpreter;
};

// Variables of a virtual machine.
class Store_vm_access {
public:
  // The variable's storage, declared (Empty) when absent. type_code is the
  // variant type word the variable is declared with; it is not enforced.
  static basic_value* get_variable_ptr(Store_vm& vm, std::string_view name, std::uint32_t type_code = 0);
  static void set_item(Store_vm& vm, std::string_view name, basic_object_ref item);
  [[nodiscard]] static basic_object_ref get_item(Store_vm& vm, std::string_view name);
};

// Evaluation on an item: "self" is the item, Basic errors come back as basic_exeption.
class Store_vm_commander {
public:
  explicit Store_vm_commander(Store_vm& vm) noexcept : m_vm(&vm) {}

  // The value of an expression with self = item.
  basic_value evaluate_ui(std::string_view expression, const basic_object_ref& item, int flags = 0);
  // The same reporting failure as false: result becomes Null and last_error() tells why.
  bool evaluate_ui(basic_value& result, std::string_view expression, const basic_object_ref& item, int flags = 0);
  // The same as a platform value, for the desktop; a result with no platform
  // form also fails.
  bool evaluate_ui(variant& result, std::string_view expression, const basic_object_ref& item, int flags = 0);
  basic_value evaluate(std::string_view expression, const basic_object_ref& item, int flags = 0, int reserved = 0);
  // A compiled expression, for evaluations repeated over many items.
  basic_value evaluate_compiled(const Parsed_expression& expression, const basic_object_ref& item);
  // An expression by its handle (Viz_interpreter::expression_handle); a handle
  // that finds nothing raises basic_exeption.
  basic_value evaluate_ui(Expression_handle expression, const basic_object_ref& item);
  // Runs statements with self = item.
  void execute_ui(std::string_view statements, const basic_object_ref& item, int flags = 0, int reserved = 0);
  // Gives a typed value to a target expression: UserInput holds the value and
  // the target runs as "<target> = UserInput" unless it already mentions
  // UserInput, in which case it runs as it stands.
  void assign_user_input(std::string_view target, basic_value value, const basic_object_ref& item);
  void assign_user_input(std::string_view target, const variant& value, const basic_object_ref& item);
  // Compiles an expression without running it; raises basic_exeption on a syntax error.
  [[nodiscard]] Parsed_expression parse_expression(std::string_view expression, int flags = 0);
  void set_value(std::string_view name, basic_value value);
  void set_value(std::string_view name, const variant& value);
  void set_item(std::string_view name, basic_object_ref item);
  basic_value* get_variable_ptr(std::string_view name, std::uint32_t type_code = 0);

  [[nodiscard]] const std::string& last_error() const noexcept { return m_last_error; }

private:
  Store_vm* m_vm;
  std::string m_last_error;
};

// True when a Basic text uses the name UserInput (as a name, not inside a
// string or a longer name).
[[nodiscard]] bool mentions_user_input(std::string_view text);
// The statement that assigns UserInput to a target expression.
[[nodiscard]] std::string user_input_statement(std::string_view target);
