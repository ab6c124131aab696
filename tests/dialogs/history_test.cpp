// The explorer's navigation history in both modes: truncation, visits, dead
// entries, the 100-entry limit and the visit order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialogs/history.h"
#include "dialogs/type_doc_item.h"
#include "platform/vudure/entity_doc_item.h"
#include "support/test_store.h"

namespace {

// Stands in for the desktop that the history asks for its mode: with enabled false it works by
// position, with true by visit. Activated ids and refreshes are recorded instead of carried out.
struct Fake_desktop : iHistory_desktop {
  bool enabled = false;
  std::vector<long> activated;
  int refreshes = 0;
  bool IsEnabled() const override { return enabled; }
  void ActivateItem(long id, bool) override { activated.push_back(id); }
  void RefreshList() override { ++refreshes; }
};

struct History : ::testing::Test {
  kernel_test::Test_store t;
  Fake_desktop desktop;
  CHistory history;
  // Holds a reference to each document item handed out, so the raw pointers that item() returns
  // stay valid until the test ends.
  std::vector<counted_ptr<CEntityDocItem>> items;

  void SetUp() override { set_history_desktop(&desktop); }
  // The desktop is registered outside the fixture but is a member of it, so it has to be
  // unregistered before the fixture is destroyed.
  void TearDown() override { set_history_desktop(nullptr); }
  // Finds the store item by name or makes it, then wraps it in a new document item on each call.
  // Two calls with one name thus give different pointers to the same store item, which the
  // identity tests depend on.
  CEntityDocItem* item(const std::string& name) {
    kernel::qItem* q = t.store.GetQItem(name);
    if (!q) q = t.make(name);
    items.push_back(CEntityDocItem::CreateItemCommunicator(t.store, *q));
    return items.back().get();
  }
  std::string names() {
    std::string out;
    for (int i = 0; i < history.GetCount(); ++i) out += history.GetItemAtIndex(i)->GetName();
    return out;
  }
  CHistoryState& current() { return *history.GetEntryAt(history.GetPosition()); }
};

// After A, B and C, two steps back leave the position at 0 with B and C still ahead. Visiting D
// cuts both off before D is appended.
TEST_F(History, PositionModeDropsTheEntriesAfterTheCurrentOne) {
  history.AddVisit(item("A"));
  history.AddVisit(item("B"));
  history.AddVisit(item("C"));
  std::int64_t page = 0;
  history.StepBack(page);
  history.StepBack(page);
  EXPECT_EQ(history.GetPosition(), 0);
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_TRUE(history.CanGoForward());
  history.AddVisit(item("D"));
  EXPECT_EQ(names(), "AD");
}

TEST_F(History, PageOfTheEntryLeftIsKept) {
  history.AddVisit(item("A"));
  // The page number passed with a visit belongs to the entry being left. 77 goes in with B but is
  // kept for A, and comes back when the step returns to A.
  history.AddVisit(item("B"), 77);
  std::int64_t page = 0;
  EXPECT_NE(history.StepBack(page), nullptr);
  EXPECT_EQ(page, 77);
}

TEST_F(History, VisitModeKeepsOneEntryPerObjectAndGoesBackByVisit) {
  desktop.enabled = true;
  EXPECT_TRUE(history.AddVisit(item("A")));
  history.AddVisit(item("B"));
  history.AddVisit(item("C"));
  // The result is false because no entry was added: A's entry gets a newer visit and becomes
  // current. The last argument asks for activation, and this is the only visit here that reaches
  // the desktop's list.
  EXPECT_FALSE(history.AddVisit(item("A"), 0, true));  // a new document item of the same store item
  EXPECT_EQ(names(), "ABC");
  EXPECT_EQ(history.GetCurrentEntryId(), history.GetEntryAt(0)->id);
  EXPECT_EQ(desktop.activated, (std::vector<long>{history.GetEntryAt(0)->id}));
  EXPECT_EQ(history.GetMostRecentId(), history.GetEntryAt(0)->id);
  EXPECT_EQ(history.GetPreviousVisitedId(history.GetCurrentEntryId()), history.GetEntryAt(2)->id);  // C, not B
  EXPECT_TRUE(history.CanGoBack());
  // A is at index 0 with B and C behind it, yet nothing is forward, since in visit mode the order
  // of visits counts and A's visit is the newest.
  EXPECT_FALSE(history.CanGoForward());
  // With its visit reset, C no longer counts as the one before A, so B takes that place and C
  // becomes the least recent.
  history.ResetVisitOfEntry(history.GetEntryAt(2)->id);
  EXPECT_EQ(history.GetPreviousVisitedId(history.GetCurrentEntryId()), history.GetEntryAt(1)->id);
  EXPECT_EQ(history.GetLeastRecentId(), history.GetEntryAt(2)->id);
}

// Two link objects on one store item are the same object; another item, a
// port on the item, a type or a deleted item are not.
TEST_F(History, SameObjectIsTheStoreItemBehindTheLink) {
  // Identity is decided by what a server shows, not by its address: two null pointers are not the
  // same object, and a type differs from one of its own members.
  CEntityDocItem* a = item("A");
  CEntityDocItem* a_again = item("A");
  CEntityDocItem* b = item("B");
  CEntityDocPort port(t.store, t.get("A"));
  counted_ptr<CTypeDocItem> type(new CTypeDocItem(t.store, *t.task));
  counted_ptr<CTypeDocItem> type_again(new CTypeDocItem(t.store, *t.task));
  counted_ptr<CTypeDocItem> member(new CTypeDocItem(t.store, *t.task, "Duration"));
  ASSERT_NE(a, a_again);
  struct Case {
    CFitServer* x;
    CFitServer* y;
    bool same;
  };
  for (const Case& c :
       {Case{a, a_again, true}, Case{a, a, true}, Case{a, b, false}, Case{a, &port, false}, Case{a, nullptr, false},
        Case{nullptr, nullptr, false}, Case{type.get(), type_again.get(), true}, Case{type.get(), member.get(), false},
        Case{type.get(), a, false}})
    EXPECT_EQ(CHistory::IsSameObject(c.x, c.y), c.same) << c.x << " " << c.y;
  // The document item b is still held by the fixture, so only the store item behind it is gone.
  t.store.delete_item(t.get("B"));
  EXPECT_FALSE(CHistory::IsSameObject(b, b)) << "a deleted item is no item shown";
}

TEST_F(History, DeletedObjectsDropOut) {
  history.AddVisit(item("A"));
  history.AddVisit(item("B"));
  history.AddVisit(item("C"));
  t.store.delete_item(t.get("C"));
  std::int64_t page = 0;
  // The current entry is the deleted C. It drops out first, which makes B current, and the step
  // then goes back from B to A.
  CFitServer* back = history.StepBack(page);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetDocItem()->GetName(), "A");  // the entry before B
  EXPECT_EQ(names(), "AB");
}

// A type (or a member) shown is an entry of its own: one entry per type and
// member in visit mode, gone once the store has no type of its name.
TEST_F(History, TypesAndMembersAreEntriesUntilTheTypeGoes) {
  counted_ptr<CTypeDocItem> type(new CTypeDocItem(t.store, *t.task));
  counted_ptr<CTypeDocItem> member(new CTypeDocItem(t.store, *t.task, "Duration"));
  counted_ptr<CTypeDocItem> again(new CTypeDocItem(t.store, *t.task));
  history.AddVisit(item("A"));
  history.AddVisit(type.get());
  history.AddVisit(member.get());
  ASSERT_EQ(history.GetCount(), 3);
  std::int64_t page = 0;
  EXPECT_EQ(history.StepBack(page), type.get());
  EXPECT_EQ(history.StepForward(page), member.get());
  EXPECT_EQ(history.FindEntryByItem(again.get()), history.GetEntryAt(1)) << "the same type, another server";

  // The mode is switched with entries already present: the position moves from the member back to
  // the type at index 1, and the entries after it are not cut off.
  desktop.enabled = true;
  EXPECT_FALSE(history.AddVisit(again.get())) << "visit mode: the type's entry again";
  EXPECT_EQ(history.GetPosition(), 1);
  EXPECT_EQ(history.GetCount(), 3);

  std::string why;
  // Type entries are looked up by name, so a rename kills the type's entry and its member's too.
  // Dead entries keep their index until Compact removes them.
  ASSERT_TRUE(t.store.resources().rename_type(*t.task, "Job", &why)) << why;
  EXPECT_TRUE(history.GetEntryAt(1)->IsDead());
  EXPECT_TRUE(history.GetEntryAt(2)->IsDead());
  EXPECT_FALSE(history.GetEntryAt(0)->IsDead());
  history.Compact();
  EXPECT_EQ(history.GetCount(), 1);
}

// The 101st visit pushes out the oldest entry, I0. The remaining entries move down by one, so the
// position stays at the last index, 99.
TEST_F(History, HundredEntriesAtMost) {
  for (int i = 0; i < 101; ++i) history.AddVisit(item(std::string("I").append(std::to_string(i))));
  EXPECT_EQ(history.GetCount(), 100);
  EXPECT_EQ(history.GetItemAtIndex(0)->GetName(), "I1");
  EXPECT_EQ(history.GetPosition(), 99);
  EXPECT_EQ(history.GetItemAtIndex(99)->GetName(), "I100");
}

TEST_F(History, VisitNumbersPastTheLimitAreNotNext) {
  history.AddVisit(item("A"));
  history.AddVisit(item("B"));
  // B was visited after A and would be its next visit; a number equal to the limit already
  // excludes it.
  history.GetEntryAt(1)->visit_number = CHistory::visit_limit;
  EXPECT_EQ(history.GetNextVisitedId(history.GetEntryAt(0)->id), -1);
}

TEST_F(History, MoveToEntryAndRemove) {
  history.AddVisit(item("A"));
  history.AddVisit(item("B"));
  std::int64_t page = 0;
  const long a = history.GetEntryAt(0)->id;
  EXPECT_NE(history.MoveToEntry(a, true, page), nullptr);
  EXPECT_EQ(history.GetPosition(), 0);
  // An unknown id does more than fail: it clears the position as well. No current entry reads as
  // id 0, whereas the visit lookups answer -1 when they find nothing.
  EXPECT_EQ(history.MoveToEntry(-1, true, page), nullptr);
  EXPECT_EQ(history.GetPosition(), -1);
  EXPECT_EQ(history.GetCurrentEntryId(), 0);
  history.RemoveAt(0);
  EXPECT_EQ(names(), "B");
  history.Clear();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_EQ(history.GetMostRecentId(), -1);
}

}  // namespace
