/*
 * Tests small helpers one by one: releasing a string member, deleting a block through its flags,
 * making an upper-case copy and reading a position. Block counts and preset outputs reveal what a
 * return value alone would not.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/containers/inline_members.h"
#include "common/containers/mover2d.h"
#include "common/containers/value_comparisons.h"
#include "platform/viz_os/memory_manager.h"

namespace {

struct Bar_settings {
  int sheet_bar_id = 0;
  vq_string caption;
};

TEST(VqStringMemberRelease, LeavesTheMemberWithoutTextAndTheSharedTextIntact) {
  // The empty and the null string are separate cases, because the copy must keep its own null
  // state after the release.
  const vq_string cases[] = {vq_string("Sheets"), vq_string(""), vq_string()};
  for (const vq_string& c : cases) {
    Bar_settings s{3, c};
    const vq_string manager_text = s.caption;  // the manager's copy of the text
    vq_string_member_release(s.caption);
    EXPECT_TRUE(s.caption.IsNull());
    EXPECT_EQ(s.caption.GetText(), nullptr);
    EXPECT_EQ(manager_text, c);
    EXPECT_EQ(manager_text.IsNull(), c.IsNull());
    EXPECT_EQ(s.sheet_bar_id, 3);
  }
}

TEST(ThreadHeapDelete, GivesTheBlockBackOnlyWithBitZero) {
  struct Case {
    unsigned flags;
    long blocks_given_back;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  // Bit zero alone decides: flags 1 and 3 free the block, 0 and 2 leave it, and the test then
  // frees it itself.
  for (const Case& c : cases) {
    void* block = thread_memory_manager().vm_alloc_default(40);
    const long before = Memory_manager::live_blocks();
    EXPECT_EQ(thread_heap_delete(block, c.flags), block);
    EXPECT_EQ(before - Memory_manager::live_blocks(), c.blocks_given_back) << c.flags;
    if (c.blocks_given_back == 0) Memory_manager::free_block(block);
  }
}

TEST(ThreadHeapDelete, WorksOnAnotherThreadsHeap) {
  void* block = thread_memory_manager().vm_alloc_default(16);
  const long before = Memory_manager::live_blocks();
  // The join makes sure the delete has finished before the blocks are counted.
  std::thread([&] { thread_heap_delete(block, 1); }).join();
  EXPECT_EQ(Memory_manager::live_blocks(), before - 1);
}

TEST(VqStringToUpper, LeavesTheSourceAndItsSharersUnchanged) {
  const vq_string source("Mixed Case");
  const vq_string sharer = source;
  vq_string out;
  vq_string_to_upper(out, source);
  EXPECT_EQ(out, vq_string("MIXED CASE"));
  EXPECT_EQ(source, vq_string("Mixed Case"));
  EXPECT_EQ(sharer, vq_string("Mixed Case"));

  vq_string same("in place");
  // Source and output may be the same object.
  EXPECT_EQ(vq_string_to_upper(same, same), vq_string("IN PLACE"));
  EXPECT_EQ(&vq_string_to_upper(out, vq_string("")), &out);
  EXPECT_EQ(out.GetLength(), 0);
}

TEST(Mover2d, GetPositionWritesXThenYAndReturnsTheOutPair) {
  const struct { float x, y; } cases[] = {{0.0f, 0.0f}, {1.5f, -2.25f}, {-1e6f, 3e-7f}};
  for (const auto& c : cases) {
    Mover2d mover(c.x, c.y);
    // Preset to 99, a value found in none of the cases, so a missed write shows.
    Mover2d::Position out{99.0f, 99.0f};
    Mover2d::Position& r = mover.GetPosition(out);
    EXPECT_EQ(&r, &out);
    EXPECT_EQ(out.first, c.x);
    EXPECT_EQ(out.second, c.y);
  }
  static_assert(sizeof(float) == 4);
}

}  // namespace
