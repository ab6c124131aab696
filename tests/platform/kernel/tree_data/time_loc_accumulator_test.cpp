/*
 * Checks how values of dated and located items are gathered into time and location periods. The
 * fixture compiles a small store with a Job type, adds jobs, and builds a data set whose collector
 * carries the accumulators; tests then look up the accumulator and read one value per period, by
 * the accumulator's number. Setting the accumulators has to come before collecting the data. Later
 * tests need no store: they parse period dates and numbers, and merge overlapping periods in an
 * index directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/main_store_thread.h"

using namespace kernel;

namespace {

constexpr double monday = 45355;  // 2024-03-04
// NaN is unequal even to itself, so expected values holding it have to go through expect_values
// instead of a plain comparison.
constexpr double none = NAN;      // a period no item reached

const char* jobs_value = R"(store project "jobs.vsp"
type Job 300
  property Name string
  property Start date
  property Finish date
  property LocationFrom number
  property LocationTo number
  property Cost number
  property Begin date
  property End date
  property Parent ref Job
end
)";

// The short initializers in the tests follow this order: start, finish, from, to, cost.
struct Job {
  double start, finish;
  double from = 0, to = 0;
  double cost = 0;
};

// A store of jobs and a data set over every job, with a histogram's accumulators.
class Jobs : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(store::compile_source(db, 0, jobs_value, "jobs.kvs", error)) << error;
    type = db.GetEntityType("Job");
    ASSERT_NE(type, nullptr);
  }

  // Leaves Name, Begin, End and Parent unset; tests that depend on them set them on the returned
  // item.
  qItem* add(const Job& j) {
    qItem* item = db.create_item(*type);
    EXPECT_TRUE(db.set_property(*item, "Start", Property_value(q_date{j.start})));
    EXPECT_TRUE(db.set_property(*item, "Finish", Property_value(q_date{j.finish})));
    EXPECT_TRUE(db.set_property(*item, "LocationFrom", Property_value(j.from)));
    EXPECT_TRUE(db.set_property(*item, "LocationTo", Property_value(j.to)));
    EXPECT_TRUE(db.set_property(*item, "Cost", Property_value(j.cost)));
    return item;
  }

  // Builds a collected data set in one go. Items added beforehand are in it, while an item added
  // later reaches it just through a change listener or another collection.
  std::unique_ptr<iData_set> make(const Time_loc_period_lines& lines, std::vector<std::string> accumulators,
                                  std::int32_t histogram_kind = 1, std::vector<std::string> group_by = {}) {
    iTree_definition def;
    def.row_type = "Job";
    def.group_by = std::move(group_by);
    def.periods = lines;
    auto collector = std::make_shared<Auto_data_collector>(std::move(def), evaluator);
    std::vector<Time_loc_accumulator_definition> defs;
    for (std::size_t k = 0; k < accumulators.size(); ++k) {
      Time_loc_accumulator_definition a;
      EXPECT_TRUE(parse_time_loc_accumulator(accumulators[k], a)) << accumulators[k];
      // Gives each accumulator its place in the list as its number, so the second string passed to
      // make has its own expression and is read back as number 1.
      a.expression_set = static_cast<int>(k);
      defs.push_back(a);
    }
    collector->set_time_loc_accumulators(std::move(defs), histogram_kind);
    auto set = std::make_unique<iData_set>(db, collector);
    set->set_source_type(type);
    set->collect_data();
    return set;
  }

  // Sets no interval, which leaves the periods at seven days. A count of 3 gives three weeks
  // bounded by four dates.
  static Time_loc_period_lines weeks(int count, double start = monday) {
    Time_loc_period_lines lines;
    lines.has_time = true;
    lines.time_fixed = true;
    lines.time_start = start;
    lines.time_count = count;
    return lines;
  }

  qStore db;
  const qType* type = nullptr;
  Property_path_evaluator evaluator;
};

// The values as numbers, NAN for an empty value.
std::vector<double> numbers(const std::vector<Property_value>& values) {
  std::vector<double> out;
  for (const Property_value& v : values) {
    if (v.is_empty()) {
      out.push_back(NAN);
      continue;
    }
    const double* d = v.as_number();
    EXPECT_NE(d, nullptr) << "a value that is not a number";
    // Keeps the result as long as the input even when a value is no number, so later values stay
    // in their own periods.
    out.push_back(d ? *d : -1);
  }
  return out;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want) {
  // Stops this helper on differing sizes, before the loop could index past the end of the shorter
  // vector.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t p = 0; p < want.size(); ++p) {
    if (std::isnan(want[p]))
      EXPECT_TRUE(std::isnan(got[p])) << "period " << p << " holds " << got[p];
    else
      EXPECT_NEAR(got[p], want[p], 1e-9) << "period " << p;
  }
}

// A sum spreads the cost by the share of the duration in each week, while a load puts the full
// cost in each week touched. Cost 8 from day 5 to day 9 has two days on either side of the
// boundary: the sum gives 4 and 4, the load 8 and 8. A job ending on a boundary does not reach the
// next week. One of no length counts in the week starting there, or in the last week when it lies
// at the very end. Shares outside the weeks are dropped.
TEST_F(Jobs, SpreadsAndLoadsOverFixedWeeks) {
  struct Case {
    const char* what;
    Job job;
    std::vector<double> spread, load;
  } cases[] = {
      {"inside one week", {monday + 1, monday + 3, 0, 0, 10}, {10, none, none}, {10, none, none}},
      {"across two weeks", {monday + 5, monday + 9, 0, 0, 8}, {4, 4, none}, {8, 8, none}},
      {"ends on a week's start", {monday + 5, monday + 7, 0, 0, 8}, {8, none, none}, {8, none, none}},
      {"of no length, on a week's start", {monday + 7, monday + 7, 0, 0, 6}, {none, 6, none}, {none, 6, none}},
      {"of no length, at the end of the last week",
       {monday + 21, monday + 21, 0, 0, 6},
       {none, none, 6},
       {none, none, 6}},
      {"finish before its start: a point at the start",
       {monday + 8, monday + 2, 0, 0, 5},
       {none, 5, none},
       {none, 5, none}},
      {"partly after the weeks", {monday + 19, monday + 23, 0, 0, 8}, {none, none, 4}, {none, none, 8}},
      {"before the weeks", {monday - 9, monday - 2, 0, 0, 8}, {none, none, none}, {none, none, none}},
      {"after the weeks", {monday + 30, monday + 32, 0, 0, 8}, {none, none, none}, {none, none, none}},
      {"a zero value reaches its weeks", {monday + 1, monday + 2, 0, 0, 0}, {0, none, none}, {0, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qItem* job = add(c.job);
    auto set = make(weeks(3), {"=sum Cost", "=load Cost"});
    const iData_accumulator* acc = find_time_loc_accumulator(*set);
    ASSERT_NE(acc, nullptr);
    const Data_accumulator_definition& def = acc->definition();
    ASSERT_EQ(def.get_time_periods_no(), 3);
    EXPECT_EQ(def.period_dates(), (std::vector<double>{monday, monday + 7, monday + 14, monday + 21}));
    // Kind 1 is what "=sum" parses to and kind 2 what "=load" does.
    EXPECT_EQ(def.get_kind(0), 1);
    EXPECT_EQ(def.get_kind(1), 2);
    expect_values(numbers(acc->get_time_loc_accumulated_memory(0, false)), c.spread);
    expect_values(numbers(acc->get_time_loc_accumulated_memory(1, false)), c.load);
    // The data set goes first, so it does not outlive the job it collected. Deleting the job then
    // leaves the store empty for the next case.
    set.reset();
    ASSERT_TRUE(db.delete_item(*job));
  }
}

TEST_F(Jobs, SumsTheItemsOfAPeriodAndSkipsThoseWithoutAValue) {
  qItem* first = add({monday + 1, monday + 3, 0, 0, 10});
  // Cost 14 over seven days is 2 a day: 10 in the first week and 4 in the second. With the first
  // job's 10 the sums are 20 and 4, and the loads 24 and 14.
  add({monday + 2, monday + 9, 0, 0, 14});  // 5 days in the first week, 2 in the second
  // Ends exactly on the second week's start, so it counts in the first week alone. Its parent's
  // cost of 10 is spread over the child's own span, not the parent's.
  qItem* child = add({monday, monday + 7, 0, 0, 0});
  ASSERT_TRUE(db.set_property(*child, "Parent", Property_value(first->GetId())));
  auto set = make(weeks(2), {"=sum Cost", "=load Cost", "=load 1", "=sum Parent.Cost"});
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, false)), {20, 4});
  expect_values(numbers(acc->get_time_loc_accumulated_memory(1, false)), {24, 14});
  // a constant counts every item
  expect_values(numbers(acc->get_time_loc_accumulated_memory(2, false)), {3, 1});
  // the items without a parent give no value: the second week stays empty
  expect_values(numbers(acc->get_time_loc_accumulated_memory(3, false)), {10, none});
  // unknown numbers give nothing
  EXPECT_TRUE(acc->get_time_loc_accumulated_memory(4, false).empty());
  // Numbers outside the list yield an empty vector, and a sum accumulator has no period index to
  // give.
  EXPECT_TRUE(acc->get_time_loc_accumulated_memory(-1, false).empty());
  EXPECT_EQ(acc->get_period_index(0), nullptr);
}

// Without fixed lines the periods begin at the day of the earliest start and continue until the
// latest finish is covered. The latest finish here is day 15.708, so weeks run to day 21 and
// three-day intervals to day 18.
TEST_F(Jobs, DerivesThePeriodsFromTheItems) {
  add({monday + 0.333, monday + 2.708, 150, 450, 30});   // Monday 08:00 to Wednesday 17:00
  add({monday + 10.333, monday + 15.708, 700, 600, 7});  // built from 700 back to 600
  struct Case {
    const char* what;
    Time_loc_period_lines lines;
    std::int32_t kind;
    std::vector<double> dates, locations;
  };
  Time_loc_period_lines plain;
  Time_loc_period_lines days3;
  days3.has_time = true;
  days3.time_interval = 3;
  Time_loc_period_lines step250;
  // A location line asks for location periods even in a time histogram. The least location, 150,
  // rounds down to 0 as a multiple of 250, and three steps reach 750, past the greatest location,
  // 700.
  step250.has_location = true;
  step250.location_step = 250;
  const Case cases[] = {
      // a week from the first start's day until the last finish; no location periods for a time histogram
      {"time histogram", plain, 1, {monday, monday + 7, monday + 14, monday + 21}, {}},
      {"interval of three days",
       days3,
       1,
       {monday, monday + 3, monday + 6, monday + 9, monday + 12, monday + 15, monday + 18},
       {}},
      // 100 m from the multiple at or below the least location to the greatest
      {"location histogram",
       plain,
       2,
       {monday, monday + 7, monday + 14, monday + 21},
       {100, 200, 300, 400, 500, 600, 700}},
      {"resource histogram by location",
       plain,
       8,
       {monday, monday + 7, monday + 14, monday + 21},
       {100, 200, 300, 400, 500, 600, 700}},
      {"a location line in a time histogram",
       step250,
       1,
       {monday, monday + 7, monday + 14, monday + 21},
       {0, 250, 500, 750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = make(c.lines, {"=sum Cost"}, c.kind);
    const iData_accumulator* acc = find_time_loc_accumulator(*set);
    ASSERT_NE(acc, nullptr);
    const Data_accumulator_definition& def = acc->definition();
    EXPECT_EQ(def.period_dates(), c.dates);
    EXPECT_EQ(def.period_locations(), c.locations);
    // The lists hold boundaries, so there is one period fewer than there are dates or locations.
    // An empty location list means no periods, not -1.
    EXPECT_EQ(def.get_time_periods_no(), static_cast<int>(c.dates.size()) - 1);
    EXPECT_EQ(def.get_loc_periods_no(), c.locations.empty() ? 0 : static_cast<int>(c.locations.size()) - 1);
    EXPECT_FALSE(def.has_report_date());
  }
  // the location values: 30 over 150..450, 7 over 600..700
  auto set = make(plain, {"=sum Cost", "=load Cost"}, 2);
  // Cost 30 over 300 m is 10 per 100 m. The job covers half of 100..200 and half of 400..500, so
  // these get 5 each and the two between get 10. The job from 700 back to 600 is counted as the
  // span 600..700.
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, true)), {5, 10, 10, 5, none, 7});
  expect_values(numbers(acc->get_time_loc_accumulated_memory(1, true)), {30, 30, 30, 30, none, 7});
  // The second job lasts 5.375 days, 3.667 of them before day 14, so about 4.78 of its 7 falls in
  // the second week and the rest in the third.
  const double first_week = 30, second_week = 7 * (monday + 14 - (monday + 10.333)) / 5.375;
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, false)), {first_week, second_week, 7 - second_week});
}

TEST_F(Jobs, FixedLocationPeriodsAndTheReportDate) {
  // Cost 60 over 600 m is 10 per 100 m. The periods begin at 500, so the first one gets the 100 m
  // up to 600: 10 as a sum, but the whole 60 as a load.
  add({monday, monday + 1, 0, 600, 60});
  // Having no length, this job gives its whole 9 to the period it lies in, 1100..1400, for the sum
  // and the load alike.
  add({monday, monday + 1, 1150, 1150, 9});  // at a point
  Time_loc_period_lines lines;
  lines.has_location = true;
  lines.location_fixed = true;
  lines.location_start = 500;
  lines.location_step = 300;
  lines.location_count = 3;
  lines.has_report_date = true;
  // The report date must come back from the definition unchanged, including its half day.
  lines.report_date = monday + 2.5;
  auto set = make(lines, {"=sum Cost", "=load Cost"}, 2);
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  const Data_accumulator_definition& def = acc->definition();
  EXPECT_EQ(def.period_locations(), (std::vector<double>{500, 800, 1100, 1400}));
  EXPECT_EQ(def.get_start_location(), 500);
  EXPECT_EQ(def.get_location_step(), 300);
  ASSERT_TRUE(def.has_report_date());
  EXPECT_EQ(def.get_report_date(), monday + 2.5);
  // 0..600 has a tenth of its length in the first period; the rest lies before
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, true)), {10, none, 9});
  expect_values(numbers(acc->get_time_loc_accumulated_memory(1, true)), {60, none, 9});
}

// An index accumulator keeps the spans themselves instead of values per period, so its accumulated
// memory is empty. The entries follow the order in which the items were added: the span starting
// on day 3 stays ahead of the one starting on day 1.
TEST_F(Jobs, APeriodIndexHoldsEachItemsSpanInItemOrder) {
  add({monday + 3, monday + 5, 0, 0, 2});
  add({monday + 1, monday + 4, 0, 0, 3});
  auto set = make(Time_loc_period_lines{}, {"=index Cost", "=sum Cost"});
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(acc->definition().get_kind(0), 74);
  EXPECT_TRUE(acc->get_time_loc_accumulated_memory(0, false).empty());
  const auto index = acc->get_period_index(0);
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->size(), 2u);
  const Acc_period* first = index->get_period_entry_at_pos(0);
  const Acc_period* second = index->get_period_entry_at_pos(1);
  EXPECT_EQ(first->start, monday + 3);
  EXPECT_EQ(first->end, monday + 5);
  EXPECT_EQ(*first->value.as_number(), 2);
  EXPECT_EQ(second->start, monday + 1);
  EXPECT_EQ(*second->value.as_number(), 3);
  // One past the last entry gives null, so callers can test the pointer instead of the size.
  EXPECT_EQ(index->get_period_entry_at_pos(2), nullptr);
  // the other accumulator of the same set has its weeks
  expect_values(numbers(acc->get_time_loc_accumulated_memory(1, false)), {5});
}

// The named properties replace Start and Finish altogether. The first job starts in week one, yet
// its cost lands in week two, where Begin and End place it. The second job has neither, and its
// Start and Finish are not used as a fallback, so its cost of 1 appears nowhere.
TEST_F(Jobs, NamedSpanPropertiesAndItemsWithoutASpan) {
  qItem* a = add({monday, monday + 7, 0, 0, 7});
  ASSERT_TRUE(db.set_property(*a, "Begin", Property_value(q_date{monday + 7})));
  ASSERT_TRUE(db.set_property(*a, "End", Property_value(q_date{monday + 14})));
  add({monday, monday + 7, 0, 0, 1});  // no Begin or End: outside every period
  Time_loc_period_lines lines = weeks(2);
  lines.time_from = "Begin";
  lines.time_to = "End";
  auto set = make(lines, {"=sum Cost"});
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, false)), {none, 7});
}

TEST_F(Jobs, NoAccumulatorWithoutItemRowsOrAccumulators) {
  // Collected before a job exists, so the set has no item rows and the lookup gives null. The
  // later sets have a row, and there the list of accumulators decides.
  auto empty = make(weeks(2), {"=sum Cost"});
  EXPECT_EQ(find_time_loc_accumulator(*empty), nullptr);
  add({monday, monday + 1, 0, 0, 1});
  auto plain = make(weeks(2), {});
  EXPECT_EQ(find_time_loc_accumulator(*plain), nullptr);
  auto with = make(weeks(2), {"=sum Cost"});
  EXPECT_NE(find_time_loc_accumulator(*with), nullptr);
}

// Grouping by Name puts the two jobs under separate groups. Collapsing the first hides its row,
// but the sum must remain 4 + 5 = 9.
TEST_F(Jobs, CountsTheRowsOfCollapsedGroups) {
  qItem* a = add({monday, monday + 1, 0, 0, 4});
  qItem* b = add({monday, monday + 1, 0, 0, 5});
  ASSERT_TRUE(db.set_property(*a, "Name", Property_value(std::string("x"))));
  ASSERT_TRUE(db.set_property(*b, "Name", Property_value(std::string("y"))));
  auto set = make(weeks(1), {"=sum Cost"}, 1, {"Name"});
  Index_cursor first;
  ASSERT_TRUE(set->get_active_set().first(first));
  ASSERT_TRUE(set->collapse(first));
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  expect_values(numbers(acc->get_time_loc_accumulated_memory(0, false)), {9});
}

// The steps build on one another, each starting from the store as the previous one left it. Costs
// 4 and 5 become 6 and 5; moving the first job gives 6 + 5 = 11 in week two; the added job puts 2
// in week one; deleting the first job leaves 2 and 5.
TEST_F(Jobs, FollowsStoreChanges) {
  qItem* a = add({monday + 1, monday + 2, 0, 0, 4});
  add({monday + 8, monday + 9, 0, 0, 5});
  auto set = make(weeks(2), {"=sum Cost"});
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, db);
  // Registered after the set has collected its items and before the first edit, so each committed
  // change reaches the set.
  server.add_change_listener(&set->change_listener());
  const iData_accumulator* acc = find_time_loc_accumulator(*set);
  ASSERT_NE(acc, nullptr);
  // Reads the values anew on each call, through the pointer fetched once above.
  const auto values = [&] { return numbers(acc->get_time_loc_accumulated_memory(0, false)); };
  expect_values(values(), {4, 5});
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<double> want;
  };
  // Assigned inside a step, which captures it by reference, and so declared outside the table.
  qItem* added = nullptr;
  const Step steps[] = {
      {"its cost changed", [&] { db.set_property(*a, "Cost", Property_value(6.0)); }, {6, 5}},
      {"moved to the second week",
       [&] {
         // After this change alone the start lies behind the finish. Both changes belong to one
         // edit, and the values are read after it is committed.
         db.set_property(*a, "Start", Property_value(q_date{monday + 10}));
         db.set_property(*a, "Finish", Property_value(q_date{monday + 11}));
       },
       {none, 11}},
      {"an item added",
       [&] {
         added = db.create_item(*type);
         db.set_property(*added, "Start", Property_value(q_date{monday}));
         db.set_property(*added, "Finish", Property_value(q_date{monday + 1}));
         db.set_property(*added, "Cost", Property_value(2.0));
       },
       {2, 11}},
      {"an item deleted", [&] { db.delete_item(*a); }, {2, 5}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    kernel_test::commit_edit(*thread, s.change);
    // The accumulator is updated in place: a pointer obtained earlier must stay valid across
    // commits.
    EXPECT_EQ(find_time_loc_accumulator(*set), acc);
    expect_values(values(), s.want);
  }
  // Detached while the set is still alive, so the server no longer holds its listener when serving
  // stops.
  server.remove_change_listener(&set->change_listener());
  kernel_test::stop_serving(server);
}

// Dates are accepted as calendar text, with or without hours and minutes, or as a plain day
// number. The calendar forms are compared with civil_to_days, the conversion taken as reference.
TEST(PeriodLines, ReadDatesAndNumbers) {
  double civil = 0, days = 0;
  ASSERT_TRUE(store::civil_to_days(2024, 3, 4, 0, 0, civil));
  EXPECT_TRUE(parse_period_date("2024-03-04", days));
  EXPECT_EQ(days, civil);
  ASSERT_TRUE(store::civil_to_days(2024, 2, 29, 8, 30, civil));
  EXPECT_TRUE(parse_period_date("2024-02-29T08:30", days));
  EXPECT_DOUBLE_EQ(days, civil);
  ASSERT_TRUE(store::civil_to_days(1899, 12, 30, 0, 0, civil));
  EXPECT_TRUE(parse_period_date("1899-12-30", days));
  EXPECT_EQ(days, civil);
  EXPECT_TRUE(parse_period_date("45355.5", days));
  EXPECT_EQ(days, 45355.5);
  // The text must be used up entirely, so "7days" fails despite its leading number. The day has to
  // exist in its month and year, a time needs its minutes, and infinities and NaN are refused.
  for (const char* bad : {"", "2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-03-04T24:00",
                          "2024-03-04T08", "2024-03-04 08:00", "2024/03/04", "next week", "inf", "nan", "7days"}) {
    SCOPED_TRACE(bad);
    // Reset before each text, so a write by a failed parse would show up.
    days = -1;
    EXPECT_FALSE(parse_period_date(bad, days));
    EXPECT_EQ(days, -1);  // untouched
  }
  double n = 0;
  EXPECT_TRUE(parse_period_number("0.5", n));
  EXPECT_EQ(n, 0.5);
  // Too large for a double, and refused instead of becoming infinity.
  EXPECT_FALSE(parse_period_number("1e999", n));
  EXPECT_FALSE(parse_period_number("", n));
}

// Overlapping periods are cut at every boundary, each piece worth the sum of
// the periods over it; a piece no period covers is no period.
TEST(PeriodIndex, MergedPiecesCarryTheSumOfThePeriodsOverThem) {
  // For overlapping input the boundaries 0, 2, 4 and 6 give three pieces, worth 1, 1 + 2 = 3 and
  // 2. Touching periods stay separate even when their values are equal. A point inside a period
  // cuts it, but its value of 7 goes into neither piece.
  struct Period {
    double start, end;
    double value;  // NaN: no value
  };
  const struct {
    const char* name;
    std::vector<Period> in, want;
  } cases[] = {
      {"apart", {{3, 4, 2}, {0, 2, 1}}, {{0, 2, 1}, {3, 4, 2}}},
      {"overlapping", {{0, 4, 1}, {2, 6, 2}}, {{0, 2, 1}, {2, 4, 3}, {4, 6, 2}}},
      {"touching", {{2, 4, 1}, {0, 2, 1}}, {{0, 2, 1}, {2, 4, 1}}},
      {"nested in one without a value", {{0, 6, NAN}, {2, 4, 5}}, {{0, 2, NAN}, {2, 4, 5}, {4, 6, NAN}}},
      {"a point inside a period cuts it", {{0, 4, 1}, {2, 2, 7}}, {{0, 2, 1}, {2, 4, 1}}},
      {"points alone keep their places", {{3, 3, 1}, {1, 1, 2}}, {{1, 1, 2}, {3, 3, 1}}},
  };
  // Turns NaN into an empty value, which adds nothing to a piece: beside 5 the sum is 5. A piece
  // covered just by empty values is itself empty, not 0.
  const auto value_of = [](double v) { return std::isnan(v) ? Property_value() : Property_value(v); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Acc_period_index index;
    for (const Period& p : c.in) index.add_period(p.start, p.end, value_of(p.value));
    index.merge_periods();
    ASSERT_EQ(index.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      const Acc_period* got = index.get_period_entry_at_pos(i);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->start, c.want[i].start) << i;
      EXPECT_EQ(got->end, c.want[i].end) << i;
      if (std::isnan(c.want[i].value)) {
        EXPECT_TRUE(got->value.is_empty()) << i;
      } else {
        ASSERT_NE(got->value.as_number(), nullptr) << i;
        EXPECT_EQ(*got->value.as_number(), c.want[i].value) << i;
      }
    }
  }
}

// A project's worth of overlapping spans merges in one pass: 100,000 spans of
// two days, a day apart, give a piece a day, two spans over each inner one.
TEST(PeriodIndex, ManyOverlappingPeriodsMerge) {
  constexpr int n = 100000;
  Acc_period_index index;
  // Added from the last to the first, so the merge has to put them in order itself.
  for (int i = n - 1; i >= 0; --i) index.add_period(i, i + 2, Property_value(1.0));
  index.merge_periods();
  // The spans run from 0 to n + 1, and a boundary at each whole day makes n + 1 pieces.
  ASSERT_EQ(index.size(), static_cast<std::size_t>(n + 1));
  for (std::size_t pos : {std::size_t{0}, std::size_t{1}, std::size_t{n / 2}, std::size_t{n}}) {
    const Acc_period* p = index.get_period_entry_at_pos(pos);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->start, static_cast<double>(pos));
    ASSERT_NE(p->value.as_number(), nullptr);
    // Piece pos is covered by the spans starting at pos - 1 and at pos, worth 1 each. At pos 0 the
    // earlier span does not exist, and at pos n the later one does not, so both ends are worth 1.
    EXPECT_EQ(*p->value.as_number(), pos == 0 || pos == n ? 1.0 : 2.0) << pos;
  }
}

}  // namespace
