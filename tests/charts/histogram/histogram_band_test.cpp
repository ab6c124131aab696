// The histogram band under a time-location chart: its time axis follows the
// chart's as the chart's area shows it (zoom and scroll), the periods of a
// time histogram are placed along it and those of a location histogram are
// spread over the band, and the chart fitted to a window keeps the band's
// height under its locations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "charts/histogram/histogram_band.h"
#include "charts/histogram/histogram_cell_host.h"
#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_objects.h"
#include "charts/histogram/histogram_painter.h"
#include "fake_accumulator.h"
#include "charts/xy/time_loc_chart.h"
#include "platform/vudure/draw_area.h"
#include "support/recording_canvas.h"
#include "support/sample_fixtures.h"

namespace {

// Sends the same dates down two routes, the chart's axis followed by a map to device pixels and
// the band's derived axis, and expects them to meet within a pixel. The fixture installs that
// derivation in a cell host as its axis source; since opening a host also computes it, a test sets
// the chart's axis first. The remaining tests fit a whole chart around a band of given height, and
// take a very long run of periods through values, layout, placing, scale, lengths and painting, in
// that order.
vq_date day(int y, int m, int d) { return vq_date(y, m, d); }

TEST(HistogramBandAxis, DatesLieWhereTheChartsAreaShowsThem) {
  struct Case {
    const char* name;
    double per_minute;
    std::int32_t origin;
    double zoom;  // device pixels per logical unit
    std::int32_t scroll;
  };
  // The scale is logical units per minute. Fitted: 59 days over 6000 units is about 101.7 units a
  // day, so 4 March lies near 262, which at zoom 0.1 and the shift of 4 gives pixel 30.
  const Case cases[] = {
      {"fitted", 10.0 * 600 / (59 * 1440.0), 160, 0.1, 0},
      {"zoomed and scrolled", 10.0 * 600 / (59 * 1440.0), 160, 0.4, 3000},
      {"HIMETRIC over a year", 26.0 / 1440, 500, 96.0 / 2540, 12000},
      {"far right", 50.0, 0, 0.02, 2000000},
  };
  for (const Case& c : cases) {
    CMultiLayerCalcManager chart;
    chart.set_time_axis(day(2024, 3, 3), c.per_minute, true, c.origin);
    const auto to_device = [&](Vu_point p) {
      // The scroll is in logical units and comes off before the zoom; the 4 is a shift in device
      // pixels added afterwards, so the band's axis must take up an offset as well as a scale.
      return Vu_point{static_cast<std::int32_t>(std::lround((p.x - c.scroll) * c.zoom)) + 4, p.y};
    };
    CMultiLayerCalcManager band;
    ASSERT_TRUE(band_time_axis(chart, to_device, band)) << c.name;
    // Dates up to a year from the axis origin would show an error in the derived scale that dates
    // near the origin hide. One pixel is allowed because both sides are rounded.
    for (const vq_date d : {day(2024, 3, 3), day(2024, 3, 4), day(2024, 4, 1), day(2024, 5, 1), day(2025, 3, 3)})
      EXPECT_NEAR(band.time_to_logical(d), to_device({chart.time_to_logical(d), 0}).x, 1) << c.name;
  }
}

TEST(HistogramBandAxis, ATimeAxisThatRunsDownOrANullMapLeavesTheAxisAlone) {
  CMultiLayerCalcManager chart;
  chart.set_time_axis(day(2024, 3, 3), 1.0, false, 0);
  CMultiLayerCalcManager band;
  // Values unlike the chart's, so that the checks at the end can tell an untouched axis from an
  // overwritten one.
  band.set_time_axis(day(2020, 1, 1), 2.0, true, 7);
  EXPECT_FALSE(band_time_axis(chart, [](Vu_point p) { return p; }, band));
  // The chart now runs the accepted way, so the two refusals that follow come from the map alone:
  // one that sends every point to the same pixel, and an empty function.
  chart.set_time_axis(day(2024, 3, 3), 1.0, true, 0);
  EXPECT_FALSE(band_time_axis(chart, [](Vu_point) { return Vu_point{5, 5}; }, band)) << "every date at one pixel";
  EXPECT_FALSE(band_time_axis(chart, {}, band));
  EXPECT_EQ(band.time_to_logical(day(2020, 1, 1)), 7);
  EXPECT_DOUBLE_EQ(band.logical_per_minute(), 2.0);
}

class Histogram_band_host : public sample_test::Sample_project {
protected:
  std::unique_ptr<Histogram_cell_host> open(const char* presentation, const Vu_rect& rect) {
    auto host = std::make_unique<Histogram_cell_host>(Histogram_services{&library, store.get(), &evaluator, {}});
    host->open(presentation, store->GetQItem("Road"));
    host->set_rect(rect);
    // The source captures the fixture and reads its chart when called, so a host must not call it
    // after the fixture is gone.
    host->set_axis_source([this](CMultiLayerCalcManager& axis, std::int32_t mode) {
      // For the location modes the source answers false and leaves the axis untouched.
      if (mode != histogram_mode::cost_by_time && mode != histogram_mode::resource_by_time) return false;
      return band_time_axis(chart, [](Vu_point p) { return Vu_point{p.x / 10 - 30, p.y}; }, axis);
    });
    // A failed computation is recorded but does not stop the test here; the host is returned all
    // the same.
    EXPECT_TRUE(host->compute(&measure)) << host->error();
    return host;
  }
  // The same map as in the axis source, integer division included; the two must change together or
  // the expected positions drift.
  std::int32_t x_of(const vq_date& d) const { return chart.time_to_logical(d) / 10 - 30; }
  kernel::Property_path_evaluator evaluator;
  Recording_canvas measure;
  CMultiLayerCalcManager chart;
};

TEST_F(Histogram_band_host, TimePeriodsFollowTheChartAndLocationPeriodsSpreadOverTheBand) {
  // With origin 460, 3 March lies at 460 / 10 - 30 = 16, and the 59 days end 600 pixels on at 616,
  // inside the band's 10 to 650.
  chart.set_time_axis(day(2024, 3, 3), 10.0 * 600 / (59 * 1440.0), true, 460);
  auto crews = open("Crews by week", {10, 300, 650, 420});
  const Resource_histogram_data& r = crews->frame().resource().data();
  ASSERT_FALSE(r.rows.empty());
  ASSERT_FALSE(r.rows[0].bars.empty());
  for (const Resource_histogram_bar& bar : r.rows[0].bars) {
    EXPECT_NEAR(bar.start_pos, x_of(bar.start), 1);
    EXPECT_NEAR(bar.end_pos, x_of(bar.end), 1);
  }
  Recording_canvas dc;
  crews->draw(dc);
  EXPECT_FALSE(dc.fills_of(r.rows[0].bars.front().color).empty());

  auto weeks = open("Working days by week", {10, 300, 650, 420});
  const Cost_histogram_data& w = weeks->frame().cost().data();
  ASSERT_FALSE(w.period_widths.empty());
  const kernel::Data_accumulator_definition* definition = weeks->frame().accumulator_definition();
  ASSERT_NE(definition, nullptr);
  vq_date first;
  // Period dates are kept as serial numbers, so the first is turned into a date before x_of can
  // place it.
  ASSERT_TRUE(vq_date_from_serial(definition->period_dates().front(), first));
  EXPECT_NEAR(w.first_period_pos, x_of(first), 1);

  // a location histogram has no dates to follow: its periods fill the band's grid
  auto places = open("Working days by location", {10, 300, 650, 420});
  const Cost_histogram_data& p = places->frame().cost().data();
  std::int32_t total = 0;
  for (const std::int32_t width : p.period_widths) total += width;
  // Each width is a whole number of pixels, so the sum may miss the grid's width by up to about a
  // pixel per period.
  EXPECT_NEAR(total, p.grid_rect.width(), static_cast<double>(p.period_widths.size()));
}

TEST_F(Histogram_band_host, AChartFittedWithBandsKeepsTheirHeightUnderItsLocations) {
  kernel::qItem* road = store->GetQItem("RoadChart");
  ASSERT_NE(road, nullptr);
  struct Case {
    int width, height, band;
    Vu_rect expected;  // logical, ten a pixel
    std::int32_t inner_bottom;
  };
  // The margin is 16 pixels, or 160 units. A band of 120 lifts the inner bottom from 4400 - 160 =
  // 4240 to 3040, and shows from 3200, a margin lower. A band of 500 in a window 100 high is cut
  // to 67 pixels: 840 - 670 = 170.
  const Case cases[] = {
      {660, 440, 0, {}, 4240},
      {660, 440, 120, {160, 3200, 6440, 4240}, 3040},
      {660, 440, 16, {}, 4080},          // no room beside the margin: nothing shown, the height kept
      {660, 100, 500, {160, 330, 6440, 840}, 170},  // never more than the window gives
  };
  for (const Case& c : cases) {
    CDrawArea area;
    CTimeLocChartManager manager;
    // Starts non-empty, so the cases that expect an empty rectangle prove that the call writes it.
    Vu_rect band{1, 1, 1, 1};
    fit_time_loc_chart(area, manager, *road, c.width, c.height, 16, c.band, band);
    EXPECT_EQ(band, c.expected) << c.band;
    EXPECT_EQ(area.GetLogDrawingRect().bottom, c.height * 10) << c.band;
    EXPECT_NEAR(manager.logical_point(manager.time_range_start(), 3600.0).y, c.inner_bottom, 10) << c.band;
  }
}

// 100,000 daily periods under a chart 600 pixels wide: most periods are no
// pixel wide; the bars still sum to the chart's width, their lengths stay on
// the plot and the picture is drawn.
TEST(HistogramBandAxis, AHundredThousandPeriodsGiveASoundPicture) {
  histogram_test::Fake_accumulator acc;
  constexpr int periods = 100000;
  acc.def.set_time_periods(46000, 1, periods);
  std::vector<kernel::Property_value> values;
  values.reserve(periods);
  // The values cycle through 0 to 16, so periods of value zero lie among the others.
  for (int i = 0; i < periods; ++i) values.emplace_back(static_cast<double>(i % 17));
  acc.add(0, kernel::Time_loc_accumulation::spread, std::move(values));
  Cost_histogram_data d;
  d.set_orientation(0);
  d.series.push_back({});
  d.series[0].series_flags = series_flag::in_chart;
  // Column 1 and set 0 are those under which the accumulator was added above; the series takes its
  // values by them.
  d.series[0].preset_column = 1;
  d.series[0].expression_set = 0;
  d.series[0].value_kind = 1;
  d.series[0].value_color = 0x00FF00;
  d.mark_group_used(0);
  Cost_histogram::compute_by_time(d, acc);
  ASSERT_EQ(d.series[0].values.size(), static_cast<std::size_t>(periods));
  Histogram_layout_input in;
  in.band = in.area = {0, 0, 600, 200};
  layout_areas(d, in);
  CMultiLayerCalcManager chart;
  vq_date first;
  ASSERT_TRUE(vq_date_from_serial(46000, first));
  // This gives 0.006 pixel a day, so about 167 periods share each pixel.
  chart.set_time_axis(first, 600.0 / (periods * 1440.0), true, 0);
  CMultiLayerCalcObject calc(calc_layer::time_location);
  calc.SetCalcManager(&chart);
  Cost_histogram::place_periods(d, &acc.def, &calc, true, false);
  ASSERT_EQ(d.period_widths.size(), static_cast<std::size_t>(periods));
  std::int64_t total = 0;
  for (const std::int32_t w : d.period_widths) total += w;
  // Rounding each width by itself would give 0 for all of them; the sum reaches 600 only if the
  // periods' positions are rounded and the widths taken between them.
  EXPECT_NEAR(static_cast<double>(total), 600.0, 1.0);
  // The scale comes before the lengths, which are the values measured in it.
  Cost_histogram::compute_scale(d);
  Cost_histogram::compute_lengths(d);
  for (const std::int32_t length : d.series[0].lengths) {
    ASSERT_GE(length, 0);
    ASSERT_LE(length, d.plot_rect.height() + 1);
  }
  Recording_canvas dc;
  Cost_histogram_painter painter(dc, d, nullptr, nullptr, {-1000, -1000, 1000, 1000});
  painter.draw();
  const std::vector<Vu_rect> bars = dc.fills_of(0x00FF00);
  // a bar a pixel wide wherever a period has a pixel; period lines no closer than their gap
  EXPECT_GE(bars.size(), 500u);
  const auto lines = std::count_if(dc.calls.begin(), dc.calls.end(),
                                   [](const Recorded_draw& c) { return c.kind == Recorded_draw::Kind::line; });
  EXPECT_LT(lines, 2 * 600 / min_period_line_gap + 50) << "over the plot and the summary";
  for (const Vu_rect& bar : bars) {
    EXPECT_GE(bar.left, d.grid_rect.left - 1);
    EXPECT_LE(bar.right, d.grid_rect.right + 1);
  }
}

}  // namespace
