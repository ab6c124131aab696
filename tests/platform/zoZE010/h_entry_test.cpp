/*
 * Checks two ways of disposing of an object under a flags argument whose bit zero decides whether
 * the memory is given back. For h_entry the memory goes to the cache that g_h_entry_Cache points
 * to, so the tests swap in caches of their own; for vq_memory it goes back to the heap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "platform/zoZE010/h_entry.h"
#include "platform/zoZE010/vq_memory_delete.h"

namespace {

// Installs a cache of its own as g_h_entry_Cache for one test.
class HEntry : public ::testing::Test {
protected:
  void SetUp() override { saved = g_h_entry_Cache; }
  // The caches installed here die with the test, so the global must not keep pointing at them.
  void TearDown() override { g_h_entry_Cache = saved; }
  h_entry__MemoryCache* saved = nullptr;
  h_entry__MemoryCache cache;
  int object = 0;
};

TEST_F(HEntry, DeleteToCacheClearsTheFirstWordAndGivesBackOnlyWithBitZero) {
  // Flags 1 and 3 have bit zero set and give the entry back, 0 and 2 do not; without a global
  // cache nothing is given back, whatever the flags.
  const struct {
    unsigned flags;
    bool cache_exists;
    std::size_t kept;
  } cases[] = {{0, true, 0}, {1, true, 1}, {2, true, 0}, {3, true, 1}, {1, false, 0}, {0, false, 0}};
  for (const auto& c : cases) {
    h_entry__MemoryCache local;
    g_h_entry_Cache = c.cache_exists ? &local : nullptr;
    // Taken from local even when the global is null, so that the entry can be returned to it
    // below.
    h_entry* entry = local.Create();
    entry->m_pObject = &object;
    EXPECT_EQ(entry->delete_to_cache(c.flags), entry);
    EXPECT_EQ(local.kept_blocks(), c.kept) << c.flags << c.cache_exists;
    // Only an entry that was not given back may still be read here, since a kept block belongs to
    // the cache.
    if (c.kept == 0) {
      EXPECT_EQ(entry->m_pObject, nullptr);
      local.Free(entry);  // not given back: give it back here
    }
  }
}

TEST_F(HEntry, CacheHandsBackGivenBackBlocksLastInFirstOut) {
  g_h_entry_Cache = &cache;
  h_entry* a = cache.Create();
  h_entry* b = cache.Create();
  ASSERT_NE(a, b);
  a->m_pObject = &object;
  a->delete_to_cache(1);
  b->delete_to_cache(1);
  EXPECT_EQ(cache.kept_blocks(), 2u);
  h_entry* first = cache.Create();
  h_entry* second = cache.Create();
  EXPECT_EQ(first, b);
  EXPECT_EQ(second, a);
  EXPECT_EQ(second->m_pObject, nullptr);  // handed out value-initialised
  EXPECT_EQ(second->m_pNext, nullptr);
  EXPECT_EQ(cache.kept_blocks(), 0u);
  cache.Free(first);
  cache.Free(second);
  // Freeing null adds no block, so the count stays at the two real ones.
  cache.Free(nullptr);
  EXPECT_EQ(cache.kept_blocks(), 2u);
}

TEST(VqMemoryDeleteObject, DestroysAndFreesOnlyWithBitZero) {
  // The bytes live on the heap: a missing destructor or free shows as a leak.
  const std::string bytes(100, 'b');
  auto* heap = new vq_memory(bytes.data(), bytes.size(), 7);
  // The copy shares the bytes with the heap object, so it can show that they survive the deletion.
  const vq_memory copy = *heap;
  // Taken as a number beforehand, because the pointer itself should not be used once the object is
  // deleted.
  const auto address = reinterpret_cast<std::uintptr_t>(heap);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(delete_object(heap, 1)), address);
  ASSERT_EQ(copy.size(), bytes.size());  // the shared bytes outlive the object
  EXPECT_EQ(copy.data()[99], 'b');

  alignas(vq_memory) unsigned char storage[sizeof(vq_memory)];
  auto* in_place = ::new (storage) vq_memory(bytes.data(), bytes.size());
  // With bit zero clear the destructor runs but nothing is freed, as it must be for an object
  // built in stack storage.
  EXPECT_EQ(static_cast<void*>(delete_object(in_place, 0)), static_cast<void*>(storage));
}

}  // namespace
