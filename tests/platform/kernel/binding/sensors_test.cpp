/*
 * Checks how bound sensors follow store data: an edit marks the sensors that read the changed data
 * invalid and queues them, and the idle pass evaluates them again and calls their client's handler
 * with a mask of what changed. Reading a sensor brings it up to date without waiting for that
 * pass. Each evaluation renews the dependencies, which decide the edits that reach the sensor
 * next. Most paths start from the fixture's chain, where A's Next is B and B's Next is C, with
 * Durations 5, 7 and 9. Groups, timers, clients destroyed while queued and the wake callback are
 * tested on the same queue.
 */
#include <functional>
#include <gtest/gtest.h>

#include "binding_fixture.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/binding/timer_manager.h"

using namespace kernel;

namespace {

// One edit, made once the sensor is up to date, and whether it must leave that sensor invalid and
// queued.
struct Invalidation_case {
  const char* name;
  std::function<void(Binding_fixture&)> edit;
  bool invalidates;
};

// A sensor reading A.Next.Next.Duration reads Next of A, Next of B and Duration of C.
TEST(Sensors, InvalidatedExactlyByWhatTheyRead) {
  // The evaluator looks A up by name, which makes the name a dependency, so renaming A counts. C
  // is reached through a Next reference, so its name is never read and renaming it changes
  // nothing.
  const Invalidation_case cases[] = {
      {"Next of A", [](auto& f) { f.set(*f.a, f.t.next, Property_value(f.c->GetId())); }, true},
      {"Next of B", [](auto& f) { f.set(*f.b, f.t.next, Property_value(f.a->GetId())); }, true},
      {"Duration of C", [](auto& f) { f.set(*f.c, f.t.duration, Property_value(std::int32_t{1})); }, true},
      {"Duration of A", [](auto& f) { f.set(*f.a, f.t.duration, Property_value(std::int32_t{1})); }, false},
      {"Duration of B", [](auto& f) { f.set(*f.b, f.t.duration, Property_value(std::int32_t{1})); }, false},
      {"Title of C", [](auto& f) { f.set(*f.c, f.t.title, Property_value("x")); }, false},
      {"Next of C", [](auto& f) { f.set(*f.c, f.t.next, Property_value(f.a->GetId())); }, false},
      {"A renamed", [](auto& f) { f.t.store.rename_item(*f.a, "A2"); }, true},
      {"C renamed", [](auto& f) { f.t.store.rename_item(*f.c, "C2"); }, false},
      {"C deleted",
       [](auto& f) {
         Store_write_scope scope(*f.thread);
         f.t.store.delete_item(*f.c);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, as an edit such as deleting C would spoil the cases after it.
    Binding_fixture f;
    Bound_client& k = f.client("A.Next.Next.Duration");
    const std::int32_t idx = Bound_client::value.index;
    // The read leaves the sensor valid with its dependencies recorded, so the validity and the
    // queue count checked after the edit show the effect of that edit alone.
    EXPECT_EQ(k.sensor_get_value(idx).to_long(), 9);
    ASSERT_TRUE(k.SensorIsValid_Idx(idx));
    EXPECT_EQ(f.controller.dependents_of(
                  {Sensor_dependency::property, f.c->GetId(), static_cast<std::uint32_t>(f.t.duration)}),
              1u);
    c.edit(f);
    EXPECT_EQ(!k.SensorIsValid_Idx(idx), c.invalidates);
    EXPECT_EQ(f.controller.queued_count(), c.invalidates ? 1u : 0u);
  }
}

TEST(Sensors, RedirectedPathsMoveTheDependencies) {
  Binding_fixture f;
  Bound_client& k = f.client("A.Next.Duration");
  const std::int32_t idx = Bound_client::value.index;
  EXPECT_EQ(k.sensor_get_value(idx).to_long(), 7);
  f.set(*f.a, f.t.next, Property_value(f.c->GetId()));
  // The pass follows the path to its new target and replaces the dependencies: the name of A and
  // its Next stay, Duration of B goes and Duration of C comes in.
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(idx).to_long(), 9);
  // B is no longer read; C is.
  f.set(*f.b, f.t.duration, Property_value(std::int32_t{70}));
  EXPECT_TRUE(k.SensorIsValid_Idx(idx));
  f.set(*f.c, f.t.duration, Property_value(std::int32_t{90}));
  EXPECT_FALSE(k.SensorIsValid_Idx(idx));
}

TEST(Sensors, HandlerCalledOncePerIdleWithTheChangeMask) {
  Binding_fixture f;
  Bound_client& k = f.client("A.Duration");
  Bound_client& quiet = f.client("B.Duration");
  const std::int32_t idx = Bound_client::value.index;
  EXPECT_EQ(f.controller.on_idle(), 0u);  // a fresh expression is not reported
  EXPECT_TRUE(k.calls.empty());

  // Two edits before one pass make one call: Duration goes 5, 6, 7, and the handler hears of it
  // once, with 7 already in place.
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{6}));
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{7}));
  EXPECT_TRUE(k.calls.empty());  // only at idle
  EXPECT_EQ(f.controller.on_idle(), 1u);
  ASSERT_EQ(k.calls, (std::vector<Handler_call>{{idx, Bound_client::value.id, sensor_change::value}}));
  EXPECT_EQ(k.sensor_get_value(idx).to_long(), 7);
  EXPECT_TRUE(quiet.calls.empty());
  EXPECT_EQ(f.controller.on_idle(), 0u);

  // Changed and changed back: nothing to report, unless informed on idle.
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{8}));
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{7}));
  // The edits do queue the sensor, but the pass finds 7, the value last reported, and so calls
  // nobody.
  EXPECT_EQ(f.controller.on_idle(), 0u);
  // With this flag the same 7, 8, 7 sequence does reach the handler; the mask is touched alone,
  // since the value is no different.
  k.SensorSetOnIdleInform(idx, true);
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{8}));
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{7}));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.calls.back().mask, sensor_change::touched);
}

// Dates have no number form: a date sensor is compared by its minutes.
struct Date_evaluator : Path_evaluator {
  using Path_evaluator::Path_evaluator;
  // Makes the number a day of January 2024, so a Duration of 6 becomes 6 January. The base class
  // does the reading, so its dependency notes and its failures are kept.
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override {
    variant day;
    if (!Path_evaluator::evaluate(what, day, error)) return false;
    result = variant(vq_date(2024, 1, static_cast<int>(day.to_long())));
    return true;
  }
};

TEST(Sensors, ADateSensorReportsAChangedDateAndNotTheSameOneAgain) {
  Bound_store<Date_evaluator> f;
  // Declared after f and therefore destroyed before it, while the controller it is attached to
  // still exists.
  Bound_client k;
  k.SetSensorController(&f.controller);
  k.SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  const std::int32_t idx = Bound_client::value.index;
  auto set = [&](std::int32_t days) {
    Store_write_scope scope(*f.thread);
    f.t.store.set_property(*f.a, f.t.duration, Property_value(days));
  };
  EXPECT_EQ(f.controller.on_idle(), 0u);
  set(6);
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k.sensor_get_value(idx).to_date(), vq_date(2024, 1, 6));
  set(7);
  set(6);  // the same day again: nothing to report
  EXPECT_EQ(f.controller.on_idle(), 0u);
}

TEST(Sensors, FailureAndRecoveryAreReported) {
  Binding_fixture f;
  Bound_client& k = f.client("A.Next.Duration");
  const std::int32_t idx = Bound_client::value.index;
  // An empty reference breaks the path after A, so the evaluation fails; the sensor then holds an
  // empty value and an error instead of the old 7.
  f.set(*f.a, f.t.next, Property_value(Item_id{}));
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 1u);
  EXPECT_EQ(k.calls[0].mask, sensor_change::invalid);
  EXPECT_TRUE(k.sensor_get_value(idx).IsEmpty());
  ASSERT_NE(k.get_sensors_container()->get(idx), nullptr);
  EXPECT_TRUE(k.get_sensors_container()->get(idx)->has_error());
  // A failed evaluation still depends on what it read before failing.
  f.set(*f.a, f.t.next, Property_value(f.b->GetId()));
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 2u);
  // The value bit comes with valid even though B still has the 7 shown before the failure:
  // recovery counts as a change of value.
  EXPECT_EQ(k.calls[1].mask, sensor_change::valid | sensor_change::value);
}

TEST(Sensors, UndoAndRedoReachTheSensors) {
  Binding_fixture f;
  Bound_client& k = f.client("B.Duration");
  {
    Store_write_scope scope(*f.thread);
    // B is the first name of the path. Once it is gone the evaluator notes a missing name, and
    // through that dependency the undo that brings B back reaches the sensor.
    f.t.store.delete_item(*f.b);
  }
  f.thread->commit_transaction(false, false);
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 1u);
  EXPECT_EQ(k.calls[0].mask, sensor_change::invalid);
  ASSERT_TRUE(f.thread->undo());
  f.controller.on_idle();
  ASSERT_EQ(k.calls.size(), 2u);
  EXPECT_EQ(k.calls[1].mask, sensor_change::valid | sensor_change::value);
  EXPECT_EQ(k.SensorGetValue(Bound_client::value.id).to_long(), 7);
}

TEST(Sensors, OnlyDependentSensorsAreTouched) {
  Binding_fixture f;
  std::vector<Item_id> items;
  for (int i = 0; i < 50; ++i) {
    qItem* it = f.t.make("T" + std::to_string(i), i);
    items.push_back(it->GetId());
  }
  for (int i = 0; i < 50; ++i) f.client("T" + std::to_string(i) + ".Duration");
  f.client("T7.Duration", Bound_client::caption.id);  // a second reader of T7
  f.set(*f.t.store.find_item(items[7]), f.t.duration, Property_value(std::int32_t{700}));
  EXPECT_EQ(f.controller.queued_count(), 2u);
  EXPECT_EQ(f.controller.on_idle(), 2u);
  std::uint32_t evaluations = 0;
  // The clients have more sensors than this test binds, so a null from get() is skipped.
  for (auto& k : f.clients)
    for (std::size_t i = 0; i < k->get_sensors_container()->size(); ++i)
      if (auto* s = k->get_sensors_container()->get(static_cast<std::int32_t>(i))) evaluations += s->evaluation_count();
  // 51 sensors evaluated once each, plus the two readers of T7 once more, make 53; a higher sum
  // would mean that an edit of T7 touched sensors that never read it.
  EXPECT_EQ(evaluations, 51u + 2u);
}

TEST(Sensors, GroupsAndTheTimerManager) {
  Binding_fixture f;
  // Only the addresses are used, as group keys; the test reads neither number.
  int g1 = 0, g2 = 0;
  Bound_client& k1 = f.client("A.Duration");
  Bound_client& k2 = f.client("A.Duration");
  k1.SensorSetGroup(&g1);
  k2.SensorSetGroup(&g2);
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{50}));
  CTimerManager timers(f.controller);
  // Handles the queued sensor of g1 alone; the one in g2 stays queued until the full idle pass
  // below.
  EXPECT_EQ(timers.ProcessQueuerdGroup(&g1), 1u);
  EXPECT_EQ(k1.calls.size(), 1u);
  EXPECT_TRUE(k2.calls.empty());
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(k2.calls.size(), 1u);

  EXPECT_FALSE(timers.OnIdle(0));
  EXPECT_EQ(timers.next_due(0), -1);
  int fired = 0;
  const auto id = timers.add_timer(100, 0xFFFFFFC0u, [&] { ++fired; });  // due at 0x24, after the wrap
  // Not due yet: no work now, and the wait until it is.
  EXPECT_FALSE(timers.OnIdle(0xFFFFFFF0u));
  EXPECT_EQ(fired, 0);
  // 0x10 ticks remain before the 32-bit clock wraps and 0x24 follow, 0x34 in all. Comparing the
  // raw numbers would take 0x24 for long past.
  EXPECT_EQ(timers.next_due(0xFFFFFFF0u), 0x34);
  EXPECT_FALSE(timers.OnIdle(0x30u));
  EXPECT_EQ(fired, 1);
  // The timer repeats, and its next turn is counted from the call at 0x30. Counted from the due
  // time 0x24 it would be 88.
  EXPECT_EQ(timers.next_due(0x30u), 100);
  // A timer that a callback makes due at once is more work for this pass.
  std::int32_t added = 0;
  // Due at 0x30 + 10 = 0x3A. The new timer has a period of 0, so it is due in the pass that adds
  // it and OnIdle returns true; the test of added keeps a later call from adding another.
  const auto adder = timers.add_timer(10, 0x30u, [&] {
    if (!added) added = timers.add_timer(0, 0x3Au, [&] { ++fired; });
  });
  EXPECT_TRUE(timers.OnIdle(0x3Au));
  EXPECT_FALSE(timers.OnIdle(0x3Au));
  EXPECT_EQ(fired, 2);
  // Firing does not remove a timer, so all three are still there to be removed, and only then does
  // next_due give -1 again.
  EXPECT_TRUE(timers.remove_timer(adder));
  EXPECT_TRUE(timers.remove_timer(added));
  EXPECT_TRUE(timers.remove_timer(id));
  EXPECT_FALSE(timers.OnIdle(0x1000u));
  EXPECT_EQ(timers.next_due(0x1000u), -1);
}

TEST(Sensors, ClientsGoingAwayAreNeverCalled) {
  Binding_fixture f;
  Bound_client& first = f.client("A.Duration");
  // Owned here and not by the fixture, so that the test decides when each client is destroyed.
  auto second = std::make_unique<Bound_client>();
  second->SetSensorController(&f.controller);
  second->SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  auto third = std::make_unique<Bound_client>();
  third->SetSensorController(&f.controller);
  third->SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  // The first handler destroys the second client, queued behind it.
  first.on_call = [&] { second.reset(); };
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{1}));
  third.reset();  // destroyed while queued
  EXPECT_EQ(f.controller.queued_count(), 2u);
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(f.controller.dependency_key_count(), 2u);  // the name of A and its Duration
}

TEST(Sensors, ExpressionsOnTheDataObject) {
  Binding_fixture f;
  Bound_client& k = f.client("");
  EXPECT_FALSE(k.SensorSetExpression(12345, "A.Duration"));  // no such sensor
  EXPECT_TRUE(k.SensorSetExpression(Bound_client::state.id, "A.Title"));
  EXPECT_EQ(k.SensorGetExpression(Bound_client::state.id), "A.Title");
  // Setting the expression this way does not evaluate it; the sensor stays invalid until something
  // reads it, as Get does next through a code that carries the sensor's index.
  EXPECT_FALSE(k.SensorIsValid_Idx(Bound_client::state.index));
  variant v;
  EXPECT_TRUE(k.Get(fit_code::get_sensor_value | static_cast<std::uint32_t>(Bound_client::state.index), v));
  EXPECT_TRUE(k.Evaluate(v, "C.Duration"));
  EXPECT_EQ(v.to_long(), 9);
  EXPECT_FALSE(k.Evaluate(v, "Nobody.Duration"));
  EXPECT_FALSE(k.last_error().empty());
  // Made invalid first, so that the valid state checked below can only come from the refresh.
  k.SensorInvalidate_Idx(Bound_client::state.index);
  EXPECT_TRUE(k.Run(fit_code::run_refresh_sensors, 0, 0, nullptr));
  EXPECT_TRUE(k.SensorIsValid_Idx(Bound_client::state.index));
}

}  // namespace

namespace {

// The controller wakes the user-interface thread when a change queues the first
// sensor; more sensors queued before the idle pass need no second wake.
TEST(Sensors, TheFirstQueuedSensorWakesTheLoop) {
  Binding_fixture f;
  Bound_client& ka = f.client("A.Duration");
  Bound_client& kb = f.client("B.Duration");
  (void)ka.sensor_get_value(Bound_client::value.index);
  (void)kb.sensor_get_value(Bound_client::value.index);
  int wakes = 0;
  // Installed after both sensors have been read, so that only the edits below are counted.
  f.controller.set_wake([&] { ++wakes; });
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{11}));
  EXPECT_EQ(wakes, 1);
  f.set(*f.b, f.t.duration, Property_value(std::int32_t{12}));
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{13}));
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(f.controller.on_idle(), 2u);
  // The pass has emptied the queue, so this edit again queues a first sensor and wakes the loop a
  // second time.
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{14}));
  EXPECT_EQ(wakes, 2);
  // The callback refers to wakes, which is destroyed before f, so it is taken out before the test
  // ends.
  f.controller.set_wake({});
  // Empties the queue, so that the last edit would wake the loop if a callback were still set;
  // with a sensor left queued the unchanged count would prove nothing.
  f.controller.on_idle();
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{15}));
  EXPECT_EQ(wakes, 2);
}

}  // namespace
