// A debug session over one interpreter: the break handler behind the
// debugger window. At each stop it gathers what the panes show (the call
// stack, the chosen frame's locals, the watches, the output), holds the
// interpreter in debug mode while the desktop's break loop runs, and when the
// user stops the session it takes back the interrupted transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic/basic_immediate.h"
#include "platform/kernel/basic/basic_runtime.h"

class Viz_interpreter;
class Basic_debug_session;

// The desktop's nested loop at a stop: it returns the user's command.
class Basic_break_loop {
public:
  virtual ~Basic_break_loop() = default;
  virtual debug_command wait_for_command(Basic_debug_session& session) = 0;
};

struct Debug_stack_entry {
  std::string procedure;
  std::string module;
  int line = 0;
};

// A statement of the chosen frame's procedure in its compiled form.
struct Debug_statement {
  int line = 0;  // its source line; 0 for what precedes the first statement
  std::string code;
  bool current = false;  // the statement the frame stopped at
};

struct Debug_watch {
  std::string expression;
  std::string value;  // the value as text, or why it could not be had
  bool failed = false;
};

class Basic_debug_session final : public Basic_break_handler {
public:
  // Loop turns a watch or an immediate line may take before it is given up.
  static constexpr std::uint64_t evaluation_turns = 1'000'000;

  Basic_debug_session(Viz_interpreter& interpreter, Basic_break_loop& loop);
  ~Basic_debug_session() override;
  // The session over an interpreter (the last made of those that live); null without one.
  [[nodiscard]] static Basic_debug_session* of(const Viz_interpreter& interpreter);
  Basic_debug_session(const Basic_debug_session&) = delete;
  Basic_debug_session& operator=(const Basic_debug_session&) = delete;

  // Called when the user stops the session at a stop, before the run ends
  // with basic_error::stopped: takes back the store changes of the run.
  void set_rollback(std::function<void()> rollback) { m_rollback = std::move(rollback); }

  debug_command on_break(Basic_runtime& runtime, const Basic_frame& frame) override;

  // ---- at a stop
  [[nodiscard]] bool stopped() const noexcept { return m_frame != nullptr; }
  [[nodiscard]] const std::string& stopped_module() const noexcept { return m_module; }
  [[nodiscard]] int stopped_line() const noexcept { return m_line; }
  // Innermost first; empty when not stopped.
  [[nodiscard]] const std::vector<Debug_stack_entry>& call_stack() const noexcept { return m_stack; }
  // 0 is the innermost frame. A frame out of range is not taken.
  bool select_frame(std::size_t index);
  [[nodiscard]] std::size_t selected_frame() const noexcept { return m_selected; }
  // The chosen frame's parameters and locals, values as text.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> locals() const;
  // The variables of the chosen frame's module, in their order.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> module_variables() const;
  // The chosen frame's self ("" when it has none).
  [[nodiscard]] std::string self_text() const;
  // The chosen frame's procedure as the kernel compiled it, a statement a
  // row, the frame's statement current (the first of its line); empty when
  // not stopped.
  [[nodiscard]] std::vector<Debug_statement> disassembly() const;
  // The procedure the chosen frame runs ("" when not stopped).
  [[nodiscard]] std::string chosen_procedure() const;

  // ---- watches (kept between stops; valued at each stop): two lists, the
  // window's "Watch" bar shows the first, its "Watch 2" bar the second. A
  // list out of range is the first.
  static constexpr std::size_t watch_lists = 2;
  std::size_t add_watch(std::string_view expression, std::size_t list = 0);
  bool edit_watch(std::size_t index, std::string_view expression, std::size_t list = 0);
  bool remove_watch(std::size_t index, std::size_t list = 0);
  [[nodiscard]] const std::vector<Debug_watch>& watches(std::size_t list = 0) const noexcept {
    return m_watches[list < watch_lists ? list : 0];
  }
  void refresh_watches();

  // ---- output
  void write_output(std::string_view text);
  [[nodiscard]] const std::vector<std::string>& output() const noexcept { return m_output; }
  void clear_output() { m_output.clear(); }

  // An immediate line in the chosen frame: "?" or "!" then an expression, or
  // "@n" then an expression run n times (once without digits). The result is
  // "\n>" and the value, or the error's text. Lines without such a start give
  // "" and run nothing.
  std::string run_immediate(std::string_view line);
  // A parsed command line in the chosen frame: the value of its last run (or
  // why it failed), also written to the output as ">" and the value.
  std::string run_immediate(const Immediate_line& line);

  // An expression's value in the chosen frame as the panes show it; empty
  // when not stopped or when it has no value (an error, too long a run).
  std::string data_tip(std::string_view expression);

  [[nodiscard]] std::size_t stop_count() const noexcept { return m_stops; }

private:
  [[nodiscard]] const Basic_frame* chosen_frame() const;
  // The value of an expression in the chosen frame, or the error's text.
  std::string value_text(std::string_view expression, bool& failed);

  Viz_interpreter& m_interpreter;
  Basic_break_loop& m_loop;
  std::function<void()> m_rollback;
  const Basic_frame* m_frame = nullptr;
  std::string m_module;
  int m_line = 0;
  std::vector<Debug_stack_entry> m_stack;
  std::size_t m_selected = 0;
  std::vector<Debug_watch>& watch_list(std::size_t list) noexcept { return m_watches[list < watch_lists ? list : 0]; }
  std::vector<Debug_watch> m_watches[watch_lists];
  std::vector<std::string> m_output;
  std::size_t m_stops = 0;
};

// A value as the debugger's panes show it: strings in quotes.
[[nodiscard]] std::string debug_value_text(const basic_value& value);
