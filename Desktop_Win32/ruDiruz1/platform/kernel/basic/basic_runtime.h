// Basic_runtime: loaded modules, global variables, script objects, and the
// interpreter loop that runs compiled procedures, with the debugger's hooks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_code.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/handle_table.h"

// One activation of a procedure, as the debugger sees it.
struct Basic_frame {
  const Basic_module* module = nullptr;
  const Basic_procedure* procedure = nullptr;
  std::vector<basic_value> slots;  // slot 0 the result, then parameters and locals
  int line = 0;

  // self: the frame's own value, or an object the caller lends for the run (an
  // expression evaluated over many items takes no count of each). Whatever may
  // keep self beyond the run gets the frame's own copy, made on first use.
  [[nodiscard]] const basic_value& self() const {
    if (m_lent) take_lent();
    return m_self;
  }
  // The object self is, without copying it; null when self is no object.
  [[nodiscard]] Basic_object* self_object() const noexcept { return m_lent ? m_lent->get() : m_self.object().get(); }
  void set_self(basic_value&& self) noexcept {
    m_self = std::move(self);
    m_lent = nullptr;
  }
  // The object must outlive the frame.
  void lend_self(const basic_object_ref& self) noexcept {
    m_self = basic_value();
    m_lent = &self;
  }

private:
  void take_lent() const {
    m_self = basic_value::from_object(*m_lent);
    m_lent = nullptr;
  }
  mutable basic_value m_self;
  mutable const basic_object_ref* m_lent = nullptr;
};

// What the interpreter's loop must have inline (the loop is too large for the
// compiler to inline even small members on its own).
#define KAVRA_HOT_INLINE [[gnu::always_inline]]

// The interpreter's operand stack: a vector's growth with pushes and pops that
// stay inline. Popped values are released at once.
class Basic_operand_stack {
public:
  Basic_operand_stack() { m_values.resize(256); }
  [[nodiscard]] KAVRA_HOT_INLINE std::size_t size() const noexcept { return m_top; }
  [[nodiscard]] KAVRA_HOT_INLINE bool empty() const noexcept { return m_top == 0; }
  [[nodiscard]] KAVRA_HOT_INLINE basic_value* data() noexcept { return m_values.data(); }
  [[nodiscard]] KAVRA_HOT_INLINE basic_value* end() noexcept { return m_values.data() + m_top; }
  KAVRA_HOT_INLINE basic_value& operator[](std::size_t i) noexcept { return m_values[i]; }
  KAVRA_HOT_INLINE basic_value& back() noexcept { return m_values[m_top - 1]; }
  // A new Empty value on top.
  KAVRA_HOT_INLINE basic_value& push() {
    if (m_top == m_values.size()) grow();
    return m_values[m_top++];
  }
  KAVRA_HOT_INLINE void push_back(const basic_value& v) { push() = v; }
  KAVRA_HOT_INLINE void push_back(basic_value&& v) { push() = std::move(v); }
  KAVRA_HOT_INLINE void emplace_back() { push(); }
  KAVRA_HOT_INLINE void pop_back() noexcept { m_values[--m_top].clear(); }
  KAVRA_HOT_INLINE basic_value take_back() noexcept {
    basic_value v = std::move(m_values[--m_top]);
    m_values[m_top].clear();
    return v;
  }
  // Shrinks to n, releasing what was above, or grows with Empty values.
  void resize(std::size_t n) {
    while (m_top > n) pop_back();
    while (m_top < n) push();
  }

private:
  void grow() { m_values.resize(m_values.size() * 2); }
  std::vector<basic_value> m_values;  // Empty above the top
  std::size_t m_top = 0;
};

// The debugger's answer at a stop. The numbers are the break loop's command codes.
enum class debug_command : int {
  none = 0,
  step_over = 1,
  go = 2,
  step_into = 3,
  step_out = 4,
  reserved = 5,
  stop = 6,
};

struct Basic_breakpoint {
  std::string module;
  int line = 0;
  bool active = true;
  // An expression over the stopped frame's names; "" always stops.
  std::string condition;
  std::shared_ptr<Basic_module> compiled_condition;
};

class Basic_runtime;

// Called on the interpreter's thread whenever execution stops: the desktop's
// break loop runs inside this call and returns the user's command.
class Basic_break_handler {
public:
  virtual ~Basic_break_handler() = default;
  virtual debug_command on_break(Basic_runtime& runtime, const Basic_frame& frame) = 0;
};

// Names Basic cannot find in its own tables are asked here (DATA, SETTINGS, ...).
class Basic_global_resolver {
public:
  virtual ~Basic_global_resolver() = default;
  virtual bool resolve_global(std::string_view name, basic_value& out) = 0;
  // A call of a global procedure: the resolver may load the module that
  // defines it, or load again one whose text changed. found_in: the module
  // Basic found the procedure in, null when it has none. True when the
  // modules changed (Basic looks the name up again).
  virtual bool load_procedure(std::string_view name, const Basic_module* found_in) { return false; }
  // Loads every module the resolver knows that is not loaded (the browse
  // info looks at all of them); one that does not compile is left out.
  virtual void load_all_modules() {}
  // `New` of a type the resolver knows (one derived from a script base
  // type); null when it knows none of that name.
  virtual basic_object_ref new_object(std::string_view type_name) { return nullptr; }
};

class Basic_runtime {
public:
  static constexpr int max_call_depth = 200;

  Basic_runtime();
  Basic_runtime(const Basic_runtime&) = delete;
  Basic_runtime& operator=(const Basic_runtime&) = delete;
  ~Basic_runtime();

  // ---- modules
  // Compiles, registers and initialises a module; one of the same name is replaced.
  // A new one goes before the module named `before` (the end when there is none):
  // the first module in the list keeps a public procedure's name.
  basic_module_ref load_module(std::string_view name, std::string_view source, std::string_view before = {});
  void add_module(const basic_module_ref& module, std::string_view before = {});
  bool unload_module(std::string_view name);
  [[nodiscard]] basic_module_ref find_module(std::string_view name) const;
  [[nodiscard]] const std::vector<basic_module_ref>& modules() const noexcept { return m_modules; }

  // ---- running
  // A public procedure of any module by name, loaded by the resolver when
  // no module holds it yet, as a call in Basic would.
  basic_value call(std::string_view procedure, std::span<const basic_value> args = {}, const basic_value& self = {});
  // A method of the item: the Basic method of its type when a module defines
  // one, else the item's own method.
  basic_value call_method(const basic_object_ref& item, std::string_view method,
                          std::span<const basic_value> args = {});
  // Runs a compiled expression or statements module (the first procedure).
  basic_value run(const basic_module_ref& module, const basic_value& self = {});
  basic_value run_procedure(const Basic_module& module, const Basic_procedure& procedure,
                            std::span<const basic_value> args, const basic_value& self);
  // The same taking over a self made for this run.
  basic_value run(const basic_module_ref& module, basic_value&& self);
  // The same with an object as self that the caller keeps alive for the run.
  basic_value run_on(const basic_module_ref& module, const basic_object_ref& self);
  [[nodiscard]] const Basic_procedure* find_procedure(std::string_view name,
                                                      const Basic_module** owner = nullptr) const;
  // The same, having the resolver load the module that defines the name when
  // no loaded one does (a hook such as "_ppReset" the program looks for
  // before anything has called it); null when none does or it cannot load.
  [[nodiscard]] const Basic_procedure* find_or_load_procedure(std::string_view name);
  [[nodiscard]] const Basic_procedure* find_method(std::string_view type_name, std::string_view method,
                                                   const Basic_module** owner = nullptr) const;

  // ---- variables of the virtual machine ("Target", "UserInput", "choice", ...)
  // The variable's storage; with create, an Empty variable is made when absent.
  // The pointer stays valid until the variable is removed.
  basic_value* variable(std::string_view name, bool create = false);
  void set_variable(std::string_view name, basic_value value) { *variable(name, true) = std::move(value); }
  bool remove_variable(std::string_view name);

  // ---- script objects and the host
  // A named global object ("system", "GUI", ...), found by name in expressions.
  void register_script_object(std::string_view name, basic_object_ref object);
  void install_system_object(basic_object_ref system) { register_script_object("system", std::move(system)); }
  [[nodiscard]] basic_object_ref script_object(std::string_view name) const;
  void set_global_resolver(Basic_global_resolver* resolver) noexcept { m_resolver = resolver; }
  void load_all_modules() {
    if (m_resolver) m_resolver->load_all_modules();
  }

  // ---- what evaluation read
  // Returns the previous recorder. Null records nothing.
  Read_recorder* set_read_recorder(Read_recorder* recorder) noexcept;
  [[nodiscard]] Read_recorder* read_recorder() const noexcept { return m_recorder; }

  // ---- bounds
  // The loop turns (backward jumps) runs may take from now on before one
  // raises basic_error::too_long; 0 lifts the bound. The turns left are
  // what loop_turns_left answers (0 without a bound).
  void set_loop_bound(std::uint64_t turns) noexcept {
    m_turns_left = turns;
    m_turns_bounded = turns != 0;
  }
  void restore_loop_bound(bool bounded, std::uint64_t turns_left) noexcept {
    m_turns_bounded = bounded;
    m_turns_left = turns_left;
  }
  [[nodiscard]] bool loop_bounded() const noexcept { return m_turns_bounded; }
  [[nodiscard]] std::uint64_t loop_turns_left() const noexcept { return m_turns_bounded ? m_turns_left : 0; }

  // ---- objects handed out as numbers
  [[nodiscard]] checked_handle_table<Basic_object>& handles() noexcept { return m_handles; }

  // ---- debugger
  void set_break_handler(Basic_break_handler* handler) noexcept;
  void set_breakpoint(std::string_view module, int line, bool active = true);
  bool remove_breakpoint(std::string_view module, int line);
  // The breakpoint stops only when the condition is true, or when it cannot be
  // evaluated (the stop then shows why). Raises basic_exeption on a syntax
  // error; false when there is no such breakpoint.
  bool set_breakpoint_condition(std::string_view module, int line, std::string_view condition);
  void clear_breakpoints();
  // A breakpoint on the line, or none when one was there; true when one is set now.
  bool switch_breakpoint(std::string_view module, int line);
  // The module's text changed: the breakpoints on the `dropped` lines from
  // `line` (1-based) go, those after them move by delta; two that meet on
  // one line become one.
  void move_breakpoint_lines(std::string_view module, int line, int dropped, int delta);
  [[nodiscard]] bool has_breakpoint(std::string_view module, int line) const;
  [[nodiscard]] const std::vector<Basic_breakpoint>& breakpoints() const noexcept { return m_breakpoints; }
  // Told after the breakpoints were set, removed, switched, moved or given a
  // condition (one observer: the debugger window's breakpoints page).
  void set_breakpoints_observer(std::function<void()> observer) { m_breakpoints_observer = std::move(observer); }
  // Stop at the next line that runs (the Break command).
  void request_break() noexcept;
  // True while execution is held at a stop (the debugger's commands apply).
  [[nodiscard]] bool is_stopped() const noexcept { return m_in_break; }
  // Innermost frame last.
  [[nodiscard]] const std::vector<const Basic_frame*>& call_stack() const noexcept { return m_frames; }
  // The value of an expression as seen from a frame of the call stack: its
  // parameters, locals and module variables come before the global names.
  basic_value evaluate_in_frame(std::string_view expression, const Basic_frame& frame);
  // Named slots (parameters and locals) of a frame with their values.
  [[nodiscard]] static std::vector<std::pair<std::string, basic_value>> frame_locals(const Basic_frame& frame);

private:
  friend class basic_interpreter_loop;
  struct step_state {
    debug_command mode = debug_command::none;
    std::size_t depth = 0;
  };

  basic_value enter(const Basic_module& module, const Basic_procedure& procedure, std::span<const basic_value> args,
                    basic_value&& self, const basic_object_ref* lent_self = nullptr);
  basic_value load_global(const Basic_module& module, std::int32_t name_index, const basic_value& self);
  void store_global(const Basic_module& module, std::int32_t name_index, basic_value value);
  basic_value call_global(const Basic_module& module, std::int32_t name_index, std::span<basic_value> args,
                          const basic_value& self);
  basic_value member(const basic_value& target, const std::string& name, std::span<basic_value> args, bool is_call);
  void set_member(const basic_value& target, const std::string& name, const basic_value& value);
  basic_value index(const basic_value& target, std::span<basic_value> args);
  basic_value execute(Basic_frame& frame);
  void on_line(Basic_frame& frame);
  void update_debug_flag() noexcept;
  // The lines of a module that hold an active breakpoint (1 by line), made
  // on first asking after the breakpoints change: a line mark elsewhere
  // costs one look while breakpoints are set.
  struct Break_lines {
    std::string module;  // the name it was made for (an address may be reused)
    std::vector<std::uint8_t> lines;
  };
  void index_break_lines() noexcept {
    ++m_break_stamp;
    m_break_lines.clear();
  }
  [[nodiscard]] const std::vector<std::uint8_t>& break_lines_of(const Basic_module& module);
  static constexpr std::size_t far_break_line = 1U << 20;
  void leave_frame() noexcept;

  std::vector<basic_module_ref> m_modules;
  std::unordered_map<std::string, basic_value> m_variables;
  std::unordered_map<std::string, basic_object_ref> m_script_objects;
  // Public procedures and type methods by lower-case name ("type::method" for methods).
  std::unordered_map<std::string, std::pair<const Basic_module*, const Basic_procedure*>> m_procedures;
  std::unordered_map<std::string, std::pair<const Basic_module*, const Basic_procedure*>> m_methods;
  Basic_global_resolver* m_resolver = nullptr;
  Read_recorder* m_recorder = nullptr;
  checked_handle_table<Basic_object> m_handles;
  Basic_operand_stack m_stack;
  std::vector<const Basic_frame*> m_frames;
  // Slot vectors of finished frames, reused by the next ones.
  std::vector<std::vector<basic_value>> m_spare_slots;
  // Unique in the process, renewed whenever the procedures and methods change:
  // member reads resolved under another stamp are resolved again.
  std::uint64_t m_methods_stamp = 0;
  // A property read by its place when the object has places and the place is
  // known for its type (resolved here once per name and type): into `out`.
  bool read_member_fast(const Basic_module& module, std::int32_t name_index, Basic_object* target, basic_value& out);

  Basic_break_handler* m_break_handler = nullptr;
  std::vector<Basic_breakpoint> m_breakpoints;
  std::function<void()> m_breakpoints_observer;
  void breakpoints_changed() const {
    if (m_breakpoints_observer) m_breakpoints_observer();
  }
  std::unordered_map<const Basic_module*, Break_lines> m_break_lines;
  std::uint64_t m_break_stamp = 0;
  step_state m_step;
  bool m_debug_active = false;
  bool m_in_break = false;
  bool m_turns_bounded = false;
  std::uint64_t m_turns_left = 0;
  bool m_step_from_stop = false;
  // evaluate_in_frame: the frame whose names the expression sees, and the call
  // depth of the expression itself (procedures it calls keep their own names).
  const Basic_frame* m_watch_frame = nullptr;
  std::size_t m_watch_depth = 0;
  bool condition_holds(Basic_breakpoint& breakpoint, const Basic_frame& frame);

  void rebuild_procedure_index();
};

// While it lives, the runtime's runs may take at most `turns` loop turns in
// all; the bound that was set before comes back at its end.
class Basic_loop_bound {
public:
  Basic_loop_bound(Basic_runtime& runtime, std::uint64_t turns) noexcept
      : m_runtime(&runtime), m_was_bounded(runtime.loop_bounded()), m_was_left(runtime.loop_turns_left()) {
    runtime.set_loop_bound(turns);
  }
  Basic_loop_bound(const Basic_loop_bound&) = delete;
  Basic_loop_bound& operator=(const Basic_loop_bound&) = delete;
  ~Basic_loop_bound() { m_runtime->restore_loop_bound(m_was_bounded, m_was_left); }

private:
  Basic_runtime* m_runtime;
  bool m_was_bounded;
  std::uint64_t m_was_left;
};
