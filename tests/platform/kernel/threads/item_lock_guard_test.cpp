/*
 * Tests qItem_lock_guard first on one thread, where the lock's counters can be read directly, then
 * with a second thread that reads, writes or has to wait, and last with four threads mixing the
 * three kinds of hold. A guard takes its hold in the constructor and gives it back in release() or
 * the destructor, and the item's reference count rises and falls with it. The blocking tests wait
 * until the other thread is blocked on the lock's cv before they release, so that the wake-up
 * itself is tested.
 */
#include "platform/kernel/threads/item_lock_guard.h"
#include "support/lock_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using lock_test::blocked_on;
using lock_test::eventually;

namespace {

// The callback is empty, so a reference count that falls back to 0 has no effect on an Item that
// lives on the test's stack.
struct Item : qItem_lockable {
  void last_reference_removed() override {}
};

}  // namespace

TEST(ItemLockGuard, HoldKindsAndCreatorFlags) {
  Item item;
  qThread* me = qThread::current();
  {
    // The hold kind and the creator's flags share one word. The kind lies above the low 24 bits,
    // so masking with 0xFFFFFF leaves 0x4, and release() clears the kind but keeps that 0x4.
    qItem_lock_guard g(me, &item, qItem_lock_guard::read_hold | 0x4);
    EXPECT_EQ(g.hold_kind(), qItem_lock_guard::read_hold);
    EXPECT_EQ(g.mode() & 0xFFFFFF, 0x4u);
    EXPECT_EQ(item.item_lock.readers, 1);
    EXPECT_EQ(item.reference_count.load(), 1);
    // The pointer names an item only during the acquisition. Once the hold is taken it is null
    // again.
    EXPECT_EQ(me->item_being_locked.load(), nullptr);
    EXPECT_EQ(g.release(), me);
    EXPECT_EQ(g.hold_kind(), 0u);
    EXPECT_EQ(g.mode(), 0x4u);
    EXPECT_STREQ(me->lock_label, "~qItem_lock_guard");
    EXPECT_EQ(item.item_lock.readers, 0);
    g.release();  // again: nothing
    EXPECT_EQ(item.item_lock.readers, 0);
  }
  EXPECT_EQ(item.reference_count.load(), 0);
  {
    qItem_lock_guard w(me, &item, qItem_lock_guard::write_hold);
    EXPECT_EQ(item.item_lock.writer, 1);
  }
  EXPECT_EQ(item.item_lock.writer, 0);
  {
    qItem_lock_guard t(me, &item, qItem_lock_guard::third_hold);
    EXPECT_EQ(item.item_lock.third, 1);
  }
  EXPECT_EQ(item.item_lock.third, 0);
  EXPECT_EQ(item.reference_count.load(), 0);
}

TEST(ItemLockGuard, NullItemAndEmptyGuardDoNothing) {
  qThread* me = qThread::current();
  {
    // With a null item the mode is still stored whole, hold kind included, though there is nothing
    // to lock or to release.
    qItem_lock_guard none(me, nullptr, qItem_lock_guard::write_hold | 1);
    EXPECT_EQ(none.mode(), qItem_lock_guard::write_hold | 1);
  }
  Item item;
  {
    // Mode 1 has no hold kind, so neither a count nor a reference is taken. The destructor writes
    // its label all the same, which the "x" set below makes visible.
    qItem_lock_guard empty(me, &item, 1);
    EXPECT_EQ(empty.hold_kind(), 0u);
    me->lock_label = "x";
  }
  EXPECT_STREQ(me->lock_label, "~qItem_lock_guard");
  EXPECT_EQ(item.reference_count.load(), 0);
  EXPECT_EQ(item.item_lock.readers + item.item_lock.writer + item.item_lock.third, 0);
}

TEST(ItemLockGuard, StateRecordInit) {
  // The record starts with a non-null item, 7 and 9, so a field that the init function failed to
  // write would show up in the checks.
  qItem_lock_guard_state s{reinterpret_cast<qItem_lockable*>(&s), nullptr, 7, 9};
  qThread* me = qThread::current();
  EXPECT_EQ(qItem_lock_guard_state_init(&s, me, 0x1000004), &s);
  EXPECT_EQ(s.item, nullptr);
  EXPECT_EQ(s.thread, me);
  EXPECT_EQ(s.mode, 0x1000004u);
  EXPECT_EQ(s.reserved, 0u);
}

TEST(ItemLockGuard, OwnerReadsAreNotCountedAndNeverBlockAWriter) {
  Item item;
  qItem_owner_ref ref;
  ref.thread = qThread::current();
  item.item_lock.owner = &ref;
  // The current thread is the one named by the lock's owner, so this read is granted without
  // raising readers. The writer below can therefore finish while this guard is alive. A counted
  // read would block it and the join would hang.
  qItem_lock_guard read(nullptr, &item, qItem_lock_guard::read_hold);
  EXPECT_EQ(item.item_lock.readers, 0);
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    qItem_lock_guard w(nullptr, &item, qItem_lock_guard::write_hold);
    wrote = true;
  });
  writer.join();
  EXPECT_TRUE(wrote.load());
  // While another thread writes, the owner still reads.
  std::atomic<bool> holding{false}, leave{false};
  std::thread writer2([&] {
    qItem_lock_guard w(nullptr, &item, qItem_lock_guard::write_hold);
    holding = true;
    while (!leave.load()) std::this_thread::yield();
  });
  ASSERT_TRUE(eventually([&] { return holding.load(); }));
  {
    qItem_lock_guard again(nullptr, &item, qItem_lock_guard::read_hold);
    EXPECT_EQ(item.item_lock.readers, 0);
  }
  leave = true;
  writer2.join();
  // ref is declared after item and so is destroyed before it. Clearing the pointer keeps the lock
  // from naming a dead object.
  item.item_lock.owner = nullptr;
}

TEST(ItemLockGuard, WriterWaitsForReaderAndIsWoken) {
  Item item;
  // Held through a unique_ptr so that reset() can end the hold at a chosen point and not at the
  // end of the scope.
  auto read = std::make_unique<qItem_lock_guard>(nullptr, &item, qItem_lock_guard::read_hold);
  std::atomic<qThread*> wt{nullptr};
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    wt = qThread::current();
    qItem_lock_guard w(nullptr, &item, qItem_lock_guard::write_hold);
    wrote = true;
  });
  // Without this wait the check that nothing was written could pass merely because the writer had
  // not started yet.
  ASSERT_TRUE(eventually([&] { return blocked_on(wt.load(), item.item_lock.cv); }));
  EXPECT_EQ(wt.load()->item_being_locked.load(), static_cast<const void*>(static_cast<qItem_lockable*>(&item)));
  EXPECT_FALSE(wrote.load());
  read.reset();
  // If the wake-up is lost, join() would block forever, so the run is abandoned with a message
  // first.
  if (!eventually([&] { return wrote.load(); })) lock_test::abandon("writer not woken");
  writer.join();
}

TEST(ItemLockGuard, ThirdReleaseWakesEvenWhenCountStaysAboveZero) {
  Item item;
  qItem_owner_ref ref;
  ref.thread = qThread::current();
  item.item_lock.owner = &ref;
  auto t1 = std::make_unique<qItem_lock_guard>(nullptr, &item, qItem_lock_guard::third_hold);
  auto t2 = std::make_unique<qItem_lock_guard>(nullptr, &item, qItem_lock_guard::third_hold);
  // The owner thread can stack third holds, here from 1 to 2. A different thread has to wait until
  // the count is back to 0.
  EXPECT_EQ(item.item_lock.third, 2);
  std::atomic<qThread*> wt{nullptr};
  std::atomic<bool> got{false};
  std::thread other([&] {
    wt = qThread::current();
    qItem_lock_guard t(nullptr, &item, qItem_lock_guard::third_hold);
    got = true;
  });
  ASSERT_TRUE(eventually([&] { return blocked_on(wt.load(), item.item_lock.cv); }));
  t1.reset();
  EXPECT_EQ(item.item_lock.third, 1);
  // The waiter is woken, tests again, and queues again.
  ASSERT_TRUE(eventually([&] {
    // The cv is acquired around has_waiters() so that the queue cannot change while it is looked
    // at.
    item.item_lock.cv.acquire();
    bool queued = item.item_lock.cv.has_waiters();
    item.item_lock.cv.release();
    return queued && blocked_on(wt.load(), item.item_lock.cv);
  }));
  EXPECT_FALSE(got.load());
  // The count goes from 1 to 0 here, and now the waiter's test succeeds.
  t2.reset();
  if (!eventually([&] { return got.load(); })) lock_test::abandon("third-hold waiter not woken");
  other.join();
  item.item_lock.owner = nullptr;
}

TEST(ItemLockGuard, StressReadWriteThirdKeepInvariants) {
  Item item;
  constexpr int thread_count = 4, rounds = 1500;
  std::atomic<int> readers_in{0}, writers_in{0}, thirds_in{0}, violations{0}, finished{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::vector<std::thread> pool;
  for (int id = 0; id < thread_count; ++id)
    pool.emplace_back([&, id] {
      for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline; ++i) {
        // Adding id staggers the kinds: in round 0 threads 0 and 3 read, thread 1 writes and
        // thread 2 takes the third hold. In round 1 each moves on to the next kind.
        switch ((i + id) % 3) {
          case 0: {
            qItem_lock_guard g(nullptr, &item, qItem_lock_guard::read_hold);
            readers_in.fetch_add(1);
            if (writers_in.load()) violations.fetch_add(1);
            readers_in.fetch_sub(1);
            break;
          }
          case 1: {
            qItem_lock_guard g(nullptr, &item, qItem_lock_guard::write_hold);
            // fetch_add returns the earlier value, so anything but 0 means that a second writer is
            // inside. The counters go down before the guard is destroyed, or the next holder could
            // see a stale count.
            if (writers_in.fetch_add(1) || readers_in.load()) violations.fetch_add(1);
            writers_in.fetch_sub(1);
            break;
          }
          default: {
            qItem_lock_guard g(nullptr, &item, qItem_lock_guard::third_hold);
            // Third holds are checked only against each other. Overlap with readers or writers is
            // not counted as a violation.
            if (thirds_in.fetch_add(1)) violations.fetch_add(1);
            thirds_in.fetch_sub(1);
            break;
          }
        }
      }
      finished.fetch_add(1);
    });
  if (!eventually([&] { return finished.load() == thread_count; }, std::chrono::milliseconds(20000)))
    lock_test::abandon("item lock stress: a thread was never woken");
  for (auto& t : pool) t.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(item.item_lock.readers + item.item_lock.writer + item.item_lock.third, 0);
  EXPECT_EQ(item.reference_count.load(), 0);
  EXPECT_FALSE(item.item_lock.cv.has_waiters());
}
