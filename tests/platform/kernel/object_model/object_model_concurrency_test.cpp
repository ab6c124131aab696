// Readers on several threads meet an item's collections at the same time.
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "support/test_store.h"

using namespace kernel;

// The first request for a collection's view may come from several threads at once; all of them
// must be given the same object, and it must belong to the item asked.
TEST(Object_model_concurrency, CollectionViewsAreSharedByConcurrentReaders) {
  constexpr int items = 200, readers = 4;
  kernel_test::Test_store t;
  std::vector<qItem*> fresh;
  // No collection is asked for here, so the first request for each view falls inside the threads.
  for (int i = 0; i < items; ++i) fresh.push_back(t.store.create_item(*t.task));
  std::vector<std::vector<qCollection*>> seen(readers, std::vector<qCollection*>(items));
  // A starting gate: each thread counts itself in and waits for the others, so that the loops
  // overlap.
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int r = 0; r < readers; ++r) {
    pool.emplace_back([&, r] {
      ++ready;
      while (ready < readers) std::this_thread::yield();
      for (int i = 0; i < items; ++i) {
        qCollection* c = fresh[static_cast<std::size_t>(i)]->get_collection(t.children);
        // Each thread writes only its own row, so the results need no lock and are read after the
        // joins.
        seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] = c;
        if (c) (void)c->GetItemsNo();
      }
    });
  }
  for (auto& th : pool) th.join();
  for (int i = 0; i < items; ++i) {
    qCollection* first = seen[0][static_cast<std::size_t>(i)];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner(), fresh[static_cast<std::size_t>(i)]);
    for (int r = 1; r < readers; ++r) EXPECT_EQ(seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)], first);
  }
  // Properties that are no collections have no view.
  EXPECT_EQ(fresh[0]->get_collection(t.duration), nullptr);
  EXPECT_EQ(fresh[0]->get_collection("Children"), fresh[0]->get_collection(t.children));
}
