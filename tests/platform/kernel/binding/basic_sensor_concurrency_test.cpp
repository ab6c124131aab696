// Store threads make items and change them in transactions while the main
// thread re-evaluates Basic sensors and another thread evaluates Basic, both
// under read contexts. The readers meet the new items' collections at the
// same time; at the end every sensor shows what its expression reads now.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "basic_binding_fixture.h"

using namespace kernel;

TEST(Basic_sensors_concurrency, StoreThreadsChangeWhileSensorsEvaluate) {
  constexpr int items = 12, writers = 2, rounds = 300;
  Basic_binding_fixture f;
  std::vector<qItem*> tasks;
  for (int i = 0; i < items; ++i) tasks.push_back(f.t.make("T" + std::to_string(i), i));
  f.thread->commit_transaction(false, true);
  auto expression = [](int i) {
    const std::string t = "T" + std::to_string(i);
    return t + ".Duration * 1000 + " + t + ".Next.Children.Count";
  };
  for (int i = 0; i < items; ++i) f.client(expression(i));
  std::vector<qThread*> threads;
  for (int w = 0; w < writers; ++w) threads.push_back(f.server.allocate_qthread("w" + std::to_string(w), 2, nullptr));
  qThread* reader_thread = f.server.allocate_qthread("r", 2, nullptr);
  Basic_sensor_evaluator reader_evaluator(f.t.store);
  Bound_client reader_client;
  reader_client.SensorSetEvaluator(&reader_evaluator);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::atomic<int> running{writers};
  std::vector<std::thread> pool;
  for (int w = 0; w < writers; ++w) {
    pool.emplace_back([&, w] {
      qThread& mine = *threads[static_cast<std::size_t>(w)];
      for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; ++r) {
        {
          Store_write_scope scope(mine);
          qItem& task = *tasks[static_cast<std::size_t>((r * 5 + w) % items)];
          qItem* fresh = f.t.store.create_item(*f.t.task);
          f.t.store.set_property(task, f.t.next, Property_value(fresh->GetId()));
          f.t.store.set_property(task, f.t.duration, Property_value(std::int32_t{r * writers + w}));
          if (r % 3 == 0) fresh->get_collection(f.t.children)->append(task);
        }
        mine.commit_transaction(true, false);
      }
      --running;
    });
  }
  std::atomic<int> reader_successes{0};
  pool.emplace_back([&] {
    // Passes while the writers run, and one more after they have ended: an
    // early pass fails on tasks that have no Next yet, and on a loaded machine
    // the writers may end during it.
    for (;;) {
      const bool last = running == 0;
      QRead_context context;
      EXPECT_TRUE(reader_thread->register_read_context(context));
      for (int i = 0; i < items; ++i) {
        variant v;
        if (reader_client.Evaluate(v, expression(i))) ++reader_successes;
      }
      if (last) break;
    }
  });
  std::size_t calls = 0;
  while (running > 0) {
    QRead_context context;
    EXPECT_TRUE(f.thread->register_read_context(context));
    calls += f.controller.on_idle();
  }
  for (auto& t : pool) t.join();
  calls += f.controller.on_idle();

  EXPECT_GT(calls, 0u);
  EXPECT_GT(reader_successes.load(), 0);
  EXPECT_EQ(f.controller.queued_count(), 0u);
  for (int i = 0; i < items; ++i) {
    SCOPED_TRACE(expression(i));
    Bound_client& k = *f.clients[static_cast<std::size_t>(i)];
    const iSensor* s = k.get_sensors_container()->get(Bound_client::value.index);
    ASSERT_TRUE(s->is_valid());
    ASSERT_FALSE(s->has_error()) << s->error();
    variant now;
    ASSERT_TRUE(k.Evaluate(now, expression(i))) << k.last_error();
    EXPECT_EQ(s->value().to_long(), now.to_long());
  }
}
