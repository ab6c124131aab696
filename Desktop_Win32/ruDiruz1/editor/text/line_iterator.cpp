#include "editor/text/line_iterator.h"

#include "editor/text/ascii_editor.h"

#include <algorithm>
#include <vector>

Ascii_editor_line_iterator::Ascii_editor_line_iterator(const Ascii_editor* editor, bool want_rows) noexcept
    : m_editor(editor), m_rows(want_rows && editor && editor->wraps_rows()) {}

const long_array* Ascii_editor_line_iterator::table_of(int line_index) const noexcept {
  if (!m_rows) return nullptr;
  const long_array* table = m_editor->row_table(line_index);
  return table && table->size() > 1 ? table : nullptr;
}

int Ascii_editor_line_iterator::line_count() const noexcept {
  return m_rows ? m_editor->get_row_total() : m_editor->get_text_buffer().line_count();
}

void Ascii_editor_line_iterator::enter(SEditTextPart* line, int index, bool at_last_row) noexcept {
  m_line = line;
  m_line_index = index;
  m_table = line ? table_of(index) : nullptr;
  m_row = at_last_row && m_table ? static_cast<int>(m_table->size()) - 1 : 0;
}

int Ascii_editor_line_iterator::row_start() const noexcept {
  return m_table && m_row > 0 ? static_cast<int>((*m_table)[static_cast<std::size_t>(m_row)]) : 0;
}

bool Ascii_editor_line_iterator::is_first_row() const noexcept { return m_line && !m_line->previous && m_row == 0; }

bool Ascii_editor_line_iterator::is_last_row() const noexcept {
  return m_line && !m_line->next && (!m_table || m_row == static_cast<int>(m_table->size()) - 1);
}

const char* Ascii_editor_line_iterator::row_text(const char** row_end) const noexcept {
  if (row_end) *row_end = nullptr;
  if (!m_line) return nullptr;
  if (row_end && m_table && m_row + 1 < static_cast<int>(m_table->size()))
    *row_end = m_line->text + (*m_table)[static_cast<std::size_t>(m_row) + 1];
  return m_line->text + row_start();
}

const char* Ascii_editor_line_iterator::first(const char** row_end) noexcept {
  enter(m_editor->get_text_buffer().first_line(), 0, false);
  return row_text(row_end);
}

const char* Ascii_editor_line_iterator::last(const char** row_end) noexcept {
  const Edit_text_buffer& buffer = m_editor->get_text_buffer();
  enter(buffer.last_line(), buffer.line_count() - 1, true);
  return row_text(row_end);
}

const char* Ascii_editor_line_iterator::next(const char** row_end) noexcept {
  if (!m_line) return row_text(row_end);
  if (m_table && m_row + 1 < static_cast<int>(m_table->size())) ++m_row;
  else enter(m_line->next, m_line_index + 1, false);
  return row_text(row_end);
}

const char* Ascii_editor_line_iterator::previous(const char** row_end) noexcept {
  if (!m_line) return row_text(row_end);
  if (m_table && m_row > 0) --m_row;
  else enter(m_line->previous, m_line_index - 1, true);
  return row_text(row_end);
}

const char* Ascii_editor_line_iterator::current(const char** row_end) const noexcept { return row_text(row_end); }

const char* Ascii_editor_line_iterator::seek(int position, int* column, const char** row_end) noexcept {
  int col = 0;
  int index = 0;
  SEditTextPart* line = m_editor->get_text_buffer().find(position, &col, &index);
  enter(line, index, false);
  if (m_table) {
    int row = static_cast<int>(m_table->size()) - 1;
    while (row > 0 && (*m_table)[static_cast<std::size_t>(row)] > col) --row;
    m_row = row;
    col -= row_start();
  }
  if (column) *column = col;
  return row_text(row_end);
}

const char* Ascii_editor_line_iterator::seek_caret_line(int* column, const char** row_end) noexcept {
  return seek(m_editor->get_caret().offset(), column, row_end);
}

namespace {

// The rows the wrapped lines before line `index` add.
int extra_rows_before(const std::vector<Ascii_editor::Wrapped_line>& wrapped, int index) noexcept {
  auto it = std::lower_bound(wrapped.begin(), wrapped.end(), index,
                             [](const Ascii_editor::Wrapped_line& w, int line) { return w.line < line; });
  if (it != wrapped.end()) return it->extra_before;
  return wrapped.empty() ? 0 : wrapped.back().extra_before + wrapped.back().rows - 1;
}

// The line that holds row `row` (the last line for a row past the text)
// and the first row of that line.
void line_of_row(const std::vector<Ascii_editor::Wrapped_line>& wrapped, int row, int line_count, int& line,
                 int& first_row) noexcept {
  // the last wrapped line that starts at or before the row
  auto after = std::upper_bound(wrapped.begin(), wrapped.end(), row, [](int r, const Ascii_editor::Wrapped_line& w) {
    return r < w.line + w.extra_before;
  });
  int extra = 0;
  if (after != wrapped.begin()) {
    const Ascii_editor::Wrapped_line& w = *(after - 1);
    const int start = w.line + w.extra_before;
    if (row < start + w.rows) {
      line = w.line;
      first_row = start;
      if (line < line_count) return;
    }
    extra = w.extra_before + w.rows - 1;
  }
  line = row - extra;
  if (line >= line_count) line = line_count - 1;
  first_row = line + extra_rows_before(wrapped, line);
}

}  // namespace

const char* Ascii_editor_line_iterator::seek_row(int row, const char** row_end) noexcept {
  if (row < 0) {
    enter(nullptr, 0, false);
    return nullptr;
  }
  const Edit_text_buffer& buffer = m_editor->get_text_buffer();
  if (!m_rows) {
    SEditTextPart* line = buffer.line_at(row);
    enter(line, line ? std::min(row, buffer.line_count() - 1) : 0, false);
    return row_text(row_end);
  }
  if (buffer.is_empty()) {
    enter(nullptr, 0, false);
    return nullptr;
  }
  int index = 0, first_row = 0;
  line_of_row(m_editor->wrapped_lines(), row, buffer.line_count(), index, first_row);
  enter(buffer.line_at(index), index, false);
  if (m_table) m_row = std::min(row - first_row, static_cast<int>(m_table->size()) - 1);
  return row_text(row_end);
}

bool Ascii_editor_line_iterator::seek_position(int row, int* line_index, int* rows, int* first_row_mark) noexcept {
  if (!m_editor || row < 0 || m_editor->get_text_buffer().is_empty()) return false;
  if (!m_rows) {
    *line_index = row;
    *rows = 1;
    *first_row_mark = 0;
    return true;
  }
  int index = 0, start = 0;
  line_of_row(m_editor->wrapped_lines(), row, m_editor->get_text_buffer().line_count(), index, start);
  const int line_rows = rows_of_line(index);
  const int sum = start + line_rows;  // the rows up to and including the line
  *line_index = index;
  *rows = line_rows;
  *first_row_mark = row == start ? 0 : row - sum;
  return true;
}

int Ascii_editor_line_iterator::row_length(bool with_line_end) const noexcept {
  if (!m_line) return 0;
  int end_bit = with_line_end && m_line->has_line_end() ? 1 : 0;
  if (!m_table) return m_line->length + end_bit;
  auto r = static_cast<std::size_t>(m_row);
  if (r + 1 < m_table->size()) return static_cast<int>((*m_table)[r + 1] - (*m_table)[r]);
  return m_line->length - static_cast<int>((*m_table)[r]) + end_bit;
}

unsigned Ascii_editor_line_iterator::line_flags() const noexcept { return m_line ? m_line->flags : 0; }

int Ascii_editor_line_iterator::line_of_position(int position) const noexcept {
  const Edit_text_buffer& buffer = m_editor->get_text_buffer();
  if (buffer.is_empty() || position < 0) return -1;
  int index = 0;
  buffer.find(position, nullptr, &index);
  return index;
}

int Ascii_editor_line_iterator::row_of_position(int position) const noexcept {
  const Edit_text_buffer& buffer = m_editor->get_text_buffer();
  if (buffer.is_empty() || position < 0) return -1;
  int column = 0;
  int index = 0;
  buffer.find(position, &column, &index);
  if (!m_rows) return index;
  return index + extra_rows_before(m_editor->wrapped_lines(), index) + row_in_line(index, column);
}

int Ascii_editor_line_iterator::rows_of_line(int line_index) const noexcept {
  if (line_index < 0 || line_index >= m_editor->get_text_buffer().line_count()) return 0;
  const long_array* table = table_of(line_index);
  return table ? static_cast<int>(table->size()) : 1;
}

int Ascii_editor_line_iterator::row_in_line(int line_index, int column) const noexcept {
  if (line_index < 0 || line_index >= m_editor->get_text_buffer().line_count()) return -1;
  const long_array* table = table_of(line_index);
  if (!table) return 0;
  int row = static_cast<int>(table->size()) - 1;
  while (row > 0 && (*table)[static_cast<std::size_t>(row)] > column) --row;
  return row;
}
