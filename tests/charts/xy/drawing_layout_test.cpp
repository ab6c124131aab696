// The drawing controls' arithmetic: sensor values as longs and zooms, the
// chart's drawing rectangle from its extent and margins, the left edge of a
// date and the magnifier's picture.
#include "charts/xy/drawing_layout.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DrawingSensors, ZoomValuesOutsideTheirRangeGiveOne) {
  struct Case {
    variant value;
    double zoom;
  };
  variant invalid(2.0);
  invalid.SetFlag(variant::null_flag, true);
  const Case cases[] = {
      {variant(2.0), 2.0},       {variant(0.0), 1.0},    {variant(0.0005), 1.0}, {variant(5000.0), 1.0},
      {variant(0.001), 0.001},   {variant(1000.0), 1000.0}, {variant(), 1.0},    {variant("abc"), 1.0},
      {variant("3"), 3.0},       {invalid, 1.0},
      {variant(std::numeric_limits<double>::infinity()), 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(drawing_zoom_value(c.value), c.zoom) << c.value.to_long();
  EXPECT_EQ(drawing_sensor_long(variant(42)), 42);
  EXPECT_EQ(drawing_sensor_long(invalid), 0);
  EXPECT_EQ(drawing_sensor_long(variant("17")), 17);
}

TEST(ChartLayout, TheExtentWithItsMarginsAndReversedScales) {
  struct Case {
    const char* what;
    Vu_rect extent, margins;
    double factor;
    bool reversed_x, reversed_y;
    Vu_rect logical;
  };
  const Case cases[] = {
      {"no margins", {0, 0, 4000, 2000}, {}, 1.0, false, false, {0, 0, 4000, 2000}},
      {"5 left and right widen by 10", {0, 0, 4000, 2000}, {5, 0, 5, 0}, 1.0, false, false, {-5, 0, 4005, 2000}},
      {"each margin on its side", {100, 200, 4000, 2000}, {1, 2, 3, 4}, 1.0, false, false, {99, 198, 4003, 2004}},
      {"converted after the margins", {0, 0, 1000, 500}, {10, 0, 10, 0}, 2.5, false, false, {-25, 0, 2525, 1250}},
      {"reversed across: left - right to 0", {0, 0, 4000, 2000}, {}, 1.0, true, false, {-4000, 0, 0, 2000}},
      {"reversed down", {0, 100, 4000, 2000}, {}, 1.0, false, true, {0, -1900, 4000, 0}},
      {"a bad factor is taken as one", {0, 0, 10, 10}, {}, 0.0, false, false, {0, 0, 10, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout_chart_extent(c.extent, c.margins, c.factor, c.reversed_x, c.reversed_y), c.logical) << c.what;
  // nothing out of range reaches an integer
  const Vu_rect huge = layout_chart_extent({0, 0, 2000000000, 10}, {0, 0, 2000000000, 0}, 1.0e6, false, false);
  EXPECT_LE(huge.right, 1000000000);
}

TEST(ChartLayout, ADateStandsAtTheLeftEdgeInsideTheDrawing) {
  const Vu_rect drawing{-500, 0, 40500, 20000};
  struct Case {
    std::int32_t x, client_width, left;
  };
  const Case cases[] = {
      {1000, 10000, 1000},     // inside
      {-2000, 10000, -500},    // before the drawing: its left edge
      {39000, 10000, 30500},   // past the limit: the drawing's right edge at the window's
      {30500, 10000, 30500},   // at the limit
      {5000, 50000, -500},     // a drawing narrower than the window: from its left edge
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_date_left_edge(c.x, drawing, c.client_width), c.left) << c.x;
}

TEST(KeyHandler, ModifierWord) {
  EXPECT_EQ(key_modifier_word(false, false, false), 0);
  EXPECT_EQ(key_modifier_word(true, false, false), 2);
  EXPECT_EQ(key_modifier_word(false, true, false), 4);
  EXPECT_EQ(key_modifier_word(true, true, true), 7);
}

TEST(Magnifier, ThePictureIsWholeEnlargedPixelsAroundTheMouse) {
  // 101 x 99 at 8: a 96 x 96 picture of the 12 x 12 pixels around the mouse
  Magnifier_geometry g = magnifier_geometry(101, 99, 8, {50, 40});
  EXPECT_EQ(g.picture_width, 96);
  EXPECT_EQ(g.picture_height, 96);
  EXPECT_EQ(g.source_width, 12);
  EXPECT_EQ(g.source_height, 12);
  EXPECT_EQ(g.source, (Vu_point{44, 34}));
  ASSERT_EQ(g.line_count, 2);
  EXPECT_EQ(g.line_x[0], 48);
  EXPECT_EQ(g.line_x[1], 56);
  EXPECT_EQ(g.line_y[0], 48);
  EXPECT_EQ(g.line_y[1], 56);
  // at 1: the neighbourhood itself with a cross through the mouse
  g = magnifier_geometry(101, 99, 1, {50, 40});
  EXPECT_EQ(g.picture_width, 101);
  EXPECT_EQ(g.source_width, 101);
  EXPECT_EQ(g.source, (Vu_point{0, -9}));
  ASSERT_EQ(g.line_count, 1);
  EXPECT_EQ(g.line_x[0], 50);
  EXPECT_EQ(g.line_y[0], 49);
  // an empty window paints nothing
  g = magnifier_geometry(0, 0, 4, {5, 5});
  EXPECT_EQ(g.picture_width, 0);
  EXPECT_EQ(g.source_width, 0);
}

TEST(DrawingSensors, FitWidthZoomAndTheScrollStatements) {
  struct Case {
    std::int32_t client;
    long width;
    double zoom;
  };
  const Case cases[] = {
      {960, 25400, 1.0},   // 960 pixels are 25,400 HIMETRIC
      {480, 25400, 0.5},   {960, 12700, 2.0},
      {0, 25400, 0.0},     // no window width: the zoom is left alone
      {-4, 25400, 0.0},    {960, 0, 0.0},  // no drawing width
      {700, 30000, static_cast<double>(static_cast<float>(700.0 * 2540.0 / (30000.0 * 96.0)))},
      {960, -25400, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(fit_width_zoom(c.client, c.width), c.zoom) << c.client << " " << c.width;
  EXPECT_EQ(scroll_statement("self.ScrollX", 1250), "self.ScrollX = 1250");
  EXPECT_EQ(scroll_statement("self.ScrollY", -30), "self.ScrollY = -30");
}

// A time axis fills its client in sheet-size mode (the sheet the client's
// size at 96 pixels an inch) and else spans its time range; a minimum height
// above the client's raises the drawing alone; an empty client is not laid out.
TEST(TimeAxisLayout, SheetModeRangeAndMinimumHeight) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    long min_height;
    bool sheet;
    bool laid_out;
    Vu_rect drawing;
    Vu_point sheet_size;
  };
  const Case cases[] = {
      {"sheet with a minimum height", 960, 480, 600, true, true, {0, 0, 960, 600}, {25400, 12700}},
      {"sheet, minimum below the client", 960, 480, 100, true, true, {0, 0, 960, 480}, {25400, 12700}},
      {"the time range, whatever the width", 300, 40, 0, false, true, {16, 0, 5016, 40}, {}},
      {"the time range, taller", 960, 40, 64, false, true, {16, 0, 5016, 64}, {}},
      {"no width", 0, 480, 600, true, false, {}, {}},
      {"no height", 960, 0, 0, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time_axis_layout out;
    ASSERT_EQ(layout_time_axis(c.width, c.height, c.min_height, c.sheet, 16, 5016, out), c.laid_out);
    if (!c.laid_out) continue;
    EXPECT_EQ(out.drawing, c.drawing);
    EXPECT_EQ(out.sheet_mode, c.sheet);
    if (c.sheet) {
      EXPECT_EQ(out.sheet_size, c.sheet_size);
    }
  }
}
