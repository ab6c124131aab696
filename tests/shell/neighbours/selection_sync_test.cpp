/*
 * Checks how Selection_sync passes a selected item on to the global focus_activator and to the
 * selection set, and which item it remembers for a later call. A selection sets up a pending
 * change with a deadline, and activate_pending completes it once that time has passed. Both sides
 * keep their state between tests, so the fixture resets it and points the activator at its own
 * set.
 */
#include "shell/neighbours/selection_sync.h"

#include <gtest/gtest.h>

#include "platform/kernel/transactions/focus_activator.h"
#include "support/test_store.h"

using namespace kernel;

namespace {

struct Container : iSelection_container {};

class SelectionSync : public ::testing::Test {
protected:
  kernel_test::Test_store t;
  // Built from t.store, so it must stay declared after t.
  iSelection_set set{t.store};
  Container view;
  void SetUp() override {
    focus_activator.reset();
    focus_activator.selection = &set;
    Selection_sync::release_cursor();
  }
  void TearDown() override {
    focus_activator.reset();
    // The set is destroyed with the fixture, so the global must not keep pointing at it.
    focus_activator.selection = nullptr;
    Selection_sync::release_cursor();
  }
};

}  // namespace

TEST_F(SelectionSync, ActivationMakesTheContainerActiveAndArmsTheDeadline) {
  qItem* a = t.make("A");
  EXPECT_TRUE(Selection_sync::is_idle());
  Selection_sync::select_item(a, &view, Selection_sync::select_activate, 1000);
  EXPECT_EQ(set.get_active_container(), &view);
  // The deadline is 500 ticks after the tick passed in: 1000 + 500. At 1400 the activation is
  // still refused, at 1501 it goes through.
  EXPECT_EQ(focus_activator.due_tick, 1500u);
  EXPECT_EQ(focus_activator.selected_item, a->GetId());
  EXPECT_EQ(Selection_sync::remembered_item(), a);
  EXPECT_FALSE(Selection_sync::is_idle());
  // The idle step's activation ends the pending change.
  EXPECT_FALSE(focus_activator.activate_pending(1400));
  EXPECT_TRUE(focus_activator.activate_pending(1501));
  EXPECT_TRUE(Selection_sync::is_idle());
}

TEST_F(SelectionSync, Flags) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool multi;
    bool remembered_added;
    bool active;
  };
  const Case cases[] = {
      {"none", 0, false, false, false},
      {"multi", Selection_sync::select_multi, true, false, false},
      {"add remembered", Selection_sync::select_add_remembered, false, true, false},
      {"activate", Selection_sync::select_activate, false, false, true},
  };
  qItem* first = t.make("First");
  qItem* second = t.make("Second");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand, because the framework runs it once per test and not once per case.
    SetUp();
    set.clear();
    set.set_active_container(nullptr);
    // Makes first the remembered item. The next call may add it to the set, and then second takes
    // its place as the remembered one.
    Selection_sync::select_item(first, nullptr, 0, 0);
    Selection_sync::select_item(second, &view, c.flags, 0);
    EXPECT_EQ(focus_activator.multi_selection, c.multi);
    EXPECT_EQ(set.is_selected(*first), c.remembered_added);
    EXPECT_EQ(set.get_active_container() == &view, c.active);
    EXPECT_EQ(Selection_sync::remembered_item(), second);
  }
}

TEST_F(SelectionSync, DocumentCloseForgetsTheRememberedItem) {
  qItem* a = t.make("A");
  Selection_sync::select_item(a, &view, Selection_sync::select_activate, 0);
  // A null item replaces the remembered one and also empties the activator's item.
  Selection_sync::select_item(nullptr, nullptr, Selection_sync::select_activate, 0);
  EXPECT_EQ(Selection_sync::remembered_item(), nullptr);
  EXPECT_TRUE(focus_activator.selected_item.is_null());
  // A later add of the remembered item adds nothing.
  Selection_sync::select_item(nullptr, nullptr, Selection_sync::select_add_remembered, 0);
  EXPECT_EQ(set.count(), 0u);
}

TEST_F(SelectionSync, DeletedItemIsNoLongerRemembered) {
  qItem* a = t.make("A");
  Selection_sync::select_item(a, nullptr, 0, 0);
  qItem_ptr keep(a);
  t.store.delete_item(*a);
  // The delete alone must drop the item; no further select_item call is made in between.
  EXPECT_EQ(Selection_sync::remembered_item(), nullptr);
}
