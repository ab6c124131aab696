/*
 * Lets two threads drop the last two references to one object at nearly the same moment, 300 times
 * over, and checks that the removal hook runs exactly once each time.
 */
#include "platform/zoZE010/counted_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts the calls instead of deleting, since the object lives on the stack; the counter is atomic
// because either thread may make the last release.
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
      // Both threads spin until the other has arrived, which makes their releases overlap as
      // closely as possible.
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
