/*
 * Tests Rw_lock_guard on a single thread, where a wrong decision to wait would hang the test. A
 * hold is recorded both in the lock (readers, owner) and in the qThread (shared_count,
 * exclusive_hold), and the tests compare the two sides. They cover the modes, upgrading, re-entry,
 * nested locks, holds beyond the three shared slots, and the process section around a hold.
 */
#include "platform/kernel/threads/rw_lock_guard.h"

#include <gtest/gtest.h>

TEST(RwLockGuard, ModesTakeSharedExclusiveOrNothing) {
  Rw_lock lock;
  qThread* me = qThread::current();
  {
    Rw_lock_guard none(me, &lock, 0);
    EXPECT_EQ(none.mode(), 0);
    EXPECT_TRUE(lock.is_free());
    Rw_lock_guard odd(me, &lock, 7);
    EXPECT_EQ(odd.mode(), 7);  // stored, nothing taken
    EXPECT_TRUE(lock.is_free());
    // unlock() resets the stored mode to 0 even though mode 7 never took anything.
    odd.unlock();
    EXPECT_EQ(odd.mode(), 0);
    EXPECT_TRUE(lock.is_free());
  }
  {
    Tree_data_read_lock r(me, &lock);
    EXPECT_EQ(r.mode(), Rw_lock_guard::shared);
    EXPECT_EQ(lock.readers, 1);
    EXPECT_EQ(me->shared_count(&lock), 1);
    r.unlock();
    EXPECT_EQ(r.mode(), 0);
    r.unlock();  // again: nothing
    EXPECT_EQ(lock.readers, 0);
    EXPECT_EQ(me->shared_count(&lock), 0);
    EXPECT_NE(me->state_flags & qThread::gave_back_hold, 0u);
  }
  {
    // With a null thread the guard looks up the current one.
    Rw_lock_guard w(nullptr, &lock, Rw_lock_guard::exclusive);
    EXPECT_EQ(w.thread(), me);
    EXPECT_EQ(lock.owner.load(), me);
    EXPECT_EQ(me->exclusive_hold.lock, &lock);
    // The request is cleared once the lock is owned, and exclusive_hold names the lock from then
    // on.
    EXPECT_EQ(me->exclusive_request, nullptr);
    w.release_legacy();
    EXPECT_EQ(w.mode(), 0);
  }
  EXPECT_TRUE(lock.is_free());
  EXPECT_EQ(me->exclusive_hold.lock, nullptr);
}

TEST(RwLockGuard, OnlyReaderUpgradesAtOnce) {
  Rw_lock lock;
  qThread* me = qThread::current();
  Rw_lock_guard r(me, &lock, Rw_lock_guard::shared);
  // Mode none means that the destructor releases nothing, so the exclusive hold taken by hand
  // below must also be released by hand.
  Rw_lock_guard w(me, &lock, Rw_lock_guard::none);
  // The guard object only names the lock; acquire through it directly.
  EXPECT_EQ(w.acquire_exclusive(), 1);
  EXPECT_EQ(lock.owner.load(), me);
  w.release_exclusive();
  EXPECT_EQ(lock.owner.load(), nullptr);
  // The upgrade did not use up the shared hold. r still has it and gives it back at the end of the
  // scope.
  EXPECT_EQ(lock.readers, 1);
}

TEST(RwLockGuard, OwnerReentersExclusiveAndSharedWithoutWaiting) {
  Rw_lock lock;
  qThread* me = qThread::current();
  {
    Rw_lock_guard outer(me, &lock, Rw_lock_guard::exclusive);
    {
      Rw_lock_guard inner(me, &lock, Rw_lock_guard::none);
      // The result is the recursion depth: 1 from outer, 2 with this call.
      EXPECT_EQ(inner.acquire_exclusive(), 2);
      Rw_lock_guard read(me, &lock, Rw_lock_guard::shared);
      // A shared hold taken by the owner is counted as a reader like any other, but it does not
      // wait.
      EXPECT_EQ(lock.readers, 1);
      inner.release_exclusive();
      EXPECT_EQ(lock.owner.load(), me);  // recursion 1 left
    }
    EXPECT_EQ(lock.readers, 0);
    EXPECT_EQ(lock.owner.load(), me);
  }
  EXPECT_TRUE(lock.is_free());
}

TEST(RwLockGuard, NestedExclusiveHoldsOfTwoLocksAreFreedSeparately) {
  Rw_lock a, b;
  qThread* me = qThread::current();
  {
    Rw_lock_guard ga(me, &a, Rw_lock_guard::exclusive);
    {
      Rw_lock_guard gb(me, &b, Rw_lock_guard::exclusive);
      EXPECT_EQ(b.owner.load(), me);
    }
    EXPECT_TRUE(b.is_free());
    // Giving back b must leave the thread's hold of a as it was.
    EXPECT_EQ(a.owner.load(), me);
  }
  EXPECT_TRUE(a.is_free());
}

// A thread whose three shared slots hold other locks still knows its own
// share of a fourth lock, so asking for that lock exclusively does not wait
// for itself.
TEST(RwLockGuard, UpgradeWithFullSharedSlotsDoesNotWaitForItself) {
  Rw_lock others[3], target;
  qThread* me = qThread::current();
  Rw_lock_guard g0(me, &others[0], Rw_lock_guard::shared);
  Rw_lock_guard g1(me, &others[1], Rw_lock_guard::shared);
  Rw_lock_guard g2(me, &others[2], Rw_lock_guard::shared);
  // Both holds of target share one overflow entry with count 2. The exclusive request compares the
  // lock's 2 readers with this share and finds no one else to wait for.
  Rw_lock_guard r1(me, &target, Rw_lock_guard::shared);
  Rw_lock_guard r2(me, &target, Rw_lock_guard::shared);
  EXPECT_EQ(me->shared_count(&target), 2);
  {
    Rw_lock_guard w(me, &target, Rw_lock_guard::exclusive);
    EXPECT_EQ(target.owner.load(), me);
  }
  r1.unlock();
  r2.unlock();
  EXPECT_TRUE(target.is_free());
  // The entry goes away when its count reaches 0, while g0 to g2 still occupy the slots.
  EXPECT_EQ(me->overflow_hold_count(), 0u);
}

TEST(RwLockGuard, SectionsDuringAndAfter) {
  Rw_lock lock;
  const int slot = thread_heap()->slot();
  // Puts the thread in section 2 beforehand, to show that taking and releasing the lock leaves
  // that value in place.
  Process_point::in_section[slot] = 2;
  {
    Rw_lock_guard g(nullptr, &lock, Rw_lock_guard::shared);
    EXPECT_EQ(current_process_section(), 2);
  }
  EXPECT_EQ(current_process_section(), 2);
  // The array outlives this test, so the slot is reset for whatever runs next on this thread.
  Process_point::in_section[slot] = 0;
}
