/*
 * Checks a double-ended sequence kept in fixed-size blocks, whose start can lie anywhere in a
 * block and whose contents can wrap round to the beginning. Small cases pin down the exact block,
 * offset and capacity after a growth step. Two randomised tests then apply the same operations to
 * the ring and to a std::deque and compare size and every element after each step. Both also run
 * the ring's own consistency check, and the scrolling one follows block addresses from step to
 * step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include "spreadsheet/presentation/block_ring.h"

namespace {

// Reports a failed check with the ring's own explanation and lets the test go on. The random tests
// assert instead, since later steps on a broken ring would say nothing new.
void expect_ok(const Block_ring<int>& ring) {
  std::string why;
  EXPECT_TRUE(ring.check(&why)) << why;
}

#if defined(KAVRA_CHECKED)
// A position past the ring's blocks is a broken invariant, not a read of
// whatever memory follows.
TEST(BlockRingDeathTest, PositionPastTheBlocksAborts) {
  Block_ring<int> ring(4);
  for (int i = 0; i < 6; ++i) ring.push_back(i);
  // The limit is the room in the blocks, not the number of elements: six elements in blocks of
  // four take two blocks, so positions 0 to 7 exist and 8 is the first bad one.
  const int positions = ring.block_count() * ring.block_size();
  EXPECT_EQ(ring.at(positions - 1), ring.at(positions - 1));  // kept positions may be read
  // The statement runs in a child process, so the abort does not end the test program. Its error
  // output must contain the given text.
  EXPECT_DEATH((void)ring.at(positions), "invariant broken");
  EXPECT_DEATH((void)ring.at(-1), "invariant broken");
}
#endif

TEST(BlockRing, FirstElementsAndWrap) {
  Block_ring<int> back;
  back.push_back(7);
  EXPECT_EQ(back.block_count(), 1);
  EXPECT_EQ(back.first_block(), 0);
  EXPECT_EQ(back.first_offset(), 0);

  Block_ring<int> front;
  // On an unused ring the first push_front takes the last slot of the block, offset 31. The next
  // push_back then has to continue at offset 0 of the same block, which is the smallest wrapped
  // ring.
  front.push_front(1);
  EXPECT_EQ(front.block_count(), 1);
  EXPECT_EQ(front.first_offset(), 31);
  front.push_back(2);
  int b, o;
  front.locate(1, b, o);
  EXPECT_EQ(o, 0);
  EXPECT_EQ(b, front.first_block());
  EXPECT_TRUE(front.is_wrapped());
  expect_ok(front);
}

TEST(BlockRing, GrowthAddsBlocksAfterTheLastInRingOrder) {
  Block_ring<int> ring;
  // Thirty-two elements fill one block exactly; the thirty-third is the first that needs another.
  for (int i = 0; i < 32; ++i) ring.push_back(i);
  EXPECT_EQ(ring.block_count(), 1);
  ring.push_back(32);
  EXPECT_EQ(ring.block_count(), 2);
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(ring.at(i), i);
  expect_ok(ring);
}

TEST(BlockRing, FullWrappedSingleBlockSplitsCopyingTheSmallerPart) {
  Block_ring<int> ring;
  ring.push_front(0);  // offset 31
  // Elements 1 to 31 land at offsets 0 to 30, behind element 0 at offset 31, so the block is full
  // with its start in its last slot.
  for (int i = 1; i < 32; ++i) ring.push_back(i);
  ASSERT_TRUE(ring.is_wrapped());
  const int* old_block = ring.block(0);
  // The head part is one element and the tail part thirty-one. Moving the head elsewhere frees
  // offset 31 of the old block, and that is where element 32 goes.
  ring.push_back(32);
  EXPECT_EQ(ring.block_count(), 3);
  int b, o;
  ring.locate(32, b, o);
  EXPECT_EQ(ring.block(b), old_block);  // the old block keeps the tail
  EXPECT_EQ(o, 31);
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(ring.at(i), i);
  expect_ok(ring);
}

TEST(BlockRing, FullPointerArrayGetsCapacityNine) {
  Block_ring<int> ring;
  // 4 * 32 = 128 elements use up four blocks, so element 128 needs a fifth block and a larger
  // pointer array.
  for (int i = 0; i < 4 * 32; ++i) ring.push_back(i);
  ASSERT_EQ(ring.block_count(), 4);
  ring.push_back(128);
  EXPECT_EQ(ring.capacity(), 9);
  EXPECT_EQ(ring.first_block(), 0);
  for (int i = 0; i <= 128; ++i) ASSERT_EQ(ring.at(i), i);
}

TEST(BlockRing, PopFrontOfEverythingClearsToZero) {
  Block_ring<int> ring;
  for (int i = 0; i < 40; ++i) ring.push_back(i);
  // Leaves the start at offset 5 with 35 elements, so the return to offset 0 below comes from
  // emptying the ring and not from a start that never moved.
  ring.pop_front(5);
  ring.pop_front(ring.size());
  EXPECT_EQ(ring.first_block(), 0);
  EXPECT_EQ(ring.first_offset(), 0);
  EXPECT_EQ(ring.block_count(), 2);  // blocks stay
  // Erasing nothing from an empty ring must be accepted.
  ring.erase(0, 0);
  for (int i = 0; i < 10; ++i) ring.push_back(i);
  ring.erase(7, 3);  // the last three: nothing moves
  EXPECT_EQ(ring.size(), 7);
  EXPECT_EQ(ring.at(6), 6);
}

// Scrolling-like random operations against a deque.
TEST(BlockRing, RandomAgainstDeque) {
  // A fixed seed makes a failure repeatable with the same sequence of operations.
  std::mt19937 rng(77);
  for (int round = 0; round < 20; ++round) {
    Block_ring<int> ring;
    std::deque<int> model;
    int next = 0;
    for (int step = 0; step < 2000; ++step) {
      const int op = static_cast<int>(rng() % 7);
      if (op == 0) {
        ring.push_front(next);
        model.push_front(next++);
      } else if (op == 1 || op == 2) {
        ring.push_back(next);
        model.push_back(next++);
      } else if (op == 3) {
        // The position may equal the size, in which case the insert is an append.
        const int p = static_cast<int>(rng() % (model.size() + 1));
        ring.insert(p, next);
        model.insert(model.begin() + p, next++);
      } else if (op == 4 && !model.empty()) {
        // The count is 0 to 3 and can exceed what is left. The ring must clamp it itself, as
        // std::min does for the deque.
        const int n = static_cast<int>(rng() % 4);
        ring.pop_front(n);
        model.erase(model.begin(), model.begin() + std::min<std::size_t>(n, model.size()));
      } else if (op == 5 && !model.empty()) {
        const int n = static_cast<int>(rng() % 4);
        ring.pop_back(n);
        model.erase(model.end() - std::min<std::size_t>(n, model.size()), model.end());
      } else if (op == 6 && !model.empty()) {
        const int p = static_cast<int>(rng() % model.size());
        const int n = 1 + static_cast<int>(rng() % 3);
        // The range may run past the end: with p on the last element and n = 3, one element goes.
        ring.erase(p, n);
        model.erase(model.begin() + p, model.begin() + std::min<std::size_t>(p + n, model.size()));
      }
      std::string why;
      ASSERT_TRUE(ring.check(&why)) << why;
      ASSERT_EQ(ring.size(), static_cast<int>(model.size()));
      for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring.at(static_cast<int>(i)), model[i]) << step;
    }
  }
}

// A window that scrolls both ways and changes its height: the ring wraps,
// grows while wrapped (also with a full pointer array) and never gives a
// block back; a block once placed keeps its address.
TEST(BlockRing, ScrollingWindowAgainstDequeKeepsItsBlocks) {
  std::mt19937 rng(3172);
  for (int round = 0; round < 30; ++round) {
    Block_ring<int> ring(32, 0, 1 + round % 5);
    std::deque<int> model;
    std::set<const int*> blocks;
    int next = 0;
    int target = 10 + static_cast<int>(rng() % 200);
    for (int step = 0; step < 600; ++step) {
      const int k = 1 + static_cast<int>(rng() % 40);
      const unsigned op = rng() % 5;
      // Taken before the operation, so that the check at the end can tell a ring emptied by this
      // step from one that was empty already.
      const bool had_rows = !ring.empty();
      switch (op) {
        case 0:  // scroll down by k
          ring.pop_front(std::min<int>(k, ring.size()));
          model.erase(model.begin(), model.begin() + std::min<std::size_t>(k, model.size()));
          while (static_cast<int>(model.size()) < target) {
            ring.push_back(next);
            model.push_back(next++);
          }
          break;
        case 1:  // scroll up by k
          ring.pop_back(std::min<int>(k, ring.size()));
          model.erase(model.end() - std::min<std::size_t>(k, model.size()), model.end());
          while (static_cast<int>(model.size()) < target) {
            ring.push_front(next);
            model.push_front(next++);
          }
          break;
        case 2:  // the view changes height
          // Only shrinking happens here; a larger target is filled by the next scroll. A target of
          // 0 leaves the ring empty, and later scrolls may empty it again.
          target = static_cast<int>(rng() % 300);
          while (static_cast<int>(model.size()) > target) {
            ring.pop_back(1);
            model.pop_back();
          }
          break;
        case 3: {  // room for many at once, then fill part of it
          // Room for three times as many elements as are then pushed, so spare blocks remain for
          // later steps to run into.
          ring.reserve_back(k * 3);
          ASSERT_GE(ring.block_count() * ring.block_size(), ring.size() + k * 3);
          for (int i = 0; i < k; ++i) {
            ring.push_back(next);
            model.push_back(next++);
          }
          break;
        }
        default: {  // a row in the middle comes or goes
          if (!model.empty() && rng() % 2) {
            const int p = static_cast<int>(rng() % model.size());
            ring.erase(p, 1);
            model.erase(model.begin() + p);
          } else {
            const int p = static_cast<int>(rng() % (model.size() + 1));
            ring.insert(p, next);
            model.insert(model.begin() + p, next++);
          }
          break;
        }
      }
      std::string why;
      ASSERT_TRUE(ring.check(&why)) << why;
      ASSERT_EQ(ring.size(), static_cast<int>(model.size()));
      for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring.at(static_cast<int>(i)), model[i]) << step;
      std::set<const int*> now;
      for (int b = 0; b < ring.block_count(); ++b) now.insert(ring.block(b));
      // Both sets are sorted, as std::includes requires. Each address seen after the previous step
      // must still be there; new ones may join.
      ASSERT_TRUE(std::includes(now.begin(), now.end(), blocks.begin(), blocks.end())) << "a block was freed";
      blocks = std::move(now);
      // Cases 0 to 2 remove rows by popping. The erase in the default case can empty the ring too,
      // but is left out of this rule.
      if (op <= 2 && had_rows && ring.empty()) {  // emptied by pops
        EXPECT_EQ(ring.first_block(), 0);
        EXPECT_EQ(ring.first_offset(), 0);
      }
    }
  }
}

}  // namespace
