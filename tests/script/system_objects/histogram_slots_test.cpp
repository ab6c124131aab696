// The system object's histogram feeds over a manager computing one histogram.
#include "script/system_objects/histogram_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/vudure/histogram_manager.h"

namespace {

basic_value num(double d) { return basic_value::from_number(d); }
basic_value lng(std::int64_t i) { return basic_value::from_int(i); }
basic_value date(double days) { return basic_value::from_date(days); }

// Holds one time and one location histogram and makes the time one current by hand, so feeds can
// be called directly without running a computation. Tests switch the document flag or the current
// index to reach the other paths.
class Histogram_slots : public ::testing::Test {
protected:
  Histogram_slots() {
    // The low halves of the two ids are 2 and 1, the reverse of the order of creation. That lets
    // the test of the changed list tell sorting by id from sorting by arrival.
    time_index = manager.add_histogram(7, 0x100000002ull, CXHistogram::Axis::time);
    location_index = manager.add_histogram(9, 0x200000001ull, CXHistogram::Axis::location);
    // The manager is asked for through a function, so clearing the flag later makes the slots find
    // no manager.
    add_histogram_system_slots(system, [this] { return document ? &manager : nullptr; });
    system.set_message_box([this](std::string_view text) { messages.emplace_back(text); });
    manager.set_current_index(static_cast<std::int32_t>(time_index));
  }
  // The assertion ends this helper alone, not the calling test. It checks that a slot of that name
  // exists; what the slot did is read from the manager afterwards.
  void call(const char* name, std::vector<basic_value> args) {
    basic_value result;
    ASSERT_TRUE(system.call_method(name, args, result)) << name;
  }
  // The seven-argument feed: handle, value, argument, two dates, changed flag, key.
  void feed(const char* name, std::int32_t handle, double value, std::int32_t key, std::int32_t changed = 0,
            double start = 100, double end = 107) {
    call(name, {lng(handle), num(value), lng(3), date(start), date(end), lng(changed), lng(key)});
  }
  [[nodiscard]] CXHistogram& time_histogram() { return *manager.histogram(time_index); }
  [[nodiscard]] std::int32_t handle() const { return manager.handle(time_index); }

  kernel::iSystem_ext system;
  CHistogramManager manager;
  std::size_t time_index = 0;
  std::size_t location_index = 0;
  bool document = true;
  std::vector<std::string> messages;
};

// A key other than 0 guards against adding the same contribution twice, while removal subtracts
// whether or not the key is known. With 2 per call the total runs 2, 2, 4, 6, 8, 6, 4, 6: the
// second step is refused, and the sixth subtracts although key 11 was never added.
TEST_F(Histogram_slots, keys_contribute_once_and_removal_subtracts_without_a_key) {
  struct Step {
    const char* slot;
    std::int32_t key;
    double total_after;
    std::vector<std::int32_t> keys_after;
  };
  const Step steps[] = {
      {"AddValueToHistogram", 5, 2, {5}},
      {"AddValueToHistogram", 5, 2, {5}},          // the same key again: silent
      {"AddValueToHistogram", 0, 4, {5}},          // key 0 always adds, no key kept
      {"AddValueToHistogram", 0, 6, {5}},
      {"AddValueToHistogram", 3, 8, {3, 5}},       // kept in order
      {"RemoveValueFromHistogram", 11, 6, {3, 5}},  // never added: still subtracts
      {"RemoveValueFromHistogram", 5, 4, {3}},
      {"AddValueToHistogram", 5, 6, {3, 5}},       // removed keys may add again
  };
  for (const Step& s : steps) {
    feed(s.slot, handle(), 2, s.key);
    EXPECT_DOUBLE_EQ(time_histogram().total(), s.total_after) << s.slot << " key " << s.key;
    EXPECT_EQ(time_histogram().keys(), s.keys_after) << s.slot << " key " << s.key;
  }
  EXPECT_TRUE(messages.empty());
}

// The interval includes its start and excludes its end, so 100 to 107 covers 106.5 but not 107.
// Two feeds for adjoining weeks therefore do not both count on the boundary day.
TEST_F(Histogram_slots, a_feed_spans_its_dates) {
  feed("AddValueToHistogram", handle(), 4, 0, 0, 100, 107);
  const SHistDataChange& c = time_histogram().changes().at(0);
  EXPECT_EQ(c.kind, SHistDataChange::time);
  EXPECT_EQ(c.argument, 3);
  EXPECT_EQ(c.value_flag, 1);
  EXPECT_DOUBLE_EQ(time_histogram().value_at(100), 4);
  EXPECT_DOUBLE_EQ(time_histogram().value_at(106.5), 4);
  EXPECT_DOUBLE_EQ(time_histogram().value_at(107), 0);
  EXPECT_DOUBLE_EQ(time_histogram().value_at(99), 0);
}

// A handle carries the histogram's tag in its low byte and the manager's generation in bits 16 to
// 23. A wrong generation reports a message naming the slot, while a wrong tag with the right
// generation is ignored silently.
TEST_F(Histogram_slots, handles_of_another_generation_or_tag_change_nothing) {
  const std::int32_t h = handle();
  struct Case {
    const char* slot;
    std::int32_t handle;
    std::size_t messages;
    const char* text;
  };
  const Case cases[] = {
      // bits 8-15 and 24-31 are not examined
      {"AddValueToHistogram", static_cast<std::int32_t>(h | 0x7F00 | 0x11000000), 0, ""},
      {"AddValueToHistogram", (h & ~0xFF0000) | ((manager.generation() + 1) << 16), 1,
       "system.AddValueToHistogram: nieprawidłowy uchwyt histogramu"},
      {"RemoveValueFromHistogram", (h & ~0xFF0000) | ((manager.generation() + 1) << 16), 1,
       "system.RemoveValueFromHistogram: nieprawidłowy uchwyt histogramu"},
      {"AddValueToHistogram", (h & ~0xFF) | 8, 0, ""},  // right generation, other tag: silent
      {"RemoveValueFromHistogram", (h & ~0xFF) | 8, 0, ""},
  };
  for (const Case& c : cases) {
    messages.clear();
    const double before = time_histogram().total();
    feed(c.slot, c.handle, 1, 0, 1);
    // A case should add its value when no message is expected and its tag is 7, the current
    // histogram's. The total is compared with the one before the call, because the first case does
    // change it.
    const bool valid = c.messages == 0 && CHistogramManager::handle_tag(c.handle) == 7;
    EXPECT_DOUBLE_EQ(time_histogram().total(), before + (valid ? 1 : 0)) << c.slot << std::hex << c.handle;
    ASSERT_EQ(messages.size(), c.messages) << c.slot;
    if (c.messages) {
      EXPECT_EQ(messages[0], c.text);
    }
  }
}

// Three states stop a feed before its handle matters: no manager, a current index of -1, and an
// index past the two histograms. The key and the changed flag are passed as well, to show that
// neither leaves a trace.
TEST_F(Histogram_slots, without_a_document_or_current_histogram_the_feeds_are_silent) {
  document = false;
  feed("AddValueToHistogram", handle(), 1, 4, 1);
  call("RefreshActiveCharts", {lng(0)});
  document = true;
  manager.set_current_index(-1);
  feed("AddValueToHistogram", handle(), 1, 4, 1);
  call("ResetHistogram", {lng(handle()), lng(1)});
  manager.set_current_index(5);
  feed("RemoveValueFromHistogram", handle(), 1, 4, 1);
  EXPECT_TRUE(time_histogram().changes().empty());
  EXPECT_TRUE(time_histogram().keys().empty());
  EXPECT_TRUE(manager.changed().empty());
  EXPECT_TRUE(messages.empty());
}

// The list is ordered by the low 32 bits of the histogram id and holds one entry for each such
// value. A feed or removal with flag 1 marks its histogram, and marking it again adds nothing.
TEST_F(Histogram_slots, the_changed_list_keeps_one_entry_per_low_id_in_order) {
  feed("AddValueToHistogram", handle(), 1, 0, 1);
  feed("RemoveValueFromHistogram", handle(), 1, 0, 1);
  manager.set_current_index(static_cast<std::int32_t>(location_index));
  call("AddValueToHistogramEx",
       {lng(manager.handle(location_index)), num(1), lng(0), date(1), date(2), num(3), num(4), lng(1), lng(0)});
  feed("AddValueToHistogram", manager.handle(location_index), 1, 0, 0);  // flag 0: not marked again
  // a third histogram whose low id equals the first's
  const std::size_t twin = manager.add_histogram(7, 0x900000002ull, CXHistogram::Axis::time);
  manager.set_current_index(static_cast<std::int32_t>(twin));
  feed("AddValueToHistogram", manager.handle(twin), 1, 0, 1);
  // Three histograms were marked, but the twin shares low id 2 with the time histogram, so the
  // earlier entry stands for both. The location histogram was marked later yet comes first, since
  // its low id is 1.
  ASSERT_EQ(manager.changed().size(), 2u);
  EXPECT_EQ(manager.changed()[0], manager.histogram(location_index));  // low id 1
  EXPECT_EQ(manager.changed()[1], &time_histogram());                  // low id 2
}

// The extended slots take both a date interval and a numeric one, and the histogram's axis decides
// which is stored. The same arguments give 2.5 to 4 on the location histogram and 100 to 200 on
// the time one.
TEST_F(Histogram_slots, extended_feeds_take_the_interval_of_the_histograms_axis) {
  manager.set_current_index(static_cast<std::int32_t>(location_index));
  const std::int32_t lh = manager.handle(location_index);
  call("AddValueToHistogramEx", {lng(lh), num(6), lng(0), date(100), date(200), num(2.5), num(4), lng(0), lng(0)});
  const CXHistogram& location = *manager.histogram(location_index);
  ASSERT_EQ(location.changes().size(), 1u);
  EXPECT_EQ(location.changes()[0].kind, SHistDataChange::location);
  EXPECT_DOUBLE_EQ(location.changes()[0].start, 2.5);
  EXPECT_DOUBLE_EQ(location.changes()[0].end, 4);
  // Removing the same value over the same interval cancels the feed, so 6 - 6 leaves 0 at location
  // 3.
  call("RemoveValueFromHistogramEx", {lng(lh), num(6), lng(0), date(100), date(200), num(2.5), num(4), lng(0), lng(0)});
  EXPECT_DOUBLE_EQ(location.value_at(3), 0);

  manager.set_current_index(static_cast<std::int32_t>(time_index));
  call("AddValueToHistogramEx",
       {lng(handle()), num(6), lng(0), date(100), date(200), num(2.5), num(4), lng(0), lng(0)});
  ASSERT_EQ(time_histogram().changes().size(), 1u);
  EXPECT_EQ(time_histogram().changes()[0].kind, SHistDataChange::time);
  EXPECT_DOUBLE_EQ(time_histogram().changes()[0].start, 100);
  EXPECT_DOUBLE_EQ(time_histogram().changes()[0].end, 200);
}

// The handle's tag is replaced by 0x33, which is not the time histogram's 7, and the reset still
// goes through. The generation does count: flipping its lowest bit brings a message.
TEST_F(Histogram_slots, reset_clears_values_marks_changed_and_ignores_the_tag) {
  feed("AddValueToHistogram", handle(), 5, 0);
  call("ResetHistogram", {lng((handle() & ~0xFF) | 0x33), lng(1)});
  EXPECT_TRUE(time_histogram().changes().empty());
  ASSERT_EQ(manager.changed().size(), 1u);
  call("ResetHistogram", {lng(handle() ^ 0x10000), lng(1)});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "system.AddValueToHistogram: nieprawidłowy uchwyt histogramu");
}

// The error must come before anything is stored. Key 9 and the changed flag are passed with each
// bad call, so a half-done feed would show up in the keys or in the changed list.
TEST_F(Histogram_slots, values_that_are_not_finite_are_refused_and_change_nothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, start, end;
  };
  const Case cases[] = {{nan, 1, 2}, {inf, 1, 2}, {-inf, 1, 2}, {1, nan, 2}, {1, 1, inf}};
  feed("AddValueToHistogram", handle(), 1, 0);
  for (const Case& c : cases) {
    for (const char* slot : {"AddValueToHistogram", "RemoveValueFromHistogram"}) {
      EXPECT_THROW(feed(slot, handle(), c.value, 9, 1, c.start, c.end), basic_exeption) << slot << c.value;
    }
  }
  manager.set_current_index(static_cast<std::int32_t>(location_index));
  EXPECT_THROW(call("AddValueToHistogramEx", {lng(manager.handle(location_index)), num(1), lng(0), date(1),
                                              date(2), num(nan), num(4), lng(1), lng(9)}),
               basic_exeption);
  // The total is still the 1 fed before the loop. A stored NaN or infinity could not be taken out
  // again by subtraction, because it would spread into each later sum.
  EXPECT_DOUBLE_EQ(time_histogram().total(), 1);
  EXPECT_TRUE(std::isfinite(time_histogram().value_at(1.5)));
  EXPECT_TRUE(time_histogram().keys().empty());
  EXPECT_TRUE(manager.changed().empty());
  EXPECT_TRUE(manager.histogram(location_index)->changes().empty());
}

// The histogram is current just for the length of the callback, which receives a handle made from
// its tag and the present generation. Outside it, current() is null again, even when the callback
// throws.
TEST(Histogram_manager, computing_sets_the_current_histogram_only_while_the_feed_runs) {
  CHistogramManager manager;
  manager.add_histogram(4, 1, CXHistogram::Axis::time);
  std::int32_t seen = 0;
  manager.compute(0, [&](std::int32_t h) {
    seen = h;
    EXPECT_EQ(manager.current(), manager.histogram(0));
  });
  EXPECT_EQ(CHistogramManager::handle_tag(seen), 4);
  EXPECT_EQ(CHistogramManager::handle_generation(seen), manager.generation());
  EXPECT_EQ(manager.current(), nullptr);
  EXPECT_THROW(manager.compute(0, [](std::int32_t) { throw std::runtime_error("feed"); }), std::runtime_error);
  EXPECT_EQ(manager.current(), nullptr);
  // Clearing moves to another generation, so handles given out earlier no longer match when new
  // histograms take the old tags.
  const std::uint8_t before = manager.generation();
  manager.clear();
  EXPECT_NE(manager.generation(), before);
  EXPECT_EQ(manager.count(), 0u);
}

TEST(Histogram_manager, removing_a_histogram_keeps_the_current_one_and_tags_go_round) {
  CHistogramManager manager;
  // No histogram is added between the two calls, so next_tag moves on by itself and does not
  // merely look for the first free tag.
  const std::uint8_t a = manager.next_tag(), b = manager.next_tag();
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  manager.add_histogram(a, 1, CXHistogram::Axis::time);
  manager.add_histogram(b, 2, CXHistogram::Axis::time);
  CXHistogram* first = manager.histogram(0);
  CXHistogram* second = manager.histogram(1);
  manager.mark_changed(first);
  manager.mark_changed(second);
  manager.set_current_index(1);
  // The histogram at index 0 goes while the one at index 1 is current. The selection must stay
  // with the same histogram although its position may change, and the removed pointer must leave
  // the changed list before it dangles.
  manager.remove_histogram(first);
  EXPECT_EQ(manager.current(), second);
  EXPECT_EQ(manager.changed(), std::vector<CXHistogram*>{second});
  manager.remove_histogram(second);
  EXPECT_EQ(manager.current(), nullptr);
  EXPECT_TRUE(manager.changed().empty());
  // all but one tag taken: that one; all taken: none
  for (int i = 0; i < 254; ++i) manager.add_histogram(manager.next_tag(), 10 + i, CXHistogram::Axis::time);
  // A tag is one byte and 0 means none, which leaves 255 usable. With 254 taken, the search has to
  // go round to the one still free; after that is used too, the answer is 0.
  const std::uint8_t last = manager.next_tag();
  EXPECT_NE(last, 0);
  manager.add_histogram(last, 0, CXHistogram::Axis::time);
  EXPECT_EQ(manager.count(), 255u);
  EXPECT_EQ(manager.next_tag(), 0);
}

// value_over counts a change in full as soon as it meets the period, without sharing it out by
// length: 3 to 10 gives 1 to both weeks. The end is excluded, except that an interval of no length
// counts at its start, and reversed ends are put in order.
TEST(Histogram_manager, a_value_over_a_period_counts_the_changes_that_meet_it) {
  struct Case {
    double start, end;
    double over_0_7, over_7_14;
  };
  const Case cases[] = {
      {0, 7, 1, 0},    // its own period only: the end is not in it
      {3, 10, 1, 1},   // across the boundary
      {7, 7, 0, 1},    // a point at a period's start
      {10, 3, 1, 1},   // ends given the other way round
      {14, 20, 0, 0},  // after both
  };
  for (const Case& c : cases) {
    CXHistogram h(1, 1, CXHistogram::Axis::time);
    SHistDataChange change;
    change.start = c.start;
    change.end = c.end;
    change.value = 1;
    h.add_data_change(change);
    EXPECT_DOUBLE_EQ(h.value_over(0, 7), c.over_0_7) << c.start << ".." << c.end;
    EXPECT_DOUBLE_EQ(h.value_over(7, 14), c.over_7_14) << c.start << ".." << c.end;
  }
}

// Without a handler the call must do nothing, since an empty std::function would throw when
// called.
TEST(Histogram_manager, refresh_runs_the_owners_handler) {
  CHistogramManager manager;
  manager.refresh_active_charts();  // no handler: nothing
  int refreshed = 0;
  manager.set_refresh_handler([&] { ++refreshed; });
  manager.refresh_active_charts();
  EXPECT_EQ(refreshed, 1);
}

}  // namespace

#include "platform/kernel/basic/store_vm.h"

namespace {

// The feeds as Basic code calls them while the manager computes a histogram.
TEST(Histogram_slots_from_basic, BasicFeedsTheHistogramBeingComputedAndOverflowChangesNothing) {
  // Created ahead of the interpreter, which picks up the system object that exists when it is
  // built.
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  ASSERT_TRUE(system);
  CHistogramManager manager;
  add_histogram_system_slots(*system, [&] { return &manager; });
  int refreshed = 0;
  manager.set_refresh_handler([&] { ++refreshed; });
  manager.add_histogram(5, 3, CXHistogram::Axis::time);
  Viz_interpreter vm;
  // Each call runs a computation of its own on the same histogram, so values and keys build up
  // from one call to the next. The handle is written into the expression as a number, just as
  // Basic code would pass it.
  const auto feed = [&](const std::string& value, std::int32_t key) {
    manager.compute(0, [&](std::int32_t h) {
      vm.Evaluate("system.AddValueToHistogram(" + std::to_string(h) + ", " + value +
                  ", 0, DateSerial(2026, 1, 5), DateSerial(2026, 1, 12), 1, " + std::to_string(key) + ")");
    });
  };
  feed("2.5", 7);
  feed("2.5", 7);  // the same key: once
  feed("1.5", 0);
  CXHistogram& h = *manager.histogram(0);
  // 2.5 from the first feed and 1.5 from the third make 4; the second feed repeats key 7 and is
  // dropped.
  EXPECT_DOUBLE_EQ(h.total(), 4);
  EXPECT_DOUBLE_EQ(h.value_at(h.changes()[0].start + 3), 4);
  EXPECT_DOUBLE_EQ(h.value_at(h.changes()[0].end), 0);
  EXPECT_DOUBLE_EQ(h.changes()[0].end - h.changes()[0].start, 7);
  // Either source of the error will do. What matters is that the total stays 4 and that key 9 is
  // not kept, so a later feed could still use it.
  EXPECT_ANY_THROW(feed("1E308 * 10", 9));  // infinite, or an overflow of Basic's own
  EXPECT_DOUBLE_EQ(h.total(), 4);
  EXPECT_FALSE(h.has_key(9));
  vm.Evaluate("system.RefreshActiveCharts(0)");
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(vm.Evaluate("system.ReservedI(1, 2, 3, 4, 5, 6)").to_int(), 0);
}

}  // namespace

#include "charts/histogram/fake_accumulator.h"
#include "charts/histogram/histogram_frame.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "support/sample_fixtures.h"

namespace {

using histogram_test::ints;

const char* working_days = R"(columns
column TEXT "Name" 4000
expr 1 1 "self.Name"
column TEXT "Histogram" 2000
expr 0 14 "=sum self.Duration"
expr 0 43 "Days"
expr 0 33 "1"
settings
collect Activity Activities
setting 43 1
)";

// A cost histogram of the sample's road over three weeks from the road's
// start, whose Basic feeds it through the system object while it is computed.
struct Histogram_feed : sample_test::Road_resolver {
  histogram_test::Fake_accumulator acc;
  CHistogramManager manager;
  // before the interpreter, which takes the system object it finds
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Viz_interpreter interpreter;
  std::unique_ptr<kernel::Basic_store> basic;
  std::vector<std::string> messages;
  void SetUp() override {
    Road_resolver::SetUp();
    add("Working days by week", working_days);
    // The appended line sets 43 a second time, and the later value holds, which turns the same
    // presentation into a location histogram.
    add("Days by location", std::string(working_days) + "setting 43 2\n");
    add("Crews by week", R"(columns
column TEXT "Name" 4000
expr 1 1 "self.Name"
column TEXT "Histogram" 2000
expr 0 14 "=load 1"
expr 0 43 "Crews"
expr 0 45 "4 0xFF; 5 0xFF00; 6 0xFF0000; 7 0xFF00FF"
settings
collect Activity Activities
setting 43 4
)");
    // The three periods start on days 45355, 45362 and 45369, and the last one ends on 45376. The
    // two location periods are 0 to 1000 and 1000 to 2000.
    acc.def.set_time_periods(45355, 7, 3);  // from Monday 4 March 2024, the road's start
    acc.def.set_location_periods(0, 1000, 2);
    // These are the values before any feed: 4, 5 and 6 by week, and 4 and 5 for the two location
    // periods. The tests expect them plus whatever Basic adds.
    acc.add(0, kernel::Time_loc_accumulation::spread, ints({4, 5, 6}));
    basic = std::make_unique<kernel::Basic_store>(*store, interpreter);
    add_histogram_system_slots(*system, [this] { return &manager; });
    system->set_message_box([this](std::string_view text) { messages.emplace_back(text); });
  }
  // The interpreter and the assistance targets are set for the whole thread, so they are cleared
  // before the fixture's members go. Otherwise the next test on this thread could reach destroyed
  // objects.
  void TearDown() override {
    thread_assistance_targets() = Assistance_targets{};
    set_thread_interpreter(nullptr);
  }
  Histogram_services services() {
    Histogram_services s;
    s.library = &library;
    s.store = store.get();
    s.evaluator = &evaluator;
    s.find_accumulator = [this](kernel::iData_set&) { return &acc; };
    s.interpreter = &interpreter;
    s.histograms = &manager;
    return s;
  }
  // The project's feed, ahead of the sample's.
  void feed_with(const std::string& body) {
    // The third argument names the module to load in front of, and is empty when none is loaded,
    // because front() on an empty list is undefined. The variable kept belongs to the module, so
    // it outlives a single call of the procedure.
    interpreter.runtime().load_module("Feeds", "Dim kept\nSub FeedHistogram(h, name, root)\n" + body + "\nEnd Sub\n",
                                      interpreter.runtime().modules().empty()
                                          ? std::string_view{}
                                          : std::string_view(interpreter.runtime().modules().front()->name));
  }
  std::vector<double> first_series(const char* presentation) {
    Histogram_frame frame(nullptr, services());
    frame.build_contract(presentation, store->GetQItem("Road"));
    frame.compute({}, nullptr);
    // The frame ends with this function, so its feed error is copied out for the test to read. An
    // empty series list gives an empty vector.
    error = frame.feed_error();
    std::vector<double> out;
    if (frame.cost().data().series.empty()) return out;
    for (const variant& v : frame.cost().data().series.front().values) out.push_back(v.to_double());
    return out;
  }
  // The first lane's bars: "start..end:value" with the dates as day numbers.
  std::string first_lane(const char* presentation) {
    // Neighbouring periods of equal level share one bar: levels 5, 5, 6 come out as
    // "45355..45369:5 45369..45376:6", where the first bar covers two weeks.
    Histogram_frame frame(nullptr, services());
    frame.build_contract(presentation, store->GetQItem("Road"));
    frame.compute({}, nullptr);
    error = frame.feed_error();
    std::string out;
    if (frame.resource().data().rows.empty()) return out;
    for (const Resource_histogram_bar& b : frame.resource().data().rows.front().bars)
      out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(vq_date_to_serial(b.start))) + ".." +
             std::to_string(static_cast<int>(vq_date_to_serial(b.end))) + ":" + std::to_string(b.value);
    return out;
  }
  std::string error;
};

// The sample's own feed counts a day of site set-up in the week the road
// starts; the histogram lives in the manager only while it is computed.
TEST_F(Histogram_feed, TheSamplesFeedAddsTheSetUpDayToTheFirstWeek) {
  std::string source;
  for (kernel::qItem* item : store->items_of_layer(0))
    if (item->get_property_str("Name") == "SampleHistograms") source = item->get_property_str("Source");
  // The sample's module is loaded alone when its source is found in layer 0; otherwise the whole
  // set of modules is loaded.
  if (source.empty()) interpreter.runtime().load_all_modules();
  else interpreter.runtime().load_module("SampleHistograms", source);
  // Stops here when no feed procedure exists, since the figures below would then fail for a reason
  // that is hard to see.
  ASSERT_TRUE(interpreter.runtime().find_procedure(histogram_tools::feed)) << "the sample gives no feed";
  // The set-up day raises the first week from 4 to 5 and leaves the others alone.
  EXPECT_EQ(first_series("Working days by week"), (std::vector<double>{5, 5, 6}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(manager.count(), 0u);
  EXPECT_EQ(manager.current(), nullptr);
  // another presentation is fed nothing
  EXPECT_EQ(first_series("Days by location"), (std::vector<double>{4, 5}));
  // the crews: a lane of bars, the set-up crew in the first week
  EXPECT_EQ(first_lane("Crews by week"), "45355..45369:5 45369..45376:6");
}

// What Basic feeds lands in the periods its interval meets; a handle kept
// past the computation reaches nothing; a failing feed keeps what it fed.
TEST_F(Histogram_feed, FedValuesLandInThePeriodsTheirIntervalsMeet) {
  struct Case {
    const char* what;
    const char* presentation;
    std::string body;
    std::vector<double> values;
    bool fails;
  };
  // 11 March is day 45362, the very start of the second week; 20 March is day 45371, inside the
  // third. An interval between them meets both weeks, so feeding 2 turns 5 and 6 into 7 and 8.
  const std::string week2 = "DateSerial(2024, 3, 11)", week3 = "DateSerial(2024, 3, 20)";
  const Case cases[] = {
      {"over two weeks", "Working days by week",
       "done = system.AddValueToHistogram(h, 2, 0, " + week2 + ", " + week3 + ", 0, 0)", {4, 7, 8}, false},
      {"a key once, a removal", "Working days by week",
       "done = system.AddValueToHistogram(h, 3, 0, " + week2 + ", " + week2 + ", 1, 9)\n"
       "done = system.AddValueToHistogram(h, 3, 0, " + week2 + ", " + week2 + ", 1, 9)\n"
       "done = system.RemoveValueFromHistogram(h, 1, 0, " + week3 + ", " + week3 + ", 0, 0)",
       {4, 8, 5}, false},
      {"a location histogram takes the two numbers", "Days by location",
       "done = system.AddValueToHistogramEx(h, 10, 0, " + week2 + ", " + week2 + ", 1500, 1600, 0, 0)", {4, 15},
       false},
      {"outside the periods", "Working days by week",
       "done = system.AddValueToHistogram(h, 10, 0, DateSerial(2030, 1, 1), DateSerial(2030, 2, 1), 0, 0)",
       {4, 5, 6}, false},
      {"a failure keeps what was fed before it", "Working days by week",
       "done = system.AddValueToHistogram(h, 1, 0, " + week2 + ", " + week2 + ", 0, 0)\n"
       "done = system.AddValueToHistogram(h, 1E308 * 10, 0, " + week2 + ", " + week2 + ", 0, 0)",
       {4, 6, 6}, true},
      {"a handle kept from before reaches nothing", "Working days by week",
       "If kept <> 0 Then done = system.AddValueToHistogram(kept, 50, 0, " + week2 + ", " + week2 + ", 0, 0)\n"
       "kept = h",
       {4, 5, 6}, false},
  };
  // Each pass loads the module again with another body and computes in a new frame, so nothing fed
  // in one case carries into the next. The manager must be empty after each, including the case
  // that fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    feed_with("Dim done\n" + c.body);
    EXPECT_EQ(first_series(c.presentation), c.values);
    EXPECT_EQ(!error.empty(), c.fails) << error;
    EXPECT_EQ(manager.count(), 0u);
  }
  // the kept handle in the next computation, and from outside any
  EXPECT_EQ(first_series("Working days by week"), (std::vector<double>{4, 5, 6}));
  // The variable still holds the handle from the last computation. It must not be 0, or the call
  // below would prove nothing about old handles.
  const std::int32_t kept = static_cast<std::int32_t>(interpreter.Evaluate("kept").to_int());
  ASSERT_NE(kept, 0);
  // No histogram is being computed now, so the call ends silently. Its changed flag is 1, which
  // would have filled the changed list had the handle reached anything.
  interpreter.Evaluate("system.AddValueToHistogram(kept, 1, 0, Now, Now, 1, 0)");
  EXPECT_TRUE(manager.changed().empty());
  EXPECT_TRUE(messages.empty());
  // fed sums beyond the numbers are no value, in a cost and in a resource histogram
  feed_with("Dim done\ndone = system.AddValueToHistogram(h, 1E308, 0, " + week2 + ", " + week2 +
            ", 0, 0)\ndone = system.AddValueToHistogram(h, 1E308, 0, " + week2 + ", " + week2 + ", 0, 0)");
  // Each 1E308 is finite and accepted, but their sum passes the largest double, about 1.8E308. The
  // second week then has no value, which reads as 0 here, while the first keeps its 4.
  const std::vector<double> cost = first_series("Working days by week");
  ASSERT_EQ(cost.size(), 3u);
  EXPECT_EQ(cost[0], 4);
  EXPECT_EQ(cost[1], 0);
  // no load in the second week: the lowest interval's level, as in the first
  EXPECT_EQ(first_lane("Crews by week"), "45355..45369:4 45369..45376:6");
}


// A feed that asks for the charts' refresh while its histogram is computed:
// the others refresh, the one being fed goes on with its computation.
TEST_F(Histogram_feed, AFeedThatRefreshesTheChartsFinishesItsOwnComputation) {
  manager.set_refresh_handler([] { refresh_thread_histograms(); });
  feed_with("Dim done\ndone = system.AddValueToHistogram(h, 1, 0, DateSerial(2024, 3, 4), DateSerial(2024, 3, 4), 0, 0)\n"
            "done = system.RefreshActiveCharts(0)\n"
            "done = system.AddValueToHistogram(h, 2, 0, DateSerial(2024, 3, 4), DateSerial(2024, 3, 4), 0, 0)");
  // A second frame on the same thread gives the refresh another histogram to work on besides the
  // one being fed.
  Histogram_frame other(nullptr, services());
  other.build_contract("Working days by week", store->GetQItem("Road"));
  // The feed adds 1 before the refresh and 2 after it, so 4 + 1 + 2 = 7 shows that both landed
  // once. A computation restarted or cut short by the refresh would give another figure.
  EXPECT_EQ(first_series("Working days by week"), (std::vector<double>{7, 5, 6}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(manager.count(), 0u);
  EXPECT_EQ(manager.current(), nullptr);
}
}  // namespace
