// Deleting an item clears the references to it through the store's referrer
// index, which every change keeps, undo and redo included: whatever the history,
// no live item may keep a reference to a deleted one, and undo and redo must
// give back exact states.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/transactions/store_server.h"
#include "support/main_store_thread.h"
#include "support/test_store.h"

using namespace kernel;
using kernel_test::snapshot;

namespace {

class References : public ::testing::Test {
protected:
  void SetUp() override { thread = kernel_test::serve_on_this_thread(server, t.store); }
  void TearDown() override { kernel_test::stop_serving(server); }
  // Every reference of every live task names a live task.
  ::testing::AssertionResult no_dangling_references() {
    for (qItem* item : t.store.items_of_layer(0)) {
      const Item_id* next = item->raw_property(t.next).as_item_ref();
      if (next && !next->is_null() && !t.store.find_item(*next))
        return ::testing::AssertionFailure() << item->GetName() << ".Next names a deleted item";
      for (Item_id id : item->raw_property(t.children).as_elements()->ids)
        if (!t.store.find_item(id)) return ::testing::AssertionFailure() << item->GetName() << ".Children holds one";
    }
    return ::testing::AssertionSuccess();
  }
  std::vector<qItem*> live() { return t.store.items_of_layer(0); }

  kernel_test::Test_store t;
  Store_server server;
  qThread* thread = nullptr;
};

TEST_F(References, DeleteClearsEveryKindOfReferenceInOrderAndUndoPutsThemBack) {
  qItem* target = t.make("Target");
  qItem* a = t.make("A");
  qItem* b = t.make("B");
  t.store.set_property(*a, t.next, Property_value(target->GetId()));
  // Twice in one collection, and the target naming itself.
  t.store.collection_insert(*b, t.children, 0, {target->GetId(), a->GetId(), target->GetId()});
  t.store.set_property(*target, t.next, Property_value(target->GetId()));
  // A reference set and then moved elsewhere is no longer one.
  t.store.set_property(*b, t.next, Property_value(target->GetId()));
  t.store.set_property(*b, t.next, Property_value(a->GetId()));
  ASSERT_TRUE(thread->commit_transaction(false, false));
  const std::string before = snapshot(t.store);

  struct Change_log : iStore_change_listener {
    std::vector<std::string> log;
    void on_property_changed(qItem& item, std::size_t p, const Property_value&, const Property_value&) override {
      log.push_back(item.GetName() + "." + std::to_string(p));
    }
    void on_collection_changed(qCollection& c, const Collection_change& change) override {
      log.push_back(c.owner()->GetName() + ".children-" + std::to_string(change.position));
    }
  } changes;
  server.add_change_listener(&changes);
  ASSERT_TRUE(t.store.delete_item(*target));
  server.remove_change_listener(&changes);
  // Holders in id order, properties in order, collection elements from the end.
  const std::vector<std::string> expected = {"Target.2", "A.2", "B.children-2", "B.children-0"};
  EXPECT_EQ(changes.log, expected);
  EXPECT_TRUE(no_dangling_references());
  EXPECT_EQ(a->raw_property(t.next).as_item_ref()->number, 0u);
  EXPECT_EQ(b->raw_property(t.next), Property_value(a->GetId())) << "a reference to another item stays";
  ASSERT_TRUE(thread->commit_transaction(false, false));
  const std::string after = snapshot(t.store);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(snapshot(t.store), before);
  ASSERT_TRUE(thread->redo());
  EXPECT_EQ(snapshot(t.store), after);
  // After the redo the index still knows the restored references.
  ASSERT_TRUE(thread->undo());
  ASSERT_TRUE(t.store.delete_item(t.get("A")));
  EXPECT_TRUE(no_dangling_references());
  EXPECT_TRUE(t.get("B").raw_property(t.next).as_item_ref()->is_null());
}

// P holds A..H, Q holds some of them in another order; the deletions of one
// transaction, in the case's order, remove each from both lists at the place a
// search from the front finds it, and undo and redo give back the exact lists.
TEST_F(References, DeletingManyElementsOfListsRemovesEachAtItsPlace) {
  struct Case {
    const char* name;
    const char* deleted;  // in order
  };
  const Case cases[] = {
      {"front to back, every other", "BDFH"},
      {"back to front", "HGFA"},
      {"from both ends in turn", "AHBGC"},
      {"neighbours, then far away", "DEFA"},
      {"all of them", "CABHGDFE"},
  };
  const std::string all = "ABCDEFGH", in_q = "HFDBAE";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : {std::string("P"), std::string("Q")}) {
      qItem* owner = t.store.GetQItem(name);
      if (!owner) owner = t.make(name);
      t.store.collection_remove(*owner, t.children, 0,
                                static_cast<std::int32_t>(owner->raw_property(t.children).as_elements()->ids.size()));
      std::vector<Item_id> ids;
      for (char n : name == "P" ? all : in_q) {
        qItem* item = t.store.GetQItem(std::string(1, n));
        ids.push_back((item ? item : t.make(std::string(1, n)))->GetId());
      }
      t.store.collection_insert(*owner, t.children, 0, ids);
    }
    ASSERT_TRUE(thread->commit_transaction(false, false));
    const std::string before = snapshot(t.store);

    // what a search from the front finds, in a model of the two lists
    std::string p = all, q = in_q;
    std::vector<std::string> expected;
    for (const char* d = c.deleted; *d; ++d)
      for (auto [list, owner] : {std::pair{&p, "P"}, std::pair{&q, "Q"}})
        if (const auto at = list->find(*d); at != std::string::npos) {
          expected.push_back(std::string(owner) + "-" + std::to_string(at));
          list->erase(at, 1);
        }
    struct Change_log : iStore_change_listener {
      std::vector<std::string> log;
      void on_collection_changed(qCollection& collection, const Collection_change& change) override {
        log.push_back(collection.owner()->GetName() + "-" + std::to_string(change.position));
      }
    } changes;
    server.add_change_listener(&changes);
    for (const char* d = c.deleted; *d; ++d) ASSERT_TRUE(t.store.delete_item(t.get(std::string(1, *d))));
    server.remove_change_listener(&changes);
    EXPECT_EQ(changes.log, expected);
    const auto names = [&](const char* owner) {
      std::string out;
      for (Item_id id : t.get(owner).raw_property(t.children).as_elements()->ids) out += t.store.find_item(id)->GetName();
      return out;
    };
    EXPECT_EQ(names("P"), p);
    EXPECT_EQ(names("Q"), q);
    EXPECT_TRUE(no_dangling_references());
    ASSERT_TRUE(thread->commit_transaction(false, false));
    const std::string after = snapshot(t.store);
    ASSERT_TRUE(thread->undo());
    EXPECT_EQ(snapshot(t.store), before);
    EXPECT_EQ(names("P"), all);
    ASSERT_TRUE(thread->redo());
    EXPECT_EQ(snapshot(t.store), after);
    ASSERT_TRUE(thread->undo());
  }
}

TEST_F(References, RandomHistoriesNeverLeaveAReferenceToADeletedItem) {
  std::mt19937 random(1234);
  for (int i = 0; i < 24; ++i) t.make("T" + std::to_string(i));
  ASSERT_TRUE(thread->commit_transaction(false, true));
  std::vector<std::string> states{snapshot(t.store)};  // after each committed step
  std::vector<std::string> undone;
  auto pick = [&](const std::vector<qItem*>& items) { return items[random() % items.size()]; };
  for (int step = 0; step < 500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const unsigned what = random() % 10;
    if (what == 0 && thread->store_state->undo_count() > 0) {
      ASSERT_TRUE(thread->undo());
      undone.push_back(states.back());
      states.pop_back();
      ASSERT_EQ(snapshot(t.store), states.back());
    } else if (what == 1 && thread->store_state->redo_count() > 0) {
      ASSERT_TRUE(thread->redo());
      states.push_back(undone.back());
      undone.pop_back();
      ASSERT_EQ(snapshot(t.store), states.back());
    } else {
      std::vector<qItem*> items = live();
      if (items.size() < 4) {
        t.make("N" + std::to_string(step));
      } else if (what < 5) {
        qItem* to = random() % 5 ? pick(items) : nullptr;
        t.store.set_property(*pick(items), t.next, Property_value(to ? to->GetId() : Item_id{}));
      } else if (what < 7) {
        qItem* owner = pick(items);
        const auto n = static_cast<std::int32_t>(owner->raw_property(t.children).as_elements()->ids.size());
        t.store.collection_insert(*owner, t.children, static_cast<std::int32_t>(random() % (n + 1)),
                                  {pick(items)->GetId(), pick(items)->GetId()});
      } else if (what < 8) {
        qItem* owner = pick(items);
        const auto n = static_cast<std::int32_t>(owner->raw_property(t.children).as_elements()->ids.size());
        if (n > 0) t.store.collection_remove(*owner, t.children, static_cast<std::int32_t>(random() % n), 1);
      } else {
        ASSERT_TRUE(t.store.delete_item(*pick(items)));
      }
      ASSERT_TRUE(thread->commit_transaction(false, false));
      std::string now = snapshot(t.store);
      if (now != states.back()) {  // a change that changed nothing makes no step
        states.push_back(std::move(now));
        undone.clear();
        // The history keeps at most its depth.
        if (states.size() > thread->store_state->undo_count() + 1) states.erase(states.begin());
      }
    }
    ASSERT_TRUE(no_dangling_references());
  }
}

// Within a run of changes (a write scope, an undo, a redo) a long list
// gathers the elements its deleted items leave and those put back, and makes
// them in one pass. Each change is still reported as made one by one: a model
// of two long lists that follows the reports ends as the lists do, reads in
// the middle of the run see the lists as they are then, and undo and redo put
// every element back in its place.
TEST_F(References, LongListsInARunEndAsIfEachChangeWasMadeAtOnce) {
  constexpr int n = 700;
  std::vector<Item_id> all;
  for (int i = 0; i < n; ++i) all.push_back(t.make("T" + std::to_string(i))->GetId());
  qItem* p = t.make("P");
  qItem* q = t.make("Q");
  std::vector<Item_id> odd_reversed;
  for (int i = n - 1; i >= 0; i -= 2) odd_reversed.push_back(all[static_cast<std::size_t>(i)]);
  t.store.collection_insert(*p, t.children, 0, all);
  t.store.collection_insert(*q, t.children, 0, odd_reversed);
  ASSERT_TRUE(thread->commit_transaction(false, true));
  const std::string before = snapshot(t.store);

  struct Model : iStore_change_listener {
    std::map<const qItem*, std::vector<Item_id>> lists;
    std::string wrong;
    void on_collection_changed(qCollection& c, const Collection_change& change) override {
      auto found = lists.find(c.owner());
      if (found == lists.end()) return;
      std::vector<Item_id>& list = found->second;
      const auto at = static_cast<std::size_t>(change.position);
      if (change.kind == Collection_change_kind::removed) {
        if (at + change.elements.size() > list.size() ||
            !std::equal(change.elements.begin(), change.elements.end(), list.begin() + static_cast<std::ptrdiff_t>(at)))
          wrong = "a removal reported at a place that does not hold its elements";
        else
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(at),
                     list.begin() + static_cast<std::ptrdiff_t>(at + change.elements.size()));
      } else if (change.kind == Collection_change_kind::inserted) {
        if (at > list.size())
          wrong = "an insertion past the end";
        else
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), change.elements.begin(), change.elements.end());
      }
    }
  } model;
  model.lists[p] = all;
  model.lists[q] = odd_reversed;
  server.add_change_listener(&model);
  const auto ids_of = [&](qItem* owner) { return owner->raw_property(t.children).as_elements()->ids; };

  // scattered deletions, back and forth, the first and the last elements;
  // the lists read (and copied) half way
  std::vector<int> doomed;
  for (int i = 3; i < n; i += 5) doomed.push_back(i);
  for (int i = n - 1; i > n - 12; --i) doomed.push_back(i);
  doomed.push_back(0);
  for (int i = 600; i > 100; i -= 37) doomed.push_back(i);
  std::sort(doomed.begin() + 1, doomed.end(), [](int a, int b) { return (a * 7919) % 701 < (b * 7919) % 701; });
  std::set<int> gone;
  {
    kernel::Store_write_scope scope(*thread);
    for (std::size_t k = 0; k < doomed.size(); ++k) {
      if (gone.insert(doomed[k]).second) {
        ASSERT_TRUE(t.store.delete_item(*t.store.find_item(all[static_cast<std::size_t>(doomed[k])])));
      }
      if (k == doomed.size() / 2) {
        EXPECT_EQ(ids_of(p), model.lists[p]) << "read in the middle of the run";
        const Property_value copy = q->raw_property(t.children);
        EXPECT_EQ(copy.as_elements()->ids, model.lists[q]) << "copied in the middle of the run";
      }
    }
  }
  EXPECT_EQ(model.wrong, "");
  std::vector<Item_id> p_after, q_after;
  for (int i = 0; i < n; ++i)
    if (!gone.count(i)) p_after.push_back(all[static_cast<std::size_t>(i)]);
  for (Item_id id : odd_reversed)
    if (std::find(p_after.begin(), p_after.end(), id) != p_after.end()) q_after.push_back(id);
  EXPECT_EQ(ids_of(p), p_after);
  EXPECT_EQ(model.lists[p], p_after);
  EXPECT_EQ(ids_of(q), q_after);
  EXPECT_EQ(model.lists[q], q_after);
  EXPECT_TRUE(no_dangling_references());
  ASSERT_TRUE(thread->commit_transaction(false, false));
  const std::string after = snapshot(t.store);

  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(model.wrong, "");
  EXPECT_EQ(ids_of(p), all);
  EXPECT_EQ(model.lists[p], all);
  EXPECT_EQ(ids_of(q), odd_reversed);
  EXPECT_EQ(snapshot(t.store), before);
  ASSERT_TRUE(thread->redo());
  EXPECT_EQ(model.wrong, "");
  EXPECT_EQ(ids_of(p), p_after);
  EXPECT_EQ(snapshot(t.store), after);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(snapshot(t.store), before);
  // deleting again after it all finds every reference
  ASSERT_TRUE(t.store.delete_item(*t.store.find_item(all[1])));
  EXPECT_TRUE(no_dangling_references());
  EXPECT_EQ(ids_of(p).size(), all.size() - 1);

  // elements put into a long list in a run, singly and several at once, at
  // the front, the end and between: as inserted one by one
  ASSERT_TRUE(thread->commit_transaction(false, false));
  std::vector<Item_id> expected = ids_of(p);
  model.lists[p] = expected;
  std::mt19937 random(77);
  {
    kernel::Store_write_scope scope(*thread);
    for (int k = 0; k < 300; ++k) {
      const auto size = static_cast<std::uint32_t>(expected.size());
      const std::uint32_t at = k % 10 == 0 ? 0 : k % 10 == 1 ? size : static_cast<std::uint32_t>(random() % (size + 1));
      std::vector<Item_id> put{all[random() % all.size()]};
      if (k % 3 == 0) put.push_back(all[random() % all.size()]);
      if (std::any_of(put.begin(), put.end(), [&](Item_id id) { return !t.store.find_item(id); })) continue;
      ASSERT_TRUE(t.store.collection_insert(*p, t.children, static_cast<std::int32_t>(at), put));
      expected.insert(expected.begin() + at, put.begin(), put.end());
      if (k == 150) {
        EXPECT_EQ(ids_of(p), expected) << "read in the middle of the run";
      }
    }
    EXPECT_FALSE(t.store.collection_insert(*p, t.children, static_cast<std::int32_t>(expected.size() + 1), {all[2]}));
  }
  EXPECT_EQ(model.wrong, "");
  EXPECT_EQ(ids_of(p), expected);
  EXPECT_EQ(model.lists[p], expected);
  server.remove_change_listener(&model);
}

}  // namespace
