/*
 * Hatch patterns are computed as line segments clipped to a polygon, then drawn with a one-unit
 * pen. Rectangles go through the polygon path as four corners, so both shapes share one
 * calculation. The tool also registers itself with the shared graphics manager and withdraws on
 * destruction.
 */
#include "platform/vudure/histogram_tool.h"

#include <algorithm>
#include <cmath>

#include "platform/vudure/draw_canvas.h"
#include "platform/vudure/graphics_manager.h"

namespace {

// A family of parallel hatch lines: the points p with nx*p.x + ny*p.y = k * spacing.
struct Hatch_family {
  std::int32_t nx;
  std::int32_t ny;
};

std::vector<Hatch_family> families(std::int32_t pattern) {
  if (pattern <= 0) return {};
  constexpr Hatch_family horizontal{0, 1}, vertical{1, 0}, forward{1, -1}, backward{1, 1};
  // Numbers repeat in sixes: pattern 8 gives (8 - 1) % 6 = 1, vertical.
  switch ((pattern - 1) % 6) {
    case 0: return {horizontal};
    case 1: return {vertical};
    case 2: return {forward};
    case 3: return {backward};
    case 4: return {horizontal, vertical};
    default: return {forward, backward};
  }
}

}  // namespace

// Scans each family of parallel lines across the polygon, collects where a line crosses the edges,
// sorts the crossings along the line and joins them in pairs. Fewer than three points enclose
// nothing and give no segments.
std::vector<std::pair<Vu_point, Vu_point>> hatch_segments(const std::vector<Vu_point>& polygon,
                                                          std::int32_t pattern) {
  std::vector<std::pair<Vu_point, Vu_point>> out;
  if (polygon.size() < 3) return out;
  const std::int64_t spacing = Histogram_tool::hatch_spacing;
  for (const Hatch_family f : families(pattern)) {
    // The level of a point tells which line of the family it lies on; 64 bits keep the sum of two
    // 32-bit coordinates from overflowing.
    const auto level = [&](const Vu_point& p) { return std::int64_t{f.nx} * p.x + std::int64_t{f.ny} * p.y; };
    std::int64_t lo = level(polygon[0]), hi = lo;
    for (const Vu_point& p : polygon) {
      lo = std::min(lo, level(p));
      hi = std::max(hi, level(p));
    }
    // the direction along the lines, to order the crossings
    const double dx = -f.ny, dy = f.nx;
    // Rounds lo / spacing up for either sign, since integer division cuts towards zero: lo = 10
    // gives 17 / 8 = 2, the line at 16, and lo = -10 gives -(10 / 8) = -1, the line at -8.
    const std::int64_t first = lo >= 0 ? (lo + spacing - 1) / spacing : -((-lo) / spacing);
    for (std::int64_t k = first; k * spacing <= hi; ++k) {
      const double c = static_cast<double>(k * spacing);
      std::vector<std::pair<double, Vu_point>> crossings;
      for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vu_point& a = polygon[i];
        const Vu_point& b = polygon[(i + 1) % polygon.size()];
        const double sa = static_cast<double>(level(a)) - c, sb = static_cast<double>(level(b)) - c;
        // half-open crossing so a vertex on the line counts once
        if ((sa < 0) == (sb < 0)) continue;
        const double t = sa / (sa - sb);
        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        // The sort key uses the unrounded point, so rounding cannot reorder crossings.
        crossings.emplace_back(x * dx + y * dy, Vu_point{static_cast<std::int32_t>(std::lround(x)),
                                                         static_cast<std::int32_t>(std::lround(y))});
      }
      std::sort(crossings.begin(), crossings.end(),
                [](const auto& l, const auto& r) { return l.first < r.first; });
      // Inside and outside alternate along the line, so pairs 0-1, 2-3 and so on are the inner
      // stretches. A pair that rounds to one point is dropped.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (!(crossings[i].second == crossings[i + 1].second))
          out.emplace_back(crossings[i].second, crossings[i + 1].second);
    }
  }
  return out;
}

Histogram_tool::~Histogram_tool() {
  CGraphicsManager& manager = Graph_resources::get_instance().GetGraphicsManager();
  // Another tool may have been activated since; only its own registration is cleared.
  if (manager.get_histogram_tool(0) == this) manager.set_histogram_tool(nullptr);
}

void Histogram_tool::activate() { Graph_resources::get_instance().GetGraphicsManager().set_histogram_tool(this); }

void Histogram_tool::draw_pattern_in_rect(Vu_canvas& dc, CDrawArea* area, const Vu_rect& rect, std::int32_t pattern,
                                          std::uint32_t pattern_color, std::uint32_t value_color) {
  const Vu_rect r = normalized(rect);
  if (r.is_empty()) return;
  draw_pattern_in_polygon(dc, area, {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}, r,
                          pattern, pattern_color, value_color);
}

void Histogram_tool::draw_pattern_in_polygon(Vu_canvas& dc, CDrawArea*, const std::vector<Vu_point>& points,
                                             const Vu_rect& clip, std::int32_t pattern, std::uint32_t pattern_color,
                                             std::uint32_t) {
  const std::vector<std::pair<Vu_point, Vu_point>> segments = hatch_segments(points, pattern);
  // Returns before the clip is pushed, so pushes and pops stay balanced.
  if (segments.empty()) return;
  const Vu_pen pen{vu_pen_style::solid, 1, pattern_color};
  dc.push_clip(normalized(clip));
  for (const auto& [from, to] : segments) dc.line(from, to, pen);
  dc.pop_clip();
}
