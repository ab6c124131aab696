// The arithmetic of the drawing controls that needs no window: sensor values
// read as longs and as a zoom, the time-location chart's drawing rectangle
// from its extent and margins, the left edge that shows a date, and the
// modifier word of a key handler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/variant.h"

// A sensor's value as a long; an invalid value (flag 0x10000000) is 0.
[[nodiscard]] long drawing_sensor_long(const variant& value) noexcept;
// A sensor's value as a zoom: 1.0 when it is no number or not between 0.001 and 1000.
[[nodiscard]] double drawing_zoom_value(const variant& value) noexcept;

// The zoom that fits a drawing `drawing_width` HIMETRIC wide into a window
// `client_width` pixels wide; 0 (the zoom left alone) for a window or a
// drawing of no width.
[[nodiscard]] double fit_width_zoom(std::int32_t client_width, long drawing_width) noexcept;

// The statement that writes a scroll coordinate through its expression:
// "<expression> = <coordinate>".
[[nodiscard]] std::string scroll_statement(std::string_view expression, std::int32_t coordinate);

// The chart's logical drawing rectangle from its extent and margins
// (HIMETRIC; margins as left, top, right, bottom), converted by
// `himetric_to_logical`; a reversed horizontal or vertical scale runs the
// rectangle from (left - right) to 0 on that axis.
[[nodiscard]] Vu_rect layout_chart_extent(const Vu_rect& extent, const Vu_rect& margins, double himetric_to_logical,
                                          bool reversed_x, bool reversed_y);
// The left edge that shows a date's x: inside the drawing; a drawing
// narrower than the window is shown from its left edge.
[[nodiscard]] std::int32_t clamp_date_left_edge(std::int32_t x, const Vu_rect& drawing, std::int32_t client_width) noexcept;

// A time axis laid out in a client of `width` x `height` pixels: the drawing
// is at least `min_height` high; in sheet-size mode it is the client itself
// and the sheet is the client's size at 96 pixels an inch (HIMETRIC), else it
// runs from the time range's start x to its end x. False for an empty client.
struct Time_axis_layout {
  Vu_rect drawing;
  Vu_point sheet_size;
  bool sheet_mode = false;
};
bool layout_time_axis(std::int32_t width, std::int32_t height, long min_height, bool sheet_mode, std::int32_t start_x,
                      std::int32_t end_x, Time_axis_layout& out) noexcept;

// The modifier word a key handler reads as "_nKeyModifier": 2 Ctrl, 4 Shift, 1 Alt.
[[nodiscard]] constexpr long key_modifier_word(bool control, bool shift, bool alt) noexcept {
  return (control ? 2 : 0) + (shift ? 4 : 0) + (alt ? 1 : 0);
}

// What the magnifier paints for a client area of `width` x `height` at a
// zoom of 1, 2, 4 or 8 with the mouse at `mouse` (pixels of the observed
// area's window): the picture's size (rounded down to the zoom), the source
// rectangle it enlarges, and the lines around (zoom 2 and more) or through
// (zoom 1) the mouse's pixel, in the picture's pixels.
struct Magnifier_geometry {
  std::int32_t picture_width = 0, picture_height = 0;
  Vu_point source;  // the source rectangle's top-left corner
  std::int32_t source_width = 0, source_height = 0;
  std::int32_t line_x[2] = {0, 0}, line_y[2] = {0, 0};
  int line_count = 0;  // 1 a cross, 2 a square frame
};
[[nodiscard]] Magnifier_geometry magnifier_geometry(std::int32_t width, std::int32_t height, int zoom, Vu_point mouse) noexcept;
