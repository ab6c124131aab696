#include <vector>
#include <gtest/gtest.h>

#include "platform/kernel/transactions/focus_activator.h"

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
