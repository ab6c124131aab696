// Ascii_editor: incremental search and going to a row.
#include <algorithm>
#include <cctype>
#include <string>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_viewer.h"
#include "editor/text/line_iterator.h"

namespace {
// The text is one static for the whole program, not a member, so every Ascii_editor searches for
// the same text: what is set in one editor is what F3 looks for in another.
vq_string& shared_search_text() {
  static vq_string text;
  return text;
}

std::string lowered(const char* text, int n) {
  std::string out(text, static_cast<std::size_t>(n));
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char above 127 can become.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The lower case of every byte, looked up (a search folds each byte it passes).
const unsigned char* lower_table() {
  static const auto table = [] {
    struct Table {
      unsigned char to[256];
    } t{};
    // Filled once, on the first call, with the case rules of the C locale in force at that moment.
    for (int c = 0; c < 256; ++c) t.to[c] = static_cast<unsigned char>(std::tolower(c));
    return t;
  }();
  return table.to;
}

// The pattern must already be in lower case, since only the text is folded here. The caller must
// also guarantee pattern.size() readable bytes at text, as no length is tested.
bool folded_match(const char* text, const std::string& pattern, const unsigned char* lower) {
  for (std::size_t k = 0; k < pattern.size(); ++k)
    if (lower[static_cast<unsigned char>(text[k])] != static_cast<unsigned char>(pattern[k])) return false;
  return true;
}
}  // namespace

void Ascii_editor::set_search_text(const vq_string& text) { shared_search_text() = text; }
const vq_string& Ascii_editor::search_text() { return shared_search_text(); }

void Ascii_editor::show_search_status() {
  if (!m_viewer) return;
  const vq_string& text = search_text();
  if (m_incremental_search && text.GetLength() > 0) m_viewer->SetMessageText(("Incremental Search: " + std::string(text.c_str())).c_str());
  else m_viewer->SetMessageText("");
}

void Ascii_editor::set_incremental_search(bool on, bool reset_text, bool search_now, bool forward) {
  int start = m_caret.offset();
  // An anchor of -1 means no selection. With one, the search starts at its edge in the search
  // direction, so the match just selected is not found again: for 10 to 13, forward starts at 13
  // and backward at 10.
  if (m_caret.anchor() != -1) start = forward ? std::max(start, m_caret.anchor()) : std::min(start, m_caret.anchor());
  m_caret.set_search_start(start);
  bool was = m_incremental_search;
  m_incremental_search = on;
  if (on) {
    if (reset_text) set_search_text(vq_string());
    if (search_now) search_step(forward);
  } else if (!was) {
    // Turning off a search that was not on leaves the viewer's message alone; turning off one that
    // was on goes on to clear it.
    return;
  }
  show_search_status();
}

void Ascii_editor::search_text_from_selection() {
  // Emptied first, so each early return below leaves no search text rather than the old one.
  set_search_text(vq_string());
  if (!m_caret.has_selection()) return;
  int from = std::min(m_caret.offset(), m_caret.anchor());
  int to = std::max(m_caret.offset(), m_caret.anchor());
  Ascii_editor_line_iterator it(this, true);
  int column = 0;
  const char* row = it.seek(from, &column);
  // Only a selection inside one row is taken: 4 characters from column 5 need a row of at least 9.
  if (!row || column + (to - from) > it.row_length(false)) return;
  set_search_text(vq_string(lowered(row + column, to - from)));
}

// On a hit the match becomes the selection, with the anchor at its start and the caret at its end.
// Without one it returns false before touching the caret. It relies on the search start set
// earlier, for instance by set_incremental_search.
bool Ascii_editor::search_step(bool forward) {
  const vq_string& needle = search_text();
  int n = needle.GetLength();
  if (n == 0) return false;
  show_search_status();
  const std::string pattern = lowered(needle.c_str(), n);
  const unsigned char* lower = lower_table();
  Ascii_editor_line_iterator it(this, true);
  int start_column = 0;
  if (!it.seek(m_caret.search_start(), &start_column)) return false;
  int total = it.rows_mode() ? get_row_total() : m_text.line_count();
  int start_row = it.row_of_position(m_caret.search_start());
  // Searches one row's text in any case: forward the column of the first
  // hit from `from`, backward the end of the last hit that ends by `to`; -1 none.
  auto find_in = [&](const char* row, int length, int from, int to) -> int {
    if (forward) {
      // The bound keeps folded_match inside the row, so a match never runs over from one row to
      // the next.
      for (int i = from; i + n <= length; ++i)
        if (folded_match(row + i, pattern, lower)) return i;
      return -1;
    }
    // With n = 3 and to = 10 the first try is column 7, and a hit there returns 10. If to is less
    // than n the loop does not run.
    for (int i = to - n; i >= 0; --i)
      if (folded_match(row + i, pattern, lower)) return i + n;
    return -1;
  };
  int hit = -1;
  // row by row from the start row, round the end of the text and back to it
  const char* row = it.seek_row(start_row);
  // The bound is <=, giving total + 1 visits, because step 0 searches only part of the start row.
  // Of 3 rows, a forward search from row 1 visits 1, 2, 0 and then 1 again in full.
  for (int step = 0; step <= total && row; ++step) {
    int length = it.row_length(false);
    if (step == 0) hit = forward ? find_in(row, length, std::min(start_column, length), 0) : find_in(row, length, 0, std::min(start_column, length));
    else hit = find_in(row, length, 0, length);
    if (hit >= 0) break;
    row = forward ? it.next() : it.previous();
    if (!row) row = forward ? it.first() : it.last();
  }
  if (hit < 0) return false;
  int row_start = m_text.line_start(it.line()) + it.row_start();
  // A forward hit is the match's first column, a backward hit its end. With row_start 120 and n =
  // 3, forward hit 4 and backward hit 7 both give 124.
  int match_start = forward ? row_start + hit : row_start + hit - n;
  int match_end = match_start + n;
  // The caret is kept at or before the last character; the max gives 0 for an empty text.
  int last = std::max(0, m_text.size() - 1);
  m_caret.set_position(std::min(match_end, last), row_of_offset(std::min(match_end, last), false), 0);
  m_caret.set_anchor(std::clamp(match_start, -1, last));
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
  return true;
}

void Ascii_editor::go_to_row(int row) {
  row = std::max(row, 0);
  Ascii_editor_line_iterator it(this, true);
  int total = it.rows_mode() ? get_row_total() : m_text.line_count();
  // Rows count from 0, so the largest is total - 1; the inner max keeps the row at 0 when the
  // total is 0.
  row = std::min(row, std::max(total - 1, 0));
  if (!it.seek_row(row)) return;
  int offset = m_text.line_start(it.line()) + it.row_start();
  m_caret.set_position(offset, row, 0);
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
}

void Ascii_editor::set_current_line(int line, bool scroll) {
  // Every negative line is stored as -1, which means no marked line.
  m_marked_line = line < 0 ? -1 : line;
  if (scroll && m_marked_line >= 0) go_to_row(m_marked_line);
  if (m_viewer) m_viewer->Invalidate(0);
}

void Ascii_editor::go_to_line_dialog() {
  if (!m_viewer) return;
  int number = m_viewer->AskLineNumber(m_caret.row() + 1);
  if (number < 0) return;
  // The dialog counts from 1: 5 goes to row 4, and both 0 and 1 go to the first row. A negative
  // answer has already returned with the caret unmoved.
  go_to_row(number >= 2 ? number - 1 : 0);
}

void Ascii_editor::open_find_box(const vq_string& text) {
  if (get_current_input_editor()) end_active_user_input();
  // Remembered before select_word_at_caret below can change the selection, so that
  // on_search_closed can put back the caret and anchor from before the box opened.
  m_find_box_caret = m_caret.offset();
  m_find_box_anchor = m_caret.anchor();
  if (text.GetLength() > 0) {
    set_search_text(text);
  } else {
    if (!m_caret.has_selection()) select_word_at_caret();
    search_text_from_selection();
    vq_string trimmed = search_text();
    trimmed.Trim();
    set_search_text(trimmed);
  }
  if (m_viewer) m_viewer->OpenFindBox(this, search_text().c_str());
}

void Ascii_editor::on_search_closed(const vq_string& /*text*/, int flag) {
  const int caret = m_find_box_caret, anchor = m_find_box_anchor;
  // Reset on every close, whatever the flag, so a second close without a new open_find_box
  // restores nothing.
  m_find_box_caret = m_find_box_anchor = -1;
  if (flag != 1 || caret < 0) return;
  // Escape: back where the box was opened (the text may have changed since)
  const int last = std::max(0, m_text.size() - 1);
  // If the text has shrunk to 50 characters, a remembered caret of 80 becomes 49.
  const int offset = std::min(caret, last);
  m_caret.set_position(offset, row_of_offset(offset, false), 0);
  m_caret.set_anchor(anchor < 0 ? -1 : std::min(anchor, last));
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(0);
}

void Ascii_editor::on_search_text_changed(const vq_string& text) {
  set_search_text(text);
  if (m_viewer) search_step(true);
}

bool Ascii_editor::on_search_key(int key) {
  if (!m_viewer || key != editor_key::f3) return false;
  // Keeps the search text and searches at once, backward with Shift. The key counts as handled
  // even when nothing is found.
  set_incremental_search(true, false, true, !m_viewer->IsShiftDown());
  return true;
}
