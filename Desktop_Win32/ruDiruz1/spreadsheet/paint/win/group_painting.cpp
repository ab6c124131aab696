// Group headlines and ribbons: collected while the cells of an area are
// walked, drawn once per group after them.
#include <algorithm>
#include <cmath>

#include "spreadsheet/paint/win/sheet_painter.h"

namespace {

constexpr std::int32_t ribbon_level_id = 63;
constexpr std::int32_t ribbon_label_space_id = 71;
// These bits are tested with the left band first, so a flags value holding neither of them means
// the scrolling columns.
constexpr std::uint32_t left_band = 0x20;
constexpr std::uint32_t right_band = 0x80;

// An empty rectangle counts as nothing rather than as a point. Without the two early returns,
// joining an empty {0,0,0,0} with {50,20,80,40} would stretch the result to the origin.
Vu_rect bounds(const Vu_rect& a, const Vu_rect& b) {
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A transparent colour is painted as white here, so a caller that wants the background left alone
// must not call this.
void fill(HDC dc, const Vu_rect& r, std::uint32_t colour) {
  RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rc, gdi().brush(IsTransparent(colour) ? 0xFFFFFF : colour));
}

// Moves the start side of r by d along the column direction of the kind.
void move_start_side(Vu_rect& r, const Kind_axes& ax, std::int32_t d) {
  // A positive d shrinks the rectangle and a negative one widens it, whichever side the columns
  // start from. With columns running right to left, right = 100 and d = -5 give right = 105.
  if (ax.along.x > 0)
    r.left += d;
  else if (ax.along.x < 0)
    r.right -= d;
  else if (ax.along.y > 0)
    r.top += d;
  else
    r.bottom -= d;
}

}  // namespace

// The order of the operands matters: grouping_active is read only after grouping_settings has
// filled m_grouping and reported success.
void Sheet_painter::read_grouping() { m_grouped = m_cells.grouping_settings(m_grouping) && m_grouping.grouping_active; }

// Answers true for each ribbon cell and, while headlines are shown, for each cell of a headline
// row except the numbering column. The answer does not depend on grouping: with a null pointer
// nothing is collected, but the result stays true.
bool Sheet_painter::collect_group_cell(const Sheet_column& column, std::int32_t c, std::int32_t row,
                                       const Row_grouping* grouping, bool headline) {
  const bool ribbon = column.cell_type == Cell_type::ribbon;
  if (headline && m_grouping.show_headlines && column.cell_type != Cell_type::numbering) {
    const Sheet_row_paint rp = m_cells.row_paint(row);
    // An unnumbered row gets no headline entry, yet its ribbon cell below is still recorded, so a
    // group's ribbon does not depend on this test.
    if (grouping && !rp.unnumbered) m_groups.add_headline_row(row, *grouping, m_grouping.levels);
    if (grouping && ribbon)
      m_groups.add_ribbon_row(c, m_cells.column_long(c, ribbon_level_id), row, *grouping, m_grouping.levels,
                              m_grouping.exceptions);
    return true;
  }
  if (!ribbon) return false;
  if (grouping)
    m_groups.add_ribbon_row(c, m_cells.column_long(c, ribbon_level_id), row, *grouping, m_grouping.levels,
                            m_grouping.exceptions);
  return true;
}

void Sheet_painter::paint_group_headlines(std::uint32_t band_flags) {
  for (const Group_row_entry& e : m_groups.group_rows()) {
    Row_grouping g;
    // The entry holds only the row and its key count, as far as it is used here; the grouping
    // itself is fetched again at drawing time, and a row that no longer yields one is skipped.
    if (!m_cells.row_grouping(e.row, g)) continue;
    const Group_attributes* a = m_cells.group_attributes(e.row);
    if (a) draw_group_headline(e, g, *a, band_flags);
  }
}

void Sheet_painter::draw_group_headline(const Group_row_entry& e, const Row_grouping& g, const Group_attributes& a,
                                        std::uint32_t band_flags) {
  // The row window can be null or lack the row. The level passed on is then 1.
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(e.row) : nullptr;
  const std::int32_t level =
      headline_group_level(g, e.key_count, m_grouping.levels, m_grouping.exceptions, sr ? sr->level : 1);
  std::vector<Headline_column> columns;
  // Hidden columns are pushed too, so that an index in this vector equals the column number. The
  // run start and name index that come back are used directly as column numbers.
  for (std::int32_t c = 0; c < m_layout.column_count; ++c) {
    const Sheet_column& col = (*m_layout.column_array)[c];
    columns.push_back({col.cell_type, col.is_visible(), col.is_group_name_displayed(),
                       col.cell_type == Cell_type::ribbon ? m_cells.column_long(c, ribbon_level_id) : 0});
  }
  const Headline_columns h = headline_columns(columns, level);
  const std::int32_t last = m_layout.column_count - 1;
  // With no columns at all, last is -1 and a run start of 0 already ends the drawing here.
  if (h.run_start > last) return;
  Vu_rect rect = row_run_rect(h.run_start, last, e.row);
  // The line above the headline reaches across the whole ribbon column before the run, while the
  // background reaches only a few pixels into it. Two rectangles are therefore kept.
  const Vu_rect line_rect = h.own_ribbon && h.run_start > 0 ? row_run_rect(h.run_start - 1, last, e.row) : rect;
  const Kind_axes ax = kind_axes(m_layout.kind());
  // into the group's own ribbon by 5 pixels
  if (h.own_ribbon) move_start_side(rect, ax, -5);
  // The background has to come before the label and the cells, which are drawn on top of it.
  fill(m_dc, rect, a.back_color);
  // A negative name index means there is no column to carry the label. The row then gets only its
  // background and line, and the cells after the label are not painted either.
  if (h.name >= 0) {
    if (m_grouping.show_tree_on_headlines)
      draw_group_headline_value(e.row, a, h.name, band_flags);
    else
      draw_group_headline_name(e.row, a, h.name, band_flags);
  }
  Line_setting pen;
  // The row line pen decides whether there is a line at all. If it is not available, even a group
  // with a visible border of its own gets no line here.
  if (!row_line_pen(pen)) return;
  // The pen is picked in this order: the group's border, the pen in the row's font record, then
  // the row line pen. Widths are raised to at least 1 so that a thin line does not scale down to 0
  // pixels at a small zoom.
  if (a.has_visible_border()) {
    pen = {1, a.border_line_color, std::max<std::int32_t>(1, m_layout.pixels_x(a.border_line_width)),
           a.border_line_style};
  } else if (const Row_font_record* f = row_font(e.row, 0); f && (f->flags & row_font_flag::pen)) {
    pen = {1, f->pen.color, std::max<std::int32_t>(1, f->pen.width_x), f->pen.style};
  }
  const HGDIOBJ old = gdi().SetPen(m_dc, pen.style, pen.width, pen.color);
  if (m_layout.is_transposed()) {
    MoveToEx(m_dc, rect.left, rect.top, nullptr);
    LineTo(m_dc, rect.left, line_rect.bottom);
  } else {
    MoveToEx(m_dc, line_rect.left, rect.top, nullptr);
    LineTo(m_dc, rect.right, rect.top);
  }
  SelectObject(m_dc, old);
}

// The label's columns (the name column up to the first cell after it that
// drew something) in device pixels, and the label's text rectangle: 53 units
// inside them, starting 500 units further along the column axis.
bool Sheet_painter::headline_label_rects(std::int32_t row, std::int32_t name, std::uint32_t band_flags, Vu_rect& r,
                                         Vu_rect& t) {
  // The remaining cells are painted first because their result limits the label. With name = 2 and
  // column 5 the first to draw something, the label covers columns 2 to 4.
  const std::int32_t c = paint_group_headline_cells(row, name, band_flags);
  // When the name column is itself the last column, the answer equals name and no rectangles are
  // set. r and t must not be used after a false result.
  if (c - 1 < name) return false;
  r = row_run_rect(name, c - 1, row);
  t = r;
  const std::int32_t margin = m_layout.pixels_x(53);
  inflate(t, -margin, -margin);
  // In a narrow run this shift can carry the start side past the opposite side, which is why the
  // rectangle is normalized afterwards.
  move_start_side(t, kind_axes(m_layout.kind()), m_layout.pixels_x(500));
  t = normalized(t);
  return true;
}

void Sheet_painter::draw_group_headline_name(std::int32_t row, const Group_attributes& a, std::int32_t name,
                                             std::uint32_t band_flags) {
  // select_group_font changes the font and the text colour of the device context, so both are
  // saved here and put back at the end, whether or not a label was drawn.
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const COLORREF old_text = GetTextColor(m_dc);
  Vu_rect r, t;
  // headline_label_rects must stay the first operand: it also paints the cells after the label,
  // and these are needed even when the column does not display the group name.
  if (headline_label_rects(row, name, band_flags, r, t) && (*m_layout.column_array)[name].is_group_name_displayed()) {
    draw_headline_expand_icon(r, row);
    // The font is selected before the text is measured, since the extent depends on it. The icon
    // goes into the full rectangle r, the text into the inset t.
    select_group_font(a, true);
    SIZE sz{};
    sz = utf8_text_extent(m_dc, a.label);
    const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, t, 0);
    draw_clipped_text(o.x, o.y, t, a.label);
  }
  SelectObject(m_dc, old_font);
  SetTextColor(m_dc, old_text);
}

// The label as a tree cell of its own over the label's columns.
void Sheet_painter::draw_group_headline_value(std::int32_t row, const Group_attributes& a, std::int32_t name,
                                              std::uint32_t band_flags) {
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const COLORREF old_text = GetTextColor(m_dc);
  Vu_rect r, t;
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  if (sr && headline_label_rects(row, name, band_flags, r, t)) {
    select_group_font(a, true);
    Sheet_cell_content content;
    content.value = Cell_value::of_string(a.label);
    content.display = a.label;
    Tree_cell_options options;
    options.depth = sr->level;
    options.node_flags = static_cast<std::int32_t>(sr->node_flags);
    // Unlike draw_group_headline_name, a column that does not display the group name does not stop
    // the drawing here; the fact is handed to draw_tree_cell as an option.
    options.group_name_column = (*m_layout.column_array)[name].is_group_name_displayed();
    options.screen_only_icons = true;
    options.column_flags = (*m_layout.column_array)[name].flags;
    draw_tree_cell(content, r, row, cell_flag::group_headline, options);
  }
  SelectObject(m_dc, old_font);
  SetTextColor(m_dc, old_text);
}

// The expand icon a headline's label starts with; none on paper or for a row
// without children.
void Sheet_painter::draw_headline_expand_icon(const Vu_rect& cell, std::int32_t row) {
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  if (m_printer || !sr || !(sr->node_flags & sheet_node_flag::has_children)) return;
  std::int32_t f, m;
  expand_box_size(f, m);
  const bool transposed = m_layout.is_transposed();
  // f is the icon's width and m its height on the device. Here a is half its size along the column
  // direction and b half its size across it, so the two swap when the sheet is transposed.
  const std::int32_t a = (transposed ? m : f) / 2, b = (transposed ? f : m) / 2;
  const auto v = static_cast<std::int32_t>(0.2 * indent_pixels());
  const Kind_axes ax = kind_axes(m_layout.kind());
  const Vu_point q = start_corner(m_layout.kind(), cell);
  // This is the icon's centre. With a 9 by 9 box and an indent of 25 pixels, v is 5 and a and b
  // are 4, so the centre lies 9 pixels along and 5 across from the start corner. Subtracting the
  // halves below leaves a gap of 5 pixels before the icon.
  const Vu_point c{q.x + ax.along.x * (v + a) + ax.across.x * (b + 1),
                   q.y + ax.along.y * (v + a) + ax.across.y * (b + 1)};
  draw_expand_icon({c.x - f / 2, c.y - m / 2}, (sr->node_flags & sheet_node_flag::collapsed) != 0);
}

// The headline's cells after the label's columns; once a cell drew
// something, a column line at the start of each cell. Answers the first
// column whose cell drew something (the last column when none did).
std::int32_t Sheet_painter::paint_group_headline_cells(std::int32_t row, std::int32_t name, std::uint32_t band_flags) {
  const std::int32_t fs = m_layout.first_scrolling_column, fr = m_layout.first_right_band_column;
  const std::int32_t last_column = m_layout.column_count - 1;
  // A first right band column of 0, or one past the end, means there is no right band.
  const bool has_right = fr > 0 && fr < m_layout.column_count;
  // Cells up to the name column are never painted here, whichever band is asked for. With 10
  // columns, fs = 2, fr = 8, name = 3 and m_last_column = 9, the scrolling pass covers columns 4
  // to 7, the right band 8 to 9, and the left band, 4 to 1, is empty.
  std::int32_t first = name + 1, last = last_column;
  if (band_flags & left_band) {
    last = fs - 1;
  } else if (band_flags & right_band) {
    first = std::max(name + 1, fr);
    last = m_last_column;
  } else {
    first = std::max(name + 1, fs);
    last = std::min(m_last_column, has_right ? fr - 1 : last_column);
  }
  std::int32_t result = last_column;
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const HGDIOBJ old_pen = GetCurrentObject(m_dc, OBJ_PEN);
  const COLORREF old_text = GetTextColor(m_dc);
  const Kind_axes ax = kind_axes(m_layout.kind());
  const bool lines = select_column_line_pen();
  // The pen is remembered so that it can be selected again before each line, whatever pen
  // draw_cell left in the device context.
  const HGDIOBJ line_pen = GetCurrentObject(m_dc, OBJ_PEN);
  bool painted = false;
  // a line across the row at a cell's start edge, one pixel back along the column direction
  const auto start_line = [&](const Vu_rect& cell) {
    // painted is captured by reference and set before this is called for the same cell. The first
    // cell that drew something therefore gets a line at its start, and so does each cell after it,
    // even an empty one.
    if (!lines || !painted) return;
    SelectObject(m_dc, line_pen);
    const Vu_point q = start_corner(m_layout.kind(), cell);
    const Vu_point p{q.x - ax.along.x, q.y - ax.along.y};
    const std::int32_t across = m_layout.is_transposed() ? cell.width() : cell.height();
    line(p, {p.x + ax.across.x * across, p.y + ax.across.y * across});
  };
  Vu_rect previous;
  for (std::int32_t c = first; c <= last; ++c) {
    const Sheet_column& column = (*m_layout.column_array)[c];
    if (!column.is_visible()) continue;
    const Vu_rect r = cell_rect(c, row);
    if (r.is_empty()) continue;
    const CLogFont& font = m_fonts[cell_font_index(c, row)];
    select_font(font, false);
    const std::uint32_t flags = (font_alignment(font) & cell_flag::align_mask) | cell_flag::group_headline;
    // Bit 0 of the result is taken as "something was drawn". Columns are walked upwards, so the
    // minimum keeps the first such column.
    if (draw_cell(column, r, c, row, flags) & 1) {
      result = std::min(result, c);
      painted = true;
    }
    start_line(r);
    // Only visible cells with a non-empty rectangle get here, so after the loop this is the last
    // cell really shown, not simply the last column of the band.
    previous = r;
  }
  // the closing line of the left band
  if ((band_flags & left_band) && last == fs - 1 && !previous.is_empty() && lines && painted) {
    SelectObject(m_dc, line_pen);
    const Vu_point q = start_corner(m_layout.kind(), previous);
    const std::int32_t along = m_layout.is_transposed() ? previous.height() : previous.width();
    const std::int32_t across = m_layout.is_transposed() ? previous.width() : previous.height();
    // The minus 1 keeps the line on the cell's last pixel: a cell starting at x = 100 with width
    // 80 is closed at x = 179.
    const Vu_point p{q.x + ax.along.x * (along - 1), q.y + ax.along.y * (along - 1)};
    line(p, {p.x + ax.across.x * across, p.y + ax.across.y * across});
  }
  SelectObject(m_dc, old_pen);
  SelectObject(m_dc, old_font);
  SetTextColor(m_dc, old_text);
  return result;
}

// Leaves the font, the text colour and a transparent background mode selected. Restoring the font
// and the colour is the caller's task.
void Sheet_painter::select_group_font(const Group_attributes& a, bool rotate) {
  // This is a copy, so the changes below do not reach the sheet's shared font. The list must hold
  // at least one font.
  CLogFont f = m_fonts.front();
  std::uint32_t colour = f.text_color;
  if (a.options & group_option::own_font) {
    f.set_face(a.font_name);
    // The size goes from points to pixels and is then scaled, a zoom of 10000 being full size. 10
    // points at 96 dpi give 13, and a zoom of 15000 makes that 19. The minus sign makes GDI take
    // it as character height instead of cell height; the 64-bit product avoids overflow.
    f.height = -static_cast<std::int32_t>(static_cast<std::int64_t>(MulDiv(a.font_size, m_logpixels_y, 72)) *
                                          m_layout.zoom / 10000);
    f.weight = (a.options & group_option::font_bold) ? 700 : 400;
    f.italic = (a.options & group_option::font_italic) ? 1 : 0;
    f.underline = (a.options & group_option::font_underline) ? 1 : 0;
    colour = a.font_color;
  } else {
    // Without a font of its own, the group uses the sheet's first font in bold.
    f.weight = 700;
  }
  // Headline labels turn with the sheet. Ribbon labels ask for an unturned font because they are
  // measured first and turned separately.
  if (rotate) {
    set_font_rotation(f, m_layout.kind());
  } else {
    f.escapement = f.orientation = 0;
  }
  gdi().SetFont(m_dc, f);
  SetTextColor(m_dc, colour);
  SetBkMode(m_dc, TRANSPARENT);
}

// A row outside the row window comes back as an ordinary row. The level is filled in only for
// group rows whose grouping can be read.
Ribbon_row Sheet_painter::ribbon_row(std::int32_t row) {
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  Ribbon_row out;
  out.group_row = sr && (sr->node_flags & sheet_node_flag::group_row);
  Row_grouping g;
  if (out.group_row && m_cells.row_grouping(row, g)) out.group_level = row_group_level(g, m_grouping.levels);
  return out;
}

// The ribbon columns of an area: 0 the scrolling columns in view, 0x20 the
// left band, 0x80 the right band.
void Sheet_painter::paint_ribbons(std::uint32_t area) {
  const std::int32_t fs = m_layout.first_scrolling_column, fr = m_layout.first_right_band_column;
  const bool has_right = fr > 0 && fr < m_layout.column_count;
  std::int32_t first = 0, last = -1;
  if (area & left_band) {
    first = 0, last = fs - 1;
  } else if (area & right_band) {
    if (!has_right) return;
    // The scrolling case below stops one column before fr when a right band exists, so no ribbon
    // is painted in both passes. Without frozen columns the left band ends at -1 and paints
    // nothing.
    first = std::max(fr, m_first_column), last = m_layout.column_count - 1;
  } else {
    first = std::max(m_first_column, fs);
    last = std::min(m_last_column, has_right ? fr - 1 : m_layout.column_count - 1);
  }
  paint_ribbon_columns(first, last);
}

void Sheet_painter::paint_ribbon_columns(std::int32_t first_column, std::int32_t last_column) {
  if (!m_groups.has_ribbon_lists() || m_last_row < m_first_row) return;
  Line_setting pen;
  // The result is kept as a flag because draw_ribbon_group draws border lines only when a row line
  // pen exists.
  const bool grid_pen = row_line_pen(pen);
  const std::uint32_t flags =
      (m_grouping.show_headlines ? 0 : ribbon_flag::headlines_off) | (grid_pen ? ribbon_flag::grid_pen : 0);
  // Entry i describes row m_first_row + i. The list is built once and shared by all ribbon
  // columns, so row numbers must be made relative before they are used with it.
  std::vector<Ribbon_row> rows;
  for (std::int32_t r = m_first_row; r <= m_last_row; ++r) rows.push_back(ribbon_row(r));
  for (std::int32_t c = first_column; c <= last_column; ++c) {
    if ((*m_layout.column_array)[c].cell_type != Cell_type::ribbon) continue;
    const Ribbon_group_list* list = m_groups.ribbon_list(c);
    if (!list) continue;
    // copied: looking up neighbours may create lists
    const std::vector<Ribbon_group> groups = list->groups();
    for (const Ribbon_group& g : groups) draw_ribbon_group(g, c, flags, rows);
  }
}

// Walks up from the group's first row, that row included, to the nearest group row whose level
// equals the group's label count; its attributes describe the ribbon. Null when no such row is
// found, and the ribbon is then not drawn.
const Group_attributes* Sheet_painter::ribbon_group_attributes(const Ribbon_group& group) {
  for (std::int32_t r = group.first_row; r >= 0; --r) {
    const Ribbon_row row = ribbon_row(r);
    if (row.group_row && row.group_level == group.label_count) return m_cells.group_attributes(r);
  }
  return nullptr;
}

void Sheet_painter::draw_ribbon_group(const Ribbon_group& group, std::int32_t column, std::uint32_t ribbon_flags,
                                      std::span<const Ribbon_row> rows) {
  // visible rows relative to the first painted row
  Ribbon_group g = group;
  // Only the copy becomes relative; group keeps sheet row numbers for the lookups further down.
  // With m_first_row = 100, a group from 95 to 110 becomes -5 to 10.
  g.first_row -= m_first_row;
  g.last_row -= m_first_row;
  std::int32_t first = 0, last = 0;
  const std::uint32_t bits = ribbon_row_range(g, rows, 0, first, last);
  if (last < first) return;
  first += m_first_row;
  last += m_first_row;
  // The first and last cells are enough, because the rows between them lie within their joined
  // bounds.
  const Vu_rect band = bounds(cell_rect(column, first), cell_rect(column, last));
  const Group_attributes* a = ribbon_group_attributes(group);
  if (!a) return;
  // the group's extent over its stored rows outside the view
  Vu_rect extent = band;
  const std::int32_t level = m_cells.column_long(column, ribbon_level_id);
  if (!(bits & ribbon_continuation::starts_in_view)) {
    for (std::int32_t r = first - 1; r >= 0; --r) {
      const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(r) : nullptr;
      if (!sr) break;
      extent = bounds(extent, cell_rect(column, r));
      // The test comes after the join, so the group row that opens this group is still part of the
      // extent. A row missing from the window ends the walk.
      if ((sr->node_flags & sheet_node_flag::group_row) && sr->level == level) break;
    }
  }
  if (!(bits & ribbon_continuation::ends_in_view)) {
    for (std::int32_t r = last + 1; r < m_layout.stored_row_count; ++r) {
      const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(r) : nullptr;
      // Here the test comes before the join, because the row found belongs to the next group. For
      // a ribbon of level 2, a group row of level 1 or 2 ends the extent, while a nested one of
      // level 3 is included. The group's own first row is exempt.
      if (!sr || ((sr->node_flags & sheet_node_flag::group_row) && sr->level <= level && r != group.first_row)) break;
      extent = bounds(extent, cell_rect(column, r));
    }
  }
  // Only the visible band is filled; the larger extent serves to place the label and the picture.
  fill(m_dc, band, a->back_color);
  const bool transposed = m_layout.is_transposed();
  const Ribbon_label_format format = ribbon_label_format(a->options, ribbon_flags, transposed);
  Ribbon_label_rects label{};
  const bool label_drawn = format.shown && !a->label.empty();
  // The label is laid out before the picture because the picture's layout and the separator both
  // use label.clip. If no label is drawn, that rectangle stays zero.
  if (label_drawn) ribbon_label(*a, format, band, extent, column, label);
  if (a->options & group_option::picture_shown) {
    const std::uint32_t position = ribbon_picture_position(a->options, transposed);
    const Vu_rect area = (a->options & group_option::picture_in_band) ? band : extent;
    const Vu_rect margins{m_layout.pixels_x(a->picture_margin_left), m_layout.pixels_y(a->picture_margin_top),
                          m_layout.pixels_x(a->picture_margin_right), m_layout.pixels_y(a->picture_margin_bottom)};
    // the project's picture of the group's number tells its size and draws it
    const Cell_bitmap* image = a->picture_id ? m_cells.picture(a->picture_id) : nullptr;
    const auto picture = ribbon_picture_layout(position, area, extent, label.clip,
                                               a->picture_fixed_height ? m_layout.pixels_y(a->picture_fixed_height) : 0,
                                               image ? image->width : 0, image ? image->height : 0, margins);
    if (picture) {
      if (!picture->clip.is_empty()) {
        // The guard's scope ends with this block, so the separator line below is not drawn within
        // it.
        const Sheet_clip_guard clip(m_dc, picture->clip);
        if (a->options & group_option::picture_frame_white) fill(m_dc, picture->frame, 0xFFFFFF);
        if (image) draw_picture(*image, picture->rect);
      }
      // A separator is drawn only between a label and a picture with a white frame, and only when
      // neither the band nor the line colour is transparent.
      if (label_drawn && !IsTransparent(a->back_color) && (a->options & group_option::picture_frame_white) &&
          !IsTransparent(a->separator_line_color)) {
        if (const auto line = ribbon_separator(label.clip, picture->frame, extent)) {
          const HGDIOBJ old = gdi().SetPen(m_dc, a->separator_line_style,
                                           std::max<std::int32_t>(1, m_layout.pixels_x(a->separator_line_width)),
                                           a->separator_line_color);
          MoveToEx(m_dc, line->from.x, line->from.y, nullptr);
          LineTo(m_dc, line->to.x, line->to.y);
          SelectObject(m_dc, old);
        }
      }
    }
  }
  if (!(ribbon_flags & ribbon_flag::grid_pen)) return;
  // border lines: the group's pen, or the neighbouring groups' where they close this one
  Line_setting grid;
  // The result need not be tested: the grid_pen flag checked above was set from a successful call
  // of the same method.
  row_line_pen(grid);
  auto pen_of = [&](const Group_attributes* ga) {
    if (ga && ga->has_visible_border())
      return Line_setting{1, ga->border_line_color, std::max<std::int32_t>(1, m_layout.pixels_x(ga->border_line_width)),
                          ga->border_line_style};
    return grid;
  };
  const Group_attributes* previous = nullptr;
  const Group_attributes* next = nullptr;
  if (!m_grouping.show_headlines) {
    // Neighbours matter only while headlines are off. The rows passed are relative to m_first_row
    // again, matching g and rows.
    const Ribbon_neighbours n = ribbon_neighbours(column, g, rows, first - m_first_row, last - m_first_row);
    auto neighbour = [&](std::optional<std::int32_t> c) -> const Group_attributes* {
      if (!c) return nullptr;
      Ribbon_group_list* list = m_groups.ribbon_list_node(*c);
      return list && !list->empty() ? ribbon_group_attributes(list->groups().front()) : nullptr;
    };
    previous = neighbour(n.previous);
    next = neighbour(n.next);
  }
  Line_setting own = pen_of(a);
  Line_setting start_pen = previous ? pen_of(previous) : own;
  // When both neighbours resolve to the same attributes, only the start line takes their pen and
  // the end line keeps the group's own.
  Line_setting end_pen = next && next != previous ? pen_of(next) : own;
  // The font record's pen is the last choice: it replaces the grid pen only if the group has no
  // visible border and no neighbour supplied attributes.
  if (!a->has_visible_border() && !previous && !next)
    // the pen of the group row's font record, for both lines
    if (const Row_font_record* f = row_font(group.first_row, 0); f && (f->flags & row_font_flag::pen))
      own = start_pen = end_pen = {1, f->pen.color, std::max<std::int32_t>(1, f->pen.width_x), f->pen.style};
  const Kind_axes ax = kind_axes(m_layout.kind());
  const Vu_point corner = start_corner(m_layout.kind(), band);
  const std::int32_t across = transposed ? band.width() : band.height();
  const std::int32_t along = transposed ? band.height() : band.width();
  // The offset runs across the band from its start corner. For a band 60 pixels deep, 0 is the
  // first pixel and 59, passed as across - 1, the last one still inside.
  auto border = [&](const Line_setting& p, std::int32_t offset) {
    const Vu_point from{corner.x + ax.across.x * offset, corner.y + ax.across.y * offset};
    const HGDIOBJ old = gdi().SetPen(m_dc, p.style, p.width, p.color);
    MoveToEx(m_dc, from.x, from.y, nullptr);
    LineTo(m_dc, from.x + ax.along.x * along, from.y + ax.along.y * along);
    SelectObject(m_dc, old);
  };
  // A group cut off by the view gets no line at the cut, since its real start or end lies
  // elsewhere.
  if (bits & ribbon_continuation::starts_in_view) border(start_pen, 0);
  if (bits & ribbon_continuation::ends_in_view) border(end_pen, across - 1);
}

void Sheet_painter::ribbon_label(const Group_attributes& a, const Ribbon_label_format& format, const Vu_rect& band,
                                 const Vu_rect& extent, std::int32_t column, Ribbon_label_rects& label) {
  const Vu_rect area = (a.options & group_option::label_in_band) ? band : extent;
  const std::int32_t space = m_cells.column_long(column, ribbon_label_space_id);
  const std::uint32_t position = ribbon_picture_position(a.options, m_layout.is_transposed());
  // The layout is handed back through label even if no text follows, because the caller places the
  // picture and the separator by it. An empty clip returns before anything is selected, so there
  // is nothing to restore.
  label = ribbon_label_layout(a.options, position, area, extent, {m_layout.pixels_x(space), m_layout.pixels_y(space)},
                              (a.options & group_option::picture_shown) != 0);
  if (label.clip.is_empty()) return;
  const HGDIOBJ old_font = GetCurrentObject(m_dc, OBJ_FONT);
  const COLORREF old_text = GetTextColor(m_dc);
  const Sheet_clip_guard clip(m_dc, label.clip);
  // measured before the turn: the text is laid out in the turned space
  select_group_font(a, false);
  const bool turned = format.angle != 0;
  // Device point (X, Y) becomes (-Y, X). The device rectangle {10, 20, 40, 120} turns into {-120,
  // 10, -20, 40}: 100 wide and 30 high, so the wrapping below can use the width as the line
  // length.
  auto turn = [](const Vu_rect& d) { return Vu_rect{-d.bottom, d.left, -d.top, d.right}; };
  const Vu_rect r = turned ? turn(label.rect) : label.rect;
  // Without a picture, the lines are aligned over the group's whole extent; with one, they stay
  // within the label's own rectangle.
  const Vu_rect across = (a.options & group_option::picture_shown) ? label.rect : extent;
  const Vu_rect ref = turned ? turn(across) : across;
  auto measure = [this](const std::string& s) {
    SIZE sz{};
    sz = utf8_text_extent(m_dc, s);
    return static_cast<std::int32_t>(sz.cx);
  };
  const std::vector<std::string> lines = wrap_label(a.label, r.width(), measure);
  TEXTMETRICA tm{};
  GetTextMetricsA(m_dc, &tm);
  const std::int32_t line_height = tm.tmHeight;
  std::vector<std::int32_t> widths;
  // Widths and line height are taken with the unturned font and reused below, after the turned one
  // has been selected.
  for (const std::string& line : lines) widths.push_back(measure(line));
  const std::int32_t h = line_height * static_cast<std::int32_t>(lines.size());
  std::int32_t y = r.top;
  // Bit 4 centres the block of lines and bit 8 puts it at the far edge. With ref.top = 10, a
  // height of 30 and h = 16, y starts at 17. A block taller than ref starts before its top and is
  // cut by the clip.
  if (format.format & 4)
    y = ref.top + (ref.height() - h) / 2;
  else if (format.format & 8)
    y = ref.bottom - h;
  // the turned space drawn with a font turned by the same angle: a point
  // (x, y) of the turned space is (y, -x) on the device
  HFONT turned_font = nullptr;
  if (turned) {
    LOGFONTA lf{};
    GetObjectA(GetCurrentObject(m_dc, OBJ_FONT), sizeof lf, &lf);
    // GDI counts angles in tenths of a degree, anticlockwise, hence the factor and the sign: an
    // angle of -90 gives 900, text running upwards.
    lf.lfEscapement = lf.lfOrientation = -format.angle * 10;
    turned_font = CreateFontIndirectA(&lf);
    // If the font cannot be created, the unturned one stays selected and the pointer stays null,
    // which the clean-up below allows for.
    if (turned_font) SelectObject(m_dc, turned_font);
  }
  SetTextAlign(m_dc, TA_LEFT | TA_TOP);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::int32_t cx = widths[i];
    std::int32_t x = r.left;
    if (format.format & 1)
      x = r.left + (r.width() - cx) / 2;
    else if (format.format & 2)
      x = r.right - cx;
    // The inverse of turn: (-120, 10) goes back to (10, 120), the lower left corner of the device
    // rectangle in the example above, where upward text begins.
    const Vu_point o = turned ? Vu_point{y, -x} : Vu_point{x, y};
    utf8_text_out(m_dc, o.x, o.y, 0, nullptr, line);
    y += line_height;
  }
  // The old font must be selected first, as a GDI font should not be deleted while it is selected
  // into a device context.
  SelectObject(m_dc, old_font);
  if (turned_font) DeleteObject(turned_font);
  SetTextColor(m_dc, old_text);
}
