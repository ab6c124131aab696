/*
 * Pins how a cost histogram turns its series into the two ends of its value axis and into the
 * factor between main and summary axis. The raw extremes depend on the grouping flags and on the
 * flags of the series; the rounded top and bottom build on them with the number of grid lines,
 * unless a custom axis supplies its own ends. The summary scale in turn divides a summary top by
 * the main top, so a change in the rounding also moves the scale. Data that cannot be compared or
 * rounded as numbers must raise a variant error instead of giving an axis.
 */
#include <gtest/gtest.h>

#include "charts/histogram/histogram_records.h"
#include "support/variant_error_code.h"

namespace {

// An explicit flags argument replaces the default, it is not added to it: a series made with
// summary_value or group does not carry in_chart as well.
Histogram_series series_of(std::vector<variant> values, std::int32_t flags = series_flag::in_chart) {
  Histogram_series s;
  s.values = std::move(values);
  s.series_flags = flags;
  return s;
}

std::vector<variant> longs(std::initializer_list<int> v) {
  std::vector<variant> out;
  for (const int x : v) out.emplace_back(x);
  return out;
}

// Axis values can come back as a vq_number or as a plain integer variant. GetNumber gives null for
// the second kind, which is then read through to_long, so a comparison holds for both.
double number(const variant& v) {
  if (const vq_number* n = v.GetNumber()) return n->GetDouble();
  return v.to_long();
}

using kavra_test::variant_error_code;

// The top must split into whole grid steps: 10 / 5 = 2, 25 / 5 = 5, 25000 / 5 = 5000 and 40 / 4 =
// 10. A raw value that is itself a round number still moves up, so 10 gives 25 and not 10; zero
// stays zero.
TEST(HistogramAxis, RoundedTop) {
  struct Case {
    double raw;
    std::int32_t grid_lines;
    double top;
  } cases[] = {
      {0, 5, 0}, {9, 5, 10}, {10, 5, 25}, {12345, 5, 25000}, {37, 4, 40}, {8.2, 5, 10},
      // a top that would lie below the data is the zero line
      {-5, 5, 25}, {-3, 5, 5}, {-37, 5, 0},
  };
  for (const Case& c : cases) {
    Cost_histogram_data d;
    d.set_grid_lines(c.grid_lines);
    EXPECT_DOUBLE_EQ(number(d.round_axis_top(variant(c.raw))), c.top) << c.raw << " / " << c.grid_lines;
  }
}

// Both ends are rounded outwards to whole grid steps. For -37 and -3 the bottom is -50, five steps
// of 10, and the top is the 5 that RoundedTop expects for a raw -3. With positive data the bottom
// stays on zero.
TEST(HistogramAxis, TopAndBottomOfTheSeries) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> values;
    std::int32_t grid_lines;
    double top, bottom;
  } cases[] = {
      {"all zero", {{0, 0, 0}}, 5, 0, 0},
      {"3 7 9", {{3, 7, 9}}, 5, 10, 0},
      {"negative", {{-37, -3}}, 5, 5, -50},
      {"all far below zero", {{-37, -45}}, 5, 0 /* raw top -37: not -50 */, -50},
  };
  for (const Case& c : cases) {
    Cost_histogram_data d;
    d.set_grid_lines(c.grid_lines);
    for (const auto& v : c.values) {
      std::vector<variant> vs;
      for (int x : v) vs.emplace_back(x);
      d.series.push_back(series_of(vs));
    }
    EXPECT_DOUBLE_EQ(number(d.axis_top()), c.top) << c.name;
    EXPECT_DOUBLE_EQ(number(d.axis_bottom()), c.bottom) << c.name;
  }
}

TEST(HistogramAxis, RawExtremesByMode) {
  // plain mode: cumulative series only count when nothing else is there
  Cost_histogram_data plain;
  plain.series = {series_of(longs({3, 7})), series_of(longs({50, 60}), series_flag::summary_value)};
  EXPECT_EQ(plain.axis_max_raw(true).to_long(), 7);
  EXPECT_EQ(plain.axis_min_raw().to_long(), 0);  // never above 0
  Cost_histogram_data only_cumulative;
  only_cumulative.series = {series_of(longs({50, 60}), series_flag::summary_value)};
  EXPECT_EQ(only_cumulative.axis_max_raw(true).to_long(), 60);
  // The two ends are not symmetric: the raw minimum is held at 0 or below, while the raw maximum
  // may itself be negative and is not lifted to 0.
  Cost_histogram_data negative;
  negative.series = {series_of(longs({-5, -3}))};
  EXPECT_EQ(negative.axis_max_raw(true).to_long(), -3);
  EXPECT_EQ(negative.axis_min_raw().to_long(), -5);

  // stacking: sum of the group maxima, 0 minus the sum of the group minima
  Cost_histogram_data stacked;
  stacked.grouping_flags = grouping_flag::stacking;
  Histogram_series g1 = series_of({}, series_flag::group), g2 = g1;
  g1.scaled_values = longs({5, 50});
  g2.scaled_values = longs({30, 10});
  g1.values = g1.scaled_values;
  g2.values = g2.scaled_values;
  stacked.series = {series_of(longs({1, 1})), g1, g2};
  // 80 is 50 + 30, the maximum of each group wherever it occurs; the largest sum within one period
  // would be 10 + 50 = 60. The minima 5 and 10 give -15, and the series outside the groups adds
  // nothing.
  EXPECT_EQ(stacked.axis_max_raw(false).to_long(), 80);
  EXPECT_EQ(stacked.axis_min_raw().to_long(), -15);

  // grouping 2 reads the scaled totals of the group series only
  Cost_histogram_data grouped;
  grouped.grouping_flags = grouping_flag::grouping_2;
  Histogram_series add = series_of({}, series_flag::group), sub = add;
  // The zeros in values and the 999 in the ungrouped series are decoys: reading either of them
  // would change the expected 120 and -80.
  add.values = longs({0, 0});
  add.scaled_values = longs({120, 40});
  sub.values = longs({0, 0});
  sub.scaled_values = longs({-80, -10});
  grouped.series = {series_of(longs({999, 999})), add, sub};
  EXPECT_EQ(grouped.axis_max_raw(false).to_long(), 120);
  EXPECT_EQ(grouped.axis_min_raw().to_long(), -80);

  // grouping 1 with a smallest scaled total of 3: the bottom is -5
  Cost_histogram_data one;
  one.grouping_flags = grouping_flag::grouping_1;
  one.set_grid_lines(5);
  Histogram_series total = series_of({}, series_flag::group);
  total.values = longs({3, 8});
  total.scaled_values = longs({3, 8});
  one.series = {series_of(longs({3, 8})), total};
  EXPECT_DOUBLE_EQ(number(one.axis_bottom()), -5);
  // The same series without grouping keep their bottom on the zero line, so the -5 above comes
  // from the grouping flag and not from the data.
  one.grouping_flags = 0;
  EXPECT_DOUBLE_EQ(number(one.axis_bottom()), 0);
}

// 120.4 becomes 121 and -20.4 becomes -21, each away from zero so that the custom range stays
// covered. Neither is a multiple of the five grid lines' step, and the series values 1 and 2 have
// no influence.
TEST(HistogramAxis, CustomAxisIsOnlyRoundedToWholeNumbers) {
  Cost_histogram_data d;
  d.flags = cost_flag::custom_axis;
  d.set_grid_lines(5);
  d.custom_max = variant(120.4);
  d.custom_min = variant(-20.4);
  d.series = {series_of(longs({1, 2}))};
  EXPECT_DOUBLE_EQ(number(d.axis_top()), 121);
  EXPECT_DOUBLE_EQ(number(d.axis_bottom()), -21);
}

// Texts can be ordered among themselves, so an extreme exists, but it cannot be rounded to a grid
// step and that raises error 50.
TEST(HistogramAxis, ExtremesOfTexts) {
  Cost_histogram_data d;
  d.series = {series_of({variant("b"), variant("d"), variant("a")})};
  EXPECT_EQ(d.max_value(true).to_string().str(), "d");
  EXPECT_EQ(d.min_value().to_string().str(), "a");
  EXPECT_EQ(variant_error_code([&] { (void)d.round_axis_top(d.max_value(true)); }), 50);
  // a text among numbers after a number was taken
  Cost_histogram_data mixed;
  // The order matters: the number comes first and becomes the candidate that the text is then
  // compared with.
  mixed.series = {series_of({variant(1), variant("x")})};
  EXPECT_EQ(variant_error_code([&] { (void)mixed.max_value(true); }), 50);
  // a date against an integer
  Cost_histogram_data dated;
  dated.series = {series_of({variant(1), variant(vq_date(2026, 1, 1))})};
  EXPECT_EQ(variant_error_code([&] { (void)dated.max_value(true); }), 50);
}

TEST(HistogramAxis, NullAndEmptyCandidates) {
  variant null_value(100);
  // The variant still holds 100 under its null flag. If the flag were not looked at, 100 would win
  // as the maximum instead of 2.
  null_value.SetFlag(variant::null_flag, true);
  Cost_histogram_data d;
  d.series = {series_of({variant(2), null_value, variant(), variant(-1)})};
  EXPECT_EQ(d.max_value(true).to_long(), 2);
  EXPECT_EQ(d.min_value().to_long(), -1);
  Cost_histogram_data none;
  EXPECT_EQ(none.max_value(true).to_long(), 0);
  EXPECT_EQ(none.axis_max_raw(true).to_long(), 0);
}

// The scale is the summary maximum over the main maximum, 1000 / 250 = 4, with a lower limit of 1:
// 100 / 250 = 0.4 is raised to 1. The result is both returned and stored in summary_scale, and the
// two must agree.
TEST(HistogramSummaryScale, Cases) {
  struct Case {
    const char* name;
    std::int32_t flags;
    double custom_max, custom_summary_max;
    double want;
  } cases[] = {
      {"summary 1000 over main 250", cost_flag::custom_axis | cost_flag::custom_summary_axis, 250, 1000, 4},
      {"never below 1", cost_flag::custom_axis | cost_flag::custom_summary_axis, 250, 100, 1},
  };
  for (const Case& c : cases) {
    Cost_histogram_data d;
    d.flags = c.flags;
    d.custom_max = variant(c.custom_max);
    d.custom_summary_max = variant(c.custom_summary_max);
    d.series = {series_of(longs({1, 2})), series_of(longs({3, 4}), series_flag::summary_value)};
    EXPECT_DOUBLE_EQ(d.compute_summary_scale().GetDouble(), c.want) << c.name;
    EXPECT_DOUBLE_EQ(d.summary_scale.GetDouble(), c.want) << c.name;
  }
  // from the series: main top 10 (values 3 7 9), summary top 25 (raw 10): 2.5
  Cost_histogram_data d;
  d.set_grid_lines(5);
  d.series = {series_of(longs({3, 7, 9})), series_of(longs({3, 10, 10}), series_flag::summary_value)};
  EXPECT_DOUBLE_EQ(d.compute_summary_scale().GetDouble(), 2.5);
  // without values the scale is 1
  Cost_histogram_data empty;
  // Starts from a scale other than 1, so the expected 1.0 has to come from the computation and
  // cannot be a leftover.
  empty.summary_scale = vq_number(3.0);
  EXPECT_DOUBLE_EQ(empty.compute_summary_scale().GetDouble(), 1.0);
}

// Here the quotient is kept as it is: 100 over the rounded top 250 gives 0.4, where
// compute_summary_scale would stop at 1.
TEST(HistogramSummaryScale, CustomSummaryMaximumMayGoBelowOne) {
  Cost_histogram_data d;
  d.set_grid_lines(5);
  d.flags = cost_flag::custom_summary_axis;
  d.custom_summary_max = variant(100.0);
  d.series = {series_of(longs({150, 20}))};  // top 250
  d.apply_custom_summary_scale();
  EXPECT_DOUBLE_EQ(d.summary_scale.GetDouble(), 0.4);
  // with the custom axis on the scale is left
  d.flags |= cost_flag::custom_axis;
  // A value that the quotient would not produce, so an unwanted recomputation would show.
  d.summary_scale = vq_number(2.0);
  d.apply_custom_summary_scale();
  EXPECT_DOUBLE_EQ(d.summary_scale.GetDouble(), 2.0);
}

}  // namespace
