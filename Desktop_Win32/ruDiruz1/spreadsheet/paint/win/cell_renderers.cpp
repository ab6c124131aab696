// Cell rendering: the dispatch by cell type and the renderer of each type.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/super_lines.h"
#include "spreadsheet/paint/cell_bitmap.h"
#include "spreadsheet/paint/win/sheet_painter.h"

namespace {

// "<none>", which SLINE and BITMAP cells write as text; letter case aside.
bool is_none_text(const Cell_value& v) {
  // The constant is in lower case, so only the cell's characters are folded; the length test
  // before the loop keeps the index within both texts.
  static constexpr std::string_view none = "<none>";
  if (v.is_null || v.kind != Cell_value::Kind::string || v.text.size() != none.size()) return false;
  for (std::size_t i = 0; i < none.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(v.text[i])) != none[i]) return false;
  return true;
}

// dir is a signed axis, so one offset works for each layout direction: {10, 20} moved by 5 along
// {0, -1} gives {10, 15}.
Vu_point move(Vu_point p, Vu_point dir, std::int32_t n) { return {p.x + dir.x * n, p.y + dir.y * n}; }

// Sets the text colour to the highlight text colour while armed.
class Highlight_text_guard {
public:
  // Unarmed, the guard leaves the device alone. Armed, it restores the former colour at the end of
  // its scope, so guards must not overlap other changes of the text colour.
  Highlight_text_guard(HDC dc, bool armed) : m_dc(dc), m_armed(armed) {
    if (armed) m_saved = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  ~Highlight_text_guard() {
    if (m_armed) SetTextColor(m_dc, m_saved);
  }
  Highlight_text_guard(const Highlight_text_guard&) = delete;
  Highlight_text_guard& operator=(const Highlight_text_guard&) = delete;

private:
  HDC m_dc;
  bool m_armed;
  COLORREF m_saved = 0;
};

}  // namespace

// Picks the renderer of the cell and returns 1 when the cell showed a value. It returns 0 for a
// blank value, for graphics and ribbon columns, which are not drawn here, and where the row the
// renderer needs is not in the window.
int Sheet_painter::draw_cell(const Sheet_column& column_def, const Vu_rect& rect, std::int32_t column, std::int32_t row,
                             std::uint32_t flags) {
  Cell_type type = column_def.cell_type;
  if (type == Cell_type::graphics) return 0;
  const Sheet_row_paint rp = m_cells.row_paint(row);
  if (rp.unnumbered && type != Cell_type::ribbon) return 0;
  // track_tree_text_width reads these members while the renderers write text, so they are set
  // before any drawing. The depth starts at 0 and only a tree cell raises it, so other cells add
  // no indentation to the width.
  m_last_painted_column = column;
  m_last_painted_row = row;
  m_current_row_depth = 0;
  Sheet_cell_content content;
  m_cells.cell(column, row, content);
  if (type == Cell_type::automatic) {
    type = automatic_cell_type(content.value);
    // decided once per column: the column definition keeps the choice
    m_cells.set_column_cell_type(column, type);
    if (m_layout.spreadsheet_columns &&
        column < static_cast<std::int32_t>(m_layout.spreadsheet_columns->columns.size()))
      m_layout.spreadsheet_columns->columns[column].cell_type = type;
  }
  // Applied after the automatic choice, so a row's own type is never stored as the type of the
  // column. A row type of automatic leaves the column's type in force.
  if ((column_def.flags & column_flag_per_row_types) && content.cell_type && *content.cell_type != Cell_type::automatic)
    type = *content.cell_type;
  // Null when there is no row window or it has no such row; tree, icon and sample cells then draw
  // nothing.
  const Sheet_row* sr = m_layout.row_window ? m_layout.row_window->row_at(row) : nullptr;
  const std::uint32_t m = content.marks;
  if ((m & cell_content_mark::not_editable) && (m_settings.flags & paint_setting::not_editable_marks))
    flags |= cell_flag::not_editable;
  if (column == m_layout.grip_column) flags |= cell_flag::grip_column;
  const std::optional<std::int64_t> icon =
      (m & cell_content_mark::show_icon) ? content.icon : std::optional<std::int64_t>();
  // each renderer narrows the clip to its cell itself (colour and sample cells do not)
  switch (type) {
    case Cell_type::text:
      if (m & cell_content_mark::hash_when_long) flags |= cell_flag::hash_when_long;
      if (m & cell_content_mark::suppress_zero) flags |= cell_flag::suppress_zero;
      if ((m & cell_content_mark::hide_on_summary) && sr && (sr->node_flags & sheet_node_flag::has_children))
        flags |= cell_flag::hide_on_summary;
      draw_text_cell(content.value, content.display, rect, icon, flags);
      break;
    case Cell_type::combobox:
    case Cell_type::dictionary_box:
    case Cell_type::font:
      draw_value_cell(content.value, content.display, rect, icon, flags);
      break;
    case Cell_type::date:
      draw_value_cell(content.value, content.display, rect, std::nullopt, flags);
      break;
    case Cell_type::check_box:
      draw_check_box_cell(content.value, rect);
      break;
    case Cell_type::tree:
    case Cell_type::ltree:
      if (!sr) return 0;
      // The two -1 make draw_tree_cell take the depth and the node flags from the row itself.
      draw_tree_cell(content, rect, row, flags,
                     {-1, -1, column_def.is_group_name_displayed(), false, column_def.flags});
      break;
    case Cell_type::icon:
      if (!sr) return 0;
      // Takes the icon from the content directly, so an icon column shows it even without the
      // show_icon mark that text and value cells need.
      draw_icon_cell(content.value, content.display, rect, content.icon, flags);
      break;
    case Cell_type::numbering: {
      // With a negative base the unnumbered rows are not counted; 0 is passed in their place.
      const std::string n = numbering_text(m_settings.numbering_placeholder, m_settings.numbering_base, row,
                                           m_settings.numbering_base < 0 ? 0 : count_unnumbered_rows(row));
      // The placeholder has to travel as display text, because atoll turns "..." into 0.
      draw_text_cell(Cell_value::of_long(std::atoll(n.c_str())),
                     n == "..." ? std::optional<std::string>(n) : std::nullopt, rect, std::nullopt, flags);
      // The number comes from the row, not from content.value, so the blank test at the end does
      // not apply.
      return 1;
    }
    case Cell_type::color:
      draw_color_cell(content.value, rect, flags);
      break;
    case Cell_type::pattern:
      draw_pattern_cell(content.value, rect, flags);
      break;
    case Cell_type::windows_line:
      draw_windows_line_cell(content.value, rect, flags);
      break;
    case Cell_type::sline:
      draw_super_line_cell(content.value, rect, flags);
      break;
    case Cell_type::bitmap:
      draw_bitmap_cell(content.value, rect, flags);
      break;
    case Cell_type::sample:
      if (!sr) return 0;
      draw_sample_cell(column, rect, row, flags);
      break;
    case Cell_type::circle:
      draw_circle_cell(content.value, rect, flags, std::nullopt, false);
      break;
    case Cell_type::conditional_text: {
      const COLORREF old = GetTextColor(m_dc);
      // Without an interval colour the text keeps the colour already set in the device.
      if (content.text_color) SetTextColor(m_dc, *content.text_color);
      draw_text_cell(content.value, std::nullopt, rect, std::nullopt, flags);
      SetTextColor(m_dc, old);
      break;
    }
    case Cell_type::conditional_circle:
      draw_circle_cell(content.value, rect, flags, content.text_color, true);
      break;
    case Cell_type::ribbon:
      return 0;
    default:
      return 0;
  }
  // Decided by the value alone: a cell whose display text is filled but whose value is blank still
  // returns 0.
  return cell_value_is_blank(&content.value) ? 0 : 1;
}

void Sheet_painter::draw_text(std::int32_t x, std::int32_t y, const std::string& text) {
  // TA_LEFT also means top alignment without use of the current position, so x and y are exactly
  // the origin the callers computed with place_text. Clipping is left to the clip region the
  // renderer has set.
  SetTextAlign(m_dc, TA_LEFT);
  track_tree_text_width(text);
  utf8_text_out(m_dc, x, y, 0, nullptr, text);
}

void Sheet_painter::draw_clipped_text(std::int32_t x, std::int32_t y, const Vu_rect& clip, const std::string& text) {
  SetTextAlign(m_dc, TA_LEFT);
  track_tree_text_width(text);
  RECT r{clip.left, clip.top, clip.right, clip.bottom};
  utf8_text_out(m_dc, x, y, ETO_CLIPPED, &r, text);
}

// Screen pixels only: a paper paint measures in the printer's.
void Sheet_painter::track_tree_text_width(const std::string& text) {
  // wants_text_width is asked last, after the cheap tests, and the text is measured only for
  // stored rows of the tracked column that can still change the result.
  if (!m_settings.limit_icons || m_printer || m_settings.tracked_column < 0 ||
      m_last_painted_column != m_settings.tracked_column || m_last_painted_row < 0 ||
      m_last_painted_row >= m_layout.stored_row_count || !m_cells.wants_text_width(m_last_painted_row))
    return;
  SIZE sz{};
  sz = utf8_text_extent(m_dc, text);
  // The width includes the indentation of the levels above the row: an indent of 16, depth 3 and a
  // text of 80 pixels offer 32 + 80 = 112. At depth 0 the clamp keeps the indentation from going
  // negative.
  m_cells.offer_text_width(m_last_painted_row, indent_pixels() * std::max(m_current_row_depth - 1, 0) + sz.cx);
}

// Tells whether the current row is the one type-to-search found. Call it before draw_search_text,
// because it also loads m_search_text, which that method matches against.
bool Sheet_painter::is_search_row() {
  if (!any(m_flags & Painter_flag::type_to_search)) return false;
  if (!m_search_known) {
    m_search_known = 1;
    // Asked once and remembered through m_search_known. Without a search the row becomes -1, which
    // cannot equal the current row because that is tested to be at least 0.
    if (!m_cells.search_state(m_search_text, m_search_row)) m_search_row = -1;
  }
  const std::int32_t current = m_layout.settings.current_row;
  return current >= 0 && current < m_layout.stored_row_count && m_search_row == current;
}

// Three runs: before the match, the match on the highlight colour, after it.
void Sheet_painter::draw_search_text(const std::string& text, const Vu_rect& rect, std::uint32_t align) {
  const COLORREF saved_text = GetTextColor(m_dc), saved_bk = GetBkColor(m_dc);
  const int saved_mode = GetBkMode(m_dc);
  const bool highlight_row = any(m_flags & Painter_flag::highlight_current_row);
  std::int32_t start = 0, end = 0;
  // The range holds offsets into the text's bytes, from start up to but not including end: 2 and 5
  // split "Foundation" into "Fo", "und" and "ation". An empty range leaves a single run with the
  // whole text.
  search_match_range(m_search_text, text, start, end);
  const auto length = static_cast<std::int32_t>(text.size());
  SIZE sz{};
  sz = utf8_text_extent(m_dc, std::string_view(text).substr(0, static_cast<std::size_t>(length)));
  // The whole text is measured and placed once, so the split text lies where the same text in one
  // piece would.
  Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, rect, align);
  const Vu_point along = kind_axes(m_layout.kind()).along;
  // Draws a part and moves the origin past it along the text direction. The runs must therefore be
  // drawn in text order.
  const auto run = [&](std::int32_t from, std::int32_t to) {
    const std::string part = text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    draw_clipped_text(o.x, o.y, rect, part);
    SIZE e{};
    e = utf8_text_extent(m_dc, part);
    o = move(o, along, e.cx);
  };
  if (start > 0) {
    const Highlight_text_guard guard(m_dc, highlight_row);
    run(0, start);
  }
  if (end > start) {
    // On a highlighted row the rest of the text is already in the highlight colour, so the match
    // is set off the other way, in the normal text colour on white.
    SetTextColor(m_dc, highlight_row ? saved_text : GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(m_dc, highlight_row ? 0xFFFFFF : GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(m_dc, OPAQUE);
    run(start, end);
  }
  if (end < length) {
    // The restoring comes before the guard below, since the guard saves the colour it finds and
    // would otherwise bring back the match's colour. Without a match nothing was changed.
    if (end != start) {
      SetTextColor(m_dc, saved_text);
      SetBkColor(m_dc, saved_bk);
      SetBkMode(m_dc, saved_mode);
    }
    const Highlight_text_guard guard(m_dc, highlight_row);
    run(end, length);
  }
  SetTextColor(m_dc, saved_text);
  SetBkColor(m_dc, saved_bk);
  SetBkMode(m_dc, saved_mode);
}

void Sheet_painter::draw_not_editable_mark(const Vu_rect& rect) {
  // Placed at the right and top of the screen rectangle in every layout direction, and left out
  // when no triangle results.
  Triangle t;
  if (not_editable_mark({rect.right, rect.top}, 2, t)) polygon(t, 0x646464);
}

bool Sheet_painter::has_picture(const std::optional<std::int64_t>& icon) {
  return icon && m_cells.picture(*icon) != nullptr;
}

// The project's picture of the icon number, stretched into a square; its
// transparent parts show what is below.
bool Sheet_painter::draw_icon(Vu_point top_left, std::int32_t size, const std::optional<std::int64_t>& icon,
                              bool turned) {
  const Cell_bitmap* found = icon ? m_cells.picture(*icon) : nullptr;
  // The result tells the caller whether something was drawn; a missing number, an unknown or empty
  // picture and a size of 0 or less all give false.
  if (!found || found->empty() || size <= 0) return false;
  // turned with the layout: 180 degrees reversed, 270 transposed, 90 both
  Cell_bitmap turned_copy;
  const int quarter_turns = !turned                                             ? 0
                            : m_layout.kind() == sheet_kind::half_turn          ? 2
                            : m_layout.kind() == sheet_kind::quarter_turn       ? 3
                            : m_layout.kind() == sheet_kind::three_quarter_turn ? 1
                                                                                : 0;
  // The turned picture is a local copy, so the one that belongs to the cell source stays as it was
  // for the next cell.
  if (quarter_turns) turned_copy = rotated_picture(*found, quarter_turns);
  const Cell_bitmap* picture = quarter_turns ? &turned_copy : found;
  return draw_picture(*picture, {top_left.x, top_left.y, top_left.x + size, top_left.y + size});
}

// Stretches a picture into r by one of two ways: pixels without premultiplied data are copied
// opaquely, and premultiplied data is blended so that the ground shows through. An empty picture
// or rectangle gives false.
bool draw_cell_picture(HDC dc, const Cell_bitmap& picture, const Vu_rect& r) {
  if (picture.empty() || r.is_empty()) return false;
  const BITMAPINFO info = top_down_dib_info(picture.width, picture.height);
  if (picture.premultiplied.empty()) {
    const int old_mode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, r.width(), r.height(), 0, 0, picture.width, picture.height,
                  picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // SetStretchBltMode returns 0 on failure, and then there is no former mode to restore.
    if (old_mode) SetStretchBltMode(dc, old_mode);
    return true;
  }
  // blended from a DIB section of the picture
  HDC source = CreateCompatibleDC(dc);
  void* bits = nullptr;
  HBITMAP bitmap = source ? CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    // The section has the size given by width and height, so premultiplied must hold no more than
    // that many pixels.
    std::memcpy(bits, picture.premultiplied.data(), picture.premultiplied.size() * sizeof(std::uint32_t));
    const HGDIOBJ old = SelectObject(source, bitmap);
    // AC_SRC_ALPHA expects colours already multiplied by their alpha, which is why this path uses
    // premultiplied and not pixels. The constant 255 leaves the alpha of each pixel unchanged.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, r.left, r.top, r.width(), r.height(), source, 0, 0, picture.width, picture.height, blend);
    // The bitmap has to leave the device context before it is deleted, as GDI does not delete a
    // selected bitmap.
    SelectObject(source, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (source) DeleteDC(source);
  // Both pointers serve only as flags here, since the objects are gone: true when the section
  // could be made.
  return bitmap && bits;
}

bool Sheet_painter::draw_picture(const Cell_bitmap& picture, const Vu_rect& r) {
  return draw_cell_picture(m_dc, picture, r);
}

void Sheet_painter::draw_text_cell(const Cell_value& value, const std::optional<std::string>& display,
                                   const Vu_rect& rect, const std::optional<std::int64_t>& icon, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  // Settles the text, its alignment and whether it counts as numeric from the value, the display
  // text and the flags; the rest of the method only places and draws the result.
  Text_cell_decision d = text_cell_decision(value, display, flags);
  if (flags & cell_flag::not_editable) draw_not_editable_mark(rect);
  Vu_rect inner = rect;
  const std::int32_t margin = margin_pixels();
  inflate(inner, -margin, -margin);
  const std::int32_t size = indent_pixels();
  // an icon that names no picture keeps no room
  const bool has_icon = has_picture(icon);
  if (has_icon) {
    Vu_point q;
    m_layout.get_rect_corner(q, inner);
    // The icon starts 2 pixels in and the text is later moved by size + 8. With a size of 16 the
    // icon covers 2 to 18 and start-aligned text begins at 24.
    q = move(q, m_layout.column_axis, 2);
    draw_icon(q, size, icon, true);
  }
  // The comparison with the whole mask asks for each bit of current_cell. A cell being searched
  // returns early, so it shows its full text without the replacement by # signs below.
  if (is_search_row() && (flags & cell_flag::current_cell) == cell_flag::current_cell) {
    draw_search_text(d.text, inner, d.align);
    return;
  }
  const Highlight_text_guard guard(
      m_dc, any(m_flags & Painter_flag::highlight_current_row) && (flags & cell_flag::current_row));
  SIZE sz{};
  sz = utf8_text_extent(m_dc, d.text);
  if (d.numeric && text_too_long(m_layout.kind(), sz.cx, inner)) {
    // A number cut off at the edge could be read as a smaller one, so each character becomes a #:
    // "12345" turns into "#####". The new text is measured again because the placement depends on
    // its width.
    d.text.assign(d.text.size(), '#');
    sz = utf8_text_extent(m_dc, d.text);
  }
  Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, inner, d.align);
  if (has_icon) o = move(o, m_layout.column_axis, size + 8);
  draw_clipped_text(o.x, o.y, inner, d.text);
}

// Draws combobox, dictionary box, font and date cells: optional icon, text, and the drop button on
// the current cell. Unlike draw_text_cell it neither replaces long numbers nor shows search
// matches.
void Sheet_painter::draw_value_cell(const Cell_value& value, const std::optional<std::string>& display,
                                    const Vu_rect& rect, const std::optional<std::int64_t>& icon, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  const std::string text = display ? *display : value_text(value);
  if (flags & cell_flag::not_editable) draw_not_editable_mark(rect);
  const Kind_axes ax = kind_axes(m_layout.kind());
  const Vu_point q = start_corner(m_layout.kind(), rect);
  std::int32_t t = 2;
  const std::int32_t size = indent_pixels();
  if (has_picture(icon)) {
    // not turned with the layout, placed along its signed directions
    t = size + 7;
    // The centre is found along the layout's axes and the square is then laid around it, so the
    // picture stays upright in each direction. With a size of 16 the centre lies 10 along and 8
    // across, and the text starts at 23 plus the margin.
    const Vu_point c = move(move(q, ax.along, 2 + size / 2), ax.across, size / 2);
    draw_icon({c.x - size / 2, c.y - size / 2}, size, icon, false);
  }
  const std::int32_t margin = margin_pixels();
  Vu_rect tr = rect;
  Vu_point s = move(move(q, ax.along, t + margin), ax.across, margin);
  // Moves only the start corner of tr; the switch below takes the margin off the side where the
  // text ends, which is a different screen side for each direction.
  m_layout.set_rect_corner(s, tr);
  switch (m_layout.kind()) {
    case sheet_kind::half_turn:
      tr.left += margin;
      break;
    case sheet_kind::quarter_turn:
      tr.bottom -= margin;
      break;
    case sheet_kind::three_quarter_turn:
      tr.top += margin;
      break;
    default:
      tr.right -= margin;
      break;
  }
  // In a narrow cell the start corner can pass the opposite side, so the sides are put back in
  // order before the text is placed.
  tr = normalized(tr);
  std::uint32_t align = flags & cell_flag::align_mask;
  // Automatic alignment means the start of the cell here, whatever kind the value has.
  if (align == cell_flag::align_automatic) align = 0;
  SIZE sz{};
  sz = utf8_text_extent(m_dc, text);
  const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, tr, align);
  draw_text(o.x, o.y, text);
  // Comes last, so the button lies over the end of a long text.
  if ((flags & cell_flag::current_cell) == cell_flag::current_cell && m_settings.current_cell_plain == 0)
    draw_drop_button(rect, flags);
}

void Sheet_painter::draw_drop_button(const Vu_rect& rect, std::uint32_t flags) {
  const Drop_button b = drop_button(m_layout.kind(), rect, (flags & cell_flag::grip_column) != 0);
  const Vu_rect& r = b.box;
  // outer 3-D frame, white shaded inside
  const RECT fr{r.left, r.top, r.right, r.bottom};
  Gradient_mgr::instance().draw_color_gradient_shaded(m_dc, 0xFFFFFF, 60, fr, m_layout.is_transposed() ? 33 : 34, 0,
                                                      true);
  // Only the first SetPen result is kept. The later pens replace one another, and the final
  // SelectObject brings back the pen the device had before.
  const HGDIOBJ old = gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  line({r.left - 1, r.bottom}, {r.left - 1, r.top - 1});
  LineTo(m_dc, r.right + 1, r.top - 1);
  gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  line({r.right + 1, r.top - 1}, {r.right + 1, r.bottom + 1});
  LineTo(m_dc, r.left - 2, r.bottom + 1);
  gdi().SetPen(m_dc, PS_SOLID, 1, 0xFEFEFE);
  line({r.left, r.bottom}, {r.left, r.top});
  LineTo(m_dc, r.right, r.top);
  gdi().SetPen(m_dc, PS_SOLID, 1, 0xA4A4A4);
  // Continues from the current position, the top right corner where the previous LineTo stopped. A
  // move between the two would break the frame.
  LineTo(m_dc, r.right, r.bottom);
  LineTo(m_dc, r.left, r.bottom);
  SelectObject(m_dc, old);
  polygon(b.arrow, 0x646464);
}

void Sheet_painter::draw_check_box_cell(const Cell_value& value, const Vu_rect& rect) {
  const Sheet_clip_guard clip(m_dc, rect);
  const std::int32_t w = rect.width(), t = rect.height();
  const std::int32_t h = check_box_half(w, t);
  // A cell too small for a box shows nothing, not even for a set value.
  if (h <= 0) return;
  const std::int32_t cx = rect.left + w / 2, cy = rect.top + t / 2;
  // sunken box
  const HGDIOBJ old = gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  // The box is centred in the cell: with h = 6 and cx = 20 it runs from l = 15 to r = 25.
  const std::int32_t l = cx - h + 1, tp = cy - h + 1, r = l + 2 * h - 2, b = tp + 2 * h - 2;
  line({l, b - 1}, {l, tp});
  LineTo(m_dc, r, tp);
  gdi().SetPen(m_dc, PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  line({r - 1, tp + 1}, {r - 1, b - 1});
  LineTo(m_dc, l, b - 1);
  // Null and 0 leave the box empty; every other whole number, negative ones too, draws the tick.
  if (!value.is_null && whole_number(value) != 0) {
    gdi().SetPen(m_dc, PS_SOLID, 2, GetTextColor(m_dc));
    const Kind_axes ax = kind_axes(m_layout.kind());
    const Vu_rect box{cx - h, cy - h, cx + h, cy + h};
    const Vu_point q = start_corner(m_layout.kind(), box);
    // The tick is built from the box's start corner along the layout's axes, so it turns with the
    // text. With h = 6 its points in along and across are (0, 6), (6, 12) and (12, 0), the second
    // stroke starting one pixel further along.
    const Vu_point a = move(q, ax.across, h);
    const Vu_point bottom = move(move(q, ax.along, h), ax.across, 2 * h);
    line(a, bottom);
    line(move(bottom, ax.along, 1), move(q, ax.along, 2 * h));
  }
  SelectObject(m_dc, old);
}

// The button of cells that show a sample instead of text. Beyond the conditions of draw_value_cell
// it also stays away while the current row is highlighted.
void Sheet_painter::swatch_button(const Vu_rect& rect, std::uint32_t flags) {
  if ((flags & cell_flag::current_cell) == cell_flag::current_cell &&
      !any(m_flags & Painter_flag::highlight_current_row) && m_settings.current_cell_plain == 0)
    draw_drop_button(rect, flags);
}

void Sheet_painter::draw_color_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags) {
  const auto c = static_cast<std::uint32_t>(whole_number(value));
  Vu_rect r = rect;
  inflate(r, -2, -2);
  const COLORREF bk = GetBkColor(m_dc);
  // A transparent colour has nothing to fill with, so it is shown as a thin black outline, one
  // pixel further in than a filled swatch.
  if (IsTransparent(c)) {
    inflate(r, -1, -1);
    const HGDIOBJ old = gdi().SetPen(m_dc, PS_SOLID, 1, 0);
    line({r.left, r.top}, {r.right, r.top});
    LineTo(m_dc, r.right, r.bottom);
    LineTo(m_dc, r.left, r.bottom);
    LineTo(m_dc, r.left, r.top);
    SelectObject(m_dc, old);
  } else {
    RECT fr{r.left, r.top, r.right, r.bottom};
    // The mask keeps the three colour bytes and drops the highest one, which is not part of a
    // plain RGB value.
    FillRect(m_dc, &fr, gdi().brush(c & 0xFFFFFF));
  }
  SetBkColor(m_dc, bk);
  swatch_button(rect, flags);
}

void Sheet_painter::draw_pattern_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  const auto n = whole_number(value);
  LOGBRUSH lb{BS_HATCHED, GetTextColor(m_dc), static_cast<ULONG_PTR>(n - 1)};
  // Values 1 to 6 stand for the GDI hatch styles 0 to 5, so 1 gives horizontal lines and 6 the
  // diagonal cross. Null counts as 0 and, like other values, leaves the cell without a pattern.
  HBRUSH brush = n >= 1 && n <= 6 ? CreateBrushIndirect(&lb) : nullptr;
  RECT r{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 2};
  SetBkColor(m_dc, 0xFFFFFF);
  // GDI fills the gaps of a hatched brush with the background colour only in opaque mode; this
  // gives the white ground between the lines.
  SetBkMode(m_dc, OPAQUE);
  if (brush) {
    FillRect(m_dc, &r, brush);
    DeleteObject(brush);
  }
  SetBkMode(m_dc, TRANSPARENT);
  swatch_button(rect, flags);
}

void Sheet_painter::draw_windows_line_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  // The value is the pen style itself: 0 is solid, 1 dashed, and null counts as 0. The width stays
  // 1 because GDI draws the broken styles of plain pens only at that width.
  const HGDIOBJ old = gdi().SetPen(m_dc, static_cast<int>(whole_number(value)), 1, GetTextColor(m_dc));
  const std::int32_t y = rect.top + (rect.bottom - rect.top) / 2;
  line({rect.left, y}, {rect.right, y});
  SelectObject(m_dc, old);
  swatch_button(rect, flags);
}

// The super-line of the value's three part ids (start, line, end) of the
// document's super-line manager across the middle of the cell.
void Sheet_painter::draw_super_line_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  // The "none" entry is written as ordinary text and returns early, so it gets no drop button.
  if (is_none_text(value)) {
    draw_text_cell(value, std::nullopt, rect, std::nullopt, flags);
    return;
  }
  const Super_line_parts parts = parse_super_line(value_text(value));
  CSuperLineInfo info;
  info.SetParts(superlines, parts.start, parts.line, parts.end);
  const HGDIOBJ old_pen = gdi().SetPen(m_dc, PS_SOLID, 2, GetTextColor(m_dc));
  const std::int32_t y = rect.top + (rect.bottom - rect.top) / 2;
  Gdi_canvas canvas(m_dc);
  info.DrawSuperLine(canvas, {rect.left, y}, {rect.right, y});
  SelectObject(m_dc, old_pen);
  swatch_button(rect, flags);
}

// The project's picture of the value's number, stretched into the cell.
void Sheet_painter::draw_bitmap_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  if (is_none_text(value)) {
    draw_text_cell(value, std::nullopt, rect, std::nullopt, flags);
    return;
  }
  const Vu_rect r{rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2};
  // drawn as the stored bitmap is, its transparent parts white
  const Cell_bitmap* picture = r.width() > 0 && r.height() > 0 ? m_cells.picture(whole_number(value)) : nullptr;
  if (picture && !picture->empty()) {
    // The copy leaves premultiplied empty on purpose: that sends draw_cell_picture down its opaque
    // path, where the pixels are copied without blending.
    Cell_bitmap opaque;
    opaque.width = picture->width;
    opaque.height = picture->height;
    opaque.pixels = picture->pixels;
    draw_picture(opaque, r);
  }
  swatch_button(r, flags);
}

// The values of the row's children in one line; no clip of its own.
void Sheet_painter::draw_sample_cell(std::int32_t column, const Vu_rect& rect, std::int32_t row, std::uint32_t flags) {
  const std::string text = sample_text(m_cells.sample_values(column, row));
  Vu_rect r = rect;
  // Shrinking the rectangle only moves the start of the text. It limits nothing, so a long line
  // can run past the cell.
  inflate(r, -2, -2);
  SIZE sz{};
  sz = utf8_text_extent(m_dc, text);
  const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, r, 0);
  draw_text(o.x, o.y, text);
}

void Sheet_painter::draw_circle_cell(const Cell_value& value, const Vu_rect& rect, std::uint32_t flags,
                                     const std::optional<std::uint32_t>& colour, bool conditional) {
  const Sheet_clip_guard clip(m_dc, rect);
  // The device's text colour is the fallback fill for a conditional circle that has no interval
  // colour.
  std::uint32_t fill = GetTextColor(m_dc);
  if (!conditional) {
    // kind, colour and text separated by line feeds
    const std::string text = value_text(value);
    std::string parts[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // Cuts out up to three parts; missing ones stay empty and count as 0. "1\n255\nA" gives a
      // red circle, as 255 is pure red in a COLORREF, while "0\n255\nA" writes "A" in red.
      const auto nl = text.find('\n', at);
      parts[i] = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    fill = static_cast<std::uint32_t>(std::atol(parts[1].c_str()));
    // Only kind 1 is a circle. Every other kind writes the third part as a text cell in the given
    // colour and puts the device's colour back.
    if (std::atol(parts[0].c_str()) != 1) {
      const COLORREF old = SetTextColor(m_dc, fill);
      draw_text_cell(Cell_value::of_string(parts[2]), std::nullopt, rect, std::nullopt, flags);
      SetTextColor(m_dc, old);
      return;
    }
  } else if (colour) {
    fill = *colour;
  }
  Vu_rect r = rect;
  inflate(r, -2, -2);
  // The diameter is the indent size, not the cell's height, so in a low row the clip cuts the
  // circle.
  const std::int32_t d = indent_pixels(), w = r.width();
  std::uint32_t a = flags & cell_flag::align_mask;
  if (a == cell_flag::align_automatic) a = 0;
  std::int32_t left = r.left;
  // With r from 10 to 70 and a diameter of 16 the circle starts at 54 for end, at 10 + 30 - 8 = 32
  // for centre and at 10 otherwise.
  if (a & cell_flag::align_end)
    left = r.right - d;
  else if (a & cell_flag::align_centre)
    left = r.left + w / 2 - d / 2;
  const HGDIOBJ op = gdi().SetPen(m_dc, PS_SOLID, 1, 0);
  const HGDIOBJ ob = gdi().SetBrush(m_dc, fill & 0xFFFFFF);
  Ellipse(m_dc, left, r.top, left + d, r.top + d);
  SelectObject(m_dc, op);
  SelectObject(m_dc, ob);
}

void Sheet_painter::draw_icon_cell(const Cell_value& value, const std::optional<std::string>& display,
                                   const Vu_rect& rect, const std::optional<std::int64_t>& icon, std::uint32_t flags) {
  const Sheet_clip_guard clip(m_dc, rect);
  const std::string text = display ? *display : value_text(value);
  if (flags & cell_flag::not_editable) draw_not_editable_mark(rect);
  Vu_point q;
  m_layout.get_rect_corner(q, rect);
  const std::int32_t size = indent_pixels();
  {
    // black and white for what an icon leaves to the device's colours
    const COLORREF text_colour = SetTextColor(m_dc, 0), background = SetBkColor(m_dc, 0xFFFFFF);
    // The result is ignored because the text position below does not depend on whether an icon was
    // drawn.
    draw_icon(move(q, m_layout.column_axis, 2), size, icon, true);
    SetTextColor(m_dc, text_colour);
    SetBkColor(m_dc, background);
  }
  // the text keeps the icon's room even without an icon
  Vu_rect tr = rect;
  // The fixed offset of size + 8 keeps the texts of a column in line, whether their rows have
  // icons or not.
  m_layout.set_rect_corner(move(move(q, m_layout.column_axis, size + 8), m_layout.row_axis, 2), tr);
  tr = normalized(tr);
  // A search match is drawn with its own colours, so this branch leaves before the highlight guard
  // is set.
  if (is_search_row() && (flags & cell_flag::current_cell) == cell_flag::current_cell) {
    draw_search_text(text, tr, 0);
    return;
  }
  const Highlight_text_guard guard(
      m_dc, any(m_flags & Painter_flag::highlight_current_row) && (flags & cell_flag::current_row));
  SIZE sz{};
  sz = utf8_text_extent(m_dc, text);
  const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, tr, 0);
  draw_text(o.x, o.y, text);
}

// Draws a tree cell from back to front: the dotted lines, the expand box or group icon, the item
// icon and then the text behind them. Depth and node flags come from the options when they are not
// negative, otherwise from the row.
void Sheet_painter::draw_tree_cell(const Sheet_cell_content& content, const Vu_rect& rect, std::int32_t row,
                                   std::uint32_t flags, const Tree_cell_options& options) {
  // The row must be in the row window, because its record is used without a test; draw_cell checks
  // this before calling.
  const Sheet_row* sr = m_layout.row_window->row_at(row);
  const std::int32_t d = options.depth >= 0 ? options.depth : sr->level;
  // Must be set before the text is drawn, since track_tree_text_width adds the indentation of this
  // depth to the measured width.
  m_current_row_depth = d;
  const std::string text = content.display ? *content.display : value_text(content.value);
  const Sheet_clip_guard clip(m_dc, rect);
  const bool lines_on = m_settings.flags & paint_setting::tree_lines;
  const bool icons_on = m_settings.flags & paint_setting::tree_icons;
  // A headline's label: every icon on screen, none on paper. Other cells of a
  // group headline: the expand icon only in the group-name column, no item icons.
  const bool headline_band = flags & cell_flag::group_headline;
  bool expand_allowed = !headline_band || options.group_name_column;
  bool item_icons_allowed = !headline_band;
  if (options.screen_only_icons) expand_allowed = item_icons_allowed = !m_printer;
  if (flags & cell_flag::not_editable) draw_not_editable_mark(rect);
  const std::int32_t s = indent_pixels();
  const Kind_axes ax = kind_axes(m_layout.kind());
  const Vu_point q = start_corner(m_layout.kind(), rect);
  const std::uint32_t node = options.node_flags >= 0 ? static_cast<std::uint32_t>(options.node_flags) : sr->node_flags;
  const bool summary = node & sheet_node_flag::has_children;
  const bool collapsed = node & sheet_node_flag::collapsed;
  const bool headline_row = node & sheet_node_flag::group_row;
  // The lines come first so that the expand box and the icons cover them where they meet.
  if (lines_on) {
    Tree_row tr;
    tr.depth = d;
    tr.summary = summary;
    tr.collapsed = collapsed;
    const Sheet_row_paint rp = m_cells.row_paint(row);
    tr.continuation[0] = rp.continuation[0];
    tr.continuation[1] = rp.continuation[1];
    tr.has_next = rp.next_depth >= 0;
    tr.next_depth = rp.next_depth;
    // draw_dotted_line fills with a monochrome pattern, which takes its two colours from the
    // device's text and background colours; black and white are set for it here.
    const COLORREF old_text = SetTextColor(m_dc, 0);
    const COLORREF old_bk = SetBkColor(m_dc, 0xFFFFFF);
    for (const Vu_rect& r : tree_lines(ax, q, s, rect.height(), tr)) draw_dotted_line(r);
    SetTextColor(m_dc, old_text);
    SetBkColor(m_dc, old_bk);
  }
  // The middle of the row's own level: with an indent of 16 and depth 2 this is 40, and an icon
  // starting at x - s / 2 begins at 32, where the level starts.
  const std::int32_t x = s * d + s / 2;
  // The expand box and the default group icon exclude each other: a row with children gets the
  // box, and only a headline without children and without a picture of its own gets the icon.
  if (summary) {
    if (expand_allowed) {
      std::int32_t w, h;
      expand_box_size(w, h);
      draw_expand_icon(expand_box_origin(ax, q, s, d, w, h), collapsed);
    }
  } else if (headline_row && item_icons_allowed && !has_picture(content.icon)) {
    // the default group icon in the level after the expand icon
    draw_icon(move(q, ax.along, x - s / 2), s, default_group_icon, true);
  }
  // Records whether a picture really appeared, because the room kept before the text depends on
  // it.
  bool icon_drawn = false;
  if (icons_on && item_icons_allowed && has_picture(content.icon)) {
    const Vu_point a = move(move(q, ax.along, x - s / 2), ax.across, 1);
    const Vu_point c = move(move(a, ax.along, s / 2), ax.across, s / 2);
    icon_drawn = draw_icon({c.x - s / 2, c.y - s / 2}, s, content.icon, true);
  }
  const std::int32_t offset = tree_text_offset(
      s, d, icons_on, lines_on, tree_icon_room(m_settings.limit_icons, options.column_flags, icon_drawn));
  Vu_rect tr = rect;
  const std::int32_t margin = margin_pixels();
  inflate(tr, -margin, -margin);
  // The margins stay on the far sides only. The start corner is set anew from the cell's own
  // corner q, so the text offset does not include the margin.
  m_layout.set_rect_corner(move(move(q, ax.along, offset), ax.across, 2), tr);
  tr = normalized(tr);
  if (is_search_row() && (flags & cell_flag::current_cell) == cell_flag::current_cell) {
    draw_search_text(text, tr, 0);
    return;
  }
  const Highlight_text_guard guard(
      m_dc, any(m_flags & Painter_flag::highlight_current_row) && (flags & cell_flag::current_row));
  SIZE sz{};
  sz = utf8_text_extent(m_dc, text);
  const Vu_point o = place_text(m_layout.kind(), sz.cx, sz.cy, tr, 0);
  draw_text(o.x, o.y, text);
}

// The halftone fill of a line's rectangle, its dots aligned from cell to cell.
void Sheet_painter::draw_dotted_line(const Vu_rect& r) {
  if (r.is_empty()) return;
  static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  // The pattern is rebuilt for each line and freed here. When either object cannot be made, the
  // line is left out and whatever was created is still deleted.
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
  HBRUSH brush = bits ? CreatePatternBrush(bits) : nullptr;
  if (brush) {
    POINT old{};
    // The shift depends only on whether the corner is odd or even: a left of 7 gives -1 and a left
    // of 8 gives 0. The former origin is put back after the fill.
    SetBrushOrgEx(m_dc, -(r.left % 2), -(r.top % 2), &old);
    RECT rc{r.left, r.top, r.right, r.bottom};
    FillRect(m_dc, &rc, brush);
    SetBrushOrgEx(m_dc, old.x, old.y, nullptr);
    DeleteObject(brush);
  }
  if (bits) DeleteObject(bits);
}

// The expand box of a summary row, 530 x 425 HIMETRIC: a frame with a minus,
// and a plus when the row is collapsed.
void Sheet_painter::draw_expand_icon(Vu_point o, bool collapsed) {
  std::int32_t w, h;
  expand_box_size(w, h);
  const bool transposed = m_layout.is_transposed();
  // In a transposed layout the box's width and height change places on the screen, matching the
  // origin the caller computed.
  const std::int32_t bw = transposed ? h : w, bh = transposed ? w : h;
  // The frame is a square on the shorter side, centred in the box. A box of 20 by 16 gives a side
  // of 14, placed 3 from the left and 1 from the top; a side of 2 or less has no room for the sign
  // and draws nothing.
  const std::int32_t side = std::min(bw, bh) - 2;
  if (side <= 2) return;
  const std::int32_t l = o.x + (bw - side) / 2, t = o.y + (bh - side) / 2;
  const HGDIOBJ op = gdi().SetPen(m_dc, PS_SOLID, 1, 0x808080);
  const HGDIOBJ ob = gdi().SetBrush(m_dc, 0xFFFFFF);
  Rectangle(m_dc, l, t, l + side, t + side);
  gdi().SetPen(m_dc, PS_SOLID, 1, 0);
  const std::int32_t mx = l + side / 2, my = t + side / 2;
  line({l + 2, my}, {l + side - 2, my});
  // The upright stroke turns the minus into a plus, so a collapsed row shows that it can be
  // opened.
  if (collapsed) line({mx, t + 2}, {mx, t + side - 2});
  SelectObject(m_dc, op);
  SelectObject(m_dc, ob);
}
