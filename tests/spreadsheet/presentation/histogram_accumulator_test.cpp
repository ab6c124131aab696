// A histogram presentation's accumulators over periods: the period lines of
// its text, its column 1's accumulator expressions, and the repository's
// histograms over the sample.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/kernel/presentation/data_columns_builder.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Parses text into a fresh header and returns the collector's period lines from inside it. The
// pointer stays good only while header holds that object, so the next call with the same header
// ends the earlier result. A null result means a refused text or one without a collector; error
// tells the two apart.
const Time_loc_period_lines* periods_of(const std::string& text, std::string& error,
                                        std::unique_ptr<Presentation_header>& header) {
  header = std::make_unique<Presentation_header>(Presentation_signature_string("h"));
  if (!parse_presentation(text, *header, error)) return nullptr;
  const auto* code = header->find_as<Auto_collector_instructions>(component_kind::auto_collector);
  return code ? &code->definition.periods : nullptr;
}

TEST(HistogramText, ReadsThePeriodLines) {
  std::string error;
  std::unique_ptr<Presentation_header> h;
  const Time_loc_period_lines* p = periods_of(
      "collect Activity Activities\nperiods time 14 2024-03-04 6\nperiods location 250 -500 8\n"
      "report_date 2024-04-01T12:00\nlocations ChainFrom ChainTo\ndates BaselineStart BaselineFinish\n",
      error, h);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_TRUE(p->has_time);
  EXPECT_EQ(p->time_interval, 14);
  EXPECT_TRUE(p->time_fixed);
  // Dates are held as day numbers: 2024-01-01 is 45292, and March 4 comes 31 + 29 + 3 = 63 days
  // later in that leap year. The report date below adds half a day for noon.
  EXPECT_EQ(p->time_start, 45355);
  EXPECT_EQ(p->time_count, 6);
  EXPECT_TRUE(p->has_location);
  EXPECT_EQ(p->location_step, 250);
  EXPECT_TRUE(p->location_fixed);
  // A start location may be negative; it is the step that has to be above 0.
  EXPECT_EQ(p->location_start, -500);
  EXPECT_EQ(p->location_count, 8);
  EXPECT_TRUE(p->has_report_date);
  EXPECT_EQ(p->report_date, 45383.5);
  EXPECT_EQ(p->location_from, "ChainFrom");
  EXPECT_EQ(p->location_to, "ChainTo");
  EXPECT_EQ(p->time_from, "BaselineStart");  // the dates line names the time span
  EXPECT_EQ(p->time_to, "BaselineFinish");

  // without lines: a week, derived periods, the standard span properties
  p = periods_of("collect Activity Activities\nperiods time 0.5\n", error, h);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_EQ(p->time_interval, 0.5);
  // Without a start date and a count after the interval the periods are not fixed, which leaves
  // them to be derived from the data.
  EXPECT_FALSE(p->time_fixed);
  EXPECT_FALSE(p->has_location);
  // The step has its default even though no location line was given, so has_location must be asked
  // before the step means anything.
  EXPECT_EQ(p->location_step, 100);
  EXPECT_FALSE(p->has_report_date);
  EXPECT_EQ(p->time_from, "Start");
  EXPECT_EQ(p->location_from, "LocationFrom");

  // Each line is refused on its own, and says is a fragment of the message expected for it. The
  // start and the count come as a pair: one without the other is refused, and so is a day the
  // calendar lacks, such as February 30.
  struct Bad {
    const char* line;
    const char* says;
  } bad[] = {
      {"periods", "periods: time or location"},
      {"periods day 7", "periods: time or location"},
      {"periods time", "a number of days above 0"},
      {"periods time 0", "a number of days above 0"},
      {"periods time -7", "a number of days above 0"},
      {"periods time week", "a number of days above 0"},
      {"periods time 7 2024-03-04", "a start date and a count"},
      {"periods time 7 2024-02-30 4", "a start date and a count"},
      {"periods time 7 2024-03-04 0", "a start date and a count"},
      {"periods time 7 2024-03-04 100001", "a start date and a count"},
      {"periods time 7 2024-03-04 4 more", "a start date and a count"},
      {"periods location 0", "a step above 0"},
      {"periods location 100 start 3", "a start and a count"},
      {"report_date", "report_date: a date"},
      {"report_date 2024-03-32", "report_date: a date"},
      {"locations From", "locations: from and to properties"},
      {"locations From To Extra", "locations: from and to properties"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    // Emptied for each case, so that the message of an earlier line cannot satisfy the searches
    // below.
    error.clear();
    EXPECT_EQ(periods_of(std::string("collect Activity Activities\n") + b.line + "\n", error, h), nullptr);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
}

// Column 1 of the preset: expression sets 0, 2 and 4 are accumulators, 1 has
// only a label, 3 an empty text and 5 a text that is none.
const char* gapped_value = R"(columns
column TREE "Name" 4000
expr 1 1 "self.Name"
column TEXT "Histogram" 2000
expr 0 14 "=sum Duration"
expr 1 43 "Label only"
expr 2 14 "=load 1"
expr 3 14 ""
expr 4 14 "=index Duration"
expr 5 14 "Duration"
settings
setting 43 "1"
collect Activity Activities
periods time 7
)";

TEST(HistogramText, NumbersTheAccumulatorsOfColumnOneInSetOrder) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  Presentation_library library;
  ASSERT_TRUE(library.add_stored("gapped", gapped_value, error)) << error;
  // the same preset without the histogram kind asks for none
  std::string plain = gapped_value;
  // The 15 characters are the whole setting line with its line break. The two presets then differ
  // in nothing else, and a different result can only come from setting 43.
  plain.replace(plain.find("setting 43 \"1\"\n"), 15, "");
  ASSERT_TRUE(library.add_stored("plain", plain, error)) << error;
  Property_path_evaluator evaluator;
  // The contract goes out through the reference because the resolver ends with this call, while
  // the accumulator is still read by the caller. The data is collected before the accumulator is
  // looked up.
  const auto open = [&](const char* name, Contract_ptr& contract) {
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = name;
    contract->root = qItem_ptr(store->GetQItem("Road"));
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    iData_set* set = resolver.get_data_set();
    EXPECT_NE(set, nullptr);
    // The cast gives both return statements the same type, which the lambda's deduced return type
    // needs. A fatal assertion could not be used here, since it returns no value.
    if (!set) return static_cast<const iData_accumulator*>(nullptr);
    set->collect_data();
    return find_time_loc_accumulator(*set);
  };
  Contract_ptr contract;
  const iData_accumulator* acc = open("gapped", contract);
  ASSERT_NE(acc, nullptr);
  const Data_accumulator_definition& def = acc->definition();
  // Numbers run on over the sets that do accumulate: sets 0, 2 and 4 get 0, 1 and 2, so a number
  // is not a set's index. Set 6 and column 2 do not exist and column 0 is the tree; all of them
  // answer -1, like the gaps.
  const struct {
    int column, set, number, kind;
  } cases[] = {{1, 0, 0, 1},  {1, 1, -1, 0}, {1, 2, 1, 2},  {1, 3, -1, 0}, {1, 4, 2, 74},
               {1, 5, -1, 0}, {1, 6, -1, 0}, {0, 0, -1, 0}, {2, 0, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << ", set " << c.set);
    EXPECT_EQ(def.get_acc_no(c.column, c.set), c.number);
    // This also asks for the kind of number -1, which has to be 0 and not a failure.
    EXPECT_EQ(def.get_kind(c.number), c.kind);
  }
  EXPECT_EQ(def.accumulator_count(), 3u);
  Contract_ptr other;
  EXPECT_EQ(open("plain", other), nullptr);
}

// The repository's histograms over the sample road.
class Sample_histograms : public ::testing::Test {
protected:
  // Each preset that fails to load is reported as a failure of its own, and the loop goes on to
  // list the rest. A missing store is fatal, and gtest then skips the test's body.
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> errors;
    library.load_from_store(*store, &errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
  }

  // Opens a presentation on the road, notes its histogram kind and returns the accumulator once
  // the data is collected. Each call replaces the contract member, so a result should not be used
  // after the next call. An unknown name or a missing data set gives null.
  const iData_accumulator* open(const char* name) {
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = name;
    contract->root = qItem_ptr(store->GetQItem("Road"));
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    if (!resolver.get_header()) return nullptr;
    const General_spreadsheet_presentation_settings* s = resolver.get_settings();
    std::int32_t kind = 0;
    EXPECT_TRUE(s && s->get_expression_long(43, kind));
    histogram_kind = kind;
    iData_set* set = resolver.get_data_set();
    if (!set) return nullptr;
    set->collect_data();
    return find_time_loc_accumulator(*set);
  }

  // Members are destroyed in reverse order, so the contract, whose root points at an item of the
  // store, goes before the store.
  std::unique_ptr<qStore> store;
  Presentation_library library;
  Property_path_evaluator evaluator;
  Contract_ptr contract;
  std::int32_t histogram_kind = 0;
};

// An empty or non-numeric value becomes NAN, which equals nothing and is near nothing. A missing
// period therefore fails the comparison instead of passing as 0.
double number(const Property_value& v) {
  const double* d = v.as_number();
  return d ? *d : NAN;
}

TEST_F(Sample_histograms, WorkingDaysByWeekSpreadsThemOverTheWeeks) {
  const iData_accumulator* acc = open("Working days by week");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(histogram_kind, 1);
  const Data_accumulator_definition& def = acc->definition();
  const int n = def.get_acc_no(1, 0);
  ASSERT_EQ(n, 0);
  EXPECT_EQ(def.get_start_date(), 45355);  // Monday 2024-03-04, the day the first activity starts
  EXPECT_EQ(def.get_time_interval(), 7);
  EXPECT_EQ(def.get_loc_periods_no(), 0);
  // the last activity ends on 2024-04-30 at 17:00, in the ninth week
  EXPECT_EQ(def.get_time_periods_no(), 9);
  // The flag picks the axis: false gives one value per time period, true one per location period.
  // Shares go by elapsed hours and not by working days, as 5 working days spread over 153 hours
  // show. The first week comes to about 3 + 2.88 + 2.51 = 8.39 days.
  const auto weeks = acc->get_time_loc_accumulated_memory(n, false);
  // April 30 is 57 days after the start, and 57 / 7 is a little over 8, so the last activity ends
  // in the week at index 8.
  ASSERT_EQ(weeks.size(), 9u);
  // the first week: site clearing 1 whole (3 days), 88 of the 153 hours of
  // excavation 1 (5 days), 88 of the 105 hours of clearing 2 (3 days)
  EXPECT_NEAR(number(weeks[0]), 3 + 5.0 * 88 / 153 + 3.0 * 88 / 105, 1e-9);
  // every working day lands in some week
  double total = 0, days = 0;
  // Empty weeks are counted as 0 here, since a single NAN would spoil the whole sum.
  for (const Property_value& v : weeks) total += v.is_empty() ? 0 : number(v);
  qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  for (int i = 0; i < activities->GetItemsNo(); ++i) days += activities->GetItemAtPos(i)->get_property_num("Duration");
  // Equal totals show that splitting an activity over several weeks neither loses nor doubles a
  // part of it.
  EXPECT_NEAR(total, days, 1e-9);
}

TEST_F(Sample_histograms, WorkingDaysByLocationSpreadsThemOverTheRoadIn100mStretches) {
  const iData_accumulator* acc = open("Working days by location");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(histogram_kind, 2);
  const Data_accumulator_definition& def = acc->definition();
  EXPECT_EQ(def.get_start_location(), 0);
  EXPECT_EQ(def.get_location_step(), 100);
  ASSERT_EQ(def.get_loc_periods_no(), 36);  // 3.6 km
  // The list closes with the far bound of the last stretch, 36 * 100 = 3600, and not with its
  // start at 3500.
  EXPECT_EQ(def.period_locations().back(), 3600);
  const auto stretches = acc->get_time_loc_accumulated_memory(def.get_acc_no(1, 0), true);
  ASSERT_EQ(stretches.size(), 36u);
  // the first 100 m: a sixth of section 1's 17 working days (the opening milestone adds 0)
  EXPECT_NEAR(number(stretches[0]), 17.0 / 6, 1e-9);
}

TEST_F(Sample_histograms, CrewsByWeekCountsTheActivitiesAtWork) {
  const iData_accumulator* acc = open("Crews by week");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(histogram_kind, 4);
  const Data_accumulator_definition& def = acc->definition();
  // Kind 2 is the one "=load 1" gets in the gapped preset above.
  EXPECT_EQ(def.get_kind(def.get_acc_no(1, 0)), 2);
  const auto weeks = acc->get_time_loc_accumulated_memory(def.get_acc_no(1, 0), false);
  ASSERT_FALSE(weeks.empty());
  // An activity counts whole in each week it touches. Shared out by hours as in the sum, the same
  // three would give only about 1 + 0.58 + 0.84 = 2.41.
  EXPECT_EQ(number(weeks[0]), 3);  // clearing 1, excavation 1, clearing 2
}

TEST_F(Sample_histograms, TheTablesHaveNoHistogramAccumulator) {
  for (const char* name : {"Activities by location", "Activities Gantt"}) {
    SCOPED_TRACE(name);
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = name;
    contract->root = qItem_ptr(store->GetQItem("Road"));
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    iData_set* set = resolver.get_data_set();
    // The set has to exist, so that the null below means a set without such an accumulator and not
    // a presentation that failed to open.
    ASSERT_NE(set, nullptr);
    set->collect_data();
    EXPECT_EQ(find_time_loc_accumulator(*set), nullptr);
  }
}

}  // namespace
