/*
 * Lets four threads list, move, copy and drop index entries at random while a fifth keeps walking
 * the two guard lists. Each worker owns its entries, so what the threads share is the guards,
 * their locks and the holder's reference count. When the workers are done the lists must be empty,
 * the locks free and the holder back at the test's single reference.
 */
#include "common/locks/tree_index.h"
#include "support/lock_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

struct Tree_data_item {
  int value = 0;
};

namespace {

using Entry = tIndex_entry<Tree_data_item>;
using Index = tIndex<Tree_data_item>;

struct Holder : h_target {
  std::atomic<int> removed{0};
  void last_reference_removed() override { removed.fetch_add(1); }
};

// Walks a guard list under its lock, as the kernel does to fix entries.
bool list_consistent(Index& index, int* count) {
  Spin_lock_guard hold(index.guard.lock);
  int n = 0;
  Entry* prev = nullptr;
  for (Entry* e = index.guard.first; e; e = e->next) {
    // Each entry must point back to the one just visited and name this index; a half-done link or
    // unlink would show here.
    if (e->previous != prev || e->index != &index) return false;
    prev = e;
    // Bounds the walk, so a list that has become a loop is reported instead of holding the lock
    // for ever.
    if (++n > 100000) return false;
  }
  *count = n;
  return prev == index.guard.last;
}

}  // namespace

TEST(TreeIndexConcurrency, EntriesSurviveConcurrentRegisterAndUnregister) {
  Index indexes[2];
  Holder holder;
  holder.reference_count = 1;  // the test's own reference
  constexpr int thread_count = 4, per_thread = 8;
  std::atomic<bool> stop{false};
  std::atomic<int> finished{0};
  std::atomic<int> bad_walks{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);

  std::vector<std::thread> pool;
  for (int id = 0; id < thread_count; ++id)
    pool.emplace_back([&, id] {
      std::minstd_rand rng(id + 7);
      std::vector<Entry> entries(per_thread);
      Tree_data_item row;
      for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < deadline; ++i) {
        Entry& e = entries[rng() % per_thread];
        switch (rng() % 5) {
          case 0:
            e.set_index(&indexes[rng() % 2]);
            break;
          case 1:
            e.release();
            break;
          case 2:
            e.detach();
            break;
          case 3: {
            Entry& other = entries[rng() % per_thread];
            e.assign(other);
            break;
          }
          default:
            e.set_index(&indexes[rng() % 2]);
            e.current = &row;
            e.data_holder = &holder;
            break;
        }
      }
      for (Entry& e : entries) e.release();
      finished.fetch_add(1);
    });
  std::thread walker([&] {
    while (!stop.load()) {
      for (Index& ix : indexes) {
        int n = 0;
        if (!list_consistent(ix, &n)) bad_walks.fetch_add(1);
      }
      std::this_thread::yield();
    }
  });
  // Waits on a counter with a time limit, because join has none and a deadlocked worker would hang
  // the test.
  if (!lock_test::eventually([&] { return finished.load() == thread_count; }, std::chrono::milliseconds(20000)))
    lock_test::abandon("tree index stress did not finish");
  for (auto& t : pool) t.join();
  stop = true;
  walker.join();
  EXPECT_EQ(bad_walks.load(), 0);
  for (Index& ix : indexes) {
    EXPECT_EQ(ix.guard.first, nullptr);
    EXPECT_EQ(ix.guard.last, nullptr);
    EXPECT_EQ(ix.guard.lock.load(), spin_lock_free);
  }
  EXPECT_EQ(holder.reference_count.load(), 1);
  // The test's own reference stays throughout, so the count must not have reached zero.
  EXPECT_EQ(holder.removed.load(), 0);
}
