// The histogram tool's hatch patterns and its registration.
#include "platform/vudure/histogram_tool.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/vudure/graphics_manager.h"
#include "support/recording_canvas.h"

namespace {

using Segments = std::vector<std::pair<Vu_point, Vu_point>>;

const std::vector<Vu_point> square{{0, 0}, {24, 0}, {24, 24}, {0, 24}};

// Lines fall on multiples of 8. In the square from 0 to 24 that gives 8, 16 and 24: the far edge
// gets a line and the edge at 0 gets none. Pattern 7 gives the lines of pattern 1 again.
TEST(HistogramTool, HatchLinesOfEachPatternInASquare) {
  struct Case {
    const char* name;
    std::int32_t pattern;
    Segments segments;
  } cases[] = {
      {"none", 0, {}},
      {"negative", -3, {}},
      {"horizontal", 1, {{{0, 8}, {24, 8}}, {{0, 16}, {24, 16}}, {{0, 24}, {24, 24}}}},
      {"vertical", 2, {{{8, 24}, {8, 0}}, {{16, 24}, {16, 0}}, {{24, 24}, {24, 0}}}},
      {"repeats after six", 7, {{{0, 8}, {24, 8}}, {{0, 16}, {24, 16}}, {{0, 24}, {24, 24}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // end points in either order
    const auto ordered = [](Segments s) {
      // Puts the left end first, or the smaller y when x is equal: {8,24},{8,0} becomes
      // {8,0},{8,24}. The order of the segments in the list still counts.
      for (auto& [a, b] : s)
        if (a.x > b.x || (a.x == b.x && a.y > b.y)) std::swap(a, b);
      return s;
    };
    EXPECT_EQ(ordered(hatch_segments(square, c.pattern)), ordered(c.segments));
  }
}

TEST(HistogramTool, DiagonalAndCrossPatternsStayInsideThePolygon) {
  // a triangle: every hatch end lies on its outline, none outside
  const std::vector<Vu_point> triangle{{0, 0}, {40, 40}, {0, 40}};
  // The triangle's inside is x >= 0, y <= 40 and x <= y, one check for each side. The last check
  // allows one unit for rounding on the slanted edge.
  for (std::int32_t pattern = 1; pattern <= 6; ++pattern) {
    SCOPED_TRACE(pattern);
    const Segments segments = hatch_segments(triangle, pattern);
    EXPECT_FALSE(segments.empty());
    for (const auto& [a, b] : segments)
      for (const Vu_point& p : {a, b}) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.y, 40);
        EXPECT_LE(p.x, p.y + 1);  // on or under the diagonal edge
      }
  }
  // the two crosses are the unions of their two families
  EXPECT_EQ(hatch_segments(square, 5).size(), hatch_segments(square, 1).size() + hatch_segments(square, 2).size());
  // Only the numbers of segments are compared here, not their places.
  EXPECT_EQ(hatch_segments(square, 6).size(), hatch_segments(square, 3).size() + hatch_segments(square, 4).size());
}

TEST(HistogramTool, RectangleFillsDrawPatternColourLinesWithinTheirClip) {
  Histogram_tool tool;
  Recording_canvas dc;
  tool.draw_pattern_in_rect(dc, nullptr, {30, 20, 10, 4}, 1, 0x123456, 0xFF);  // given reversed
  ASSERT_FALSE(dc.calls.empty());
  EXPECT_EQ(dc.calls.front().kind, Recorded_draw::Kind::clip);
  EXPECT_EQ(dc.calls.front().rect, (Vu_rect{10, 4, 30, 20}));
  EXPECT_EQ(dc.calls.back().kind, Recorded_draw::Kind::unclip);
  std::vector<std::int32_t> rows;
  for (const Recorded_draw& c : dc.calls)
    if (c.kind == Recorded_draw::Kind::line) {
      EXPECT_EQ(c.color, 0x123456u);
      EXPECT_EQ(c.rect.top, c.rect.bottom);
      rows.push_back(c.rect.top);
    }
  // The rectangle spans y from 4 to 20. Counting from its own top would give 12 and 20; counting
  // from the origin gives 8 and 16, so the hatches of neighbouring rectangles line up.
  EXPECT_EQ(rows, (std::vector<std::int32_t>{8, 16}));  // on the grid of 8 from the origin
  Recording_canvas empty;
  // Left equals right, so there is no area and not even a clip is recorded.
  tool.draw_pattern_in_rect(empty, nullptr, {5, 5, 5, 30}, 1, 0, 0);
  EXPECT_TRUE(empty.calls.empty());
}

TEST(HistogramTool, AToolIsRegisteredWhileItLives) {
  CGraphicsManager& manager = Graph_resources::get_instance().GetGraphicsManager();
  // The manager is shared, and a dying tool leaves its slot null without bringing back the earlier
  // one, so the test keeps that tool and registers it again at the end.
  Histogram_tool* before = manager.get_histogram_tool(0);
  {
    Histogram_tool tool;
    tool.activate();
    EXPECT_EQ(manager.get_histogram_tool(0), &tool);
    EXPECT_EQ(tool.kind(), 0);
  }
  EXPECT_EQ(manager.get_histogram_tool(0), nullptr);
  manager.set_histogram_tool(before);
}

}  // namespace
