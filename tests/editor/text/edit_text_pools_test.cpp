/*
 * Checks when the record pools take a new block, how they count and reuse objects, and that
 * returning too many ends the program. The tests make pools of their own, so their counts start
 * fresh.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/text/edit_text_pools.h"

namespace {

TEST(EditTextPools, ThePartPoolTakesItsSecondBlockWithItsHundredthRecord) {
  Text_memory_cache pool("SEditTextPart", 10, edit_part_object_size, 100, false, true);
  std::vector<void*> taken;
  for (int i = 0; i < 99; ++i) taken.push_back(pool.GetNew());
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.object_blocks, 1);
  taken.push_back(pool.GetNew());
  pool.GetMemoryInfo(info);
  // The hundredth record is the last that fits a block of 100, yet the second block is taken with
  // it. The text pool below waits for request 201.
  EXPECT_EQ(info.object_blocks, 2);
  for (void* p : taken) pool.Free(p);
  EXPECT_STREQ(pool.message(), "NO ERRORS DETECTED");
}

TEST(EditTextPools, TheTextPoolWrapsAndGrowsOnlyAtTheNextRequest) {
  Text_memory_cache pool("asciiedit_line_memblock", 9, text_block_size, 200, true, false);
  std::vector<void*> taken;
  for (int i = 0; i < 200; ++i) taken.push_back(pool.GetNew());
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.object_blocks, 1);
  EXPECT_EQ(info.object_size, 100);
  EXPECT_EQ(info.objects_per_block, 200);
  // 200 objects of 100 bytes each.
  EXPECT_EQ(info.bytes, 20000);
  EXPECT_STREQ(info.name, "asciiedit_line_memblock");
  taken.push_back(pool.GetNew());
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.object_blocks, 2);
  EXPECT_EQ(info.peak, 201);
  for (void* p : taken) pool.Free(p);
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.handed_out, 201);
  EXPECT_EQ(info.taken_back, 201);
}

TEST(EditTextPools, FreedObjectsAreHandedOutAgain) {
  Text_memory_cache pool("asciiedit_line_memblock", 9, text_block_size, 200, true, false);
  void* a = pool.GetNew();
  pool.Free(a);
  std::vector<void*> seen;
  // A freed object need not come back at once, so a whole block's worth is requested; it must be
  // among them without a second block.
  for (int i = 0; i < 200; ++i) seen.push_back(pool.GetNew());
  EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
  SCacheMemoryInfo info;
  pool.GetMemoryInfo(info);
  EXPECT_EQ(info.object_blocks, 1);
  for (void* p : seen) pool.Free(p);
}

// The second Free brings the returns to two against one object handed out.
TEST(EditTextPoolsDeathTest, AReturnBeyondWhatWasHandedOutStopsTheProgram) {
  EXPECT_DEATH(
      {
        Text_memory_cache pool("SEditTextPart", 10, edit_part_object_size, 100, false, true);
        void* p = pool.GetNew();
        pool.Free(p);
        pool.Free(p);
      },
      "delete\\(ptr\\) called more times");
}

}  // namespace
