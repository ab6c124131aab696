/*
 * Covers the building blocks for shared state: a counter with a plain and a wrapping add, a doubly
 * linked list guarded by a spin lock, and the default removal hook of h_target. The wrapping add
 * is also run from several threads at once.
 */
#include "platform/zoZE010/h_target.h"
#include "platform/zoZE010/sync.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct Node {
  Node* next = nullptr;
  Node* previous = nullptr;
};

}  // namespace

TEST(SyncLong, FetchAddReturnsPreviousValue) {
  Sync_long s{5};
  EXPECT_EQ(s.fetch_add(3), 5);
  EXPECT_EQ(s.fetch_add(-8), 8);
  EXPECT_EQ(s.load(), 0);
}

TEST(SyncLong, WrappingFetchAddRestartsAtLimit) {
  struct Case {
    std::int32_t start;
    std::int32_t taken;
    std::int32_t left;
  };
  // A value just below the limit is still handed out and leaves the limit itself behind. A start
  // at the limit, above it or below zero is taken as 0 and leaves 1.
  const Case cases[] = {
      {0x0FFFFFFD, 0x0FFFFFFD, 0x0FFFFFFE},
      {0x0FFFFFFE, 0x0FFFFFFE, 0x0FFFFFFF},
      {0x0FFFFFFF, 0, 1},
      {0x7FFFFFFF, 0, 1},
      {-5, 0, 1},
  };
  for (const Case& c : cases) {
    Sync_long s{c.start};
    EXPECT_EQ(s.fetch_add_wrapping(1, 0x0FFFFFFF), c.taken) << c.start;
    EXPECT_EQ(s.load(), c.left) << c.start;
  }
}

TEST(SyncLong, WrappingFetchAddNeverHandsOutATicketTwice) {
  // The first 500 tickets end at 0x0FFFFFFE, then the count restarts, and the other 1500 run from
  // 0 to 1499. The two ranges do not meet, so all 2000 must differ.
  Sync_long s{0x0FFFFFFF - 500};
  constexpr int threads = 4, per_thread = 500;
  std::vector<std::vector<std::int32_t>> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // Each thread appends only to its own vector, and got is sized beforehand, so no lock is
      // needed.
      for (int i = 0; i < per_thread; ++i) got[t].push_back(s.fetch_add_wrapping(1, 0x0FFFFFFF));
    });
  for (auto& t : pool) t.join();
  std::set<std::int32_t> all;
  for (auto& v : got) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * per_thread));
  EXPECT_LT(*all.rbegin(), 0x0FFFFFFF);
}

TEST(SyncList, PushesToFrontAndRemovesFromAnywhere) {
  Sync_list<Node> list;
  Node a, b, c;
  list.push_front(&a);
  EXPECT_EQ(list.head, &a);
  EXPECT_EQ(list.tail, &a);
  list.push_front(&b);
  list.push_front(&c);
  EXPECT_EQ(list.head, &c);
  EXPECT_EQ(list.tail, &a);
  EXPECT_EQ(list.lock.load(), spin_lock_free);

  list.remove(&b);
  EXPECT_EQ(c.next, &a);
  EXPECT_EQ(a.previous, &c);
  list.remove(&b);  // not listed: nothing
  EXPECT_EQ(c.next, &a);
  // Removing the last node moves the tail back to the one before it; removing the only node left
  // clears both ends.
  list.remove(&a);
  EXPECT_EQ(list.tail, &c);
  list.remove(&c);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST(HTarget, DefaultLastReferenceRemovedDeletes) {
  // Static, because a local class cannot use the automatic variables of its function.
  static int destroyed = 0;
  struct Obj : h_target {
    ~Obj() override { ++destroyed; }
  };
  h_target* o = new Obj;
  EXPECT_EQ(o->reference_count.load(), 0);
  // The default hook deletes the object, so it must come from new and must not be touched
  // afterwards.
  o->last_reference_removed();
  EXPECT_EQ(destroyed, 1);
}
