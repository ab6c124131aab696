/*
 * Joins a line-based text, a caret and an optional viewer into one editor, and works out how long
 * lines wrap into rows. The map of row breaks holds a table of row start offsets for lines that
 * wrap; a line without a table is one row. Two values derive from that map, the row total and the
 * sorted list of wrapped lines, so whatever alters the map must recount the one and mark the other
 * stale. Caret places are found by line iterators over the text. The rest converts text and
 * offsets between the stored lines and flat strings.
 */
#include "editor/text/ascii_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "editor/text/edit_viewer.h"
#include "editor/text/line_iterator.h"
#include "editor/text/word_scanner.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/edit_workspace.h"

Ascii_editor::Ascii_editor() : m_text(nullptr), m_caret(&m_text) {
  m_text.set_editor(this);
  m_caret.set_editor(this);
  m_row_breaks.reserve(1001);
}

Ascii_editor::~Ascii_editor() {
  // A destroyed editor must not stay current: its text could be committed no more.
  if (get_current_input_editor() == this) set_current_input_editor(nullptr);
  m_text.free_undo_queue();
  m_row_breaks.clear();
}

// Creates the entry under this editor's name when the workspace has none yet, so even asking
// whether undo is empty can add one. Null only comes back without a workspace or when adding
// yields none.
SDocWorkspace* Ascii_editor::get_doc_workspace() const {
  if (!m_workspace) return nullptr;
  if (SDocWorkspace* entry = m_workspace->GetDocWorkspace(m_workspace_name)) return entry;
  return m_workspace->AddDocWorkspace(m_workspace_name);
}

bool Ascii_editor::is_undo_empty() const {
  SDocWorkspace* entry = get_doc_workspace();
  return !entry || entry->IsUndoQueueEmpty();
}

bool Ascii_editor::is_redo_empty() const {
  SDocWorkspace* entry = get_doc_workspace();
  return !entry || entry->IsRedoQueueEmpty();
}

bool Ascii_editor::wraps_rows() const { return m_viewer && m_viewer->IsWordWrap() && !m_single_line; }

// Null means that the line takes a single row, not that it is unknown. The pointer leads into the
// map, so it must not be kept across an update of the breaks.
const long_array* Ascii_editor::row_table(int line_index) const {
  auto found = m_row_breaks.find(line_index);
  return found == m_row_breaks.end() ? nullptr : &found->second;
}

const std::vector<Ascii_editor::Wrapped_line>& Ascii_editor::wrapped_lines() const {
  if (!m_wrapped_stale) return m_wrapped;
  m_wrapped.clear();
  for (const auto& [line, table] : m_row_breaks)
    if (line >= 0 && table.size() > 1) m_wrapped.push_back({static_cast<int>(line), static_cast<int>(table.size()), 0});
  // The running sum below is right only in line order, which the map does not promise.
  std::sort(m_wrapped.begin(), m_wrapped.end(), [](const Wrapped_line& a, const Wrapped_line& b) { return a.line < b.line; });
  int extra = 0;
  for (Wrapped_line& w : m_wrapped) {
    w.extra_before = extra;
    extra += w.rows - 1;
  }
  m_wrapped_stale = false;
  return m_wrapped;
}

int Ascii_editor::get_row_total() const noexcept { return m_row_breaks.empty() ? m_text.line_count() : m_row_total; }

void Ascii_editor::clear_row_breaks() {
  m_row_breaks.clear();
  m_wrapped_stale = true;
  m_row_total = m_text.line_count();
}

// Each line counts once and a wrapped one adds its further rows: 10 lines, one of them in 3 rows,
// make 12. Tables beyond the last line are left out.
void Ascii_editor::recount_rows() {
  int total = m_text.line_count();
  for (const auto& [line, table] : m_row_breaks)
    if (line < m_text.line_count() && table.size() > 1) total += static_cast<int>(table.size()) - 1;
  m_row_total = total;
}

int Ascii_editor::row_count() const { return wraps_rows() ? get_row_total() : m_text.line_count(); }

namespace {
// The rows of one line of a text area `width` pixels wide: the offsets at
// which they start, or nothing when the line fits.
long_array line_rows(const CEditViewer& viewer, const char* text, int length, int width) {
  long_array rows;
  if (viewer.GetTextExtent(text, length) <= width) return rows;
  rows.push_back(0);
  Word_scanner scanner;
  Word_cursor cursor(scanner);
  // The scanner reads up to a NUL: the line's text alone.
  std::string line(text, static_cast<std::size_t>(length));
  cursor.set_text(line.c_str());
  const char* base = line.c_str();
  int row_start = 0;
  int lexeme_start = 0;
  // Takes row_start by reference, so after a break the same call measures from the new row's
  // start.
  auto width_to = [&](int end) { return viewer.GetTextExtent(base + row_start, end - row_start); };
  for (;;) {
    int code = cursor.next();
    int lexeme_end = static_cast<int>(cursor.end() - base);
    if (lexeme_end > lexeme_start) {
      // Blanks never cause a break; they may run past the right edge, and the next word starts the
      // new row.
      bool fits = code == lex::blanks || width_to(lexeme_end) <= width;
      if (!fits && lexeme_start > row_start) {
        // The whole lexeme moves to a new row, then is measured again because it may be too wide
        // even alone.
        row_start = lexeme_start;
        rows.push_back(row_start);
        fits = width_to(lexeme_end) <= width;
      }
      // A lexeme wider than a row is cut into rows of its longest prefixes.
      while (!fits && lexeme_end - row_start > 1) {
        // At least one character is kept, so the loop advances even in an area narrower than a
        // character. With characters 10 pixels wide and a width of 35, a lexeme of 8 at the line's
        // start gives rows at 0, 3 and 6.
        int keep = 1;
        while (row_start + keep + 1 < lexeme_end && viewer.GetTextExtent(base + row_start, keep + 1) < width) ++keep;
        row_start += keep;
        rows.push_back(row_start);
        fits = width_to(lexeme_end) <= width;
      }
      lexeme_start = lexeme_end;
    }
    if (code == -1 || lexeme_end >= length) break;
  }
  // Only the initial 0 is left when nothing but trailing blanks overflowed: the line then counts
  // as unwrapped.
  if (rows.size() < 2) rows.clear();
  return rows;
}
}  // namespace

int Ascii_editor::update_row_breaks(int kind, int first, int last) {
  m_wrapped_stale = true;
  if (!wraps_rows()) {
    if (!m_row_breaks.empty()) clear_row_breaks();
    return 0;
  }
  const CEditViewer& viewer = *m_viewer;
  Edit_rect view = viewer.GetViewRect();
  int width = view.right - view.left - viewer.GetLeftMargin() - viewer.GetRightMargin();
  int count = m_text.line_count();
  if (first == -1) first = 0;
  if (last == -1) last = count - 1;
  first = std::max(first, 0);
  last = std::max(last, first);
  auto shift = [&](int after, int by) {
    // Moved tables are collected before any is put back, so none is shifted twice or overwrites
    // one still waiting to move.
    std::vector<std::pair<long, long_array>> moved;
    for (auto it = m_row_breaks.begin(); it != m_row_breaks.end();) {
      if (it->first > after) {
        moved.emplace_back(it->first + by, std::move(it->second));
        it = m_row_breaks.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [line, rows] : moved) m_row_breaks[line] = std::move(rows);
  };
  if (kind == 2 && first != last) shift(first, last - first);
  bool changed = false;
  for (int line = first; line <= last; ++line) changed |= m_row_breaks.erase(line) > 0;
  const SEditTextPart* part = m_text.line_at(first);
  for (int line = first; line <= last && part && line < count + (kind == 1 ? last - first : 0); ++line, part = part->next) {
    long_array rows = line_rows(viewer, part->text, part->length, width);
    if (!rows.empty()) {
      m_row_breaks[line] = std::move(rows);
      changed = true;
    }
  }
  if (kind == 1 && first != last) shift(last, -(last - first));
  // One line that had no table and got none leaves the total as it was; a total of 0 still forces
  // a count.
  if (first == last && !changed && m_row_total != 0) return m_row_total;
  recount_rows();
  return m_row_total;
}

void Ascii_editor::ensure_line_layout() {
  clear_row_breaks();
  if (wraps_rows()) update_row_breaks(0, -1, -1);
}

bool Ascii_editor::on_command(int id) {
  if (id != wrap_lines_command) return false;
  if (m_viewer) m_viewer->SetWordWrap(!m_viewer->IsWordWrap());
  // The breaks come first, since the caret's position and the scrolling that follow depend on the
  // rows.
  ensure_line_layout();
  refresh_caret_position();
  if (m_viewer) m_viewer->EnsureCaretVisible();
  notify_host(1);
  return true;
}

int Ascii_editor::line_of_position(int position) const {
  Ascii_editor_line_iterator it(this, false);
  return it.line_of_position(position);
}

int Ascii_editor::get_row_height() const {
  return m_viewer ? m_viewer->GetCharHeight() + m_viewer->GetLineSpacing() : 16;
}

// An offset at a wrap is both the end of one row and the start of the next; at_row_end picks the
// earlier row.
int Ascii_editor::row_of_offset(int offset, bool at_row_end) const {
  Ascii_editor_line_iterator it(this, true);
  int row = it.row_of_position(offset);
  if (at_row_end && row > 0) {
    int column = 0;
    it.seek(offset, &column);
    if (column == 0 && it.row() > 0) --row;
  }
  return row;
}

int Ascii_editor::caret_row(Ascii_editor_line_iterator*, bool at_row_end) const {
  return row_of_offset(m_caret.offset(), at_row_end);
}

// The point is relative to the view: with rows 16 high, row 12 and first visible row 10 give y =
// 32, and a caret above the view gets a negative y. An iterator passed in is left at the caret's
// row.
void Ascii_editor::get_caret_point(int& x, int& y, Ascii_editor_line_iterator* given, bool at_row_end) const {
  Ascii_editor_line_iterator own(this, true);
  Ascii_editor_line_iterator& it = given ? *given : own;
  int column = 0;
  const char* row = it.seek(m_caret.offset(), &column);
  if (at_row_end && row && column == 0 && it.row() > 0) {
    row = it.previous();
    column = it.row_length(false);
  }
  CEditViewer default_viewer;
  const CEditViewer& viewer = m_viewer ? *m_viewer : default_viewer;
  x = row ? viewer.GetTextExtent(row, std::min(column, it.row_length(false))) - viewer.GetScrollOffsetX() : 0;
  y = (caret_row(&it, at_row_end) - viewer.GetFirstVisibleLine()) * get_row_height();
}

void Ascii_editor::report_caret(int offset, int anchor, int row, int x, int y) {
  if (m_viewer) m_viewer->PublishEditState(offset, anchor, row, x, y);
}

std::string Ascii_editor::get_text_bytes() const {
  std::string text;
  text.reserve(static_cast<std::size_t>(m_text.size()));
  for (const SEditTextPart* line = m_text.first_line(); line; line = line->next) {
    if (line != m_text.first_line()) text += '\n';
    text.append(line->text, static_cast<std::size_t>(line->length));
  }
  return text;
}

vq_string Ascii_editor::get_text() const {
  std::string text = get_text_bytes();
  return vq_string(text.data(), static_cast<int>(text.size()));
}

// The block comes from malloc, so the caller must release it with free.
char* Ascii_editor::get_text_copy(int* length) const {
  std::string text;
  for (const SEditTextPart* line = m_text.first_line(); line; line = line->next) {
    text.append(line->text, static_cast<std::size_t>(line->length));
    if (line->has_line_end()) text += '\n';
  }
  // The terminating NUL takes the place of a final LF only: a last line
  // without a line end keeps its last character.
  if (!text.empty() && text.back() == '\n' && m_text.last_line()->has_line_end()) text.pop_back();
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  if (length) *length = m_text.length(true);
  return copy;
}

vq_string Ascii_editor::get_selected_text() const {
  // An anchor of -1 means no selection; otherwise the anchor may lie on either side of the caret.
  if (m_caret.anchor() == -1) return vq_string();
  int from = std::min(m_caret.offset(), m_caret.anchor());
  int to = std::min(std::max(m_caret.offset(), m_caret.anchor()), std::max(0, m_text.size() - 1));
  std::string text = m_text.range_text(from, to);
  return vq_string(text.data(), static_cast<int>(text.size()));
}

// External offsets count a line end as two characters, internal ones as one. With lines "ab" and
// "cd", external 4 (before "c") becomes 3; external 3, inside the line end, also becomes 3. An
// offset past the end gives the internal end.
int Ascii_editor::external_to_internal_offset(int offset) const {
  if (m_text.is_empty()) return 0;
  int internal = 0;
  int external = 0;
  for (const SEditTextPart* line = m_text.first_line(); line; line = line->next) {
    int text = line->length;
    if (external + text >= offset) return internal + (offset - external);
    internal += text;
    external += text;
    if (line->has_line_end()) {
      if (external + 2 > offset) return internal + (offset > external ? 1 : 0);
      internal += 1;
      external += 2;
    }
  }
  return internal;
}

// A negative count means that the text ends at its NUL. A single-line editor takes only what
// precedes the first LF. While the text is empty the offset is not used.
int Ascii_editor::insert_text(const char* text, int offset, int count) {
  if (!text) return 0;
  std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  if (m_single_line) {
    const void* line_end = std::memchr(text, '\n', n);
    if (line_end) n = static_cast<std::size_t>(static_cast<const char*>(line_end) - text);
  }
  if (m_text.is_empty()) {
    std::size_t start = 0;
    int position = 0;
    std::string line;
    // line by line: each ends at an LF or at the end, CRs dropped
    for (;;) {
      const void* found = std::memchr(text + start, '\n', n - start);
      const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : n;
      // A final LF adds no further empty line: "a\n" inserts one line. Input of length 0 still
      // inserts one empty line.
      if (!found && end == start && start == n && n != 0) break;
      line.assign(text + start, end - start);
      if (line.find('\r') != std::string::npos) std::erase(line, '\r');
      m_text.insert_line(line.data(), static_cast<int>(line.size()), position);
      position = m_text.size();
      if (!found) break;
      start = end + 1;
    }
    return m_text.length(false);
  }
  return m_text.insert_text(text, static_cast<int>(n), offset);
}
