// Ascii_editor: editing commands, caret movement, selection and the messages
// the host forwards.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_viewer.h"
#include "editor/text/line_iterator.h"
#include "editor/text/word_scanner.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/kernel/basic/lex_auto.h"

namespace {
// Shared by the editors of the process: the mask one of them stores on Ctrl+Space is what
// remembered_assist_mask reports for the others too.
int g_assist_mask = 0;

// The lexeme codes that count as a gap between words when Ctrl+Left and Ctrl+Right look for a word
// start.
bool is_separator(int code) noexcept {
  return code == lex::blanks || code == lex::end_of_line || code == lex::separator;
}

// The highest offset the caret may take. A buffer of size 6 gives 5; an empty one gives 0 instead
// of -1, so clamps against it always have a valid range.
int last_position(const Edit_text_buffer& buffer) noexcept { return std::max(0, buffer.size() - 1); }
}  // namespace

int remembered_assist_mask() noexcept { return g_assist_mask; }

void Ascii_editor::notify_host(int flag) {
  if (m_viewer) m_viewer->Invalidate(flag);
}

namespace {
// The one editor whose typed text waits to be committed, null when none waits. An editor in
// immediate mode is not entered here.
Ascii_editor* g_current_input_editor = nullptr;
}

Ascii_editor* get_current_input_editor() noexcept { return g_current_input_editor; }

// Returns the argument even when an editor in immediate mode was turned down, so the result does
// not tell whether the current editor changed.
Ascii_editor* set_current_input_editor(Ascii_editor* editor) noexcept {
  if (!editor || !editor->is_immediate_mode()) g_current_input_editor = editor;
  return editor;
}

void end_active_user_input() {
  if (g_current_input_editor) g_current_input_editor->commit_user_input();
}

// Called after a change has been made. The flag it sets lets permitted() pass without asking
// may_modify again until the text is taken. If committing the other editor's text throws, this
// editor does not become current.
bool Ascii_editor::begin_user_input() {
  m_in_user_input = true;
  if (m_immediate_mode) return true;
  if (g_current_input_editor != this) {
    // Another editor's pending text is committed before this one takes over.
    if (g_current_input_editor) g_current_input_editor->commit_user_input();
    g_current_input_editor = this;
  }
  if (m_viewer) m_viewer->NotifyTextChanged();
  return true;
}

vq_string Ascii_editor::take_user_input_text() {
  g_current_input_editor = nullptr;
  m_in_user_input = false;
  return get_text();
}

void Ascii_editor::commit_user_input() {
  // The pending state is cleared before the command runs, so a command that leads back to
  // end_active_user_input finds no current editor and does not commit the same text twice.
  vq_string text = take_user_input_text();
  // Without a runner the text stays in the buffer but no longer counts as pending.
  if (!m_runner) return;
  try {
    m_runner->run(m_user_input_command, text);
  } catch (...) {
    // Nothing typed is lost: the text waits again.
    m_in_user_input = true;
    if (!m_immediate_mode) g_current_input_editor = this;
    throw;
  }
}

void Ascii_editor::set_content(const Content& content) {
  m_user_input_command = content.command;
  // The lengths must agree as well as the collation, so two names of different length are
  // different even if they collate as equal.
  bool same_name = content.workspace_name.GetLength() == m_workspace_name.GetLength() &&
                   string_collate_fun(content.workspace_name.c_str(), m_workspace_name.c_str()) == 0;
  // The entry is made before the editor takes the new name, so the name has its workspace when the
  // text is loaded. An empty name gets no entry.
  if (content.workspace_name.GetLength() > 0 && m_workspace && !m_workspace->GetDocWorkspace(content.workspace_name))
    m_workspace->AddDocWorkspace(content.workspace_name);
  // Ends a running search and drops its text without searching again, also when the text itself is
  // kept.
  set_incremental_search(false, true, false, true);
  if (!same_name || content.force_reload) {
    m_workspace_name = content.workspace_name;
    // Loading must not become an undo step. The earlier setting is put back on both the normal and
    // the failing path.
    bool was = m_text.is_undo_recording();
    m_text.set_undo_recording(false);
    // a text loaded is no edit: marks kept by line (breakpoints) stay where they are
    const char* text = content.text.c_str();
    int length = content.text.GetLength();
    // A single-line editor takes the text up to its first LF: "ab\ncd" has length 5 and is cut to
    // 2.
    if (m_single_line)
      if (const void* line_end = std::memchr(text, '\n', static_cast<std::size_t>(length)))
        length = static_cast<int>(static_cast<const char*>(line_end) - text);
    try {
      m_text.load_text(text, length);
    } catch (...) {
      // A load that fails leaves an emptied buffer, not half a text, and the caller gets the
      // exception.
      m_text.reset();
      m_text.set_undo_recording(was);
      throw;
    }
    m_text.set_undo_recording(was);
    // The layout comes before the caret, whose row depends on the row breaks.
    ensure_line_layout();
    // A forced reload under the same name keeps the caret unless reset_view is set. The new text
    // may be shorter than the old one, hence the validation.
    if (!same_name || content.reset_view) m_caret.reset();
    m_caret.validate();
  }
  refresh_caret_position();
  ensure_line_layout();
  if (content.notify) notify_host(0);
}

// While typed text is pending the answer is yes at once, so a may_modify that does more than
// return a value runs for the first change and not for each key.
bool Ascii_editor::permitted() { return m_in_user_input || may_modify(); }

// The caller takes rows_before ahead of its change and brings the row breaks up to date before
// this call. Enter in a text of 10 unwrapped rows gives 11 - 10 = 1; a change that leaves the row
// count alone is not reported.
void Ascii_editor::tell_lines_changed(int rows_before, int line, int position_class) {
  int delta = row_count() - rows_before;
  if (delta != 0 && m_workspace) m_workspace->TextLinesChanged(m_workspace_name, line, delta, m_marked_line, position_class);
}

// The row is looked up in the layout, so after an edit the row breaks have to be updated before
// the caret is placed.
void Ascii_editor::caret_to(int offset) {
  offset = std::clamp(offset, 0, last_position(m_text));
  m_caret.set_position(offset, row_of_offset(offset, false), 0);
}

void Ascii_editor::refresh_caret_position() { m_caret.update_row(); }

// Deletes the selection as one undo group (the caller restores the flag);
// the caret goes to its smaller end.
void Ascii_editor::delete_selection_grouped() {
  // The caret may stand at either end of the selection, so the ends are sorted first. The upper
  // one is held to the last caret position.
  int from = std::min(m_caret.offset(), m_caret.anchor());
  int to = std::min(std::max(m_caret.offset(), m_caret.anchor()), last_position(m_text));
  // Row count, line and position class describe the text before the deletion and cannot be worked
  // out afterwards.
  int rows_before = row_count();
  int line = line_of_position(to);
  int position_class = m_caret.classify_position(to);
  // The group stays open on return, which lets the text that replaces the selection join the same
  // undo step.
  m_text.set_group_undo(true);
  m_text.delete_range(from, to);
  // A selection can span many lines, so the whole layout is measured again instead of patching the
  // entries that are keyed by line number.
  clear_row_breaks();
  ensure_line_layout();
  caret_to(from);
  tell_lines_changed(rows_before, line, position_class);
}

// Replaces the selection, if any, by one character. It asks no permission and does not mark the
// text as pending: callers check permitted() before it and call begin_user_input() after it.
void Ascii_editor::type_char(char ch, int mask, bool notify) {
  bool was_group = m_text.is_group_undo();
  if (m_caret.has_selection()) delete_selection_grouped();
  // Counted after the selection is gone, because delete_selection_grouped has already reported its
  // own change of rows.
  int rows_before = row_count();
  int at = m_caret.offset();
  int line = line_of_position(at);
  int position_class = m_caret.classify_position(at);
  m_text.insert_chars(ch == '\n' ? '\n' : ch, 1, at);
  // For a line end, at + 1 lies on the new line, so both halves of the split line are measured;
  // for other characters the range is the one line. This must precede the caret's row lookup
  // below.
  update_row_breaks(2, line, line_of_position(at + 1));
  m_text.set_group_undo(was_group);
  tell_lines_changed(rows_before, line, position_class);
  m_caret.set_position(at, row_of_offset(at, false), 0);
  // The extend bit is taken out because quote_key hands on the key's mask: with Shift held the
  // caret would otherwise select what was just typed.
  m_caret.move_right(1, mask & ~caret_mask::extend);
  if (notify) {
    if (m_viewer) m_viewer->EnsureCaretVisible();
    notify_host(0);
  }
}

void Ascii_editor::delete_char(int, bool notify) {
  set_incremental_search(false, true, false, true);
  int rows_before = row_count();
  bool was_group = m_text.is_group_undo();
  // Closing the step here and again after the deletion keeps it apart from the typing around it in
  // the undo queue.
  m_text.close_undo_step();
  int line = 0;
  int position_class = 0;
  if (!m_caret.has_selection()) {
    int at = m_caret.offset();
    // At the last position nothing follows that could be deleted: with size 6 that is offset 5.
    if (at >= m_text.size() - 1 || !permitted()) {
      m_text.close_undo_step();
      return;
    }
    line = line_of_position(at) + 1;
    position_class = m_caret.classify_position(at);
    int last_line = line_of_position(at + 1);
    m_text.delete_range(at, -1);
    update_row_breaks(1, line - 1, last_line);
    caret_to(at);
  } else {
    if (!permitted()) return;
    delete_selection_grouped();
    // The selection's deletion has already told the workspace. Counting again makes the difference
    // 0, so the call below reports nothing more.
    rows_before = row_count();
  }
  m_text.set_group_undo(was_group);
  m_text.close_undo_step();
  tell_lines_changed(rows_before, line, position_class);
  begin_user_input();
  if (notify) {
    if (m_viewer) m_viewer->EnsureCaretVisible();
    notify_host(0);
  }
}

void Ascii_editor::backspace(int) {
  // During a search Backspace shortens the search text by one character and searches again; the
  // document is not touched.
  if (m_incremental_search) {
    vq_string text = search_text();
    if (text.GetLength() > 0) set_search_text(vq_string(text.c_str(), text.GetLength() - 1));
    search_step(true);
    return;
  }
  int rows_before = row_count();
  bool was_group = m_text.is_group_undo();
  m_text.close_undo_step();
  int line = 0;
  int position_class = 0;
  if (!m_caret.has_selection()) {
    int at = m_caret.offset();
    if (at == 0 || !permitted()) return;
    line = line_of_position(at) + 1;
    position_class = m_caret.classify_position(at);
    int first_line = line_of_position(at - 1);
    m_text.delete_range(at - 1, -1);
    update_row_breaks(1, first_line, line - 1);
    caret_to(at - 1);
  } else {
    if (!permitted()) return;
    delete_selection_grouped();
    rows_before = row_count();
  }
  m_text.set_group_undo(was_group);
  m_text.close_undo_step();
  tell_lines_changed(rows_before, line, position_class);
  begin_user_input();
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
}

// Reports the key as handled in every case. During a search Enter ends the search and inserts
// nothing.
bool Ascii_editor::new_line(int) {
  if (m_single_line) return true;
  if (m_incremental_search) {
    set_incremental_search(false, true, false, true);
    return true;
  }
  if (!permitted()) return true;
  m_text.close_undo_step();
  type_char('\n', 0, true);
  begin_user_input();
  return true;
}

// During a search Tab ends it and drops the selection, unless the caret keeps its anchor; no tab
// is inserted.
void Ascii_editor::insert_tab(int) {
  if (m_incremental_search) {
    if (!m_caret.keeps_anchor()) m_caret.set_anchor(-1);
    set_incremental_search(false, true, false, true);
    return;
  }
  if (!permitted()) return;
  m_text.close_undo_step();
  type_char('\t', 0, true);
  begin_user_input();
}

// Reached through Ctrl+apostrophe. on_char ignores characters typed with Ctrl alone, so the quote
// has to be put into the text, or into the search text, here.
void Ascii_editor::quote_key(int mask) {
  if (m_incremental_search) {
    set_search_text(vq_string(std::string(search_text().c_str()) + "'"));
    search_step(true);
    return;
  }
  if (!permitted()) return;
  type_char('\'', mask, true);
  begin_user_input();
}

void Ascii_editor::copy() {
  if (m_caret.has_selection()) m_text.copy_to_clipboard(m_caret.offset(), m_caret.anchor());
}

// Copies first, since the deletion takes the selected text away. The deletion reports its own
// change of rows, so nothing is told here.
void Ascii_editor::cut() {
  if (!m_caret.has_selection() || !permitted()) return;
  bool was_group = m_text.is_group_undo();
  copy();
  m_text.close_undo_step();
  delete_selection_grouped();
  m_text.set_group_undo(was_group);
  m_text.close_undo_step();
  begin_user_input();
  notify_host(0);
}

// Changes the buffer alone; row breaks, undo grouping and caret are left to the caller. The result
// can be smaller than the clipboard text because CR is dropped: "a\r\nb" has 4 bytes and inserts
// 3.
int Ascii_editor::paste_at(int offset) {
  Text_clipboard* clipboard = text_clipboard();
  if (!clipboard) return 0;
  std::string text = clipboard->get_text();
  if (text.empty()) return 0;
  return insert_text(text.data(), offset, static_cast<int>(text.size()));
}

// Neither asks permitted() nor replaces a selection, redraws or marks the text as pending; that is
// the caller's part.
int Ascii_editor::insert_at_caret_step(std::string_view text) {
  const bool was_group = m_text.is_group_undo();
  m_text.close_undo_step();
  m_text.set_group_undo(true);
  const int rows_before = row_count();
  const int at = m_caret.offset();
  const int line = line_of_position(at);
  const int position_class = m_caret.classify_position(at);
  const int inserted = text.empty() ? 0 : insert_text(text.data(), at, static_cast<int>(text.size()));
  update_row_breaks(2, line, line_of_position(at + inserted));
  m_text.set_group_undo(was_group);
  m_text.close_undo_step();
  caret_to(at + inserted);
  tell_lines_changed(rows_before, line, position_class);
  return inserted;
}

void Ascii_editor::paste() {
  Text_clipboard* clipboard = text_clipboard();
  bool empty = !clipboard || clipboard->get_text().empty();
  bool was_group = m_text.is_group_undo();
  m_text.close_undo_step();
  // One group spans the deletion of the selection and the insertion, so a single undo takes back
  // both.
  m_text.set_group_undo(true);
  if (m_caret.has_selection()) {
    if (!permitted()) {
      m_text.set_group_undo(was_group);
      return;
    }
    delete_selection_grouped();
    m_text.set_group_undo(true);
    begin_user_input();
  }
  // After a replaced selection the text is already pending, so may_modify is not asked a second
  // time. It is not asked for an empty clipboard either, since paste_at then inserts 0 bytes.
  if (empty || m_in_user_input || may_modify()) {
    // Measured after the selection went, so that its rows are not reported twice.
    int rows_before = row_count();
    int at = m_caret.offset();
    int line = line_of_position(at);
    int position_class = m_caret.classify_position(at);
    int inserted = paste_at(at);
    update_row_breaks(2, line, line_of_position(at + inserted));
    m_text.set_group_undo(was_group);
    m_text.close_undo_step();
    caret_to(at + inserted);
    tell_lines_changed(rows_before, line, position_class);
    if (m_viewer) m_viewer->EnsureCaretVisible();
    begin_user_input();
  } else if (m_viewer) {
    m_viewer->EnsureCaretVisible();
  }
  m_text.set_group_undo(was_group);
  notify_host(0);
}

void Ascii_editor::undo() {
  int offset = m_text.undo();
  // A negative offset leaves the caret where it is.
  if (offset >= 0) caret_to(offset);
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(1);
}

void Ascii_editor::redo() {
  int offset = m_text.redo();
  if (offset >= 0) caret_to(offset);
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(1);
}

// Movement ---------------------------------------------------------------------

namespace {
// The frame shared by the movement commands. The search ends before the caret moves, and scrolling
// comes after the move because it has to follow the new position.
template <typename Move>
void moved(Ascii_editor& editor, Move&& move) {
  editor.set_incremental_search(false, true, false, true);
  move();
  if (CEditViewer* viewer = editor.get_viewer()) viewer->EnsureCaretVisible();
  editor.notify_host(0);
}
}  // namespace

void Ascii_editor::line_up(int count, int mask) { moved(*this, [&] { m_caret.move_up(count, mask, true); }); }
void Ascii_editor::line_down(int count, int mask) { moved(*this, [&] { m_caret.move_down(count, mask, true); }); }
void Ascii_editor::page_up(int mask) { moved(*this, [&] { m_caret.page_up(mask); }); }
void Ascii_editor::page_down(int mask) { moved(*this, [&] { m_caret.page_down(mask); }); }
void Ascii_editor::line_home(int mask) { moved(*this, [&] { m_caret.home(mask); }); }
void Ascii_editor::line_end(int mask) { moved(*this, [&] { m_caret.end(mask); }); }

void Ascii_editor::char_right(int count, int mask) {
  // The word distance replaces the repeat count, so one message moves by one word.
  if (mask & caret_mask::ctrl) count = word_right_distance();
  moved(*this, [&] { m_caret.move_right(count, mask); });
}

void Ascii_editor::char_left(int count, int mask) {
  if (mask & caret_mask::ctrl) count = word_left_distance();
  moved(*this, [&] { m_caret.move_left(count, mask); });
}

// The number of characters to the next word start in the line. In "foo bar" at column 1, "foo"
// ends at 3, the blank after it ends at 4, and the result is 4 - 1 = 3. At the end of a line or in
// an empty one it is 1, which steps over the line end.
int Ascii_editor::word_right_distance() const {
  int column = 0;
  const SEditTextPart* line = m_text.find(m_caret.offset(), &column);
  if (!line || line->length == 0 || column >= line->length) return 1;
  Word_scanner scanner{line->text, line->text};
  int code;
  // Lexemes are read from the start of the line, not from the caret, which may stand in the middle
  // of one.
  do code = next_word_lexeme(scanner, false);
  while (code != -1 && scanner.position - line->text <= column);
  const char* target = scanner.position;
  if (code != -1 && is_separator(next_word_lexeme(scanner, false))) target = scanner.position;
  int distance = static_cast<int>(target - line->text) - column;
  return distance > 0 ? distance : 1;
}

// The number of characters back to the word start before the caret. In "foo bar" at column 7 the
// target becomes 4, after the blank, and the result is 3; at column 4 the target is still 0 and
// the result is 4. At column 0 it is 1, which steps to the line before.
int Ascii_editor::word_left_distance() const {
  int column = 0;
  const SEditTextPart* line = m_text.find(m_caret.offset(), &column);
  if (!line || line->length == 0) return 1;
  column = std::min(column, line->length);
  Word_scanner scanner{line->text, line->text};
  const char* target = line->text;
  int code = 0;
  while (column > 0 && code != -1) {
    code = next_word_lexeme(scanner, false);
    const char* after = scanner.position;
    if (after - line->text >= column) break;
    if (is_separator(code)) {
      target = after;
      continue;
    }
    // Looks one lexeme ahead: if no gap follows, the next word starts right here. The scanner is
    // then set back, so the loop reads that lexeme again as its own step.
    if (!is_separator(next_word_lexeme(scanner, false))) target = after;
    scanner.position = scanner.lexeme_start = after;
  }
  int distance = column - static_cast<int>(target - line->text);
  return distance > 0 ? distance : 1;
}

// The caret goes to the start and the anchor to the end, so bringing the caret into view shows the
// top of the text. A caret that keeps its anchor is left alone.
void Ascii_editor::select_all() {
  if (!m_caret.keeps_anchor()) {
    int last = last_position(m_text);
    m_caret.set_position(0, 0, 0);
    m_caret.set_anchor(std::clamp(last, -1, last));
  }
  refresh_caret_position();
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(1);
}

void Ascii_editor::select_word_at_caret() {
  // Starting from the larger end of a selection makes a repeated call find the same word again.
  int reference = m_caret.has_selection() ? std::max(m_caret.offset(), m_caret.anchor()) : m_caret.offset();
  int column = 0;
  const SEditTextPart* line = m_text.find(reference, &column);
  if (!line || line->length == 0) return;
  int line_start = reference - column;
  Word_scanner scanner{line->text, line->text};
  const char* before = line->text;
  for (;;) {
    before = scanner.position;
    int code = next_word_lexeme(scanner, false);
    // Stops at the first lexeme that ends at or after the column. In "foo bar", column 3 selects
    // "foo" and column 5 selects 4 to 7, with the caret at the end.
    if (scanner.position - line->text >= column || code == -1) break;
  }
  int caret = line_start + static_cast<int>(scanner.position - line->text);
  int anchor = line_start + static_cast<int>(before - line->text);
  int row = m_caret.row();
  m_caret.set_position(caret, row, 0);
  if (!m_caret.keeps_anchor()) m_caret.set_anchor(std::clamp(anchor, -1, last_position(m_text)));
  refresh_caret_position();
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
}

void Ascii_editor::place_caret_at_point(int x, int y, int flags) {
  // Supplies margins, scroll offsets and text measures when no viewer is attached.
  CEditViewer default_viewer;
  const CEditViewer& viewer = m_viewer ? *m_viewer : default_viewer;
  y -= viewer.GetTopMargin();
  // A point above the text area counts as the row before the first visible one. With first visible
  // row 10 and row height 16, y = 40 gives row 12 and y = -3 gives row 9.
  int row = (y >= 0 ? y / get_row_height() : -1) + viewer.GetFirstVisibleLine();
  if (row <= 0) row = 0;
  Ascii_editor_line_iterator it(this, true);
  const char* row_end = nullptr;
  const char* text = it.seek_row(row, &row_end);
  // A point below the text falls on the last row; the row number is limited to match.
  if (!text) text = it.last(&row_end);
  if (!text) return;
  int total = it.rows_mode() ? get_row_total() : m_text.line_count();
  row = std::min(row, total - 1);
  int length = it.row_length(false);
  int text_start = viewer.GetLeftMargin() - viewer.GetScrollOffsetX();
  int column = 0;
  // A point left of the text keeps column 0.
  if (x >= text_start) {
    // The first character whose right edge lies right of x; the caret goes after it.
    int low = 1;
    // One past the row length stands for "no such character" and is cut back to the length below.
    // With characters 8 wide, a row of 5, text starting at 0 and x = 20, the search ends at 3,
    // since 24 is the first right edge beyond 20.
    int high = length + 1;
    while (low < high) {
      int middle = low + (high - low) / 2;
      if (text_start + viewer.GetTextExtent(text, middle) > x) high = middle;
      else low = middle + 1;
    }
    column = std::min(low, length);
  }
  int row_start = m_text.line_start(it.line()) + it.row_start();
  m_caret.set_position(row_start + column, row, flags & caret_mask::extend);
  // A plain click does not scroll, but an extending one does, so dragging past the edge moves the
  // view along.
  if ((flags & caret_mask::extend) || (flags & 0x10000)) {
    if (m_viewer) m_viewer->EnsureCaretVisible();
  }
  notify_host(0);
}

void Ascii_editor::set_caret_offset(int offset) {
  caret_to(offset);
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
}

// Messages ---------------------------------------------------------------------

bool Ascii_editor::on_key_down(int key, int repeat, int mask) {
  // A subclass sees the key first and can consume it. The result tells the host whether the key
  // was handled.
  if (pre_key_down(key, repeat, mask)) return true;
  bool exactly_ctrl = mask == caret_mask::ctrl;
  bool shift = (mask & caret_mask::extend) != 0;
  bool ctrl = (mask & caret_mask::ctrl) != 0;
  bool alt = (mask & caret_mask::alt) != 0;
  switch (key) {
    case editor_key::back:
      if (alt) undo();
      else backspace(mask);
      return true;
    case editor_key::tab: insert_tab(mask); return true;
    case editor_key::enter: new_line(mask); return true;
    case editor_key::escape:
      g_assist_mask = 0;
      escape_key(mask);
      return true;
    case editor_key::space:
      if (!exactly_ctrl) return false;
      // Stored before the hook runs, so the hook can already read it through
      // remembered_assist_mask.
      g_assist_mask = mask;
      assist_key(0);
      return true;
    case editor_key::page_up: page_up(mask); return true;
    case editor_key::page_down: page_down(mask); return true;
    case editor_key::home: line_home(mask); return true;
    case editor_key::end: line_end(mask); return true;
    case editor_key::left: char_left(repeat, mask); return true;
    case editor_key::right: char_right(repeat, mask); return true;
    case editor_key::up: line_up(repeat, mask); return true;
    case editor_key::down: line_down(repeat, mask); return true;
    case editor_key::insert:
      // Insert without Shift or Ctrl does nothing, yet counts as handled.
      if (shift) paste();
      else if (ctrl) copy();
      return true;
    case editor_key::del:
      if (shift) cut();
      else delete_char(mask, true);
      return true;
    case 'A':
      if (!exactly_ctrl) return false;
      select_all();
      return true;
    case 'C':
      if (!exactly_ctrl) return false;
      copy();
      return true;
    case 'V':
      if (!exactly_ctrl) return false;
      paste();
      return true;
    case 'X':
      if (!exactly_ctrl) return false;
      cut();
      return true;
    case 'Z':
      // Ctrl+Alt is left to the host: on Windows it is also what AltGr reports, which types
      // characters on many keyboards.
      if (!ctrl || alt) return false;
      if (shift) redo();
      else undo();
      return true;
    case 'I':
      if (!exactly_ctrl) return false;
      start_incremental_search(true, false, true);
      return true;
    case 'F':
      if (!exactly_ctrl) return false;
      open_find_box(vq_string());
      return true;
    case 'G':
      if (!exactly_ctrl) return false;
      go_to_line_dialog();
      return true;
    case editor_key::f3:
      // With Ctrl the selection, or else the word at the caret, first becomes the search text;
      // without it the search goes on with the text already set.
      if (ctrl) {
        if (!m_caret.has_selection()) select_word_at_caret();
        search_text_from_selection();
      }
      start_incremental_search(false, true, !shift);
      return true;
    case editor_key::f8: f8_key(); return true;
    case editor_key::f12:
      // Shift is tested first, so Shift+Ctrl+F12 gives mode 2 and not 4.
      assist_key(shift ? 2 : ctrl ? 4 : 1);
      return true;
    case editor_key::apostrophe:
      if (!ctrl) return false;
      quote_key(mask);
      return true;
    default: return false;
  }
}

void Ascii_editor::on_char(int ch, int mask) {
  // Ctrl combinations are commands of on_key_down. With Alt as well the character is let through,
  // as AltGr produces it.
  if ((mask & caret_mask::ctrl) && !(mask & caret_mask::alt)) return;
  // Backspace, Tab and Enter arrive both as keys and as characters; on_key_down has acted on them,
  // and taking them here would apply them twice.
  if (ch == 8 || ch == 9 || ch == 13) return;
  if (ch == 27) {
    set_incremental_search(false, true, false, true);
    return;
  }
  before_char(ch);
  show_search_status();
  if (m_incremental_search) {
    std::string text(search_text().c_str());
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which characters above 127 can have.
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    set_search_text(vq_string(text));
    search_step(true);
    return;
  }
  if (!permitted()) return;
  type_char(static_cast<char>(ch), 0, true);
  begin_user_input();
  after_char(ch);
}

void Ascii_editor::on_lbutton_down(int, int x, int y) {
  end_assist();
  place_caret_at_point(x, y, 0);
  m_mouse_selecting = true;
}

void Ascii_editor::on_lbutton_up(int, int, int) { m_mouse_selecting = false; }

void Ascii_editor::on_lbutton_dblclk(int, int, int) {
  if (!on_double_click_word()) select_word_at_caret();
}

void Ascii_editor::on_mouse_move(int flags, int x, int y) {
  // The button bit is tested too: if the release went to another window, the flag is still set,
  // but moving the mouse back must not extend the selection.
  if (m_mouse_selecting && (flags & 1)) place_caret_at_point(x, y, caret_mask::extend);
}

void Ascii_editor::on_caret_timer() {
  if (m_viewer) m_viewer->OnCaretTimer();
}

// Drops the selection, unless the caret keeps its anchor, and ends drag and search. Pending text
// is not committed here.
void Ascii_editor::on_kill_focus() {
  end_assist();
  m_mouse_selecting = false;
  if (!m_caret.keeps_anchor()) m_caret.set_anchor(-1);
  set_incremental_search(false, true, false, true);
  if (m_viewer) m_viewer->Invalidate(1);
}
