/*
 * Checks on a single thread the values of the lock word, the guard's one-time release, and that
 * taking a lock leaves the thread's process section as it was.
 */
#include "platform/viz_os/spin_lock.h"

#include <gtest/gtest.h>

#include "platform/viz_os/process_point.h"
#include "platform/viz_os/thread_heap.h"

TEST(SpinLock, WordIsMinusOneFreeAndZeroHeld) {
  Spin_lock_word w{spin_lock_free};
  EXPECT_EQ(spin_lock_acquire(w), &w);
  EXPECT_EQ(w.load(), 0);
  EXPECT_EQ(spin_lock_release(w), &w);
  EXPECT_EQ(w.load(), -1);
  {
    Spin_lock_guard g(w);
    EXPECT_TRUE(g.holds());
    EXPECT_EQ(w.load(), 0);
    g.release();
    g.release();  // once only
    EXPECT_EQ(w.load(), -1);
  }
  EXPECT_EQ(w.load(), -1);
}

TEST(SpinLock, SectionIsRestoredAfterAcquire) {
  const int slot = thread_heap()->slot();
  Process_point::in_section[slot] = 4;
  Spin_lock_word w{spin_lock_free};
  spin_lock_acquire(w);
  EXPECT_EQ(current_process_section(), 4);
  spin_lock_release(w);
  // The slot belongs to the test thread and outlives this test, so the section is put back to 0.
  Process_point::in_section[slot] = 0;
}
