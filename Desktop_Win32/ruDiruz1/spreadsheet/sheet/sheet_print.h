// The printing entry of a sheet: the print clip that pins a graphics
// column's horizontal or vertical extent, the rectangle combiner of the
// painters, and the layout of a sheet laid out on a printer's page. Page
// geometry uses the printing device's own pixel ratios; the process-wide
// screen ratios are never touched, so layouts on screen stay as they are
// while a page prints.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/sheet_zoom.h"

namespace print_clip_part {
inline constexpr unsigned horizontal = 1;  // left and right
inline constexpr unsigned vertical = 2;    // top and bottom
}  // namespace print_clip_part

// Clears the clip, then copies the parts asked for; answers the rectangle.
Vu_rect set_print_clip(Vu_rect& clip, unsigned parts, const Vu_rect& rect) noexcept;

// A cell rectangle pinned by the clip: a part whose two values differ
// replaces the cell's sides; on a printer both are first scaled from 96 dots
// per inch to the device's. The result is normalised.
[[nodiscard]] Vu_rect apply_print_clip(const Vu_rect& cell, const Vu_rect& clip, bool printing, std::int32_t dpi_x,
                                       std::int32_t dpi_y) noexcept;

// Mode 1: intersection; mode 2: union; any other mode: the second rectangle.
void combine_rects(Vu_rect& out, const Vu_rect& first, const Vu_rect& second, int mode) noexcept;

// The screen settings of a sheet laid out on a page of a device (pixels of
// that device): view extents in HIMETRIC for the page at the sheet's zoom,
// the device origin at the page's corner, nothing scrolled. Null ratios in
// `device` (a device that reports none) are taken as 96 dots per inch.
[[nodiscard]] Sheet_layout_settings page_layout_settings(const Sheet_layout_settings& screen, const Vu_rect& page,
                                                         Screen_ratios device) noexcept;

// A part of the scrolling columns that one page across shows: from `start`
// to `end` (layout units from the first scrolling column's left).
struct Column_strip {
  std::int32_t start = 0;
  std::int32_t end = 0;
  friend bool operator==(const Column_strip&, const Column_strip&) = default;
};

// The scrolling columns cut into pages across, left to right. A page ends
// after the last column that fits whole into `room`; a column wider than a
// page starts on the page it meets and is cut where the page ends, going on
// over the next pages, so that every part of every column is on one page.
// No columns: one empty strip.
[[nodiscard]] std::vector<Column_strip> column_page_strips(const std::vector<std::int32_t>& widths,
                                                           std::int32_t room);
