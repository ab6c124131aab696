// A plain kernel table: named columns (caption, width in HIMETRIC, cell
// type, options) and rows of cells, with a selected cell and the first
// visible row. The column editor's lists are such tables, filled by their
// knobs. It is a kernel spreadsheet: grid windows show its rows as the
// sheet's rows 1.., its columns as columns 1.. under their captions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/presentation/spreadsheet.h"
#include "platform/zoZE010/variant.h"

namespace kernel {

struct Table_column {
  std::string name;
  std::string caption;
  std::int32_t width = 0;
  int cell_type = 1;
  std::uint32_t options = 0;
};

struct Table_row {
  std::vector<variant> cells;
  int kind = 0;  // the row's expression set: what its value cell is
  int icon = 0;
  int level = 0;
};

class iTable_spreadsheet : public iSpreadsheet {
public:
  // The sheet's view of the table.
  [[nodiscard]] variant GetCellValue(int x, int y) const override {
    const variant* v = cell(y - 1, x - 1);
    return v ? *v : variant{};
  }
  bool SetCellValue(int x, int y, const variant& value) override { return set_cell(y - 1, x - 1, value); }
  [[nodiscard]] int GetMinCellX() const override { return column_count() > 0 ? 1 : 0; }
  [[nodiscard]] int GetMinCellY() const override { return row_count() > 0 ? 1 : 0; }
  [[nodiscard]] int GetMaxCellX() const override { return column_count(); }
  [[nodiscard]] int GetMaxCellY() const override { return row_count(); }
  // Widths are kept in HIMETRIC; the sheet shows them at 96 pixels an inch.
  [[nodiscard]] int GetColumnWidth(int x) const override {
    if (x < 1 || x > column_count()) return iSpreadsheet::GetColumnWidth(x);
    const long w = m_columns[static_cast<std::size_t>(x - 1)].width;
    return w > 0 ? static_cast<int>((w * 96 + 1270) / 2540) : iSpreadsheet::GetColumnWidth(x);
  }
  [[nodiscard]] std::string GetColumnName(int x) const override {
    return x >= 1 && x <= column_count() ? m_columns[static_cast<std::size_t>(x - 1)].caption
                                         : iSpreadsheet::GetColumnName(x);
  }

  // At a place, or appended for -1 (or a place past the columns).
  void add_column(std::string name, std::string caption, std::int32_t width, int cell_type, std::uint32_t options,
                  int at = -1) {
    Table_column c{std::move(name), std::move(caption), width, cell_type, options};
    if (at < 0 || static_cast<std::size_t>(at) >= m_columns.size())
      m_columns.push_back(std::move(c));
    else
      m_columns.insert(m_columns.begin() + at, std::move(c));
    for (Table_row& r : m_rows) r.cells.resize(m_columns.size());
  }
  // False for a column that is not there.
  bool set_column_caption(int column, std::string caption) {
    if (column < 0 || column >= column_count()) return false;
    m_columns[static_cast<std::size_t>(column)].caption = std::move(caption);
    return true;
  }
  void clear_columns() {
    m_columns.clear();
    m_rows.clear();
  }
  void clear_rows() { m_rows.clear(); }
  // Empty rows before `at` (clamped to the rows).
  void insert_rows(int at, int count) {
    if (count <= 0) return;
    const auto place = static_cast<std::size_t>(std::clamp(at, 0, row_count()));
    Table_row blank;
    blank.cells.resize(m_columns.size());
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(place), static_cast<std::size_t>(count), blank);
  }
  // False for a cell that is not there.
  bool set_cell(int row, int column, variant value) {
    if (!has_cell(row, column)) return false;
    m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = std::move(value);
    return true;
  }
  [[nodiscard]] const variant* cell(int row, int column) const {
    return has_cell(row, column) ? &m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                                 : nullptr;
  }
  [[nodiscard]] Table_row* row(int at) {
    return at >= 0 && at < row_count() ? &m_rows[static_cast<std::size_t>(at)] : nullptr;
  }
  [[nodiscard]] const Table_row* row(int at) const { return const_cast<iTable_spreadsheet*>(this)->row(at); }
  [[nodiscard]] int row_count() const noexcept { return static_cast<int>(m_rows.size()); }
  [[nodiscard]] int column_count() const noexcept { return static_cast<int>(m_columns.size()); }
  [[nodiscard]] const std::vector<Table_column>& columns() const noexcept { return m_columns; }
  [[nodiscard]] int find_column(const std::string& name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
      if (m_columns[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // The cell type of a column, -1 for none.
  [[nodiscard]] int cell_type(int column) const {
    return column >= 0 && column < column_count() ? m_columns[static_cast<std::size_t>(column)].cell_type : -1;
  }
  void select_cell(int column, int row) {
    m_selected_column = column;
    m_selected_row = row;
  }
  [[nodiscard]] int selected_column() const noexcept { return m_selected_column; }
  [[nodiscard]] int selected_row() const noexcept { return m_selected_row; }
  [[nodiscard]] int first_visible_row() const noexcept { return m_first_visible; }
  void set_first_visible_row(int row) noexcept { m_first_visible = row; }

private:
  [[nodiscard]] bool has_cell(int row, int column) const noexcept {
    return row >= 0 && row < row_count() && column >= 0 && column < column_count();
  }
  std::vector<Table_column> m_columns;
  std::vector<Table_row> m_rows;
  int m_selected_column = -1;
  int m_selected_row = -1;
  int m_first_visible = 0;
};

}  // namespace kernel
