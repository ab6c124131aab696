#include <gtest/gtest.h>

#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "support/test_store.h"

using namespace kernel;

namespace {
struct Container : iSelection_container {};
}  // namespace

TEST(Selection_set, KeepsSelectionOrderAndSkipsDeletedItems) {
  kernel_test::Test_store t;
  qItem* a = t.make("A");
  qItem* b = t.make("B");
  qItem* c = t.make("C");
  iSelection_set set(t.store);
  EXPECT_EQ(set.first_selected(), nullptr);
  EXPECT_TRUE(set.add(*c));
  EXPECT_TRUE(set.add(*a));
  EXPECT_TRUE(set.add(*b));
  EXPECT_FALSE(set.add(*a));
  EXPECT_EQ(set.first_selected(), c);
  EXPECT_EQ(set.next_selected(*c), a);
  EXPECT_EQ(set.next_selected(*a), b);
  EXPECT_EQ(set.next_selected(*b), nullptr);
  EXPECT_EQ(set.last_selected(), b);

  qItem_ptr keep(a);
  t.store.delete_item(*a);
  EXPECT_EQ(set.count(), 2u);
  EXPECT_EQ(set.next_selected(*c), b);
  EXPECT_FALSE(set.is_selected(*a));
  t.store.restore_item(keep);  // undo brings it back into the selection
  EXPECT_TRUE(set.is_selected(*a));

  EXPECT_TRUE(set.remove(*b));
  EXPECT_FALSE(set.remove(*b));
  EXPECT_EQ(set.last_selected(), a);
  set.clear();
  EXPECT_EQ(set.count(), 0u);
  EXPECT_EQ(set.last_selected(), nullptr);
}

TEST(Selection_set, RefusesItemsOfAnotherStore) {
  kernel_test::Test_store t1, t2;
  iSelection_set set(t1.store);
  EXPECT_FALSE(set.add(*t2.make("X")));
}

TEST(Selection_set, ContainersAndDocumentClose) {
  kernel_test::Test_store t, other;
  iSelection_set set(t.store), kept(other.store);
  Container main, side;
  set.set_active_container(&main, true);
  set.set_active_container(&side);
  EXPECT_EQ(set.get_active_container(), &side);
  EXPECT_TRUE(set.is_main_container(&main));
  EXPECT_FALSE(set.is_main_container(&side));
  EXPECT_FALSE(set.is_main_container(nullptr));
  set.forget_container(&side);
  EXPECT_EQ(set.get_active_container(), nullptr);
  set.add(*t.make("A"));
  kept.add(*other.make("B"));
  iSelection_set::on_document_close(t.store);
  EXPECT_EQ(set.count(), 0u);
  EXPECT_FALSE(set.is_main_container(&main));
  EXPECT_EQ(kept.count(), 1u);
}
