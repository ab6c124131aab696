#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// Steps on items A..H by letter: '+' adds, '-' removes, 'x' deletes from the
// store, 'u' puts the last deleted back. Each walk is checked both ways: from
// first_selected on, and from every item the walk passed.
TEST(Selection_set, WalksFollowSelectionOrderThroughRemovalsAndReadds) {
  struct Case {
    const char* name;
    const char* steps;
    const char* walk;  // the live items in selection order
    const char* last;
  };
  const Case cases[] = {
      {"added in order", "+C+A+B", "CAB", "B"},
      {"a removed item leaves its place", "+A+B+C+D-B", "ACD", "D"},
      {"the first and the last removed", "+A+B+C+D-A-D", "BC", "C"},
      {"a removed item added again goes last", "+A+B+C-A+A", "BCA", "A"},
      {"most removed, the rest keeps its order", "+A+B+C+D+E+F+G+H-A-C-E-G-B", "DFH", "H"},
      {"removals past half, then more added", "+A+B+C+D+E-A-B-C-D+C+A+F", "ECAF", "F"},
      {"everything removed, then one added", "+A+B+C-C-B-A+B", "B", "B"},
      {"a deleted item is skipped, undo brings it back in place", "+A+B+CxBu", "ABC", "C"},
      {"a deleted item is skipped", "+A+B+CxB", "AC", "C"},
      {"deleted at the end", "+A+B+CxC", "AB", "B"},
      {"removed while deleted stays out after undo", "+A+B+CxB-Bu", "AC", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel_test::Test_store t;
    std::vector<qItem*> items;
    for (char n = 'A'; n <= 'H'; ++n) items.push_back(t.make(std::string(1, n)));
    iSelection_set set(t.store);
    std::vector<qItem_ptr> deleted;
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'u') {
        ASSERT_TRUE(t.store.restore_item(deleted.back()));
        deleted.pop_back();
        continue;
      }
      qItem& item = *items[static_cast<std::size_t>(s[1] - 'A')];
      if (*s == '+') {
        ASSERT_TRUE(set.add(item));
      }
      if (*s == '-') {
        ASSERT_TRUE(set.remove(item));
      }
      if (*s == 'x') {
        deleted.emplace_back(&item);
        ASSERT_TRUE(t.store.delete_item(item));
      }
      ++s;
    }
    std::string walk;
    for (const qItem* i = set.first_selected(); i; i = set.next_selected(*i)) walk += i->GetName();
    EXPECT_EQ(walk, c.walk);
    EXPECT_EQ(set.count(), walk.size());
    ASSERT_NE(set.last_selected(), nullptr);
    EXPECT_EQ(set.last_selected()->GetName(), c.last);
    // from an item never selected or removed there is no next one
    for (qItem* item : items) {
      if (!item->is_deleted() && !set.is_selected(*item)) {
        EXPECT_EQ(set.next_selected(*item), nullptr) << item->GetName();
      }
    }
  }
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

// --- selecting through the focus activator ---

namespace {

struct Clearing_container : iSelection_container {
  int cleared = 0;
  void on_clear_selection() override { ++cleared; }
};

class Focus_selection : public ::testing::Test {
protected:
  void SetUp() override {
    items = {t.make("A"), t.make("B"), t.make("C")};
    fa.selection = &set;
  }
  // The set's items by name, in order, and the pending item's name.
  std::string state() {
    std::string out;
    for (const qItem* i = set.first_selected(); i; i = set.next_selected(*i)) out += i->GetName();
    out += "|";
    if (const qItem* p = fa.pending_item()) out += p->GetName();
    return out;
  }
  kernel_test::Test_store t;
  iSelection_set set{t.store};
  uiFocus_activator fa;
  std::vector<qItem*> items;
};

}  // namespace

TEST_F(Focus_selection, ThePendingItemJoinsTheSetOnlyWhenTheSelectionIsExtended) {
  namespace fs = focus_select;
  struct Step {
    int item;  // 0 A, 1 B, 2 C
    std::uint32_t flags;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* state;  // set | pending
  };
  const Case cases[] = {
      {"a plain select leaves the set alone", {{0, fs::activate}}, "|A"},
      {"a second plain select replaces the pending item", {{0, fs::activate}, {1, fs::activate}}, "|B"},
      {"extending with nothing pending is a plain select", {{1, fs::extend}}, "|B"},
      {"extending twice", {{0, 0}, {1, fs::extend}, {2, fs::extend}}, "AB|C"},
      {"extending directly keeps the pending item",
       {{0, 0}, {1, fs::extend}, {2, fs::extend | fs::add_directly}},
       "AC|B"},
      {"add directly without extend is a plain select", {{0, 0}, {1, fs::add_directly}}, "|B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set.clear();
    fa.release_cursor();
    for (const Step& s : c.steps) EXPECT_TRUE(fa.select_item(items[s.item], nullptr, s.flags, 1000));
    EXPECT_EQ(state(), c.state);
    EXPECT_EQ(fa.selection_count(), set.count() + 1);
  }
}

TEST_F(Focus_selection, OnlyAnActivatingSelectMovesTheItemToActivateAndItsDeadline) {
  Container table;
  fa.select_item(items[0], &table, focus_select::activate, 1000);
  EXPECT_EQ(fa.selected_item, items[0]->GetId());
  EXPECT_EQ(fa.due_tick, 1500u);
  EXPECT_TRUE(fa.pending);
  EXPECT_TRUE(fa.changed);
  EXPECT_TRUE(fa.is_active_container(&table));
  EXPECT_TRUE(set.is_main_container(&table));
  // twice within the delay: one deadline, after the second
  fa.select_item(items[1], &table, focus_select::activate, 1300);
  EXPECT_EQ(fa.due_tick, 1800u);
  // without activate: the set and the pending item change, nothing else
  fa.select_item(items[2], &table, focus_select::extend | focus_select::multi, 1600);
  EXPECT_EQ(fa.selected_item, items[1]->GetId());
  EXPECT_EQ(fa.due_tick, 1800u);
  EXPECT_TRUE(fa.multi_selection);
  EXPECT_EQ(state(), "B|C");
  // frozen: the pending item and the set move, the item to activate does not
  fa.focus_freeze = 1;
  fa.select_item(items[0], &table, focus_select::activate | focus_select::extend, 2000);
  EXPECT_EQ(state(), "BC|A");
  EXPECT_EQ(fa.selected_item, items[1]->GetId());
  EXPECT_EQ(fa.due_tick, 1800u);
}

TEST_F(Focus_selection, UnselectingThePendingRowTakesTheLastItemOfTheSetInItsPlace) {
  int rows[3] = {};
  Container table;
  fa.select_tree_row(items[0], &rows[0], &table, focus_select::activate, 0);
  fa.select_tree_row(items[1], &rows[1], &table, focus_select::extend, 0);
  fa.select_tree_row(items[2], &rows[2], &table, focus_select::extend, 0);
  ASSERT_EQ(state(), "AB|C");
  // the same item through another row is not the pending row
  fa.unselect_tree_row(items[2], &rows[0], 0);
  EXPECT_EQ(state(), "AB|C");
  fa.unselect_tree_row(items[2], &rows[2], 4000);
  EXPECT_EQ(state(), "A|B");
  // the table is the main container: B becomes the item to activate
  EXPECT_EQ(fa.selected_item, items[1]->GetId());
  EXPECT_EQ(fa.due_tick, 4500u);
  // a row that is not pending just leaves the set
  fa.unselect_tree_row(items[0], &rows[0], 0);
  EXPECT_EQ(state(), "|B");
  // the last one: nothing pending, nothing in the set
  fa.unselect_record(fa.pending_selection, 0);
  EXPECT_EQ(state(), "|");
  EXPECT_EQ(fa.pending_selection.kind, Pending_selection::empty);
  EXPECT_EQ(fa.selection_count(), 0u);
}

TEST_F(Focus_selection, ClearingTellsTheActiveContainerUnlessItIsTheOneThatClears) {
  Clearing_container chart, table;
  fa.select_item(items[0], &chart, focus_select::activate, 0);
  fa.select_item(items[1], &chart, focus_select::extend, 0);
  fa.clear_selection(&chart, 0);
  EXPECT_EQ(chart.cleared, 0);
  EXPECT_EQ(state(), "|");
  fa.select_item(items[0], &chart, focus_select::activate, 0);
  fa.select_item(items[1], &chart, focus_select::activate | focus_select::extend | focus_select::multi, 0);
  fa.clear_selection(&table, 7000);
  EXPECT_EQ(chart.cleared, 1);
  EXPECT_EQ(state(), "|");
  EXPECT_FALSE(fa.multi_selection);
  EXPECT_EQ(fa.due_tick, 7500u);  // the chart is the main container
}

TEST_F(Focus_selection, WithoutASetOrAnItemNothingIsSelected) {
  EXPECT_FALSE(fa.select_item(nullptr, nullptr, focus_select::activate, 0));
  fa.selection = nullptr;
  EXPECT_FALSE(fa.select_item(items[0], nullptr, focus_select::activate, 0));
  EXPECT_EQ(fa.pending_item(), nullptr);
  EXPECT_EQ(fa.selection_count(), 0u);
  fa.unselect_tree_row(items[0], nullptr, 0);  // harmless
  fa.clear_selection(nullptr, 0);
  // a pending item that was deleted is no longer pending
  fa.selection = &set;
  fa.select_item(items[2], nullptr, 0, 0);
  t.store.delete_item(*items[2]);
  EXPECT_EQ(fa.pending_item(), nullptr);
}

TEST_F(Focus_selection, SelectingNothingLetsGoOfThePendingItemAndArmsTheActivation) {
  Container table;
  fa.select_item(items[0], &table, focus_select::activate, 0);
  fa.select_item(items[1], &table, focus_select::extend, 0);
  fa.activate_pending(600);
  ASSERT_TRUE(fa.is_idle());
  fa.select_none(2000);
  // the set keeps its items; the pending one goes, and no container is active
  EXPECT_EQ(state(), "A|");
  EXPECT_FALSE(fa.is_active_container(&table));
  EXPECT_TRUE(set.is_main_container(&table));
  EXPECT_EQ(fa.selected_item, Item_id{});
  EXPECT_EQ(fa.due_tick, 2500u);
  EXPECT_FALSE(fa.is_idle());
  EXPECT_FALSE(fa.activate_pending(2500));
  EXPECT_TRUE(fa.activate_pending(2501));
  EXPECT_TRUE(fa.is_idle());

  // frozen: the item to activate and its deadline stay
  fa.select_item(items[2], &table, focus_select::activate, 3000);
  fa.focus_freeze = 1;
  fa.select_none(3100);
  EXPECT_EQ(fa.pending_item(), nullptr);
  EXPECT_EQ(fa.selected_item, items[2]->GetId());
  EXPECT_EQ(fa.due_tick, 3500u);

  // without a selection set it still lets go of the item to activate
  fa.focus_freeze = 0;
  fa.selection = nullptr;
  fa.select_none(4000);
  EXPECT_EQ(fa.selected_item, Item_id{});
  EXPECT_EQ(fa.due_tick, 4500u);
}
