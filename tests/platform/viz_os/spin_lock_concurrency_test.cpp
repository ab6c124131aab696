/*
 * Puts a spin lock under real contention: first one waiter that must stay blocked and be visible
 * as spinning, then four threads sharing a counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/viz_os/process_point.h"
#include "platform/viz_os/spin_lock.h"
#include "platform/viz_os/thread_heap.h"
#include "support/lock_test_support.h"

TEST(SpinLockConcurrency, ExcludesAndShowsSpinSection) {
  Spin_lock_word w{spin_lock_free};
  spin_lock_acquire(w);
  std::atomic<int> slot{-1};
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    // Published before the acquire, so that the main thread knows which slot's section to watch;
    // -1 means not yet known.
    slot = thread_heap()->slot();
    spin_lock_acquire(w);
    got = true;
    spin_lock_release(w);
  });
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
  EXPECT_EQ(counter, 8000);
  EXPECT_EQ(w.load(), spin_lock_free);
}
