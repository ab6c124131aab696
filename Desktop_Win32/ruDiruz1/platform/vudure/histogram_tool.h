// The drawing platform's histogram tool: fills rectangles and polygons with
// hatch patterns for the histogram painters. The program supplies its own
// tool (a derived class) at start-up; `CGraphicsManager::get_histogram_tool`
// answers the registered one, or null.
//
// Pattern numbers 1 to 6 are the hatch styles horizontal, vertical, forward
// diagonal, backward diagonal, cross and diagonal cross; higher numbers repeat
// them; 0 and below draw nothing. Hatch lines lie on a grid of 8 logical units
// from the origin, so neighbouring bars join up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"

class Vu_canvas;
class CDrawArea;
class Presentation_contract;
struct Cost_histogram_data;

class Histogram_tool {
public:
  static constexpr std::int32_t hatch_spacing = 8;

  Histogram_tool() = default;
  virtual ~Histogram_tool();
  Histogram_tool(const Histogram_tool&) = delete;
  Histogram_tool& operator=(const Histogram_tool&) = delete;

  // Registers the tool with the shared graphics manager (it replaces one
  // registered before); the tool unregisters itself when destroyed.
  virtual void activate();
  // What kind of tool this is; the platform's own answers 0.
  [[nodiscard]] virtual std::int32_t kind() const { return 0; }
  // The program's operations over its presentations; the platform's do nothing.
  virtual std::int32_t run_setup(Presentation_contract* contract) { return 0; }
  virtual void build_presentation(Presentation_contract& contract) {}
  virtual void fill_series(Cost_histogram_data& record) {}

  // Hatch lines of the pattern in `pattern_color` over the rectangle; an
  // empty rectangle draws nothing. The background is the caller's.
  virtual void draw_pattern_in_rect(Vu_canvas& dc, CDrawArea* area, const Vu_rect& rect, std::int32_t pattern,
                                    std::uint32_t pattern_color, std::uint32_t value_color);
  // The same inside a polygon (even-odd), within `clip`.
  virtual void draw_pattern_in_polygon(Vu_canvas& dc, CDrawArea* area, const std::vector<Vu_point>& points,
                                       const Vu_rect& clip, std::int32_t pattern, std::uint32_t pattern_color,
                                       std::uint32_t value_color);
};

// The hatch segments of a pattern inside a polygon (even-odd): what the tool
// draws, as pairs of end points.
[[nodiscard]] std::vector<std::pair<Vu_point, Vu_point>> hatch_segments(const std::vector<Vu_point>& polygon,
                                                                       std::int32_t pattern);
