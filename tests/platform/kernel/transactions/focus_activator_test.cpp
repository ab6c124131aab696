#include <vector>
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "support/test_store.h"

using namespace kernel;

namespace {
struct Recorder : iFocus_activation {
  std::vector<std::pair<int, int>> calls;
  void activate(int reason, int data) override { calls.emplace_back(reason, data); }
};
// Servers are only compared here; distinct addresses stand for distinct servers.
CFitServer* server(int n) {
  static char cells[4];
  return reinterpret_cast<CFitServer*>(&cells[n]);
}
}  // namespace

TEST(Focus_activator, ActivatesFlaggedEntriesOnceAfterTheDelay) {
  uiFocus_activator fa;
  Recorder flagged, quiet;
  ASSERT_TRUE(fa.add_entry(&flagged, uiFocus_activator::entry_activates));
  ASSERT_TRUE(fa.add_entry(&quiet, 0));
  fa.SetFocusedServer(server(1), 1000);
  EXPECT_EQ(fa.current_server, server(1));
  EXPECT_EQ(fa.recorded_server, server(1));
  EXPECT_EQ(fa.due_tick, 1500u);
  EXPECT_FALSE(fa.activate_pending(1400));
  EXPECT_FALSE(fa.activate_pending(1500));  // not yet past
  EXPECT_TRUE(fa.activate_pending(1501));
  EXPECT_EQ(flagged.calls, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_TRUE(quiet.calls.empty());
  EXPECT_EQ(fa.last_activated_server, server(1));
  EXPECT_EQ(fa.due_tick, 0u);
  EXPECT_FALSE(fa.activate_pending(5000));  // nothing new
  fa.pending = true;
  EXPECT_TRUE(fa.activate_pending(5000));
  EXPECT_EQ(flagged.calls.size(), 2u);
}

TEST(Focus_activator, TickWrapForceAndEntryLimit) {
  uiFocus_activator fa;
  Recorder r;
  fa.add_entry(&r, uiFocus_activator::entry_activates);
  fa.SetFocusedServer(server(2), 0xFFFFFF00u);  // due after the counter wraps
  EXPECT_FALSE(fa.activate_pending(0xFFFFFFF0u));
  EXPECT_TRUE(fa.activate_pending(0x200u));
  fa.SetFocusedServer(server(2), 0);  // the same server: nothing changes
  EXPECT_EQ(fa.due_tick, 0u);
  fa.SetFocusedServer(server(3), 10);
  EXPECT_TRUE(fa.activate_pending(11, true));
  EXPECT_EQ(r.calls.size(), 2u);

  Recorder many[uiFocus_activator::max_entries];
  for (auto& m : many) fa.add_entry(&m, 0);
  EXPECT_EQ(fa.entry_count(), uiFocus_activator::max_entries);
  EXPECT_FALSE(fa.add_entry(&many[0], 0));
  EXPECT_TRUE(fa.remove_entry(&r));
  EXPECT_FALSE(fa.remove_entry(&r));
  fa.clear_entries();
  EXPECT_EQ(fa.entry_count(), 0u);
  fa.reset();
  EXPECT_EQ(fa.current_server, nullptr);
  EXPECT_EQ(fa.recorded_server, nullptr);
}

// How long the idle loop may sleep before the activation is due: until just past
// the due tick (across the counter's wrap), nothing when nothing waits.
TEST(Focus_activator, WaitUntilTheActivationRuns) {
  uiFocus_activator fa;
  EXPECT_EQ(fa.wait(1000), -1);
  fa.SetFocusedServer(server(1), 0xFFFFFF00u);  // due at 0xFFFFFF00 + 500, past the wrap
  EXPECT_EQ(fa.wait(0xFFFFFF00u), 501);
  EXPECT_FALSE(fa.activate_pending(0xFFFFFF00u + 500));
  EXPECT_EQ(fa.wait(0xFFFFFF00u + 500), 1);
  EXPECT_EQ(fa.wait(0xFFFFFF00u + 900), 0);
  EXPECT_TRUE(fa.activate_pending(0xFFFFFF00u + 900));
  EXPECT_EQ(fa.wait(0xFFFFFF00u + 900), -1);
}

// A modal dialog freezes the main window's cursor item: what the dialog's
// run changes of the item and server to activate is put back when it ends;
// nested dialogs unwind in order, and an end without a start changes nothing.
TEST(Focus_activator, AModalDialogKeepsTheCursorItemItFound) {
  uiFocus_activator& fa = focus_activator;
  const uiFocus_activator saved = fa;
  fa.activated_item = Item_id{0, 11};
  fa.current_server = server(1);
  fa.focus_freeze = 0;
  CursorItem::OnEnterModalDialog();
  EXPECT_EQ(fa.focus_freeze, 1u);
  fa.activated_item = Item_id{0, 12};
  fa.current_server = server(2);
  CursorItem::OnEnterModalDialog();  // a dialog from the dialog
  EXPECT_EQ(CursorItem::modal_depth(), 2u);
  fa.activated_item = Item_id{0, 13};
  CursorItem::OnExitModalDialog();
  EXPECT_EQ(fa.activated_item, (Item_id{0, 12}));
  EXPECT_EQ(fa.focus_freeze, 1u);
  CursorItem::OnExitModalDialog();
  EXPECT_EQ(fa.activated_item, (Item_id{0, 11}));
  EXPECT_EQ(fa.current_server, server(1));
  EXPECT_EQ(fa.focus_freeze, 0u);
  CursorItem::OnExitModalDialog();  // none open: nothing changes
  EXPECT_EQ(fa.focus_freeze, 0u);
  EXPECT_EQ(fa.activated_item, (Item_id{0, 11}));
  fa.activated_item = saved.activated_item;
  fa.current_server = saved.current_server;
  fa.last_activated_server = saved.last_activated_server;
  fa.focus_freeze = saved.focus_freeze;
}

namespace {
// Servers 1 to 3 show the tasks A, B and C of the store.
kernel_test::Test_store* g_shown = nullptr;
qItem* shown_by(CFitServer* s) {
  static const char* names[] = {"", "A", "B", "C"};
  for (int n = 1; n <= 3; ++n)
    if (s == server(n)) return g_shown->store.GetQItem(names[n]);
  return nullptr;
}
// The cursor item's state of one document, cleared on both ends.
struct Cursor_document : ::testing::Test {
  kernel_test::Test_store t;
  uiFocus_activator saved = focus_activator;
  int document = 0;  // its address stands for the document
  std::vector<std::string> ran;
  cursor_item::Statement_runner runner = [this](const Item_id& self, const std::string& statement) {
    const qItem* item = t.store.find_item(self);
    ran.push_back((item ? item->GetName() : std::string("?")) + ":" + statement);
  };
  void SetUp() override {
    for (const char* name : {"A", "B", "C"}) t.make(name);
    g_shown = &t;
    set_server_item_query(&shown_by);
    focus_activator.reset();
  }
  void TearDown() override {
    cursor_item::ResetCursorChangeExpr(&document);
    set_server_item_query(nullptr);  // this program installs none of its own
    focus_activator = saved;
  }
  void cursor_on(int n) { focus_activator.current_server = n ? server(n) : nullptr; }
};
}  // namespace

// The statements run once per change of the cursor item: leave on the item
// left, enter on the new one; a document that set no statements or was
// closed runs nothing.
TEST_F(Cursor_document, ChangeStatementsRunOnTheItemsTheCursorLeavesAndEnters) {
  cursor_on(1);
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 0, runner), 0);  // nothing set
  cursor_item::SetCursorChangeExpr(&document, "Out", "In");
  EXPECT_EQ(cursor_item::GetCursorChangeExpr(&document), (std::pair<std::string, std::string>{"Out", "In"}));
  struct Step {
    int server;
    std::vector<std::string> ran;
  };
  const Step steps[] = {
      {1, {}},                     // the item it was set on
      {2, {"A:Out", "B:In"}},
      {2, {}},                     // no change: nothing runs again
      {0, {"B:Out"}},              // no item: nothing to enter
      {3, {"C:In"}},
  };
  for (const Step& s : steps) {
    ran.clear();
    cursor_on(s.server);
    EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 0, runner), static_cast<int>(s.ran.size())) << s.server;
    EXPECT_EQ(ran, s.ran) << s.server;
  }
  cursor_item::ResetCursorChangeExpr(&document);
  cursor_on(2);
  ran.clear();
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 0, runner), 0);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(cursor_item::GetCursorChangeExpr(&document), (std::pair<std::string, std::string>{}));
}

// An invalidation tells the cursor's windows again after the delay even
// though the item stays; a full one also runs the enter statement again once
// due. An earlier activation keeps its time. The extra section is per
// document and hidden until shown.
TEST_F(Cursor_document, InvalidationRefreshesTheWindowsAndAFullOneRunsTheEnterStatementAgain) {
  Recorder toolbar;
  ASSERT_TRUE(focus_activator.add_entry(&toolbar, uiFocus_activator::entry_activates));
  cursor_on(1);
  focus_activator.last_activated_server = server(1);  // settled: nothing waits
  cursor_item::SetCursorChangeExpr(&document, "", "In");
  EXPECT_FALSE(focus_activator.activate_pending(1000));
  cursor_item::InvalidateUI(&document, false, 500, 1000);
  EXPECT_FALSE(focus_activator.activate_pending(1500));
  EXPECT_TRUE(focus_activator.activate_pending(1501));
  EXPECT_EQ(toolbar.calls.size(), 1u);
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 1501, runner), 0);  // not full: no statement

  cursor_item::InvalidateUI(&document, true, 500, 2000);
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 2100, runner), 0);  // not due yet
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 2500, runner), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"A:In"}));
  EXPECT_EQ(cursor_item::ProcessOnIdle(&document, 3000, runner), 0);  // once
  EXPECT_TRUE(focus_activator.activate_pending(2501));
  EXPECT_EQ(toolbar.calls.size(), 2u);

  // a change due sooner is not put off by a later invalidation
  focus_activator.pending = true;
  focus_activator.due_tick = 4100;
  cursor_item::InvalidateUI(&document, false, 500, 4000);
  EXPECT_EQ(focus_activator.due_tick, 4100u);

  int other = 0;
  EXPECT_FALSE(cursor_item::IsMoreSectionVisible(&document));
  cursor_item::SetMoreSectionVisible(&document, true);
  EXPECT_TRUE(cursor_item::IsMoreSectionVisible(&document));
  EXPECT_FALSE(cursor_item::IsMoreSectionVisible(&other));
  cursor_item::ResetCursorChangeExpr(&document);
  EXPECT_FALSE(cursor_item::IsMoreSectionVisible(&document));
  focus_activator.remove_entry(&toolbar);
}

// The check asked for when a page that made its item the cursor was left:
// at the store's idle step an item deleted or gone stops being the cursor
// and the activation runs again; a live item stays; nothing is checked
// without a request, for another store, or while a modal dialog runs.
TEST(Focus_activator, TheCursorCheckedWhenIdleDropsAnItemTheStoreLost) {
  uiFocus_activator& fa = focus_activator;
  const uiFocus_activator saved = fa;
  kernel_test::Test_store t, other;
  qItem* kept = t.make("Kept");
  qItem* doomed = t.make("Doomed");
  ASSERT_TRUE(kept && doomed);
  const Item_id doomed_id = doomed->GetId();
  ASSERT_TRUE(t.store.delete_item(*doomed));
  const Item_id missing{0, 999};

  struct Case {
    const char* what;
    Item_id activated, selected;
    bool pending_named;  // the selection's pending record names the selected item
    Item_id want_activated, want_selected;
    bool rearmed;
  };
  const Case cases[] = {
      {"the item activated was deleted", doomed_id, doomed_id, true, {}, {}, true},
      {"the item is no longer in the store", missing, missing, false, {}, {}, true},
      {"a live item stays", kept->GetId(), kept->GetId(), true, kept->GetId(), kept->GetId(), false},
      {"deleted, but a live one waits to be activated", doomed_id, kept->GetId(), true, {}, kept->GetId(), true},
      {"no cursor at all", {}, {}, false, {}, {}, false},
  };
  for (const Case& c : cases) {
    fa.activated_item = c.activated;
    fa.selected_item = c.selected;
    fa.pending_selection =
        c.pending_named ? Pending_selection{Pending_selection::plain_item, c.selected, nullptr} : Pending_selection{};
    fa.pending = false;
    fa.due_tick = 0;
    EXPECT_FALSE(CursorItem::ProcessOnIdle(&t.store, 100)) << c.what << ": nothing was asked for";
    EXPECT_EQ(fa.activated_item, c.activated) << c.what;
    CursorItem::CheckFocusAndCursorOnIdle(&t.store);
    CursorItem::CheckFocusAndCursorOnIdle(&t.store);  // asked twice: one check
    EXPECT_TRUE(CursorItem::IsCheckPending(&t.store)) << c.what;
    EXPECT_FALSE(CursorItem::IsCheckPending(&other.store)) << c.what;
    EXPECT_FALSE(CursorItem::ProcessOnIdle(&other.store, 100)) << c.what << ": another store's step";
    EXPECT_TRUE(CursorItem::ProcessOnIdle(&t.store, 100)) << c.what;
    EXPECT_FALSE(CursorItem::IsCheckPending(&t.store)) << c.what;
    EXPECT_FALSE(CursorItem::ProcessOnIdle(&t.store, 100)) << c.what << ": the check ran once";
    EXPECT_EQ(fa.activated_item, c.want_activated) << c.what;
    EXPECT_EQ(fa.selected_item, c.want_selected) << c.what;
    EXPECT_EQ(fa.pending, c.rearmed) << c.what;
    if (c.rearmed) {
      EXPECT_EQ(fa.due_tick, 100 + uiFocus_activator::focus_delay_ms) << c.what;
    }
    const bool pending_kept = c.pending_named && c.want_selected == c.selected;
    EXPECT_EQ(fa.pending_selection.kind != Pending_selection::empty, pending_kept) << c.what;
  }

  // while a modal dialog runs the check waits for its end
  fa.activated_item = doomed_id;
  fa.selected_item = doomed_id;
  CursorItem::OnEnterModalDialog();
  CursorItem::CheckFocusAndCursorOnIdle(&t.store);
  EXPECT_FALSE(CursorItem::ProcessOnIdle(&t.store, 200));
  CursorItem::OnExitModalDialog();
  EXPECT_TRUE(CursorItem::ProcessOnIdle(&t.store, 300));
  EXPECT_TRUE(fa.activated_item.is_null());
  CursorItem::CheckFocusAndCursorOnIdle(nullptr);
  EXPECT_FALSE(CursorItem::ProcessOnIdle(nullptr, 300));

  fa.activated_item = saved.activated_item;
  fa.selected_item = saved.selected_item;
  fa.pending_selection = saved.pending_selection;
  fa.pending = saved.pending;
  fa.due_tick = saved.due_tick;
}
