// CBasicEditor: the editor engine for Basic code. Enter keeps the line's
// indentation, Tab and Shift+Tab indent and outdent the selected lines,
// Ctrl+' and Ctrl+Shift+' comment and uncomment them (each one undo step),
// and F2 walks the bookmarks of the text's workspace entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/ascii_editor.h"
#include "editor/text/browse_names_job.h"
#include "editor/text/expression_type_resolver.h"
#include "platform/kernel/basic/basic_browse.h"
#include "platform/kernel/basic/basic_immediate.h"

class Viz_interpreter;

// The source a message line names, as Basic errors give it:
// "Module, line 12: why". False when the text names none.
[[nodiscard]] bool find_message_source(std::string_view text, std::string& module, int& line);

class CBasicEditor : public Ascii_editor {
public:
  CBasicEditor() = default;
  ~CBasicEditor() override;
  CBasicEditor(const CBasicEditor&) = delete;
  CBasicEditor& operator=(const CBasicEditor&) = delete;

  // 1 a Basic module editor, 2 an editor embedded in a control or a cell.
  void set_editor_kind(int kind) noexcept { m_kind = kind; }
  [[nodiscard]] int get_editor_kind() const noexcept { return m_kind; }
  // The path a dialog's text names for completion, kept for its owner.
  void set_tokens_info_path(vq_string path) { m_tokens_info_path = std::move(path); }
  [[nodiscard]] const vq_string& get_tokens_info_path() const noexcept { return m_tokens_info_path; }

  bool new_line(int mask) override;
  // In immediate mode (a command window), Enter on a line beginning with
  // "?", "!" or "@" runs it (basic_immediate.h) through `run_immediate_line`
  // and writes the output under it: on the last line the output and a new
  // "?" line follow it; before another line the output goes between the two,
  // the next line's text kept. False for any other line (Enter then breaks
  // the line as usual).
  bool ExecuteImmediateLine();
  // Runs a command line and gives its value and moments; without one the
  // interpreter evaluates the expression in its global context.
  std::function<Immediate_result(const Immediate_line& line)> run_immediate_line;
  // That evaluation: each run bounded as the debugger's watches are, an
  // error's text for the value.
  [[nodiscard]] static Immediate_result evaluate_immediate(Viz_interpreter& interpreter, const Immediate_line& line);
  // Milliseconds of a steady clock, for a command's moments.
  [[nodiscard]] static std::uint32_t immediate_ticks();
  // The name at the caret: its start, the caret and its end (offsets; start
  // and end are the caret's own outside a name), and the line's text from
  // the start. Always true.
  bool GetTokenAtCaret(int& start, int& caret, int& end, std::string& text) const;
  // Replaces the characters from..to by a text as one undo step, the caret
  // after it; an empty text only deletes. False when the text may not change.
  bool CompleteToken(int from, int to, std::string_view text);
  void insert_tab(int mask) override;
  void quote_key(int mask) override;
  bool on_key_down(int key, int repeat, int mask) override;
  // The view commands; other ids go to the engine.
  static constexpr int show_symbol_lines_command = 62777, show_line_numbers_command = 62793,
                       global_symbol_lines_command = 62813;
  bool on_command(int id) override;

  // The document's interpreter, whose debugger keeps the breakpoints, and
  // the module the text is the source of (none: no breakpoints).
  void set_interpreter(Viz_interpreter* interpreter) noexcept { m_interpreter = interpreter; }
  [[nodiscard]] Viz_interpreter* get_interpreter() const noexcept { return m_interpreter; }
  void set_module_name(std::string name) { m_module = std::move(name); }
  [[nodiscard]] const std::string& get_module_name() const noexcept { return m_module; }
  // The data tip: the selected text's value, whatever the point; at a stop
  // in the frame the debugger has chosen, else in the interpreter's global
  // context, a run bounded as the debugger's watches are. Empty without a
  // selection, when the value cannot be had, or while Basic is held at a
  // stop that no debug session shows.
  [[nodiscard]] vq_string get_tooltip_text(int x, int y) override;
  // F9: a breakpoint on the caret's line, or none when one was there.
  void toggle_breakpoint();
  // The module's breakpoints follow the lines they stand on; those on
  // removed lines go.
  void text_lines_moved(int line, int dropped, int delta) override;
  // The lines (0-based) of the module's breakpoints, ascending.
  [[nodiscard]] std::vector<int> breakpoint_lines() const;
  // The line (0-based) execution stands on while the debugger holds a run in
  // this module: the marked line, else the innermost stopped frame's; -1 none.
  [[nodiscard]] int execution_line() const;
  // The rows (0-based) with a bookmark, ascending.
  [[nodiscard]] std::vector<int> bookmark_rows() const;
  // Line numbers and symbol lines, kept in the text's workspace entry.
  void show_line_numbers(bool on);
  [[nodiscard]] bool shows_line_numbers() const;
  // The text controls ask whether the frame shows the numbers: never.
  [[nodiscard]] bool return_false() const noexcept { return false; }
  void set_show_symbol_lines(bool on);
  [[nodiscard]] bool show_symbol_lines() const;

  // Line -1 is the caret's row; the flag turns an existing bookmark off.
  void set_bookmark(int line, bool flag);
  // The next (or previous) bookmark row, wrapping round; bookmarks beyond
  // the text are dropped on the way.
  void go_to_bookmark(bool forward);
  // Puts one tab (or removes one leading tab) on every selected line.
  void indent_lines(bool indent) { prefix_lines('\t', indent); }
  // Puts one apostrophe (or removes one leading apostrophe) on every selected line.
  void comment_lines(bool comment) { prefix_lines('\'', comment); }

  // Ctrl+Space (mode 0): the names that complete the word before the caret,
  // in a list of the viewer that leaves the keys to the editor. From then
  // until an Esc with no list open (remembered_assist_mask()), every letter,
  // digit, "." or "_" typed asks again and the list follows. While it is open: Enter writes its first
  // name over the word, and a space, "(", ")", "," or "." typed does so
  // before the character goes in; Down gives the list the keys; Esc,
  // Backspace, Right, a click, the focus going elsewhere or another key
  // (not Shift, Space, a letter, a digit, Delete, "," or ".") closes it. A
  // name goes in as one undo step. F12 (1), Shift+F12 (2): the calls and callers of the procedure
  // named at the caret, else of the one the caret stands in. Ctrl+F12 (4):
  // the data impact of the procedure whose header the caret stands right
  // after; elsewhere no list.
  void assist_key(int mode) override;
  // The procedure the browse list is about; none when the text has none or
  // the editor no interpreter.
  [[nodiscard]] std::size_t browse_subject(const Basic_browse_index& index) const;
  // The procedure whose header line the caret stands on, after the header
  // (its name, and its parameter list closed) with nothing but blanks or a
  // comment behind it; none elsewhere.
  [[nodiscard]] std::size_t header_subject(const Basic_browse_index& index) const;
  // Where the browse list last went (a procedure's definition), for tests.
  struct Browse_target {
    std::string module;
    int line = 0;
  };
  [[nodiscard]] const Browse_target& last_browse_target() const noexcept { return m_browse_target; }
  // The names offered: the procedures of the catalogues of completion_texts().
  [[nodiscard]] std::vector<std::string> completion_names();
  // The texts whose procedures are offered: the text itself and those the
  // embedding adds.
  [[nodiscard]] virtual std::vector<std::string> completion_texts() { return {get_text_bytes()}; }
  // The types the embedding knows, for the members after a dot (none: no
  // members are offered), and the type SELF stands for (-1: unknown).
  [[nodiscard]] virtual const Expression_type_document* type_document() { return nullptr; }
  [[nodiscard]] virtual int self_type_id() { return -1; }
  // The word before the caret and the names it begins: the parameters and
  // locals of the procedure the caret stands in, then the global names of
  // the compiled modules and of completion_names(), in name order, once
  // each; after a member dot the members of the expression's type.
  [[nodiscard]] std::vector<std::string> completions(std::string& word);
  // While the program runs a browse job starter, the names are asked of
  // the animator thread: the request is copied into the job (a new job for
  // the first, a count more on the open one for each later request) and the
  // list shows each answer when it arrives; elsewhere they are answered at
  // once. The job while the names are asked for or shown, else null.
  [[nodiscard]] const std::shared_ptr<Browse_names_job>& names_job() const noexcept { return m_job; }
  // An answer of the names query: the list shows it, or closes when it is empty.
  void names_answered(const Browse_names_result& result);
  // The names list: whether it is open and what it shows.
  [[nodiscard]] bool names_open() const noexcept { return m_names_open; }
  [[nodiscard]] const std::vector<std::string>& listed_names() const noexcept { return m_names; }
  // The list's row was chosen: its name goes over the word (unless the caret
  // moved since), and the list closes.
  void choose_name(std::size_t row);
  void close_names();
  // Each list shown gets a number; a choice made in a list shown elsewhere
  // (row, or -1 when it closed unchosen) counts only for the list shown last.
  [[nodiscard]] std::uint32_t names_serial() const noexcept { return m_names_serial; }
  void names_result(std::uint32_t serial, int row);
  bool pre_key_down(int key, int repeat, int mask) override;
  void before_char(int ch) override;
  void after_char(int ch) override;
  void end_assist() override { close_names(); }

  // F8: the host's token list at the caret; the chosen row's token text
  // (what its action leaves in "g_sTokenString") goes in as "{token}", one
  // undo step. Nothing changes without a host list, a collection of items,
  // a choice or a token, or when the text may not change.
  void f8_key() override;

  // A double click on a line that names a source opens it there.
  bool on_double_click_word() override;
  // Opens a module at a line (1-based); false when it is not found.
  virtual bool open_message_source(const std::string& /*module*/, int /*line*/) { return false; }

private:
  [[nodiscard]] bool colouring() const;
  void prefix_lines(char ch, bool add);
  // The name over the word typed before the caret, one undo step.
  void write_name(const std::string& name, const std::string& word);
  // What the names query reads at the caret.
  [[nodiscard]] Browse_names_request names_request();
  // After a member dot: the members of the expression's type, and the word.
  [[nodiscard]] std::vector<std::string> member_completions(std::string& word);
  void end_names_job();
  // The browse levels shown by the animator thread: their job, closed when
  // the editor goes so that their end reaches nothing of it.
  class Browse_levels_job final : public Animation_job {
  public:
    Browse_levels_job() : Animation_job(false) {}
    [[nodiscard]] bool is_animation_reasonable() override { return false; }
    void request_update() override {}
    void step(float /*elapsed_ms*/) override {}
  };
  void end_levels_job();
  void go_to_browse_target(const Browse_target& target);
  std::shared_ptr<Browse_levels_job> m_levels_job;
  int m_kind = 1;
  vq_string m_tokens_info_path;
  bool m_names_open = false;
  std::vector<std::string> m_names;
  std::string m_names_word;  // the word the names complete
  int m_names_caret = -1;    // where the caret stood when they were listed
  std::uint32_t m_names_serial = 0;
  Browse_target m_browse_target;
  std::shared_ptr<Browse_names_job> m_job;
  // the names source and the modules and module it was taken of
  std::shared_ptr<const Basic_names_source> m_names_source;
  std::vector<basic_module_ref> m_source_modules;
  std::string m_source_module;
  Viz_interpreter* m_interpreter = nullptr;
  std::string m_module;
};
