// Ascii_editor_line_iterator: walks an editor's text by lines or, with word
// wrap on, by display rows. Text results point into the line's own block (the
// first character of the row) and stay valid until the text changes; the
// row-end output is null when the row runs to the end of its line, else the
// first character of the next row of the same line.
#pragma once

#include "platform/zoZE010/maps.h"

class Ascii_editor;
struct SEditTextPart;

class Ascii_editor_line_iterator {
public:
  Ascii_editor_line_iterator(const Ascii_editor* editor, bool want_rows) noexcept;

  [[nodiscard]] const Ascii_editor* editor() const noexcept { return m_editor; }
  [[nodiscard]] bool rows_mode() const noexcept { return m_rows; }
  [[nodiscard]] int line_count() const noexcept;

  const char* first(const char** row_end = nullptr) noexcept;
  const char* last(const char** row_end = nullptr) noexcept;
  const char* next(const char** row_end = nullptr) noexcept;
  const char* previous(const char** row_end = nullptr) noexcept;
  const char* current(const char** row_end = nullptr) const noexcept;
  const char* seek(int position, int* column = nullptr, const char** row_end = nullptr) noexcept;
  const char* seek_caret_line(int* column = nullptr, const char** row_end = nullptr) noexcept;
  const char* seek_row(int row, const char** row_end = nullptr) noexcept;
  bool seek_position(int row, int* line_index, int* rows, int* first_row_mark) noexcept;

  [[nodiscard]] int row_length(bool with_line_end) const noexcept;
  [[nodiscard]] unsigned line_flags() const noexcept;
  [[nodiscard]] int line_of_position(int position) const noexcept;
  [[nodiscard]] int row_of_position(int position) const noexcept;
  [[nodiscard]] int rows_of_line(int line_index) const noexcept;
  [[nodiscard]] int row_in_line(int line_index, int column) const noexcept;

  [[nodiscard]] SEditTextPart* line() const noexcept { return m_line; }
  [[nodiscard]] int line_index() const noexcept { return m_line_index; }
  [[nodiscard]] int row() const noexcept { return m_row; }
  // Column of the current row's start within its line.
  [[nodiscard]] int row_start() const noexcept;
  [[nodiscard]] bool is_first_row() const noexcept;
  [[nodiscard]] bool is_last_row() const noexcept;

private:
  void enter(SEditTextPart* line, int index, bool at_last_row) noexcept;
  const char* row_text(const char** row_end) const noexcept;
  [[nodiscard]] const long_array* table_of(int line_index) const noexcept;

  const Ascii_editor* m_editor;
  SEditTextPart* m_line = nullptr;
  bool m_rows;
  int m_line_index = 0;
  int m_row = 0;
  const long_array* m_table = nullptr;
};
