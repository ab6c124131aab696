/*
 * Tests the bookkeeping a qThread keeps about itself: its identity, its state flags and its table
 * of shared holds. The table has three slots and an overflow area, and a lock has one entry with a
 * count, wherever that entry sits. Callers call reserve_shared before record_shared, and one
 * drop_shared undoes one record.
 */
#include "platform/kernel/threads/q_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Only the addresses are used as keys.
const Rw_lock* lock_at(int i) { return reinterpret_cast<const Rw_lock*>(static_cast<std::uintptr_t>(0x1000 + 16 * i)); }

}  // namespace

TEST(QThread, OnePerThreadWithItsOwnAdapterAndEvent) {
  qThread* mine = qThread::current();
  EXPECT_EQ(mine, qThread::current());
  EXPECT_EQ(mine->adapter.event, &mine->event);
  EXPECT_EQ(mine->adapter.owner, mine);
  qThread* other = nullptr;
  // join() makes the write to other visible here. The pointer is then only compared, since its
  // thread has ended.
  std::thread([&] { other = qThread::current(); }).join();
  EXPECT_NE(other, mine);
}

TEST(QThread, StateFlagsOnAcquireAndGiveBack) {
  qThread t;
  t.state_flags = qThread::hold_flag_2;
  // Acquiring adds its flag and keeps hold_flag_2, while giving back replaces the whole word.
  t.mark_acquiring();
  EXPECT_EQ(t.state_flags, qThread::acquiring_hold | qThread::hold_flag_2);
  t.mark_gave_back();
  EXPECT_EQ(t.state_flags, qThread::gave_back_hold);
}

TEST(QThread, SharedHoldsFillThreeSlotsThenOverflow) {
  qThread t;
  for (int i = 0; i < 5; ++i) {
    t.reserve_shared(lock_at(i));
    t.record_shared(lock_at(i));
  }
  // Locks 0 to 2 took the slots, and 3 and 4 went to overflow. This second hold of lock 4 raises
  // its count to 2 and leaves the overflow at two entries.
  t.reserve_shared(lock_at(4));
  t.record_shared(lock_at(4));
  EXPECT_EQ(t.shared_holds[0].lock, lock_at(0));
  EXPECT_EQ(t.shared_holds[2].lock, lock_at(2));
  EXPECT_EQ(t.overflow_hold_count(), 2u);
  EXPECT_EQ(t.shared_count(lock_at(4)), 2);
  EXPECT_EQ(t.shared_count(lock_at(9)), 0);

  t.drop_shared(lock_at(4));
  // The first drop took the count from 2 to 1. This one reaches 0 and removes the entry, so only
  // lock 3 stays in overflow.
  t.drop_shared(lock_at(4));
  EXPECT_EQ(t.shared_count(lock_at(4)), 0);
  EXPECT_EQ(t.overflow_hold_count(), 1u);
  t.drop_shared(lock_at(9));  // not held: nothing
}

TEST(QThread, LockHeldBehindAFreedSlotKeepsOneEntry) {
  qThread t;
  for (int i : {0, 1, 0, 1}) {
    t.reserve_shared(lock_at(i));
    t.record_shared(lock_at(i));
  }
  t.drop_shared(lock_at(0));
  t.drop_shared(lock_at(0));
  EXPECT_EQ(t.shared_holds[0].lock, nullptr);
  // Lock 1 sits in slot 1; another hold of it must not open a second entry in slot 0.
  t.reserve_shared(lock_at(1));
  t.record_shared(lock_at(1));
  EXPECT_EQ(t.shared_holds[0].lock, nullptr);
  EXPECT_EQ(t.shared_count(lock_at(1)), 3);
}
