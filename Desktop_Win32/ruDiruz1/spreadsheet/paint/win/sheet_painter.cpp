/*
 * Repaints the damaged parts of a spreadsheet grid on a GDI device context. paint() first turns a
 * batch of commands into a list of rectangles with layers, doing scrolls on the way. For each
 * listed rectangle it then finds the rows and scrolling columns that meet it and runs the passes
 * from back to front: background, selection, cells, grid lines, bands, margin bands. The passes
 * share m_current, the visible range and the groups collected while cells are painted, so they
 * depend on find_visible_range() and on their order. Geometry comes from m_layout in two steps,
 * get_cells_rect() and then to_device_rect(), while cell contents and row styles come from
 * m_cells.
 */
#include "spreadsheet/paint/win/sheet_painter.h"

#include <algorithm>
#include <memory>

#include "platform/vudure/win/gdi_canvas.h"

// SaveDC stores the whole device state, not just the clip, and IntersectClipRect can only narrow
// the region. Guards therefore nest: an inner one stays within the outer one's area.
Sheet_clip_guard::Sheet_clip_guard(HDC dc, const Vu_rect& r) : m_dc(dc), m_saved(SaveDC(dc)) {
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
}

// Going back to the saved level also undoes pens, brushes, fonts and text colours selected since
// the constructor ran. Guards must end in reverse order, because restoring an outer level discards
// the levels saved after it.
Sheet_clip_guard::~Sheet_clip_guard() { RestoreDC(m_dc, m_saved); }

namespace {

Screen_ratios dc_ratios(HDC dc) {
  // A device may report zero for its resolution; 96 dpi then stands in, so the ratio is never
  // computed from zero. The two axes are handled separately because they can differ.
  const int px = GetDeviceCaps(dc, LOGPIXELSX), py = GetDeviceCaps(dc, LOGPIXELSY);
  return {himetric_ratio_for_dpi(px > 0 ? px : 96), himetric_ratio_for_dpi(py > 0 ? py : 96)};
}

bool overlaps(const Vu_rect& a, const Vu_rect& b) {
  Vu_rect out;
  // Both sides are normalized first, so a rectangle with swapped edges is still compared by the
  // area it covers.
  return intersect(out, normalized(a), normalized(b));
}

RECT to_rect(const Vu_rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

Sheet_painter::Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells,
                             std::vector<CLogFont>& font_cache, const Sheet_paint_settings& settings,
                             const Vu_rect& client, const Vu_rect& update, Painter_flag flags)
    : Sheet_painter(dc, layout, cells, font_cache, nullptr, settings, client, update, flags) {}

Sheet_painter::Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells, Cell_font_table& fonts,
                             const Sheet_paint_settings& settings, const Vu_rect& client, const Vu_rect& update,
                             Painter_flag flags)
    : Sheet_painter(dc, layout, cells, fonts.fonts, &fonts.indices, settings, client, update, flags) {}

Sheet_painter::Sheet_painter(HDC dc, const Sheet_layout& layout, iSheet_cell_source& cells,
                             std::vector<CLogFont>& font_cache, Column_font_indices* indices,
                             const Sheet_paint_settings& settings, const Vu_rect& client, const Vu_rect& update,
                             Painter_flag flags)
    : m_dc(dc),
      m_layout(layout),
      m_cells(cells),
      m_fonts(font_cache),
      m_settings(settings),
      m_flags(flags),
      m_client(client),
      m_current(update) {
  // The overload without an index table passes null here and m_font_indices keeps its initial
  // target. That target must be valid, since prepare() below and cell_font_index() use the pointer
  // unchecked.
  if (indices) m_font_indices = indices;
  // m_layout is the painter's own copy, so fitting it to this device leaves the caller's layout
  // alone.
  m_layout.ratio = dc_ratios(dc);
  m_layout.compute_margins();
  m_layout.compute_areas();
  m_layout.compute_axes();
  m_layout.row_start_tolerance = 1;
  m_layout.row_end_tolerance = 3;
  m_layout.scale_pair(m_layout.row_start_tolerance, m_layout.row_end_tolerance);
  m_layout.tree_indent = tree_cell_size::indent;
  m_layout.tree_box = tree_cell_size::box;
  // The paper flag makes a device that is no raster printer count as one. paint_selection() then
  // draws nothing and select_font() turns antialiasing off.
  m_printer = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER || any(flags & Painter_flag::paper);
  m_logpixels_y = GetDeviceCaps(dc, LOGPIXELSY);
  if (m_logpixels_y <= 0) m_logpixels_y = 96;
  m_logpixels_x = GetDeviceCaps(dc, LOGPIXELSX);
  if (m_logpixels_x <= 0) m_logpixels_x = 96;
  m_last_column = m_layout.column_count - 1;
  m_last_row = m_layout.stored_row_count - 1;
  // With no columns there is nothing but the background to paint; paint() applies the same rule to
  // each listed rectangle.
  m_current_layers = m_layout.column_count > 0 ? Paint_layer::all : Paint_layer::background;
  // Done after the resolution fallbacks above, because the default font is built from
  // m_logpixels_y and the zoom.
  m_font_indices->prepare(m_fonts, default_cell_font(m_settings, m_logpixels_y, m_layout.zoom));
  read_grouping();
}

Vu_rect Sheet_painter::cell_rect(std::int32_t column, std::int32_t row) const {
  Vu_rect r;
  // The code returned by get_cells_rect() has to be handed on to to_device_rect(). The result is
  // normalized so that callers can take edges as ordered whatever the sheet's direction.
  const auto code = m_layout.get_cells_rect({column, row, column, row}, r, 0);
  m_layout.to_device_rect(r, code);
  return normalized(r);
}

Vu_rect Sheet_painter::header_cell_rect(std::int32_t column) const {
  Vu_rect r;
  // Row -1 with a zone asks for the column's cell in that zone instead of a data row, and the zone
  // is added to the code again for the conversion.
  const auto code = m_layout.get_cells_rect({column, -1, column, -1}, r, sheet_zone::header);
  m_layout.to_device_rect(r, code | sheet_zone::header);
  return normalized(r);
}

Vu_rect Sheet_painter::summary_cell_rect(std::int32_t column) const {
  Vu_rect r;
  const auto code = m_layout.get_cells_rect({column, -1, column, -1}, r, sheet_zone::summary);
  m_layout.to_device_rect(r, code | sheet_zone::summary);
  return normalized(r);
}

Vu_rect Sheet_painter::row_run_rect(std::int32_t first_column, std::int32_t last_column, std::int32_t row) const {
  Vu_rect r;
  const auto code = m_layout.get_cells_rect({first_column, row, last_column, row}, r, 0);
  m_layout.to_device_rect(r, code);
  return normalized(r);
}

void Sheet_painter::expand_box_size(std::int32_t& w, std::int32_t& h) const noexcept {
  w = m_layout.pixels_x(530);
  h = m_layout.pixels_x(425);
}

void Sheet_painter::add_update_rect(const Vu_rect& r, Paint_layer layers) {
  // After an overflow further rectangles are dropped. The flag also keeps paint() from adding its
  // default rectangle when the batch brought nothing.
  if (any(m_flags & Painter_flag::updates_overflowed)) return;
  m_updates.add(r, layers, m_current);
  if (m_updates.overflowed()) m_flags |= Painter_flag::updates_overflowed;
}

// Takes the painter's own commands out of the batch and leaves the others in it, in their old
// order. The result is true only for an invalidate or a scroll; other commands of the painter's
// family are removed without counting, so a batch of just those still leads to a repaint of the
// default rectangle.
bool Sheet_painter::collect_updates(Update_content_commands* batch) {
  if (!batch) return false;
  bool found = false;
  Command_chain& chain = batch->chain;
  const Update_content_command* first_kept = nullptr;
  for (Update_content_command* n = chain.first(); n && n != first_kept;) {
    // Read before the node is touched: take(n).reset() destroys it and move_to_back() changes its
    // links.
    Update_content_command* next = n->next;
    if (n->kind == update_command_kind::invalidate) {
      const auto& c = static_cast<const Invalidate_command&>(*n);
      add_update_rect(normalized(c.rect), c.layers);
      chain.take(n).reset();
      found = true;
    } else if (n->kind == update_command_kind::scroll) {
      // the pixels already drawn move; the strips they leave come as invalidates
      const auto& c = static_cast<const Scroll_command&>(*n);
      const RECT scroll = to_rect(normalized(c.scroll)), clip = to_rect(normalized(c.clip));
      // Scrolling happens while the batch is read, so every scroll is finished before the first
      // queued rectangle is painted. It queues no rectangle itself.
      ScrollDC(m_dc, c.dx, c.dy, &scroll, &clip, nullptr, nullptr);
      chain.take(n).reset();
      found = true;
    } else if (((n->kind & update_command_kind::class_mask) >> 20) == 1) {
      chain.take(n).reset();  // another command of the painter's family
    } else {
      // not the painter's: kept, after the others
      if (!first_kept) first_kept = n;
      // A foreign command that is already last has nothing unread behind it, so the walk can end
      // without moving it.
      if (n != chain.last()) {
        chain.move_to_back(n);
      } else {
        break;
      }
    }
    n = next;
  }
  return found;
}

void Sheet_painter::paint(Update_content_commands* batch, Paint_layer caller_layers) {
  if (caller_layers == Paint_layer::none) caller_layers = Paint_layer::all;
  // collect_updates() must stay the first operand: it has to run even after an overflow, as it
  // does the scrolls and empties the batch. The constructor's update rectangle is used only when
  // the batch gave no work.
  if (!collect_updates(batch) && !any(m_flags & Painter_flag::updates_overflowed))
    add_update_rect(m_current, caller_layers);
  m_last_painted_column = m_last_painted_row = m_current_row_depth = -1;
  const Sheet_clip_guard whole(m_dc, m_updates.bounds());
  for (const auto& e : m_updates.entries()) {
    m_current = e.rect;
    m_current_layers = m_layout.column_count > 0 ? e.layers : Paint_layer::background;
    Vu_rect inner = e.rect;
    // The search uses a rectangle one pixel smaller on each side, while clipping keeps the full
    // one. With a right edge at 200, a column starting at 199 is not taken into the range.
    inflate(inner, -1, -1);
    find_visible_range(inner);
    // Grows the union of the painted rectangles, which intersect_painted_bounds() reads.
    m_painted = {std::min(m_painted.left, e.rect.left), std::min(m_painted.top, e.rect.top),
                 std::max(m_painted.right, e.rect.right), std::max(m_painted.bottom, e.rect.bottom)};
    paint_rect(caller_layers);
  }
}

Vu_rect Sheet_painter::intersect_painted_bounds(const Vu_rect& r) const noexcept {
  Vu_rect out;
  // A left edge beyond the right one marks a union to which nothing has been added yet; the answer
  // is then an empty rectangle, as it is when r lies outside the painted area.
  if (m_painted.left > m_painted.right || !intersect(out, normalized(r), m_painted)) return {};
  return out;
}

std::int32_t Sheet_painter::row_extent(std::int32_t row) const noexcept {
  return m_layout.row_window ? m_layout.row_window->row_extent(row) : 0;
}

// Rows and scrolling columns whose device rectangles meet the rectangle.
void Sheet_painter::find_visible_range(const Vu_rect& device) {
  if (m_layout.column_count <= 0) {
    // A last index of -1 makes the loops from first to last run zero times.
    m_first_column = 0, m_last_column = -1, m_first_row = 0, m_last_row = -1;
    return;
  }
  const std::int32_t fs = m_layout.first_scrolling_column, ls = m_layout.last_scrolling_column;
  std::int32_t first = -1, last = -1;
  for (std::int32_t c = fs; c <= ls; ++c) {
    Vu_rect r;
    const auto code =
        m_layout.get_cells_rect({c, -1, c, -1}, r, sheet_zone::header | sheet_zone::data_rows | sheet_zone::summary);
    m_layout.to_device_rect(r, code | sheet_zone::header | sheet_zone::data_rows | sheet_zone::summary);
    if (overlaps(r, device)) {
      if (first < 0) first = c;
      last = c;
    }
  }
  // If no column meets the rectangle, the range falls back to the first scrolling column instead
  // of becoming empty.
  m_first_column = first < 0 ? fs : first;
  m_last_column = std::max(last < 0 ? fs : last, m_first_column);
  first = last = -1;
  for (std::int32_t row = 0; row < m_layout.stored_row_count; ++row) {
    Vu_rect r = row_run_rect(0, m_layout.column_count - 1, row);
    // A row with width but no height is passed over, so it can't begin or end the range.
    if (r.top == r.bottom && r.left != r.right) continue;
    if (overlaps(r, device)) {
      if (first < 0) first = row;
      last = row;
    }
  }
  // Without a match the range is row 0 alone; with no stored rows the limit below makes it 0 to
  // -1, which is empty.
  m_first_row = std::max(first, 0);
  m_last_row = std::min(std::max(last, m_first_row), m_layout.stored_row_count - 1);
  // the unnumbered rows that follow belong to the last row
  m_last_row = std::min(m_last_row + rows_to_next_numbered_row(m_last_row), m_layout.stored_row_count - 1);
}

// The count includes the numbered row that ends the search. If rows 6 and 7 are unnumbered and 8
// is numbered, row 5 gives 3 and find_visible_range() extends its last row from 5 to 8. If row 6
// is numbered the result is 1, and after the final row it is 0.
std::int32_t Sheet_painter::rows_to_next_numbered_row(std::int32_t row) {
  std::int32_t n = 0;
  for (std::int32_t r = row + 1; r < m_layout.stored_row_count; ++r) {
    ++n;
    if (!m_cells.row_paint(r).unnumbered) break;
  }
  return n;
}

void Sheet_painter::paint_rect(Paint_layer caller_layers) {
  const Sheet_clip_guard clip(m_dc, m_current);
  // headline rows and ribbon groups met by the cells of this rectangle
  m_groups.clear();
  // A layer is painted only if both the caller and the current list entry ask for it.
  const Paint_layer layers = caller_layers & m_current_layers;
  if (any(layers & Paint_layer::background)) paint_background();
  if (any(layers & Paint_layer::selection)) paint_selection();
  // Cells come before grid lines because paint_cells() collects the group cells, while ribbons and
  // headlines are drawn in the grid line pass.
  if (any(layers & Paint_layer::cells)) paint_cell_area(0);
  if (any(layers & Paint_layer::grid_lines)) paint_grid_lines();
  if (any(layers & (Paint_layer::header | Paint_layer::summary_and_margins))) paint_bands();
  // The margin bands come last and paint their own rows, cells and lines over what the scrolling
  // area left there.
  if (any(layers & (Paint_layer::summary_and_margins | Paint_layer::margins))) paint_margin_bands();
}

const Row_font_record* Sheet_painter::row_font(std::int32_t row, std::uint32_t mode) {
  return m_cells.row_font(row, mode, m_logpixels_y, m_layout.zoom);
}

bool Sheet_painter::is_headline_row(std::int32_t row) const {
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  return sr && (sr->node_flags & sheet_node_flag::group_row);
}

// White for a headline row that the group headline painting draws, else the
// row font's background; white when there is none.
std::uint32_t Sheet_painter::cell_background_color(std::int32_t row) {
  if (m_grouped && m_grouping.show_headlines && is_headline_row(row)) return 0xFFFFFF;
  const Row_font_record* f = row_font(row, 1);
  return !f || IsTransparent(f->background) ? 0xFFFFFF : f->background;
}

void Sheet_painter::paint_background() {
  RECT all{m_current.left, m_current.top, m_current.right, m_current.bottom};
  // White covers the whole rectangle first, so rows without a background colour of their own, and
  // the space beyond the rows, need no further fill.
  FillRect(m_dc, &all, gdi().brush(0xFFFFFF));
  m_background = 0xFFFFFF;
  if (m_layout.stored_row_count <= 0 || m_layout.last_scrolling_column < m_layout.first_scrolling_column) return;
  Vu_rect area;
  m_layout.data_area_rect(area, 0);
  // Keeps the row bands from spilling into the header, summary and margin bands.
  const Sheet_clip_guard clip(m_dc, area);
  for (std::int32_t row = m_first_row; row <= m_last_row; ++row) {
    // the group headline painting draws the band of a headline row
    if (m_grouped && m_grouping.show_headlines && is_headline_row(row)) continue;
    const Row_font_record* f = row_font(row, 1);
    if (!f || IsTransparent(f->background)) continue;
    const Vu_rect r = row_run_rect(m_layout.first_scrolling_column, m_layout.last_scrolling_column, row);
    RECT band{r.left, r.top, r.right, r.bottom};
    FillRect(m_dc, &band, gdi().brush(f->background));
  }
}

void Sheet_painter::paint_selection() {
  if (m_printer) return;
  // Without a selected column run both ends are -1, and the fill rectangle is whatever the layout
  // gives for that pair.
  const std::int32_t first = m_settings.column_run_selected ? m_settings.run_first_column : -1;
  const std::int32_t last = m_settings.column_run_selected ? m_settings.run_last_column : -1;
  const std::int32_t current_row = m_layout.settings.current_row;
  for (std::int32_t row = m_first_row; row <= m_last_row && row < m_layout.stored_row_count; ++row) {
    if (!m_layout.row_window || !m_layout.row_window->row_at(row)) continue;
    const bool is_current = row == current_row;
    // The current row gets a selection fill even when it isn't marked as selected.
    if (!m_cells.row_paint(row).selected && !is_current) continue;
    const Vu_rect run = row_run_rect(first, last, row);
    Vu_rect cur;
    const std::int32_t cc = m_layout.settings.current_column;
    // If the current column is out of range, cur keeps its initial value and draw_row_selection()
    // stops after filling the run.
    if (cc >= 0 && cc < m_layout.column_count) cur = cell_rect(cc, row);
    draw_row_selection(row, cur, run, is_current);
  }
}

void Sheet_painter::draw_row_selection(std::int32_t row, const Vu_rect& current, const Vu_rect& run, bool is_current) {
  const bool highlight = any(m_flags & Painter_flag::highlight_current_row);
  const std::uint32_t fill = highlight ? GetSysColor(COLOR_HIGHLIGHT) : selection_colour(cell_background_color(row));
  RECT r{run.left, run.top, run.right, run.bottom};
  FillRect(m_dc, &r, gdi().brush(fill));
  // The system highlight fills the run evenly, so the frame around the current cell is drawn only
  // in the other mode.
  if (current.is_empty() || highlight || !is_current) return;
  std::uint32_t inner = fill;
  // With the focus, the current cell takes the row's own background and so stands out from the
  // selection colour around it; otherwise the frame is filled like the run.
  if (any(m_flags & Painter_flag::focus) && m_settings.current_cell_plain == 0) inner = cell_background_color(row);
  const HGDIOBJ old_brush = gdi().SetBrush(m_dc, inner);
  HGDIOBJ old_pen = gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  // Rectangle leaves out its right and bottom edges. For a cell of 10,20 to 60,40 this frame
  // covers x 10 to 58 and y 21 to 39. In an unrotated sheet running left to right and downwards,
  // that leaves y 20 for the row line and x 59 for the column line.
  Rectangle(m_dc, current.left, current.top + 1, current.right - 1, current.bottom);
  // The pen returned here is the shadow pen from above and is dropped; old_pen already holds the
  // one to put back.
  gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  Rectangle(m_dc, current.left + 1, current.top + 2, current.right - 2, current.bottom - 1);
  SelectObject(m_dc, old_pen);
  SelectObject(m_dc, old_brush);
}

bool Sheet_painter::row_line_pen(Line_setting& out) const {
  if (m_settings.flags & paint_setting::custom_row_lines) {
    out = m_settings.row_lines;
    // The custom setting is copied out even when it is switched off, so callers must go by the
    // result.
    return out.on != 0;
  }
  out = {1, GetSysColor(COLOR_BTNSHADOW), 1, PS_SOLID};
  return true;
}

// Selects the pen without giving back the old one. Callers fetch it with GetCurrentObject
// beforehand and restore it afterwards; when the lines are switched off the device is left
// unchanged.
bool Sheet_painter::select_column_line_pen() {
  Line_setting l{1, GetSysColor(COLOR_BTNSHADOW), 1, PS_SOLID};
  if (m_settings.flags & paint_setting::custom_column_lines) {
    l = m_settings.column_lines;
    if (!l.on) return false;
  }
  gdi().SetPen(m_dc, l.style, l.width, l.color);
  return true;
}

std::uint32_t Sheet_painter::header_colour() const {
  return (m_settings.flags & paint_setting::custom_band_colour) ? m_settings.band_colour : GetSysColor(COLOR_BTNFACE);
}

void Sheet_painter::line(Vu_point a, Vu_point b) {
  MoveToEx(m_dc, a.x, a.y, nullptr);
  // LineTo doesn't draw its end point, so a line from left to right ends at the pixel right - 1.
  LineTo(m_dc, b.x, b.y);
}

// A line at the start edge of every row and one after the last, over the run;
// with headline pens a headline row's line is drawn with its group's border
// pen, else its row font's pen, when it has one.
void Sheet_painter::row_lines(std::int32_t first_column, std::int32_t last_column, bool headline_pens) {
  Line_setting pen;
  if (!row_line_pen(pen)) return;
  const HGDIOBJ old = gdi().SetPen(m_dc, pen.style, pen.width, pen.color);
  // Remembers that a headline's pen is selected, so the common pen is selected again only for the
  // first ordinary row after it.
  bool own_pen = false;
  const auto select_row_pen = [&](std::int32_t row) {
    // The test against m_last_row keeps the closing line, drawn for the row number after the last,
    // on the common pen.
    if (headline_pens && row <= m_last_row && is_headline_row(row)) {
      Line_setting p = pen;
      const Group_attributes* a = m_grouped ? m_cells.group_attributes(row) : nullptr;
      if (a && a->has_visible_border()) {
        // The scaled width is held at one pixel or more, so a small zoom can't bring it down to
        // zero.
        p = {1, a->border_line_color, std::max<std::int32_t>(1, m_layout.pixels_x(a->border_line_width)),
             a->border_line_style};
      } else if (const Row_font_record* f = row_font(row, 1); f && (f->flags & row_font_flag::pen)) {
        p = {1, f->pen.color, std::max<std::int32_t>(1, f->pen.width_x), f->pen.style};
      }
      gdi().SetPen(m_dc, p.style, p.width, p.color);
      own_pen = true;
    } else if (own_pen) {
      gdi().SetPen(m_dc, pen.style, pen.width, pen.color);
      own_pen = false;
    }
  };
  const bool transposed = m_layout.is_transposed();
  const bool reversed = (m_layout.kind() & sheet_kind::reversed_bit) && m_layout.kind() != sheet_kind::quarter_turn;
  // Rows whose start edges fall on the same pixel, such as those without height, share one line,
  // and the first row's pen wins. INT_MIN matches no real coordinate.
  std::int32_t previous = INT_MIN;
  // Runs one step beyond the last row for the closing line, which is taken from the last row's
  // rectangle. The second condition stops an empty range of 0 to -1 from drawing it.
  for (std::int32_t row = m_first_row; row <= m_last_row + 1 && m_last_row >= 0; ++row) {
    const bool after_last = row > m_last_row;
    const Vu_rect r = row_run_rect(first_column, last_column, after_last ? m_last_row : row);
    // start edge along the row direction; after the last row its end edge,
    // the first pixel past the row
    const bool at_far = reversed != after_last;
    if (transposed) {
      // In a quarter turn the rows advance from right to left. A row covering x 30 to 50 has its
      // start line at 49, and the closing line after it is at 29; for the other transposed kinds
      // these are 30 and 50.
      const bool far_x = m_layout.kind() == sheet_kind::quarter_turn ? !after_last : after_last;
      const std::int32_t x = far_x ? r.right - (after_last ? 0 : 1) : r.left - (after_last ? 1 : 0);
      if (x == previous) continue;
      previous = x;
      select_row_pen(row);
      line({x, r.top}, {x, r.bottom});
    } else {
      // For a row from y 100 to 120, a downward sheet puts the start line at 100 and the closing
      // line at 120; a reversed one uses 119 and 99.
      const std::int32_t y = at_far ? (after_last ? r.bottom : r.bottom - 1) : (after_last ? r.top - 1 : r.top);
      if (y == previous) continue;
      previous = y;
      select_row_pen(row);
      line({r.left, y}, {r.right, y});
    }
  }
  SelectObject(m_dc, old);
}

// A line at the end edge of every column but the last scrolling one.
void Sheet_painter::column_lines(std::int32_t first_column, std::int32_t last_column) {
  const HGDIOBJ old = GetCurrentObject(m_dc, OBJ_PEN);
  if (!select_column_line_pen()) return;
  const Vu_rect rows = row_run_rect(first_column, last_column, m_first_row);
  // The first and last rows together give the length of the column lines; the minimum and maximum
  // below make this work whichever of them lies nearer the top or left.
  const Vu_rect rows_end = row_run_rect(first_column, last_column, m_last_row);
  for (std::int32_t c = first_column; c <= last_column; ++c) {
    if (c == m_layout.last_scrolling_column) continue;
    const Vu_rect cr = cell_rect(c, m_first_row);
    if (cr.is_empty()) continue;
    const Vu_point end = start_corner(m_layout.kind(), cr);
    const Kind_axes ax = kind_axes(m_layout.kind());
    const std::int32_t len = m_layout.is_transposed() ? cr.bottom - cr.top : cr.right - cr.left;
    Vu_point p{end.x + ax.along.x * (len - 1), end.y + ax.along.y * (len - 1)};
    // A column running forward from 10 to 60 ends at pixel 59, so the step is len - 1. Running
    // backwards it starts from the outer edge 60, and only the full 50 reaches its last pixel, 10.
    if (ax.along.x < 0 || ax.along.y < 0) p = {end.x + ax.along.x * len, end.y + ax.along.y * len};
    if (m_layout.is_transposed())
      line({std::min(rows.left, rows_end.left), p.y}, {std::max(rows.right, rows_end.right), p.y});
    else
      line({p.x, std::min(rows.top, rows_end.top)}, {p.x, std::max(rows.bottom, rows_end.bottom)});
  }
  SelectObject(m_dc, old);
}

void Sheet_painter::paint_grid_lines() {
  if (m_layout.stored_row_count <= 0 || m_layout.last_scrolling_column < m_layout.first_scrolling_column) return;
  Vu_rect area;
  m_layout.data_area_rect(area, 0);
  const Sheet_clip_guard clip(m_dc, area);
  Line_setting pen;
  if (row_line_pen(pen)) {
    // This may widen m_first_row and m_last_row, and the later passes for the same rectangle see
    // the wider range. find_visible_range() sets it afresh for the next one.
    extend_to_parent_headlines();
    row_lines(m_layout.first_scrolling_column, m_layout.last_scrolling_column, true);
  }
  if (m_grouped) paint_ribbons(0);
  column_lines(m_first_column, m_last_column);
  // Headlines come after the row and column lines, so they lie on top of them.
  if (m_grouped) paint_group_headlines(0);
}

// When a single row is to be painted, takes in the unbroken run of headline rows directly above
// it, each at a lower level than the one below. For row 5 at level 3 with headlines at rows 4
// (level 2) and 3 (level 1), the range becomes 3 to 6.
void Sheet_painter::extend_to_parent_headlines() {
  if (m_first_row != m_last_row || m_first_row <= 0) return;
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(m_first_row) : nullptr;
  if (!sr) return;
  std::int32_t level = sr->level, counted = 0;
  for (std::int32_t r = m_first_row - 1; r >= 0; --r) {
    const Sheet_row* above = m_layout.row_window->row_at(r);
    if (!above || !(above->node_flags & sheet_node_flag::group_row) || !m_cells.row_paint(r).unnumbered ||
        above->level >= level)
      break;
    level = above->level;
    ++counted;
  }
  if (counted == 0) return;
  m_first_row = std::max(m_first_row - counted, 0);
  m_last_row = std::min(m_last_row + 1, m_layout.stored_row_count - 1);
}

std::int32_t Sheet_painter::count_unnumbered_rows(std::int32_t row) {
  return m_unnumbered.count(row, [this](std::int32_t r) { return m_cells.row_paint(r).unnumbered; });
}

void Sheet_painter::draw_cell_side_lines(std::int32_t column, std::int32_t row, std::uint32_t zone) {
  const HGDIOBJ old = GetCurrentObject(m_dc, OBJ_PEN);
  if (!select_column_line_pen()) return;
  Vu_rect r;
  const std::uint32_t code = m_layout.get_cells_rect({column, row, column, row}, r, zone);
  m_layout.to_device_rect(r, code | zone);
  r = normalized(r);
  const Kind_axes ax = kind_axes(m_layout.kind());
  const Vu_point q = start_corner(m_layout.kind(), r);
  const std::int32_t along = m_layout.is_transposed() ? r.height() : r.width();
  const std::int32_t across = m_layout.is_transposed() ? r.width() : r.height();
  // Steps from the start corner over the cell's whole length. In an unrotated sheet, a cell from x
  // 10 to 60 gets its lines at 10 and 60.
  const Vu_point opposite{q.x + ax.along.x * along, q.y + ax.along.y * along};
  for (const Vu_point p : {q, opposite}) line(p, {p.x + ax.across.x * across, p.y + ax.across.y * across});
  SelectObject(m_dc, old);
}

std::uint32_t Sheet_painter::cell_font_index(std::int32_t column, std::int32_t row) {
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  const std::int32_t level = sr ? sr->expression_set : 0;
  const bool group = sr && (sr->node_flags & sheet_node_flag::group_row);
  std::int32_t i = m_font_indices->index(m_cells, m_fonts, column, level, group, m_logpixels_y, m_layout.zoom);
  if (i < 0 || i >= static_cast<std::int32_t>(m_fonts.size())) {
    // An index outside the font list is taken as stale: the entry is dropped and looked up once
    // more.
    m_font_indices->invalidate(column, level);
    i = m_font_indices->index(m_cells, m_fonts, column, level, group, m_logpixels_y, m_layout.zoom);
    // Falling back to 0 relies on the list holding at least one font, as paint_band() also does
    // with front().
    if (i < 0 || i >= static_cast<std::int32_t>(m_fonts.size())) i = 0;
  }
  return static_cast<std::uint32_t>(i);
}

void Sheet_painter::select_font(const CLogFont& font, bool bold) {
  // Works on a copy, so rotation, weight and quality don't get into the shared font list. The font
  // stays selected; callers save the old one and put it back.
  CLogFont f = font;
  set_font_rotation(f, m_layout.kind());
  if (bold) f.weight = 700;
  // on paper text keeps its ink when a preview plays the page smaller
  if (m_printer) f.quality = NONANTIALIASED_QUALITY;
  gdi().SetFont(m_dc, f);
  // Keeps text output from filling its box over the background and selection painted before.
  SetBkMode(m_dc, TRANSPARENT);
}

void Sheet_painter::paint_cell_area(int area) {
  Vu_rect clip_rect;
  std::int32_t first = m_first_column, last = m_last_column;
  if (area == 8) {
    if (m_layout.first_scrolling_column <= 0) return;
    m_layout.left_band_area_rect(clip_rect, sheet_zone::data_rows);
    first = 0;
    last = m_layout.first_scrolling_column - 1;
  } else if (area == 16) {
    const std::int32_t fr = m_layout.first_right_band_column;
    // A first right band column of 0 or less, or past the last column, means there is no such
    // band.
    if (fr <= 0 || fr >= m_layout.column_count) return;
    m_layout.right_band_area_rect(clip_rect, sheet_zone::data_rows);
    first = fr;
    last = m_layout.column_count - 1;
  } else {
    m_layout.data_area_rect(clip_rect, 0);
  }
  const Sheet_clip_guard clip(m_dc, clip_rect);
  paint_cells(first, last);
}

void Sheet_painter::paint_cells(std::int32_t first_column, std::int32_t last_column) {
  if (m_layout.stored_row_count <= 0 || !m_layout.column_array) return;
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const COLORREF old_text = GetTextColor(m_dc);
  for (std::int32_t row = m_first_row; row <= m_last_row; ++row) {
    const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
    Row_grouping grouping;
    const bool grouped = m_grouped && m_cells.row_grouping(row, grouping);
    const bool headline = sr && (sr->node_flags & sheet_node_flag::group_row);
    // a row style's own font serves the whole row
    const Row_font_record* rf = row_font(row, 1);
    const bool row_font_selected = rf && (rf->flags & row_font_flag::font);
    if (row_font_selected) select_font(rf->font, false);
    for (std::int32_t c = first_column; c <= last_column; ++c) {
      const Sheet_column& column = (*m_layout.column_array)[c];
      if (!column.is_visible()) continue;
      const Vu_rect r = cell_rect(c, row);
      if (r.is_empty()) continue;
      // A cell taken over by the group collection is not drawn here, only through the group
      // painting.
      if (m_grouped && collect_group_cell(column, c, row, grouped ? &grouping : nullptr, headline)) continue;
      std::uint32_t flags = 0;
      if (c == m_layout.settings.current_column) flags |= cell_flag::current_column;
      if (row == m_layout.settings.current_row) flags |= cell_flag::current_row;
      // Looked up even when the row's own font is in use, because the alignment below still comes
      // from this font.
      const CLogFont& font = m_fonts[cell_font_index(c, row)];
      // Applies to rows with children, and only where no row font has been selected.
      const bool bold = m_settings.bold_summary_lines && sr && (sr->node_flags & sheet_node_flag::has_children);
      if (!row_font_selected) select_font(font, bold);
      flags |= font_alignment(font) & cell_flag::align_mask;
      draw_cell(column, r, c, row, flags);
    }
  }
  SelectObject(m_dc, old_font);
  SetTextColor(m_dc, old_text);
}

void Sheet_painter::paint_bands() {
  // The bits of the kind as paint_band() tests them: 0x10 header instead of summary, 0x08 span the
  // data area, 0x04 draw text, 0x02 draw the inner edge. So 0x1C is a header with titles and 0x2C
  // a summary with values.
  paint_band(0x1C, m_first_column, m_last_column);
  paint_band(0x2C, m_first_column, m_last_column);
}

void Sheet_painter::paint_margin_bands() {
  const std::int32_t fs = m_layout.first_scrolling_column;
  if (fs > 0) {
    Vu_rect band;
    m_layout.left_band_area_rect(band, sheet_zone::data_rows);
    {
      const Sheet_clip_guard clip(m_dc, band);
      // Inside the band row lines go down before the cells, and headline rows get the common pen
      // here.
      row_lines(0, fs - 1, false);
      paint_cells(0, fs - 1);
      if (m_grouped) paint_ribbons(0x20);
      column_lines(0, fs - 1);
      if (m_grouped) paint_group_headlines(0x20);
    }
    paint_band(0x14, 0, fs - 1);
    // Without the 0x04 bit the summary part of a margin band has only shading and separators.
    paint_band(0x00, 0, fs - 1);
  }
  const std::int32_t fr = m_layout.first_right_band_column;
  if (fr > 0 && fr < m_layout.column_count) {
    Vu_rect band;
    m_layout.right_band_area_rect(band, sheet_zone::data_rows);
    // A grip column beyond fr ends the column lines and bands. With fr 8, grip column 10 and 12
    // columns, those cover 8 to 10, while row lines and cells go on to 11.
    const std::int32_t last = m_layout.grip_column > fr ? m_layout.grip_column : m_layout.column_count - 1;
    {
      const Sheet_clip_guard clip(m_dc, band);
      row_lines(fr, m_layout.column_count - 1, false);
      paint_cells(fr, m_layout.column_count - 1);
      if (m_grouped) paint_ribbons(0x80);
      column_lines(fr, last);
      if (m_grouped) paint_group_headlines(0x80);
    }
    paint_band(0x16, fr, last);
    paint_band(0x02, fr, last);
  }
}

// A band over a run of columns: shaded background, separators, titles with
// sort marks (kind 0x14) or summary values (kind 0x24).
void Sheet_painter::paint_band(std::uint32_t kind, std::int32_t first, std::int32_t last) {
  if (last < first) return;
  const bool is_header = kind & 0x10;
  Vu_rect band;
  {
    Vu_rect a = is_header ? header_cell_rect(first) : summary_cell_rect(first);
    Vu_rect b = is_header ? header_cell_rect(last) : summary_cell_rect(last);
    // Joining the first and last cells by minimum and maximum also works when the columns run
    // backwards and the last one lies further left or up.
    band = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    if (kind & 0x08) {
      // over the scrolling columns the band spans the data area along the column axis
      Vu_rect area;
      m_layout.data_area_rect(area, 0);
      if (m_layout.is_transposed())
        band.top = area.top, band.bottom = area.bottom;
      else
        band.left = area.left, band.right = area.right;
    }
  }
  if (band.is_empty()) return;
  const Sheet_clip_guard clip(m_dc, band);
  // shaded from a lighter tone of the header colour along the row axis
  const RECT shaded{band.left, band.top, band.right, band.bottom};
  Gradient_mgr::instance().draw_color_gradient_shaded(m_dc, header_colour(), 70, shaded,
                                                      m_layout.is_transposed() ? 257 : 258, 0, true);
  const HGDIOBJ old_pen = GetCurrentObject(m_dc, OBJ_PEN);
  if (select_column_line_pen()) {
    if (kind & 0x02) {
      // the edge facing the scrolling columns, one pixel inside the band
      const Kind_axes ax = kind_axes(m_layout.kind());
      Vu_point q = start_corner(m_layout.kind(), band);
      // On an axis that runs backwards the start corner is the outer edge, which the clip
      // excludes: for a band from 10 to 60 the line moves from 60 to 59.
      if (ax.along.x < 0) q.x -= 1;
      if (ax.along.y < 0) q.y -= 1;
      const std::int32_t across = m_layout.is_transposed() ? band.width() : band.height();
      line(q, {q.x + ax.across.x * across, q.y + ax.across.y * across});
    }
    for (std::int32_t c = first; c <= last; ++c) {
      if (c == m_layout.last_scrolling_column) continue;
      const Vu_rect cr = is_header ? header_cell_rect(c) : summary_cell_rect(c);
      if (cr.is_empty()) continue;
      if (m_layout.is_transposed())
        line({cr.left, cr.bottom - 1}, {cr.right, cr.bottom - 1});
      else
        line({cr.right - 1, cr.top}, {cr.right - 1, cr.bottom});
    }
  }
  SelectObject(m_dc, old_pen);
  if (!(kind & 0x04)) return;
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const COLORREF old_text = GetTextColor(m_dc);
  // Has to be selected before the texts are measured, since their extent depends on the current
  // font.
  select_font(m_fonts.front(), false);
  for (std::int32_t c = first; c <= last; ++c) {
    if (!(*m_layout.column_array)[c].is_visible()) continue;
    const Vu_rect cr = is_header ? header_cell_rect(c) : summary_cell_rect(c);
    if (cr.is_empty()) continue;
    std::string text;
    if (is_header) {
      text = m_cells.column_title(c);
    } else if (auto v = m_cells.summary_value(c)) {
      text = *v;
    }
    SIZE sz{};
    sz = utf8_text_extent(m_dc, text);
    std::uint32_t align = cell_flag::align_middle;
    // Only text that fits its cell is centred.
    if (!text_too_long(m_layout.kind(), sz.cx, cr)) align |= cell_flag::align_centre;
    const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, cr, align);
    draw_clipped_text(o.x, o.y, cr, text);
    if (!is_header) continue;
    const std::uint32_t sort = m_cells.column_sort_flags(c);
    Triangle t;
    // Either of the two bits brings up a mark, and 0x2000 picks its direction. The mark is placed
    // from the text's origin and size, so it follows the title.
    if ((sort & 0x3000) && sort_mark(m_layout.kind(), cr, o, sz.cx, sz.cy, (sort & 0x2000) != 0, t))
      polygon(t, 0xC8C8C8);
  }
  SelectObject(m_dc, old_font);
  SetTextColor(m_dc, old_text);
}

void Sheet_painter::polygon(const Triangle& t, std::uint32_t colour) {
  // The outline has the fill's colour, so the edge pixels don't show the pen that was selected
  // before.
  const HGDIOBJ op = gdi().SetPen(m_dc, PS_SOLID, 1, colour);
  const HGDIOBJ ob = gdi().SetBrush(m_dc, colour);
  POINT p[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
  Polygon(m_dc, p, 3);
  SelectObject(m_dc, op);
  SelectObject(m_dc, ob);
}
