/*
 * Tests Rw_lock between threads: an upgrade from shared to exclusive that must wait for other
 * readers but not for itself, queued readers that are released together, and a randomized stress
 * run. Each scenario first waits until the other threads are blocked on the lock's cv and then
 * lets go of the hold that stops them. Where a thread might never wake, the test abandons the run
 * before it reaches a join that would hang.
 */
#include "platform/kernel/threads/rw_lock_guard.h"
#include "support/lock_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

using lock_test::blocked_on;
using lock_test::eventually;

TEST(RwLockConcurrency, ExclusiveWaitsForOtherReaderThenUpgrades) {
  Rw_lock lock;
  Rw_lock_guard mine(nullptr, &lock, Rw_lock_guard::shared);
  std::atomic<qThread*> upgrader{nullptr};
  std::atomic<bool> owns{false};
  std::atomic<bool> done{false};
  std::thread t([&] {
    upgrader = qThread::current();
    Rw_lock_guard r(nullptr, &lock, Rw_lock_guard::shared);
    // The lock has two readers here, the main thread and this one. The thread's own share is 1, so
    // it waits until readers falls from 2 to 1 and keeps its shared hold throughout.
    Rw_lock_guard w(nullptr, &lock, Rw_lock_guard::exclusive);
    owns = true;
    while (!done.load()) std::this_thread::yield();
  });
  ASSERT_TRUE(eventually([&] { return blocked_on(upgrader.load(), lock.cv); }));
  EXPECT_FALSE(owns.load());
  mine.unlock();  // one reader left, the upgrader's own
  if (!eventually([&] { return owns.load(); })) lock_test::abandon("upgrader not woken when the other reader left");
  done = true;
  t.join();
  EXPECT_TRUE(lock.is_free());
}

TEST(RwLockConcurrency, UpgradeWithFullSlotsWaitsForOtherReaderOnly) {
  // The three other locks fill the thread's shared slots, so its hold of target is recorded in
  // overflow. The upgrade has to find that share there, or it would count itself as a foreign
  // reader and never finish.
  Rw_lock others[3], target;
  Rw_lock_guard mine(nullptr, &target, Rw_lock_guard::shared);
  std::atomic<qThread*> upgrader{nullptr};
  std::atomic<bool> owns{false};
  std::thread t([&] {
    upgrader = qThread::current();
    Rw_lock_guard g0(nullptr, &others[0], Rw_lock_guard::shared);
    Rw_lock_guard g1(nullptr, &others[1], Rw_lock_guard::shared);
    Rw_lock_guard g2(nullptr, &others[2], Rw_lock_guard::shared);
    Rw_lock_guard r(nullptr, &target, Rw_lock_guard::shared);
    Rw_lock_guard w(nullptr, &target, Rw_lock_guard::exclusive);
    owns = true;
  });
  ASSERT_TRUE(eventually([&] { return blocked_on(upgrader.load(), target.cv); }));
  mine.unlock();
  if (!eventually([&] { return owns.load(); })) lock_test::abandon("upgrade with full slots waits for itself");
  t.join();
  EXPECT_TRUE(target.is_free());
}

// Readers queued behind an exclusive owner all get in when it leaves, not
// one at a time.
TEST(RwLockConcurrency, QueuedReadersEnterTogether) {
  constexpr int readers = 3;
  Rw_lock lock;
  // Taken before the readers are started, so that all of them have to queue.
  auto owner = std::make_unique<Rw_lock_guard>(nullptr, &lock, Rw_lock_guard::exclusive);
  std::atomic<int> inside{0};
  std::atomic<int> started{0};
  std::vector<qThread*> threads(readers, nullptr);
  std::atomic<bool> all_together{true};
  std::vector<std::thread> pool;
  for (int i = 0; i < readers; ++i)
    pool.emplace_back([&, i] {
      threads[i] = qThread::current();
      // Raised after the slot in threads is written. The main thread reads the plain pointers only
      // once started has reached 3, which keeps those accesses free of a data race.
      started.fetch_add(1);
      Tree_data_read_lock r(nullptr, &lock);
      inside.fetch_add(1);
      // Stay inside until every reader is in.
      if (!eventually([&] { return inside.load() == readers; }, std::chrono::milliseconds(5000))) all_together = false;
    });
  ASSERT_TRUE(eventually([&] {
    if (started.load() < readers) return false;
    for (qThread* t : threads)
      if (!blocked_on(t, lock.cv)) return false;
    return true;
  }));
  // This single release has to admit all three readers. If they came in one at a time, the first
  // would stay inside until its 5000 ms ran out and clear all_together.
  owner.reset();
  for (auto& t : pool) t.join();
  EXPECT_TRUE(all_together.load());
  EXPECT_TRUE(lock.is_free());
}

// Several threads take the lock shared, exclusive and nested; one of them
// also upgrades. Any lost wake-up leaves a thread blocked and fails the run.
TEST(RwLockConcurrency, StressKeepsExclusionAndLosesNoWakeUp) {
  Rw_lock lock;
  constexpr int thread_count = 5;
  constexpr int rounds = 1500;
  std::atomic<int> writers_inside{0};
  std::atomic<int> readers_inside{0};
  std::atomic<int> violations{0};
  std::atomic<int> finished{0};
  // A plain long on purpose: only the lock keeps its increments apart. If two writers overlapped,
  // an update could be lost and the value would end up below writes.
  long protected_value = 0;
  std::atomic<long> writes{0};  // counted outside the lock's protection
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);

  std::vector<std::thread> pool;
  for (int id = 0; id < thread_count; ++id)
    pool.emplace_back([&, id] {
      // A fixed seed for each thread makes its sequence of choices repeatable. The + 1 matters
      // because this generator treats seed 0 like seed 1, which would give threads 0 and 1 the
      // same sequence.
      std::minstd_rand rng(id + 1);
      for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline; ++i) {
        // Kinds 0 and 1 read and kind 2 writes. Kind 3 also writes, except on thread 0, where it
        // upgrades.
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0 || kind == 1) {
          Tree_data_read_lock r(nullptr, &lock);
          readers_inside.fetch_add(1);
          if (writers_inside.load() != 0) violations.fetch_add(1);
          // volatile keeps the compiler from dropping a read whose result is not used.
          volatile long seen = protected_value;
          (void)seen;
          readers_inside.fetch_sub(1);
        } else if (kind == 2 || id != 0) {
          Rw_lock_guard w(nullptr, &lock, Rw_lock_guard::exclusive);
          if (writers_inside.fetch_add(1) != 0 || readers_inside.load() != 0) violations.fetch_add(1);
          ++protected_value;
          writes.fetch_add(1);
          {
            // The inner holds end before the outer one, so the thread stays owner throughout. This
            // path adds 2 to both protected_value and writes. The nested read leaves
            // readers_inside alone, as it would look like a foreign reader.
            Rw_lock_guard again(nullptr, &lock, Rw_lock_guard::exclusive);  // nested
            Tree_data_read_lock own_read(nullptr, &lock);                   // owner reads too
            ++protected_value;
            writes.fetch_add(1);
          }
          writers_inside.fetch_sub(1);
        } else {
          // Only thread 0 upgrades, so upgrades never wait on each other.
          Tree_data_read_lock r(nullptr, &lock);
          // Two upgrading threads would each keep a shared hold that the other waits for, and
          // neither could go on.
          Rw_lock_guard w(nullptr, &lock, Rw_lock_guard::exclusive);
          if (writers_inside.fetch_add(1) != 0) violations.fetch_add(1);
          ++protected_value;
          writes.fetch_add(1);
          // Lowered while the lock is still held, so the next owner finds 0.
          writers_inside.fetch_sub(1);
        }
      }
      finished.fetch_add(1);
    });
  if (!eventually([&] { return finished.load() == thread_count; }, std::chrono::milliseconds(20000)))
    lock_test::abandon("lock stress: a thread was never woken");
  // The joins must come before the checks below, because protected_value is not atomic.
  for (auto& t : pool) t.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(protected_value, writes.load());
  EXPECT_TRUE(lock.is_free());
  EXPECT_FALSE(lock.cv.has_waiters());
  // Besides the lock being free and its queue empty, the cv's own spin word must have been given
  // back.
  EXPECT_EQ(lock.cv.lock_word().load(), spin_lock_free);
}
