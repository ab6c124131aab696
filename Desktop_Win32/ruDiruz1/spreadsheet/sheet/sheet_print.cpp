/*
 * Computes rectangles and extents for printing a sheet. A print clip is a rectangle in which an
 * axis with equal ends means "not pinned"; set_print_clip writes that form and apply_print_clip
 * reads it. Page settings are derived from a copy of the screen settings, with pixels converted by
 * the device's ratio and then divided by the zoom. Columns are cut into page strips on running
 * right edges, so each strip begins where the one before ended.
 */
#include "spreadsheet/sheet/sheet_print.h"

#include <algorithm>

Vu_rect set_print_clip(Vu_rect& clip, unsigned parts, const Vu_rect& rect) noexcept {
  clip = {};
  if (parts & print_clip_part::horizontal) {
    clip.left = rect.left;
    clip.right = rect.right;
  }
  if (parts & print_clip_part::vertical) {
    clip.top = rect.top;
    clip.bottom = rect.bottom;
  }
  return rect;
}

// The cell's own sides are not scaled, only the clip's. Printing at 600 dots per inch, a clip from
// 96 to 192 becomes 600 to 1200.
Vu_rect apply_print_clip(const Vu_rect& cell, const Vu_rect& clip, bool printing, std::int32_t dpi_x,
                         std::int32_t dpi_y) noexcept {
  Vu_rect out = cell;
  const auto scale = [&](std::int32_t v, std::int32_t dpi) { return printing ? mul_div(v, dpi, 96) : v; };
  if (clip.left != clip.right) {
    out.left = scale(clip.left, dpi_x);
    out.right = scale(clip.right, dpi_x);
  }
  if (clip.top != clip.bottom) {
    out.top = scale(clip.top, dpi_y);
    out.bottom = scale(clip.bottom, dpi_y);
  }
  return normalized(out);
}

void combine_rects(Vu_rect& out, const Vu_rect& first, const Vu_rect& second, int mode) noexcept {
  if (mode == 1) {
    Vu_rect r;
    intersect(r, normalized(first), normalized(second));
    out = r;
  } else if (mode == 2) {
    const Vu_rect a = normalized(first), b = normalized(second);
    // An empty rectangle is left out of the union; {0,0,0,0} would otherwise stretch {10,10,20,20}
    // to the origin.
    if (a.is_empty())
      out = b;
    else if (b.is_empty())
      out = a;
    else
      out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
  } else {
    out = second;
  }
}

Sheet_layout_settings page_layout_settings(const Sheet_layout_settings& screen, const Vu_rect& page,
                                           Screen_ratios device) noexcept {
  if (device.x <= 0) device.x = himetric_ratio_for_dpi(96);
  if (device.y <= 0) device.y = himetric_ratio_for_dpi(96);
  const std::int32_t zoom = screen.zoom > 0 ? screen.zoom : 10000;
  const auto units = [&](std::int32_t px, std::int32_t ratio) {
    // Widened to 64 bits before multiplying. 960 pixels at 96 dots per inch (ratio 264583) give
    // 25399; at zoom 5000 that becomes 50798, as half size shows twice as much sheet.
    const auto himetric = static_cast<std::int32_t>(std::int64_t{std::max(0, px)} * ratio / 10000);
    return mul_div(himetric, 10000, zoom);
  };
  Sheet_layout_settings s = screen;
  s.view_width = units(page.width(), device.x);
  s.view_height = units(page.height(), device.y);
  s.data_width = std::max(s.data_width, s.view_width);
  s.data_height = std::max(0, s.view_height - s.header_extent - s.summary_extent);
  s.device_origin_x = page.left;
  s.device_origin_y = page.top;
  s.column_offset = 0;
  s.row_offset_change = 0;
  s.column_offset_change = 0;
  return s;
}

std::vector<Column_strip> column_page_strips(const std::vector<std::int32_t>& widths, std::int32_t room) {
  std::vector<Column_strip> strips;
  // Room of at least 1 makes each strip longer than zero, so the loop below ends.
  room = std::max<std::int32_t>(1, room);
  std::int64_t total = 0;
  std::vector<std::int64_t> edges;  // right edge of each column
  for (const std::int32_t w : widths) {
    total += std::max<std::int32_t>(0, w);
    edges.push_back(total);
  }
  std::int64_t start = 0;
  std::size_t next = 0;  // first column not yet ended on a page
  while (start < total) {
    while (next < edges.size() && edges[next] <= start) ++next;
    std::int64_t end = start;
    // whole columns while they fit
    while (next < edges.size() && edges[next] - start <= room) end = edges[next++];
    // a column wider than a page is cut where this page ends, wherever it starts
    const std::int64_t from = next > 0 ? std::max(start, edges[next - 1]) : start;
    // Widths 40, 50, 120 with room 100 have edges 40, 90, 210. The first two fit up to 90, but the
    // third is wider than a page, so the strip runs on to 100; then follow 100 to 200 and 200 to
    // 210. Were the third 60 wide, the first strip would end at 90.
    if (end == start || (next < edges.size() && edges[next] - from > room)) end = std::min(total, start + room);
    strips.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)});
    start = end;
  }
  if (strips.empty()) strips.push_back({});
  return strips;
}
