// What the sheet painter reads of a frame's table: its cells' texts, the
// tree column's cell type, the current row as the selected one and the
// column titles; and the layout of the frame's next paint.
#pragma once

#include "spreadsheet/paint/sheet_cell_source.h"
#include "spreadsheet/window/sheet_layout.h"
#include "spreadsheet/window/spreadsheet_frame.h"

class Table_cell_source final : public iSheet_cell_source {
 public:
  explicit Table_cell_source(const Spreadsheet_table& table) : m_table(&table) {}

  // Rows from the presenter's top row, columns from 0.
  void cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) override;
  [[nodiscard]] Sheet_row_paint row_paint(std::int32_t row) override;
  [[nodiscard]] std::string column_title(std::int32_t column) override;

 private:
  const Spreadsheet_table* m_table;
};

// The frame's columns (the first one the tree column) and the settings of a
// layout over its view, its zoom and its horizontal scroll; the current row
// counted from the top row, -1 when it is not shown.
void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& settings);
