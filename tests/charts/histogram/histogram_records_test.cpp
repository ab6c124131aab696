/*
 * Checks the records that the histograms are computed into, and the interval sets that map a level
 * to a colour, without any canvas. The layout part covers the axis vectors; the cost and resource
 * parts cover defaults, counters that are derived from the stored vectors, and the emptying of
 * records. Reading an interval set from text is checked for good and bad input and by a round trip
 * through the writer. The tests build their own records and share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include "charts/histogram/histogram_records.h"
#include "platform/kernel/presentation/histogram_intervals.h"

namespace {

// Orientations 2 and 4 reverse the category direction of 1 and 0, while the value vector stays the
// same within each pair.
TEST(HistogramLayout, OrientationSetsTheAxisVectors) {
  struct Case {
    std::int32_t orientation;
    Histogram_vector category, value;
  } cases[] = {
      {0, {1, 0}, {0, 1}},
      {1, {0, 1}, {1, 0}},
      {2, {0, -1}, {1, 0}},
      {4, {-1, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    Histogram_layout l;
    l.set_orientation(c.orientation);
    EXPECT_EQ(l.orientation, c.orientation);
    EXPECT_EQ(l.category_step, c.category) << c.orientation;
    EXPECT_EQ(l.value_step, c.value) << c.orientation;
  }
  // another kind is stored and the vectors stay
  Histogram_layout l;
  // Orientation 2 comes first because its category vector {0, -1} belongs to no other case, so
  // vectors that were reset by the unknown kind 3 would be noticed.
  l.set_orientation(2);
  l.set_orientation(3);
  EXPECT_EQ(l.orientation, 3);
  EXPECT_EQ(l.category_step, (Histogram_vector{0, -1}));
  EXPECT_EQ(l.value_step, (Histogram_vector{1, 0}));
}

// Values that make no sense read as 1: a count of 0 or -3 grid lines, and a summary scale of 0.
// The scale is written straight into the field, so it is the getter that has to replace the zero.
TEST(CostHistogramData, DefaultsAndAccessors) {
  Cost_histogram_data d;
  EXPECT_EQ(d.font_name.str(), "Arial");
  EXPECT_EQ(d.font_size, 8);
  EXPECT_EQ(d.grid_lines, 1);
  EXPECT_DOUBLE_EQ(d.bar_width, 0.8);
  EXPECT_DOUBLE_EQ(d.summary_scale.GetDouble(), 1.0);
  EXPECT_EQ(d.group_count, 1);
  for (const int n : {0, -3}) {
    d.set_grid_lines(n);
    EXPECT_EQ(d.get_grid_lines(), 1) << n;
  }
  d.set_grid_lines(7);
  EXPECT_EQ(d.get_grid_lines(), 7);
  d.summary_scale = vq_number(0.0);
  EXPECT_DOUBLE_EQ(d.get_summary_scale().GetDouble(), 1.0);
}

TEST(CostHistogramData, GroupMarksOnlyForGroupsOneAndTwo) {
  struct Case {
    std::int32_t group;
    bool one, two;
  } cases[] = {{0, false, false}, {-1, false, false}, {3, false, false}, {1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    Cost_histogram_data d;
    d.mark_group_used(c.group);
    EXPECT_EQ(d.is_group_used(1), c.one) << c.group;
    EXPECT_EQ(d.is_group_used(2), c.two) << c.group;
    // Asks for the very number that was marked: 0, -1 and 3 must read as unused, while 1 and 2 are
    // excluded because the two lines above check them.
    EXPECT_FALSE(d.is_group_used(c.group) && c.group != 1 && c.group != 2);
  }
  Cost_histogram_data d;
  d.mark_group_used(1);
  d.clear_group_marks();
  EXPECT_FALSE(d.is_group_used(1));
}

// An empty record answers 0 to each counter. Afterwards the period count is 3, from the values of
// the series, although just two widths are stored; period 2 therefore exists but has the width 0,
// like an index out of range.
TEST(CostHistogramData, CountersFollowTheSeries) {
  Cost_histogram_data d;
  EXPECT_EQ(d.series_count(), 0);
  EXPECT_EQ(d.histogram_period_count(), 0);
  EXPECT_EQ(d.bar_series_count(), 0);
  EXPECT_EQ(d.summary_series_count(), 0);
  EXPECT_EQ(d.period_width(0), 0);

  Histogram_series bars;
  bars.value_kind = 1;
  bars.values = {variant(1), variant(2), variant(3)};
  Histogram_series line;
  line.value_kind = 2;
  line.series_flags = series_flag::in_chart;
  line.values = bars.values;
  d.series = {bars, line};
  d.period_widths = {10, 20};
  EXPECT_EQ(d.series_count(), 2);
  EXPECT_EQ(d.histogram_period_count(), 3);
  EXPECT_EQ(d.bar_series_count(), 1);
  EXPECT_EQ(d.summary_series_count(), 1);
  const struct {
    std::int32_t i, want;
  } widths[] = {{-1, 0}, {0, 10}, {1, 20}, {2, 0}, {3, 0}};
  for (const auto& w : widths) EXPECT_EQ(d.period_width(w.i), w.want) << w.i;
}

// Emptying one record must not reach into another: the copy keeps its two values and its label
// after the source is cleared. The interval count of a resource record follows its rows, so one
// row with two bars counts as 1.
TEST(HistogramRecords, ClearAndDestroyEmptyEverything) {
  Cost_histogram_data d;
  Histogram_series s;
  s.label = vq_string("Costs");
  s.values = {variant("a"), variant(2.5)};
  s.scaled_values = {variant(1)};
  s.lengths = {4};
  d.series.push_back(s);
  d.name = vq_string("n");
  d.custom_max = variant(3);
  d.period_widths = {1};
  // a copy is independent of its source
  Histogram_series copy;
  copy.assign(s);
  s.clear();
  EXPECT_TRUE(s.values.empty() && s.scaled_values.empty() && s.lengths.empty());
  EXPECT_TRUE(s.label.IsNull());
  EXPECT_EQ(copy.values.size(), 2u);
  EXPECT_EQ(copy.label.str(), "Costs");

  d.destroy();
  EXPECT_TRUE(d.series.empty());
  EXPECT_TRUE(d.name.IsNull());
  EXPECT_FALSE(d.custom_max.HasMemory());
  EXPECT_TRUE(d.period_widths.empty());

  Resource_histogram_data r;
  Resource_histogram_row row;
  row.label = vq_string("Crew");
  Resource_histogram_bar bar;
  bar.text = vq_string("2");
  row.bars = {bar, bar};
  r.rows.push_back(row);
  EXPECT_EQ(r.histogram_interval_count(), 1);
  r.rows[0].clear();
  EXPECT_TRUE(r.rows[0].bars.empty());
  EXPECT_TRUE(r.rows[0].label.IsNull());
  r.destroy();
  EXPECT_EQ(r.histogram_interval_count(), 0);
  // The row received copies of this bar, so it still has its own text after the rows are gone.
  histogram_string_release(bar);
  EXPECT_TRUE(bar.text.IsNull());
}

// Each entry is a threshold and a colour with 0x, separated by semicolons; the first number of the
// result is the entry's position. One semicolon at the end is allowed, an empty entry in the
// middle is not, and a colour above 0xFFFFFF is refused.
TEST(HistogramIntervals, StoredText) {
  using kernel::Histogram_interval;
  struct Case {
    const char* text;
    bool ok;
    std::vector<Histogram_interval> want;
  } cases[] = {
      {"", true, {}},
      {"0 0x0000FF", true, {{0, 0x0000FF, 0}}},
      {"0 0x0000FF; 2 0x00ff00;4 0xFF0000;", true, {{0, 0x0000FF, 0}, {1, 0x00FF00, 2}, {2, 0xFF0000, 4}}},
      {"-1 0x1", true, {{0, 0x1, -1}}},
      {"0", false, {}},
      {"0 FF", false, {}},
      {"x 0xFF", false, {}},
      {"0 0x1000000", false, {}},
      {"0 0xFF;; 1 0xFF", false, {}},
      {"0 0xGG", false, {}},
  };
  for (const Case& c : cases) {
    // The odd starting entry shows both outcomes: success replaces it, and failure leaves the
    // vector with its one element.
    std::vector<Histogram_interval> out = {{9, 9, 9}};
    EXPECT_EQ(kernel::parse_histogram_intervals(c.text, out), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(out, c.want) << c.text;
    else
      EXPECT_EQ(out.size(), 1u) << c.text;  // untouched
  }
  const auto set = kernel::iHistogram_interval_set::default_set();
  std::vector<Histogram_interval> back;
  ASSERT_TRUE(kernel::parse_histogram_intervals(kernel::histogram_intervals_text(set.intervals()), back));
  EXPECT_EQ(back, set.intervals());
}

// A threshold is the upper end of its interval: a level gets the first one that is not below it,
// so 1 goes to threshold 2 and 3 to 4. Levels above the last threshold, such as 9, stay in the
// last interval. An empty set has nothing to return and gives null.
TEST(HistogramIntervals, DefaultSetColoursLevels) {
  const auto set = kernel::iHistogram_interval_set::default_set();
  struct Case {
    std::int32_t level;
    std::uint32_t color;
    std::int32_t threshold;
  } cases[] = {{0, 0x0000FF, 0}, {1, 0x00FF00, 2}, {2, 0x00FF00, 2}, {3, 0xFF0000, 4}, {5, 0xFF00FF, 6}, {9, 0xFF00FF, 6}};
  for (const Case& c : cases) {
    const kernel::Histogram_interval* i = set.find(c.level);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->color, c.color) << c.level;
    EXPECT_EQ(i->threshold, c.threshold) << c.level;
  }
  EXPECT_EQ(kernel::iHistogram_interval_set().find(1), nullptr);
}

}  // namespace
