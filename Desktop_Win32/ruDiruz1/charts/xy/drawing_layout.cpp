/*
 * Stateless functions that turn sensor values, extents and client sizes into zooms, rectangles and
 * edges. They can be called in any order, and the only shared step is to_logical, which rounds and
 * limits the four sides computed by layout_chart_extent. Unusable input mostly gives a neutral
 * result, such as a zoom of 1.0 or a length of 0; layout_time_axis answers false instead.
 */
#include "charts/xy/drawing_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t invalid_value_flag = 0x10000000u;

// The limit of 1e9 keeps the cast defined and leaves room for layout_chart_extent to subtract two
// sides: at most 2e9, which still fits 32 bits.
std::int32_t to_logical(double himetric, double factor) noexcept {
  const double v = std::round(himetric * factor);
  // Tested before the clamp, which would let a NaN through to the cast and turn an infinity into
  // 1e9 instead of 0.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

long drawing_sensor_long(const variant& value) noexcept {
  if (value.IsFlagOn(invalid_value_flag)) return 0;
  return value.to_long();
}

double drawing_zoom_value(const variant& value) noexcept {
  if (value.IsFlagOn(invalid_value_flag) || value.IsEmpty()) return 1.0;
  double zoom = 0.0;
  // The function is noexcept, so an exception from the conversion has to end here or it would
  // terminate the program.
  try {
    zoom = value.to_double();
  } catch (...) {
    return 1.0;
  }
  return std::isfinite(zoom) && zoom >= 0.001 && zoom <= 1000.0 ? zoom : 1.0;
}

// Both widths are compared in inches: 960 pixels at 96 an inch and 25400 HIMETRIC at 2540 an inch
// are both 10 inches, so the zoom is 1.0.
double fit_width_zoom(std::int32_t client_width, long drawing_width) noexcept {
  if (client_width <= 0 || drawing_width <= 0) return 0.0;
  // single precision, as the zoom has always been figured
  return static_cast<double>(static_cast<float>(static_cast<double>(client_width) * 2540.0 /
                                                (static_cast<double>(drawing_width) * 96.0)));
}

std::string scroll_statement(std::string_view expression, std::int32_t coordinate) {
  std::string s(expression);
  s += " = ";
  s += std::to_string(coordinate);
  return s;
}

Vu_rect layout_chart_extent(const Vu_rect& extent, const Vu_rect& margins, double himetric_to_logical,
                            bool reversed_x, bool reversed_y) {
  if (!std::isfinite(himetric_to_logical) || himetric_to_logical <= 0) himetric_to_logical = 1.0;
  // The sides are widened to double first, so adding a margin cannot overflow 32 bits.
  const double left = static_cast<double>(extent.left) - margins.left;
  const double right = static_cast<double>(extent.right) + margins.right;
  const double top = static_cast<double>(extent.top) - margins.top;
  const double bottom = static_cast<double>(extent.bottom) + margins.bottom;
  Vu_rect r{to_logical(left, himetric_to_logical), to_logical(top, himetric_to_logical),
            to_logical(right, himetric_to_logical), to_logical(bottom, himetric_to_logical)};
  // The width is kept: sides -100 and 1100 become -1200 and 0. The near side must be changed
  // before the far one is zeroed.
  if (reversed_x) {
    r.left -= r.right;
    r.right = 0;
  }
  if (reversed_y) {
    r.top -= r.bottom;
    r.bottom = 0;
  }
  return r;
}

std::int32_t clamp_date_left_edge(std::int32_t x, const Vu_rect& drawing, std::int32_t client_width) noexcept {
  const std::int32_t limit = drawing.right - client_width;
  // This test comes first so that the left edge wins when the drawing is narrower than the window.
  // For a drawing from 0 to 1000, a client of 300 gives limit 700 and x 900 becomes 700; a client
  // of 1200 gives limit -200 and the answer is 0.
  if (std::min(x, limit) < drawing.left) return drawing.left;
  if (x >= limit) return limit;
  return x;
}

bool layout_time_axis(std::int32_t width, std::int32_t height, long min_height, bool sheet_mode, std::int32_t start_x,
                      std::int32_t end_x, Time_axis_layout& out) noexcept {
  // On false nothing has been written to out. On true, sheet_size is written only in sheet mode
  // and otherwise keeps what the caller had in it.
  if (width <= 0 || height <= 0) return false;
  const std::int32_t h = min_height > height ? static_cast<std::int32_t>(std::min<long>(min_height, 1L << 30)) : height;
  out.sheet_mode = sheet_mode;
  if (sheet_mode) {
    // centimetres at 96 pixels an inch, kept as HIMETRIC; the sheet is the client's height, not the drawing's
    constexpr double cm_per_pixel = 2.54 / 96;
    // 96 pixels give 2.54 cm, stored as 2540.
    out.sheet_size = {static_cast<std::int32_t>(std::lround(width * cm_per_pixel * 1000)),
                      static_cast<std::int32_t>(std::lround(height * cm_per_pixel * 1000))};
    out.drawing = {0, 0, width, h};
  } else {
    out.drawing = {start_x, 0, end_x, h};
  }
  return true;
}

Magnifier_geometry magnifier_geometry(std::int32_t width, std::int32_t height, int zoom, Vu_point mouse) noexcept {
  Magnifier_geometry g;
  if (zoom != 1 && zoom != 2 && zoom != 4 && zoom != 8) zoom = 8;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // For width 103, zoom 4 and mouse x 50, the picture is 100 wide and the source 25 wide from x
  // 38. The mouse's pixel is then 12 in the source, framed by lines at 48 and 52.
  g.picture_width = width / zoom * zoom;
  g.picture_height = height / zoom * zoom;
  g.source_width = g.picture_width / zoom;
  g.source_height = g.picture_height / zoom;
  g.source = {mouse.x - g.source_width / 2, mouse.y - g.source_height / 2};
  const std::int32_t px = mouse.x - g.source.x, py = mouse.y - g.source.y;
  if (zoom == 1) {
    g.line_count = 1;
    g.line_x[0] = px;
    g.line_y[0] = py;
  } else {
    g.line_count = 2;
    g.line_x[0] = px * zoom;
    g.line_x[1] = (px + 1) * zoom;
    g.line_y[0] = py * zoom;
    g.line_y[1] = (py + 1) * zoom;
  }
  return g;
}
