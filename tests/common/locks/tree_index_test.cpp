/*
 * Checks index entries, the walk over the block tree and the entry pool on a single thread. A
 * guarded entry joins an index's guard list through set_index or assign and leaves it through
 * release, detach or its destructor, while an unguarded one does the same without list or lock.
 * Each entry may also share a holder, whose reference count tells whether copies and releases
 * balance.
 */
#include "common/locks/tree_index.h"
#include "common/locks/tree_index_entry_pool.h"

#include <gtest/gtest.h>

#include <vector>

struct Tree_data_item {
  int value = 0;
};

namespace {

using Entry = tIndex_entry<Tree_data_item>;
using Index = tIndex<Tree_data_item>;
using Node = tIndex_node<Tree_data_item>;

// Counts removals instead of deleting, so the holder can be a plain member of the fixture.
struct Holder : h_target {
  int* removed;
  explicit Holder(int* removed) : removed(removed) {}
  void last_reference_removed() override { ++*removed; }
};

// Entries are locals of the tests and so are destroyed before the indexes, rows and holder they
// point to.
class TreeIndexEntry : public ::testing::Test {
protected:
  Index index;
  Index other;
  Tree_data_item rows[4];
  int removed = 0;
  Holder holder{&removed};

  std::vector<Entry*> listed(Index& i) {
    std::vector<Entry*> out;
    for (Entry* e = i.guard.first; e; e = e->next) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST_F(TreeIndexEntry, NewEntriesCarryTheirMarker) {
  Entry g(true), u(false);
  EXPECT_EQ(g.marker, Entry::guarded);
  EXPECT_EQ(u.marker, Entry::unguarded);
  EXPECT_EQ(g.current, nullptr);
  EXPECT_EQ(g.index, nullptr);
  EXPECT_EQ(g.data_holder.get(), nullptr);
}

TEST_F(TreeIndexEntry, ReleaseWithoutIndexOnlyClearsRowAndHolder) {
  Entry e(true);
  e.current = &rows[0];
  e.data_holder = &holder;
  index.guard.lock = 0;  // a held guard lock would hang any touch of it
  e.release();
  index.guard.lock = spin_lock_free;
  EXPECT_EQ(e.current, nullptr);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(e.marker, Entry::guarded);
}

TEST_F(TreeIndexEntry, UnguardedEntryNeverTouchesTheGuardLock) {
  Entry source(false), u(false);
  source.set_index(&index);
  source.current = &rows[1];
  index.guard.lock = 0;  // held by someone else
  other.guard.lock = 0;
  // With both locks held, a step that took one would spin for good, so reaching the end is itself
  // the check.
  u.assign(source);
  u.set_index(&other);
  u.detach();
  u.assign(source);
  u.release();
  source.release();
  index.guard.lock = spin_lock_free;
  other.guard.lock = spin_lock_free;
  EXPECT_EQ(u.marker, Entry::unguarded);
  EXPECT_EQ(index.guard.first, nullptr);
}

TEST_F(TreeIndexEntry, ListsAtFrontAndUnlinksTheMiddle) {
  Entry a, b, c;
  a.set_index(&index);
  b.set_index(&index);
  c.set_index(&index);
  // New entries go in front, so the one listed first ends up as last.
  EXPECT_EQ(listed(index), (std::vector<Entry*>{&c, &b, &a}));
  EXPECT_EQ(index.guard.last, &a);
  b.release();
  EXPECT_EQ(listed(index), (std::vector<Entry*>{&c, &a}));
  // The neighbour's back link has to skip the removed entry, or a later removal would follow a
  // stale pointer.
  EXPECT_EQ(a.previous, &c);
  EXPECT_EQ(index.guard.first, &c);
  EXPECT_EQ(index.guard.last, &a);
  EXPECT_EQ(b.marker, Entry::guarded);
  EXPECT_FALSE(index.guard.is_registered(&b));
  c.release();
  a.release();
  EXPECT_EQ(index.guard.first, nullptr);
  EXPECT_EQ(index.guard.last, nullptr);
}

TEST_F(TreeIndexEntry, LoneListedEntryIsRegistered) {
  Entry a;
  a.set_index(&index);
  // A lone entry's links are both null, as an unlisted one's are, so is_registered cannot decide
  // by the links alone.
  EXPECT_EQ(a.previous, nullptr);
  EXPECT_EQ(a.next, nullptr);
  EXPECT_TRUE(index.guard.is_registered(&a));
  EXPECT_FALSE(other.guard.is_registered(&a));
}

TEST_F(TreeIndexEntry, AssignFromSameIndexKeepsListPosition) {
  Entry a, b, c;
  a.set_index(&index);
  b.set_index(&index);
  c.set_index(&index);
  a.current = &rows[2];
  a.data_holder = &holder;
  b.assign(a);
  // Leaving and joining again would have put b in front of c.
  EXPECT_EQ(listed(index), (std::vector<Entry*>{&c, &b, &a}));
  EXPECT_EQ(b.current, &rows[2]);
  EXPECT_EQ(holder.reference_count.load(), 2);
  // Assigning an entry to itself must neither add a reference nor drop one.
  b.assign(b);
  EXPECT_EQ(holder.reference_count.load(), 2);
}

TEST_F(TreeIndexEntry, AssignAndSetIndexMoveBetweenGuards) {
  Entry a, b;
  a.set_index(&index);
  a.current = &rows[0];
  b.set_index(&other);
  b.assign(a);
  // assign takes b off the other guard's list and puts it on that of a's index.
  EXPECT_EQ(b.index, &index);
  EXPECT_TRUE(other.guard.first == nullptr);
  EXPECT_EQ(listed(index).size(), 2u);
  b.set_index(&other);
  EXPECT_EQ(listed(other), (std::vector<Entry*>{&b}));
  EXPECT_EQ(b.current, &rows[0]);
  b.set_index(nullptr);
  EXPECT_EQ(other.guard.first, nullptr);
  EXPECT_EQ(b.marker, Entry::guarded);
}

TEST_F(TreeIndexEntry, DetachKeepsHolderReleaseDropsIt) {
  Entry a;
  a.set_index(&index);
  a.current = &rows[0];
  a.data_holder = &holder;
  a.detach();
  EXPECT_EQ(a.index, nullptr);
  EXPECT_EQ(a.current, nullptr);
  EXPECT_EQ(index.guard.first, nullptr);
  // detach gives up index and row but keeps the reference, so the holder goes only with the
  // release below.
  EXPECT_EQ(holder.reference_count.load(), 1);
  a.release();
  EXPECT_EQ(removed, 1);
}

TEST_F(TreeIndexEntry, UnregisteringAnUnlistedEntryIsHarmless) {
  Entry a, b;
  a.set_index(&index);
  // b has null links like a lone entry; unlinking it on that evidence would empty the list that
  // holds a.
  index.unregister_entry(&b);
  EXPECT_EQ(listed(index), (std::vector<Entry*>{&a}));
  index.unregister_entry(&a);
  index.unregister_entry(&a);
  EXPECT_EQ(index.guard.first, nullptr);
  // Leaves a's destructor no index to unregister from.
  a.index = nullptr;
}

TEST_F(TreeIndexEntry, DestroyedEntryLeavesTheList) {
  Entry keep;
  keep.set_index(&index);
  {
    Entry temp;
    temp.set_index(&index);
  }
  EXPECT_EQ(listed(index), (std::vector<Entry*>{&keep}));
}

namespace {

// A small block tree: root has inner nodes n1 and n2; n1 has leaves l0, l1
// and n2 has leaves l2, l3 (first child, second child).
struct Small_tree {
  Node root{}, n1{}, n2{}, l[4]{};
  Small_tree(std::initializer_list<int> counts) {
    root.kind = n1.kind = n2.kind = Node::inner;
    link(root, n1, n2);
    link(n1, l[0], l[1]);
    link(n2, l[2], l[3]);
    int i = 0;
    // The counts go to l0 to l3 in order, so more than four would run past the array.
    for (int c : counts) l[i++].row_count = c;
  }
  static void link(Node& p, Node& a, Node& b) {
    p.first_child = &a;
    p.second_child = &b;
    a.parent = b.parent = &p;
  }
};

}  // namespace

TEST(TreeIndexWalk, PrevLeafAcrossSubtrees) {
  Small_tree t{1, 1, 1, 1};
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[3], false), &t.l[2]);
  // l2 is the first child of n2, so the walk climbs to the root and comes down to the last leaf of
  // n1.
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[2], false), &t.l[1]);
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[1], false), &t.l[0]);
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[0], false), nullptr);
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.n1, false), nullptr);  // not a leaf
  EXPECT_EQ(tIndex_tree_prev_leaf<Tree_data_item>(nullptr, false), nullptr);
  Node lone{};
  EXPECT_EQ(tIndex_tree_prev_leaf(&lone, false), nullptr);
}

TEST(TreeIndexWalk, PrevLeafSkipsAnyNumberOfEmptyLeaves) {
  Small_tree t{3, 0, 0, 2};
  // From l3 the walk passes the empty l2 and l1 and stops at l0 with its 3 rows; without skipping
  // it stops at l2.
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[3], true), &t.l[0]);
  EXPECT_EQ(tIndex_tree_prev_leaf(&t.l[3], false), &t.l[2]);
  Small_tree empty{0, 0, 0, 1};
  EXPECT_EQ(tIndex_tree_prev_leaf(&empty.l[3], true), nullptr);
}

TEST(TreeIndexWalk, LeftmostFollowsFirstChildren) {
  Small_tree t{1, 1, 1, 1};
  EXPECT_EQ(binary_tree_leftmost(&t.root), &t.l[0]);
  EXPECT_EQ(binary_tree_leftmost(&t.n2), &t.l[2]);
  EXPECT_EQ(binary_tree_leftmost(&t.l[3]), &t.l[3]);
  EXPECT_EQ(binary_tree_leftmost<Node>(nullptr), nullptr);
}

TEST(TreeIndexEntryPool, HandsOutSlotsAcrossBlocksAndReusesAfterReset) {
  const long live = Memory_manager::live_blocks();
  {
    tIndex_entry_pool pool(4);
    std::vector<void*> slots;
    for (int i = 0; i < 10; ++i) slots.push_back(pool.allocate());
    EXPECT_EQ(pool.handed_out(), 10u);
    for (std::size_t i = 1; i < slots.size(); ++i) EXPECT_NE(slots[i], slots[i - 1]);
    // Slots are usable entries.
    auto* e = new (slots[9]) Entry(true);
    e->~Entry();
    const long blocks = Memory_manager::live_blocks() - live;
    EXPECT_GE(blocks, 2);
    // Ten slots in blocks of at least four need at most three blocks.
    EXPECT_LE(blocks, 3);
    EXPECT_NE(Memory_manager::get_vm_block_header(pool.first_block())->flags & VM_block_header::large_by_strategy, 0u);

    pool.reset();
    EXPECT_EQ(pool.handed_out(), 0u);
    // reset keeps the blocks and starts again at the first slot, so the next ten fit without a new
    // block.
    EXPECT_EQ(pool.allocate(), slots[0]);
    for (int i = 1; i < 10; ++i) pool.allocate();
    EXPECT_EQ(Memory_manager::live_blocks() - live, blocks);  // no new block
  }
  EXPECT_EQ(Memory_manager::live_blocks(), live);
}

TEST(TreeIndexEntryPool, AddBlockReturnsSuccessorOrLinksANewOne) {
  const long live = Memory_manager::live_blocks();
  {
    tIndex_entry_pool pool(2);
    pool.allocate();
    tIndex_entry_pool::Block* first = pool.first_block();
    tIndex_entry_pool::Block* added = pool.add_block(3);
    EXPECT_EQ(first->next_block, added);
    EXPECT_EQ(Memory_manager::get_vm_block_header(added)->flags, 0u);  // plain large block
    EXPECT_GE(added->last_slot - added->first_slot() + 1, 3);
    // A successor exists by now, so it is returned and no second block is linked.
    EXPECT_EQ(pool.add_block(3), added);
    pool.allocate();
    pool.allocate();  // the first block is full: moves on to the added one
    EXPECT_EQ(pool.current_block(), added);
  }
  EXPECT_EQ(Memory_manager::live_blocks(), live);
}
