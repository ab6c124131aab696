// The division of a histogram's rectangle, the value labels that size the
// summary rows and the lane pitch of resource histograms.
#include <gtest/gtest.h>

#include <limits>

#include <map>
#include <string>

#include "charts/histogram/histogram_frame.h"
#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_painter.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "support/recording_canvas.h"

namespace {

// A canvas whose texts measure as the table says.
class Measuring_canvas : public Recording_canvas, public Histogram_canvas_ext {
public:
  // Texts that are not listed measure 0 by 0, and the font is ignored, so the label sizes tested
  // below depend on this table alone.
  std::map<std::string, Vu_point> sizes;
  Vu_point measure_text(std::string_view text, const CLogFont&) override {
    const auto it = sizes.find(std::string(text));
    return it == sizes.end() ? Vu_point{0, 0} : it->second;
  }
  // Records the text with an empty rectangle at its position; the two colours are dropped.
  void text_out(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t, std::uint32_t) override {
    Recording_canvas::text({p.x, p.y, p.x, p.y}, text, font, 0);
  }
  // Keeps the outline as a polyline, so a test cannot see the fill colour.
  void fill_polygon(const std::vector<Vu_point>& points, std::uint32_t, const Vu_pen& pen) override {
    polyline(points, pen);
  }
  bool printing() const override { return false; }
};

// The in_summary flag gives the series a row of its own in the summary area.
Histogram_series summary_series() {
  Histogram_series s;
  s.series_flags = series_flag::in_chart | series_flag::in_summary;
  return s;
}

// With y growing downwards, the base is the bottom edge for orientations 0 and 4 and the right
// edge for 1 and 2. The categories run to the right for 0, down for 1, up for 2 and to the left
// for 4. An unknown orientation gives the zero point for each corner.
TEST(HistogramCorners, FollowTheOrientation) {
  const Vu_rect r{10, 20, 110, 220};
  struct Case {
    std::int32_t orientation;
    Vu_point start_far, end_far, start_base, end_base;
    std::int32_t category, value;
  } cases[] = {
      {0, {10, 20}, {110, 20}, {10, 220}, {110, 220}, 100, 200},
      {1, {10, 20}, {10, 220}, {110, 20}, {110, 220}, 200, 100},
      {2, {10, 220}, {10, 20}, {110, 220}, {110, 20}, 200, 100},
      {4, {110, 20}, {10, 20}, {110, 220}, {10, 220}, 100, 200},
      {3, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Histogram_layout l;
    l.orientation = c.orientation;
    EXPECT_EQ(category_start_far(l, r), c.start_far);
    EXPECT_EQ(category_end_far(l, r), c.end_far);
    EXPECT_EQ(category_start_base(l, r), c.start_base);
    EXPECT_EQ(category_end_base(l, r), c.end_base);
    if (c.orientation != 3) {
      EXPECT_EQ(category_length(l, r), c.category);
      EXPECT_EQ(value_length(l, r), c.value);
    }
  }
}

// The summary takes its rows off the base side: 3 * 21 = 63 leaves 200 - 63 = 137 for the plot,
// and across, 2 * 20 = 40 leaves 260. When the band is too small the plot shrinks to nothing, but
// the summary keeps its depth and starts at 50 - 63 = -13. Inside legends cut the grid to 96 and
// 300 - 48 = 252. Where the chart is narrower than the band, the legend gets the gap of 50 and not
// its own 96.
TEST(HistogramLayout, AreasPerCase) {
  struct Case {
    const char* name;
    std::int32_t orientation;
    Vu_rect band, area;
    std::int32_t lines, line_size, flags, left, right;  // legend widths in HIMETRIC
    Vu_rect plot, grid, summary, first, second;
  } cases[] = {
      {"three summary rows of 21", 0, {0, 0, 300, 200}, {0, 0, 300, 200}, 3, 21, 0, 0, 0,
       {0, 0, 300, 137}, {0, 0, 300, 137}, {0, 137, 300, 200}, {}, {}},
      {"summary deeper than the plot", 0, {0, 0, 300, 50}, {0, 0, 300, 50}, 3, 21, 0, 0, 0,
       {0, 0, 300, 0}, {0, 0, 300, 0}, {0, -13, 300, 50}, {}, {}},
      {"legends inside take their widths", 0, {0, 0, 300, 200}, {0, 0, 300, 200}, 0, 0, 0x06, 2540, 1270,
       {0, 0, 300, 200}, {96, 0, 252, 200}, {0, 200, 300, 200}, {0, 0, 96, 200}, {252, 0, 300, 200}},
      {"legends outside keep the grid", 0, {0, 0, 300, 200}, {0, 0, 300, 200}, 0, 0, 0x86, 2540, 1270,
       {0, 0, 300, 200}, {0, 0, 300, 200}, {0, 200, 300, 200}, {0, 0, 0, 200}, {300, 0, 300, 200}},
      {"a narrower chart leaves the gap to the legend", 0, {0, 0, 300, 200}, {50, 0, 300, 200}, 0, 0, 0x02, 2540,
       0, {50, 0, 300, 200}, {50, 0, 300, 200}, {50, 200, 300, 200}, {0, 0, 50, 200}, {}},
      {"across: the summary takes the right side", 1, {0, 0, 300, 200}, {0, 0, 300, 200}, 2, 20, 0, 0, 0,
       {0, 0, 260, 200}, {0, 0, 260, 200}, {260, 0, 300, 200}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Histogram_layout l;
    l.orientation = c.orientation;
    Histogram_layout_input in;
    in.band = c.band;
    in.area = c.area;
    in.summary_lines = c.lines;
    in.line_size = c.line_size;
    in.flags = c.flags;
    in.left_legend_width = c.left;
    in.right_legend_width = c.right;
    // A width of 2540 gives 2540 * 10000 / 264583, rounded 96 pixels, and 1270 gives 48.
    in.ratio_x = in.ratio_y = 264583;  // 96 pixels per inch
    layout_areas(l, in);
    EXPECT_EQ(l.client_rect, c.band);
    EXPECT_EQ(l.plot_rect, c.plot);
    EXPECT_EQ(l.grid_rect, c.grid);
    EXPECT_EQ(l.summary_rect, c.summary);
    EXPECT_EQ(l.first_legend_rect, c.first);
    EXPECT_EQ(l.second_legend_rect, c.second);
  }
}

TEST(HistogramLayout, AnEmptyBandEmptiesTheAreasAndAnUnknownOrientationKeepsThem) {
  Histogram_layout l;
  l.set_orientation(1);
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 300, 200};
  layout_areas(l, in);
  ASSERT_EQ(l.plot_rect, (Vu_rect{0, 0, 300, 200}));

  l.orientation = 0;  // the vectors stay those of orientation 1
  // A width of 0 is enough to make the band empty, whatever its height, and the larger area left
  // from before does not count.
  in.band = {0, 0, 0, 200};
  layout_areas(l, in);
  EXPECT_EQ(l.plot_rect, Vu_rect{});
  EXPECT_EQ(l.client_rect, Vu_rect{});
  EXPECT_EQ(l.value_step, (Histogram_vector{1, 0}));

  l.set_orientation(0);
  in.band = {0, 0, 300, 200};
  layout_areas(l, in);
  l.orientation = 3;
  in.band = in.area = {0, 0, 100, 100};
  // Nothing is laid out for orientation 3: the plot keeps the 300 by 200 of the previous call and
  // does not take the new 100 by 100.
  layout_areas(l, in);
  EXPECT_EQ(l.plot_rect, (Vu_rect{0, 0, 300, 200}));
}

TEST(HistogramLayout, SummaryLineSizeAndZeroLine) {
  Cost_histogram_data d;
  d.set_orientation(0);
  d.series = {summary_series(), summary_series(), summary_series()};
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 300, 200};
  in.summary_lines = 3;
  in.line_size = 21;
  layout_areas(d, in);
  // The depth of the summary divided by its rows, 63 / 3.
  EXPECT_EQ(summary_line_size(d), 21);
  d.baseline_offset = 30;
  // The plot ends at 137, and the baseline offset lifts the zero line by 30 to 107.
  EXPECT_EQ(zero_line_start(d), (Vu_point{0, 107}));
  d.series.clear();
  // Without summary series the size is 0, which also avoids a division by zero.
  EXPECT_EQ(summary_line_size(d), 0);
}

// The pitch is rounded to the nearest pixel with halves going up: 100 / 3 gives 33, 101 / 2 gives
// 51. Orientation 1 divides the width, 90 / 4 giving 23. No rows, or an orientation other than
// these two, gives 0.
TEST(HistogramLayout, RowBandSize) {
  struct Case {
    std::int32_t orientation, rows;
    Vu_rect client;
    std::int32_t pitch;
  } cases[] = {
      {0, 3, {0, 0, 50, 100}, 33}, {0, 2, {0, 0, 50, 101}, 51}, {1, 4, {0, 0, 90, 10}, 23},
      {0, 0, {0, 0, 50, 100}, 0},  {2, 3, {0, 0, 50, 100}, 0},
  };
  for (const Case& c : cases) {
    Resource_histogram_data d;
    d.orientation = c.orientation;
    d.client_rect = c.client;
    d.rows.resize(static_cast<std::size_t>(c.rows));
    EXPECT_EQ(row_band_size(d), c.pitch) << c.orientation << " " << c.rows;
  }
}

// Upright labels are sized by their height and rotated ones by their width, the larger of top and
// bottom deciding. Heights up to 7 stay at 17, so a minimum holds there; rotated, 41 gives 49.
TEST(HistogramValueLabels, LabelSizeFromTheMeasuredTexts) {
  struct Case {
    const char* name;
    std::int32_t flags;
    Vu_point top, bottom;
    std::int32_t label_size;
  } cases[] = {
      {"heights 5 and 7", 0, {30, 5}, {41, 7}, 17},
      {"small heights", 0, {3, 2}, {3, 3}, 17},
      {"rotated, widths 30 and 41", cost_flag::text_rotate, {30, 5}, {41, 7}, 49},
      {"rotated, widths 2 and 3", cost_flag::text_rotate, {2, 5}, {3, 7}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cost_histogram_data d;
    d.set_orientation(0);
    d.flags = c.flags;
    d.format = vq_string("0");
    Histogram_series s = summary_series();
    s.values = {variant(3.0), variant(9.0)};
    d.series = {s};
    Measuring_canvas dc;
    // The keys must be the texts that the format "0" produces for 9 and 3, otherwise they would
    // measure as 0.
    dc.sizes = {{"9", c.top}, {"3", c.bottom}};
    prepare_value_labels(d, &dc);
    EXPECT_EQ(d.label_size, c.label_size);
  }
  Cost_histogram_data d;
  // Without a canvas nothing can be measured and a fixed size is used.
  prepare_value_labels(d, nullptr);
  EXPECT_EQ(d.label_size, 16);
}

// Values are divided before they are formatted: 12345 / 1000 gives 12.345 and 500 / 1000 gives
// 0.500. The currency symbol is set from the start but appears only once its flag is on, after the
// percent sign.
TEST(HistogramValueLabels, TextsTakeTheDivisorAndTheMarks) {
  Cost_histogram_data d;
  d.format = vq_string("0.000");
  d.divisor = vq_number(1000.0);
  d.currency_symbol = vq_string("EUR");
  Histogram_series s = summary_series();
  s.values = {variant(12345.0), variant(500.0)};
  d.series = {s};
  EXPECT_EQ(std::string(histogram_value_label_texts(d).top.c_str()), "12.345");
  d.flags = cost_flag::relative_s_curve | cost_flag::show_currency;
  const Histogram_value_labels labels = histogram_value_label_texts(d);
  EXPECT_EQ(std::string(labels.top.c_str()), "12.345% EUR");
  EXPECT_EQ(std::string(labels.bottom.c_str()), "0.500% EUR");
}

TEST(HistogramLayout, LegendWidthsAndFonts) {
  EXPECT_EQ(legend_width_pixels(2540, 264583, 1.0), 96);
  EXPECT_EQ(legend_width_pixels(2540, 264583, 1.5), 144);
  // A ratio of 0 gives a width of 0 and must not be divided by.
  EXPECT_EQ(legend_width_pixels(2540, 0, 1.0), 0);
  // no holder, no draw area: the zoom is 1
  EXPECT_EQ(histogram_holder_zoom(nullptr), 1.0);
  // a holder's own text zoom (a band's, its chart's) wins; one not above 0 or not finite is none
  struct Zoomed : Histogram_holder {
    double zoom = 0;
    double get_text_zoom() override { return zoom; }
  } holder;
  const struct {
    double own, used;
  } zooms[] = {{0, 1.0}, {2.5, 2.5}, {0.5, 0.5}, {-1, 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
               {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const auto& z : zooms) {
    holder.zoom = z.own;
    EXPECT_EQ(histogram_holder_zoom(&holder), z.used) << z.own;
  }
  const CLogFont f = histogram_font("Arial", 8, 1, 0, 1, 1.0, true);
  // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign follows
  // the Windows convention for a character height as opposed to a cell height.
  EXPECT_EQ(f.height, -11);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.underline, 1);
  // Escapement counts tenths of a degree, so rotated text stands at 90 degrees.
  EXPECT_EQ(f.escapement, 900);
  // The zoom multiplies the size already rounded, 2 * 11 = 22; rounding after the zoom would turn
  // 21.33 into 21.
  EXPECT_EQ(histogram_font("Arial", 8, 0, 0, 0, 2.0, false).height, -22);
}

}  // namespace
