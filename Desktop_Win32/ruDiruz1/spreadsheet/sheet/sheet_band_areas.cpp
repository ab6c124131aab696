// Device rectangles of the frozen band, the docked band and the data area.
#include "spreadsheet/sheet/sheet_layout.h"

namespace {
Vu_point add(Vu_point p, Vu_point v, std::int32_t n) noexcept { return {p.x + v.x * n, p.y + v.y * n}; }
// p moved by n along the layout's signed column direction.
Vu_point along_columns(const Sheet_layout& l, Vu_point p, std::int32_t n) noexcept {
  Vu_point step;
  l.scale_point(step, n);
  offset_point(p, p, step.x, step.y);
  return p;
}
}  // namespace

namespace {
// Row-axis reduction of a band area by the zone bits; bits 0 keep it whole.
void reduce_band(const Sheet_layout& l, Vu_point& s, Vu_point& e, std::uint32_t bits, std::int32_t extent) noexcept {
  // In a view 100 long with a header of 10 and a summary of 20, data rows alone give 10 to 80, the
  // summary alone 80 to 100 and the header alone 0 to 10. Header and summary together keep the
  // whole length, the rows between them included.
  if (bits == 0) return;
  const auto& st = l.settings;
  if (!(bits & sheet_zone::header)) {
    if (bits & sheet_zone::data_rows)
      s = add(s, l.row_direction, st.header_extent);
    else if (bits & sheet_zone::summary)
      s = add(s, l.row_direction, extent - st.summary_extent);
  }
  if (!(bits & sheet_zone::summary)) {
    if (bits & sheet_zone::data_rows)
      e = add(e, l.row_direction, -st.summary_extent);
    else if (bits & sheet_zone::header)
      e = add(e, l.row_direction, -(extent - st.header_extent));
  }
}

void band_area(const Sheet_layout& l, Vu_rect& out, std::uint32_t bits, std::int32_t skip,
               std::int32_t width) noexcept {
  Vu_point s;
  // view_rect is stored left to right, so a mirrored sheet starts at its right or bottom edge and
  // the steps follow the signed directions.
  l.get_rect_corner(s, l.view_rect);
  s = along_columns(l, s, skip);
  const std::int32_t extent = l.row_axis_length(l.view_rect);
  Vu_point e = along_columns(l, add(s, l.row_direction, extent), width);
  reduce_band(l, s, e, bits, extent);
  // On mirrored sheets the start lies beyond the end, hence the normalizing.
  out = normalized({l.pixels_x(s.x), l.pixels_y(s.y), l.pixels_x(e.x), l.pixels_y(e.y)});
}
}  // namespace

void Sheet_layout::left_band_area_rect(Vu_rect& out, std::uint32_t bits) const noexcept {
  band_area(*this, out, bits, 0, settings.left_band_extent);
}

void Sheet_layout::right_band_area_rect(Vu_rect& out, std::uint32_t bits) const noexcept {
  // A view 1000 long with a right band of 150 skips 850.
  band_area(*this, out, bits, column_axis_length(view_rect) - settings.right_band_extent, settings.right_band_extent);
}

void Sheet_layout::data_area_rect(Vu_rect& out, std::uint32_t bits) const noexcept {
  Vu_rect r = data_area;
  Vu_point s;
  get_rect_corner(s, r);
  // The steps use the positive axes, unlike those in band_area, because data_area keeps its lower
  // coordinates in the start corner for every kind.
  Vu_point e = add(add(s, row_axis, row_axis_length(r)), column_axis, column_axis_length(r));
  // The data area itself is always covered; each bit only widens it by the band on that side.
  if (bits & sheet_zone::header) s = add(s, row_axis, -settings.header_extent);
  if (bits & sheet_zone::summary) e = add(e, row_axis, settings.summary_extent);
  if (bits & sheet_zone::left) s = add(s, column_axis, -settings.left_band_extent);
  if (bits & sheet_zone::right) e = add(e, column_axis, settings.right_band_extent);
  // The two corners together set all four fields of r before it is converted.
  set_rect_corner(s, r);
  orient_rect(e, r);
  rect_to_pixels(r);
  out = normalized(r);
}

void Sheet_layout::get_direction_vectors(Vu_point& ca, Vu_point& ra, Vu_point& cd, Vu_point& rd) const noexcept {
  // The axes are positive unit vectors; the directions carry the sign of the sheet's kind.
  ca = column_axis;
  ra = row_axis;
  cd = column_direction;
  rd = row_direction;
}
