// The data-entry side of a data grid: its current cell in data coordinates,
// the selected rows and the moves between cells, and the column record's
// test of a source expression that names one attribute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sheet_grid {

class Data_grid_cells {
public:
  void set_size(int columns, int rows) {
    m_columns = columns < 0 ? 0 : columns;
    m_rows = rows < 0 ? 0 : rows;
  }
  [[nodiscard]] int column() const noexcept { return m_column; }
  [[nodiscard]] int row() const noexcept { return m_row; }
  [[nodiscard]] const std::vector<int>& selected_rows() const noexcept { return m_selected; }
  void set_multi_selection(bool on) noexcept { m_multi = on; }

  // With multi-selection and Ctrl a row is toggled in the selection (the
  // only selected row stays) and the current cell keeps; else the row alone
  // is selected and becomes current.
  void set_current_cell(int column, int row, bool ctrl);
  // The current cell alone; the selection keeps.
  void place(int column, int row) noexcept {
    m_column = column;
    m_row = row;
  }
  // Enter and Right: the next column, then the next row's first; the last
  // cell stays. Left: the mirror. Up and Down: one row, within the rows.
  void move_next(bool ctrl = false);
  void move_previous(bool ctrl = false);
  void move_up(bool ctrl = false);
  void move_down(bool ctrl = false);
  // The selected rows in ascending order.
  void sort_selection();
  // Whether the row is selected, and where it is in the selection.
  [[nodiscard]] bool find_selected_row(int row, int& index) const noexcept;
  // A row made at `row` (0-based): it and the rows after it move down one,
  // and so do the current cell and the selection.
  void row_inserted(int row);
  // The row at `row` went: the rows after it move up one, the row leaves the
  // selection (the current row alone is selected when none is left) and the
  // current cell stays within the rows.
  void row_deleted(int row);
  [[nodiscard]] int row_count() const noexcept { return m_rows; }
  // A cell of the data, in data coordinates.
  [[nodiscard]] bool is_data_cell(int column, int row) const noexcept {
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
  }

  // Grid rows (0-based: the sheet's row - 1) and data rows: grid row = data
  // row + origin + offset, the offset counting the grid's rows above the
  // data (header rows). Both are 0 until set. The pair forms pass the
  // column through.
  void set_origin(int origin) noexcept { m_origin = origin; }
  void set_header_offset(int offset) noexcept { m_offset = offset; }
  [[nodiscard]] int origin() const noexcept { return m_origin; }
  [[nodiscard]] int header_offset() const noexcept { return m_offset; }
  [[nodiscard]] int data_row(int grid_row) const noexcept { return grid_row - (m_offset + m_origin); }
  [[nodiscard]] int grid_row(int data_row) const noexcept { return data_row + m_offset + m_origin; }
  void to_data(int& column, int& row) const noexcept { row = data_row(row); (void)column; }
  void to_grid(int& column, int& row) const noexcept { row = grid_row(row); (void)column; }
  // A cell of the data, in grid coordinates.
  [[nodiscard]] bool is_data_grid_cell(int column, int grid_row_index) const noexcept {
    return is_data_cell(column, data_row(grid_row_index));
  }

private:
  int m_columns = 0, m_rows = 0;
  int m_origin = 0, m_offset = 0;
  int m_column = 0, m_row = 0;
  bool m_multi = false;
  std::vector<int> m_selected;
};

// The attribute a source expression "self.Name" names, or "Unknown" when the
// text after "self." holds anything but letters, digits and _[\]^` (also
// for an expression shorter than five characters or one whose name is
// longer than 255).
[[nodiscard]] std::string simple_source_attribute(std::string_view source);

}  // namespace sheet_grid
