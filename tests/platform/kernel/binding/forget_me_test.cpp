// A client that stops following its data (its page is away): its sensors
// hear no change until read again, and bind again when they are.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding_fixture.h"
#include "platform/kernel/binding/fit_codes.h"

using namespace kernel;

namespace {

struct Forgotten : Binding_fixture {
  Sensor_dependency duration_of(const qItem& item) const {
    return {Sensor_dependency::property, item.GetId(), static_cast<std::uint32_t>(t.duration)};
  }
  void remove(qItem& item) {
    {
      Store_write_scope scope(*thread);
      t.store.delete_item(item);
    }
    thread->commit_transaction(true, false);
  }
};

struct Away_case {
  const char* name;
  std::function<void(Forgotten&)> before;  // what happened before the forgetting
};

}  // namespace

TEST(Forget_me, AForgottenClientHearsNothingUntilReadAgainAndThenFollowsItsDataAgain) {
  const Away_case cases[] = {
      {"evaluated and reported", [](Forgotten& f) { f.controller.on_idle(); }},
      {"queued", [](Forgotten& f) { f.controller.invalidate(*f.clients.front(), Bound_client::value.index); }},
      {"never reported", [](Forgotten&) {}},
  };
  for (const Away_case& c : cases) {
    SCOPED_TRACE(c.name);
    Forgotten f;
    Bound_client& k = f.client("A.Next.Duration");
    Bound_client& other = f.client("B.Duration");
    const std::int32_t idx = Bound_client::value.index;
    ASSERT_EQ(k.sensor_get_value(idx).to_long(), 7);
    c.before(f);
    k.calls.clear();

    f.controller.run_forget_me_for_every_sensor(k);
    const iSensor* s = k.sensors_container().get(idx);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->is_valid());
    EXPECT_EQ(s->dependency_count(), 0u);
    EXPECT_EQ(s->expression(), "A.Next.Duration");
    EXPECT_EQ(f.controller.queued_count(), 0u);
    // the other client still follows B
    EXPECT_EQ(f.controller.dependents_of(f.duration_of(*f.b)), 1u);

    // what it read changes while it is away: nothing queued, nobody called
    f.set(*f.b, f.t.duration, Property_value(std::int32_t{70}));
    EXPECT_EQ(f.controller.queued_count(), 1u);  // the other client only
    EXPECT_EQ(f.controller.on_idle(), 1u);
    EXPECT_TRUE(k.calls.empty());
    EXPECT_EQ(other.calls.size(), 1u);

    // read again: the new value, and bound again
    EXPECT_EQ(k.sensor_get_value(idx).to_long(), 70);
    EXPECT_TRUE(k.SensorIsValid_Idx(idx));
    EXPECT_EQ(f.controller.dependents_of(f.duration_of(*f.b)), 2u);
    // what changed while away is not reported later: that value is the baseline
    f.controller.invalidate(k, idx);
    f.controller.on_idle();
    EXPECT_TRUE(k.calls.empty());
    f.set(*f.b, f.t.duration, Property_value(std::int32_t{71}));
    EXPECT_FALSE(k.SensorIsValid_Idx(idx));
    f.controller.on_idle();
    ASSERT_EQ(k.calls.size(), 1u);
    EXPECT_EQ(k.calls[0].mask, sensor_change::value);
  }
}

TEST(Forget_me, ForgettingTwiceOrAClientWithoutSensorsChangesNothingElse) {
  Forgotten f;
  const std::size_t none = f.controller.dependency_key_count();
  Bound_client& k = f.client("A.Duration");
  Bound_client bare;
  bare.SetSensorController(&f.controller);
  ASSERT_EQ(k.sensor_get_value(Bound_client::value.index).to_long(), 5);
  const std::size_t bound = f.controller.dependency_key_count();
  ASSERT_GT(bound, none);
  f.controller.run_forget_me_for_every_sensor(bare);
  EXPECT_EQ(f.controller.dependency_key_count(), bound);
  f.controller.run_forget_me_for_every_sensor(k);
  f.controller.run_forget_me_for_every_sensor(k);
  EXPECT_EQ(f.controller.dependency_key_count(), none);
  EXPECT_EQ(k.sensor_get_value(Bound_client::value.index).to_long(), 5);
  EXPECT_EQ(f.controller.dependency_key_count(), bound);
}

// A forgotten client no longer watches its data object: its going and coming
// back are not told while the client is away.
TEST(Forget_me, TheDataObjectOfAForgottenClientIsNotWatched) {
  Forgotten f;
  struct Listening : Bound_client {
    void OnSensorInvalid(int) override { heard.push_back("invalid"); }
    void OnSensorValid(int) override { heard.push_back("valid"); }
    std::vector<std::string> heard;
  } k;
  k.SetSensorController(&f.controller);
  k.SetDataItem(f.c);
  k.SensorSetExpression(Bound_client::value.id, "A.Duration", true);
  f.controller.on_idle();
  f.controller.run_forget_me_for_every_sensor(k);
  f.remove(*f.c);
  EXPECT_EQ(f.controller.data_object_notice_count(), 0u);
  ASSERT_TRUE(f.thread->undo());
  f.controller.on_idle();
  EXPECT_TRUE(k.heard.empty());
  // read again, it is bound to its object again
  (void)k.sensor_get_value(Bound_client::value.index);
  f.remove(*f.c);
  f.controller.on_idle();
  EXPECT_EQ(k.heard, std::vector<std::string>{"invalid"});
}

// A handler that sends another client of the same pass away: that client's
// queued sensor is not reported.
TEST(Forget_me, AClientForgottenDuringThePassIsNotReported) {
  Forgotten f;
  Bound_client& first = f.client("A.Duration");
  Bound_client& second = f.client("A.Duration");
  const std::int32_t idx = Bound_client::value.index;
  first.on_call = [&] { f.controller.run_forget_me_for_every_sensor(second); };
  f.set(*f.a, f.t.duration, Property_value(std::int32_t{6}));
  EXPECT_EQ(f.controller.on_idle(), 1u);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_FALSE(second.SensorIsValid_Idx(idx));
  EXPECT_EQ(f.controller.queued_count(), 0u);
}
