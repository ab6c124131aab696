// Store threads writing and reading one store at the same time, under the
// store's data lock: writers change pairs of values in transactions (and undo
// some), readers in read contexts must never see a half-made change.
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "platform/kernel/transactions/store_server.h"
#include "support/test_store.h"

using namespace kernel;

TEST(Store_threads, ReadersNeverSeeHalfATransaction) {
  constexpr std::int32_t total = 1000;
  constexpr int writers = 3, readers = 3, rounds = 300;
  kernel_test::Test_store t;
  Store_server server;
  server.attach(&t.store);
  qItem* a = t.make("A", total);
  qItem* b = t.make("B", 0);

  std::vector<qThread*> threads;
  for (int i = 0; i < writers + readers; ++i) threads.push_back(server.allocate_qthread(std::to_string(i), 2, nullptr));

  std::atomic<bool> done{false};
  // every thread runs before any writes: readers that start late would see none of it
  std::latch start(writers + readers);
  std::atomic<int> torn{0}, reads{0}, undone{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::vector<std::thread> pool;
  for (int w = 0; w < writers; ++w) {
    pool.emplace_back([&, w] {
      qThread& me = *threads[static_cast<std::size_t>(w)];
      start.arrive_and_wait();
      for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; ++r) {
        {
          Store_write_scope scope(me);
          const std::int32_t v = (w * 7919 + r * 104729) % total;
          t.store.set_property(*a, t.duration, Property_value(v));
          t.store.set_property(*b, t.duration, Property_value(total - v));
          qItem* tmp = t.store.create_item(*t.task);
          t.store.delete_item(*tmp);
        }
        me.commit_transaction(true, false);
        if (r % 5 == 4 && me.undo()) ++undone;
      }
    });
  }
  for (int rd = 0; rd < readers; ++rd) {
    pool.emplace_back([&, rd] {
      qThread& me = *threads[static_cast<std::size_t>(writers + rd)];
      start.arrive_and_wait();
      while (!done) {
        QRead_context context;
        ASSERT_TRUE(me.register_read_context(context));
        const std::int32_t x = a->get_property_i32("Duration");
        const std::int32_t y = b->get_property_i32("Duration");
        if (x + y != total) ++torn;
        ++reads;
      }
    });
  }
  for (int w = 0; w < writers; ++w) pool[static_cast<std::size_t>(w)].join();
  done = true;
  for (std::size_t i = writers; i < pool.size(); ++i) pool[i].join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_GT(undone.load(), 0);
  EXPECT_EQ(a->get_property_i32("Duration") + b->get_property_i32("Duration"), total);
  EXPECT_EQ(server.data_lock().readers, 0);
  EXPECT_EQ(t.store.item_count(0), 2u);
  server.attach(nullptr);
}
