/*
 * Exercises the growable array, its sorted variant, the column name comparison, the string map and
 * the block ring arithmetic against fixed expectations. The array fixtures count live memory
 * blocks at the start and compare again at teardown, so a lost block fails a test even when its
 * values were right. The sorted tests build on the same fixture and add an owner for the objects
 * that the array merely points to. The remaining tests need no fixture, and their expected values
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "common/containers/block_ring_layout.h"
#include "common/containers/dynamic_array.h"
#include "common/containers/presentation_records.h"
#include "common/containers/sorted_array.h"
#include "common/containers/string_map.h"
#include "platform/viz_os/memory_manager.h"

namespace {

struct Live_blocks : ::testing::Test {
  // Read while the base part is constructed, so blocks taken later by a derived fixture's members
  // count as new and must be back before the check.
  long before = Memory_manager::live_blocks();
  // Checked after the members of derived fixtures are gone.
  ~Live_blocks() override { EXPECT_EQ(Memory_manager::live_blocks(), before) << "blocks leaked"; }
};

using Array_growth = Live_blocks;

// The first allocation is exact; later growth goes to the next multiple of the step strictly above
// the new count. With g 3, growing from 10 to 16 gives 32 slots, because 16 would leave none
// spare.
TEST_F(Array_growth, CapacityRoundsUpToWholeSteps) {
  struct Case {
    unsigned g;
    int from, to;
    unsigned spare;
  } cases[] = {
      {3, 10, 17, 15},  // step 16: 32 slots
      {3, 10, 16, 16},  // C is always above n
      {0, 1, 2, 2},     // step 2: 4 slots
      {1, 3, 9, 3},     // step 4: 12 slots
  };
  for (const Case& c : cases) {
    dynamic_array<int> a(c.g);
    a.set_size(c.from);
    EXPECT_EQ(a.spare(), 0u);
    for (int i = 0; i < c.from; ++i) a[i] = i + 1;
    a.set_size(c.to);
    EXPECT_EQ(a.count(), c.to);
    EXPECT_EQ(a.spare(), c.spare) << "g " << c.g << " to " << c.to;
    for (int i = 0; i < c.from; ++i) EXPECT_EQ(a[i], i + 1);
    for (int i = c.from; i < c.to; ++i) EXPECT_EQ(a[i], 0);
  }
}

#if defined(KAVRA_CHECKED)
// An index outside the count is a broken invariant, even where spare room lies.
TEST(DynamicArrayDeathTest, IndexOutsideTheCountAborts) {
  dynamic_array<int> a(3);
  a.set_size(4);
  a.set_size(2);  // spare room past the count
  EXPECT_EQ(a[1], 0);
  // EXPECT_DEATH runs its statement in a child process, so the parent survives the first abort and
  // reaches the second. Index 2 still lies inside the four allocated slots, which shows that the
  // count is the limit and not the capacity.
  EXPECT_DEATH((void)a[2], "invariant broken");
  EXPECT_DEATH((void)a[-1], "invariant broken");
}
#endif

TEST_F(Array_growth, DataAndEmptyHeaders) {
  dynamic_array<int> a(5);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.header(), &realloc_factors[5]);
  // The second argument asks for spare slots, so the array owns a block although its count is 0.
  a.set_size(0, 4);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.spare(), 4u);
  EXPECT_TRUE(a.owns_block());
  EXPECT_NE(a.data(), nullptr);
  a.set_size(0, 2);  // replaces the spare-only block without leaking it
  EXPECT_EQ(a.spare(), 2u);
  a.set_size(0);
  EXPECT_EQ(a.header(), &realloc_factors[5]);
  // Arrays without a block and with the same growth index share this table entry, so a count
  // written into it would show up in the others.
  EXPECT_EQ(realloc_factors[5].count, 0);
}

TEST_F(Array_growth, ShrinkKeepsTheBlockAndGrowWithinSpareConstructs) {
  dynamic_array<Expression_definition> a;
  a.set_size(3, 2);
  EXPECT_EQ(a[2].id, -1);
  a[0].text = "first";
  const Expression_definition* block = a.data();
  // The block has 3 + 2 = 5 slots. Cutting the count to 1 leaves 4 spare, and growing back to 5
  // uses them up at the same address, with default values in the elements that return.
  a.set_size(1);
  EXPECT_EQ(a.spare(), 4u);
  a.set_size(5);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(a.spare(), 0u);
  EXPECT_EQ(a[4].id, -1);
  EXPECT_EQ(a[0].text, vq_string("first"));
  EXPECT_THROW(a.set_size(-1), std::length_error);
}

TEST_F(Array_growth, InsertAtEveryKindOfIndex) {
  dynamic_array<Tree_preview_item> a;
  auto item = [](const char* t) {
    Tree_preview_item i;
    i.text = t;
    return i;
  };
  // A negative index appends, so the item lands at 0 in the empty array.
  EXPECT_EQ(a.insert_at(item("b"), -5), 0);
  EXPECT_EQ(a.spare(), 0u);  // first block holds exactly one
  EXPECT_EQ(a.insert_at(item("d"), 1), 1);
  EXPECT_EQ(a.insert_at(item("a"), 0), 2);  // the result is the last index
  EXPECT_EQ(a.insert_at(item("c"), 2), 3);
  // The count is 4, so the item goes to index 6 and default items fill 4 and 5.
  EXPECT_EQ(a.insert_at(item("g"), a.count() + 2), 6);
  const char* expected[] = {"a", "b", "c", "d", "", "", "g"};
  ASSERT_EQ(a.count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a[i].text, vq_string(expected[i])) << i;

  // A length past the end is clipped, so this removes the last five of seven elements.
  a.remove_at(2, 10);
  EXPECT_EQ(a.count(), 2);
  a.remove_at(-1, 3);  // outside the array: nothing
  a.remove_at(2, 1);
  EXPECT_EQ(a.count(), 2);
  a.remove_at(0, 1);
  EXPECT_EQ(a[0].text, vq_string("b"));
}

TEST_F(Array_growth, RemoveCutsTheCountAndPointerArraysFreeStorage) {
  dynamic_array<void*> p;
  int x[5];
  for (int& v : x) p.insert_at(&v, -1);
  p.remove_at(2, 10);
  EXPECT_EQ(p.count(), 2);
  EXPECT_EQ(p[1], &x[1]);
  p.free_storage();
  EXPECT_EQ(p.data(), nullptr);

  dynamic_array<block_ref> r;
  r.set_size(0, 3);
  r.free_storage();  // a block with only spare is given back too
  EXPECT_EQ(r.data(), nullptr);

  block_ref raw[2] = {{5, 6}, {7, 8}};
  dynamic_array<block_ref>::construct_range(raw, 2);
  // The raw pairs held 5 to 8 before, so a zero here proves that they were overwritten. The next
  // call shows that a null start is tolerated even with a count of 2.
  EXPECT_EQ(raw[1].offset, 0);
  dynamic_array<block_ref>::construct_range(nullptr, 2);
}

// The array holds plain pointers, and defs owns the definitions. Growth of defs moves the owners
// but not the objects, so the stored pointers stay valid.
class Sorted_columns : public Live_blocks {
protected:
  Column_definition* def(const char* name) {
    defs.push_back(std::make_unique<Column_definition>());
    defs.back()->name = name;
    return defs.back().get();
  }
  std::string names() const {
    std::string s;
    for (Column_definition* d : array) s += d ? d->name.str() : "-", s += ' ';
    return s;
  }
  std::vector<std::unique_ptr<Column_definition>> defs;
  sorted_array<Column_definition*> array;
};

TEST_F(Sorted_columns, InsertKeepsOrderAndPlacesEqualNames) {
  Column_definition* first_b = def("b");
  array.insert(&first_b);
  Column_definition* second_b = def("b");
  array.insert(&second_b);  // one element, equal: after it
  EXPECT_EQ(array[1], second_b);
  for (const char* n : {"d", "a", "c", "e", "b"}) {
    Column_definition* d = def(n);
    array.insert(&d);
  }
  EXPECT_EQ(names(), "a b b b c d e ");
  // The third b goes to index 1, in front of the two already there, which pushes second_b from
  // index 2 to 3.
  EXPECT_EQ(array[3], second_b);  // with two or more: before the equal ones
  Column_definition* none = nullptr;
  array.insert(&none);
  EXPECT_EQ(array[0], nullptr);
}

TEST_F(Sorted_columns, FindAnswersForEveryPositionAndMisses) {
  Column_definition* probe = def("x");
  EXPECT_EQ(array.find(&probe), -1);
  Column_definition* only = def("m");
  array.insert(&only);
  EXPECT_EQ(array.find(&only), 0);
  EXPECT_EQ(array.find(&probe), -1);
  Column_definition* other = def("n");
  array.insert(&other);
  EXPECT_EQ(array.find(&only), 0);
  EXPECT_EQ(array.find(&other), 1);
  for (const char* n : {"a", "c", "e", "g", "i", "k", "o"}) {
    Column_definition* d = def(n);
    array.insert(&d);
  }
  for (int i = 0; i < array.count(); ++i) {
    // The key is a new object with an equal name, so a hit proves that the search goes by name and
    // not by address.
    Column_definition* key = def(array[i]->name.c_str());
    EXPECT_EQ(array.find(&key), i) << array[i]->name.c_str();
  }
  // One key sorts before the first name, one falls between two names and one comes after the last.
  for (const char* n : {"0", "b", "z"}) {
    Column_definition* key = def(n);
    EXPECT_EQ(array.find(&key), -1) << n;
  }
}

TEST(ColumnNames, MissingAndEmptyNames) {
  Column_definition empty, a;
  a.name = "a";
  Column_definition* pe = &empty;
  Column_definition* pa = &a;
  Column_definition* none = nullptr;
  // A null definition sorts before one that exists, and an empty name sorts before "a".
  EXPECT_EQ(compare_column_definition_names(&none, &none), 0);
  EXPECT_EQ(compare_column_definition_names(&none, &pa), -1);
  EXPECT_EQ(compare_column_definition_names(&pa, &none), 1);
  EXPECT_EQ(compare_column_definition_names(&pe, &pa), -1);
  EXPECT_EQ(compare_column_definition_names(&pa, &pa), 0);
}

TEST(StringMap, LookupFollowsTheTree) {
  String_map m;
  for (auto [k, v] : {std::pair{"mid", 1L}, {"alpha", 2L}, {"zeta", 3L}, {"beta", 4L}}) m.insert(k, v);
  long value = -1;
  EXPECT_TRUE(string_map_lookup(m, "beta", value));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(string_map_lookup(m, "zeta", value));
  EXPECT_EQ(value, 3);
  // Reset so that the failed lookup can be seen to leave the output alone.
  value = -1;
  EXPECT_FALSE(string_map_lookup(m, "gamma", value));
  EXPECT_EQ(value, -1);
  EXPECT_FALSE(string_map_lookup(String_map{}, "x", value));

  EXPECT_EQ(string_map_compare("a", "b"), -1);
  EXPECT_EQ(string_map_compare(vq_string(), ""), 0);
  auto equal_all = [](const char*, const char*) { return 0; };
  const string_collate_function old = set_string_collate_fun(equal_all);
  // When the collation reports equality but the lengths differ, the answer is 1 in either order,
  // so swapping the operands does not flip the sign here.
  EXPECT_EQ(string_map_compare("ab", "abc"), 1);
  EXPECT_EQ(string_map_compare("abc", "ab"), 1);
  EXPECT_EQ(string_map_compare("ab", "AB"), 0);
  // The collation function is shared state, so the previous one has to go back before other tests
  // compare strings.
  set_string_collate_fun(old);
}

// The first offset is added to the index, then the sum is divided by the block size. Index 170
// gives 30 + 170 = 200, two blocks past block 2, which wraps to block 0 at offset 0. Index 470
// gives 500 and lands on the same slot as index 70, so a large index is wrapped and not refused.
TEST(BlockRing, LocateAcrossTheFirstBlockAndTheWrap) {
  const Block_ring_layout ring{100, 30, 2, 4};
  struct Case {
    int index, block, offset;
  } cases[] = {{0, 2, 30}, {69, 2, 99}, {70, 3, 0}, {169, 3, 99}, {170, 0, 0}, {270, 1, 0}, {470, 3, 0}};
  for (const Case& c : cases) {
    int block = -1, offset = -1;
    ASSERT_TRUE(block_ring_locate(ring, c.index, block, offset));
    EXPECT_EQ(block, c.block) << c.index;
    EXPECT_EQ(offset, c.offset) << c.index;
  }
  // blocks of 8, row 0 at slot 3: the last ring position wraps to block 0
  struct Small {
    int first_block, index, block, offset;
  } small[] = {{1, 0, 1, 3},  {1, 4, 1, 7}, {1, 5, 2, 0}, {1, 12, 2, 7},
               {1, 13, 3, 0}, {3, 4, 3, 7}, {3, 5, 0, 0}, {3, 13, 1, 0}};
  for (const Small& c : small) {
    int block = -1, offset = -1;
    ASSERT_TRUE(block_ring_locate(Block_ring_layout{8, 3, c.first_block, 4}, c.index, block, offset));
    EXPECT_EQ(block, c.block) << c.first_block << " " << c.index;
    EXPECT_EQ(offset, c.offset) << c.first_block << " " << c.index;
  }
}

TEST(BlockRing, RefusesBrokenRingsAndIndexesBeforeTheFirst) {
  // The preset 7s show that a refused call writes neither output.
  int block = 7, offset = 7;
  EXPECT_FALSE(block_ring_locate(Block_ring_layout{0, 0, 0, 4}, 5, block, offset));
  EXPECT_FALSE(block_ring_locate(Block_ring_layout{100, 0, 0, 0}, 5, block, offset));
  EXPECT_FALSE(block_ring_locate(Block_ring_layout{100, 30, 2, 4}, -1, block, offset));
  EXPECT_EQ(block, 7);
  EXPECT_EQ(offset, 7);
  EXPECT_TRUE(block_ring_check(Block_ring_layout{32, 0, 3, 4}));
  // The first offset must be below the block size, so 32 in blocks of 32 is refused.
  EXPECT_FALSE(block_ring_check(Block_ring_layout{32, 32, 0, 4}));
}

}  // namespace
