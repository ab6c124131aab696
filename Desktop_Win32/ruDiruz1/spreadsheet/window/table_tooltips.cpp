/*
 * Finds the tip text for a point in a drawing or over a cell, and passes tooltip and progress
 * popup requests on to the program-wide tooltip manager and informer.
 */
#include "spreadsheet/window/table_tooltips.h"

#include "assistance/tooltip_manager.h"
#include "assistance/progress_popup_rules.h"
#include "assistance/user_informer.h"
#include "spreadsheet/window/spreadsheet_frame.h"

std::string shape_tip_at(CDrawArea& area, std::int32_t x, std::int32_t y) {
  // The hit test works in the area's logical coordinates, so the device point is converted first.
  const Vu_point logical = area.Medium2AreaLP(Vu_point{x, y});
  HitTestInfo info;
  if (area.HitTest(logical.x, logical.y, 0, hit_mode::shapes_only, info) == hit_code::none || !info.shape) return {};
  return info.tip;
}

std::string cell_tip_at(Spreadsheet_frame& frame, std::int32_t x, std::int32_t y) {
  Sheet_cell_ref cell;
  Vu_rect rect;
  // Hits outside the cells, or with a negative column or row, end here, before cell_text is asked
  // with them.
  if (frame.hit_test({x, y}, cell, rect) != sheet_hit::cell || cell.column < 0 || cell.row < 0) return {};
  return frame.table().cell_text(cell.column, cell.row);
}

void ask_table_tooltip(const std::string& text, std::int32_t screen_x, std::int32_t screen_y) {
  // Empty text, which both lookups return for a miss, takes down a tip still showing.
  if (text.empty()) {
    tooltip_manager().close_tooltip(table_tooltip::id);
    return;
  }
  (void)tooltip_manager().show_tooltip(table_tooltip::id, table_tooltip::delay_ms, screen_x, screen_y, text);
}

void show_collection_progress(bool running) {
  if (!running) {
    informer.StopProgress();
    return;
  }
  informer.StartProgress(collection_progress_popup::title, "", -1, -1, collection_progress_popup::delay_ms,
                         static_cast<long>(collection_progress_popup::colour), progress_popup::keep_coordinate,
                         progress_popup::keep_coordinate);
}
