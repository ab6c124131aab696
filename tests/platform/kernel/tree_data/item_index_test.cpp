/*
 * Drives the ordered index through leaf splits, erasures, searches, steps and use from two
 * threads, with items ordered by type and then number. Since the items mostly carry type 1 and
 * consecutive numbers, an item's number doubles as its expected position, which lets the tests
 * compare the two directly. The index works on pointers to items owned by the test, while entries
 * are cursors into it; guarded entries follow their item through changes, unguarded ones do not.
 * After structural changes the tree's own check has to return an empty string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/kernel/tree_data/item_index.h"

using namespace kernel;

namespace {

struct Key_item {
  std::int32_t type = 0;
  std::int32_t number = 0;
};

// The result describes the probed item relative to the key, so an item numbered 4 compared with
// key 3 yields index_greater. The search tests below read their flags in that same direction.
struct Key_order {
  static std::uint32_t compare_values(const Key_item& probed, const std::int32_t* keys, int count) {
    const std::int32_t own[2] = {probed.type, probed.number};
    for (int i = 0; i < count; ++i) {
      if (own[i] < keys[i]) return index_less;
      if (own[i] > keys[i]) return index_greater;
    }
    return index_equal;
  }
  static std::uint32_t compare(const Key_item& probed, const Key_item& key) {
    const std::int32_t keys[2] = {key.type, key.number};
    return compare_values(probed, keys, 2);
  }
};

using Index = tIndex<Key_item, Key_order, false>;
using Entry = Index::Entry;
using Locked_index = tIndex<Key_item, Key_order, true>;

// Items with numbers 0 .. n-1 (type 1), owned by the fixture.
struct Items {
  // One allocation per item keeps its address fixed while the vector grows, as the index is handed
  // raw pointers. The tests declare the items before the index, so the items outlive it.
  explicit Items(int n) {
    for (int i = 0; i < n; ++i) all.push_back(std::make_unique<Key_item>(Key_item{1, i}));
  }
  Key_item* operator[](int i) const { return all[static_cast<std::size_t>(i)].get(); }
  std::vector<std::unique_ptr<Key_item>> all;
};

// Gives -1 for a position outside the index, which cannot be mistaken for an item since numbers
// start at 0.
int number_at(Index& index, int position) {
  Entry e;
  if (index.position_at(position, e) < 0) return -1;
  return e.item()->number;
}

void expect_sound(const Index& index) { EXPECT_EQ(index.check(), "") << "index of " << index.size(); }

}  // namespace

// A leaf holds 512 items, so the 513th insertion splits it into 256 and 256. That last item has
// the greatest key and joins the right half, which makes 257.
TEST(ItemIndexSplit, AFullLeafSplitsInHalvesAndKeepsEveryPosition) {
  Items items(513);
  Index index;
  for (int i = 0; i < 513; ++i) index.insert(items[i]);
  expect_sound(index);
  ASSERT_EQ(index.size(), 513);
  const auto* root = index.root();
  ASSERT_EQ(root->kind, Index::Node::inner);
  EXPECT_EQ(root->left->item_count, 256);
  EXPECT_EQ(root->right->item_count, 257);
  for (int p = 0; p < 513; ++p) ASSERT_EQ(number_at(index, p), p);
  EXPECT_EQ(number_at(index, 513), -1);
  EXPECT_EQ(number_at(index, -1), -1);
}

// The split point is slot 256. An item for slot 256 itself still goes to the end of the left half,
// while slot 257 already belongs to the right one.
TEST(ItemIndexSplit, InsertionIntoAFullLeafGoesToTheHalfOfItsPlace) {
  struct Case {
    int slot;
    int left_items;
    int right_items;
  };
  for (const Case c : {Case{0, 257, 256}, Case{256, 257, 256}, Case{257, 256, 257}, Case{512, 256, 257}}) {
    Items items(513);
    Index index;
    // Skips the number c.slot, so 512 items fill the leaf with a gap exactly there. For slot 256
    // the numbers are 0..255 and 257..512, and item 256 then fits between them.
    for (int i = 0; i < 512; ++i) index.insert(items[i + (i >= c.slot ? 1 : 0)]);
    // With 512 items the root is still a single leaf. The cast is needed because root() gives a
    // const node and insert_at takes a mutable one.
    auto* leaf = const_cast<Index::Node*>(index.root());
    ASSERT_EQ(leaf->item_count, 512);
    Entry out;
    index.insert_at(items[c.slot], leaf, c.slot, &out);
    expect_sound(index);
    EXPECT_EQ(index.root()->left->item_count, c.left_items) << c.slot;
    EXPECT_EQ(index.root()->right->item_count, c.right_items) << c.slot;
    EXPECT_EQ(out.item(), items[c.slot]);
    for (int p = 0; p < 513; ++p) ASSERT_EQ(number_at(index, p), p) << c.slot;
  }
}

TEST(ItemIndexInsert, AnEqualKeyChangesNothingNotEvenTheOutEntry) {
  Items items(3);
  Index index;
  index.insert(items[0]);
  index.insert(items[2]);
  // Same key as items[2] but another address, so comparing pointers shows which of the two the
  // index holds.
  Key_item twin{1, 2};
  Entry out;
  index.insert(items[0], &out);  // puts the entry somewhere first
  // The key of items[0] was already present, so that insertion left the entry nowhere. Inserting
  // items[1] is what first places it.
  EXPECT_FALSE(out.points_somewhere());
  index.insert(items[1], &out);
  ASSERT_EQ(out.item(), items[1]);
  index.insert(&twin, &out);
  EXPECT_EQ(index.size(), 3);
  EXPECT_EQ(out.item(), items[1]);
  Entry probe;
  EXPECT_EQ(index.find(twin, probe), index_equal);
  EXPECT_EQ(probe.item(), items[2]);
}

// The index starts with numbers 2000..2999, so position 600 is item 2600. Once the 2,000 smaller
// items are in, numbers and positions coincide and the entry's position must have risen to 2600
// with its item unchanged.
TEST(ItemIndexEntries, AGuardedEntryStaysOnItsItemThroughInsertionsBeforeIt) {
  Items items(3000);
  Index index;
  for (int i = 2000; i < 3000; ++i) index.insert(items[i]);
  Entry kept(true);
  index.position_at(600, kept);
  ASSERT_EQ(kept.item()->number, 2600);
  EXPECT_TRUE(kept.is_registered());
  for (int i = 1999; i >= 0; --i) index.insert(items[i]);  // every one before it, through many splits
  expect_sound(index);
  EXPECT_EQ(kept.item()->number, 2600);
  EXPECT_EQ(index.position_of(kept), 2600);
}

// With 513 items the leaves hold 0..255 and 256..512, so item 255 ends the first leaf and its
// successor has to be found in the next one. Both guarded entries must move, although just one of
// them is passed to erase.
TEST(ItemIndexEntries, ErasingAnEntrysItemMovesItToTheNextOrTheLastItem) {
  struct Case {
    const char* what;
    int count;
    int erased;
    int expected;  // number the entry ends on; -1 nowhere
  };
  const Case cases[] = {
      {"middle of a leaf", 100, 40, 41},
      {"last of a leaf, a leaf follows", 513, 255, 256},
      {"last of the index", 513, 512, 511},
      {"only item of the index", 1, 0, -1},
  };
  for (const Case& c : cases) {
    Items items(c.count);
    Index index;
    for (int i = 0; i < c.count; ++i) index.insert(items[i]);
    Entry kept(true), other(true), probe;
    index.position_at(c.erased, kept);
    index.position_at(c.erased, other);
    index.position_at(c.erased, probe);  // unguarded: left alone
    index.erase(kept);
    expect_sound(index);
    EXPECT_EQ(index.size(), c.count - 1) << c.what;
    for (Entry* e : {&kept, &other}) {
      if (c.expected < 0) {
        EXPECT_FALSE(e->points_somewhere()) << c.what;
        // An entry left without an item keeps its guarded state; pointing nowhere and being
        // unguarded are separate conditions.
        EXPECT_EQ(e->state(), Entry::guarded) << c.what;
      } else {
        ASSERT_TRUE(e->points_somewhere()) << c.what;
        EXPECT_EQ(e->item()->number, c.expected) << c.what;
      }
    }
    // Just the state is read here: an unguarded entry is not moved by the erasure, so its item is
    // not to be relied on.
    EXPECT_EQ(probe.state(), Entry::unguarded);
  }
}

TEST(ItemIndexEntries, AnEntryOnALeafsOnlyItemGoesToTheItemNowAtItsPosition) {
  Items items(2000);
  Index index;
  for (int i = 0; i < 2000; ++i) index.insert(items[i]);
  // empty one leaf down to one item: positions 256..511 hold the second leaf
  Entry probe;
  // Ascending insertion leaves 256 items behind in the left half at each split, which puts
  // position 300 in the second leaf.
  index.position_at(300, probe);
  auto* leaf = probe.leaf();
  probe.release();
  while (leaf->item_count > 1) index.erase_at(index.position_of(leaf, 0) + 1);
  expect_sound(index);
  Entry kept(true);
  index.position_at(index.position_of(leaf, 0), kept);
  const int alone = kept.item()->number;
  // Erasing the item at p shifts its successor down to p, so the entry changes its item but keeps
  // this position.
  const int p = index.position_of(kept);
  index.erase(kept);
  expect_sound(index);
  ASSERT_TRUE(kept.points_somewhere());
  EXPECT_GT(kept.item()->number, alone);
  EXPECT_EQ(index.position_of(kept), p);
}

// Erasing from the front moves the entry to a following item once its own goes; erasing from the
// back moves it to a preceding one. Either way it ends nowhere when the last item is gone.
TEST(ItemIndexErase, ErasingEveryItemEmptiesTheTreeAndClearsEntries) {
  for (const bool from_front : {true, false}) {
    Items items(1500);
    Index index;
    for (int i = 0; i < 1500; ++i) index.insert(items[i]);
    Entry kept(true);
    index.position_at(700, kept);
    for (int left = 1500; left > 0; --left) {
      index.erase_at(from_front ? 0 : left - 1);
      if (left % 97 == 0) expect_sound(index);
    }
    EXPECT_EQ(index.size(), 0);
    // Two forms of an empty tree are accepted: no root at all, or a root leaf with no items.
    EXPECT_TRUE(!index.root() || (index.root()->kind == Index::Node::leaf && index.root()->item_count == 0));
    EXPECT_FALSE(kept.points_somewhere());
    EXPECT_EQ(kept.state(), Entry::guarded);
    expect_sound(index);
    index.insert(items[5]);  // usable again
    EXPECT_EQ(number_at(index, 0), 5);
  }
}

// The flag tells how the item under the entry compares with the key: searching 45 stops on 50 and
// gives index_greater. After a miss the position need not be the entry's own: key 5 leaves the
// entry on 10, the first item, yet reports 1.
TEST(ItemIndexFindValues, TwoProbesReportWhereTheKeyLies) {
  struct Case {
    std::vector<int> numbers;
    int key;
    std::uint32_t flags;
    int entry_number;  // -1: entry untouched
    int position;
  };
  const Case cases[] = {
      {{}, 5, 0, -1, -1},
      {{4}, 4, index_equal, 4, 0},
      {{4}, 3, index_greater, 4, -1},
      {{4}, 9, index_less, 4, -1},
      {{2, 4}, 4, index_equal, 4, 1},
      {{2, 4}, 3, index_greater, 4, -1},
      {{10, 20, 30, 40, 50, 60, 70}, 50, index_equal, 50, 4},
      {{10, 20, 30, 40, 50, 60, 70}, 10, index_equal, 10, 0},
      {{10, 20, 30, 40, 50, 60, 70}, 70, index_equal, 70, 6},
      {{10, 20, 30, 40, 50, 60, 70}, 5, index_greater, 10, 1},
      {{10, 20, 30, 40, 50, 60, 70}, 99, index_less, 70, 5},
      {{10, 20, 30, 40, 50, 60, 70}, 45, index_greater, 50, 4},
  };
  for (const Case& c : cases) {
    std::vector<Key_item> keep;
    // Without the reserve, a growing vector would move its items and leave the index with dangling
    // pointers.
    keep.reserve(c.numbers.size());
    Index index;
    for (int n : c.numbers) index.insert(&keep.emplace_back(Key_item{1, n}));
    Entry out;
    // Starts at a value no case expects, so the -1 wanted for the empty index shows that the
    // search writes the position even then.
    int position = 99;
    const std::int32_t keys[2] = {1, c.key};
    EXPECT_EQ(index.find_values(keys, 2, out, &position), c.flags) << c.key << " in " << c.numbers.size();
    if (c.entry_number < 0)
      EXPECT_FALSE(out.points_somewhere());
    else
      EXPECT_EQ(out.item() ? out.item()->number : -1, c.entry_number) << c.key;
    EXPECT_EQ(position, c.position) << c.key << " in " << c.numbers.size();
  }
}

TEST(ItemIndexStepping, StepsCrossLeavesAndSkipEmptyOnes) {
  Items items(1100);
  Index index;
  for (int i = 0; i < 1100; ++i) index.insert(items[i]);
  // the second leaf (256 .. 511) empties while its neighbours keep items
  for (int i = 256; i < 600; ++i) {
    Key_item key{1, i};
    index.erase_key(key);
  }
  expect_sound(index);
  std::vector<int> seen;
  Entry e;
  index.position_at(0, e);
  while (e.points_somewhere()) {
    seen.push_back(e.item()->number);
    // The entry serves as its own output, and it points nowhere after stepping past the last item,
    // which ends the loop.
    e.step_next(e);
  }
  // 344 numbers, 256..599, were erased from 1,100, which leaves 756. Item 600 therefore directly
  // follows item 255.
  ASSERT_EQ(seen.size(), 756u);
  EXPECT_EQ(seen[255], 255);
  EXPECT_EQ(seen[256], 600);
  std::vector<int> back;
  index.position_at(index.size() - 1, e);
  while (e.points_somewhere()) {
    back.push_back(e.item()->number);
    e.step_prev(e);
  }
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, seen);
}

// Random insertions and erasures against a sorted set, with guarded entries
// checked against the rule: an erased item's entries go to the next item,
// or to the previous one when it was the last.
TEST(ItemIndexRandom, AgreesWithASortedSetAndKeepsEntriesByTheRule) {
  std::mt19937 random(1234);
  Items items(6000);
  Index index;
  std::set<int> model;
  std::vector<std::unique_ptr<Entry>> entries;
  // Runs parallel to entries: the two vectors are extended together and share their indexes.
  std::vector<int> expected;  // number under each entry, -1 nowhere
  // first the index grows to thousands of items, then it shrinks to a few:
  // leaves split, empty, merge and the tree rotates both ways
  for (int step = 0; step < 40000; ++step) {
    const int n = static_cast<int>(random() % 6000);
    // Insertions are chosen two times in three during the first half and one time in five
    // afterwards. Numbers already present are ignored by the index and the set alike.
    const bool grow = step < 20000 ? random() % 3 != 0 : random() % 5 == 0;
    if (grow) {
      index.insert(items[n]);
      model.insert(n);
    } else if (!model.empty()) {
      // Picks the smallest number not below n, or the greatest one when there is none, so an
      // erasing step always finds an item.
      auto it = model.lower_bound(n);
      if (it == model.end()) it = std::prev(it);
      const int gone = *it;
      auto next = std::next(it);
      const int successor = next != model.end() ? *next : (it != model.begin() ? *std::prev(it) : -1);
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (expected[i] == gone) expected[i] = successor;
      Key_item key{1, gone};
      int position = -1;
      ASSERT_TRUE(index.erase_key(key, &position));
      EXPECT_EQ(position, static_cast<int>(std::distance(model.begin(), it)));
      model.erase(it);
    }
    if (step % 500 == 0 && !model.empty()) {
      // Held by pointer so the entry's address stays the same when the vector of entries grows.
      auto e = std::make_unique<Entry>(true);
      const int p = static_cast<int>(random() % model.size());
      index.position_at(p, *e);
      expected.push_back(*std::next(model.begin(), p));
      entries.push_back(std::move(e));
    }
    if (step % 1000 == 0) {
      ASSERT_EQ(index.check(), "") << step;
      ASSERT_EQ(index.size(), static_cast<int>(model.size()));
      for (std::size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(entries[i]->item() ? entries[i]->item()->number : -1, expected[i]) << "entry " << i << " step " << step;
    }
  }
  std::vector<int> in_order;
  index.for_each([&](const Key_item& k) { in_order.push_back(k.number); });
  EXPECT_EQ(in_order, std::vector<int>(model.begin(), model.end()));
}

// The writer leaves the 2,000 odd numbers. The reader's results are not checked, because whether
// an item is present at that moment depends on timing; the final state is inspected after both
// threads have joined.
TEST(ItemIndexLocked, ReadersAndAWriterShareTheIndex) {
  Items items(4000);
  Locked_index index;
  std::thread writer([&] {
    for (int i = 0; i < 4000; ++i) index.insert(items[i]);
    for (int i = 0; i < 4000; i += 2) index.erase_key(*items[i]);
  });
  std::thread reader([&] {
    for (int round = 0; round < 4000; ++round) {
      Locked_index::Entry probe;
      index.find(*items[round % 4000], probe);
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(index.size(), 2000);
  EXPECT_EQ(index.check(), "");
  EXPECT_EQ(index.find(*items[1]), index_equal);
  EXPECT_NE(index.find(*items[2]), index_equal);
}
