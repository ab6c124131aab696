#include "spreadsheet/window/table_cell_source.h"

#include <algorithm>

void Table_cell_source::cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) {
  std::string text = m_table->cell_text(column, row);
  out.display = text;
  out.value = Cell_value::of_string(std::move(text));
}

Sheet_row_paint Table_cell_source::row_paint(std::int32_t row) {
  Sheet_row_paint p;
  const long current = m_table->current_row();
  p.selected = current >= 0 && m_table->top_row() + row == current;
  return p;
}

std::string Table_cell_source::column_title(std::int32_t column) { return m_table->column_title(column); }

void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& s) {
  Spreadsheet_table& table = frame.table();
  const Sheet_paint_geometry g = frame.paint_geometry();
  columns = Sheet_column_set{};
  std::int32_t width = 0;
  for (int c = 0; c < table.column_count(); ++c) {
    Sheet_column column;
    column.width = table.column_width(c);
    column.cell_type = c == 0 ? sheet_cell::tree : sheet_cell::text;
    columns.columns.push_back(column);
    width += column.width;
  }
  columns.first_scrolling = 0;
  columns.first_right_band = 0;
  columns.tree = table.column_count() > 0 ? 0 : -1;
  columns.last_scrolling = table.column_count() - 1;

  // pixels to layout units at the frame's zoom
  const auto units_x = [&](std::int32_t px) {
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.x / std::max(1, g.zoom.zoom));
  };
  const auto units_y = [&](std::int32_t px) {
    return static_cast<std::int32_t>(std::int64_t{px} * g.zoom.ratio.y / std::max(1, g.zoom.zoom));
  };
  s = Sheet_layout_settings{};
  s.zoom = g.zoom.zoom;
  s.header_extent = g.header_extent;
  s.view_width = units_x(std::max(0, g.view.width()));
  s.view_height = units_y(std::max(0, g.view.height()));
  s.data_width = std::max(width, s.view_width);
  s.data_height = std::max(0, s.view_height - s.header_extent);
  s.column_offset = units_x(g.scroll_x);
  const long current = table.current_row() - table.top_row();
  s.current_row = table.current_row() >= 0 && current < table.rows().row_count() ? static_cast<std::int32_t>(current) : -1;
  s.current_column = -1;
}
