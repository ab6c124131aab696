/*
 * Checks the arithmetic that sizes a chart column beside a table and finds the rectangle left for
 * the chart. Fixed units and columns come from two helpers, and rows of a case table supply the
 * rectangles and settings, so a further layout is tested by adding a row. Rectangles go in as grid
 * pixels and widths come out in HIMETRIC, where 1 cm is 1000. The fit also rewrites the extent
 * passed to it, so the tests hand it a local variable and look at that afterwards.
 */
#include "spreadsheet/window/xy_cell_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 96 pixels per inch: 96 grid pixels are 2540 HIMETRIC.
Print_units units() {
  Print_units u;
  u.dpi = 96;
  u.scale_divider = 1;
  u.zoom = 10000;
  return u;
}

// The hidden graphics column stands before the visible one, so a search by cell_type alone would
// stop at 1 instead of 2. The chart's width of 5000 enters the expected numbers: a measured extent
// of 20000 leaves 15000 for the table.
std::vector<Sheet_column> table_with_chart() {
  std::vector<Sheet_column> columns(3);
  columns[0].width = 3000;
  columns[1].width = 2000;
  columns[1].visible = false;
  columns[1].cell_type = Cell_type::graphics;  // hidden: not the chart
  columns[2].width = 5000;
  columns[2].cell_type = Cell_type::graphics;
  return columns;
}

struct Fit_case {
  std::string name;
  Xy_cell_fit_settings settings;
  Vu_rect grabbed, item;  // grid pixels
  // 0 means not measured: the table part then comes from the settings or the item.
  std::int32_t cell_extent;
  std::int32_t width;  // HIMETRIC
  std::int32_t clip_flags;
  // Grid pixels, set only along the axis that clip_flags names; the other two coordinates stay 0.
  Vu_rect clip;
  std::int32_t measured;  // cell_extent afterwards
};

TEST(GraphicsColumnFit, EachCaseSizesTheChartAndItsPrintClip) {
  // Takes far_side before spans, while the settings are filled with spans before far_side;
  // swapping the two in a case would silently test another layout.
  const auto s = [](bool transposed, bool far_side, bool spans, double cm) {
    return Xy_cell_fit_settings{transposed, spans, far_side, cm};
  };
  namespace clip = graphics_fit_clip;
  // Where the chart spans, the item's place gives its edge. An item at the table's end of the
  // grabbed rectangle stays with the table and the chart begins behind it; an item further in is
  // where the chart begins. Items at 0..480 and 480..960 therefore both leave 480..1440, which is
  // 960 pixels or 25400 HIMETRIC.
  const std::vector<Fit_case> cases = {
      // the table part from its width in centimetres: 12.5 cm is 12500
      {"beside", s(false, false, false, 12.5), {0, 0, 960, 480}, {0, 0, 480, 240}, 0, 25400 - 12500, 0, {}, 25400},
      {"far side", s(false, true, false, 2), {0, 0, 960, 480}, {0, 0, 480, 240}, 0, 25400 - 2000, 0, {}, 25400},
      // a measured cell: the table part is what the chart left of it
      {"measured",
       s(false, false, false, 12.5),
       {0, 0, 960, 480},
       {0, 0, 480, 240},
       20000,
       25400 - 15000,
       0,
       {},
       25400},
      {"spans from the first cell",
       s(false, false, true, 0),
       {0, 0, 1440, 480},
       {0, 0, 480, 240},
       0,
       38100 - 12700,
       clip::horizontal,
       {480, 0, 1440, 0},
       38100},
      {"spans from a later cell",
       s(false, false, true, 0),
       {0, 0, 1440, 480},
       {480, 0, 960, 240},
       0,
       38100 - 12700,
       clip::horizontal,
       {480, 0, 1440, 0},
       38100},
      {"spans to the last cell",
       s(false, true, true, 0),
       {0, 0, 1440, 480},
       {960, 0, 1440, 240},
       0,
       25400,
       clip::horizontal,
       {0, 0, 960, 0},
       38100},
      {"spans to an inner cell",
       s(false, true, true, 0),
       {0, 0, 1440, 480},
       {480, 0, 960, 240},
       0,
       25400,
       clip::horizontal,
       {0, 0, 960, 0},
       38100},
      {"transposed", s(true, false, false, 5), {0, 0, 480, 960}, {0, 0, 240, 480}, 0, 25400 - 5000, 0, {}, 25400},
      {"transposed spans to the bottom",
       s(true, false, true, 0),
       {0, 0, 480, 960},
       {0, 480, 480, 960},
       0,
       12700,
       clip::vertical,
       {0, 0, 0, 480},
       25400},
      {"transposed spans above",
       s(true, false, true, 0),
       {0, 0, 480, 960},
       {0, 0, 480, 480},
       0,
       12700,
       clip::vertical,
       {0, 0, 0, 480},
       25400},
      {"transposed far side from the top",
       s(true, true, true, 5),
       {0, 0, 480, 960},
       {0, 0, 480, 480},
       0,
       12700,
       clip::vertical,
       {0, 480, 0, 960},
       25400},
      // no table part: the chart takes the item's cell too
      {"transposed far side, no table part",
       s(true, true, true, 0),
       {0, 0, 480, 960},
       {0, 0, 480, 480},
       0,
       25400,
       clip::vertical,
       {0, 0, 0, 960},
       25400},
  };
  for (const Fit_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that a clip left over from the case before cannot show up where
    // none is expected.
    Graphics_column_fit fit;
    std::int32_t extent = c.cell_extent;
    ASSERT_TRUE(compute_graphics_column_fit(fit, table_with_chart(), extent, c.settings, c.grabbed, c.item, units()));
    EXPECT_EQ(fit.column, 2);
    EXPECT_EQ(fit.current_width, 5000);
    EXPECT_EQ(fit.new_width, c.width);
    EXPECT_EQ(fit.clip_flags, c.clip_flags);
    EXPECT_EQ(fit.clip, c.clip);
    // The extent comes back as the grabbed size along the layout's axis, whatever went in: 960
    // pixels give 25400 even where 20000 was passed.
    EXPECT_EQ(extent, c.measured);
  }
}

TEST(GraphicsColumnFit, NoVisibleChartLeavesEverythingAsItWas) {
  std::vector<Sheet_column> columns = table_with_chart();
  columns[2].visible = false;
  Graphics_column_fit fit;
  // A value other than 0, here and in extent, shows whether a call that returns false has written
  // to its outputs.
  fit.new_width = 77;
  std::int32_t extent = 1234;
  EXPECT_FALSE(compute_graphics_column_fit(fit, columns, extent, {}, {0, 0, 960, 480}, {0, 0, 480, 240}, units()));
  EXPECT_EQ(fit.new_width, 77);
  EXPECT_EQ(extent, 1234);
  EXPECT_EQ(first_graphics_column({}), -1);
}

TEST(GraphicsColumnFit, ScaleDividerAndPrintDensityEnterTheWidth) {
  Print_units u = units();
  u.scale_divider = 2;  // a grid pixel is two HIMETRIC pixels' worth
  Graphics_column_fit fit;
  std::int32_t extent = 0;
  // The 96 pixels now count as 2 * 2540 = 5080, while the table's 1 cm remains 1000, so the
  // divider applies to the pixels alone.
  ASSERT_TRUE(compute_graphics_column_fit(fit, table_with_chart(), extent, {false, false, false, 1}, {0, 0, 96, 48},
                                          {0, 0, 48, 48}, u));
  EXPECT_EQ(fit.new_width, 5080 - 1000);
}

TEST(PhysicalRectForSlaves, TheEdgeTowardTheTableMovesToTheChart) {
  // 12.5 cm at 96 pixels per inch: 472 pixels
  const Vu_rect g{0, 0, 960, 960};
  struct Case {
    std::string name;
    bool transposed, far_side;
    Vu_rect item, expected;
  };
  // 12500 * 96 / 2540 is 472 in whole pixels. The centimetres count only where the item touches
  // the table's edge; an item further in gives the edge itself, hence 480.
  const std::vector<Case> cases = {
      {"table left, item at the left edge", false, false, {0, 0, 480, 480}, {472, 0, 960, 960}},
      {"table left, item inside", false, false, {480, 0, 960, 480}, {480, 0, 960, 960}},
      {"table right, item at the right edge", false, true, {480, 0, 960, 480}, {0, 0, 960 - 472, 960}},
      {"table right, item inside", false, true, {0, 0, 480, 480}, {0, 0, 480, 960}},
      {"transposed table below", true, false, {0, 480, 480, 960}, {0, 0, 960, 960 - 472}},
      {"transposed table above", true, true, {0, 0, 480, 480}, {0, 472, 960, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(physical_rect_for_slaves(table_with_chart(), {c.transposed, false, c.far_side, 12.5}, g, c.item, units()),
              c.expected);
  }
  // With no graphics column to make room for, the rectangle comes back unchanged.
  std::vector<Sheet_column> no_chart(1);
  EXPECT_EQ(physical_rect_for_slaves(no_chart, {false, false, false, 12.5}, g, {0, 0, 480, 480}, units()), g);
}

}  // namespace
