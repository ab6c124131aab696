// The graphics column of a spreadsheet in an XY grid cell, sized so that the
// table and its chart fill the cell, and the strip a print of the chart is
// clipped to; the rectangle items aligned with the chart line up with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/window/print_pagination.h"

// What the cell's sensors say about the fit.
struct Xy_cell_fit_settings {
  bool transposed = false;         // the table runs top to bottom
  bool spans_grabbed = false;      // the chart spans the grabbed cells
  bool table_far_side = false;     // the table right of (or above) the chart
  double table_centimetres = 0.0;  // width of the table part
};

namespace graphics_fit_clip {
inline constexpr std::int32_t horizontal = 1;
inline constexpr std::int32_t vertical = 2;
}  // namespace graphics_fit_clip

struct Graphics_column_fit {
  std::int32_t column = -1;
  std::int32_t table_extent = 0;  // HIMETRIC
  std::int32_t new_width = 0;     // HIMETRIC
  std::int32_t current_width = 0;
  std::int32_t clip_flags = 0;  // graphics_fit_clip bits
  Vu_rect clip;                 // grid pixels
};

// The first visible GRAPHICS column, -1 when none.
[[nodiscard]] int first_graphics_column(const std::vector<Sheet_column>& columns) noexcept;

// Computes the fit of the columns into the grabbed rectangle G beside the
// item rectangle I (grid pixels). `cell_extent` is the extent last measured
// (0: none) and takes the grabbed extent along the column axis. False, and
// nothing changed, without a visible GRAPHICS column.
bool compute_graphics_column_fit(Graphics_column_fit& fit, const std::vector<Sheet_column>& columns,
                                 std::int32_t& cell_extent, const Xy_cell_fit_settings& settings,
                                 const Vu_rect& grabbed, const Vu_rect& item, const Print_units& units);

// The grabbed rectangle with the edge toward the table moved to the chart's
// start; the grabbed rectangle itself without a fit.
[[nodiscard]] Vu_rect physical_rect_for_slaves(const std::vector<Sheet_column>& columns,
                                               const Xy_cell_fit_settings& settings, const Vu_rect& grabbed,
                                               const Vu_rect& item, const Print_units& units);
