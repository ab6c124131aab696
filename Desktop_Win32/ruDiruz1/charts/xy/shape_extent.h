// Shape extents: the rectangle in quad units of an XY chart's row item (a
// "Shape_gr" item), the index level at which it is to be registered for some
// kinds, and the placement code that tells the chart how to place it. Each
// chart kind knows its own shape kinds and turns axis values into quad units
// through its converter's factors.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "charts/xy/quad_converters.h"
#include "charts/xy/shape_gr_symbols.h"

namespace placement {
inline constexpr int final_rect = 0;      // the index computes the level
inline constexpr int activity = 1;        // final; the level is given when >= 0
inline constexpr int anchor = 2;          // the anchor point at the given level
inline constexpr int final_rect_3 = 3;    // final; the index computes the level
inline constexpr int unplaced = 4;        // kept, but not placed
inline constexpr int nothing = 5;         // nothing to place
}  // namespace placement

// The axis mode of a figure position ("self.GetHorzAxisMode()" evaluated on it),
// as a long.
using Axis_mode_reader = std::function<std::int32_t(kernel::qItem& figure_pos)>;

// The level of a rectangle in the chart's index: the quadrant tops it needs are
// made (in the order 1, 8, 4, 2); -1 when one cannot be.
[[nodiscard]] std::int8_t extent_level(Quad_index& index, const Vu_rect& rect);

// The placement code of an item of a "ShapeKind"; `rect` and `level` (-1 on
// entry) are set for the chart. A related item that is missing or of another
// type, a kind the chart does not know, or a value outside quad units give 5.
int shape_extent(const Xy_quad_converter& converter, Vu_rect& rect, std::int8_t& level, kernel::qItem& item,
                 std::int32_t kind, const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode);
// The whole rectangle of a row in quad units, as it is drawn: for a row placed
// by its anchor (code 2) the anchor with the row's size, else what
// shape_extent gives. The code as shape_extent's, without a level.
int shape_whole_extent(const Xy_quad_converter& converter, Vu_rect& rect, kernel::qItem& item, std::int32_t kind,
                       const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode);

// One value of a figure's position ("FigurePos") to be written.
struct Figure_position_value {
  const char* property;
  double value;
  friend bool operator==(const Figure_position_value& a, const Figure_position_value& b) noexcept {
    return std::string_view(a.property) == b.property && a.value == b.value;
  }
};
// The values of a figure row's position that draw it over `to` instead of
// `from` (both quad units; `from` is what shape_whole_extent gives it now):
// each quad axis's pin, span offset and size are mapped from the one
// rectangle onto the other, so a move changes only pins and a resize also
// the sizes (offsets too where the figure is stretched). Only the values that
// change are listed. False for a row that is no figure of the chart's kind,
// or has no position; a size the chart does not scale (a point figure's, an
// unstretched axis of a plan figure stretched the other way) stays.
bool figure_position_for(const Xy_quad_converter& converter, kernel::qItem& item, std::int32_t kind,
                         const Shape_gr_symbols& symbols, const Axis_mode_reader& axis_mode, const Vu_rect& from,
                         const Vu_rect& to, std::vector<Figure_position_value>& out);
