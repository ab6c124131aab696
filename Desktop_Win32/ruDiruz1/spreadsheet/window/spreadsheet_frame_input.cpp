// The frame's mouse and keys: what a press, a drag, a key or a typed
// character does to the table; the in-place editor's part of them is its own.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/presentation/sensors_matrix.h"
#include "spreadsheet/window/sheet_script_tools.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/table_cell_source.h"

namespace cw = command_word;

// The mouse and drop code asks here whether a hit landed on a cell: on it hang dragging rows,
// marking rows with Alt, scrolling during that drag, and the row a drop lands on. Row numbers
// count as cells, so rows can be dragged by them. A hit code missing from this list behaves like a
// header or a grip, so a new cell button has to be added here.
bool is_sheet_cell_area(std::uint32_t area) noexcept {
  switch (area) {
    case sheet_hit::cell:
    case sheet_hit::collapsed_box:
    case sheet_hit::expanded_box:
    case sheet_hit::combo_button:
    case sheet_hit::date_button:
    case sheet_hit::dictionary_button:
    case sheet_hit::numbering:
    case sheet_hit::color_button:
    case sheet_hit::pattern_button:
    case sheet_hit::sline_button:
    case sheet_hit::windows_line_button:
    case sheet_hit::bitmap_button:
    case sheet_hit::font_button:
    case sheet_hit::text_cell:
      return true;
    default:
      return false;
  }
}

namespace {

// Both minimums are screen pixels, while widths and heights are set in layout units; drag_to
// converts them at the current zoom before it compares.
constexpr int min_column_pixels = 20;
constexpr int min_row_pixels = 15;
constexpr int drag_threshold = 3;  // pixels a press moves before it drags

bool is_text_like(Cell_type type) noexcept {
  return type == Cell_type::text || type == Cell_type::tree || type == Cell_type::icon || type == Cell_type::ltree ||
         type == Cell_type::date;
}

// Gives the start of a rectangle as (column axis, row axis), which drag_to takes off the pointer's
// position on the same axes. In a transposed sheet the columns run downwards, so a rectangle with
// left 40 and top 10 gives {10, 40}.
Vu_point rect_start(const Sheet_layout& layout, const Vu_rect& r) noexcept {
  // cells are set as (column start, row start, column end, row end) along the axes
  return layout.is_transposed() ? Vu_point{r.top, r.left} : Vu_point{r.left, r.top};
}

}  // namespace

// The mouse, the keys and the in-place editor measure with the layout filled here, so they agree
// on where a cell lies. The current column goes in after update_layout, already checked against
// the table's column count.
void Spreadsheet_frame::hit_layout(Sheet_column_set& columns, Sheet_layout& layout) {
  update_layout(columns, layout);
  layout.settings.current_column = current_column();
}

// The presenter's column is checked against the table's present column count; an index outside it
// reads as -1, which callers take for "no current cell".
int Spreadsheet_frame::current_column() const {
  const Data_set_spreadsheet_presenter_with_sensors* p = const_cast<Spreadsheet_table&>(m_table).presenter();
  if (!p) return -1;
  const int c = p->layout().current_column;
  return c >= 0 && c < m_table.column_count() ? c : -1;
}

// Turns the table's absolute row into a row of the window: current row 25 with top row 20 gives 5.
// A current row scrolled out of the window gives -1, and the keys that need a cell then act as if
// there were none.
int Spreadsheet_frame::current_window_row() const {
  const long current = m_table.current_row();
  if (current < 0) return -1;
  const long row = current - m_table.top_row();
  iSheet_rows& rows = const_cast<Spreadsheet_table&>(m_table).rows();
  return row >= 0 && row < rows.row_count() ? static_cast<int>(row) : -1;
}

// Both pointers may be null. The flags are cleared before the layout is asked, so beyond_last_row
// can be tested whatever area comes back. Code that needs the layout afterwards, such as
// on_l_button_down, builds its own and asks that instead.
std::uint32_t Spreadsheet_frame::hit_test(Vu_point point, Sheet_cell_ref& cell, Vu_rect& rect, std::uint32_t* flags,
                                          std::uint32_t* zone) {
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  std::uint32_t bands = 0;
  if (flags) *flags = 0;
  const std::uint32_t area = layout.hit_test(point, bands, cell, rect, 0, flags);
  if (zone) *zone = bands;
  return area;
}

// The table's own setting or the sheet's option is enough. Ctrl and Shift clicks in select_at and
// the Alt drag depend on this answer.
bool Spreadsheet_frame::multiselection() const {
  return m_table.multi_select() ||
         (const_cast<Spreadsheet_table&>(m_table).data_set_sheet().options & sheet_option::multiselection) != 0;
}

// A plain click selects the cell and its row, Shift extends from the
// origin, Ctrl toggles the row when several may be selected.
void Spreadsheet_frame::select_at(int column, int row, unsigned keys) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return;
  const bool multi = multiselection();
  // The range test stands first so that row() is asked for a visible row.
  if (row >= 0 && row < p->visible_rows() && !p->row(row).item.item) {
    // a group row selects nothing; it becomes the current row
    p->set_current_cell(0, column, row);
    return;
  }
  // Ctrl is looked at before Shift, so Ctrl+Shift toggles the row. Without multiselection both
  // keys fall through to the plain click.
  if ((keys & frame_mods::control) && multi)
    p->click_row(column, row, true, 0);
  else if ((keys & frame_mods::shift) && multi)
    p->select_range_to_row(column, row);
  else
    p->click_row(column, row, false, 0);
}

// False does not mean the press is forgotten: for headers, grips and the current text cell m_press
// stays active, and on_mouse_move and on_l_button_up finish the work from it.
bool Spreadsheet_frame::on_l_button_down(Vu_point point, unsigned keys) {
  Frame_cell_editor::drop_pending_start();
  m_press = {};
  // The running edit gets the press before the layout is built, because ending it can write a
  // value or scroll the table to its row. It uses up the press when the point is inside the editor
  // or when the value is refused; otherwise the edit has ended and the press goes on to the table.
  if (m_editor.edit() && m_editor.press(point, (keys & frame_mods::shift) != 0)) return true;
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !m_table.contract() || !m_table.contract()->preset) return false;
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t zone = 0, flags = 0;
  std::uint32_t area = layout.hit_test(point, zone, cell, rect, 0, &flags);
  // a modified click on the current cell selects and never starts editing
  if (area == sheet_hit::text_cell && (keys & (frame_mods::shift | frame_mods::control | frame_mods::alt)))
    area = sheet_hit::cell;
  // The area kept is the adjusted one. A Ctrl click on the current text cell is therefore
  // remembered as a plain cell, and its release does not start the editor.
  m_press = {area, cell, rect, point, keys, true, false};
  if (flags & sheet_hit_flag::beyond_last_row) return false;  // below the rows: nothing
  if (on_ruler_grip(area, cell.column, point)) {
    m_press.ruler = true;
    return true;
  }
  switch (area) {
    case sheet_hit::cell: {
      select_at(cell.column, cell.row, keys);
      // a check box toggles only inside its centred square
      if (m_table.rows().row_count() > 0 && layout.cell_type_at(cell.column, cell.row) == Cell_type::check_box) {
        Vu_rect device = rect;
        layout.to_device_rect(device, layout.get_cells_rect({cell.column, cell.row, cell.column, cell.row}, device, 0));
        device = normalized(device);
        // The square's side is the cell's shorter side, with at most 50 pixels to each side of the
        // centre. A cell of 200 by 18 pixels toggles within 9 pixels of its centre; a click
        // further out has just selected the cell.
        const int side = std::min(device.width(), device.height());
        const int half = side > 100 ? 50 : side / 2;
        const int cx = (device.left + device.right) / 2, cy = (device.top + device.bottom) / 2;
        if (std::abs(point.x - cx) <= half && std::abs(point.y - cy) <= half &&
            p->is_cell_enabled(cell.column, cell.row))
          p->apply_user_input(cell.column, cell.row);
      }
      return true;
    }
    case sheet_hit::collapsed_box: {
      // The record names the row whose box was pressed, so that row opens whichever row is
      // current. select_at is not called on this path.
      const Command_record record{0, cell.row};
      p->on_expand_command(cw::make(cw::expand_row), &record);
      return true;
    }
    case sheet_hit::expanded_box: {
      const Command_record record{0, cell.row};
      p->on_collapse_command(cw::make(cw::collapse_row), &record);
      return true;
    }
    // the buttons of the current cell open its pop-up editor; the pop-up
    // runs to its end within the press
    case sheet_hit::date_button:
      // The press is cleared before the pop-up runs, as it may take the release itself. A press
      // left active would make the next move with the button held look like a drag from this cell.
      // The cell is a local copy and outlives the clearing; the cases below do the same.
      m_press = {};
      open_date_editor(cell.column, cell.row);
      return true;
    case sheet_hit::color_button:
      m_press = {};
      open_colour_editor(cell.column, cell.row);
      return true;
    case sheet_hit::combo_button:
    case sheet_hit::pattern_button:
    case sheet_hit::sline_button:
    case sheet_hit::windows_line_button:
    case sheet_hit::bitmap_button:
    case sheet_hit::font_button:
      m_press = {};
      open_list_editor(cell.column, cell.row);
      return true;
    case sheet_hit::dictionary_button:
      m_press = {};
      begin_edit(cell.column, cell.row, {}, edit_option::item_editor);
      return true;
    case sheet_hit::numbering:
      if ((keys & frame_mods::control) && multiselection())
        p->click_row(cell.column, cell.row, true, 0);
      else if (keys & frame_mods::shift)
        p->select_range_to_row(cell.column, cell.row);
      else
        p->select_cell_row(cell.column, cell.row, false);
      return true;
    default:
      // headers, grips and the current text cell act on the move or the release
      return false;
  }
}

// The grip is the lowest ruler_grip_pixels of the header above the first row, and just in a column
// that has a graphics container. No lower bound is tested, because the area is already known to be
// the header.
bool Spreadsheet_frame::on_ruler_grip(std::uint32_t area, int column, Vu_point point) const {
  if (area != sheet_hit::header || !m_table.graphics().container_of_column(column)) return false;
  const std::int32_t rows_top = m_view.top + sheet_zoom().pixels_y(header_height());
  return point.y >= rows_top - ruler_grip_pixels;
}

void Spreadsheet_frame::drag_ruler(Vu_point point) {
  const Sheet_zoom z = sheet_zoom();
  // A pointer above the view counts as 0 and ends at the minimum height. The pixels are turned
  // back into units by the zoom in 64 bits, so the product cannot overflow before the clamp.
  const std::int64_t pixels = std::max(0, point.y - m_view.top);
  const auto height = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(pixels * z.ratio.y / std::max(1, z.zoom), min_ruler_extent, max_ruler_extent));
  // One height goes to the ruler of each container, so several graphics columns keep equal rulers
  // whichever one was dragged.
  for (const Graphics_container_entry& entry : m_table.graphics().list())
    if (entry.container) entry.container->ruler().SetHeight(height);
  invalidate_view();
}

// What the drag does depends on the area where the press began, not on what lies under the pointer
// now, so a grip keeps its column when the pointer runs off it. The layout is built again for each
// move, while the edge measured from stays the one recorded at the press.
void Spreadsheet_frame::drag_to(Vu_point point) {
  if (m_press.ruler) {
    drag_ruler(point);
    return;
  }
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return;
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  Vu_point at = point;
  layout.device_to_logical_point(at);
  const Vu_point start = rect_start(layout, m_press.rect);
  const std::int32_t c = layout.column_axis_of(at), r = layout.row_axis_of(at);
  // pixel minimums in layout units at the zoom
  const Sheet_zoom z = sheet_zoom();
  // Pixels to layout units, multiplied in 64 bits. With a ratio of 100 and a zoom of 50, the 20
  // pixel minimum becomes 40 units. The lower bound of 1 on the zoom keeps the division from
  // failing on zero.
  const auto units = [&](int px) {
    return static_cast<std::int32_t>(std::int64_t{px} * z.ratio.x / std::max(1, z.zoom));
  };
  const int column = m_press.cell.column, row = m_press.cell.row;
  switch (m_press.area) {
    case sheet_hit::row_grip:
      // The height is the pointer's distance from the row's start along the row axis, held at the
      // minimum when the pointer goes back past that start. Column widths below work the same way:
      // a start at 300 and a pointer at 420 give 120.
      p->set_row_height_at(row, std::max(r - start.y, units(min_row_pixels)));
      m_table.remember_row_height(row);
      break;
    case sheet_hit::column_grip:
      p->set_column_width(column, std::max(c - start.x, units(min_column_pixels)), false);
      m_table.request_tool_after_click(true, false);
      break;
    case sheet_hit::band_column_grip: {
      // This grip is measured from the column's far edge, so the column grows as the pointer moves
      // towards the start. With the end at 500, a pointer at 420 gives a width of 80 and one at
      // 400 gives 100.
      const Vu_point end = layout.is_transposed() ? Vu_point{m_press.rect.bottom, m_press.rect.right}
                                                  : Vu_point{m_press.rect.right, m_press.rect.bottom};
      p->set_column_width(column, std::max(end.x - c, units(min_column_pixels)), false);
      m_table.request_tool_after_click(true, false);
      break;
    }
    case sheet_hit::header:
      if (column < 0 || !m_host) break;
      // The host decides whether a column move begins. If it declines, moving_column stays false
      // and the next move asks again; once it is true, later moves pass on the pointer and the
      // release takes the column path.
      if (!m_press.moving_column) {
        Vu_rect header = m_press.rect;
        layout.to_device_rect(
            header, layout.get_cells_rect({column, -1, column, -1}, header, sheet_zone::header) | sheet_zone::header);
        m_press.moving_column = m_host->begin_column_move(column, normalized(header), m_press.point, point);
      } else {
        m_host->column_move_to(point);
      }
      break;
    case sheet_hit::corner_grip:
      p->set_cell_extent(column, row, std::max(c - start.x, units(min_column_pixels)),
                         std::max(r - start.y, units(min_row_pixels)));
      m_table.remember_row_height(row);
      break;
    default:
      // With Alt held at the press the drag marks rows instead of moving them. The marks are
      // extended when the pointer is over a plain cell; over a header or a button they stay as
      // they are.
      if (is_sheet_cell_area(m_press.area) && (m_press.keys & frame_mods::alt) && multiselection()) {
        Sheet_cell_ref cell;
        Vu_rect rect;
        std::uint32_t zone = 0;
        if (layout.hit_test(point, zone, cell, rect, 0, nullptr) == sheet_hit::cell)
          p->extend_multiselection(cell.column, cell.row);
      }
      break;
  }
}

bool Spreadsheet_frame::drag_rows() {
  // The press is copied out before it is cleared: the rows and the Ctrl state come from the moment
  // of the press, and on_mouse_move must not find an active press once the drag is over. Without a
  // presenter the item list is empty, which run_row_drag refuses.
  const Press press = m_press;
  m_press = {};  // the drag's own loop takes the release
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  Drag_start_info info;
  info.point = press.point;
  info.cell = cell_client_rect(press.cell.column, press.cell.row);
  info.copy = (press.keys & frame_mods::control) != 0;
  return run_row_drag(p ? p->items_dragged_from(press.cell.row) : std::vector<kernel::qItem*>{}, info);
}

// The same drag for an item the caller names, with the point and the copy choice taken from the
// caller's `drag`. The items and the source in it are overwritten by run_row_drag.
bool Spreadsheet_frame::drag_item_rows(kernel::qItem& item, Drag_start_info& drag) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  return run_row_drag(p ? p->items_dragged_with(item) : std::vector<kernel::qItem*>{}, drag);
}

bool Spreadsheet_frame::run_row_drag(std::vector<kernel::qItem*> items, Drag_start_info& info) {
  Frame_cell_editor::drop_pending_start();
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  // The refusals come before a tool is made, so a refused drag leaves `info` and the table as they
  // were.
  if (!p || !m_host || p->is_drag_disabled() || items.empty()) return false;
  std::unique_ptr<Drag_and_drop_tool> tool = m_host->make_drag_tool();
  if (!tool) return false;
  info.items = std::move(items);
  // The frame under the pointer compares this source with itself in moves_rows_of to tell a move
  // from a copy.
  info.source = this;
  const Drag_and_drop_tool::Outcome outcome = tool->start_drag(info);
  // The drag has swallowed the button's release, so on_l_button_up does not get to close the
  // interaction and it is closed here, whether or not anything was dropped.
  m_table.finish_left_button_interaction();
  if (m_host) m_host->invalidate();
  return outcome == Drag_and_drop_tool::Outcome::dropped;
}

std::uint32_t Spreadsheet_frame::hit_cell(Vu_point point, Sheet_cell_ref& cell, std::uint32_t& flags) {
  Vu_rect rect;
  flags = 0;
  return hit_test(point, cell, rect, &flags);
}

// The window row where moved items go, or -1 where they may not. Below the last row it is the row
// count: with 12 rows the answer is 12, one past the last index, so a caller must not use it to
// read a row.
int Spreadsheet_frame::drop_row_at(Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !p->can_move_rows() || !m_table.contract() || !m_table.contract()->preset) return -1;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  const int rows = m_table.rows().row_count();
  if (flags & sheet_hit_flag::beyond_last_row) return rows;
  if (!is_sheet_cell_area(area) || cell.row < 0 || cell.row >= rows) return -1;
  return cell.row;
}

// The row for a paste, or -1 for a refusal. Unlike drop_row_at it stays on an existing row below
// the end: 12 rows give 11. An empty table gives 0, which lets items be dropped into it.
int Spreadsheet_frame::copy_row_at(Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || p->is_clipboard_disabled() || !m_table.contract() || !m_table.contract()->preset) return -1;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  const int rows = m_table.rows().row_count();
  if (flags & sheet_hit_flag::beyond_last_row) return std::max(rows - 1, 0);
  if (!is_sheet_cell_area(area) || cell.row < 0 || cell.row >= rows) return -1;
  return cell.row;
}

// A copy (Ctrl held) and items from another window are pasted; the table's
// own rows without Ctrl are moved.
bool Spreadsheet_frame::moves_rows_of(const iDrag_target* source) {
  if (source == this) return true;
  // another view of the same rows (a pane of a split grid): a move too
  auto* other = dynamic_cast<Spreadsheet_frame*>(const_cast<iDrag_target*>(source));
  // A source that is no Spreadsheet_frame, a null one included, leaves `theirs` null and counts as
  // foreign, so its items are copied.
  const Data_set_spreadsheet_presenter_with_sensors* mine = m_table.presenter();
  const Data_set_spreadsheet_presenter_with_sensors* theirs = other ? other->m_table.presenter() : nullptr;
  return mine && theirs && mine->shares_source_with(*theirs);
}

// Chooses between move and copy by the same test as drop_items. The two have to stay in step, or
// the pointer would promise a drop that is then refused.
bool Spreadsheet_frame::can_drop_items(const Drag_start_info& drag, Vu_point point, bool copy) {
  if (drag.items.empty()) return false;
  if (!copy && moves_rows_of(drag.source)) return drop_row_at(point) >= 0;
  return copy_row_at(point) >= 0;
}

// The point is tested again, since the rows may differ from those of the last hover. A result of 0
// from the presenter means nothing was moved or pasted: the drop then fails and changed() is not
// called.
bool Spreadsheet_frame::drop_items(const Drag_start_info& drag, Vu_point point, bool copy) {
  if (!can_drop_items(drag, point, copy)) return false;
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return false;
  if (!copy && moves_rows_of(drag.source)) {
    if (p->move_items_to_row(drag.items, drop_row_at(point)) == 0) return false;
  } else {
    // copies go where the table puts items pasted at the point
    if (p->paste_items_at(drag.items, m_table.paste_destination(), kernel::paste_request::at_point, point.x,
                          point.y) == 0)
      return false;
  }
  changed();
  return true;
}

// Foreign formats have no rows here to move, so the paste rule alone decides.
bool Spreadsheet_frame::can_drop_formats(Vu_point point) { return copy_row_at(point) >= 0; }

bool Spreadsheet_frame::drop_formats(const kernel::Clipboard_dnd_contract& contract, Vu_point point) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !can_drop_formats(point)) return false;
  if (p->paste_formats_at(contract, m_table.paste_destination(), kernel::paste_request::at_point, point.x, point.y) ==
      0)
    return false;
  changed();
  return true;
}

// A text selection in the editor comes first, then the recorded press. Once `dragged` is set it
// stays set, so a pointer that returns close to the press point goes on dragging, and the release
// is no longer a click.
bool Spreadsheet_frame::on_mouse_move(Vu_point point, unsigned, bool left_held) {
  if (m_editor.selecting()) return m_editor.select_to(point, left_held);
  if (!m_press.active || !left_held) return false;
  if (!m_press.dragged) {
    // Both distances must stay within the threshold for the press to remain a click: a move of 3
    // pixels waits, one of 4 along either axis starts the drag.
    if (std::abs(point.x - m_press.point.x) <= drag_threshold && std::abs(point.y - m_press.point.y) <= drag_threshold)
      return false;
    m_press.dragged = true;
    // a drag from a cell moves its rows elsewhere; with Alt it selects
    if (is_sheet_cell_area(m_press.area) && !(m_press.keys & frame_mods::alt) && m_press.cell.row >= 0)
      return drag_rows();
  }
  // a drag that selects scrolls by a line a move in the scroll zones
  if (is_sheet_cell_area(m_press.area) && (m_press.keys & frame_mods::alt) && multiselection()) {
    // Zones 5 and 6 scroll by rows and the other zones by columns; 5 and 7 go backwards. The
    // scroll comes before drag_to, so the row marked is the one under the pointer after scrolling.
    if (const int zone = hit_test_scroll_zone(point.x, point.y); zone != 0) {
      const std::int32_t line =
          zone == 5 || zone == 6 ? m_bars.scroll_row_units() : Frame_scrollbars::scroll_column_units;
      notify_scroll(zone, zone == 5 || zone == 7 ? -line : line);
    }
  }
  drag_to(point);
  return true;
}

bool Spreadsheet_frame::on_l_button_up(Vu_point point, unsigned) {
  if (m_editor.selecting()) {
    m_editor.release();
    return true;
  }
  if (!m_press.active) return false;
  // The press is copied and cleared first, because the calls below reach the host and the
  // presenter, and neither should find it still active. From here on each way out calls
  // finish_left_button_interaction.
  const Press press = m_press;
  m_press = {};
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  bool acted = false;
  // A click on the ruler's grip without a drag changes no height but is still used up here, so it
  // does not sort by the column.
  if (press.ruler) {
    if (press.dragged) drag_ruler(point);
    m_table.finish_left_button_interaction();
    return true;
  }
  if (press.moving_column && m_host) {
    // the definitions were exchanged on the way: the table opens them anew
    m_host->end_column_move();
    // The new order is stored before columns_changed goes to this frame and the other tables, so
    // the order they find is the new one.
    m_table.store_column_order();
    m_table.request_tool_after_click(false, true);
    m_table.finish_left_button_interaction();
    post_to_self(frame_update::columns_changed);
    tell_other_tables(frame_update::columns_changed);
    return true;
  }
  // a width dragged here: the presentation's other tables take it
  if (press.dragged && (press.area == sheet_hit::column_grip || press.area == sheet_hit::band_column_grip ||
                        press.area == sheet_hit::corner_grip))
    tell_other_tables(frame_update::columns_changed);
  if (p && !press.dragged) {
    // A header press that did not pass the drag threshold sorts by its column; Shift at the press
    // passes 1 instead of 0. The keys come from the press, so letting Shift go before the button
    // makes no difference.
    if (press.area == sheet_hit::header && press.cell.column >= 0) {
      p->sort_by_column(press.cell.column, (press.keys & frame_mods::shift) ? 1 : 0);
      acted = true;
    } else if (press.area == sheet_hit::text_cell && p->is_cell_enabled(press.cell.column, press.cell.row)) {
      // the editor opens after the pause unless a double click, a drag or a key takes over
      m_editor.start_after_pause(press.cell, press.point);
    }
  }
  (void)point;
  m_table.finish_left_button_interaction();
  return acted;
}

// The first click's release may have scheduled the in-place editor; dropping it first lets the
// double click run its action instead. The press is cleared too, so the second release neither
// sorts nor starts an edit.
bool Spreadsheet_frame::on_l_button_dbl_clk(Vu_point point, unsigned) {
  Frame_cell_editor::drop_pending_start();
  m_press = {};
  if (m_editor.edit() || !m_table.presenter() || !m_table.contract() || !m_table.contract()->preset) return false;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  if (flags & sheet_hit_flag::beyond_last_row) return false;
  // The header's action is a Basic expression evaluated with the table's root item as its value.
  // The double click counts as used up even when the expression fails; without an action or an
  // interpreter it does not.
  if (area == sheet_hit::header) {
    Viz_interpreter* interpreter = m_table.interpreter();
    if (m_header_action.empty() || !interpreter) return false;
    const Sheet_script_tools tools(interpreter);
    try {
      (void)interpreter->Evaluate(m_header_action, tools.item_value(m_table.contract()->root.get()));
    } catch (const basic_exeption&) {
      // Basic reports its own failure
    }
    return true;
  }
  return run_row_action();
}

bool Spreadsheet_frame::on_key_up(unsigned) { return false; }

bool Spreadsheet_frame::on_sys_key_down(unsigned) {
  Frame_cell_editor::drop_pending_start();
  return false;
}

// The running edit's caret blinks: its rectangle alone is painted again.
bool Spreadsheet_frame::on_timer(unsigned id) { return m_editor.blink(id); }

// An action text set for the rows takes precedence over going to the selected item. False means
// neither is set up. Besides the double click, Ctrl+Enter in a running search comes here.
bool Spreadsheet_frame::run_row_action() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !m_table.contract()) return false;
  if (!m_row_action.empty()) {
    p->run_select_action(m_table.contract()->root.get(), m_row_action);
    return true;
  }
  if (!m_goto_on_double_click) return false;
  p->goto_selected_item();
  return true;
}

bool Spreadsheet_frame::on_r_button_down(Vu_point point, unsigned) {
  // A pending start would open an editor after the right click, so it is dropped; a running edit
  // is ended with its text committed before the row under the pointer is looked up.
  Frame_cell_editor::drop_pending_start();
  if (m_editor.edit()) end_edit(true);
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return false;
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t flags = 0;
  const std::uint32_t area = hit_test(point, cell, rect, &flags);
  if ((area == sheet_hit::cell || area == sheet_hit::collapsed_box || area == sheet_hit::text_cell) &&
      !(flags & sheet_hit_flag::beyond_last_row) && m_table.rows().row_count() > 0) {
    p->select_row_unless_marked(cell.column, cell.row);
    return true;
  }
  return false;
}

// Follows the hit test of on_l_button_down so that the pointer shows what a press would do. The
// ruler's grip is tested first because its area is the header, which would show an arrow. In a
// transposed sheet the sizing arrows swap, as a column's width then runs up and down.
int Spreadsheet_frame::cursor_at(Vu_point point) {
  if (!m_table.contract() || !m_table.contract()->preset) return frame_cursor::arrow;
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  Sheet_cell_ref cell;
  Vu_rect rect;
  std::uint32_t zone = 0;
  const std::uint32_t area = layout.hit_test(point, zone, cell, rect, 0, nullptr);
  const bool upright = !layout.is_transposed();
  if (on_ruler_grip(area, cell.column, point)) return frame_cursor::size_ns;
  switch (area) {
    case sheet_hit::row_grip:
      return upright ? frame_cursor::size_ns : frame_cursor::size_we;
    case sheet_hit::column_grip:
    case sheet_hit::band_column_grip:
      return upright ? frame_cursor::size_we : frame_cursor::size_ns;
    case sheet_hit::corner_grip:
      return upright ? frame_cursor::size_nwse : frame_cursor::size_nesw;
    case sheet_hit::numbering:
      return frame_cursor::numbering;
    case sheet_hit::cell: {
      // the Gantt column shows which tool the next press runs
      const auto& columns = m_table.contract()->preset->columns;
      const bool graphics = cell.column >= 0 && static_cast<std::size_t>(cell.column) < columns.size() &&
                            columns[static_cast<std::size_t>(cell.column)].type == Cell_type::graphics;
      return graphics && m_table.contract()->extension_class == "KavraGantt" &&
                     Gantt_tool_choice::instance().chosen() != gantt_tool_id::pointer
                 ? frame_cursor::insert
                 : frame_cursor::arrow;
    }
    default:
      return frame_cursor::arrow;
  }
}

// --- keys ---

void Spreadsheet_frame::navigate(std::uint32_t command, std::uint32_t modifiers, bool repaint_all) {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return;
  // The command runs first because it may change the current column, which is then scrolled into
  // view. `repaint_all` is false for row keys, where the presenter paints the rows that change.
  p->run_navigation_command(cw::make(command, modifiers));
  ensure_column_visible(current_column());
  if (m_host && repaint_all) m_host->invalidate();
}

void Spreadsheet_frame::ensure_column_visible(int column) {
  if (column < 0 || column >= m_table.column_count()) return;
  // the columns locked at the sides are always in view
  const Column_bands bands = column_bands();
  // A negative first_right_band means that no columns are locked at the right.
  if (column < bands.first_scrolling || (bands.first_right_band >= 0 && column >= bands.first_right_band)) return;
  const Sheet_zoom z = sheet_zoom();
  std::int32_t start = 0;
  // The column's place is measured from the first scrolling column, the same origin as m_scroll_x,
  // with each width turned into pixels before it is added.
  for (int c = bands.first_scrolling; c < column; ++c) start += z.pixels_x(m_table.column_width(c));
  const std::int32_t end = start + z.pixels_x(m_table.column_width(column));
  const Band_pixels b = band_pixels();
  const std::int32_t width = std::max(1, m_view.width() - b.left - b.right);
  // Scrolls no further than needed. With 400 pixels of view and a scroll of 100, a column from 450
  // to 600 ends past 500, so the scroll becomes 200. A column from 300 to 800 is wider than the
  // view, and min() picks 300 so that its start shows.
  if (start < m_scroll_x)
    scroll_x_to(start);
  else if (end > m_scroll_x + width)
    scroll_x_to(std::min(start, end - width));
}

bool Spreadsheet_frame::on_key_down(unsigned key, bool control, bool shift, bool alt) {
  Frame_cell_editor::drop_pending_start();
  // A running edit takes the key whole, even when it makes no use of it. A running search comes
  // next, but hands back keys it does not use, and those go on to the table.
  if (m_editor.edit()) return m_editor.key_down(key, control, shift);
  if (m_table.searching() && search_key(key, control)) return true;
  const long current = m_table.current_row();
  const long page = rows_in_view();
  const std::uint32_t mods = (shift ? cw::shift : 0u) | (control ? cw::ctrl : 0u);
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  const int row = current_window_row(), column = current_column();
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  // Without a current cell in the window the type is automatic and the marks are 0, so the cases
  // below need no index checks of their own.
  const Cell_type type = row >= 0 && column >= 0 ? layout.cell_type_at(column, row) : Cell_type::automatic;
  std::int32_t level = 1;
  const std::uint32_t marks = row >= 0 && column >= 0 ? layout.cell_marks(column, row, level, 0) : 0;
  // Also vouches that `p` is not null: the cases that have tested has_cell use the presenter
  // without asking again.
  const bool has_cell = p && row >= 0 && column >= 0;
  // The row keys with Shift or Ctrl are the presenter's commands with those
  // modifiers (a range, the first or last row); alone they move the current
  // row by whole rows of the view. The rows whose marks change and a
  // scroll's pixels are painted by the presenter's own commands.
  const auto move = [&](std::uint32_t command, long to) {
    // Without a current row a modified key has no row to extend from, so it moves like the plain
    // key. From -1, Down goes to row 0.
    if (current < 0 || mods == 0) return move_current(to);
    navigate(command, mods, false);
    return true;
  };
  switch (key) {
    case frame_key::down:
      return move(cw::row_down, current + 1);
    case frame_key::up:
      return move(cw::row_up, std::max<long>(0, current - 1));
    case frame_key::page_down:
      // Without a current row the page is counted from row 0. With a page of 20 and row 5 current,
      // Page Down asks for row 25 and Page Up stops at 0.
      return move(cw::page_down, std::max<long>(0, current) + page);
    case frame_key::page_up:
      return move(cw::page_up, std::max<long>(0, current - page));
    case frame_key::home:
      if (control) return move(cw::first_row, 0);
      if (!has_cell) return scroll_x_to(0);
      navigate(cw::first_column, mods);
      return true;
    case frame_key::end:
      if (control) return move(cw::last_row, m_table.total_rows() - 1);
      if (!has_cell) return scroll_x_to(horizontal_scrollbar().max);
      navigate(cw::last_column, mods);
      return true;
    case frame_key::left:
      // Without a current cell Left and Right scroll by a tenth of the view, 50 pixels of 500, and
      // by at least one pixel in a very narrow view.
      if (!has_cell) return scroll_x_to(m_scroll_x - std::max(1, m_view.width() / 10));
      // Past the tree column Left steps back one column. Otherwise it closes an open node, or goes
      // to the parent row when there is nothing to close. Ctrl skips the first test, so the tree
      // can be worked from a later column.
      if ((marks & sheet_cell_mark::after_tree_column) && !control)
        navigate(cw::previous_column);
      else if (marks & sheet_cell_mark::expanded_node)
        p->on_collapse_command(cw::make(cw::collapse_current));
      else
        navigate(cw::parent_row);
      changed();
      return true;
    case frame_key::right:
      if (!has_cell) return scroll_x_to(m_scroll_x + std::max(1, m_view.width() / 10));
      // Right opens a collapsed node and otherwise goes to the next column. In the column marked
      // before_grip_column it moves on even from a collapsed node, unless Ctrl is held.
      if (!(marks & sheet_cell_mark::collapsed_node) || ((marks & sheet_cell_mark::before_grip_column) && !control))
        navigate(cw::next_column);
      else
        p->on_expand_command(cw::make(cw::expand_current));
      changed();
      return true;
    case frame_key::tab:
      if (!has_cell) return false;
      navigate(shift ? cw::previous_column : cw::next_column);
      return true;
    case frame_key::f2:
      if (shift || control || !has_cell) return false;
      if (type == Cell_type::dictionary_box) {
        // the whole text selected, no drop-down
        begin_edit(column, row, {}, edit_option::select_all | edit_option::no_list);
        return true;
      }
      if (!is_text_like(type)) return false;
      return start_text_editor(column, row, {}, edit_option::select_all);
    case frame_key::enter:
      // The presenter gets its command, yet the key is reported as not used, so the caller can
      // still act on it. Escape below does the same.
      if (p) p->on_confirm_command(cw::make(cw::confirm, mods));
      return false;
    case frame_key::escape:
      if (p) p->on_cancel_command(cw::make(cw::cancel));
      return false;
    case frame_key::space:
      if (!has_cell || type != Cell_type::check_box) return false;
      // A disabled check box is left alone, but Space is still used up.
      if (p->is_cell_enabled(column, row)) p->apply_user_input(column, row);
      return true;
    case frame_key::del:
      if (!p) return false;
      p->on_delete_key(cw::make(cw::delete_item));
      return true;
    // F3 a new item after the current row, F4 a sub-item under it
    case frame_key::f3:
    case frame_key::f4:
      if (!p) return false;
      p->on_insert_key(cw::make(key == frame_key::f3 ? cw::new_item : cw::new_sub_item));
      changed();
      return true;
    case 'A':
      if (!control || !p) return false;
      navigate(cw::select_all, mods);
      return true;
    case 'C':
      return control && copy();
    case 'V':
      return control && paste();
    case 'K':
      if (control && alt && p) p->support_team_action();
      return false;
    case 'F':
    case 'I':
      if (!control || !has_cell || !is_text_like(type)) return false;
      return start_search({}, column);
    default:
      return false;
  }
}

bool Spreadsheet_frame::start_search(const std::string& text, int column) {
  if (m_table.searching() || !m_table.presenter() || m_table.rows().row_count() == 0) return false;
  if (column < 0 || column >= m_table.column_count()) return false;
  // Whether a search began is read from searching() afterwards; the host is told to run one just
  // when it did.
  m_table.type_to_search(text, column);
  if (!m_table.searching()) return false;
  if (m_host) {
    m_host->invalidate();
    m_host->run_search();
  }
  return true;
}

// True when the search used up the key. Escape and Delete end the search and go no further, so
// they neither cancel nor delete an item. Home, End, Left and Right end it and then do their usual
// work in the table. Enter without Ctrl is passed on with the search still running.
bool Spreadsheet_frame::search_key(unsigned key, bool control) {
  if (!m_table.searching()) return false;
  switch (key) {
    case frame_key::enter:
      if (!control) return false;
      m_table.end_type_to_search();
      run_row_action();
      return true;
    case frame_key::escape:
    case frame_key::del:
      m_table.end_type_to_search();
      return true;
    case frame_key::home:
    case frame_key::end:
    case frame_key::left:
    case frame_key::right:
      m_table.end_type_to_search();
      return false;
    case frame_key::up:
    case frame_key::down:
      m_table.search_again(key == frame_key::down);
      if (m_host) m_host->invalidate();
      return true;
    default:
      return false;
  }
}

bool Spreadsheet_frame::on_char(unsigned character, bool control) {
  // The running edit and then the search take characters ahead of the cell's type. The refusal of
  // Ctrl below comes after both, so they see such characters too.
  if (m_editor.edit()) return m_editor.typed(character);
  Frame_cell_editor::drop_pending_start();
  if (m_table.searching()) return m_table.search_char(character, control);
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  const int row = current_window_row(), column = current_column();
  if (!p || row < 0 || column < 0 || control) return false;
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  const Cell_type type = layout.cell_type_at(column, row);
  // Space opens a date cell's calendar; a letter a list cell's drop-down
  if (type == Cell_type::date && character == frame_key::space) return open_date_editor(column, row);
  if (type == Cell_type::combobox || type == Cell_type::pattern || type == Cell_type::windows_line ||
      type == Cell_type::font) {
    if (character == frame_key::enter || character == frame_key::escape || character == '.') return false;
    return open_list_editor(column, row, character);
  }
  if (type == Cell_type::dictionary_box) {
    if (character == frame_key::tab || character == frame_key::enter || character == frame_key::escape ||
        character == '.')
      return false;
    // Characters below 32 give an empty start text: Backspace, 8, opens the edit without putting a
    // control character into it.
    begin_edit(column, row, character >= 32 ? utf8_of(character) : std::string(), 0);
    return true;
  }
  if (!is_text_like(type)) return false;
  // Tab, Enter, Escape and "." never start an edit or a search
  if (character == frame_key::tab || character == frame_key::enter || character == frame_key::escape ||
      character == '.')
    return false;
  const std::string text = character >= 32 ? utf8_of(character) : std::string();
  // the column's "iSearch": typing searches instead of editing
  const kernel::Column_preset_definition* preset = m_table.contract() ? m_table.contract()->preset : nullptr;
  // Stays null without a contract, a preset or a definition for this column; typing then edits and
  // does not search.
  const kernel::Column_definition_record* def = preset && column < static_cast<int>(preset->columns.size())
                                                    ? &preset->columns[static_cast<std::size_t>(column)]
                                                    : nullptr;
  const bool tree_like = type == Cell_type::tree || type == Cell_type::icon || type == Cell_type::ltree;
  // The default search applies to tree-like columns alone. The automatic one applies to the other
  // text-like types as well, unless the column is set for fast editing. With neither, the
  // character starts an edit.
  const bool search =
      def && ((def->is_default_isearch() && tree_like) || (def->is_auto_isearch() && !def->is_fast_edit()));
  if (search) {
    if (text.empty()) return false;
    return start_search(text, column);
  }
  return start_text_editor(column, row, text, 0);
}

// --- the clipboard ---

std::string Spreadsheet_frame::selection_text() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || m_table.total_rows() == 0) return {};
  // rows scrolled out keep their marks in the index: the filter reads the marks
  bool any = false;
  // The filter notes in `any` whether it met a selected row, so `any`, not the exported text,
  // decides if the current row is used instead.
  std::string text = m_table.export_text([&](const kernel::Tree_data_item& t) {
    const bool selected = (t.flags & kernel::tree_flags::selected) != 0;
    any = any || selected;
    return selected;
  });
  if (any) return text;
  // nothing selected: the current row, an item's rows or the group's (or data row's) own row
  const int current = current_window_row();
  if (current < 0) return {};
  const kernel::Tree_data_item at = p->row(current).item;
  if (at.is_group_entry()) {
    // A group entry is known by its group and data row together; with both negative there is
    // nothing to match it by.
    if (at.group < 0 && at.data_row < 0) return {};
    return m_table.export_text([&](const kernel::Tree_data_item& t) {
      return t.is_group_entry() && t.group == at.group && t.data_row == at.data_row;
    });
  }
  // Matching goes by item, so an item shown on several rows exports them all, without the group
  // rows.
  if (!at.item) return {};
  return m_table.export_text(
      [&](const kernel::Tree_data_item& t) { return t.item == at.item && !t.is_group_entry(); });
}

bool Spreadsheet_frame::copy() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || p->is_clipboard_disabled()) return false;
  const std::string text = selection_text();
  if (text.empty()) return false;
  // The items' own copy is handed to the host as a callback beside the text, so the host decides
  // when it runs; without a host it runs at once.
  const auto copy_items = [p] { return p->copy_selection() != 0; };
  if (!m_host) {
    copy_items();
    return true;
  }
  return m_host->clipboard_copy(text, copy_items);
}

bool Spreadsheet_frame::paste() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p) return false;
  // Zero means nothing was pasted. If the presenter has a reason it is shown to the user;
  // changed() is called just after a paste that did something.
  if (p->paste_clipboard() == 0) {
    if (m_host && !p->paste_refusal().empty()) m_host->report_refusal(p->paste_refusal());
    return false;
  }
  changed();
  return true;
}

// The part of the cell that shows, in window pixels. It is empty for a row or column outside the
// layout and for a cell scrolled out of its band, so callers have to expect an empty rectangle.
Vu_rect Spreadsheet_frame::cell_client_rect(int column, int row) {
  Sheet_column_set columns;
  Sheet_layout layout;
  hit_layout(columns, layout);
  if (row < 0 || row >= layout.stored_row_count || column < 0 || column >= layout.column_count) return {};
  Vu_rect r;
  const std::uint32_t bands = layout.get_cells_rect({column, row, column, row}, r, 0);
  layout.to_device_rect(r, bands);
  r = normalized(r);
  if (!intersect(r, r, shown_area_of(layout, bands))) return {};
  return r;
}

// Picks the area by the band the cell lies in. Cutting a cell to it keeps a scrolling column from
// reaching into the columns locked at either side; cells in neither band are cut to the scrolling
// data area.
Vu_rect Spreadsheet_frame::shown_area_of(const Sheet_layout& layout, std::uint32_t bands) {
  Vu_rect area;
  if (bands & sheet_band::left)
    layout.left_band_area_rect(area, sheet_zone::data_rows);
  else if (bands & sheet_band::right)
    layout.right_band_area_rect(area, sheet_zone::data_rows);
  else
    layout.data_area_rect(area, 0);
  return normalized(area);
}
