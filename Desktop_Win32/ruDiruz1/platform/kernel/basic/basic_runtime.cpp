/*
 * Keeps the loaded modules, decides what a name means and runs compiled procedures on an operand
 * stack. Host calls and Basic calls meet in enter(), which prepares a frame for execute(); that
 * loop calls back into load_global, call_global, member and index, which may enter further
 * procedures. Nested runs share m_stack and m_frames, so execute must cut the stack to its base
 * and drop its frame on the way out. The name tables hold raw pointers into modules and are
 * rebuilt when the module list changes. The debugger reaches the loop through m_debug_active.
 */
#include "platform/kernel/basic/basic_runtime.h"

#include "platform/viz_os/checked.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/kernel/basic/basic_builtins.h"
#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/basic/basic_operators.h"

namespace {
// Shared by all runtimes of the process, so that two of them never hold the same stamp. Member
// caches live in the modules and are checked against the stamp; equal stamps would let one runtime
// use places found under another one's methods.
std::atomic<std::uint64_t> g_methods_stamps{0};
}

Basic_runtime::Basic_runtime() : m_methods_stamp(++g_methods_stamps) {}
Basic_runtime::~Basic_runtime() = default;

// ---- modules

basic_module_ref Basic_runtime::load_module(std::string_view name, std::string_view source, std::string_view before) {
  basic_module_ref module = compile_basic_module(name, source);
  add_module(module, before);
  return module;
}

// A module with a known name takes the place of the old one, and `before` is then ignored. If
// `before` names no loaded module, the search yields the end and the module is appended. The
// position matters, because name lookups take the first module that fits.
void Basic_runtime::add_module(const basic_module_ref& module, std::string_view before) {
  if (!module) return;
  auto named = [&](std::string_view name) {
    return std::find_if(m_modules.begin(), m_modules.end(),
                        [&](const basic_module_ref& m) { return basic_names_equal(m->name, name); });
  };
  if (auto same = named(module->name); same != m_modules.end())
    *same = module;
  else if (before.empty())
    m_modules.push_back(module);
  else
    m_modules.insert(named(before), module);
  // Must come before the initializer runs: the initializer may call procedures of the new module,
  // and the tables may still point into the module just replaced.
  rebuild_procedure_index();
  // If the initializer raises, the error goes to the caller and the module stays loaded.
  if (module->initializer) run_procedure(*module, *module->initializer, {}, {});
}

bool Basic_runtime::unload_module(std::string_view name) {
  auto it = std::find_if(m_modules.begin(), m_modules.end(),
                         [&](const basic_module_ref& m) { return basic_names_equal(m->name, name); });
  if (it == m_modules.end()) return false;
  // A frame holds raw pointers to its module and procedure. Erasing the entry may drop the last
  // reference, and the running code would then read freed memory.
  for (const Basic_frame* f : m_frames)
    if (f->module == it->get())
      throw basic_exeption(basic_error::raised,
                           "The module " + std::string(name) + " is running and cannot be unloaded");
  m_modules.erase(it);
  rebuild_procedure_index();
  return true;
}

basic_module_ref Basic_runtime::find_module(std::string_view name) const {
  for (const auto& m : m_modules)
    if (basic_names_equal(m->name, name)) return m;
  return nullptr;
}

// Run this after each change of m_modules; the tables store raw pointers that a removed module
// leaves dangling.
void Basic_runtime::rebuild_procedure_index() {
  // A new stamp makes the cached member places stale, since a method added now may hide a property
  // that was cached before.
  m_methods_stamp = ++g_methods_stamps;
  m_procedures.clear();
  m_methods.clear();
  for (const auto& m : m_modules) {
    for (const auto& p : m->procedures) {
      // Module-level code and bare expressions cannot be called by name.
      if (p->kind == procedure_kind::statements || p->kind == procedure_kind::expression) continue;
      if (!p->type_name.empty()) {
        // Type methods are kept apart under a joined key: method Open of type Note is stored as
        // "note::open". emplace does not overwrite, so here too the first module keeps the name.
        // is_private is not looked at for them.
        m_methods.emplace(basic_name_key(p->type_name) + "::" + basic_name_key(p->name),
                          std::make_pair(m.get(), p.get()));
      } else if (!p->is_private) {
        // The first module loaded keeps a name.
        m_procedures.emplace(basic_name_key(p->name), std::make_pair(m.get(), p.get()));
      }
    }
  }
}

// `owner` is written only when the procedure is found, so a caller's earlier value survives a
// miss.
const Basic_procedure* Basic_runtime::find_procedure(std::string_view name, const Basic_module** owner) const {
  auto it = m_procedures.find(basic_name_key(name));
  if (it == m_procedures.end()) return nullptr;
  if (owner) *owner = it->second.first;
  return it->second.second;
}

// Asks the resolver only if the index does not know the name. The resolver answers just yes or no,
// so the pointer comes from a second lookup.
const Basic_procedure* Basic_runtime::find_or_load_procedure(std::string_view name) {
  if (const Basic_procedure* p = find_procedure(name)) return p;
  if (!m_resolver) return nullptr;
  try {
    if (!m_resolver->load_procedure(name, nullptr)) return nullptr;
  } catch (const basic_exeption&) {
    return nullptr;  // no module defines it and one does not compile
  }
  return find_procedure(name);
}

const Basic_procedure* Basic_runtime::find_method(std::string_view type_name, std::string_view method,
                                                  const Basic_module** owner) const {
  // Saves building the key strings on member accesses while no module defines a type method.
  if (m_methods.empty()) return nullptr;
  auto it = m_methods.find(basic_name_key(type_name) + "::" + basic_name_key(method));
  if (it == m_methods.end()) return nullptr;
  if (owner) *owner = it->second.first;
  return it->second.second;
}

// ---- variables and script objects

basic_value* Basic_runtime::variable(std::string_view name, bool create) {
  std::string key = basic_name_key(name);
  auto it = m_variables.find(key);
  if (it != m_variables.end()) return &it->second;
  if (!create) return nullptr;
  // A variable made here starts out empty.
  return &m_variables.emplace(std::move(key), basic_value()).first->second;
}

bool Basic_runtime::remove_variable(std::string_view name) { return m_variables.erase(basic_name_key(name)) > 0; }

// Registering a null object removes the name.
void Basic_runtime::register_script_object(std::string_view name, basic_object_ref object) {
  if (object)
    m_script_objects[basic_name_key(name)] = std::move(object);
  else
    m_script_objects.erase(basic_name_key(name));
}

basic_object_ref Basic_runtime::script_object(std::string_view name) const {
  auto it = m_script_objects.find(basic_name_key(name));
  return it == m_script_objects.end() ? nullptr : it->second;
}

// Hands back the previous recorder, so that a caller can put it in place again when its own
// recording ends.
Read_recorder* Basic_runtime::set_read_recorder(Read_recorder* recorder) noexcept {
  Read_recorder* old = m_recorder;
  m_recorder = recorder;
  return old;
}

// ---- debugger

void Basic_runtime::set_break_handler(Basic_break_handler* handler) noexcept {
  m_break_handler = handler;
  // Without a handler nobody could answer a stop, so a pending step is dropped instead of firing
  // when a later handler is set.
  if (!handler) m_step = {};
  update_debug_flag();
}

void Basic_runtime::set_breakpoint(std::string_view module, int line, bool active) {
  for (auto& b : m_breakpoints)
    if (b.line == line && basic_names_equal(b.module, module)) {
      // An existing breakpoint is only switched on or off; its condition stays.
      b.active = active;
      // The line index and the debug flag are brought up to date before breakpoints_changed is
      // called.
      index_break_lines();
      update_debug_flag();
      breakpoints_changed();
      return;
    }
  m_breakpoints.push_back({std::string(module), line, active, {}, nullptr});
  index_break_lines();
  update_debug_flag();
  breakpoints_changed();
}

bool Basic_runtime::remove_breakpoint(std::string_view module, int line) {
  auto it = std::find_if(m_breakpoints.begin(), m_breakpoints.end(), [&](const Basic_breakpoint& b) {
    return b.line == line && basic_names_equal(b.module, module);
  });
  if (it == m_breakpoints.end()) return false;
  m_breakpoints.erase(it);
  index_break_lines();
  update_debug_flag();
  breakpoints_changed();
  return true;
}

// Answers whether the line has a breakpoint afterwards. A switched-off breakpoint counts as
// present, so it is removed, not switched on.
bool Basic_runtime::switch_breakpoint(std::string_view module, int line) {
  if (remove_breakpoint(module, line)) return false;
  set_breakpoint(module, line, true);
  return true;
}

void Basic_runtime::move_breakpoint_lines(std::string_view module, int line, int dropped, int delta) {
  if ((delta == 0 && dropped <= 0) || m_breakpoints.empty()) return;
  const std::size_t before = m_breakpoints.size();
  std::erase_if(m_breakpoints, [&](Basic_breakpoint& b) {
    if (b.line < line || !basic_names_equal(b.module, module)) return false;
    if (b.line < line + dropped) return true;
    b.line += delta;
    return false;
  });
  // one breakpoint per line: the first one stays
  for (std::size_t i = 0; i < m_breakpoints.size(); ++i) {
    const Basic_breakpoint& kept = m_breakpoints[i];
    if (!basic_names_equal(kept.module, module)) continue;
    // Runs backward so that an erase shifts only entries already tested. `kept` stays valid,
    // because the erased entries lie behind it in the vector.
    for (std::size_t j = m_breakpoints.size(); j-- > i + 1;)
      if (m_breakpoints[j].line == kept.line && basic_names_equal(m_breakpoints[j].module, module))
        m_breakpoints.erase(m_breakpoints.begin() + static_cast<std::ptrdiff_t>(j));
  }
  index_break_lines();
  // The flag depends on whether there are breakpoints at all, not on their lines, so a mere shift
  // cannot change it.
  if (m_breakpoints.size() != before) update_debug_flag();
  breakpoints_changed();
}

bool Basic_runtime::has_breakpoint(std::string_view module, int line) const {
  return std::any_of(m_breakpoints.begin(), m_breakpoints.end(),
                     [&](const Basic_breakpoint& b) { return b.line == line && basic_names_equal(b.module, module); });
}

bool Basic_runtime::set_breakpoint_condition(std::string_view module, int line, std::string_view condition) {
  for (auto& b : m_breakpoints)
    if (b.line == line && basic_names_equal(b.module, module)) {
      // Compiled before anything is stored: if compiling throws, the old condition is still in
      // force. An empty text clears the condition.
      b.compiled_condition = condition.empty() ? nullptr : compile_basic_expression(condition, "<condition>");
      b.condition = std::string(condition);
      breakpoints_changed();
      return true;
    }
  return false;
}

// Evaluates an expression as if it stood in `frame`, by pointing m_watch_frame at it while the
// expression runs. load_global and call_global look there first.
basic_value Basic_runtime::evaluate_in_frame(std::string_view expression, const Basic_frame& frame) {
  basic_module_ref code = compile_basic_expression(expression, "<watch>");
  const Basic_frame* outer_frame = m_watch_frame;
  const std::size_t outer_depth = m_watch_depth;
  m_watch_frame = &frame;
  // The depth at which the expression itself will run. With 3 frames active it runs at depth 4 and
  // sees the watched locals; a procedure it calls runs at depth 5 and does not.
  m_watch_depth = m_frames.size() + 1;
  try {
    basic_value v = run(code, frame.self());
    m_watch_frame = outer_frame;
    m_watch_depth = outer_depth;
    return v;
  } catch (...) {
    // The outer values are put back, not cleared, because a watch can be evaluated while another
    // one is still running.
    m_watch_frame = outer_frame;
    m_watch_depth = outer_depth;
    throw;
  }
}

bool Basic_runtime::condition_holds(Basic_breakpoint& breakpoint, const Basic_frame& frame) {
  // A breakpoint without a condition holds whenever its line is reached.
  if (!breakpoint.compiled_condition) return true;
  const Basic_frame* outer_frame = m_watch_frame;
  const std::size_t outer_depth = m_watch_depth;
  m_watch_frame = &frame;
  m_watch_depth = m_frames.size() + 1;
  // Turns the debugger off while the condition runs; otherwise a procedure called by it could
  // reach a breakpoint and evaluate conditions again without end.
  m_in_break = true;
  update_debug_flag();
  bool holds = true;
  try {
    holds = run(breakpoint.compiled_condition, frame.self()).to_bool();
  } catch (const basic_exeption&) {
    // A condition that raises counts as met, so the run stops there instead of passing the
    // breakpoint silently.
    holds = true;
  }
  m_in_break = false;
  m_watch_frame = outer_frame;
  m_watch_depth = outer_depth;
  update_debug_flag();
  return holds;
}

void Basic_runtime::clear_breakpoints() {
  m_breakpoints.clear();
  index_break_lines();
  update_debug_flag();
  breakpoints_changed();
}

void Basic_runtime::request_break() noexcept {
  // Stepping into with depth 0 stops at the next line mark, however deep. m_step_from_stop is not
  // set here, so a request made while nothing runs is kept for the next run.
  m_step = {debug_command::step_into, 0};
  update_debug_flag();
}

// Gives a table indexed by line number that execute can test with one read. The tables are built
// on demand, one per module.
const std::vector<std::uint8_t>& Basic_runtime::break_lines_of(const Basic_module& module) {
  // Expression code comes and goes: entries of gone modules are dropped now and then.
  if (m_break_lines.size() >= 4096 && !m_break_lines.contains(&module)) index_break_lines();
  Break_lines& entry = m_break_lines[&module];
  // The key is an address, and a new module may get the address of one that is gone. The name
  // comparison catches that unless the names agree as well.
  if (entry.module != module.name || entry.lines.empty()) {
    entry.module = module.name;
    // entry 0 is always there: an index with no breakpoint is never remade per line
    entry.lines.assign(1, 0);
    for (const auto& b : m_breakpoints) {
      // Switched-off breakpoints are left out, so their lines never lead execute to on_line while
      // no step is pending.
      if (!b.active || b.line <= 0 || !basic_names_equal(b.module, module.name)) continue;
      const auto at = static_cast<std::size_t>(b.line);
      if (at > far_break_line) continue;  // no module is that long
      if (at >= entry.lines.size()) entry.lines.resize(at + 1, 0);
      entry.lines[at] = 1;
    }
  }
  return entry.lines;
}

void Basic_runtime::update_debug_flag() noexcept {
  // Derived from the handler, m_in_break, the breakpoint list and the step mode. execute looks at
  // this one flag per line mark, so code that changes one of its sources has to call this
  // afterwards.
  m_debug_active = m_break_handler && !m_in_break && (!m_breakpoints.empty() || m_step.mode != debug_command::none);
}

std::vector<std::pair<std::string, basic_value>> Basic_runtime::frame_locals(const Basic_frame& frame) {
  std::vector<std::pair<std::string, basic_value>> out;
  if (!frame.procedure) return out;
  const auto& names = frame.procedure->slot_names;
  // Slot 0 holds the result, so names start at 1. Slots without a name are skipped, and the second
  // bound covers frames that have fewer slots than names.
  for (std::size_t i = 1; i < names.size() && i < frame.slots.size(); ++i)
    if (!names[i].empty()) out.emplace_back(names[i], frame.slots[i]);
  return out;
}

std::atomic<bool> debugger_break_loop_active{false};

// Decides whether the line just reached stops the run, lets the handler run its break loop, and
// turns its answer into the next step mode.
void Basic_runtime::on_line(Basic_frame& frame) {
  const std::size_t depth = m_frames.size();
  bool stop = false;
  // Compares the present depth with the one of the last stop. After a stop at depth 3, step_over
  // stops again at depth 3 or less and step_out at 2 or less, so lines inside deeper calls are
  // passed.
  switch (m_step.mode) {
    case debug_command::step_into:
      stop = true;
      break;
    case debug_command::step_over:
      stop = depth <= m_step.depth;
      break;
    case debug_command::step_out:
      stop = depth < m_step.depth;
      break;
    default:
      break;
  }
  // Breakpoints are looked at only if stepping has not decided already, which avoids running their
  // conditions for nothing.
  if (!stop)
    for (auto& b : m_breakpoints)
      if (b.active && b.line == frame.line && basic_names_equal(b.module, frame.module->name) &&
          condition_holds(b, frame)) {
        stop = true;
        break;
      }
  if (!stop) return;
  // Basic run from inside the break loop (watches) does not stop again.
  m_in_break = true;
  update_debug_flag();
  debug_command cmd;
  {
    // Set exactly while the break loop runs; a nested loop restores the outer one's.
    struct Loop_flag {
      bool outer = debugger_break_loop_active.exchange(true);
      ~Loop_flag() { debugger_break_loop_active = outer; }
    } loop_flag;
    try {
      cmd = m_break_handler->on_break(*this, frame);
    } catch (...) {
      // Has to be cleared on this path too: while m_in_break is set, update_debug_flag keeps the
      // debugger off, and later breakpoints would be ignored.
      m_in_break = false;
      update_debug_flag();
      throw;
    }
  }
  m_in_break = false;
  // Marks the step as one given at a stop, so that leave_frame drops it when the outermost run
  // ends.
  m_step_from_stop = true;
  switch (cmd) {
    case debug_command::step_into:
      m_step = {debug_command::step_into, depth};
      break;
    case debug_command::step_over:
      m_step = {debug_command::step_over, depth};
      break;
    case debug_command::step_out:
      m_step = {debug_command::step_out, depth};
      break;
    case debug_command::stop:
      // The step is cleared before throwing, so the next run does not stop at its first line.
      m_step = {};
      update_debug_flag();
      throw basic_exeption(basic_error::stopped, "Execution stopped by the debugger");
    // Any other answer lets the run go on until a breakpoint is met.
    default:
      m_step = {};
      break;
  }
  update_debug_flag();
}

// ---- names, members and calls

namespace {

[[noreturn]] void unknown_name(std::string_view name) {
  throw basic_exeption(basic_error::unknown_name, "Unknown name '" + std::string(name) + "'");
}

void check_arguments(const Basic_procedure& p, std::size_t given) {
  // Only too many arguments are refused. Missing ones are allowed: their slots keep the empty
  // value that enter gives them.
  if (given > static_cast<std::size_t>(p.param_count))
    throw basic_exeption(basic_error::bad_arguments, "'" + p.name + "' takes " + std::to_string(p.param_count) +
                                                         " argument(s), " + std::to_string(given) + " given");
}

}  // namespace

// Reads a name the compiler did not bind to a slot. The places are tried in a fixed order and the
// first hit wins: watched frame, runtime variables, public module variables, procedures, script
// objects, resolver, builtins, and last a procedure still to be loaded. Changing the order changes
// what existing scripts mean.
basic_value Basic_runtime::load_global(const Basic_module& module, std::int32_t name_index, const basic_value& self) {
  const std::string& name = module.names[static_cast<std::size_t>(name_index)];
  // The depth test limits the watched names to the expression itself; procedures it calls resolve
  // names as usual.
  if (m_watch_frame && m_frames.size() == m_watch_depth) {
    const Basic_frame& f = *m_watch_frame;
    const auto& slots = f.procedure->slot_names;
    for (std::size_t i = 1; i < slots.size() && i < f.slots.size(); ++i)
      if (!slots[i].empty() && basic_names_equal(slots[i], name)) return f.slots[i];
    const int i = f.module->find_variable(name);
    if (i >= 0) return f.module->variables[static_cast<std::size_t>(i)];
  }
  if (basic_value* v = variable(name)) return *v;
  // Public variables of the other modules.
  for (const auto& m : m_modules) {
    int i = m->find_variable(name);
    if (i >= 0 && m->variable_public[static_cast<std::size_t>(i)]) return m->variables[static_cast<std::size_t>(i)];
  }
  const Basic_module* owner = nullptr;
  if (const Basic_procedure* p = find_procedure(name, &owner)) {
    // The resolver may replace the module that defines the name. After a yes, p and owner may
    // point into the old module and are looked up again.
    if (m_resolver && m_resolver->load_procedure(name, owner)) p = find_procedure(name, &owner);
    // A procedure named without parentheses is called with no arguments.
    if (p) return run_procedure(*owner, *p, {}, self);
  }
  if (basic_object_ref o = script_object(name)) return basic_value::from_object(std::move(o));
  basic_value out;
  if (m_resolver && m_resolver->resolve_global(name, out)) return out;
  if (call_basic_builtin(name, {}, *this, out)) return out;
  if (m_resolver && m_resolver->load_procedure(name, nullptr))
    if (const Basic_procedure* p = find_procedure(name, &owner)) return run_procedure(*owner, *p, {}, self);
  unknown_name(name);
}

// Assigns to the first variable found, in the same order as reading: runtime variables, then
// public variables of modules. If there is none, the assignment creates a runtime variable.
void Basic_runtime::store_global(const Basic_module& module, std::int32_t name_index, basic_value value) {
  const std::string& name = module.names[static_cast<std::size_t>(name_index)];
  if (basic_value* v = variable(name)) {
    *v = std::move(value);
    return;
  }
  for (const auto& m : m_modules) {
    int i = m->find_variable(name);
    if (i >= 0 && m->variable_public[static_cast<std::size_t>(i)]) {
      m->variables[static_cast<std::size_t>(i)] = std::move(value);
      return;
    }
  }
  // load_global finds variables before procedures and script objects, so a variable created under
  // such a name would hide it from then on.
  if (find_procedure(name) || script_object(name))
    throw basic_exeption(basic_error::type_mismatch, "'" + name + "' cannot be assigned to");
  set_variable(name, std::move(value));
}

// Resolves name(args), which can be a call or an indexed value. Procedures and builtins come
// before variables here, so a builtin that takes the call wins over a variable of the same name,
// the reverse of load_global.
basic_value Basic_runtime::call_global(const Basic_module& module, std::int32_t name_index, std::span<basic_value> args,
                                       const basic_value& self) {
  const std::string& name = module.names[static_cast<std::size_t>(name_index)];
  const Basic_module* owner = nullptr;
  // A watch expression first looks in the module of the watched frame itself. is_private is not
  // tested, so procedures that the shared index leaves out can be called from a watch.
  if (m_watch_frame && m_frames.size() == m_watch_depth)
    if (const Basic_procedure* p = m_watch_frame->module->find_procedure(name);
        p && p->type_name.empty() && p->kind != procedure_kind::statements && p->kind != procedure_kind::expression)
      return run_procedure(*m_watch_frame->module, *p, args, self);
  if (const Basic_procedure* p = find_procedure(name, &owner)) {
    if (m_resolver && m_resolver->load_procedure(name, owner)) p = find_procedure(name, &owner);
    if (p) return run_procedure(*owner, *p, args, self);
  }
  basic_value out;
  if (call_basic_builtin(name, args, *this, out)) return out;
  // A variable or object indexed: list(2), coll("Name").
  basic_value* v = variable(name);
  if (!v)
    for (const auto& m : m_modules) {
      int i = m->find_variable(name);
      if (i >= 0 && m->variable_public[static_cast<std::size_t>(i)]) {
        v = &m->variables[static_cast<std::size_t>(i)];
        break;
      }
    }
  if (v) {
    // Works on a copy, so the target stays alive even if the variable is changed while the element
    // is read.
    basic_value target = *v;
    return index(target, args);
  }
  if (basic_object_ref o = script_object(name)) return index(basic_value::from_object(std::move(o)), args);
  // A value from the resolver is returned as it is for empty parentheses and indexed otherwise.
  if (m_resolver && m_resolver->resolve_global(name, out)) return args.empty() ? out : index(out, args);
  if (m_resolver && m_resolver->load_procedure(name, nullptr))
    if (const Basic_procedure* p = find_procedure(name, &owner)) return run_procedure(*owner, *p, args, self);
  throw basic_exeption(basic_error::unknown_name, "Unknown procedure '" + name + "'");
}

// Looks for a member in three steps: a Basic method for the object's type, a property, then a
// native method. read_member_fast keeps the same precedence, so a change here must be made there
// too.
basic_value Basic_runtime::member(const basic_value& target, const std::string& name, std::span<basic_value> args,
                                  bool is_call) {
  if (!target.is_object())
    throw basic_exeption(basic_error::type_mismatch,
                         "Type mismatch: " + target.type_name() + " has no member '" + name + "'");
  const basic_object_ref& obj = target.object();
  if (!obj) throw basic_exeption(basic_error::type_mismatch, "The object is Nothing: cannot read '" + name + "'");
  const Basic_module* owner = nullptr;
  // The method runs with the target as its self.
  if (const Basic_procedure* p = find_method(obj->basic_type_name(), name, &owner))
    return run_procedure(*owner, *p, args, target);
  basic_value out;
  if (obj->get_property(name, out)) {
    // Recorded only after the property was found; method calls do not reach the recorder.
    if (m_recorder) m_recorder->record_read(*obj, name);
    // Arguments after a property index its value: item.Names(2) reads Names and takes element 2 of
    // it.
    return args.empty() ? out : index(out, args);
  }
  if (obj->call_method(name, args, out)) return out;
  (void)is_call;
  throw basic_exeption(basic_error::unknown_member,
                       "Unknown member '" + name + "' of " + std::string(obj->basic_type_name()));
}

void Basic_runtime::set_member(const basic_value& target, const std::string& name, const basic_value& value) {
  if (!target.is_object())
    throw basic_exeption(basic_error::type_mismatch,
                         "Type mismatch: " + target.type_name() + " has no member '" + name + "'");
  const basic_object_ref& obj = target.object();
  if (!obj) throw basic_exeption(basic_error::type_mismatch, "The object is Nothing: cannot set '" + name + "'");
  // False means there is no such property. A value the property refuses leaves set_property as an
  // exception and does not end in this message.
  if (!obj->set_property(name, value))
    throw basic_exeption(basic_error::unknown_member,
                         "Unknown property '" + name + "' of " + std::string(obj->basic_type_name()));
}

basic_value Basic_runtime::index(const basic_value& target, std::span<basic_value> args) {
  // Empty parentheses leave the value as it is, whether or not it is a collection.
  if (args.empty()) return target;
  if (target.is_object() && target.object() && target.object()->is_collection()) {
    const Basic_object& coll = *target.object();
    if (args.size() != 1)
      throw basic_exeption(basic_error::bad_arguments,
                           "A collection takes one index, " + std::to_string(args.size()) + " given");
    const basic_value& key = args[0];
    if (key.is_string()) {
      double d;
      bool integral;
      // A text that reads as a number is used as a position: coll("2") is the second element, not
      // the one with key "2". Other texts are keys.
      if (!basic_parse_number(key.raw_string(), d, integral)) {
        basic_value out;
        if (coll.element_by_key(key.raw_string(), out)) return out;
        throw basic_exeption(basic_error::bad_arguments, "The collection has no element '" + key.raw_string() + "'");
      }
    }
    const std::int64_t n = key.to_int();
    // The test for n < 1 comes first, since a negative n would become a huge number in the cast.
    // With 3 elements, 1 to 3 are accepted and reach element() as 0 to 2.
    if (n < 1 || static_cast<std::uint64_t>(n) > coll.count())
      throw basic_exeption(
          basic_error::bad_arguments,
          "Index " + std::to_string(n) + " is outside the collection (1 to " + std::to_string(coll.count()) + ")");
    return coll.element(static_cast<std::size_t>(n - 1));
  }
  throw basic_exeption(basic_error::type_mismatch, "Type mismatch: " + target.type_name() + " cannot be indexed");
}

basic_value Basic_runtime::call(std::string_view procedure, std::span<const basic_value> args,
                                const basic_value& self) {
  const Basic_module* owner = nullptr;
  const Basic_procedure* p = find_procedure(procedure, &owner);
  // as a call in Basic: the module that defines it is loaded on first use
  if (m_resolver && m_resolver->load_procedure(procedure, p ? owner : nullptr)) p = find_procedure(procedure, &owner);
  if (!p) throw basic_exeption(basic_error::unknown_name, "Unknown procedure '" + std::string(procedure) + "'");
  return run_procedure(*owner, *p, args, self);
}

basic_value Basic_runtime::call_method(const basic_object_ref& item, std::string_view method,
                                       std::span<const basic_value> args) {
  // member takes arguments it may write to, so it gets a copy and the caller's values stay
  // untouched.
  std::vector<basic_value> copy(args.begin(), args.end());
  return member(basic_value::from_object(item), std::string(method), copy, true);
}

// Runs the first procedure of the module. A null module or one without procedures gives an empty
// value.
basic_value Basic_runtime::run(const basic_module_ref& module, const basic_value& self) {
  if (!module || module->procedures.empty()) return {};
  return run_procedure(*module, *module->procedures.front(), {}, self);
}

// Same run, but the caller gives up its value, which saves copying self.
basic_value Basic_runtime::run(const basic_module_ref& module, basic_value&& self) {
  if (!module || module->procedures.empty()) return {};
  return enter(*module, *module->procedures.front(), {}, std::move(self));
}

// Passes a pointer to the caller's reference instead of a value of its own, so the caller must
// keep that reference until the run ends.
basic_value Basic_runtime::run_on(const basic_module_ref& module, const basic_object_ref& self) {
  if (!module || module->procedures.empty()) return {};
  return enter(*module, *module->procedures.front(), {}, basic_value(), &self);
}

basic_value Basic_runtime::run_procedure(const Basic_module& module, const Basic_procedure& procedure,
                                         std::span<const basic_value> args, const basic_value& self) {
  return enter(module, procedure, args, basic_value(self));
}

// The one way into execute. Both checks come before the frame is made, so a refused call leaves
// nothing to undo.
basic_value Basic_runtime::enter(const Basic_module& module, const Basic_procedure& procedure,
                                 std::span<const basic_value> args, basic_value&& self,
                                 const basic_object_ref* lent_self) {
  check_arguments(procedure, args.size());
  // A Basic call nests enter and execute on the native stack as well, so endless recursion has to
  // end here as a Basic error before that stack runs out.
  if (m_frames.size() >= max_call_depth)
    throw basic_exeption(basic_error::too_deep, "Calls are nested too deeply (more than " +
                                                    std::to_string(max_call_depth) + ") in '" + procedure.name + "'");
  Basic_frame frame;
  frame.module = &module;
  frame.procedure = &procedure;
  if (lent_self)
    frame.lend_self(*lent_self);
  else
    frame.set_self(std::move(self));
  frame.line = procedure.first_line;
  // An expression keeps nothing in slots (its result is the value it returns).
  const bool slots = procedure.kind != procedure_kind::expression || procedure.slot_count() > 1;
  if (slots && !m_spare_slots.empty()) {
    // Takes over the storage of a finished call, which saves an allocation per call.
    frame.slots = std::move(m_spare_slots.back());
    m_spare_slots.pop_back();
  }
  // The spare vectors come back cleared, so this fills the slots with empty values and nothing of
  // an earlier call shows through.
  if (slots) frame.slots.resize(static_cast<std::size_t>(procedure.slot_count()));
  // Arguments start at slot 1, because slot 0 is the result: F(7, 8) puts 7 into slot 1 and 8 into
  // slot 2.
  for (std::size_t i = 0; i < args.size(); ++i) frame.slots[i + 1] = args[i];
  // A destructor does this so that the slots go back when execute throws, too.
  struct Give_back {
    Basic_runtime& runtime;
    Basic_frame& frame;
    ~Give_back() {
      // At most 16 vectors are kept, and none with room for more than 64 values, so one deep or
      // large run does not hold memory for good.
      if (frame.slots.capacity() == 0 || runtime.m_spare_slots.size() >= 16 || frame.slots.capacity() > 64) return;
      // Clearing now releases the objects held by the locals; otherwise they would live on in the
      // spare list until the next use.
      frame.slots.clear();
      runtime.m_spare_slots.push_back(std::move(frame.slots));
    }
  } give_back{*this, frame};
  return execute(frame);
}

// Reads a property through the place remembered per name in the module. False means the caller has
// to go through member(), which finds the member by name or raises the error.
bool Basic_runtime::read_member_fast(const Basic_module& module, std::int32_t name_index, Basic_object* target,
                                     basic_value& out) {
  if (!target || name_index < 0) return false;
  Basic_object& obj = *target;
  const auto at = static_cast<std::size_t>(name_index);
  if (at >= module.member_cache.size()) {
    if (at >= module.names.size()) return false;
    // Made on first use, with one entry per name of the module.
    module.member_cache.resize(module.names.size());
  }
  Basic_member_cache& c = module.member_cache[at];
  // The place found for this layout, read with one call that checks the layout.
  Basic_object::Place_read read = Basic_object::Place_read::other_layout;
  // The stamp is checked here and the layout by the object itself, so a repeated read costs one
  // virtual call.
  if (c.place >= 0 && c.methods == m_methods_stamp) read = obj.read_property_at(c.layout, c.place, out);
  if (read == Basic_object::Place_read::other_layout) {
    const std::uint64_t layout = obj.property_layout();
    // Such an object has no fixed places, so nothing is cached for it.
    if (layout == 0) return false;
    if (c.layout != layout || c.methods != m_methods_stamp) {
      // A method of the type's Basic module comes first, as in member().
      const std::string& name = module.names[at];
      // A miss is remembered as well: -1 stays valid for this layout and stamp, so the search by
      // name is not repeated on later reads.
      c.place = find_method(obj.basic_type_name(), name) ? -1 : obj.property_place(name);
      c.layout = layout;
      c.methods = m_methods_stamp;
    }
    if (c.place < 0) return false;
    read = obj.read_property_at(layout, c.place, out);
  }
  if (read != Basic_object::Place_read::done) return false;
  // Fast reads are reported as in member(); without this the recorder would miss them.
  if (m_recorder) m_recorder->record_read(obj, module.names[at]);
  return true;
}

// ---- the interpreter loop

namespace {

[[noreturn, gnu::cold]] void stack_underflow() {
  basic_internal_fault("operand stack underflow");
}

// Numbers and dates added, subtracted or multiplied in place, as basic_binary
// does them; false for every other pair, which basic_binary takes.
[[gnu::always_inline]] inline bool fast_arithmetic(vm_op op, basic_value& a, const basic_value& b) {
  // `a` is the left operand and receives the result. On false it is untouched, so basic_binary
  // still sees the original pair. Integers are left out because they need the overflow check in
  // arith.
  const value_kind ka = a.kind(), kb = b.kind();
  double r;
  if (ka == value_kind::number && kb == value_kind::number) {
    r = op == vm_op::add   ? a.raw_double() + b.raw_double()
        : op == vm_op::sub ? a.raw_double() - b.raw_double()
                           : a.raw_double() * b.raw_double();
    if (!std::isfinite(r)) return false;  // basic_binary reports the overflow
    a.set_plain(value_kind::number, r);
    return true;
  }
  if (op == vm_op::add && ka == value_kind::date && kb == value_kind::number) {
    a.set_plain(value_kind::date, a.raw_double() + b.raw_double());
    return true;
  }
  // Here the left operand turns from a number into a date.
  if (op == vm_op::add && ka == value_kind::number && kb == value_kind::date) {
    a.set_plain(value_kind::date, a.raw_double() + b.raw_double());
    return true;
  }
  return false;
}

}  // namespace

void Basic_runtime::leave_frame() noexcept {
  // Pairs with the one push in execute: ret, ret_value and the three catch blocks each call this
  // once.
  m_frames.pop_back();
  // Stepping ends with the run it was asked in.
  if (m_frames.empty() && m_step_from_stop) {
    m_step = {};
    m_step_from_stop = false;
    update_debug_flag();
  }
}

// Runs one frame to its return or its error. Operands live on the stack shared with the callers,
// and a nested call runs a nested execute on top of them.
basic_value Basic_runtime::execute(Basic_frame& frame) {
  const Basic_module& module = *frame.module;
  const Basic_procedure& proc = *frame.procedure;
  const vm_instruction* const code = proc.code.data();
  const std::size_t code_size = proc.code.size();
  // Everything below base belongs to the callers. It is kept as an index because the stack may
  // move when it grows.
  const std::size_t base = m_stack.size();
  auto& stack = m_stack;
  // Done outside the try block: if this push throws, no handler removes a frame that was never
  // added.
  m_frames.push_back(&frame);
  std::size_t pc = 0;
  // This module's breakpoint lines, looked up again when the breakpoints change.
  const std::vector<std::uint8_t>* break_lines = nullptr;
  // Starts with all bits set so that the first comparison with m_break_stamp fails and fills
  // break_lines, which is null until then.
  std::uint64_t break_stamp = ~std::uint64_t{0};

  // Inline in every case below: the loop is too large for the compiler to do it.
#define pop() stack.take_back()
// Checks against base, not zero, so that wrong code cannot take operands of the calling procedure.
#define need(n)                                 \
  do {                                          \
    if (stack.size() < base + (n)) [[unlikely]] \
      stack_underflow();                        \
  } while (false)
  auto slot = [&](std::int32_t i) -> basic_value& {
    if (i < 0 || static_cast<std::size_t>(i) >= frame.slots.size())
      basic_internal_fault("bad slot");
    return frame.slots[static_cast<std::size_t>(i)];
  };
  auto module_var = [&](std::int32_t i) -> basic_value& {
    // The code of a module is constant while it runs, but its variables are not.
    auto& vars = const_cast<Basic_module&>(module).variables;
    if (i < 0 || static_cast<std::size_t>(i) >= vars.size())
      basic_internal_fault("bad module variable");
    return vars[static_cast<std::size_t>(i)];
  };
  auto jump_target = [code_size](std::int32_t to) {
    if (to < 0 || static_cast<std::size_t>(to) >= code_size) basic_internal_fault("bad jump");
    return static_cast<std::size_t>(to);
  };
  // The span points into the stack and is valid only until the stack changes. The users below move
  // the values out before they shrink it or run Basic.
  auto args_of = [&](std::int32_t n) {
    need(static_cast<std::size_t>(n));
    return std::span<basic_value>(stack.data() + (stack.size() - static_cast<std::size_t>(n)),
                                  static_cast<std::size_t>(n));
  };

  // A leading line mark needs no dispatch while no debugger looks.
  if (!m_debug_active && code_size > 0 && code[0].op == vm_op::line) {
    // The line is still noted, so an error in the first statement gets its place.
    frame.line = code[0].a;
    pc = 1;
  }
  try {
    for (;;) {
      if (pc >= code_size) basic_internal_fault("ran past the end of the code");
      KAVRA_ASSERT(stack.size() >= base);  // no instruction takes from the caller's operands
      // pc already names the following instruction while this one is carried out; jumps simply
      // overwrite it.
      const vm_instruction& in = code[pc++];
      switch (in.op) {
        case vm_op::push_const:
          if (in.a < 0 || static_cast<std::size_t>(in.a) >= module.constants.size())
            basic_internal_fault("bad constant");
          stack.push_back(module.constants[static_cast<std::size_t>(in.a)]);
          break;
        case vm_op::push_empty:
          stack.emplace_back();
          break;
        case vm_op::push_nothing:
          stack.push_back(basic_value::nothing());
          break;
        case vm_op::push_self:
          stack.push_back(frame.self());
          break;
        case vm_op::load_local:
          stack.push_back(slot(in.a));
          break;
        case vm_op::store_local:
          need(1);
          slot(in.a) = pop();
          break;
        case vm_op::load_module:
          stack.push_back(module_var(in.a));
          break;
        case vm_op::store_module:
          need(1);
          module_var(in.a) = pop();
          break;
        case vm_op::load_name:
          stack.push_back(load_global(module, in.a, frame.self()));
          break;
        case vm_op::store_name:
          need(1);
          store_global(module, in.a, pop());
          break;
        case vm_op::new_object: {
          // A bad index makes at() throw, and the last catch block turns that into a Basic error
          // with a place.
          const std::string& type = module.names.at(static_cast<std::size_t>(in.a));
          basic_object_ref made = m_resolver ? m_resolver->new_object(type) : nullptr;
          // The resolver is asked first; if it makes nothing, new_basic_object handles the type.
          stack.push_back(basic_value::from_object(made ? std::move(made) : new_basic_object(type)));
          break;
        }
        case vm_op::self_member: {
          // Read straight into its place on the stack (a read by place runs no
          // Basic); member() may, and the stack may move meanwhile.
          const std::size_t at = stack.size();
          if (!read_member_fast(module, in.a, frame.self_object(), stack.push())) {
            basic_value v = member(frame.self(), module.names.at(static_cast<std::size_t>(in.a)), {}, false);
            stack[at] = std::move(v);
          }
          break;
        }
        case vm_op::get_member: {
          need(1);
          // Read into a local first, because the target on the stack may be what keeps the object
          // alive. The target is replaced only when the read is over.
          if (basic_value out; read_member_fast(module, in.a, stack.back().object().get(), out)) {
            stack.back() = std::move(out);
            break;
          }
          basic_value target = pop();
          stack.push_back(member(target, module.names.at(static_cast<std::size_t>(in.a)), {}, false));
          break;
        }
        case vm_op::set_member: {
          need(2);
          // The value was pushed last, so it comes off first.
          basic_value value = pop();
          basic_value target = pop();
          set_member(target, module.names.at(static_cast<std::size_t>(in.a)), value);
          break;
        }
        case vm_op::call_member: {
          need(static_cast<std::size_t>(in.b) + 1);
          std::vector<basic_value> args(std::make_move_iterator(stack.end() - in.b),
                                        std::make_move_iterator(stack.end()));
          // The moved-out arguments are removed before the call, because a nested run takes the
          // size of the stack as its base and pushes from there.
          stack.resize(stack.size() - static_cast<std::size_t>(in.b));
          basic_value target = pop();
          stack.push_back(member(target, module.names.at(static_cast<std::size_t>(in.a)), args, true));
          break;
        }
        case vm_op::call_proc: {
          // A call bound by the compiler to a procedure of this module, without a search by name.
          // The callee gets the same self.
          if (in.a < 0 || static_cast<std::size_t>(in.a) >= module.procedures.size())
            basic_internal_fault("bad procedure");
          auto args = args_of(in.b);
          std::vector<basic_value> copy(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
          stack.resize(stack.size() - static_cast<std::size_t>(in.b));
          stack.push_back(
              run_procedure(module, *module.procedures[static_cast<std::size_t>(in.a)], copy, frame.self()));
          break;
        }
        case vm_op::call_name: {
          auto args = args_of(in.b);
          std::vector<basic_value> copy(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
          stack.resize(stack.size() - static_cast<std::size_t>(in.b));
          stack.push_back(call_global(module, in.a, copy, frame.self()));
          break;
        }
        case vm_op::index_module: {
          auto args = args_of(in.b);
          std::vector<basic_value> copy(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
          stack.resize(stack.size() - static_cast<std::size_t>(in.b));
          // A copy, so the target survives a change of the module variable while it is indexed.
          basic_value target = module_var(in.a);
          stack.push_back(index(target, copy));
          break;
        }
        case vm_op::index: {
          need(static_cast<std::size_t>(in.b) + 1);
          std::vector<basic_value> args(std::make_move_iterator(stack.end() - in.b),
                                        std::make_move_iterator(stack.end()));
          stack.resize(stack.size() - static_cast<std::size_t>(in.b));
          basic_value target = pop();
          stack.push_back(index(target, args));
          break;
        }
        case vm_op::add:
        case vm_op::sub:
        case vm_op::mul:
          need(2);
          // The result replaces the left operand in place, and the right one is dropped. On false
          // both are still there for the general case below.
          if (fast_arithmetic(in.op, stack[stack.size() - 2], stack.back())) {
            stack.pop_back();
            break;
          }
          [[fallthrough]];
        case vm_op::div:
        case vm_op::idiv:
        case vm_op::mod:
        case vm_op::pow:
        case vm_op::concat:
        case vm_op::eq:
        case vm_op::ne:
        case vm_op::lt:
        case vm_op::gt:
        case vm_op::le:
        case vm_op::ge:
        case vm_op::is:
        case vm_op::op_and:
        case vm_op::op_or:
        case vm_op::op_xor:
        case vm_op::op_eqv:
        case vm_op::op_imp: {
          need(2);
          basic_value b = pop();
          // Taken after the pop: before it, back() would be the right operand.
          basic_value& a = stack.back();
          a = basic_binary(in.op, a, b);
          break;
        }
        case vm_op::op_not:
          need(1);
          stack.back() = basic_not(stack.back());
          break;
        case vm_op::neg:
          need(1);
          stack.back() = basic_negate(stack.back());
          break;
        case vm_op::jump: {
          const std::size_t to = jump_target(in.a);
          // Only backward jumps count as turns, so straight code is never stopped. With 3 turns
          // left, three jumps pass and the fourth raises.
          if (to < pc && m_turns_bounded && m_turns_left-- == 0) {
            // Takes back the decrement that went past zero; otherwise the counter would no longer
            // be zero and later loops would go on.
            m_turns_left = 0;
            throw basic_exeption(basic_error::too_long,
                                 "The run was stopped: its loops turned more often than allowed");
          }
          pc = to;
          break;
        }
        case vm_op::jump_false: {
          need(1);
          const bool c = stack.back().to_bool();
          stack.pop_back();
          // The target is checked even if the jump is not taken.
          const std::size_t to = jump_target(in.a);
          if (!c) pc = to;
          break;
        }
        case vm_op::pop:
          need(1);
          stack.pop_back();
          break;
        // Expects value, limit and step pushed in this order and leaves a boolean for the jump
        // that follows.
        case vm_op::for_test: {
          need(3);
          basic_value step = pop();
          basic_value limit = pop();
          basic_value value = pop();
          // The sign of the step gives the direction, and a step of 0 counts as upward. Going down
          // from 3 to 1 by -1, the value 1 passes since 1 >= 1, and 0 ends the loop.
          const bool up = basic_compare(step, basic_value::from_int(0)) >= 0;
          const int c = basic_compare(value, limit);
          stack.push_back(basic_value::from_bool(up ? c <= 0 : c >= 0));
          break;
        }
        case vm_op::each_next: {
          // Slot a holds the collection, the next slot the 0-based position, and b is where the
          // loop ends. With 3 elements the positions 0 to 2 push an element and 3 jumps out.
          basic_value& coll = slot(in.a);
          basic_value& pos = slot(in.a + 1);
          if (!coll.is_object() || !coll.object() || !coll.object()->is_collection())
            throw basic_exeption(basic_error::type_mismatch,
                                 "Type mismatch: For Each needs a collection, not " + coll.type_name());
          // the hidden position slot only each_next writes
          if (pos.kind() != value_kind::integer) basic_internal_fault("For Each position is not an integer");
          const std::int64_t i = pos.raw_int();
          // The count is asked again on each turn, so a collection that grows or shrinks during
          // the loop is followed.
          if (i < 0 || static_cast<std::uint64_t>(i) >= coll.object()->count()) {
            pc = jump_target(in.b);
            break;
          }
          pos = basic_value::from_int(i + 1);
          stack.push_back(coll.object()->element(static_cast<std::size_t>(i)));
          break;
        }
        case vm_op::raise: {
          need(1);
          basic_value message = pop();
          throw basic_exeption(basic_error::raised, message.is_object() ? message.type_name() : message.to_string());
        }
        case vm_op::line:
          frame.line = in.a;
          if (m_debug_active) {
            // While stepping, any line may be a stop and the depth decides, so on_line is asked
            // without a look at the table.
            if (m_step.mode != debug_command::none) {
              on_line(frame);
              break;
            }
            // The table is fetched again only when the stamp has moved, which covers breakpoints
            // changed while this frame runs.
            if (break_stamp != m_break_stamp) {
              break_lines = &break_lines_of(module);
              break_stamp = m_break_stamp;
            }
            // The size test comes first, because the table ends at the last breakpoint of the
            // module. on_line then checks the condition.
            if (in.a > 0 && static_cast<std::size_t>(in.a) < break_lines->size() &&
                (*break_lines)[static_cast<std::size_t>(in.a)] != 0)
              on_line(frame);
          }
          break;
        case vm_op::ret: {
          // Without a value of its own, a return gives what was stored in slot 0, or empty if
          // nothing was. It can be moved out because the frame ends here.
          basic_value result = std::move(frame.slots[0]);
          stack.resize(base);
          leave_frame();
          return result;
        }
        case vm_op::ret_value: {
          need(1);
          basic_value result = pop();
          // Drops whatever the procedure left above its base, so the caller finds its operands as
          // they were.
          stack.resize(base);
          leave_frame();
          return result;
        }
      }
    }
  } catch (const basic_exeption& e) {
    // The one error exit: the error takes the place it happened at.
    stack.resize(base);
    leave_frame();
    // An inner frame has already noted the place. Placing the error again would replace the line
    // where it happened with the line of the call.
    if (e.has_place()) throw;
    throw e.placed(module.name, frame.line);
  } catch (const std::bad_alloc&) {
    // Out of memory passes on unchanged, since making a new error text would need memory. This
    // block must stand before the one for std::exception, from which bad_alloc derives.
    stack.resize(base);
    leave_frame();
    throw;
  } catch (const std::exception& e) {
    stack.resize(base);
    leave_frame();
    // Errors of the C++ library, such as those from at(), reach the caller as ordinary Basic
    // errors with module and line.
    throw basic_exeption(basic_error::raised, e.what(), module.name, frame.line);
  }
#undef pop
#undef need
}
