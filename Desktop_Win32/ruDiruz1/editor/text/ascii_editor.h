// Ascii_editor: the text editor engine. It owns the text (with its undo steps
// in the document's edit workspace), the caret and the wrapped-row layout, and
// draws nothing itself: pixels go through the attached viewer. This file holds
// the engine's text side; the window side forwards messages to it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/controls/isearch_controller.h"
#include "editor/text/edit_caret.h"
#include "editor/text/edit_text_buffer.h"
#include "platform/zoZE010/maps.h"
#include "platform/zoZE010/vq_string.h"

class CEditViewer;
class CEditWorkspace;
class SDocWorkspace;
class Ascii_editor_line_iterator;

// Runs the command that receives a committed text as the Basic variable
// "UserInput" (in the item or client context of the embedding). A failure is
// raised to the caller of the commit.
class User_input_runner {
public:
  virtual ~User_input_runner() = default;
  virtual void run(const vq_string& command, const vq_string& text) = 0;
};

// Virtual-key codes of the key table.
namespace editor_key {
inline constexpr int back = 8, tab = 9, enter = 13, escape = 27, space = 32, page_up = 33, page_down = 34, end = 35,
                     home = 36, left = 37, up = 38, right = 39, down = 40, insert = 45, del = 46, f3 = 114, f8 = 119,
                     f2 = 113, f9 = 120, f12 = 123, apostrophe = 222;
}  // namespace editor_key

class Ascii_editor : public CISearchController {
public:
  Ascii_editor();
  virtual ~Ascii_editor();
  Ascii_editor(const Ascii_editor&) = delete;
  Ascii_editor& operator=(const Ascii_editor&) = delete;

  [[nodiscard]] Edit_text_buffer& get_text_buffer() noexcept { return m_text; }
  [[nodiscard]] const Edit_text_buffer& get_text_buffer() const noexcept { return m_text; }
  [[nodiscard]] Edit_caret& get_caret() noexcept { return m_caret; }
  [[nodiscard]] const Edit_caret& get_caret() const noexcept { return m_caret; }
  void set_viewer(CEditViewer* viewer) noexcept { m_viewer = viewer; }
  [[nodiscard]] CEditViewer* get_viewer() const noexcept { return m_viewer; }
  void set_single_line(bool on) noexcept { m_single_line = on; }
  [[nodiscard]] bool is_single_line() const noexcept { return m_single_line; }
  // Whether Tab is the text's (else it moves to the next control of a dialog).
  void set_want_tab(bool on) noexcept { m_want_tab = on; }
  [[nodiscard]] bool wants_tab() const noexcept { return m_want_tab; }

  // Workspace binding: the entry for the workspace name, made when missing;
  // null when the editor is bound to no edit workspace.
  void set_edit_workspace(CEditWorkspace* workspace) noexcept { m_workspace = workspace; }
  [[nodiscard]] CEditWorkspace* get_edit_workspace() const noexcept { return m_workspace; }
  [[nodiscard]] SDocWorkspace* get_doc_workspace() const;
  void set_workspace_name(const vq_string& name) { m_workspace_name = name; }
  [[nodiscard]] const vq_string& get_workspace_name() const noexcept { return m_workspace_name; }
  [[nodiscard]] bool is_undo_empty() const;
  [[nodiscard]] bool is_redo_empty() const;

  // Rows: lines are cut into display rows only with the viewer's word wrap on
  // and not in single-line mode. A line without a table is one row.
  [[nodiscard]] bool wraps_rows() const;
  [[nodiscard]] const long_array* row_table(int line_index) const;
  [[nodiscard]] std::unordered_map<long, long_array>& row_breaks() noexcept {
    m_wrapped_stale = true;  // the caller may change it
    return m_row_breaks;
  }
  // A line of more than one row, with the rows the wrapped lines before it add.
  struct Wrapped_line {
    int line;
    int rows;
    int extra_before;
  };
  // The wrapped lines in line order, made again after the map changed: rows
  // are found from them without walking the lines before.
  [[nodiscard]] const std::vector<Wrapped_line>& wrapped_lines() const;
  [[nodiscard]] int get_row_total() const noexcept;
  [[nodiscard]] int row_count() const;
  // Keeps the rows of lines first..last (-1, -1: all) after a change. Kind 0
  // re-measures, 1: rows were removed (later lines move up), 2: rows were
  // inserted (later lines move down). The row total; 0 with wrap off.
  virtual int update_row_breaks(int kind, int first_line, int last_line);
  // Empties the map and, with wrap on, measures every line again.
  virtual void ensure_line_layout();
  void clear_row_breaks();
  void recount_rows();
  // The "&Wrap lines" command turns word wrap over; false for other ids.
  static constexpr int wrap_lines_command = 62786;
  virtual bool on_command(int id);
  [[nodiscard]] int line_of_position(int position) const;
  // Lines changed: the `dropped` lines from `line` (0-based) went, and the
  // lines after them moved by delta. Edits, undo and redo tell it; loading
  // a text does not.
  virtual void text_lines_moved(int /*line*/, int /*dropped*/, int /*delta*/) {}

  [[nodiscard]] int get_row_height() const;
  [[nodiscard]] int caret_row(Ascii_editor_line_iterator* it, bool at_row_end) const;
  [[nodiscard]] int row_of_offset(int offset, bool at_row_end) const;
  void get_caret_point(int& x, int& y, Ascii_editor_line_iterator* it, bool at_row_end) const;
  virtual void report_caret(int offset, int anchor, int row, int x, int y);

  // The whole text, lines joined by one LF, no LF after the last line.
  [[nodiscard]] vq_string get_text() const;
  [[nodiscard]] std::string get_text_bytes() const;
  // A heap copy (free with free): an LF after every line that has a line end,
  // the last one replaced by the terminating NUL; length gets the buffer length.
  [[nodiscard]] char* get_text_copy(int* length) const;
  [[nodiscard]] vq_string get_selected_text() const;
  // The tip for a point of the text area (pixels of the host); none here.
  [[nodiscard]] virtual vq_string get_tooltip_text(int /*x*/, int /*y*/) { return vq_string(); }
  [[nodiscard]] int external_to_internal_offset(int offset) const;
  // Inserts count bytes (-1: up to the NUL) at an offset; CR dropped, LF a
  // line end, single-line mode stops at the first LF. The number inserted, or
  // the new length when the buffer held no line.
  int insert_text(const char* text, int offset, int count);
  // Inserts a text at the caret as one undo step, the rows of the lines it
  // touches kept and the caret after it; the number of bytes inserted.
  int insert_at_caret_step(std::string_view text);

  // Editing commands (the key table and the host's messages call them).
  void type_char(char ch, int mask, bool notify);
  virtual void delete_char(int mask, bool notify);
  virtual void backspace(int mask);
  virtual bool new_line(int mask);
  virtual void insert_tab(int mask);
  virtual void quote_key(int mask);
  void copy();
  virtual void cut();
  virtual void paste();
  int paste_at(int offset);
  virtual void undo();
  virtual void redo();
  // Movement and selection.
  virtual void line_up(int count, int mask);
  virtual void line_down(int count, int mask);
  void page_up(int mask);
  void page_down(int mask);
  virtual void char_right(int count, int mask);
  virtual void char_left(int count, int mask);
  virtual void line_home(int mask);
  virtual void line_end(int mask);
  virtual void select_all();
  void select_word_at_caret();
  [[nodiscard]] int word_right_distance() const;
  [[nodiscard]] int word_left_distance() const;
  // Flags: 2 extends the selection.
  void place_caret_at_point(int x, int y, int flags);
  void set_caret_offset(int offset);
  void refresh_caret_position();

  // Incremental search over display rows with the process-wide search text.
  void set_incremental_search(bool on, bool reset_text, bool search_now, bool forward);
  void start_incremental_search(bool reset_text, bool search_now, bool forward) {
    set_incremental_search(true, reset_text, search_now, forward);
  }
  [[nodiscard]] bool is_incremental_search() const noexcept { return m_incremental_search; }
  bool search_step(bool forward);
  void show_search_status();
  void search_text_from_selection();
  static void set_search_text(const vq_string& text);
  [[nodiscard]] static const vq_string& search_text();
  // Ctrl+F: the find box of the status bar, for this editor, holding the
  // text given or else the word at the caret (or the one-row selection).
  void open_find_box(const vq_string& text);
  // The find box's calls: each change searches forward from the search
  // start, F3 searches on (backward with Shift); closed with Escape (flag 1)
  // the caret and selection go back to where the box found them.
  void on_search_text_changed(const vq_string& text) override;
  void on_search_closed(const vq_string& text, int flag) override;
  [[nodiscard]] bool wants_search_key(int key) override { return key == editor_key::f3; }
  bool on_search_key(int key) override;
  // Puts the caret at the start of a row and scrolls it into view.
  void go_to_row(int row);
  // Ctrl+G: asks the host for a line number (1 and below: the first row,
  // beyond the text: the last) and goes to its row.
  void go_to_line_dialog();

  // Messages forwarded by the host. Key codes are virtual-key codes; the mask
  // is built by the host from the key state (1 Ctrl, 2 Shift, 4 Alt).
  virtual bool on_key_down(int key, int repeat, int mask);
  virtual void on_char(int ch, int mask);
  void on_lbutton_down(int flags, int x, int y);
  void on_lbutton_up(int flags, int x, int y);
  void on_lbutton_dblclk(int flags, int x, int y);
  void on_mouse_move(int flags, int x, int y);
  void on_kill_focus();
  // The host's blink timer ticked: the viewer turns the caret over.
  virtual void on_caret_timer();

  // Hooks of the subclasses.
  virtual bool may_modify() { return true; }
  virtual bool begin_user_input();
  virtual bool pre_key_down(int /*key*/, int /*repeat*/, int /*mask*/) { return false; }
  virtual void escape_key(int /*mask*/) {}
  virtual void assist_key(int /*mode*/) {}
  // A character is typed (before the text takes it, and after it did); a
  // click or the focus going elsewhere ends what assisted the typing.
  virtual void before_char(int /*ch*/) {}
  virtual void after_char(int /*ch*/) {}
  virtual void end_assist() {}
  virtual void f8_key() {}
  virtual bool on_double_click_word() { return false; }
  virtual void notify_host(int flag);
  [[nodiscard]] bool is_in_user_input() const noexcept { return m_in_user_input; }
  void set_in_user_input(bool on) noexcept { m_in_user_input = on; }
  [[nodiscard]] int get_current_line() const noexcept { return m_marked_line; }
  // Marks the execution line (0-based; -1: none) and, with `scroll`, shows it.
  void set_current_line(int line, bool scroll);

  // UserInput: typed text waits in the current input editor until committed.
  void set_immediate_mode(bool on) noexcept { m_immediate_mode = on; }
  [[nodiscard]] bool is_immediate_mode() const noexcept { return m_immediate_mode; }
  void set_user_input_runner(User_input_runner* runner) noexcept { m_runner = runner; }
  [[nodiscard]] const vq_string& get_user_input_command() const noexcept { return m_user_input_command; }
  // The pixel width the horizontal scroll bar runs over; it grows as the caret goes past it.
  [[nodiscard]] int get_text_width() const noexcept { return m_text_width; }
  void set_text_width(int width) noexcept { m_text_width = width; }
  // The whole text; the editor stops waiting to be committed.
  vq_string take_user_input_text();
  // Runs the UserInput command with the text. When it fails the text stays
  // pending in this editor, and the failure reaches the caller.
  void commit_user_input();
  void end_user_input() { commit_user_input(); }

  struct Content {
    vq_string text;
    vq_string command;
    vq_string workspace_name;
    bool notify = true;
    bool force_reload = false;
    bool reset_view = false;
  };
  // Loads a text, its UserInput command and its workspace name; the same
  // name without force_reload keeps the text, caret and undo queue.
  void set_content(const Content& content);

private:
  // Step 9 of every change: the workspace hears of a changed row count.
  void tell_lines_changed(int rows_before, int line, int position_class);
  void delete_selection_grouped();
  void caret_to(int offset);
  bool permitted();

  Edit_text_buffer m_text;
  Edit_caret m_caret;
  vq_string m_workspace_name;
  CEditViewer* m_viewer = nullptr;
  CEditWorkspace* m_workspace = nullptr;
  std::unordered_map<long, long_array> m_row_breaks;
  mutable std::vector<Wrapped_line> m_wrapped;  // of m_row_breaks, while not stale
  mutable bool m_wrapped_stale = true;
  int m_text_width = 2000;
  int m_row_total = 0;
  bool m_single_line = false;
  bool m_want_tab = true;
  int m_marked_line = -1;
  bool m_in_user_input = false;
  bool m_incremental_search = false;
  int m_find_box_caret = -1, m_find_box_anchor = -1;  // where Ctrl+F found them; -1 caret: no box
  bool m_immediate_mode = false;
  vq_string m_user_input_command;
  User_input_runner* m_runner = nullptr;
  bool m_mouse_selecting = false;
};

[[nodiscard]] Ascii_editor* get_current_input_editor() noexcept;
// Makes an editor current (not one in immediate mode); null clears.
Ascii_editor* set_current_input_editor(Ascii_editor* editor) noexcept;
// Commits the current input editor's text, if any.
void end_active_user_input();

// The modifier mask of the last Ctrl+Space (Esc clears it).
[[nodiscard]] int remembered_assist_mask() noexcept;
