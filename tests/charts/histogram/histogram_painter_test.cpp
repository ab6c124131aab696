// The painters over a recording canvas: where the bars, lines and texts of
// a computed record land, and that bad records give a sound picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_frame.h"
#include "charts/histogram/histogram_objects.h"
#include "charts/histogram/histogram_painter.h"
#include "platform/kernel/presentation/histogram_intervals.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/icon_canvas.h"
#include "platform/vudure/vudure_resources.h"
#include "spreadsheet/sheet/sheet_zoom.h"
#include "support/recording_canvas.h"

namespace {

// Colours keep red in the lowest byte and blue in the highest, so 0x0000FF is red here. The tests
// tell the series apart by these three values.
constexpr std::uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;

// Builds a series of kind 1, which is drawn as bars, with one value for each length. The lengths
// are already in pixels, so the painter tests can skip the scale computation and still know where
// each bar must end.
Histogram_series bar_series(std::uint32_t colour, std::vector<std::int32_t> lengths) {
  Histogram_series s;
  s.value_kind = 1;
  s.value_color = static_cast<std::int32_t>(colour);
  s.lengths = std::move(lengths);
  // The parameter has been moved from by now, so the loop has to read the member. A length of 40
  // gets the value 400.
  for (std::size_t i = 0; i < s.lengths.size(); ++i) s.values.push_back(variant(s.lengths[i] * 10.0));
  s.series_flags = series_flag::in_chart;
  return s;
}

// A cost record over (0, 0, 200, 100) in orientation 0, two periods of 50.
Cost_histogram_data cost_record(std::vector<Histogram_series> series) {
  // The transparent background and the default colours keep red, green and blue free for the
  // series under test, so a search by colour finds just their drawing.
  Cost_histogram_data d;
  d.set_orientation(0);
  d.background_color = static_cast<std::int32_t>(transparent_color);
  d.series = std::move(series);
  Histogram_layout_input in;
  // Band and area are the same rectangle, which leaves no strip beside the plot for legends. The
  // base edge is then y = 100, and a bar of length 40 reaches from there up to y = 60.
  in.band = in.area = {0, 0, 200, 100};
  layout_areas(d, in);
  // The two periods take x = 0 to 100 and leave the right half of the area empty. Lines that cross
  // the whole picture therefore end at x = 200, well past the last bar.
  d.period_widths = {50, 50};
  return d;
}

// Paints the record on a fresh recording canvas and returns the calls in the order they were made.
// The last rectangle reaches far beyond the 200 by 100 pixels of the record, so it is no limit for
// the expected bars.
std::vector<Recorded_draw> draw_cost(const Cost_histogram_data& d) {
  Recording_canvas dc;
  Cost_histogram_painter painter(dc, d, nullptr, nullptr, {-1000, -1000, 1000, 1000});
  painter.draw();
  // Counting the two kinds shows a clip that is left on the canvas or taken off twice. The check
  // sits in this helper, so it runs for each cost picture drawn through it, and a failure names
  // the table case through the caller's SCOPED_TRACE.
  const auto clips = std::count_if(dc.calls.begin(), dc.calls.end(),
                                   [](const Recorded_draw& c) { return c.kind == Recorded_draw::Kind::clip; });
  const auto unclips = std::count_if(dc.calls.begin(), dc.calls.end(),
                                     [](const Recorded_draw& c) { return c.kind == Recorded_draw::Kind::unclip; });
  EXPECT_EQ(clips, unclips) << "every step gives its clip back";
  return dc.calls;
}

// Keeps the drawing order, and the callers compare whole vectors: a bar painted twice, in another
// order or as an extra one fails the test just like a misplaced bar.
std::vector<Vu_rect> fills_of(const std::vector<Recorded_draw>& calls, std::uint32_t colour) {
  std::vector<Vu_rect> out;
  for (const Recorded_draw& c : calls)
    if (c.kind == Recorded_draw::Kind::fill && c.color == colour) out.push_back(c.rect);
  return out;
}

// Returns the texts of one colour in drawing order. Empty texts are kept, so an empty caption
// shows up as an entry of its own.
std::vector<std::string> texts_of(const std::vector<Recorded_draw>& calls, std::uint32_t colour) {
  std::vector<std::string> out;
  for (const Recorded_draw& c : calls)
    if (c.kind == Recorded_draw::Kind::text && c.color == colour) out.push_back(c.text);
  return out;
}

// One series fills 80 % of its 50 pixel period: a bar of 40 with a margin of 5 on both sides, so 5
// to 45. Two series halve the period into bars of 20 with margins of 2, the fraction being
// dropped; the second bar starts at 2 + 20 + 2 + 2 = 26. Stacked bars share one slot and add their
// lengths: green 20 stands on the base from 80 to 100, red 10 on it from 70 to 80.
TEST(CostPainterBars, LayoutsPlaceTheBarsAtTheirLengths) {
  struct Case {
    const char* name;
    std::int32_t grouping;
    std::vector<Histogram_series> series;
    std::vector<Vu_rect> red_bars, green_bars;
  } cases[] = {
      {"side by side, one series", 0, {bar_series(red, {40, 20})}, {{5, 60, 45, 100}, {55, 80, 95, 100}}, {}},
      {"side by side, two series", 0, {bar_series(red, {40, 20}), bar_series(green, {10, 30})},
       {{2, 60, 22, 100}, {52, 80, 72, 100}}, {{26, 90, 46, 100}, {76, 70, 96, 100}}},
      // the first series of the array lies on top of the stack
      {"stacked", grouping_flag::stacking, {bar_series(red, {10, 10}), bar_series(green, {20, 30})},
       {{5, 70, 45, 80}, {55, 60, 95, 70}}, {{5, 80, 45, 100}, {55, 70, 95, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cost_histogram_data d = cost_record(c.series);
    d.grouping_flags = c.grouping;
    const std::vector<Recorded_draw> calls = draw_cost(d);
    EXPECT_EQ(fills_of(calls, red), c.red_bars);
    EXPECT_EQ(fills_of(calls, green), c.green_bars);
  }
}

// Two different exclusions: a series without the in_chart flag still counts when the period is
// divided into slots, while a series cut at the report date keeps its slot and loses just its
// later bars.
TEST(CostPainterBars, AnInvisibleSeriesNarrowsTheSlotsAndAReportDateCutsOnlyItsOwnSeries) {
  Histogram_series hidden = bar_series(blue, {10, 10});
  hidden.series_flags = 0;
  Histogram_series cut = bar_series(green, {10, 30});
  cut.series_flags |= series_flag::not_after_report_date;
  // Period 0 is the last one the green series may show, so its bar of length 30 in period 1 is
  // missing below.
  cut.report_date_period = 0;
  Cost_histogram_data d = cost_record({bar_series(red, {40, 20}), cut, hidden});
  const std::vector<Recorded_draw> calls = draw_cost(d);
  // slots of 16 (bars of 12, margins of 2): the visible bars move up, the last slot stays empty
  EXPECT_EQ(fills_of(calls, red), (std::vector<Vu_rect>{{2, 60, 14, 100}, {52, 80, 64, 100}}));
  EXPECT_EQ(fills_of(calls, green), (std::vector<Vu_rect>{{18, 90, 30, 100}}));
  EXPECT_TRUE(fills_of(calls, blue).empty());

  // In a stack the layers rest on each other, so period 1 is left out for red as well. In period 0
  // red stands on green's 10 pixels, from 90 up to 50; the hidden blue series adds no height,
  // otherwise red would be 10 pixels higher.
  d.grouping_flags = grouping_flag::stacking;  // now the cut stops every series
  EXPECT_EQ(fills_of(draw_cost(d), red), (std::vector<Vu_rect>{{5, 50, 45, 90}}));
}

// Lines start at the zero line and go up by the step while they are below the top edge, then from
// the zero line down to the base. With the zero line raised by 40 it lies at y = 60: upwards come
// 60 and 30, since the next would be on the top edge at 0, and downwards 60 and 90. The zero line
// thus appears twice. A step of 0 gives no lines, so it must not be used to advance a loop.
TEST(CostPainterGrid, ValueLinesLieAtEveryStepBelowTheTop) {
  struct Case {
    const char* name;
    std::int32_t baseline, step;
    std::vector<std::int32_t> ys;
  } cases[] = {
      {"zero on the base edge", 0, 30, {100, 70, 40, 10}},
      {"a step above the plot: the zero line", 0, 150, {100}},
      {"zero line raised", 40, 30, {60, 30, 60, 90}},
      {"no step", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cost_histogram_data d = cost_record({});
    // A colour that nothing else in the record uses, which lets the filter below pick out the
    // horizontal lines that run the full width from 0 to 200.
    d.grid_line_color = 0x123456;
    d.baseline_offset = c.baseline;
    d.grid_step_pixels = c.step;
    std::vector<std::int32_t> ys;
    for (const Recorded_draw& call : draw_cost(d))
      if (call.kind == Recorded_draw::Kind::line && call.points[0].y == call.points[1].y &&
          call.points[0].x == 0 && call.points[1].x == 200 && call.color == 0x123456)
        ys.push_back(call.points[0].y);
    // the frame's top and bottom edges are drawn too
    std::vector<std::int32_t> expected = c.ys;
    expected.insert(expected.begin(), 0);
    // The base grid line and the frame's bottom edge share y = 100 and cannot be told apart by
    // position, so this value is taken out of both lists before they are compared.
    std::erase(ys, 100);
    std::erase(expected, 100);
    ys.erase(ys.begin());  // the frame's top edge
    expected.erase(expected.begin());
    EXPECT_EQ(ys, std::vector<std::int32_t>(expected.begin(), expected.end()));
  }
}

// The plain series writes both of its cells in its summary colour, green. The group series does so
// for 500 but writes -250 in red, which is why each case expects three green texts and a single
// red one.
TEST(CostPainterTexts, SummaryCellsAndScaleLabels) {
  Histogram_series s = bar_series(red, {40, 20});
  s.values = {variant(500.0), variant(-250.0)};
  s.series_flags |= series_flag::in_summary;
  s.summary_color = static_cast<std::int32_t>(green);
  s.summary_background_color = static_cast<std::int32_t>(transparent_color);
  // A copy with the same values and colours, so any difference between the two rows comes from the
  // group flag and the kind. It lacks in_chart and has no bars in the plot.
  Histogram_series group = s;
  group.series_flags = series_flag::in_summary | series_flag::group;
  group.value_kind = 0;
  struct Case {
    const char* name;
    std::int32_t flags;
    double divisor;
    std::vector<std::string> green_texts, red_texts;
  } cases[] = {
      {"plain values", 0, 0, {"500", "500", "-250"}, {"-250"}},
      {"with a divisor", 0, 50, {"10", "10", "-5"}, {"-5"}},
      // a share of the axis top; the divisor does not change it
      {"S curve with a divisor", cost_flag::relative_s_curve, 50, {"100%", "100%", "-50%"}, {"-50%"}},
      {"zeros suppressed keep the others", cost_flag::suppress_zero, 0, {"500", "500", "-250"}, {"-250"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cost_histogram_data d = cost_record({s, group});
    d.format = vq_string("0");
    d.flags = c.flags;
    // A divisor of 0 stands for no division: the first case prints 500 unchanged, while 50 turns
    // 500 into 10 and -250 into -5. In the S curve case the texts are shares of the top value 500,
    // so -250 becomes -50%.
    d.divisor = vq_number(c.divisor);
    Histogram_layout_input in;
    in.band = in.area = {0, 0, 200, 100};
    // Two lines of 16 pixels make room for the two summary rows. The layout runs a second time
    // here because cost_record laid out the areas without any summary lines.
    in.summary_lines = 2;
    in.line_size = 16;
    layout_areas(d, in);
    const std::vector<Recorded_draw> calls = draw_cost(d);
    EXPECT_EQ(texts_of(calls, green), c.green_texts);
    EXPECT_EQ(texts_of(calls, red), c.red_texts) << "a negative group value is red";
  }
}

// A scale label of an S curve shows the value and, in brackets, its share of the axis top. With no
// series there is no top to divide by, and the share must come out as 0 %.
TEST(CostPainterTexts, ScaleLabelOfAnSCurveWithoutATopIsNoError) {
  Cost_histogram_data d = cost_record({});
  d.flags = cost_flag::relative_s_curve;
  d.legend_format = vq_string("0");
  Recording_canvas dc;
  Cost_histogram_painter painter(dc, d, nullptr, nullptr, {0, 0, 200, 100});
  EXPECT_EQ(std::string(painter.format_scale_value(variant(40.0)).c_str()), "40 (0 %)");
  Histogram_series s = bar_series(red, {40});
  s.values = {variant(200.0)};
  d.series = {s};
  // The divisor changes the printed value but not the share: 50 / 10 gives 5, while 50 of the top
  // value 200 remains 25 %.
  d.divisor = vq_number(10.0);
  Cost_histogram_painter second(dc, d, nullptr, nullptr, {0, 0, 200, 100});
  EXPECT_EQ(std::string(second.format_scale_value(variant(50.0)).c_str()), "5 (25 %)");
}

// Labels go up from the zero line first and then down from it, with the value changing by 10 for
// each 30 pixels. 20 lies at 40 + 2 * 30 = 100 pixels, the full height, and still gets its label;
// -10 would be 40 - 30 = 10 pixels above the base and is dropped.
TEST(CostPainterTexts, LabelsUpAndDownTheScale) {
  Cost_histogram_data d = cost_record({});
  d.flags = cost_flag::top_legend;
  d.legend_format = vq_string("0");
  d.legend_text_color = static_cast<std::int32_t>(blue);
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 200, 100};
  // The flag is set in the layout input as well as in the record, so that the areas and the
  // painter agree about the legend strip.
  in.flags = cost_flag::top_legend;
  in.left_legend_width = 1270;
  in.ratio_x = in.ratio_y = 264583;
  layout_areas(d, in);
  d.grid_step_pixels = 30;
  d.value_per_grid_line = variant(10.0);
  d.baseline_offset = 40;
  const std::vector<std::string> texts = texts_of(draw_cost(d), blue);
  // the caption (empty), 10 20, then 0 (40 px above the base) and -10 (10 px: less than a text)
  EXPECT_EQ(texts, (std::vector<std::string>{"", "10", "20", "0"}));
}

// The painter has to cope with records whose parts do not match or are empty. Each block breaks
// one thing: no periods, a very large number of periods without width, and a plot without height.
TEST(CostPainterBadRecords, NoPeriodsNoSeriesOrManyPeriodsGiveASoundPicture) {
  Cost_histogram_data empty = cost_record({});
  empty.period_widths.clear();
  EXPECT_FALSE(draw_cost(empty).empty()) << "the frame is still drawn";

  Histogram_series many = bar_series(red, std::vector<std::int32_t>(100000, 3));
  Cost_histogram_data d = cost_record({many});
  d.period_widths.assign(100000, 0);
  // One period of 100000 has a width, so exactly one bar may be filled although each period has a
  // length of 3.
  d.period_widths[0] = 10;
  EXPECT_EQ(fills_of(draw_cost(d), red).size(), 1u) << "zero-width periods paint nothing";

  Cost_histogram_data collapsed = cost_record({bar_series(red, {40, 20})});
  // The lengths stay at 40 and 20, so it is the empty plot rectangle alone that must stop the
  // series from being painted.
  collapsed.plot_rect.bottom = collapsed.plot_rect.top;
  EXPECT_TRUE(fills_of(draw_cost(collapsed), red).empty()) << "no value extent: no series";
}

// NaN and infinity must not reach the pixel arithmetic, because converting them to an integer is
// undefined in C++. They are tried both as series values and as the custom axis limit.
TEST(CostComputation, NotFiniteValuesReadAsNoValue) {
  Cost_histogram_data d;
  d.set_orientation(0);
  Histogram_series s = bar_series(red, {});
  s.values = {variant(std::numeric_limits<double>::quiet_NaN()), variant(std::numeric_limits<double>::infinity())};
  d.series = {s};
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 200, 100};
  layout_areas(d, in);
  d.custom_max = variant(std::numeric_limits<double>::infinity());
  d.flags = cost_flag::custom_axis;
  Cost_histogram::compute_scale(d);
  Cost_histogram::compute_lengths(d);
  // With no usable value the baseline offset equals the full 100 pixels of the area's height, and
  // each length is 0.
  EXPECT_EQ(d.baseline_offset, 100);
  for (const std::int32_t l : d.series[0].lengths) EXPECT_EQ(l, 0);
}

// ------------------------------------------------------------ resource

Resource_histogram_data resource_record(std::int32_t lanes) {
  // The lanes are empty rows in a record whose band and area are equal, so there is no label strip
  // and lane 0 starts at the top edge. A test then gives the rows it needs their intervals and
  // bars.
  Resource_histogram_data d;
  d.set_orientation(0);
  d.background_color = static_cast<std::int32_t>(transparent_color);
  d.grid_line_color = 0x777777;
  d.rows.resize(static_cast<std::size_t>(lanes));
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 200, 100};
  layout_areas(d, in);
  return d;
}

// The counterpart of draw_cost for resource records, without the check of clips. Bars come out at
// their start_pos and end_pos, so no period widths are needed.
std::vector<Recorded_draw> draw_resource(const Resource_histogram_data& d) {
  Recording_canvas dc;
  Resource_histogram_painter painter(dc, d, nullptr, nullptr, {-1000, -1000, 1000, 1000});
  painter.draw();
  return dc.calls;
}

TEST(ResourcePainter, LanesRowLinesAndIntervalColours) {
  // The rows store just a pointer to the set, so it has to outlive the record and its painter; a
  // static object does.
  static const kernel::iHistogram_interval_set intervals = kernel::iHistogram_interval_set::default_set();
  Resource_histogram_data d = resource_record(3);
  Resource_histogram_bar bar;
  bar.color = green;
  bar.value = 2;
  bar.start_pos = 20;
  bar.end_pos = 80;
  d.rows[0].intervals = &intervals;
  d.rows[0].bars = {bar};
  // Value 2 belongs to the green interval of the default set, yet the bar in the last lane is
  // expected in red: the fill takes the colour stored in the bar. The interval set only decides
  // here whether a lane shows its bars at all.
  bar.color = red;
  d.rows[1].bars = {bar};  // no intervals: no bars
  d.rows[2].intervals = &intervals;
  bar.start_pos = 100;
  bar.end_pos = 150;
  d.rows[2].bars = {bar};
  const std::vector<Recorded_draw> calls = draw_resource(d);
  // The filter looks at position and not at colour, so it catches the frame's lines together with
  // the lane boundaries. Three lanes in 100 pixels get a whole pitch of 33, which puts the last
  // boundary at 99 and not at 100.
  std::vector<std::int32_t> row_lines;
  for (const Recorded_draw& c : calls)
    if (c.kind == Recorded_draw::Kind::line && c.points[0].x == 0 && c.points[1].x == 200 &&
        c.points[0].y == c.points[1].y)
      row_lines.push_back(c.points[0].y);
  // the frame's top edge and the summary's, then a line at every lane boundary
  EXPECT_EQ(row_lines, (std::vector<std::int32_t>{0, 100, 0, 33, 66, 99}));
  // pitch 33, bars 80 %: a margin of 3, 27 pixels thick
  EXPECT_EQ(fills_of(calls, green), (std::vector<Vu_rect>{{20, 3, 80, 30}}));
  EXPECT_EQ(fills_of(calls, red), (std::vector<Vu_rect>{{100, 69, 150, 96}}));
}

// The bar is 60 pixels long, from 20 to 80. Its caption is left out as a whole when it does not
// fit, and also for a value of 0. With suppress_zero the caption disappears even though the value
// is 2.
TEST(ResourcePainter, CaptionsFitOrAreLeftOutAndSuppressionHidesThem) {
  static const kernel::iHistogram_interval_set intervals = kernel::iHistogram_interval_set::default_set();
  struct Case {
    const char* name;
    std::int32_t flags;
    std::int32_t value;
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {"fits", 0, 2, "3", {"3"}},
      {"too wide", 0, 2, "a caption far wider than the bar", {}},
      {"value 0", 0, 0, "3", {}},
      {"suppressed", cost_flag::suppress_zero, 2, "3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resource_histogram_data d = resource_record(1);
    d.flags = c.flags;
    Resource_histogram_bar bar;
    bar.color = green;
    bar.value = c.value;
    bar.text = vq_string(c.text);
    bar.start_pos = 20;
    bar.end_pos = 80;
    d.rows[0].intervals = &intervals;
    d.rows[0].bars = {bar};
    std::vector<std::string> shown;
    for (const Recorded_draw& call : draw_resource(d))
      if (call.kind == Recorded_draw::Kind::text) shown.push_back(call.text);
    EXPECT_EQ(shown, c.shown);
  }
}

// The area starts 60 pixels to the right of the band, and that gap is the strip for the labels.
// Their right edge may reach 60 - 3 = 57 at most.
TEST(ResourcePainter, LaneLabelsInTheFirstStrip) {
  Resource_histogram_data d = resource_record(2);
  d.flags = cost_flag::top_legend;
  Histogram_layout_input in;
  in.band = {0, 0, 200, 100};
  // The left side moves to 60 while the band still begins at 0; this difference is what gives the
  // strip its width.
  in.area = {60, 0, 200, 100};
  in.flags = cost_flag::top_legend;
  layout_areas(d, in);
  d.rows[0].label = vq_string("Crews");
  d.rows[1].label = vq_string("Loaders");
  std::vector<std::string> shown;
  for (const Recorded_draw& call : draw_resource(d))
    if (call.kind == Recorded_draw::Kind::text) {
      shown.push_back(call.text);
      EXPECT_LE(call.rect.right, 57) << "right-aligned 3 pixels before the lanes";
    }
  EXPECT_EQ(shown, (std::vector<std::string>{"Crews", "Loaders"}));
}

// A recording canvas that has the framework's icons, or not, on screen or paper.
class Icon_canvas : public Recording_canvas, public Vu_icon_canvas {
public:
  bool has_icon = true;
  Vu_point size{32, 32};
  bool paper = false;
  std::vector<std::pair<std::int32_t, Vu_rect>> icons;
  // The size is filled in even when the result is false, so a caller has to go by the result and
  // not by the size.
  bool icon_size(std::int32_t, std::int32_t, Vu_point& actual) override {
    actual = size;
    return has_icon;
  }
  void draw_icon(std::int32_t id, std::int32_t, const Vu_rect& r) override { icons.emplace_back(id, r); }
  [[nodiscard]] bool printing() const override { return paper; }
};

// Hands out a pointer to its own member, so the holder must live as long as the painter that uses
// it.
struct Zoomed_holder : Histogram_holder {
  CDrawArea area;
  CDrawArea* get_draw_area() override { return &area; }
};

// The icon stands 8 pixels from the strip's corner, and zoom scales this distance and the size. At
// 1.5 it starts at 12 and measures 48, ending at 60. At 3 the distance is 24, but the size stops
// at 64, which gives 88. At 0.5 an icon of 48 by 32 becomes 24 by 16 and keeps its proportions.
TEST(ResourcePainter, TheFilterIconStandsAtTheFirstStripsCornerOnScreenOnly) {
  struct Case {
    const char* name;
    bool filter, paper, has_icon;
    std::int32_t zoom;  // in ten-thousandths; 0: no draw area
    Vu_point size;
    std::vector<Vu_rect> drawn;
  } cases[] = {
      {"filtered", true, false, true, 0, {32, 32}, {{8, 8, 40, 40}}},
      {"not filtered", false, false, true, 0, {32, 32}, {}},
      {"on paper", true, true, true, 0, {32, 32}, {}},
      {"no icon", true, false, false, 0, {32, 32}, {}},
      {"zoom 1.5", true, false, true, 15000, {32, 32}, {{12, 12, 60, 60}}},
      // at most twice the icon's size
      {"zoom 3", true, false, true, 30000, {32, 32}, {{24, 24, 88, 88}}},
      {"zoom 0.5, a wider icon", true, false, true, 5000, {48, 32}, {{4, 4, 28, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // lanes with their labels in a first strip of 60 pixels
    Resource_histogram_data d = resource_record(2);
    d.flags = cost_flag::top_legend;
    Histogram_layout_input in;
    in.band = {0, 0, 200, 100};
    in.area = {60, 0, 200, 100};
    in.flags = cost_flag::top_legend;
    layout_areas(d, in);
    d.has_filter = c.filter ? 1 : 0;
    Icon_canvas dc;
    dc.paper = c.paper;
    dc.has_icon = c.has_icon;
    dc.size = c.size;
    Zoomed_holder holder;
    if (c.zoom) holder.area.SetZoom(c.zoom);
    // A zoom of 0 passes no holder, which covers painting without a draw area; the icon then has
    // its plain size, as at zoom 1.
    Resource_histogram_painter painter(dc, d, c.zoom ? &holder : nullptr, nullptr, {-1000, -1000, 1000, 1000});
    painter.draw();
    std::vector<Vu_rect> drawn;
    for (const auto& [id, r] : dc.icons) {
      EXPECT_EQ(id, VUDURE_ICON_FILTER_MARK);
      // Rectangles are compared relative to the strip's corner, so the expected numbers do not
      // depend on where the layout puts the strip.
      drawn.push_back({r.left - d.first_legend_rect.left, r.top - d.first_legend_rect.top,
                       r.right - d.first_legend_rect.left, r.bottom - d.first_legend_rect.top});
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

// A null canvas has to be accepted by both kinds. The second half shows that a histogram that was
// never computed still draws something once it has a canvas, so the silence before comes from the
// missing canvas.
TEST(HistogramObjects, DrawWithoutACanvasDrawsNothing) {
  Cost_histogram cost;
  Resource_histogram resource;
  cost.draw(nullptr, nullptr, nullptr, {});
  resource.draw(nullptr, nullptr, nullptr, {});
  Recording_canvas dc;
  cost.draw(&dc, nullptr, nullptr, {0, 0, 10, 10});
  EXPECT_FALSE(dc.calls.empty());
}

}  // namespace

namespace {

// A changed legend setting shows at the first computation after it: the
// lanes are laid out after the settings are read.
TEST(ResourceLayout, TheFirstComputationAfterASettingsChangeUsesTheNewLegend) {
  // Band and area are equal, so any legend strip seen here comes from the settings and not from
  // the holder's rectangles.
  struct Holder : Histogram_holder {
    Vu_rect get_band_rect() override { return {0, 0, 300, 100}; }
    Vu_rect get_area_rect() override { return {0, 0, 300, 100}; }
  } holder;
  kernel::General_spreadsheet_presentation_settings settings;
  // The pairs are looked up by number. The checks below show what these two lead to: a left legend
  // of 2540 in the record and a first strip of the matching width in pixels.
  settings.expressions = {{44, "1"}, {68, "2540"}};
  Resource_histogram histogram;
  Histogram_compute_context ctx;
  ctx.holder = &holder;
  ctx.mode = histogram_mode::resource_by_time;
  Recording_canvas dc;
  histogram.compute({0, 0, 300, 100}, &dc, ctx, &settings, nullptr, nullptr);
  EXPECT_EQ(histogram.data().left_legend_width, 2540);
  EXPECT_EQ(histogram.data().first_legend_rect.width(), legend_width_pixels(2540, screen_ratios().x, 1.0));

  settings.expressions = {{44, "0"}};
  // Just the data are marked as changed, yet the new settings must already count in this call: the
  // grid has to cover the whole 300 by 100 pixels. A layout done before the settings are read
  // would keep the old strip until the next computation.
  ctx.dirty = histogram_dirty::data;
  histogram.compute({0, 0, 300, 100}, &dc, ctx, &settings, nullptr, nullptr);
  EXPECT_EQ(histogram.data().grid_rect, (Vu_rect{0, 0, 300, 100})) << "no legend any more, at once";
}

}  // namespace

namespace {

// Records the polygons filled and the clip each was filled in.
class Polygon_canvas : public Recording_canvas, public Histogram_canvas_ext {
public:
  struct Fill {
    std::uint32_t colour;
    Vu_rect clip;
    std::size_t points;
  };
  // The bottom entry stands for an unclipped canvas and makes back() valid before the first push.
  // Pushes and pops must balance, since popping this entry would leave nothing to intersect with.
  Polygon_canvas() {
    Vu_rect all;
    all.left = all.top = -1000;
    all.right = all.bottom = 1000;
    clips.push_back(all);
  }
  std::vector<Fill> fills;
  std::vector<Vu_rect> clips;
  void push_clip(const Vu_rect& r) override {
    Vu_rect out;
    intersect(out, r, clips.back());
    clips.push_back(out);
  }
  void pop_clip() override { clips.pop_back(); }
  // A fixed 6 by 11 pixels for each character keeps text sizes independent of installed fonts.
  Vu_point measure_text(std::string_view text, const CLogFont&) override {
    return {static_cast<std::int32_t>(text.size()) * 6, 11};
  }
  void text_out(Vu_point, std::string_view, const CLogFont&, std::uint32_t, std::uint32_t) override {}
  void fill_polygon(const std::vector<Vu_point>& points, std::uint32_t fill, const Vu_pen&) override {
    fills.push_back({fill, clips.back(), points.size()});
  }
  bool printing() const override { return false; }
};

// A filled line: n + 2 points; a balance line: its positive side in the
// value colour above the zero line, its negative side in the second colour.
TEST(CostPainterLines, FilledAndBalanceLines) {
  Histogram_series line;
  line.value_kind = 2;
  line.value_color = static_cast<std::int32_t>(red);
  line.second_color = static_cast<std::int32_t>(blue);
  line.lengths = {30, -20};
  // The fill is asked for twice, in the series here and in the record's own flags below.
  line.series_flags = series_flag::in_chart | series_flag::fill_under_line;
  Cost_histogram_data d = cost_record({line});
  d.flags = cost_flag::fill_under_line;
  d.baseline_offset = 40;
  {
    Polygon_canvas dc;
    // Calls the line step directly, so the fills of the frame and the other steps do not get into
    // the list.
    Cost_histogram_painter(dc, d, nullptr, nullptr, {-1000, -1000, 1000, 1000}).draw_lines();
    ASSERT_EQ(dc.fills.size(), 1u);
    EXPECT_EQ(dc.fills[0].colour, red);
    EXPECT_EQ(dc.fills[0].points, 4u);
  }
  d.series[0].series_flags |= series_flag::balance;
  // The record now also carries the grouping flags for the balance picture; a new canvas is used
  // so that the first fill is not counted again.
  d.grouping_flags = grouping_flag::stacking | grouping_flag::grouping_3;
  Polygon_canvas dc;
  Cost_histogram_painter(dc, d, nullptr, nullptr, {-1000, -1000, 1000, 1000}).draw_lines();
  ASSERT_EQ(dc.fills.size(), 2u);
  EXPECT_EQ(dc.fills[0].colour, red);
  EXPECT_EQ(dc.fills[0].clip, (Vu_rect{0, 0, 200, 60})) << "above the zero line";
  EXPECT_EQ(dc.fills[1].colour, blue);
  EXPECT_EQ(dc.fills[1].clip, (Vu_rect{0, 60, 200, 100})) << "below it";
}

}  // namespace

#include "charts/histogram/histogram_tool_ext.h"
#include "platform/vudure/graphics_manager.h"

namespace {

// Returns the complete records and not just rectangles as fills_of does, because the caller checks
// both ends of each hatch line.
std::vector<Recorded_draw> lines_of(const std::vector<Recorded_draw>& calls, std::uint32_t colour) {
  std::vector<Recorded_draw> out;
  for (const Recorded_draw& c : calls)
    if (c.kind == Recorded_draw::Kind::line && c.color == colour) out.push_back(c);
  return out;
}

// The hatch comes from a tool registered in the shared graphics manager, so the same record is
// drawn first without and then with it. In both cases the red fill has to stay, as the hatch lies
// on top of the bar and does not replace it.
TEST(CostPainterBars, PatternedBarsTakeTheToolsHatchInThePatternColour) {
  CGraphicsManager& manager = Graph_resources::get_instance().GetGraphicsManager();
  // The manager is shared by the whole process, so the current tool is remembered here and put
  // back at the end.
  Histogram_tool* const before = manager.get_histogram_tool(0);
  Histogram_series patterned = bar_series(red, {40, 20});
  patterned.bar_pattern = 2;  // vertical lines
  patterned.bar_pattern_color = static_cast<std::int32_t>(blue);
  const Cost_histogram_data d = cost_record({patterned});

  manager.set_histogram_tool(nullptr);  // without a tool the bars are plain
  std::vector<Recorded_draw> calls = draw_cost(d);
  EXPECT_EQ(fills_of(calls, red).size(), 2u);
  EXPECT_TRUE(lines_of(calls, blue).empty());

  install_histogram_tool();
  EXPECT_EQ(histogram_tool_ext().kind(), 3);
  calls = draw_cost(d);
  EXPECT_EQ(fills_of(calls, red), (std::vector<Vu_rect>{{5, 60, 45, 100}, {55, 80, 95, 100}}));
  const std::vector<Recorded_draw> hatch = lines_of(calls, blue);
  // vertical lines at x = 8, 16, ... inside each bar, as high as the bar
  std::vector<std::int32_t> xs;
  // The lines sit on multiples of 8 of the canvas and are not counted from the bar's edge: the
  // second bar starts at 55, and its first line is at 56. x = 50 separates the periods, so lines
  // left of it must reach up to 60 and the others to 80.
  for (const Recorded_draw& l : hatch) {
    xs.push_back(l.rect.left);
    EXPECT_EQ(l.rect.left, l.rect.right);
    EXPECT_EQ(l.rect.bottom, 100);
    EXPECT_EQ(l.rect.top, l.rect.left < 50 ? 60 : 80);
  }
  EXPECT_EQ(xs, (std::vector<std::int32_t>{8, 16, 24, 32, 40, 56, 64, 72, 80, 88}));

  // The record drawn above holds its own copy of the series, so a new one has to be built for the
  // change to show. Pattern 0 draws no hatch even with the tool installed.
  patterned.bar_pattern = 0;
  EXPECT_TRUE(lines_of(draw_cost(cost_record({patterned})), blue).empty());
  // Reached even when a check above fails, because EXPECT macros carry on. Without it, later tests
  // would draw with the tool installed here.
  manager.set_histogram_tool(before);
}

}  // namespace
