#include "assistance/store_access_rights.h"

#include <gtest/gtest.h>

namespace {

Store_access_right_function function(std::uint32_t n) { return {{n, n + 1, n + 2, n + 3}}; }

}  // namespace

TEST(StoreAccessRights, GroupListsGrowInStepsOfEight) {
  Store_access_rights_function_matrix matrix(3);
  EXPECT_EQ(matrix.get_access_functions_count_for_user_group(1), 0);
  ASSERT_TRUE(matrix.add_access_right_function(1, function(0)));
  EXPECT_EQ(matrix.get_user_group_memory(1)->get_mem_size(), 132u);
  for (std::uint32_t n = 1; n < 8; ++n) ASSERT_TRUE(matrix.add_access_right_function(1, function(n * 10)));
  EXPECT_EQ(matrix.get_user_group_memory(1)->get_mem_size(), 132u);
  ASSERT_TRUE(matrix.add_access_right_function(1, function(80)));
  EXPECT_EQ(matrix.get_user_group_memory(1)->get_mem_size(), 260u);
  EXPECT_EQ(matrix.get_access_functions_count_for_user_group(1), 9);
  for (int i = 0; i < 9; ++i) {
    const Store_access_right_function* f = matrix.get_access_function(1, i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->words[0], static_cast<std::uint32_t>(i * 10));
    EXPECT_EQ(f->words[3], static_cast<std::uint32_t>(i * 10 + 3));
  }
  EXPECT_EQ(matrix.get_user_group_memory(0), nullptr);
  EXPECT_EQ(matrix.get_user_group_memory(2), nullptr);
}

TEST(StoreAccessRights, IndexesOutsideTheListsFindAndStoreNothing) {
  Store_access_rights_function_matrix matrix(2);
  ASSERT_TRUE(matrix.add_access_right_function(0, function(5)));
  struct Case {
    int group, index;
  } const outside[] = {{-1, 0}, {2, 0}, {1000000, 0}, {0, 1}, {0, -1}, {1, 0}};
  for (const Case& c : outside) {
    SCOPED_TRACE(testing::Message() << c.group << ", " << c.index);
    EXPECT_EQ(matrix.get_access_function(c.group, c.index), nullptr);
  }
  EXPECT_FALSE(matrix.add_access_right_function(2, function(1)));
  EXPECT_FALSE(matrix.add_access_right_function(-1, function(1)));
  EXPECT_FALSE(matrix.set_user_group_memory(7, nullptr, true));
  EXPECT_EQ(matrix.get_access_functions_count_for_user_group(7), 0);
  matrix.set_user_groups_count(0, true);
  EXPECT_EQ(matrix.get_access_function(0, 0), nullptr);
  EXPECT_FALSE(matrix.add_access_right_function(0, function(1)));
}

TEST(StoreAccessRights, IteratorWalksOnceThenLeavesTheList) {
  Store_access_rights_function_matrix matrix(1);
  for (std::uint32_t n = 0; n < 3; ++n) matrix.add_access_right_function(0, function(n));
  Store_access_functions_iterator it(matrix, 0);
  EXPECT_EQ(it.get_current_function(), nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.get_current_index(), i);
    EXPECT_EQ(it.get_current_function()->words[0], static_cast<std::uint32_t>(i));
  }
  EXPECT_FALSE(it.next());
  EXPECT_FALSE(it.next());
  EXPECT_EQ(it.get_current_index(), -1);
  EXPECT_EQ(it.get_current_function(), nullptr);
  it.reset();
  EXPECT_TRUE(it.next());
  EXPECT_EQ(it.get_current_index(), 0);
  Store_access_functions_iterator none(matrix, 4);
  EXPECT_FALSE(none.next());
  EXPECT_EQ(none.get_first_function(), nullptr);
}

TEST(StoreAccessRights, RedirectionsAreZeroedAndChecked) {
  Store_access_right_functions_redirections table;
  ASSERT_TRUE(table.init(4));
  EXPECT_EQ(table.count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*table.slot(i), nullptr);
  EXPECT_EQ(table.slot(4), nullptr);
  EXPECT_EQ(table.slot(-1), nullptr);
  ASSERT_TRUE(table.init(0));
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.slot(0), nullptr);
}
