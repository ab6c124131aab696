/*
 * Races threads on counted pointers, a spin lock and the list of registered expressions, and
 * checks the state left once they are joined. The spin lock test also looks inside the wait,
 * through the section that a waiting thread publishes for its heap slot. Each test keeps its
 * shared objects alive until the threads are joined.
 */
#include "common/locks/counted_ptr.h"
#include "common/locks/registered_expression.h"
#include "common/locks/spin_lock.h"
#include "lock_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts removals instead of deleting, so the object can live on the stack and be read after both
// releases.
struct Counted : h_target {
  std::atomic<int>* removed;
  explicit Counted(std::atomic<int>* removed) : removed(removed) {}
  void last_reference_removed() override { removed->fetch_add(1); }
};

}  // namespace

TEST(CountedPtrConcurrency, TwoLastReleasesRemoveOnce) {
  for (int round = 0; round < 300; ++round) {
    std::atomic<int> removed{0};
    Counted obj(&removed);
    counted_ptr<Counted> p1(&obj), p2(&obj);
    std::atomic<int> ready{0};
    auto drop = [&](counted_ptr<Counted>& p) {
      ready.fetch_add(1);
      // Holds each thread until both have arrived, so that the two releases overlap.
      while (ready.load() < 2) {}
      counted_ptr_release(p);
    };
    std::thread a(drop, std::ref(p1)), b(drop, std::ref(p2));
    a.join();
    b.join();
    ASSERT_EQ(removed.load(), 1) << "round " << round;
    ASSERT_EQ(obj.reference_count.load(), 0);
  }
}

TEST(SpinLockConcurrency, ExcludesAndShowsSpinSection) {
  Spin_lock_word w{spin_lock_free};
  spin_lock_acquire(w);
  std::atomic<int> slot{-1};
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    slot = thread_heap()->slot();
    spin_lock_acquire(w);
    got = true;
    spin_lock_release(w);
  });
  // The slot starts at -1, so in_section is not indexed before the waiter has stored its own.
  ASSERT_TRUE(lock_test::eventually(
      [&] { return slot.load() >= 0 && Process_point::in_section[slot.load()].load() == Process_point::spin; }));
  EXPECT_FALSE(got.load());
  spin_lock_release(w);
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(w.load(), spin_lock_free);

  // Counted increments under the lock from several threads.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        Spin_lock_guard g(w);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  // counter is a plain long: 4 threads times 2000 gives 8000 only if no increment is lost.
  EXPECT_EQ(counter, 8000);
  EXPECT_EQ(w.load(), spin_lock_free);
}

TEST(RegisteredExpressionConcurrency, ConcurrentInitsAllLinked) {
  constexpr int threads = 4, per_thread = 200;
  std::vector<std::vector<Viz_expression>> records(threads, std::vector<Viz_expression>(per_thread));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (auto& r : records[t]) registered_expression_init(&r);
    });
  for (auto& t : pool) t.join();
  int listed = 0;
  for (Viz_expression* e = registered_expressions.head; e; e = e->next) {
    if (e->next) {
      ASSERT_EQ(e->next->previous, e);
    }
    ++listed;
  }
  EXPECT_GE(listed, threads * per_thread);
  // The list holds pointers into records, so they are unlinked before the vectors go.
  for (auto& v : records)
    for (auto& r : v) registered_expressions.remove(&r);
}
