/*
 * Sizes the first visible graphics column to the part of a grid cell the table leaves free, and
 * finds the strip to clip to and the rectangle for aligned items. Widths are worked out in
 * HIMETRIC, while clip edges stay in grid pixels. physical_rect_for_slaves runs the same fit with
 * no earlier extent and turns the table part back into pixels.
 */
#include "spreadsheet/window/xy_cell_fit.h"

#include <cstdlib>

int first_graphics_column(const std::vector<Sheet_column>& columns) noexcept {
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].is_visible() && columns[c].cell_type == Cell_type::graphics) return static_cast<int>(c);
  return -1;
}

bool compute_graphics_column_fit(Graphics_column_fit& fit, const std::vector<Sheet_column>& columns,
                                 std::int32_t& cell_extent, const Xy_cell_fit_settings& s, const Vu_rect& g,
                                 const Vu_rect& i, const Print_units& u) {
  const int column = first_graphics_column(columns);
  if (column < 0) return false;
  fit = Graphics_column_fit{};
  fit.column = column;
  fit.current_width = columns[static_cast<std::size_t>(column)].width;
  // The last measured extent less the column's width is the table part: 10000 - 6000 = 4000. With
  // no extent yet the setting counts, 2.5 cm giving 2500. This must come before cell_extent is
  // overwritten below.
  fit.table_extent =
      cell_extent != 0 ? cell_extent - fit.current_width : static_cast<std::int32_t>(s.table_centimetres * 1000.0);
  const Vu_rect gh = grid_to_himetric(g, u), ih = grid_to_himetric(i, u);
  cell_extent = s.transposed ? gh.height() : gh.width();
  // edges compare at the view's zoom
  const Vu_rect gz = himetric_to_view(gh, u), iz = himetric_to_view(ih, u);
  // One bit per setting: transposed and spanning without the far side is 4 + 1 = 5. Even kinds
  // subtract the table part and set no clip; odd kinds measure against the item.
  const int kind = (s.transposed ? 4 : 0) + (s.table_far_side ? 2 : 0) + (s.spans_grabbed ? 1 : 0);
  switch (kind) {
    case 0:
    case 2:
      fit.new_width = gh.width() - fit.table_extent;
      break;
    case 4:
    case 6:
      fit.new_width = gh.height() - fit.table_extent;
      break;
    case 1:
      fit.clip_flags = graphics_fit_clip::horizontal;
      // An item on the grabbed left edge ends where the chart starts; otherwise its left edge is
      // the start. With a grabbed span of 0 to 10000, items at 0 to 3000 and at 3000 to 10000 both
      // give 7000.
      if (iz.left == gz.left) {
        fit.new_width = gh.right - ih.right;
        fit.clip.left = i.right;
      } else {
        fit.new_width = gh.right - ih.left;
        fit.clip.left = i.left;
      }
      fit.clip.right = g.right;
      break;
    case 3:
      fit.clip_flags = graphics_fit_clip::horizontal;
      fit.clip.left = g.left;
      if (iz.right == gz.right) {
        fit.new_width = ih.left - gh.left;
        fit.clip.right = i.left;
      } else {
        fit.new_width = ih.right - gh.left;
        fit.clip.right = i.right;
      }
      break;
    case 5:
      fit.clip_flags = graphics_fit_clip::vertical;
      fit.clip.top = g.top;
      if (iz.bottom == gz.bottom) {
        fit.new_width = std::abs(gh.top - ih.top);
        fit.clip.bottom = i.top;
      } else {
        fit.new_width = std::abs(gh.top - ih.bottom);
        fit.clip.bottom = i.bottom;
      }
      break;
    case 7:
      fit.clip_flags = graphics_fit_clip::vertical;
      // Without a table part the chart is measured from the item's top even when the top edges
      // meet.
      if (iz.top == gz.top && fit.table_extent > 0) {
        fit.new_width = std::abs(gh.bottom - ih.bottom);
        fit.clip.top = i.bottom;
      } else {
        fit.new_width = std::abs(gh.bottom - ih.top);
        fit.clip.top = i.top;
      }
      fit.clip.bottom = g.bottom;
      break;
    default:
      break;
  }
  return true;
}

Vu_rect physical_rect_for_slaves(const std::vector<Sheet_column>& columns, const Xy_cell_fit_settings& s,
                                 const Vu_rect& g, const Vu_rect& i, const Print_units& u) {
  Vu_rect r = g;
  Graphics_column_fit fit;
  std::int32_t extent = 0;  // measured anew: the table part comes from its width setting
  if (!compute_graphics_column_fit(fit, columns, extent, s, g, i, u)) return r;
  // The product is taken in 64 bits so that it cannot overflow: 5080 HIMETRIC at 96 dpi with
  // divider 2 gives 96 pixels. A dpi or divider of zero or less gives no offset.
  const std::int32_t p =
      u.dpi > 0 && u.scale_divider > 0
          ? static_cast<std::int32_t>(static_cast<std::int64_t>(fit.table_extent) * u.dpi / 2540 / u.scale_divider)
          : 0;
  // Only an item edge lying on the grabbed edge is moved by the table part. With a left edge at 0
  // and p = 96, an item at 0 gives 96, while one at 120 stays at 120.
  if (s.transposed && !s.table_far_side)
    r.bottom = i.bottom == g.bottom ? i.bottom - p : i.bottom;
  else if (s.transposed)
    r.top = i.top == g.top ? i.top + p : i.top;
  else if (!s.table_far_side)
    r.left = i.left == g.left ? i.left + p : i.left;
  else
    r.right = i.right == g.right ? i.right - p : i.right;
  return r;
}
