/*
 * Computes where columns, rows and bands of a sheet lie for four orientations: normal, half turn
 * and two quarter turns. setup takes the settings and the column and row sources, then derives the
 * margins, areas and axes that the other methods read, so it has to run before them. Spans are
 * first worked out along a column axis and a row axis, then set into a rectangle by orientation,
 * and to_device_rect brings that to the device. Data columns and band columns are measured from
 * different origins, so the band bits returned with a span must travel with it.
 */
#include "spreadsheet/sheet/sheet_layout.h"

#include <algorithm>
#include <cstdlib>

const Sheet_column* column_array_data(const std::vector<Sheet_column>* columns) noexcept {
  // An empty vector counts as no array, so one null test is enough for the caller.
  return columns && !columns->empty() ? columns->data() : nullptr;
}

std::int16_t Sheet_layout::kind() const noexcept {
  const std::int16_t k = settings.kind;
  // A kind outside 2 to 5 is laid out as normal.
  return k >= sheet_kind::normal && k <= sheet_kind::three_quarter_turn ? k : sheet_kind::normal;
}

// Keeps pointers to the columns and rows, which must outlive the layout's use. The counts and the
// special column indices are copies taken now: column() checks an index against the copied count,
// so setup has to run again after columns are added or removed.
Sheet_layout& Sheet_layout::setup(const Sheet_layout_settings& s, Sheet_column_set* columns, iSheet_rows* rows,
                                  bool reset) {
  if (reset) Sheet_zoom::init(ratio);
  // Comes before the compute steps because they read the settings member, not s.
  copy_from(s);
  spreadsheet_columns = columns;
  column_array = columns ? &columns->columns : nullptr;
  row_window = rows;
  column_count = columns ? static_cast<std::int32_t>(columns->columns.size()) : 0;
  stored_row_count = rows ? rows->row_count() : 0;
  if (columns) {
    first_scrolling_column = columns->first_scrolling;
    first_right_band_column = columns->first_right_band;
    tree_column = columns->tree;
    last_scrolling_column = columns->last_scrolling;
    grip_column = columns->grip;
  } else {
    first_scrolling_column = 0;
    first_right_band_column = 0;
    // -1 matches no column, so no column is stretched and column_place does not limit its index.
    tree_column = last_scrolling_column = grip_column = -1;
  }
  column_axis = row_axis = column_direction = row_direction = row_origin = {};
  compute_margins();
  compute_areas();
  compute_axes();
  tree_indent = tree_cell_size::indent;
  tree_box = tree_cell_size::box;
  // These need the zoom that compute_margins has set: at 20000 the tolerances are 2 and 6, at
  // 10000 they are 1 and 3.
  row_start_tolerance = mul_div(1, zoom, 10000);
  row_end_tolerance = mul_div(3, zoom, 10000);
  return *this;
}

void Sheet_layout::compute_margins() noexcept {
  const auto& s = settings;
  // 10000 stands for full size and replaces a zoom of zero or less.
  zoom = s.zoom > 0 ? s.zoom : 10000;
  const std::int32_t dox = s.device_origin_x, doy = s.device_origin_y;
  Vu_point o;
  switch (kind()) {
    case sheet_kind::half_turn:
      o = {s.column_offset, s.row_offset};
      // The offset is the size of the bands that come before the data on the device. Half turned,
      // these are the right band and the summary instead of the left band and the header.
      device_offset = {pixels_x(s.right_band_extent) + dox, pixels_y(s.summary_extent) + doy};
      set_mirror({pixels_x(s.data_width), pixels_y(s.data_height)}, sheet_mirror::x | sheet_mirror::y);
      break;
    case sheet_kind::quarter_turn:
      // On transposed sheets rows run along x, so the two scroll offsets change places.
      o = {s.row_offset, s.column_offset};
      device_offset = {pixels_x(s.summary_extent) + dox, pixels_y(s.left_band_extent) + doy};
      set_mirror({pixels_x(s.data_width), 0}, sheet_mirror::x);
      break;
    case sheet_kind::three_quarter_turn:
      o = {s.row_offset, s.column_offset};
      device_offset = {pixels_x(s.header_extent) + dox, pixels_y(s.right_band_extent) + doy};
      set_mirror({0, pixels_y(s.data_height)}, sheet_mirror::y);
      break;
    default:
      o = {s.column_offset, s.row_offset};
      device_offset = {pixels_x(s.left_band_extent) + dox, pixels_y(s.header_extent) + doy};
      break;
  }
  set_origin(o);
}

// For mirrored kinds left is larger than right, or top than bottom, on purpose: the corner that
// get_rect_corner picks then holds the lower coordinates. Half turned with W 1000, L 100, Rb 50,
// DW 850 and no scrolling, data_area runs from left 850 to right 0.
void Sheet_layout::compute_areas() noexcept {
  const auto& s = settings;
  const std::int32_t C = s.column_offset, R = s.row_offset, L = s.left_band_extent, Rb = s.right_band_extent,
                     H = s.header_extent, S = s.summary_extent, W = s.view_width, Ht = s.view_height, DW = s.data_width,
                     DH = s.data_height;
  switch (kind()) {
    case sheet_kind::half_turn:
      frame_area = {W - C - L, Ht - R - H, -C - L, -R - H};
      data_area = {W - C - L - Rb, Ht - R - H - S, W - C - L - Rb - DW, Ht - R - H - S - DH};
      // The far end of the data area along the column axis, up to which column_extent widens the
      // last scrolling column.
      stretch_end = W - C - L - Rb;
      break;
    case sheet_kind::quarter_turn:
      frame_area = {W - R - H, -C - L, -R - H, Ht - C - L};
      data_area = {W - R - H - S, -C, W - R - H - S - DW, DH - C};
      stretch_end = DH - C;
      break;
    case sheet_kind::three_quarter_turn:
      frame_area = {-R - H, Ht - C - L, W - R - H, -C - L};
      data_area = {-R, Ht - C - L - Rb, DW - R, Ht - C - L - Rb - DH};
      stretch_end = Ht - C - L - Rb;
      break;
    default:
      frame_area = {-C - L, -R - H, W - C - L, Ht - R - H};
      data_area = {-C, -R, DW - C, DH - R};
      stretch_end = DW - C;
      break;
  }
  const std::int32_t left = device_origin_to_layout_x(s.device_origin_x);
  const std::int32_t top = device_origin_to_layout_y(s.device_origin_y);
  // Unlike the two areas above, this one is not turned: left is the smaller side for each kind, so
  // walks over it need the signed directions.
  view_rect = {left, top, left + W, top + Ht};
}

void Sheet_layout::compute_axes() noexcept {
  const auto& s = settings;
  const std::int16_t k = kind();
  if (is_transposed()) {
    column_axis = {0, 1};
    row_axis = {1, 0};
  } else {
    column_axis = {1, 0};
    row_axis = {0, 1};
  }
  // The directions start as the axes and are negated where the kind runs backwards on the device:
  // both for a half turn, the rows for a quarter turn, the columns for three quarters.
  column_direction = column_axis;
  row_direction = row_axis;
  if (k == sheet_kind::half_turn) {
    column_direction = {-column_direction.x, -column_direction.y};
    row_direction = {-row_direction.x, -row_direction.y};
  } else if (k == sheet_kind::quarter_turn) {
    row_direction = {-row_direction.x, -row_direction.y};
  } else if (k == sheet_kind::three_quarter_turn) {
    column_direction = {-column_direction.x, -column_direction.y};
  }
  // Scrolling moves the origin back: a first row position of 0 and a row offset of 300 put row 0
  // at -300.
  const std::int32_t oc = -s.first_column_position - s.column_offset;
  const std::int32_t orow = -s.first_row_position - s.row_offset;
  row_origin = is_transposed() ? Vu_point{orow, oc} : Vu_point{oc, orow};
}

namespace {

// The fields of a rectangle's corner that the sheet's kind starts from, or
// of the corner opposite it.
struct Corner_fields {
  // Pointers to members, so that one choice of corner serves for reading as well as writing.
  std::int32_t Vu_rect::*x;
  std::int32_t Vu_rect::*y;
};

Corner_fields start_corner(std::int16_t kind, bool opposite) noexcept {
  bool right = false, bottom = false;
  switch (kind) {
    case sheet_kind::half_turn:
      right = bottom = true;
      break;
    case sheet_kind::quarter_turn:
      right = true;
      break;
    case sheet_kind::three_quarter_turn:
      bottom = true;
      break;
    default:
      break;
  }
  // Both sides flip: a quarter turn starts at right and top, so its opposite corner is left and
  // bottom.
  if (opposite) {
    right = !right;
    bottom = !bottom;
  }
  return {right ? &Vu_rect::right : &Vu_rect::left, bottom ? &Vu_rect::bottom : &Vu_rect::top};
}

}  // namespace

void Sheet_layout::get_rect_corner(Vu_point& out, const Vu_rect& r) const noexcept {
  const Corner_fields c = start_corner(kind(), false);
  out = {r.*c.x, r.*c.y};
}

void Sheet_layout::set_rect_corner(Vu_point p, Vu_rect& r) const noexcept {
  const Corner_fields c = start_corner(kind(), false);
  r.*c.x = p.x;
  r.*c.y = p.y;
}

// Writes the corner opposite the one set_rect_corner writes; calling both fills the whole
// rectangle.
void Sheet_layout::orient_rect(Vu_point p, Vu_rect& r) const noexcept {
  const Corner_fields c = start_corner(kind(), true);
  r.*c.x = p.x;
  r.*c.y = p.y;
}

std::int32_t Sheet_layout::column_axis_length(const Vu_rect& r) const noexcept {
  // The absolute value is needed because mirrored areas are stored with their sides swapped.
  return std::abs(is_transposed() ? r.bottom - r.top : r.right - r.left);
}

std::int32_t Sheet_layout::row_axis_length(const Vu_rect& r) const noexcept {
  return std::abs(is_transposed() ? r.right - r.left : r.bottom - r.top);
}

void Sheet_layout::set_column_axis(Vu_point& p, std::int32_t v) const noexcept { (is_transposed() ? p.y : p.x) = v; }
void Sheet_layout::set_row_axis(Vu_point& p, std::int32_t v) const noexcept { (is_transposed() ? p.x : p.y) = v; }

void Sheet_layout::set_oriented_rect(Vu_rect& out, std::int32_t cs, std::int32_t rs, std::int32_t ce,
                                     std::int32_t re) const noexcept {
  Vu_point start, end;
  set_column_axis(start, cs);
  set_row_axis(start, rs);
  set_column_axis(end, ce);
  set_row_axis(end, re);
  // The sides are not put in order, so left may exceed right when a span runs backwards.
  out = {start.x, start.y, end.x, end.y};
}

const Sheet_column* Sheet_layout::column(std::int32_t index) const noexcept {
  if (!column_array || index < 0 || index >= column_count) return nullptr;
  return &(*column_array)[index];
}

std::int32_t Sheet_layout::column_extent(std::int32_t index, std::int32_t position) const noexcept {
  const Sheet_column* c = column(index);
  // A hidden or missing column takes no room, so callers can add up extents without testing.
  if (!c || !c->is_visible()) return 0;
  // With a stretch end of 1000, a column of width 200 at 700 becomes 300 wide, and at 900 it keeps
  // its 200.
  if (index == last_scrolling_column) return std::max(c->width, std::abs(stretch_end - position));
  return c->width;
}

std::uint32_t Sheet_layout::band_of(std::int32_t c) const noexcept {
  if (c < first_scrolling_column) return sheet_band::left;
  if (has_right_band() && c >= first_right_band_column) return sheet_band::right;
  return sheet_band::data;
}

// Adds up extents from the first column of the band that holds c. Band columns start at the view's
// corner and follow the signed direction; data columns start at 0 and always grow. Widths 100, 50
// and 80 in a left band at corner 0 place the third column at 150 to 230, or at 850 to 770 from
// corner 1000 running backwards.
void Sheet_layout::column_place(std::int32_t c, std::int32_t& start, std::int32_t& end) const noexcept {
  Vu_point corner;
  get_rect_corner(corner, view_rect);
  const std::int32_t dir = column_axis_of(column_direction) < 0 ? -1 : 1;
  std::int32_t p = 0, from = 0;
  switch (band_of(c)) {
    case sheet_band::left:
      p = column_axis_of(corner);
      from = 0;
      break;
    case sheet_band::right:
      p = column_axis_of(corner) + (column_axis_length(view_rect) - settings.right_band_extent) * dir;
      from = first_right_band_column;
      break;
    default:
      p = 0;
      from = std::max(first_scrolling_column, 0);
      // A data column after the last scrolling one gets that column's place.
      if (last_scrolling_column >= from) c = std::min(c, last_scrolling_column);
      break;
  }
  const std::int32_t step = band_of(c) == sheet_band::data ? 1 : dir;
  // If the loop does not run, the result is an empty span at the band's start.
  start = end = p;
  for (std::int32_t i = from; i <= c; ++i) {
    const std::int32_t e = p + column_extent(i, p) * step;
    start = p;
    end = e;
    p = e;
  }
}

std::uint32_t Sheet_layout::get_column_span(std::int32_t first, std::int32_t last, std::int32_t& start,
                                            std::int32_t& end, std::int32_t probe, std::int32_t* probe_start,
                                            std::int32_t* probe_end) const noexcept {
  // start and end are left untouched here, so callers set them beforehand.
  if (column_count <= 0 || !column_array) return 0;
  const std::int32_t f = std::min(std::max(first, 0), column_count - 1);
  // A negative last means up to the last column, whereas a negative first means column 0.
  const std::int32_t l = last < 0 || last >= column_count ? column_count - 1 : last;
  std::int32_t s = 0, e = 0, unused = 0;
  column_place(f, s, unused);
  column_place(l, unused, e);
  start = s;
  end = e;
  // A probe outside the span leaves its outputs as they were.
  if (probe >= 0 && probe >= f && probe <= l) {
    std::int32_t ps = 0, pe = 0;
    column_place(probe, ps, pe);
    if (probe_start) *probe_start = ps;
    if (probe_end) *probe_end = pe;
  }
  // Start and end may belong to different bands and so to different origins; these bits tell the
  // caller which.
  return band_of(f) | band_of(l);
}

std::uint32_t Sheet_layout::column_span_bands(std::int32_t first, std::int32_t last) const noexcept {
  std::int32_t s = 0, e = 0;
  return get_column_span(first, last, s, e);
}

std::int32_t Sheet_layout::get_row_span(std::int32_t first, std::int32_t last, std::int32_t& start, std::int32_t& end,
                                        std::int32_t probe, std::int32_t* probe_start,
                                        std::int32_t* probe_end) const noexcept {
  // Two negative rows stand for the full row length of the view, starting at the header.
  if (first < 0 && last < 0) {
    start = -settings.header_extent - settings.row_offset;
    end = start + row_axis_length(view_rect);
    return 0;
  }
  // Without rows this is 0 and the loop below does not run, which leaves an empty span at the row
  // origin.
  const std::int32_t top = std::max(stored_row_count - 1, 0);
  const std::int32_t f = std::clamp(first, 0, top), l = std::clamp(last, 0, top);
  std::int32_t p = row_axis_of(row_origin);
  start = end = p;
  // Sums from row 0 each time, so the cost grows with the last row. Extents 20, 30 and 40 from
  // origin 0 give rows 1 to 2 the span 20 to 90.
  for (std::int32_t i = 0; i <= l && i < stored_row_count; ++i) {
    const std::int32_t e = p + (row_window ? row_window->row_extent(i) : 0);
    if (i == f) start = p;
    if (i == probe) {
      if (probe_start) *probe_start = p;
      if (probe_end) *probe_end = e;
    }
    end = e;
    p = e;
  }
  return 0;
}

// Positions count from the start of the data rows, shifted by the scroll offset. With a view of
// 1000, a header of 100, a summary of 50 and no offset, the header is -100 to 0, the data rows 0
// to 850 and the summary 850 to 900.
std::int32_t Sheet_layout::get_band(std::uint32_t bits, std::int32_t& start, std::int32_t& end) const noexcept {
  const std::int32_t H = settings.header_extent, R = settings.row_offset, S = settings.summary_extent;
  const std::int32_t E = row_axis_length(view_rect);
  if ((bits & (sheet_zone::header | sheet_zone::data_rows | sheet_zone::summary)) == 0) {
    start = -H - R;
    end = start + E;
    return 0;
  }
  if (bits & sheet_zone::header)
    start = -H - R;
  else if (bits & sheet_zone::data_rows)
    start = -R;
  else
    start = E - S - H - R;
  if (bits & sheet_zone::summary)
    end = E - H - R;
  else if (bits & sheet_zone::data_rows)
    end = E - S - H - R;
  else
    end = -R;
  return 0;
}

std::uint32_t Sheet_layout::get_cells_rect(const Sheet_cell_range& range, Vu_rect& out,
                                           std::uint32_t bits) const noexcept {
  std::int32_t cs = 0, ce = 0, rs = 0, re = 0;
  const std::uint32_t code = get_column_span(range.first_column, range.last_column, cs, ce);
  // Only with both rows negative do the bits choose the row bands; otherwise they are ignored.
  if (range.first_row < 0 && range.last_row < 0)
    get_band(bits, rs, re);
  else
    get_row_span(range.first_row, range.last_row, rs, re);
  set_oriented_rect(out, cs, rs, ce, re);
  // The band codes have the same values as the column zone bits, so this can be handed to
  // to_device_rect.
  return code;
}

void Sheet_layout::to_device_rect(Vu_rect& r, std::uint32_t bits) const noexcept {
  const bool t = is_transposed();
  // References name the sides by axis, so the steps below serve transposed sheets too.
  std::int32_t& cs = t ? r.top : r.left;
  std::int32_t& ce = t ? r.bottom : r.right;
  std::int32_t& rs = t ? r.left : r.top;
  std::int32_t& re = t ? r.right : r.bottom;
  rs = row_device(rs);
  re = row_device(re);
  const bool L = bits & sheet_zone::left, D = bits & sheet_zone::data_columns, Rt = bits & sheet_zone::right;
  // The start is converted as its leftmost band needs and the end as its rightmost. Left and data
  // together, 0x11000, take column_pixels for the start and column_device for the end. Without a
  // column bit the column sides stay unconverted.
  if (L) {
    cs = column_pixels(cs);
    ce = D && !Rt ? column_device(ce) : column_pixels(ce);
  } else if (D) {
    cs = column_device(cs);
    ce = Rt ? column_pixels(ce) : column_device(ce);
  } else if (Rt) {
    cs = column_pixels(cs);
    ce = column_pixels(ce);
  }
}

void Sheet_layout::device_to_logical_point(Vu_point& p) const noexcept { p = {logical_x(p.x), logical_y(p.y)}; }
