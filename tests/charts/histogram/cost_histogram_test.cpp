/*
 * Checks the stages that turn a presentation into a drawn cost histogram, each stage reading and
 * writing one Cost_histogram_data record. read_settings fills the record from settings and column
 * presets, the compute calls fetch period values from an accumulator and append group and balance
 * series, and the scale and length steps turn values into pixels. Lengths depend on the scale, so
 * compute_scale has to run first. Several tests call a stage twice on one record to show that the
 * earlier results are replaced. The last test goes through Cost_histogram::compute and swaps the
 * histogram tool held by the shared graphics manager.
 */
#include <gtest/gtest.h>

#include "charts/histogram/fake_accumulator.h"
#include "charts/histogram/histogram_objects.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/histogram_tool.h"
#include "platform/vudure/multi_layer.h"

using histogram_test::Fake_accumulator;
using histogram_test::ints;
using kernel::Time_loc_accumulation;

namespace {

// A preset whose second column has the given (set, id) -> text definitions.
kernel::Column_preset_definition preset_of(std::map<std::pair<int, int>, std::string> expressions) {
  kernel::Column_preset_definition p;
  // The first column stays empty because series come from the columns after it; the series test
  // shows that a preset with one column yields none.
  p.columns.resize(2);
  p.columns[1].expressions = std::move(expressions);
  return p;
}

// Turns the variants into plain integers, so that a whole series can be compared with one expected
// list.
std::vector<long> longs_of(const std::vector<variant>& values) {
  std::vector<long> out;
  for (const variant& v : values) out.push_back(v.to_long());
  return out;
}

// Each case feeds read_settings a few numbered settings and checks what they become or fall back
// to. In the flags case eleven ids are given, one of them with the text 0, and ten bits are
// expected.
TEST(CostHistogramSettings, Table) {
  struct Case {
    const char* name;
    // Setting id to its text. Widths and divisors are percentages, so 35 becomes 0.35 and 250
    // becomes 2.5; a grid line count below one is raised to 1. An id left out of the map exercises
    // the default, such as a bar width of 0.8.
    std::map<int, std::string> settings;
    std::function<void(const Cost_histogram_data&)> check;
  } cases[] = {
      {"bar width 35", {{24, "35"}}, [](const Cost_histogram_data& d) { EXPECT_DOUBLE_EQ(d.bar_width, 0.35); }},
      {"bar width absent", {}, [](const Cost_histogram_data& d) { EXPECT_DOUBLE_EQ(d.bar_width, 0.8); }},
      {"divisor 250", {{23, "250"}},
       [](const Cost_histogram_data& d) { EXPECT_DOUBLE_EQ(d.histogram_value_divisor().GetDouble(), 2.5); }},
      {"grid lines 0", {{25, "0"}}, [](const Cost_histogram_data& d) { EXPECT_EQ(d.grid_lines, 1); }},
      {"grid lines -4", {{25, "-4"}}, [](const Cost_histogram_data& d) { EXPECT_EQ(d.grid_lines, 1); }},
      {"second balance colour absent", {{34, "255"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.balance_second_color, 255); }},
      {"second balance colour given", {{34, "255"}, {95, "7"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.balance_second_color, 7); }},
      {"legend format absent", {{20, "#,##0"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.legend_format.str(), "#,##0"); }},
      {"legend format given", {{20, "#,##0"}, {102, "0"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.legend_format.str(), "0"); }},
      {"font absent", {},
       [](const Cost_histogram_data& d) {
         EXPECT_EQ(d.font_name.str(), "Arial");
         EXPECT_EQ(d.font_size, 8);
       }},
      {"custom range", {{29, "1"}, {30, "-20.456"}, {31, "120"}},
       [](const Cost_histogram_data& d) {
         // The whole flag word is compared, so this also proves that the bits set before the call
         // were cleared.
         EXPECT_EQ(d.flags, cost_flag::custom_axis);
         // The limit is rounded to two decimals: -20.456 becomes -20.46.
         EXPECT_DOUBLE_EQ(d.custom_min.GetNumber()->GetDouble(), -20.46);
         EXPECT_DOUBLE_EQ(d.custom_max.GetNumber()->GetDouble(), 120);
       }},
      {"flags", {{22, "1"}, {44, "1"}, {45, "0"}, {46, "2"}, {19, "1"}, {21, "1"}, {52, "1"}, {55, "1"}, {39, "1"}, {79, "1"}, {82, "1"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.flags, 0x20 | 0x2 | 0x80 | 0x10 | 0x100 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000); }},
      {"stacking and grouping 3", {{17, "1"}, {18, "3"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.grouping_flags, 0x1 | 0x8); }},
      {"grouping 2", {{18, "2"}}, [](const Cost_histogram_data& d) { EXPECT_EQ(d.grouping_flags, 0x4); }},
      {"orientation 1", {{16, "1"}},
       [](const Cost_histogram_data& d) { EXPECT_EQ(d.category_step, (Histogram_vector{0, 1})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel::General_spreadsheet_presentation_settings settings;
    settings.expressions = c.settings;
    Cost_histogram_data d;
    d.flags = 0x7FFF;  // rebuilt from scratch
    // All four grouping bits start set, so the grouping 2 case, which expects 0x4 alone, fails if
    // old bits are merely added to.
    d.grouping_flags = 0xF;
    Cost_histogram::read_settings(d, &settings, nullptr, 1);
    c.check(d);
    // read_settings also writes to the settings object it is given, and does so even for the cases
    // whose map is empty.
    EXPECT_EQ(*settings.get_expression_def(90), "1");  // the calendar mode is written
  }
}

// A series is made for each expression set whose id 14 has text. Set 1 has an empty one, so the
// sets 0 and 2 give two series, and a series' index is not its set number.
TEST(CostHistogramSettings, SeriesFromTheHistogramColumns) {
  kernel::Column_preset_definition preset = preset_of({
      {{0, 14}, "=sum self.Cost"}, {{0, 43}, "Costs"}, {{0, 32}, "1"}, {{0, 42}, "2"}, {{0, 33}, "1"},
      {{0, 35}, "1"}, {{0, 41}, "3"},
      {{1, 14}, ""},  // skipped
      {{2, 14}, "=sum self.Work"}, {{2, 46}, "1"}, {{2, 34}, "1"}, {{2, 73}, "5"},
  });
  Cost_histogram_data d;
  // Null settings are accepted: the series come from the preset alone.
  Cost_histogram::read_settings(d, nullptr, &preset, 0);
  ASSERT_EQ(d.series.size(), 2u);
  EXPECT_EQ(d.series[0].label.str(), "Costs");
  EXPECT_EQ(d.series[0].expression_set, 0);
  EXPECT_EQ(d.series[0].preset_column, 1);
  EXPECT_EQ(d.series[0].value_kind, 1);
  EXPECT_EQ(d.series[0].series_flags, series_flag::in_chart | series_flag::fill_under_line);
  EXPECT_EQ(d.series[0].line_width, 3);
  // A fill asked for by one series is also raised on the record as a whole, although no settings
  // were passed.
  EXPECT_TRUE(d.flags & cost_flag::fill_under_line);
  EXPECT_TRUE(d.is_group_used(2));
  EXPECT_FALSE(d.is_group_used(1));
  EXPECT_EQ(d.series[1].expression_set, 2);
  EXPECT_EQ(d.series[1].series_flags, series_flag::summary_value | series_flag::in_summary);
  // Set 2 gives no id 41, which gave the first series its width of 3, so the width falls back to
  // 1.
  EXPECT_EQ(d.series[1].line_width, 1);
  EXPECT_EQ(d.series[1].extra_flag, 1);

  // one column only, or no accumulator expression at all: no series
  kernel::Column_preset_definition one;
  one.columns.resize(1);
  one.columns[0].expressions[{0, 14}] = "=sum self.Cost";
  // The record still holds the two series read above, so an empty list here shows that reading
  // starts the list afresh.
  Cost_histogram::read_settings(d, nullptr, &one, 0);
  EXPECT_TRUE(d.series.empty());
  EXPECT_EQ(d.histogram_period_count(), 0);
  // A label without an accumulator expression is not enough to make a series.
  kernel::Column_preset_definition none = preset_of({{{0, 43}, "x"}, {{1, 14}, ""}});
  Cost_histogram::read_settings(d, nullptr, &none, 0);
  EXPECT_TRUE(d.series.empty());
}

struct Cost_values : ::testing::Test {
  Fake_accumulator acc;
  Cost_histogram_data data;
  // Four periods of seven days, starting at 46000, 46007, 46014 and 46021 and ending at 46028.
  void SetUp() override { acc.def.set_time_periods(46000, 7, 4); }
  // Registers the values with the accumulator and adds a matching series under the same set
  // number, which is how compute finds them. The returned reference points into data.series, so it
  // is valid only until the next series is added, whether by this method or by a compute call.
  Histogram_series& add_series(int set, std::int32_t flags, std::int32_t group, std::vector<kernel::Property_value> v) {
    acc.add(set, Time_loc_accumulation::spread, std::move(v));
    Histogram_series s;
    s.series_flags = flags;
    s.group_no = group;
    s.preset_column = 1;
    s.expression_set = set;
    s.value_kind = 1;
    // read_settings marks the groups in use while it reads; series built by hand need the mark set
    // here.
    data.mark_group_used(group);
    data.series.push_back(s);
    return data.series.back();
  }
};

// A summary_value series becomes a running total: 1, 1+2=3, 3+0=3, 3+3=6. An in_chart series keeps
// its value per period, and grouping 2 turns the sign of group 2.
TEST_F(Cost_values, CumulativeSeriesAndNegatedGroupTwo) {
  add_series(0, series_flag::summary_value, 0, ints({1, 2, 0, 3}));
  add_series(1, series_flag::in_chart, 2, ints({5, 5, 0, 1}));
  data.grouping_flags = grouping_flag::grouping_2;
  Cost_histogram::compute_by_time(data, acc);
  EXPECT_EQ(longs_of(data.series[0].values), (std::vector<long>{1, 3, 3, 6}));
  EXPECT_EQ(longs_of(data.series[1].values), (std::vector<long>{-5, -5, 0, -1}));
  // the two group series follow, the subtract group carrying the negated values
  ASSERT_EQ(data.series.size(), 4u);
  EXPECT_EQ(data.series[2].series_flags, series_flag::group);
  EXPECT_EQ(longs_of(data.series[3].values), (std::vector<long>{-5, -5, 0, -1}));
  EXPECT_EQ(data.histogram_period_count(), 4);
}

TEST_F(Cost_values, EmptyPeriodsReadZeroAndWithoutGroupingNothingIsNegated) {
  std::vector<kernel::Property_value> v = ints({5});
  // The second period has an empty value and the last two have none at all; both kinds must read
  // as 0.
  v.emplace_back();
  add_series(0, series_flag::in_chart, 2, v);
  // grouping_flags is still zero here, so the group 2 value stays 5 and does not become -5.
  Cost_histogram::compute_by_time(data, acc);
  EXPECT_EQ(longs_of(data.series[0].values), (std::vector<long>{5, 0, 0, 0}));
}

TEST_F(Cost_values, GroupTotalsAndScaledCumulativeValues) {
  add_series(0, series_flag::in_chart, 1, ints({10, 20, 30, 40}));
  add_series(1, series_flag::summary_value, 1, ints({100, 100, 100, 100}));  // 100 200 300 400
  add_series(2, series_flag::in_chart, 2, ints({1, 2, 3, 4}));
  // This flag is what adds in_summary to the group series; in the cumulative test above, which
  // leaves it out, they carry the group flag alone.
  data.flags = cost_flag::group_summary;
  data.set_grid_lines(5);
  data.add_group_label = vq_string("Plus");
  data.legend_text_color = 0x123456;
  Cost_histogram::compute_by_time(data, acc);
  ASSERT_EQ(data.series.size(), 5u);
  const Histogram_series& add = data.series[3];
  const Histogram_series& sub = data.series[4];
  EXPECT_EQ(add.label.str(), "Plus");
  EXPECT_EQ(add.value_color, 0x123456);
  EXPECT_EQ(add.series_flags, series_flag::group | series_flag::in_summary);
  // The total adds the plain values to the running ones: 10+100=110 in the first period,
  // 40+400=440 in the last.
  EXPECT_EQ(longs_of(add.values), (std::vector<long>{110, 220, 330, 440}));
  EXPECT_EQ(longs_of(sub.values), (std::vector<long>{1, 2, 3, 4}));
  // main top 50 (raw 40), summary top 500 (raw 400): scale 10
  const double scale = data.summary_scale.GetDouble();
  EXPECT_DOUBLE_EQ(scale, 10.0);
  // For drawing, the cumulative part is divided by the scale before it is added: 10+100/10=20 in
  // the first period and 40+400/10=80 in the last.
  const double want[] = {10 + 10, 20 + 20, 30 + 30, 40 + 40};
  for (int p = 0; p < 4; ++p) EXPECT_DOUBLE_EQ(add.scaled_values[p].to_double(), want[p]) << p;
  // the ordinary series are not scaled
  EXPECT_EQ(longs_of(sub.scaled_values), (std::vector<long>{1, 2, 3, 4}));
}

// A balance is group 1 less group 2, worked out separately for bars and lines. The bars give
// 10-1=9 up to 40-4=36; the line has no group 2 partner and stays at 7.
TEST_F(Cost_values, BalanceSeriesOfGroupingThree) {
  add_series(0, series_flag::in_chart, 1, ints({10, 20, 30, 40}));
  add_series(1, series_flag::in_chart, 2, ints({1, 2, 3, 4}));
  // Holding this reference is fine because no series is added between here and the last write
  // through it.
  Histogram_series& line = add_series(2, series_flag::in_chart, 1, ints({7, 7, 7, 7}));
  line.value_kind = 2;
  line.value_color = 99;
  data.grouping_flags = grouping_flag::grouping_3;
  data.balance_bar_label = vq_string("Bar balance");
  data.balance_second_color = 5;
  Cost_histogram::compute_by_time(data, acc);
  // three expression series, two group series, then bar and line balances
  ASSERT_EQ(data.series.size(), 7u);
  const Histogram_series& bar = data.series[5];
  const Histogram_series& bal_line = data.series[6];
  EXPECT_EQ(bar.label.str(), "Bar balance");
  EXPECT_EQ(bar.series_flags, 0x11);
  EXPECT_EQ(bar.second_color, 5);
  EXPECT_EQ(longs_of(bar.values), (std::vector<long>{9, 18, 27, 36}));
  EXPECT_EQ(bal_line.value_kind, 2);
  // The line balance takes its colour from the line series it was built from, not from the balance
  // settings.
  EXPECT_EQ(bal_line.value_color, 99);
  EXPECT_EQ(longs_of(bal_line.values), (std::vector<long>{7, 7, 7, 7}));
  EXPECT_EQ(data.group_count, 2);
  // with grouping 3 the group series are not shown in the summary
  EXPECT_EQ(data.series[3].series_flags, series_flag::group);
}

TEST_F(Cost_values, PeriodIndexTakesTheLargestOverlappingValue) {
  // The number returned by add is the key under which the accumulator looks up the period index.
  const int n = acc.add(0, Time_loc_accumulation::period_index);
  auto index = std::make_shared<kernel::Acc_period_index>();
  // two overlapping periods: after merging 46000-46005 is 2, 46005-46010 is 5, 46010-46015 is 3
  index->add_period(46000, 46010, kernel::Property_value(2.0));
  index->add_period(46005, 46015, kernel::Property_value(3.0));
  acc.indexes[n] = index;
  Histogram_series s;
  s.preset_column = 1;
  data.series.push_back(s);
  Cost_histogram::compute_by_time(data, acc);
  // fixed periods 46000-46007, -46014, -46021, -46028
  EXPECT_EQ(longs_of(data.series[0].values), (std::vector<long>{5, 5, 3, 0}));
  EXPECT_EQ(data.series[0].values[0].GetTypeCode(), unsigned{variant::vt_number});
  EXPECT_EQ(index->size(), 2u);  // the kernel's index is left as it is

  // without an index: one period of 0 over the range
  acc.indexes.clear();
  // Computing again on the same record replaces the values 5, 5, 3, 0 from the first run.
  Cost_histogram::compute_by_time(data, acc);
  EXPECT_EQ(longs_of(data.series[0].values), (std::vector<long>{0, 0, 0, 0}));
}

TEST_F(Cost_values, ReportDatePeriod) {
  add_series(0, series_flag::summary_value | series_flag::not_after_report_date, 0, ints({1, 1, 1, 1}));
  acc.def.set_report_date(46010);  // period starts 46000, 46007, 46014: the third is later
  Cost_histogram::compute_by_time(data, acc);
  // The result is a zero-based index: the period starting at 46007 is the last one to begin by
  // 46010.
  EXPECT_EQ(data.series[0].report_date_period, 1);
}

TEST_F(Cost_values, ByLocation) {
  acc.def.set_location_periods(0, 100, 3);
  add_series(0, series_flag::summary_value, 0, ints({4, 5, 6}));
  Cost_histogram::compute_by_location(data, acc);
  // Three running totals, 4, 4+5=9 and 9+6=15: the count follows the location periods, not the
  // four time periods from SetUp.
  EXPECT_EQ(longs_of(data.series[0].values), (std::vector<long>{4, 9, 15}));
}

TEST(CostHistogramScale, CustomAxisPutsTheZeroLineOutsideThePlot) {
  Cost_histogram_data d;
  d.set_orientation(0);
  d.flags = cost_flag::custom_axis;
  d.set_grid_lines(5);
  d.custom_max = variant(120.0);
  d.custom_min = variant(20.0);
  d.plot_rect = {0, 0, 300, 200};
  Histogram_series s;
  s.values = {variant(50), variant(100)};
  s.series_flags = series_flag::in_chart;
  d.series.push_back(s);
  Cost_histogram::compute_scale(d);
  // The axis runs from 20 to 120 over 200 pixels, so one pixel is worth 0.5. Zero lies 20/0.5=40
  // pixels below the plot, and five grid lines are 100/5=20 apart in value, or 40 pixels.
  EXPECT_DOUBLE_EQ(d.value_per_pixel, 0.5);
  EXPECT_EQ(d.baseline_offset, -40);
  EXPECT_DOUBLE_EQ(d.value_per_grid_line.to_double(), 20.0);
  EXPECT_EQ(d.grid_step_pixels, 40);
  Cost_histogram::compute_lengths(d);
  // Lengths are measured from the zero line, not from the plot's edge: the value 100 is 200 long
  // and ends at -40+200=160 inside the plot.
  EXPECT_EQ(d.series[0].lengths, (std::vector<std::int32_t>{100, 200}));
  // no plot: nothing is scaled
  d.plot_rect = {};
  // An empty plot must also clear the 0.5 left by the previous call.
  Cost_histogram::compute_scale(d);
  EXPECT_DOUBLE_EQ(d.value_per_pixel, 0);
}

// Values all below zero hang from the zero line at the top of the plot, and
// reach no further than its bottom; values all above zero stand on its bottom.
TEST(CostHistogramScale, OneSidedValuesLieInsideThePlot) {
  struct Case {
    const char* what;
    std::vector<int> values;
    std::int32_t baseline;
    // Signed pixels from the baseline. With five grid lines both cases get a range of 50 over 200
    // pixels, or 0.25 a pixel: -45 gives -180, hanging from 200 down to 20, and 37 gives 148,
    // standing on 0.
    std::vector<std::int32_t> lengths;
  } cases[] = {
      {"below zero", {-37, -45}, 200, {-148, -180}},
      {"above zero", {37, 3}, 0, {148, 12}},
  };
  for (const Case& c : cases) {
    Cost_histogram_data d;
    d.set_orientation(0);
    d.set_grid_lines(5);
    d.plot_rect = {0, 0, 300, 200};
    Histogram_series s;
    for (const int v : c.values) s.values.emplace_back(v);
    s.series_flags = series_flag::in_chart;
    d.series.push_back(s);
    Cost_histogram::compute_scale(d);
    Cost_histogram::compute_lengths(d);
    EXPECT_EQ(d.baseline_offset, c.baseline) << c.what;
    EXPECT_EQ(d.series[0].lengths, c.lengths) << c.what;
    for (const std::int32_t l : d.series[0].lengths) {
      // from the baseline, within the plot's height
      EXPECT_GE(d.baseline_offset + l, 0) << c.what;
      EXPECT_LE(d.baseline_offset + l, 200) << c.what;
    }
  }
}

TEST(CostHistogramScale, PeriodWidthsFromTheCalcObject) {
  // Declared before the calc object that keeps a pointer to it, so it is destroyed after it.
  CMultiLayerCalcManager manager;
  vq_date origin;
  ASSERT_TRUE(vq_date_from_serial(46000, origin));
  manager.set_time_axis(origin, 1.0 / 1440 * 10, true);  // 10 units a day
  CMultiLayerCalcObject calc(calc_layer::time_location);
  calc.SetCalcManager(&manager);
  kernel::Data_accumulator_definition def;
  // The periods begin one day after the axis origin, which puts the first at 10 units; seven days
  // at 10 units make each 70 wide.
  def.set_time_periods(46001, 7, 3);
  Cost_histogram_data d;
  d.set_orientation(0);
  Cost_histogram::place_periods(d, &def, &calc, true, false);
  EXPECT_EQ(d.period_widths, (std::vector<std::int32_t>{70, 70, 70}));
  EXPECT_EQ(d.first_period_pos, 10);
  // without a calc object no widths
  Cost_histogram::place_periods(d, &def, nullptr, true, false);
  EXPECT_TRUE(d.period_widths.empty());
}

}  // namespace

namespace {

// The registered histogram tool for one test: series of the given lengths.
struct Series_tool final : Histogram_tool {
  // One entry per series to supply, giving its number of values.
  std::vector<std::size_t> lengths;
  // Counts the requests, so a test can tell a tool that was not asked from one whose series were
  // turned down.
  int calls = 0;
  void fill_series(Cost_histogram_data& record) override {
    ++calls;
    for (std::size_t n : lengths) {
      Histogram_series s;
      s.init();
      s.value_kind = 1;
      // This colour marks the series as the tool's; the test below recognises them by it.
      s.value_color = 0x102030;
      // Values count up from 1, so a series of four reads 1, 2, 3, 4.
      for (std::size_t p = 0; p < n; ++p) s.values.push_back(variant(static_cast<long>(p + 1)));
      record.series.push_back(std::move(s));
    }
  }
};

// Puts a tool in the shared graphics manager for the length of a scope and restores the previous
// one on leaving it, also when a failed assertion ends the test early.
struct Registered_tool {
  explicit Registered_tool(Histogram_tool* tool)
      : manager(Graph_resources::get_instance().GetGraphicsManager()), before(manager.get_histogram_tool(0)) {
    manager.set_histogram_tool(tool);
  }
  ~Registered_tool() { manager.set_histogram_tool(before); }
  // Has to stay declared ahead of before, whose initialiser calls it; members are initialised in
  // the order of their declaration.
  CGraphicsManager& manager;
  Histogram_tool* before;
};

}  // namespace

// A cost histogram whose presentation names no series takes the histogram
// tool's (the series of the presentation the user works in), those that run
// over its own periods only; one that names series never asks the tool, and
// a histogram by location takes none.
TEST(CostHistogramToolSeries, AHistogramWithoutSeriesOfItsOwnTakesTheToolsThatFitItsPeriods) {
  struct Case {
    const char* what;
    std::vector<std::size_t> given;
    bool own_series;
    // 0 lays the histogram out by time, 2 by location.
    std::int32_t mode;
    int calls;
    // How many of the tool's series end up in the histogram; those whose value count differs from
    // its four periods are dropped.
    std::size_t taken;
  } const cases[] = {
      {"two series of its four periods", {4, 4}, false, 0, 1, 2},
      {"one of three periods among them", {4, 3}, false, 0, 1, 1},
      {"none of its periods", {5}, false, 0, 1, 0},
      {"the tool gives none", {}, false, 0, 1, 0},
      {"series of its own", {4}, true, 0, 0, 0},
      {"by location", {4}, false, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Series_tool tool;
    tool.lengths = c.given;
    // Declared after the tool, so it is destroyed first and the manager is not left pointing at a
    // tool that is gone.
    const Registered_tool registered(&tool);
    Fake_accumulator acc;
    acc.def.set_time_periods(46000, 7, 4);
    // The accumulator holds 7s, so a series reading 1, 2, 3, 4 can only have come from the tool.
    acc.add(0, Time_loc_accumulation::spread, ints({7, 7, 7, 7}));
    kernel::Column_preset_definition own = preset_of({{{0, 14}, "=sum self.Cost"}});
    Cost_histogram histogram;
    Histogram_compute_context ctx;
    ctx.dirty = 0x11;  // the values only
    ctx.mode = c.mode;
    histogram.compute({0, 0, 400, 200}, nullptr, ctx, nullptr, c.own_series ? &own : nullptr, &acc);
    EXPECT_EQ(tool.calls, c.calls);
    const Cost_histogram_data& d = histogram.data();
    std::size_t taken = 0;
    for (const Histogram_series& s : d.series) {
      if (s.value_color != 0x102030) continue;
      ++taken;
      // The tool's values arrive as given: they are neither accumulated nor fetched again from the
      // accumulator.
      EXPECT_EQ(longs_of(s.values), (std::vector<long>{1, 2, 3, 4}));
    }
    EXPECT_EQ(taken, c.taken);
    if (!c.own_series && c.mode == 0) {
      EXPECT_EQ(d.series.size(), c.taken) << "nothing else beside the tool's";
    }
  }
}
