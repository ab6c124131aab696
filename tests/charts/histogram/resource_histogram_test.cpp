/*
 * Checks the way from an accumulator's values to the coloured bars of a resource histogram. A load
 * is divided by the row's factor to a level, the level picks an interval, and neighbouring periods
 * of one interval become one bar whose value is the interval's threshold. The row tests feed a
 * fake accumulator into the computation by time or by location and compare the bars left in the
 * data. The two number conversions, the merging of bars and the reading of rows from column
 * settings are also tested directly.
 */
#include <gtest/gtest.h>

#include "charts/histogram/fake_accumulator.h"
#include "charts/histogram/histogram_frame.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/vudure/multi_layer.h"
#include "support/variant_error_code.h"

using histogram_test::Fake_accumulator;
using histogram_test::ints;
using histogram_test::numbers;
using kernel::Time_loc_accumulation;

namespace {

using kavra_test::variant_error_code;

// The periods are set up as serial numbers while the bars keep dates, so the dates are turned back
// into serials for comparing.
double serial_of(const vq_date& d) { return vq_date_to_serial(d); }

// The part of a time bar that the tests compare as a whole. Caption and positions are left out and
// checked separately where they matter.
struct Bar {
  std::int32_t value;
  std::uint32_t color;
  double start, end;
  friend bool operator==(const Bar&, const Bar&) = default;
};
// gtest uses this to print the bars when a comparison fails. std::hex stays set on a stream, so
// std::dec puts it back before anything else is written.
std::ostream& operator<<(std::ostream& os, const Bar& b) {
  return os << "{" << b.value << " " << std::hex << b.color << std::dec << " " << b.start << "-" << b.end << "}";
}
std::vector<Bar> bars_of(const Resource_histogram_row& row) {
  std::vector<Bar> out;
  for (const auto& b : row.bars) out.push_back({b.value, b.color, serial_of(b.start), serial_of(b.end)});
  return out;
}

// Whole loads divide as integers, so 12 / 8 gives 1, while 20.0 / 8 keeps its fraction as 2.5. A
// load other than zero gives at least level 1: 4 / 8 would be 0 and -3 / 2 would be -1, yet both
// give 1. Zero and an empty value stay 0.
TEST(ResourceLevel, LoadDividedByTheFactor) {
  struct Case {
    variant load;
    std::int32_t factor;
    double level;
  } cases[] = {
      {variant(0), 8, 0}, {variant(4), 8, 1},   {variant(8), 8, 1},     {variant(12), 8, 1}, {variant(16), 8, 2},
      {variant(), 8, 0},  {variant(0.5), 1, 1}, {variant(2.2), 1, 2.2}, {variant(-3), 2, 1}, {variant(20.0), 8, 2.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(histogram_load_to_level(c.load, c.factor).to_double(), c.level)
        << c.load.to_double() << "/" << c.factor;
  // integers stay integers
  EXPECT_EQ(histogram_load_to_level(variant(12), 8).GetTypeCode(), unsigned{variant::vt_long});
  // A zero factor raises its own error code. Text and dates share another, and even "5" is refused
  // here, although the whole number reading below does take numbers from text.
  EXPECT_EQ(variant_error_code([] { (void)histogram_load_to_level(variant(5), 0); }), 52);
  EXPECT_EQ(variant_error_code([] { (void)histogram_load_to_level(variant("5"), 1); }), 50);
  EXPECT_EQ(variant_error_code([] { (void)histogram_load_to_level(variant(vq_date(2026, 1, 1)), 1); }), 50);
}

// This reading gives a number in each of these cases instead of an error. Text counts up to its
// first character that is no digit, a fraction is cut off, a reference is followed to its
// variable, and a date gives 0 where a time span gives its number.
TEST(ResourceLevel, WholeNumberReading) {
  std::int32_t word = 17;
  struct Case {
    variant value;
    std::int32_t want;
  } cases[] = {
      {variant(), 0},
      {variant(42), 42},
      {variant(true), 1},
      {variant(" 12 apples"), 12},
      {variant("none"), 0},
      {variant(7.9), 7},
      {variant::long_ref(&word), 17},
      {variant(date_time_span(90)), 90},
      {variant(vq_date(2026, 1, 1)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(histogram_value_to_long(c.value), c.want);
}

struct Resource_rows : ::testing::Test {
  Fake_accumulator acc;
  Resource_histogram_data data;
  // Rows hold only a pointer to this set, so it belongs to the fixture and lives as long as the
  // rows do.
  kernel::iHistogram_interval_set defaults = kernel::iHistogram_interval_set::default_set();
  Histogram_compute_context ctx;
  void SetUp() override {
    // Four periods of one day, from 46000 to 46004. A test that needs other periods sets them
    // again before it computes.
    acc.def.set_time_periods(46000, 1, 4);
    // With this value the bars are computed but not placed; the tests about positions change it to
    // 0x3.
    ctx.dirty = 0x11;
  }
  // Adds an accumulator and a row tied to it by the same set number. The returned reference lets a
  // test adjust the row before computing; use it at once, since adding another row may move the
  // rows.
  Resource_histogram_row& add_row(int set, Time_loc_accumulation kind, std::vector<kernel::Property_value> values,
                                  std::int32_t factor = 1) {
    acc.add(set, kind, std::move(values));
    Resource_histogram_row row;
    row.expression_set = set;
    row.resource_factor = factor;
    row.intervals = &defaults;
    data.rows.push_back(row);
    return data.rows.back();
  }
};

TEST_F(Resource_rows, LevelsInTheSameIntervalFormOneBar) {
  add_row(0, Time_loc_accumulation::load, ints({1, 2, 1, 3}));
  Resource_histogram::compute_by_time(data, acc, ctx);
  // The levels 1, 2 and 1 all take the threshold 2, and 3 takes 4. A bar's value is therefore the
  // threshold and not the load.
  EXPECT_EQ(bars_of(data.rows[0]), (std::vector<Bar>{{2, 0x00FF00, 46000, 46003}, {4, 0xFF0000, 46003, 46004}}));
  EXPECT_EQ(data.rows[0].bars[0].text.str(), "1");  // the level of the bar's first period
}

TEST_F(Resource_rows, FactorAndColours) {
  acc.def.set_time_periods(46000, 1, 6);
  add_row(0, Time_loc_accumulation::load, ints({0, 8, 16, 24, 40, 72}), 8);
  Resource_histogram::compute_by_time(data, acc, ctx);
  // levels 0 1 2 3 5 9
  EXPECT_EQ(bars_of(data.rows[0]), (std::vector<Bar>{{0, 0x0000FF, 46000, 46001},
                                                     {2, 0x00FF00, 46001, 46003},
                                                     {4, 0xFF0000, 46003, 46004},
                                                     {6, 0xFF00FF, 46004, 46006}}));
}

// A null interval pointer leaves the row without bars, unlike an empty list, which is replaced by
// the default set.
TEST_F(Resource_rows, RowWithoutIntervalsGetsNoBars) {
  add_row(0, Time_loc_accumulation::load, ints({1, 1, 1, 1})).intervals = nullptr;
  Resource_histogram::compute_by_time(data, acc, ctx);
  EXPECT_TRUE(data.rows[0].bars.empty());
}

TEST_F(Resource_rows, EmptyIntervalListFallsBackToTheDefaultSet) {
  kernel::iHistogram_interval_set empty;
  add_row(0, Time_loc_accumulation::load, ints({3, 3, 1, 1})).intervals = &empty;
  Resource_histogram::compute_by_time(data, acc, ctx);
  // the first bar keeps colour 0 and its level; the later ones are coloured by the default set
  ASSERT_GE(data.rows[0].bars.size(), 2u);
  EXPECT_EQ(data.rows[0].bars[0].color, 0u);
  EXPECT_EQ(data.rows[0].bars[0].value, 3);
  EXPECT_EQ(data.rows[0].bars.back().color, 0x00FF00u);
  // Compared through the row's own pointer: after the computation the row itself leads to the
  // default intervals, not just its bars.
  EXPECT_EQ(data.rows[0].intervals->intervals(), defaults.intervals());
}

TEST_F(Resource_rows, PeriodIndexWithFixedPeriods) {
  // The accumulator's number is the key under which the fake finds the period index, so the index
  // is stored under it before computing.
  const int n = acc.add(0, Time_loc_accumulation::period_index);
  auto index = std::make_shared<kernel::Acc_period_index>();
  index->add_period(46000, 46002.5, kernel::Property_value(0.5));  // overlapping: merged first
  index->add_period(46002, 46004, kernel::Property_value(2.2));
  acc.indexes[n] = index;
  Resource_histogram_row row;
  row.intervals = &defaults;
  data.rows.push_back(row);
  Resource_histogram::compute_by_time(data, acc, ctx);
  // days: 0.5, 0.5, max(2.7, ...) = 2.7, 2.2; ceilings 1 1 3 3 -> thresholds 2 2 4 4
  EXPECT_EQ(bars_of(data.rows[0]), (std::vector<Bar>{{2, 0x00FF00, 46000, 46002}, {4, 0xFF0000, 46002, 46004}}));
  // The caption shows the level rounded up, 2.7 to 3, while the bar's value is the threshold 4.
  EXPECT_EQ(data.rows[0].bars[1].text.str(), "3");
}

TEST_F(Resource_rows, PeriodIndexOwnPeriodsWithoutFixedPeriods) {
  // With a count of 0 there are no fixed periods, and the bars follow the periods of the index
  // instead.
  acc.def.set_time_periods(46000, 1, 0);
  const int n = acc.add(0, Time_loc_accumulation::period_index);
  auto index = std::make_shared<kernel::Acc_period_index>();
  index->add_period(46000, 46001, kernel::Property_value(0.5));
  index->add_period(46003, 46006, kernel::Property_value(5.0));
  acc.indexes[n] = index;
  Resource_histogram_row row;
  row.intervals = &defaults;
  data.rows.push_back(row);
  Resource_histogram::compute_by_time(data, acc, ctx);
  ASSERT_EQ(data.rows[0].bars.size(), 2u);
  EXPECT_EQ(data.rows[0].bars[0].value, 2);
  EXPECT_EQ(serial_of(data.rows[0].bars[0].end), 46003);  // up to the next period's start
  EXPECT_EQ(data.rows[0].bars[1].value, 6);
}

TEST_F(Resource_rows, ByLocation) {
  // Four stretches of 50 from 100 on: 100 to 150, then up to 200, 250 and 300. The load 5 fills
  // the third alone and takes threshold 6.
  acc.def.set_location_periods(100, 50, 4);
  add_row(0, Time_loc_accumulation::load, numbers({1.2, 1.9, 5, 0}));
  Resource_histogram::compute_by_location(data, acc, ctx);
  ASSERT_EQ(data.rows[0].bars.size(), 3u);
  const auto& b = data.rows[0].bars;
  EXPECT_EQ(b[0].start_location, 100);
  EXPECT_EQ(b[0].end_location, 200);  // 1.2 and 1.9 both round up to 2
  EXPECT_EQ(b[0].value, 2);           // the first load's whole number, coloured
  EXPECT_EQ(b[1].value, 6);
  EXPECT_EQ(b[2].end_location, 300);
  EXPECT_EQ(b[2].value, 0);
}

// Bars join when their values are equal and one starts exactly where the other ends: 0-10 and
// 10-20 become 0-20, but 0-10 and 11-20 stay two. An empty bar such as 5-5 is dropped unless it is
// the first of the row.
TEST(ResourceMerge, RunsAndJoins) {
  const auto bar = [](std::int32_t value, std::int32_t from, std::int32_t to) {
    Resource_histogram_bar b;
    b.value = value;
    b.start_pos = from;
    b.end_pos = to;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<Resource_histogram_bar> bars;
    std::vector<std::pair<std::int32_t, std::int32_t>> want;
  } cases[] = {
      {"touching equal values join", {bar(2, 0, 10), bar(2, 10, 20), bar(4, 20, 30)}, {{0, 20}, {20, 30}}},
      {"a gap keeps them apart", {bar(2, 0, 10), bar(2, 11, 20)}, {{0, 10}, {11, 20}}},
      {"empty bars go, but the first", {bar(2, 5, 5), bar(4, 5, 5), bar(4, 5, 9)}, {{5, 5}, {5, 9}}},
      {"different values stay", {bar(2, 0, 10), bar(4, 10, 20)}, {{0, 10}, {10, 20}}},
  };
  for (const Case& c : cases) {
    Resource_histogram_row row;
    row.bars = c.bars;
    Resource_histogram::merge_bars(row);
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for (const auto& b : row.bars) got.emplace_back(b.start_pos, b.end_pos);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(Resource_rows, UnplacedBarsAreMergedByTheirDates) {
  // with no calc object every position is 0: the bars must not be lost
  add_row(0, Time_loc_accumulation::load, ints({1, 5, 5, 1}));
  // Asks for placed bars while the context has no calc object. Judged by positions, every bar
  // after the first would count as empty and be dropped.
  ctx.dirty = 0x3;
  Resource_histogram::compute_by_time(data, acc, ctx);
  EXPECT_EQ(bars_of(data.rows[0]),
            (std::vector<Bar>{{2, 0x00FF00, 46000, 46001}, {6, 0xFF00FF, 46001, 46003}, {2, 0x00FF00, 46003, 46004}}));
}

TEST_F(Resource_rows, BarsPlacedThroughTheCalcObject) {
  CMultiLayerCalcManager manager;
  vq_date origin;
  ASSERT_TRUE(vq_date_from_serial(46000, origin));
  // The scale is given per minute: 10 / 1440 makes a day of 1440 minutes 10 pixels wide. Two days
  // of one interval thus end at 20, and all four at 40.
  manager.set_time_axis(origin, 10.0 / 1440, true);
  CMultiLayerCalcObject calc(calc_layer::time_location);
  calc.SetCalcManager(&manager);
  ctx.calc = &calc;
  ctx.dirty = 0x3;
  data.set_orientation(0);
  add_row(0, Time_loc_accumulation::load, ints({1, 1, 5, 5}));
  Resource_histogram::compute_by_time(data, acc, ctx);
  ASSERT_EQ(data.rows[0].bars.size(), 2u);
  EXPECT_EQ(data.rows[0].bars[0].start_pos, 0);
  EXPECT_EQ(data.rows[0].bars[0].end_pos, 20);
  EXPECT_EQ(data.rows[0].bars[1].start_pos, 20);
  EXPECT_EQ(data.rows[0].bars[1].end_pos, 40);
  // values only: nothing is placed
  ctx.dirty = 0x11;
  // Computing again replaces the placed bars, so the end at 40 from the first run does not linger.
  Resource_histogram::compute_by_time(data, acc, ctx);
  EXPECT_EQ(data.rows[0].bars[1].end_pos, 0);
}

TEST(ResourceSettings, RowsFromTheHistogramColumns) {
  // The expressions are keyed by set number and expression number. Set 0 gives a full row, in
  // which the factor "0" becomes 1. Set 1 has an empty load and gives no row, so set 2 becomes the
  // second row; it has neither label nor intervals and gets the error label and a null pointer.
  kernel::Column_preset_definition preset;
  preset.columns.resize(2);
  preset.columns[1].expressions = {
      {{0, 14}, "=load self.Crew"},
      {{0, 43}, "Crew"},
      {{0, 45}, "0 0x0000FF; 3 0x00FF00"},
      {{0, 48}, "0"},
      {{1, 14}, ""},
      {{2, 14}, "=load self.Cranes"},
      {{2, 48}, "4"},
  };
  kernel::General_spreadsheet_presentation_settings settings;
  settings.expressions = {{24, "35"}, {91, "1"}, {44, "1"}, {114, "7"}, {92, ""}};
  Resource_histogram_data d;
  Resource_histogram::read_settings(d, &settings, &preset, 1);
  EXPECT_DOUBLE_EQ(d.bar_width, 0.35);
  EXPECT_EQ(d.flags, 0x8000 | 0x2);
  EXPECT_EQ(d.has_filter, 1);
  EXPECT_EQ(d.bar_text_format.str(), vq_date::GetCurrentFormat().str());
  // Setting 90 is not among those given above, yet it answers "1" after the reading.
  EXPECT_EQ(*settings.get_expression_def(90), "1");
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].label.str(), "Crew");
  EXPECT_EQ(d.rows[0].resource_factor, 1);
  ASSERT_NE(d.rows[0].intervals, nullptr);
  EXPECT_EQ(d.rows[0].intervals->intervals().size(), 2u);
  EXPECT_EQ(d.rows[1].label.str(), "BŁĄD");
  EXPECT_EQ(d.rows[1].resource_factor, 4);
  EXPECT_EQ(d.rows[1].intervals, nullptr);
  EXPECT_EQ(d.rows[1].expression_set, 2);

  kernel::Column_preset_definition one;
  one.columns.resize(1);
  one.columns[0].expressions[{0, 14}] = "=load self.Crew";
  // The same data object is read again, so the 0 checked next comes from this reading and not from
  // a fresh object.
  Resource_histogram::read_settings(d, &settings, &one, 0);
  EXPECT_EQ(d.histogram_interval_count(), 0);
}

}  // namespace
