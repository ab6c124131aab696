/*
 * Connects a running interpreter to the debugger window: the runtime calls on_break at a stop,
 * which fills the stop state, waits in the loop for the user's command and then puts the previous
 * state back. m_frame is set just for that time and tells the other methods whether there is a
 * stop. The panes find their frame through chosen_frame, while watches, data tips and immediate
 * lines are evaluated by value_text, which turns errors into text. A list of live sessions, under
 * its own lock, leads from an interpreter to its session.
 */
#include "platform/kernel/basic/basic_debug_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_immediate.h"
#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/store_vm.h"

// Quotes keep text and numbers apart in a pane: the string 12 is shown quoted, the number 12 bare.
// An object gives just its type name in braces.
std::string debug_value_text(const basic_value& value) {
  if (value.is_string()) return basic_quote_string_literal(value.to_string());
  if (value.is_object()) return "{" + value.type_name() + "}";
  return value.to_string();
}

namespace {
// The sessions that live, the latest last.
std::mutex g_sessions_lock;
std::vector<Basic_debug_session*> g_sessions;
}  // namespace

Basic_debug_session::Basic_debug_session(Viz_interpreter& interpreter, Basic_break_loop& loop)
    : m_interpreter(interpreter), m_loop(loop) {
  m_interpreter.runtime().set_break_handler(this);
  const std::lock_guard guard(g_sessions_lock);
  g_sessions.push_back(this);
}

Basic_debug_session::~Basic_debug_session() {
  {
    // The inner block gives the lock back before the runtime is called, so the list is not held
    // locked across that call.
    const std::lock_guard guard(g_sessions_lock);
    g_sessions.erase(std::remove(g_sessions.begin(), g_sessions.end(), this), g_sessions.end());
  }
  m_interpreter.runtime().set_break_handler(nullptr);
}

// The lock covers the search alone. The pointer returned does not own the session, so it is good
// only while that session lives.
Basic_debug_session* Basic_debug_session::of(const Viz_interpreter& interpreter) {
  const std::lock_guard guard(g_sessions_lock);
  for (auto it = g_sessions.rbegin(); it != g_sessions.rend(); ++it)
    if (&(*it)->m_interpreter == &interpreter) return *it;
  return nullptr;
}

debug_command Basic_debug_session::on_break(Basic_runtime& runtime, const Basic_frame& frame) {
  // Nested stops do not happen (Basic run at a stop does not stop again), but
  // the outer stop's view comes back whatever the loop did.
  const Basic_frame* outer_frame = m_frame;
  // A moved-from vector has no specified content, which is why m_stack is cleared below before it
  // is filled.
  std::vector<Debug_stack_entry> outer_stack = std::move(m_stack);
  const std::size_t outer_selected = m_selected;
  const std::string outer_module = m_module;
  const int outer_line = m_line;
  const bool was_locked = m_interpreter.IsDebugModeLocked();

  m_frame = &frame;
  m_module = frame.module ? frame.module->name : std::string();
  m_line = frame.line;
  m_selected = 0;
  m_stack.clear();
  const auto& frames = runtime.call_stack();
  m_stack.reserve(frames.size());
  // The runtime keeps the innermost frame last and the panes want it first, so the copy runs
  // backwards: with three frames i takes 2, 1, 0.
  for (std::size_t i = frames.size(); i-- > 0;) {
    const Basic_frame& f = *frames[i];
    m_stack.push_back({f.procedure ? f.procedure->name : std::string(), f.module ? f.module->name : std::string(),
                       f.line});
  }
  ++m_stops;
  // Needs m_frame and m_selected already set, since watches are evaluated in the chosen frame. The
  // loop then opens with fresh values.
  refresh_watches();
  m_interpreter.set_debug_locked(true);

  // Works from a destructor so that the outer view and the debug lock come back even when the loop
  // or the rollback throws. It refers to the outer locals, so it must be declared after them.
  struct Restore {
    Basic_debug_session& s;
    const Basic_frame* frame;
    std::vector<Debug_stack_entry>& stack;
    std::size_t selected;
    const std::string& module;
    int line;
    bool locked;
    ~Restore() {
      s.m_frame = frame;
      s.m_stack = std::move(stack);
      s.m_selected = selected;
      s.m_module = module;
      s.m_line = line;
      s.m_interpreter.set_debug_locked(locked);
    }
  } restore{*this, outer_frame, outer_stack, outer_selected, outer_module, outer_line, was_locked};

  const debug_command command = m_loop.wait_for_command(*this);
  // The rollback runs while the stop state is still in place, as the restore acts on leaving the
  // function.
  if (command == debug_command::stop && m_rollback) m_rollback();
  return command;
}

// Outside a stop, or for an index past the stack, nothing changes. A new choice revalues the
// watches, because their names are resolved in the chosen frame.
bool Basic_debug_session::select_frame(std::size_t index) {
  if (!m_frame || index >= m_stack.size()) return false;
  m_selected = index;
  refresh_watches();
  return true;
}

const Basic_frame* Basic_debug_session::chosen_frame() const {
  if (!m_frame) return nullptr;
  const auto& frames = m_interpreter.runtime().call_stack();
  // A selection past the runtime's list falls back to the frame of the stop, which also keeps the
  // unsigned subtraction below from wrapping.
  if (m_selected >= frames.size()) return m_frame;
  // m_selected counts from the innermost frame, the list from the outermost: of three frames, 0
  // gives element 2 and 2 gives element 0.
  return frames[frames.size() - 1 - m_selected];
}

std::vector<std::pair<std::string, std::string>> Basic_debug_session::locals() const {
  std::vector<std::pair<std::string, std::string>> out;
  const Basic_frame* f = chosen_frame();
  if (!f) return out;
  for (auto& [name, value] : Basic_runtime::frame_locals(*f)) out.emplace_back(name, debug_value_text(value));
  return out;
}

std::vector<std::pair<std::string, std::string>> Basic_debug_session::module_variables() const {
  std::vector<std::pair<std::string, std::string>> out;
  const Basic_frame* f = chosen_frame();
  if (!f || !f->module) return out;
  const Basic_module& m = *f->module;
  // The shorter of the two arrays sets the end. Slots without a name are skipped but still
  // counted, so i keeps pairing a name with its own value.
  for (std::size_t i = 0; i < m.variable_names.size() && i < m.variables.size(); ++i)
    if (!m.variable_names[i].empty()) out.emplace_back(m.variable_names[i], debug_value_text(m.variables[i]));
  return out;
}

std::vector<Debug_statement> Basic_debug_session::disassembly() const {
  std::vector<Debug_statement> out;
  const Basic_frame* f = chosen_frame();
  if (!f || !f->module || !f->procedure) return out;
  bool marked = false;
  for (Basic_statement_code& s : basic_statement_code(*f->module, *f->procedure)) {
    const bool current = !marked && s.line == f->line;
    marked = marked || current;
    out.push_back({s.line, std::move(s.code), current});
  }
  return out;
}

std::string Basic_debug_session::chosen_procedure() const {
  const Basic_frame* f = chosen_frame();
  return f && f->procedure ? f->procedure->name : std::string();
}

std::string Basic_debug_session::self_text() const {
  const Basic_frame* f = chosen_frame();
  if (!f || f->self().is_empty()) return {};
  return debug_value_text(f->self());
}

std::string Basic_debug_session::value_text(std::string_view expression, bool& failed) {
  failed = false;
  const Basic_frame* f = chosen_frame();
  if (!f) {
    failed = true;
    return "Not stopped";
  }
  Basic_runtime& rt = m_interpreter.runtime();
  try {
    // Lives until the try block is left, so it bounds this one evaluation and not the interrupted
    // run.
    Basic_loop_bound bound(rt, evaluation_turns);
    return debug_value_text(rt.evaluate_in_frame(expression, *f));
  } catch (const basic_exeption& e) {
    failed = true;
    return e.what();
  } catch (const std::exception& e) {
    failed = true;
    return e.what();
  }
}

std::string Basic_debug_session::data_tip(std::string_view expression) {
  if (!m_frame) return {};
  bool failed = false;
  std::string text = value_text(expression, failed);
  return failed ? std::string() : text;
}

std::size_t Basic_debug_session::add_watch(std::string_view expression, std::size_t list) {
  std::vector<Debug_watch>& watches = watch_list(list);
  watches.push_back({std::string(expression), {}, false});
  Debug_watch& w = watches.back();
  if (m_frame) w.value = value_text(w.expression, w.failed);
  return watches.size() - 1;
}

bool Basic_debug_session::edit_watch(std::size_t index, std::string_view expression, std::size_t list) {
  std::vector<Debug_watch>& watches = watch_list(list);
  if (index >= watches.size()) return false;
  Debug_watch& w = watches[index];
  w.expression = std::string(expression);
  // Dropped first, because without a stop nothing is evaluated and the old expression's value
  // would stay beside the new text.
  w.value.clear();
  w.failed = false;
  if (m_frame) w.value = value_text(w.expression, w.failed);
  return true;
}

bool Basic_debug_session::remove_watch(std::size_t index, std::size_t list) {
  std::vector<Debug_watch>& watches = watch_list(list);
  if (index >= watches.size()) return false;
  watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void Basic_debug_session::refresh_watches() {
  for (auto& watches : m_watches)
    for (Debug_watch& w : watches) {
      // An empty expression is not evaluated; its row stays blank and unfailed and keeps its
      // index.
      if (w.expression.empty()) {
        w.value.clear();
        w.failed = false;
        continue;
      }
      w.value = value_text(w.expression, w.failed);
    }
}

void Basic_debug_session::write_output(std::string_view text) { m_output.emplace_back(text); }

std::string Basic_debug_session::run_immediate(std::string_view line) {
  const Immediate_line parsed = parse_immediate_line(line);
  if (!parsed.command) return {};
  return "\n>" + run_immediate(parsed) + "\n";
}

std::string Basic_debug_session::run_immediate(const Immediate_line& line) {
  std::string result;
  bool failed = false;
  // npos stands for an empty statement as well as one of blanks. Neither is evaluated, yet the
  // output still gets a bare ">".
  const bool blank = line.statement.find_first_not_of(" \t") == std::string::npos;
  // Each turn evaluates anew, so side effects repeat and the last value is kept. The first failure
  // ends the loop with its error text as the result.
  for (int i = 0; i < line.count && !blank; ++i) {
    result = value_text(line.statement, failed);
    if (failed) break;
  }
  write_output(">" + result);
  return result;
}
