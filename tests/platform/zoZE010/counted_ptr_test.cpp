/*
 * Follows reference counts step by step on one thread. The interlocked helpers are checked first,
 * then counted_ptr through its free functions for assigning, releasing and reading, with a target
 * that records when its last reference goes.
 */
#include "platform/zoZE010/counted_ptr.h"
#include "platform/zoZE010/interlocked.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Overrides the hook to count, so that targets can be plain locals which nobody deletes.
struct Counted : h_target {
  int* removed;
  explicit Counted(int* removed) : removed(removed) {}
  void last_reference_removed() override { ++*removed; }
};

}  // namespace

TEST(Interlocked, IncrementAndDecrement) {
  std::atomic<std::int32_t> w{0};
  EXPECT_EQ(interlocked_increment(w), &w);
  EXPECT_EQ(w.load(), 1);
  // Only the step from 1 to 0 reports zero; the next one goes on to -1 and reports false, so the
  // count is not held at zero.
  EXPECT_TRUE(interlocked_decrement_is_zero(w));
  EXPECT_FALSE(interlocked_decrement_is_zero(w));
  EXPECT_EQ(w.load(), -1);
}

TEST(Interlocked, ByteDecrementWrapsWithinEightBits) {
  std::atomic<std::uint8_t> b{1};
  EXPECT_TRUE(interlocked_decrement_byte_is_zero(b));
  // From 0 the byte wraps to 255, which is not zero.
  EXPECT_FALSE(interlocked_decrement_byte_is_zero(b));
  EXPECT_EQ(b.load(), 255);
}

TEST(CountedPtr, NullPointerTouchesNoCount) {
  int removed = 0;
  Counted c(&removed);
  counted_ptr<Counted> p;
  counted_ptr_release(p);
  counted_ptr_assign(p, static_cast<Counted*>(nullptr));
  EXPECT_EQ(counted_ptr_get(p), nullptr);
  EXPECT_EQ(c.reference_count.load(), 0);
  EXPECT_EQ(removed, 0);
}

TEST(CountedPtr, AssignTakesNewBeforeDroppingOld) {
  int removed_a = 0, removed_b = 0;
  Counted a(&removed_a), b(&removed_b);
  counted_ptr<Counted> p;
  counted_ptr_assign(p, &a);
  EXPECT_EQ(a.reference_count.load(), 1);
  // If the old reference were dropped first, the count would go from 1 to 0 here and the hook
  // would run for an object that is still held.
  counted_ptr_assign(p, p);  // to itself: harmless
  EXPECT_EQ(a.reference_count.load(), 1);
  EXPECT_EQ(removed_a, 0);
  counted_ptr_assign(p, &b);
  EXPECT_EQ(removed_a, 1);
  EXPECT_EQ(b.reference_count.load(), 1);
  counted_ptr<Counted> q(p);
  EXPECT_EQ(b.reference_count.load(), 2);
  // The copy q still holds b, so the count falls from 2 to 1 and the hook waits until q is
  // overwritten below.
  counted_ptr_release(p);
  EXPECT_EQ(counted_ptr_get(p), nullptr);
  EXPECT_EQ(removed_b, 0);
  q = counted_ptr<Counted>();
  EXPECT_EQ(removed_b, 1);
}

TEST(CountedPtr, InitNullOnRawStorage) {
  // No constructor runs on these bytes, so the call below has to make a valid empty pointer from
  // them, and the destructor must be called by hand.
  alignas(counted_ptr<Counted>) unsigned char storage[sizeof(counted_ptr<Counted>)];
  auto* p = counted_ptr_init_null(reinterpret_cast<counted_ptr<Counted>*>(storage));
  EXPECT_EQ(p->get(), nullptr);
  p->~counted_ptr();
}
