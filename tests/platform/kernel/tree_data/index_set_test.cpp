#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/kernel/tree_data/index_set.h"

using namespace kernel;

namespace {

Tree_data_item row(int id, std::uint16_t flags = 0) {
  Tree_data_item it;
  it.group = id;
  it.flags = flags;
  return it;
}

void expect_ok(const Index_set& set) {
  std::string why;
  EXPECT_TRUE(set.check(&why)) << why;
}

// An index of n rows whose payloads are 0 .. n-1, filled at the end.
void fill(Index_set& set, int n) {
  for (int i = 0; i < n; ++i) set.push_back(row(i));
}

int payload_at(const Index_set& set, long r) {
  Index_cursor c;
  EXPECT_TRUE(set.locate(r, c));
  return c.item() ? c.item()->group : -1;
}

TEST(IndexSplit, InsertIntoFullLeafGoesToTheSideOfItsPosition) {
  struct Case {
    int position;
    bool left;
    int slot;
    int left_count, right_count;
  } cases[] = {
      {256, true, 256, 257, 256}, {257, false, 1, 256, 257}, {0, true, 0, 257, 256}, {512, false, 256, 256, 257}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    Index_set set;
    fill(set, 512);
    ASSERT_EQ(set.root()->kind, Index_node::leaf);
    Index_cursor at, out;
    if (k.position < 512)
      ASSERT_TRUE(set.locate(k.position, at));
    else
      ASSERT_TRUE(set.last(at));
    if (k.position < 512)
      set.insert_at(row(1000), at, &out);
    else
      set.insert_after(row(1000), at, &out);
    Index_node* root = set.root();
    ASSERT_EQ(root->kind, Index_node::inner);
    EXPECT_EQ(out.leaf(), k.left ? root->left : root->right);
    EXPECT_EQ(out.slot(), k.slot);
    EXPECT_EQ(root->left_count, k.left_count);
    EXPECT_EQ(root->right_count, k.right_count);
    EXPECT_EQ(out.row_number(), k.position);
    EXPECT_EQ(out.item()->group, 1000);
    expect_ok(set);
  }
}

TEST(IndexCursors, RegisteredCursorFollowsItsItemThroughSplitAndShifts) {
  Index_set set;
  fill(set, 512);
  Index_cursor on300(true), on0(true);
  ASSERT_TRUE(set.locate(300, on300));
  ASSERT_TRUE(set.locate(0, on0));
  EXPECT_EQ(on300.mode(), Index_cursor::registered);
  Index_cursor at;
  set.locate(10, at);
  set.insert_at(row(1000), at);  // new item to the left leaf
  EXPECT_EQ(on300.leaf(), set.root()->right);
  EXPECT_EQ(on300.slot(), 44);
  EXPECT_EQ(on300.item()->group, 300);
  EXPECT_EQ(on300.row_number(), 301);
  // inserting at slot 0 of the left leaf moves its cursors up
  set.locate(0, at);
  set.insert_at(row(1001), at);
  EXPECT_EQ(on0.slot(), 1);
  EXPECT_EQ(on0.item()->group, 0);
  expect_ok(set);
  // erasing the item under a cursor leaves it pointing nowhere, still guarded
  Index_cursor victim;
  set.locate(on0.row_number(), victim);
  set.erase(victim);
  EXPECT_FALSE(on0.points_somewhere());
  EXPECT_EQ(on0.mode(), Index_cursor::guarded);
  expect_ok(set);
}

TEST(IndexCursors, StepsValidityAndOrder) {
  Index_set set;
  set.set_flags(Index_set::groups_invalid);
  set.push_back(row(0, tree_flags::group_entry));
  set.push_back(row(1));
  set.push_back(row(2, tree_flags::group_entry));
  set.push_back(row(3));
  Index_cursor first, to;
  set.first(first);
  EXPECT_FALSE(first.is_valid());
  ASSERT_TRUE(first.next_valid(to));
  EXPECT_EQ(to.item()->group, 1);
  ASSERT_TRUE(to.next_valid(to));
  EXPECT_EQ(to.item()->group, 3);
  Index_cursor end(to);
  EXPECT_FALSE(end.step_next(to));
  EXPECT_EQ(to.item()->group, 3);  // left equal to the start
  EXPECT_FALSE(first.prev_valid(to));
  EXPECT_EQ(to.item()->group, 0);
  EXPECT_TRUE(tIndex_entry_less(first, end));
  EXPECT_FALSE(tIndex_entry_less(end, first));
  Index_cursor nowhere;
  EXPECT_FALSE(tIndex_entry_less(nowhere, first));
  EXPECT_FALSE(nowhere.step_next(to));
  EXPECT_FALSE(to.points_somewhere());
}

TEST(IndexCursors, StepOverEmptyLeaves) {
  Index_set set;
  fill(set, 1024);  // several leaves
  // empty the second leaf entirely
  Index_cursor c;
  set.locate(256, c);
  Index_node* emptied = c.leaf();
  Index_node* before = index_tree_prev_leaf(emptied, false);
  ASSERT_NE(before, nullptr);
  while (c.leaf() == emptied && emptied->item_count > 0) set.erase(c);
  expect_ok(set);
  Index_cursor prev;
  prev.set(before, before->item_count - 1);
  Index_cursor to;
  ASSERT_TRUE(prev.step_next(to));
  EXPECT_NE(to.leaf(), emptied);
  EXPECT_EQ(to.row_number(), prev.row_number() + 1);
  ASSERT_TRUE(to.step_prev(to));
  EXPECT_EQ(to.leaf(), before);
}

TEST(IndexCursors, DestroyedIndexLeavesRegisteredCursorsDetached) {
  Index_cursor c(true);
  {
    Index_set set;
    fill(set, 3);
    set.locate(1, c);
    EXPECT_EQ(c.mode(), Index_cursor::registered);
  }
  EXPECT_FALSE(c.points_somewhere());
  EXPECT_EQ(c.mode(), Index_cursor::guarded);
}

// Random inserts, erases and cursor moves against a vector, with registered
// cursors that must stay on their payloads.
TEST(IndexRandom, AgainstVectorModel) {
  std::mt19937 rng(20240304);
  Index_set set;
  set.set_flags(Index_set::groups_invalid);
  std::vector<int> model;
  std::vector<std::unique_ptr<Index_cursor>> cursors;
  std::vector<int> cursor_payload;  // -1: expected nowhere
  int next_id = 0;
  for (int step = 0; step < 6000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 6 || model.empty()) {
      const long pos = model.empty() ? 0 : static_cast<long>(rng() % (model.size() + 1));
      const int id = next_id++;
      Index_cursor at, out;
      if (pos == static_cast<long>(model.size())) {
        set.push_back(row(id, id % 7 == 0 ? tree_flags::group_entry : 0), &out);
      } else {
        ASSERT_TRUE(set.locate(pos, at));
        set.insert_at(row(id, id % 7 == 0 ? tree_flags::group_entry : 0), at, &out);
        ASSERT_TRUE(at.points_somewhere());
        EXPECT_EQ(at.item()->group, model[pos]);
      }
      EXPECT_EQ(out.row_number(), pos);
      model.insert(model.begin() + pos, id);
    } else if (op < 8) {
      const long pos = static_cast<long>(rng() % model.size());
      Index_cursor at;
      ASSERT_TRUE(set.locate(pos, at));
      for (std::size_t i = 0; i < cursors.size(); ++i)
        if (cursor_payload[i] == model[pos]) cursor_payload[i] = -1;
      set.erase(at);
      model.erase(model.begin() + pos);
      if (pos < static_cast<long>(model.size())) {
        ASSERT_TRUE(at.points_somewhere());
        EXPECT_EQ(at.item()->group, model[pos]);
      }
    } else {
      const long pos = static_cast<long>(rng() % model.size());
      if (cursors.size() < 40) {
        cursors.push_back(std::make_unique<Index_cursor>(true));
        cursor_payload.push_back(-1);
      }
      const std::size_t k = rng() % cursors.size();
      ASSERT_TRUE(set.locate(pos, *cursors[k]));
      cursor_payload[k] = model[pos];
    }
    if (step % 50 == 0) expect_ok(set);
    ASSERT_EQ(set.count(), static_cast<long>(model.size()));
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      if (cursor_payload[i] < 0) {
        EXPECT_FALSE(cursors[i]->points_somewhere());
        continue;
      }
      ASSERT_TRUE(cursors[i]->points_somewhere()) << step;
      EXPECT_EQ(cursors[i]->item()->group, cursor_payload[i]);
    }
  }
  expect_ok(set);
  // a full walk forwards and backwards sees the model's order
  Index_cursor c;
  ASSERT_TRUE(set.first(c));
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(c.item()->group, model[i]);
    EXPECT_EQ(c.row_number(), static_cast<long>(i));
    bool more = c.step_next(c);
    EXPECT_EQ(more, i + 1 < model.size());
  }
  for (long i = static_cast<long>(model.size()) - 1; i >= 0; --i) {
    ASSERT_EQ(c.item()->group, model[i]);
    c.step_prev(c);
  }
  for (long r : {0L, static_cast<long>(model.size()) / 2, static_cast<long>(model.size()) - 1})
    EXPECT_EQ(payload_at(set, r), model[r]);
}

// insert_after (also across leaf ends), the validity scans and row order of
// cursors against a vector model; group entries are not valid positions.
TEST(IndexRandom, InsertAfterScansAndOrderAgainstVectorModel) {
  std::mt19937 rng(5173);
  Index_set set;
  set.set_flags(Index_set::groups_invalid);
  std::vector<int> model;
  auto is_group = [](int id) { return id % 5 == 0; };
  for (int id = 0; id < 3000; ++id) {
    Index_cursor c, out;
    const Tree_data_item it = row(id, is_group(id) ? tree_flags::group_entry : 0);
    if (model.empty()) {
      set.insert_after(it, c, &out);
      model.push_back(id);
      ASSERT_FALSE(c.points_somewhere());
      ASSERT_EQ(out.row_number(), 0);
      continue;
    }
    // after a leaf's last item now and then, where the next leaf starts
    long pos = static_cast<long>(rng() % model.size());
    if (rng() % 4 == 0) {
      Index_cursor probe;
      ASSERT_TRUE(set.locate(pos, probe));
      pos += probe.leaf()->item_count - 1 - probe.slot();
    }
    ASSERT_TRUE(set.locate(pos, c));
    set.insert_after(it, c, &out);
    ASSERT_TRUE(c.points_somewhere());
    EXPECT_EQ(c.item()->group, model[static_cast<std::size_t>(pos)]);  // c stays on its item
    EXPECT_EQ(out.row_number(), pos + 1);
    EXPECT_TRUE(tIndex_entry_less(c, out));
    EXPECT_FALSE(tIndex_entry_less(out, c));
    model.insert(model.begin() + pos + 1, id);
    if (id % 200 == 0) expect_ok(set);
  }
  expect_ok(set);
  ASSERT_EQ(set.count(), static_cast<long>(model.size()));
  // next_valid from every row reaches the model's next item that is not a group
  for (int k = 0; k < 400; ++k) {
    const long r = static_cast<long>(rng() % model.size());
    Index_cursor from, to;
    ASSERT_TRUE(set.locate(r, from));
    long want = r + 1;
    while (want < static_cast<long>(model.size()) && is_group(model[static_cast<std::size_t>(want)])) ++want;
    const bool found = from.next_valid(to);
    ASSERT_EQ(found, want < static_cast<long>(model.size())) << r;
    EXPECT_EQ(to.row_number(), found ? want : r);
    long back = r - 1;
    while (back >= 0 && is_group(model[static_cast<std::size_t>(back)])) --back;
    const bool found_back = from.prev_valid(to);
    ASSERT_EQ(found_back, back >= 0) << r;
    EXPECT_EQ(to.row_number(), found_back ? back : r);
    EXPECT_EQ(from.is_valid(), !is_group(model[static_cast<std::size_t>(r)]));
    Index_cursor other;
    const long s2 = static_cast<long>(rng() % model.size());
    ASSERT_TRUE(set.locate(s2, other));
    EXPECT_EQ(tIndex_entry_less(from, other), r < s2);
  }
}

// Rows taken out together, in one pass a leaf: the rows left keep their order,
// registered cursors stay on their items or point nowhere with theirs gone,
// and the tree keeps its counts: rows spread over many leaves, whole leaves,
// the last rows, the first, a row given twice, positions that hold nothing.
TEST(IndexEraseAll, TakesOutTheRowsGivenAndKeepsTheRestAndTheirCursors) {
  struct Case {
    const char* name;
    std::function<bool(int)> taken;  // of 3000 rows
  };
  const Case cases[] = {
      {"every seventh", [](int i) { return i % 7 == 3; }},
      {"a run over a leaf's end", [](int i) { return i >= 400 && i < 1300; }},
      {"the last rows", [](int i) { return i >= 2990; }},
      {"the first row and the last", [](int i) { return i == 0 || i == 2999; }},
      {"all", [](int) { return true; }},
      {"none", [](int) { return false; }},
  };
  constexpr int n = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Index_set set;
    std::vector<std::unique_ptr<Index_cursor>> cursors;  // one on every row
    for (int i = 0; i < n; ++i) {
      cursors.push_back(std::make_unique<Index_cursor>(true));
      set.push_back(row(i), cursors.back().get());
    }
    std::vector<Index_set::Position> positions;
    std::vector<int> model;
    for (int i = 0; i < n; ++i) {
      if (c.taken(i))
        positions.push_back({cursors[static_cast<std::size_t>(i)]->leaf(), cursors[static_cast<std::size_t>(i)]->slot()});
      else
        model.push_back(i);
    }
    if (!positions.empty()) positions.push_back(positions.front());  // twice: taken once
    positions.push_back({nullptr, 0});
    positions.push_back({cursors[0]->leaf(), index_leaf_slots});  // past the leaf's items
    Index_set other;
    other.push_back(row(-1));
    Index_cursor elsewhere;
    ASSERT_TRUE(other.first(elsewhere));
    positions.push_back({elsewhere.leaf(), 0});
    set.erase_all(positions);
    expect_ok(set);
    expect_ok(other);
    EXPECT_EQ(other.count(), 1);
    ASSERT_EQ(set.count(), static_cast<long>(model.size()));
    Index_cursor walk;
    std::vector<int> rows;
    for (bool more = set.first(walk); more; more = walk.step_next(walk)) rows.push_back(walk.item()->group);
    EXPECT_EQ(rows, model);
    for (int i = 0; i < n; ++i) {
      const Index_cursor& k = *cursors[static_cast<std::size_t>(i)];
      if (c.taken(i)) {
        EXPECT_FALSE(k.points_somewhere()) << i;
        EXPECT_TRUE(k.is_guarded()) << i;
      } else {
        ASSERT_TRUE(k.points_somewhere()) << i;
        EXPECT_EQ(k.item()->group, i);
      }
    }
    // the index takes rows again where they were
    if (!model.empty()) {
      Index_cursor at;
      ASSERT_TRUE(set.locate(0, at));
      set.insert_at(row(-2), at);
      expect_ok(set);
      EXPECT_EQ(payload_at(set, 0), -2);
    }
  }
}

// The leaves of the tree, in row order.
std::vector<const Index_node*> leaves_of(const Index_set& set) {
  std::vector<const Index_node*> out;
  std::vector<const Index_node*> stack;
  if (set.root()) stack.push_back(set.root());
  while (!stack.empty()) {
    const Index_node* n = stack.back();
    stack.pop_back();
    if (n->kind == Index_node::leaf) {
      out.push_back(n);
      continue;
    }
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
  return out;
}

// Rows taken out and put back where they were, again and again (the delete
// and undo of a block of rows): a leaf left empty leaves the tree, so the
// tree keeps only the leaves its rows need and a walk over the rows never
// crosses leaves of rows long gone.
TEST(IndexEraseAll, LeavesEmptiedByTakingRowsOutLeaveTheTree) {
  struct Case {
    const char* name;
    std::function<void(Index_set&, std::vector<std::unique_ptr<Index_cursor>>&, int, int)> take;
  };
  const Case cases[] = {
      {"one by one",
       [](Index_set& set, auto& cursors, int from, int n) {
         Index_cursor at;
         ASSERT_TRUE(set.locate(from, at));
         for (int i = 0; i < n; ++i) set.erase(at);
         (void)cursors;
       }},
      {"together",
       [](Index_set& set, auto& cursors, int from, int n) {
         std::vector<Index_set::Position> positions;
         for (int i = from; i < from + n; ++i)
           positions.push_back({cursors[static_cast<std::size_t>(i)]->leaf(), cursors[static_cast<std::size_t>(i)]->slot()});
         set.erase_all(positions);
       }},
  };
  constexpr int rows = 6000, from = 2, taken = 1500, cycles = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Index_set set;
    std::vector<std::unique_ptr<Index_cursor>> cursors;  // one on every row, as a data set keeps them
    for (int i = 0; i < rows; ++i) {
      cursors.push_back(std::make_unique<Index_cursor>(true));
      set.push_back(row(i), cursors.back().get());
    }
    for (int cycle = 0; cycle < cycles; ++cycle) {
      ASSERT_NO_FATAL_FAILURE(c.take(set, cursors, from, taken));
      for (const Index_node* leaf : leaves_of(set)) ASSERT_GT(leaf->item_count, 0) << "cycle " << cycle;
      // back in order, each after the one before
      for (int i = from; i < from + taken; ++i) {
        Index_cursor after(*cursors[static_cast<std::size_t>(i - 1)]);
        set.insert_after(row(i), after, cursors[static_cast<std::size_t>(i)].get());
      }
      expect_ok(set);
    }
    ASSERT_EQ(set.count(), rows);
    for (int i = 0; i < rows; ++i) ASSERT_EQ(cursors[static_cast<std::size_t>(i)]->item()->group, i);
    // a half-full leaf at worst, and the two ends
    EXPECT_LE(leaves_of(set).size(), static_cast<std::size_t>(rows / (index_leaf_slots / 2) + 2));
  }
}

}  // namespace
