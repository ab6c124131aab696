// Store threads change data on their own threads while the user-interface
// thread re-evaluates the sensors at idle: every change is seen, and at the end
// every sensor shows its item's last value.
#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "binding_fixture.h"

using namespace kernel;

TEST(Sensors_concurrency, ChangesFromStoreThreadsReachTheIdlePass) {
  constexpr int items = 16, writers = 2, rounds = 400;
  Binding_fixture f;
  std::vector<qItem*> tasks;
  for (int i = 0; i < items; ++i) tasks.push_back(f.t.make("T" + std::to_string(i), 0));
  for (int i = 0; i < items; ++i) f.client("T" + std::to_string(i) + ".Duration");
  std::vector<qThread*> threads;
  for (int w = 0; w < writers; ++w) threads.push_back(f.server.allocate_qthread("w" + std::to_string(w), 2, nullptr));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::atomic<int> running{writers};
  std::vector<std::thread> pool;
  for (int w = 0; w < writers; ++w) {
    pool.emplace_back([&, w] {
      for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; ++r) {
        {
          Store_write_scope scope(*threads[static_cast<std::size_t>(w)]);
          // 7 and 16 share no factor, so each writer reaches all 16 items in 16 rounds; at r = 3
          // writer 0 takes item 5 and writer 1 item 6.
          qItem& it = *tasks[static_cast<std::size_t>((r * 7 + w) % items)];
          // No number is written twice: they run from 1 (r = 0, w = 0) to 800 (r = 399, w = 1), so
          // a sensor left behind cannot match by chance.
          f.t.store.set_property(it, f.t.duration, Property_value(std::int32_t{r * writers + w + 1}));
        }
        threads[static_cast<std::size_t>(w)]->commit_transaction(true, false);
      }
      --running;
    });
  }
  std::size_t calls = 0;
  while (running > 0) calls += f.controller.on_idle();
  for (auto& t : pool) t.join();
  // A writer can commit after the loop's last pass has looked at the queue, so one more pass is
  // needed once all writers have joined.
  calls += f.controller.on_idle();
  EXPECT_GT(calls, 0u);
  EXPECT_EQ(f.controller.queued_count(), 0u);
  // Which writer came last to an item depends on scheduling, so the expected value is read from
  // the item.
  for (int i = 0; i < items; ++i) {
    const auto& k = *f.clients[static_cast<std::size_t>(i)];
    const iSensor* s = k.get_sensors_container()->get(Bound_client::value.index);
    ASSERT_TRUE(s->is_valid());
    EXPECT_EQ(s->value().to_long(), tasks[static_cast<std::size_t>(i)]->get_property_i32("Duration"));
  }
}
