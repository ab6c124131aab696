// Shift + wheel at a point of the view: along the chart under it by the
// chart's own scrollbar, elsewhere along the columns.
#include "spreadsheet/window/spreadsheet_frame.h"

std::int32_t Spreadsheet_frame::wheel_chart_key(Vu_point point) {
  std::int32_t key = 0;
  const Table_graphics& graphics = m_table.graphics();
  for (const int column : graphics.columns()) {
    const Graphics_container* c = graphics.container_of_column(column);
    if (!c || !contains(m_bars.graphics_strip(column), point)) continue;
    key = c->get_id();  // the last chart over the point
  }
  return key;
}

bool Spreadsheet_frame::on_wheel_at(Vu_point point, int delta, bool control, bool shift) {
  if (!shift || control) return on_wheel(delta, control, shift);
  const std::int32_t key = wheel_chart_key(point);
  if (key == 0) return on_wheel(delta, control, shift);
  // a chart without a scrollbar of its own does not move
  if (!Frame_scrollbars::is_graphics_key(key) || !find_scrollbar(key)) return false;
  const std::int32_t amount = delta >= 0 ? -chart_wheel_units : chart_wheel_units;
  return scroll(key, scroll_mode::by_amount, amount) != amount;
}
