/*
 * Checks the waiter queue of a condition variable step by step on one thread, then a real wake-up
 * across two threads. Waiters are adapters linked to each other, and the first one carries the
 * state of the whole queue: its tail, its length and what is left of a running broadcast. That
 * state has to move to the next adapter whenever the first one leaves. The fixture holds the
 * variable's lock around each test body, as the threaded test does around its own calls.
 */
#include "platform/viz_os/conditional_variable.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

class WaiterQueue : public ::testing::Test {
protected:
  qConditional_variable cv;
  std::array<qConditional_variable_adapter, 4> a{};
  std::array<Wake_event, 4> events;

  void SetUp() override {
    for (std::size_t i = 0; i < a.size(); ++i) a[i].event = &events[i];
    cv.acquire();
  }
  void TearDown() override { cv.release(); }
  void queue(std::initializer_list<int> which) {
    for (int i : which) cv.add_adapter(a[i]);
  }
};

}  // namespace

TEST_F(WaiterQueue, FirstWaiterKeepsTailAndCounts) {
  queue({0, 1, 2});
  EXPECT_EQ(cv.first_waiter(), &a[0]);
  EXPECT_EQ(a[0].last, &a[2]);
  EXPECT_EQ(a[0].queued_count, 3u);
  EXPECT_EQ(a[2].previous, &a[1]);

  EXPECT_EQ(cv.get_adapter(), &a[0]);
  EXPECT_EQ(cv.first_waiter(), &a[1]);
  EXPECT_EQ(a[1].last, &a[2]);
  EXPECT_EQ(a[1].previous, nullptr);
  EXPECT_EQ(a[1].queued_count, 2u);
  EXPECT_EQ(a[0].next, nullptr);
  EXPECT_EQ(a[0].in_queue, 0);
}

TEST_F(WaiterQueue, RemovingTheTailOrMiddleKeepsTheQueueLinked) {
  queue({0, 1, 2, 3});
  cv.remove_adapter(a[3]);
  EXPECT_EQ(a[0].last, &a[2]);
  cv.remove_adapter(a[1]);
  EXPECT_EQ(a[0].next, &a[2]);
  EXPECT_EQ(a[2].previous, &a[0]);
  EXPECT_EQ(a[0].queued_count, 2u);
  cv.remove_adapter(a[1]);  // not queued: nothing
  EXPECT_EQ(a[0].queued_count, 2u);
  cv.remove_adapter(a[0]);
  EXPECT_EQ(cv.first_waiter(), &a[2]);
  EXPECT_EQ(a[2].last, &a[2]);
  cv.remove_adapter(a[2]);
  EXPECT_FALSE(cv.has_waiters());
  EXPECT_EQ(cv.get_adapter(), nullptr);
}

TEST_F(WaiterQueue, BroadcastCountRunsDownAndNeverWraps) {
  queue({0, 1, 2});
  EXPECT_EQ(cv.resignal(), nullptr);  // no broadcast running
  // Three are queued; the first leaves at once and the new head carries the 2 still to be woken.
  // Each resignal() takes one more off, down to 0.
  EXPECT_EQ(cv.begin_broadcast(), &a[0]);
  EXPECT_EQ(a[1].broadcast_count, 2u);
  EXPECT_EQ(cv.resignal(), &a[1]);
  EXPECT_EQ(a[2].broadcast_count, 1u);
  cv.add_adapter(a[0]);  // re-queued behind: not part of the running broadcast
  EXPECT_EQ(cv.resignal(), &a[2]);
  EXPECT_EQ(a[0].broadcast_count, 0u);
  // a[0] is still queued here, but the count has run out, so it is not woken.
  EXPECT_EQ(cv.resignal(), nullptr);
  // A plain removal from a queue with no broadcast leaves the count at zero.
  cv.add_adapter(a[1]);
  cv.get_adapter();
  EXPECT_EQ(a[1].broadcast_count, 0u);
  EXPECT_EQ(cv.resignal(), nullptr);
}

TEST(WakeEvent, AutoResetLetsOneWaitThrough) {
  Wake_event e;
  e.set();
  EXPECT_TRUE(e.is_set());
  // Returns at once because the event was set beforehand; the wait itself uses up the set state.
  e.wait();
  EXPECT_FALSE(e.is_set());
}

TEST(ConditionalVariable, SignalWakesABlockedWaiter) {
  qConditional_variable cv;
  Wake_event ev;
  qConditional_variable_adapter ad;
  ad.event = &ev;
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    cv.acquire();
    cv.wait(ad);
    woke = true;
    cv.release();
  });
  for (;;) {
    cv.acquire();
    // Leaves the loop with the lock held. A queued waiter seen under the lock has already given it
    // up inside wait(), so the signal cannot come too early.
    if (cv.has_waiters()) break;
    cv.release();
    std::this_thread::yield();
  }
  // No release() follows: the lock passes on through signal(), and the waiter gives it back.
  cv.signal();
  waiter.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(ad.in_queue, 0);
}
