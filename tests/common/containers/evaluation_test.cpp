/*
 * Checks how one value is computed over a list of items, and how a pool is rewound to a mark. The
 * evaluation tests feed a commander from a table of variants and count the callback's calls, so
 * early stops and skipped entries show up as numbers. The pool tests use a record whose destructor
 * logs its id, which makes both the set and the order of destroyed records visible. That log is
 * static, so it must be cleared before each step whose destructions are checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/containers/evaluation.h"
#include "common/containers/pool_mark.h"

namespace {

// Items are numbered by their address in this table; the evaluator answers
// the value stored for the item.
struct Item_list : Multiple_data_server {
  std::vector<variant> values;
  // Left empty, it means that every entry has an item; otherwise it needs one flag for each value.
  std::vector<bool> has_item;
  int first_index() const override { return 0; }
  int entry_bound() const override { return static_cast<int>(values.size()); }
  bool entry_item(int index, qItem*& item) const override {
    if (!has_item.empty() && !has_item[static_cast<std::size_t>(index)]) return false;
    item = reinterpret_cast<qItem*>(const_cast<variant*>(&values[static_cast<std::size_t>(index)]));
    return true;
  }
};

// The commander keeps pointers to the list and the counter, so both must outlive it.
Evaluation_commander list_commander(const Item_list& list, int* evaluations) {
  Evaluation_commander c;
  c.data_mode = Evaluation_commander::item_list;
  c.list = &list;
  c.evaluate_ui = [evaluations](const vq_string&, qItem* item, int) {
    ++*evaluations;
    return *reinterpret_cast<const variant*>(item);
  };
  return c;
}

// A common value is returned with its type code, and the first mismatch ends the walk with code 1.
// For 3, 3, 4, 5 that happens at the third item, so the count is 3 and the 5 is not evaluated.
TEST(EvaluateValue, OverAList) {
  struct Case {
    const char* what;
    std::vector<variant> values;
    bool has_memory;
    unsigned code;
    long value;
    int evaluations;
  } cases[] = {
      {"3, 3, 3", {variant(3), variant(3), variant(3)}, true, 3, 3, 3},
      {"3, 3, 4", {variant(3), variant(3), variant(4), variant(5)}, true, 1, 0, 3},
      {"empty list", {}, false, 1, 0, 0},
      {"3 and 3.0 differ in type", {variant(3), variant(3.0)}, true, 1, 0, 2},
      {"19 and ref by long", {variant::from_long(6, 19), variant::from_long(6, 19)}, true, 19, 6, 2},
      {"strings", {variant("a"), variant("a")}, true, 13, 0, 2},
      {"no values", {variant(), variant()}, false, 1, 0, 2},
  };
  for (Case& c : cases) {
    Item_list list;
    list.values = c.values;
    int evaluations = 0;
    // Starts at 99 so that a result left unwritten would be noticed.
    variant result(99);
    list_commander(list, &evaluations).evaluate_value(result, "x", 0);
    EXPECT_EQ(result.HasMemory(), c.has_memory) << c.what;
    EXPECT_EQ(result.GetTypeCode(), c.code) << c.what;
    EXPECT_EQ(result.to_long(), c.value) << c.what;
    EXPECT_EQ(evaluations, c.evaluations) << c.what;
  }
}

TEST(EvaluateValue, SkipsEntriesWithoutItemsAndRaisesForUncomparableValues) {
  Item_list list;
  list.values = {variant(1), variant(2), variant(1)};
  list.has_item = {true, false, true};
  int evaluations = 0;
  variant result;
  list_commander(list, &evaluations).evaluate_value(result, "x", 0);
  // The 2 sits in the entry without an item, so just the two 1s are compared and they agree.
  EXPECT_EQ(result.to_long(), 1);
  EXPECT_EQ(evaluations, 2);

  Item_list items;
  items.values = {variant::item(nullptr), variant::item(nullptr)};
  EXPECT_THROW(list_commander(items, &evaluations).evaluate_value(result, "x", 0), variant_error);
}

TEST(EvaluateValue, SingleItemAndOtherModes) {
  Evaluation_commander c;
  c.data_mode = Evaluation_commander::single_item;
  c.evaluate_ui = [](const vq_string& e, qItem*, int flag) { return variant(e.GetLength() + flag); };
  variant result;
  // The callback adds the length of "abc" to the flag: 3 + 10 = 13.
  EXPECT_EQ(c.evaluate_value(result, "abc", 10).to_long(), 13);
  c.data_mode = 0;
  // With mode 0 the 13 from the previous call must not linger in the result.
  EXPECT_FALSE(c.evaluate_value(result, "abc", 10).HasMemory());
}

struct Record {
  static std::vector<int> destroyed;
  int id;
  explicit Record(int i) : id(i) {}
  ~Record() { destroyed.push_back(id); }
};
std::vector<int> Record::destroyed;

class PoolMarks : public ::testing::Test {
protected:
  void SetUp() override { Record::destroyed.clear(); }
  void fill(int from, int to) {
    for (int i = from; i < to; ++i) pool.create(i);
  }
  Stack_pool<Record> pool{4};  // blocks of four records
};

// Records made after the mark are destroyed oldest first, also across blocks. With 2 before and 9
// after, 11 records span three blocks of four, and ids 100 to 108 are logged in that order.
TEST_F(PoolMarks, RewindDestroysExactlyTheRecordsAfterTheMark) {
  struct Case {
    int before, after;
  } cases[] = {{0, 3}, {2, 1}, {2, 9}, {4, 4}, {5, 0}};
  for (const Case& c : cases) {
    Stack_pool<Record> p(4);
    for (int i = 0; i < c.before; ++i) p.create(i);
    const Pool_mark<Record> mark(p);
    for (int i = 0; i < c.after; ++i) p.create(100 + i);
    // Whatever was logged earlier, including the destruction of the previous case's pool, must not
    // mix with the rewind's own entries.
    Record::destroyed.clear();
    rewind_pool(mark);
    std::vector<int> expected;
    for (int i = 0; i < c.after; ++i) expected.push_back(100 + i);
    EXPECT_EQ(Record::destroyed, expected) << c.before << "+" << c.after;
    EXPECT_EQ(p.record_count(), static_cast<std::size_t>(c.before));
    Record::destroyed.clear();
  }
}

TEST_F(PoolMarks, RewindRightAfterTheMarkChangesNothingAndBlocksAreReused) {
  fill(0, 6);
  const Pool_mark<Record> mark(pool);
  rewind_pool(mark);
  EXPECT_TRUE(Record::destroyed.empty());
  EXPECT_EQ(pool.current_block(), mark.block);
  EXPECT_EQ(pool.current_block()->next_free, mark.free_slot);

  // Twelve records fill three blocks exactly, so the rewind to the mark in the second block has to
  // step back over a block boundary.
  fill(6, 12);
  auto* second_block = pool.first_block()->next;
  auto* third_block = second_block->next;
  ASSERT_NE(third_block, nullptr);
  rewind_pool(mark);
  EXPECT_EQ(Record::destroyed, (std::vector<int>{6, 7, 8, 9, 10, 11}));
  Record* again = pool.create(50);
  EXPECT_EQ(again, mark.free_slot);
  // Record 50 took the third slot of the second block and 51 takes its last, so 52 needs the next
  // block.
  fill(51, 54);
  EXPECT_EQ(pool.current_block(), third_block);  // the linked block is reused
}

TEST_F(PoolMarks, MarkOfAnEmptyPoolRewindsEverything) {
  const Pool_mark<Record> mark(pool);
  fill(0, 6);
  rewind_pool(mark);
  EXPECT_EQ(Record::destroyed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  Record::destroyed.clear();
  fill(7, 8);
  // The new record sits in the very first slot, so the rewind went back to the start of the pool.
  EXPECT_EQ(pool.first_block()->first()->id, 7);

  Plain_stack_pool plain(2);
  const Pool_mark<Plain_pool_slot> plain_mark(plain);
  plain.create();
  plain.create();
  plain.create();
  rewind_plain_pool(plain_mark);
  EXPECT_EQ(plain.record_count(), 0u);
}

}  // namespace
