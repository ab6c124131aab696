/*
 * Keeps the caret's offset, row, column and pixel point in step while it moves through text laid
 * out in rows, together with the selection's anchor. The offset leads: a move changes it first,
 * then derives the row and point from it through a line iterator and reports the result to the
 * editor. The column is the one the caret wants to stand in, so vertical moves read it but don't
 * change it. A flag tells the end of a row from the start of the next where both have the same
 * offset.
 */
#include "editor/text/edit_caret.h"

#include <algorithm>
#include <optional>

#include "editor/text/ascii_editor.h"
#include "editor/text/edit_viewer.h"
#include "editor/text/line_iterator.h"

namespace {
// The caller's iterator, or one over the editor in rows mode for the call.
class Iterator_for_call {
public:
  Iterator_for_call(const Ascii_editor* editor, Ascii_editor_line_iterator* given) {
    // The local iterator is built just when none was given, and m_it then points into this object,
    // so it must not be copied.
    if (given) m_it = given;
    else m_it = &m_own.emplace(editor, true);
  }
  Ascii_editor_line_iterator& operator*() const noexcept { return *m_it; }
  Ascii_editor_line_iterator* operator->() const noexcept { return m_it; }

private:
  std::optional<Ascii_editor_line_iterator> m_own;
  Ascii_editor_line_iterator* m_it;
};

// The caret stands on a character, at most the final line end: a size of 10 gives 9, sizes 0 and 1
// give 0.
int last_position(const Edit_text_buffer& buffer) noexcept { return buffer.size() <= 1 ? 0 : buffer.size() - 1; }
}  // namespace

// Must run before the offset changes, since a new selection is anchored at the old one. Extending
// from 5 to 6 and then 7 keeps the anchor at 5; a move without extend drops it.
void Edit_caret::apply_anchor_rule(int mask) noexcept {
  if (mask & caret_mask::extend) {
    if (m_anchor == -1) m_anchor = m_offset;
  } else {
    m_anchor = -1;
  }
}

int Edit_caret::report() {
  m_editor->report_caret(m_offset, m_anchor, m_row, m_x, m_y);
  return m_offset;
}

void Edit_caret::caret_point(Ascii_editor_line_iterator& it, bool at_row_end) {
  m_editor->get_caret_point(m_x, m_y, &it, at_row_end);
}

int Edit_caret::line_of_position(int position, Ascii_editor_line_iterator* given) const {
  Iterator_for_call it(m_editor, given);
  return it->line_of_position(position);
}

const char* Edit_caret::text_at_caret(Ascii_editor_line_iterator* given) const {
  Iterator_for_call it(m_editor, given);
  int column = 0;
  const char* row = it->seek(m_offset, &column);
  return row ? row + column : nullptr;
}

// The caret may stand before or after the anchor, so the larger offset is the end.
const char* Edit_caret::selection_end_text(Ascii_editor_line_iterator* given) const {
  if (m_anchor == -1) return nullptr;
  Iterator_for_call it(m_editor, given);
  int column = 0;
  const char* row = it->seek(std::max(m_offset, m_anchor), &column);
  return row ? row + column : nullptr;
}

const char* Edit_caret::row_text(Ascii_editor_line_iterator* given) const {
  Iterator_for_call it(m_editor, given);
  return it->seek(m_offset);
}

int Edit_caret::column_of() const {
  Ascii_editor_line_iterator it(m_editor, true);
  int column = 0;
  return it.seek(m_offset, &column) ? column : 0;
}

// Returns 0 when the position isn't found, 2 for the first place in a row, 4 for the last and 3
// between. In a row of length 1 the first test wins and gives 2.
int Edit_caret::classify_position(int position, Ascii_editor_line_iterator* given) const {
  Iterator_for_call it(m_editor, given);
  int column = 0;
  if (!it->seek(position, &column)) return 0;
  if (column == 0) return 2;
  if (column == it->row_length(true) - 1) return 4;
  return 3;
}

// Leaves m_column alone, which lets move_up() and move_down() call it at every row without losing
// the wanted column.
void Edit_caret::update_row(Ascii_editor_line_iterator* given, bool at_row_end) {
  Iterator_for_call it(m_editor, given);
  m_row = m_editor->caret_row(&*it, at_row_end);
  caret_point(*it, at_row_end);
  report();
}

void Edit_caret::update_column(Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  int sum = 0;
  for (const char* row = it->first(); row; row = it->next()) {
    int length = it->row_length(true);
    // Strictly greater, so an offset equal to the sum belongs to the next row. With rows of 6 and
    // 4, offset 6 is column 0 and offset 7 is column 1 of the second.
    if (sum + length > m_offset) break;
    sum += length;
  }
  m_column = m_offset - sum;
  report();
}

int Edit_caret::move_right(int count, int mask, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  m_at_row_end = false;
  apply_anchor_rule(mask);
  int last = last_position(*m_buffer);
  // The anchor rule has run by now, so a plain move at the end of the text still drops the
  // selection.
  if (!it->seek(m_offset) || m_offset >= m_buffer->size() - 1) return m_offset;
  // Moving 3 from offset 8 in a buffer of 10 stops at 9.
  m_offset = std::min(m_offset + count, last);
  update_row(&*it, false);
  // A sideways move sets a new wanted column for later vertical moves.
  update_column(&*it);
  caret_point(*it, false);
  if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
  return report();
}

void Edit_caret::move_left(int count, int mask, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  m_at_row_end = false;
  apply_anchor_rule(mask);
  if (!it->seek(m_offset) || m_offset == 0) return;
  m_offset = std::max(m_offset - count, 0);
  update_row(&*it, false);
  update_column(&*it);
  caret_point(*it, false);
  if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
  report();
}

void Edit_caret::move_up(int count, int mask, bool redraw, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  apply_anchor_rule(mask);
  m_at_row_end = false;
  for (int i = 0; i < count; ++i) {
    int column = 0;
    if (!it->seek(m_offset, &column) || it->is_first_row()) break;
    SEditTextPart* line = it->line();
    int row = it->row();
    // Lands on the last place of the row above. From offset 14 in column 4 that is 9.
    m_offset -= column + 1;
    int column2 = 0;
    it->seek(m_offset, &column2);
    // Steps back to the wanted column if the row is long enough. If 9 is column 6 there and 4 is
    // wanted, the offset becomes 7; in a shorter row the caret stays on the last place.
    if ((it->line() != line || it->row() != row) && m_column < column2) m_offset -= column2 - m_column;
    update_row(&*it, false);
    if (redraw) {
      caret_point(*it, false);
      if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
    }
  }
  report();
}

void Edit_caret::move_down(int count, int mask, bool redraw, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  apply_anchor_rule(mask);
  m_at_row_end = false;
  for (int i = 0; i < count; ++i) {
    int column = 0;
    if (!it->seek(m_offset, &column) || it->is_last_row()) break;
    SEditTextPart* line = it->line();
    int row = it->row();
    // The full length less the column leads to the start of the next row.
    m_offset += it->row_length(true) - column;
    it->seek(m_offset);
    // With column 4 wanted and a next row of length 3, 2 is added, which is that row's last place.
    if (it->line() != line || it->row() != row) m_offset += std::min(m_column, std::max(0, it->row_length(true) - 1));
    update_row(&*it, false);
    if (redraw) {
      caret_point(*it, false);
      if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
    }
  }
  report();
}

// Gives the viewer's page size, but no more than the number of rows; without a viewer or a
// positive page size it gives all rows.
void Edit_caret::page_lines(int& rows) const {
  rows = m_editor->row_count();
  if (CEditViewer* viewer = m_editor->get_viewer()) {
    int page = viewer->GetPageLines(viewer->GetViewRect());
    if (page > 0 && page < rows) rows = page;
  }
}

void Edit_caret::page_up(int mask) {
  draw(false);
  int rows = 0;
  page_lines(rows);
  // Redrawing is off for the single steps, so the caret is drawn once, at its final place.
  move_up(rows, mask, false);
  draw(true);
}

void Edit_caret::page_down(int mask) {
  draw(false);
  int rows = 0;
  page_lines(rows);
  move_down(rows, mask, false);
  draw(true);
}

void Edit_caret::home(int mask, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  apply_anchor_rule(mask);
  int column = 0;
  const char* found = it->seek(m_offset, &column);
  // At a row's end the offset already belongs to the next row, in column 0. Stepping back and
  // taking that row's whole length as the column makes the subtraction below reach its start:
  // offset 20 after a first row of 20 goes to 0.
  if (m_at_row_end && found) {
    const char* row_end = nullptr;
    if (it->previous(&row_end) && row_end) column = it->row_length(true);
  }
  m_at_row_end = false;
  if (found) {
    if (mask & caret_mask::ctrl) {
      m_offset = 0;
      m_row = 0;
    } else {
      m_offset -= column;
    }
  }
  update_row(&*it, false);
  caret_point(*it, false);
  if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
  m_column = 0;
  report();
}

void Edit_caret::end(int mask, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  apply_anchor_rule(mask);
  // A repeated call must stop here, because seeking the offset would find the next row and move to
  // the end of that one.
  if (m_at_row_end) {
    report();
    return;
  }
  int column = 0;
  const char* row_end = nullptr;
  bool found = it->seek(m_offset, &column, &row_end) != nullptr;
  if (found) {
    if (mask & caret_mask::ctrl) {
      m_offset = last_position(*m_buffer);
      // Rows and lines are counted differently, so the total has to match the iterator's mode.
      int total = it->rows_mode() ? m_editor->get_row_total() : m_buffer->line_count();
      m_row = total <= 1 ? 0 : total - 1;
    } else {
      m_offset += it->row_length(false) - column;
    }
  }
  if (found && !(mask & caret_mask::ctrl) && row_end) m_at_row_end = true;
  update_row(&*it, m_at_row_end);
  caret_point(*it, m_at_row_end);
  if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(1);
  if (mask & caret_mask::ctrl) {
    m_at_row_end = false;
    update_column(&*it);
  } else {
    // One less when the offset belongs to the next row, so that the length is read from the row
    // the caret is shown in.
    it->seek(m_offset - (m_at_row_end ? 1 : 0));
    m_column = it->row_length(false);
  }
  report();
}

// Takes the row as given and doesn't derive it from the offset, so the caller must pass a matching
// pair.
void Edit_caret::set_position(int offset, int row, int mask, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  m_at_row_end = false;
  apply_anchor_rule(mask);
  m_offset = offset;
  m_row = row;
  update_column(&*it);
  if (!(mask & caret_mask::extend)) m_anchor = -1;
  caret_point(*it, false);
  report();
}

void Edit_caret::draw(bool show, Ascii_editor_line_iterator* given) {
  Iterator_for_call it(m_editor, given);
  // The point is worked out again first, as the offset may have changed without a redraw.
  caret_point(*it, m_at_row_end);
  if (CEditViewer* viewer = m_editor->get_viewer()) viewer->DrawCaret(show ? 1 : 2);
}

void Edit_caret::reset() noexcept {
  m_anchor = -1;
  m_offset = m_column = m_x = m_y = m_row = 0;
  m_at_row_end = false;
}

// Brings the caret back into a buffer that may have shrunk. A bad offset resets everything, while
// an anchor past the end just ends the selection: with size 10, an anchor of 10 is dropped and 9
// is kept.
void Edit_caret::validate() noexcept {
  // The last valid offset is size - 1 (the final line end).
  if (!(m_offset >= 0 && m_offset < m_buffer->size() && m_buffer->size() > 1)) reset();
  if (m_anchor >= m_buffer->size()) m_anchor = -1;
  m_at_row_end = false;
}
