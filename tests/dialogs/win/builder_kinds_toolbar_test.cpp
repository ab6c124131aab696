// The context toolbar of a page (kind 300) over the sample, under Wine: its
// buttons are the cursor item's operations that have icons, a click with the
// mouse runs one as one undo step, a new cursor item rebuilds it, and a
// rebuild asked for while a button runs waits until the click has returned.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/views/win/context_toolbar.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/entity_doc_item.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

kernel::UOKernel* g_operations = nullptr;
kernel::UOKernel* operations_of(kernel::qStore& store) {
  return g_operations && &g_operations->store() == &store ? g_operations : nullptr;
}

class Page_toolbar : public dialog_test::Served_services {
protected:
  void before_services() override { install_control_window_ops(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    operations = std::make_unique<kernel::UOKernel>(*store, basic->interpreter());
    g_operations = operations.get();
    kernel::set_user_operations_finder(&operations_of);
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "page",
                              WS_POPUP | WS_VISIBLE, RECT{40, 40, 440, 340}, nullptr, 0));
    ::SetForegroundWindow(host.m_hWnd);
    document.basic = &basic->interpreter();
    document.store = store.get();
    builder.SetParentWindow(&host);
    builder.SetDocument(&document);
    a11 = store->GetQItem("A11");
    a12 = store->GetQItem("A12");
    ASSERT_TRUE(a11 && a12);
    kernel::focus_activator.activated_item = a11->GetId();
  }
  void TearDown() override {
    builder.DestroyControls();
    if (host.m_hWnd) host.DestroyWindow();
    kernel::focus_activator.activated_item = {};
    kernel::focus_activator.current_server = kernel::focus_activator.last_activated_server = nullptr;
    kernel::focus_activator.recorded_server = nullptr;
    kernel::set_user_operations_finder(nullptr);
    g_operations = nullptr;
    operations.reset();
    Served_services::TearDown();
  }
  CContextToolbarWnd& toolbar() {
    Control_definition d;
    d.kind = 300;
    d.id = 6502;
    d.left = 4;
    d.top = 4;
    d.right = 296;
    d.bottom = 32;
    d.flags = CContextToolbarWnd::etched_frame;
    EXPECT_EQ(builder.CreateControl(d), nullptr);  // no common properties
    builder.NotifyControlsCreated();
    auto* made = dynamic_cast<CContextToolbarWnd*>(builder.FindControlWindow(6502));
    EXPECT_NE(made, nullptr);
    return *made;
  }
  // The captions of the visible buttons, with their places in the toolbar.
  static std::vector<std::pair<std::string, std::pair<int, int>>> shown(CContextToolbarWnd& bar) {
    std::vector<std::pair<std::string, std::pair<int, int>>> out;
    for (CToolbarButton* b : bar.GetSlots()) {
      if (!b || !b->IsWindowVisible()) continue;
      RECT rc{};
      ::GetWindowRect(b->m_hWnd, &rc);
      POINT at{rc.left, rc.top};
      ::ScreenToClient(bar.m_hWnd, &at);
      out.emplace_back(b->GetToolTipText(), std::pair<int, int>{at.x, at.y});
    }
    return out;
  }
  static CToolbarButton* button_of(CContextToolbarWnd& bar, const std::string& caption) {
    for (CToolbarButton* b : bar.GetSlots())
      if (b && b->GetToolTipText() == caption) return b;
    return nullptr;
  }
  static bool wait_for(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static POINT centre_on_screen(CWnd& w) {
    RECT rc{};
    ::GetWindowRect(w.m_hWnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  std::unique_ptr<kernel::UOKernel> operations;
  CWnd host;
  dialog_test::Test_document document;
  Dialog_controls_builder builder;
  kernel::qItem* a11 = nullptr;
  kernel::qItem* a12 = nullptr;
};

TEST_F(Page_toolbar, ShowsTheCursorItemsOperationsThatHaveIconsAndAMouseClickRunsOneAsOneUndoStep) {
  CContextToolbarWnd& bar = toolbar();
  char name[64]{};
  ::GetClassNameA(bar.m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "ContextToolbarWnd");
  // the etched frame takes 3 pixels of every side
  RECT client{};
  bar.GetClientRect(&client);
  EXPECT_EQ(client.right, 292 - 6);
  EXPECT_EQ(client.bottom, 28 - 6);
  // Colour's entries and the section's operation have no icon; Reset progress is hidden while nothing is done
  const auto first = shown(bar);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].first, "Mark as complete");
  EXPECT_EQ(first[0].second, (std::pair<int, int>{0, 0}));
  EXPECT_EQ(first[1].first, "Shift one day later");
  EXPECT_EQ(first[1].second, (std::pair<int, int>{25, 0}));
  EXPECT_TRUE(bar.GetSeparators().empty());  // the sections that follow show no button
  EXPECT_TRUE(bar.HasVisibleChild());

  CToolbarButton* complete = button_of(bar, "Mark as complete");
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->items().first, a11->GetId());
  const std::size_t undo = thread->store_state->undo_count();
  ::SetForegroundWindow(host.m_hWnd);
  kavra_test::click_screen(centre_on_screen(*complete));
  EXPECT_TRUE(wait_for([&] { return a11->get_property_num("PercentComplete") == 100.0; }))
      << bar.LastRunError();
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  EXPECT_TRUE(bar.LastRunError().empty()) << bar.LastRunError();
  // its state expression hides the button once the work is complete
  settle();
  EXPECT_FALSE(complete->IsWindowVisible());

  // built again, the toolbar offers what now applies: Reset progress after the two sections
  bar.RebuildGroups(false, false);
  const auto after = shown(bar);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].first, "Shift one day later");
  EXPECT_EQ(after[1].first, "Reset progress");
  EXPECT_EQ(after[1].second, (std::pair<int, int>{31, 0}));
  ASSERT_EQ(bar.GetSeparators().size(), 1u);  // two sections together, one separator
  EXPECT_EQ(bar.GetSeparators()[0], (context_toolbar::Rect{24, 1, 26, 21}));
}

TEST_F(Page_toolbar, ANewCursorItemRebuildsTheButtonsForIt) {
  CContextToolbarWnd& bar = toolbar();
  ASSERT_NE(button_of(bar, "Shift one day later"), nullptr);
  EXPECT_EQ(button_of(bar, "Shift one day later")->items().first, a11->GetId());
  // the focus moves to A12's server; the activation tells the toolbar
  counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(*store, *a12);
  kernel::focus_activator.selected_item = a12->GetId();
  kernel::focus_activator.SetFocusedServer(server.get(), ::GetTickCount());
  ASSERT_TRUE(kernel::focus_activator.activate_pending(::GetTickCount(), true));
  kernel::focus_activator.selected_item = {};
  CToolbarButton* shift = button_of(bar, "Shift one day later");
  ASSERT_NE(shift, nullptr);
  EXPECT_EQ(shift->items().first, a12->GetId());
  const std::size_t undo = thread->store_state->undo_count();
  const double finish = a12->get_property_date("Finish").days;
  ::SetForegroundWindow(host.m_hWnd);
  kavra_test::click_screen(centre_on_screen(*shift));
  EXPECT_TRUE(wait_for([&] { return thread->store_state->undo_count() == undo + 1; })) << bar.LastRunError();
  EXPECT_EQ(a12->get_property_date("Finish").days, finish + 1);
  // inactive, the toolbar only notes the change and catches up when active again
  bar.SetActive(false);
  bar.RebuildGroups(false, true);
  EXPECT_TRUE(bar.IsRebuildPending());
  EXPECT_EQ(button_of(bar, "Shift one day later"), shift);
  bar.SetActive(true);
  bar.OnCursorItemIdle();
  EXPECT_FALSE(bar.IsRebuildPending());
  EXPECT_NE(button_of(bar, "Shift one day later"), nullptr);
}

TEST_F(Page_toolbar, ARebuildAskedForWhileAButtonRunsWaitsUntilTheClickHasReturned) {
  CContextToolbarWnd& bar = toolbar();
  CToolbarButton* shift = button_of(bar, "Shift one day later");
  ASSERT_NE(shift, nullptr);
  bool asked = false;
  bool button_kept = false;
  operations->on_executed = [&](std::int32_t) {
    // the kernel tells of the change while the click still runs in the button
    bar.RebuildGroups(false, true);
    asked = true;
    button_kept = button_of(bar, "Shift one day later") == shift && bar.IsRebuildPending();
  };
  const std::size_t undo = thread->store_state->undo_count();
  ::SetForegroundWindow(host.m_hWnd);
  kavra_test::click_screen(centre_on_screen(*shift));
  EXPECT_TRUE(wait_for([&] { return asked; }));
  EXPECT_TRUE(button_kept);
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  // once the click has returned the rebuild comes
  EXPECT_TRUE(wait_for([&] { return !bar.IsRebuildPending(); }));
  EXPECT_NE(button_of(bar, "Shift one day later"), nullptr);
  operations->on_executed = nullptr;
}

// The navigation operations of the test: the item shown.
kernel::qItem* g_shown = nullptr;
void note_shown(iStore_document*, kernel::qItem& item) { g_shown = &item; }

TEST_F(Page_toolbar, ANavigationButtonShowsTheItemItsStatementAnswers) {
  // activities go to their location
  edit([&] {
    const kernel::qType* type = store->GetEntityType("UserOperation");
    ASSERT_NE(type, nullptr);
    kernel::qItem* ref = store->GetQItem("UOT_Activity");
    const auto place = static_cast<std::size_t>(ref->GetType().get_property_index("ContextOperations"));
    const std::pair<const char*, const char*> made[] = {{"Go to the location", "self.Location"}};
    std::int32_t id = 1901;
    for (const auto& [caption, expression] : made) {
      kernel::qItem* go = store->create_item(*type);
      ASSERT_TRUE(store->set_property(*go, "Id", kernel::Property_value(id++)));
      ASSERT_TRUE(store->set_property(*go, "Caption", kernel::Property_value(std::string(caption))));
      ASSERT_TRUE(store->set_property(*go, "KindKey", kernel::Property_value(kernel::uo_kind::navigation)));
      ASSERT_TRUE(store->set_property(*go, "OrderNo", kernel::Property_value(std::int32_t{5})));
      ASSERT_TRUE(store->set_property(*go, "IconKey", kernel::Property_value(std::int32_t{4})));
      ASSERT_TRUE(store->set_property(*go, "Expression", kernel::Property_value(std::string(expression))));
      ASSERT_TRUE(store->collection_insert(*ref, place, 0, {go->GetId()}));
    }
  });
  CContextToolbarWnd::SetItemShower(&note_shown);
  g_shown = nullptr;
  CContextToolbarWnd& bar = toolbar();
  CToolbarButton* go = button_of(bar, "Go to the location");
  ASSERT_NE(go, nullptr);
  const std::size_t undo = thread->store_state->undo_count();
  ::SetForegroundWindow(host.m_hWnd);
  kavra_test::click_screen(centre_on_screen(*go));
  EXPECT_TRUE(wait_for([&] { return g_shown != nullptr; })) << bar.LastRunError();
  EXPECT_EQ(g_shown, a11->get_property_item("Location"));
  EXPECT_EQ(thread->store_state->undo_count(), undo);  // going somewhere changes nothing
  CContextToolbarWnd::SetItemShower(nullptr);
}

// The compact set of the test: the collapsed operation and whether the extra section shows.
std::int32_t g_collapsed = 0;
bool g_extra = false;

// With the document counting an operation as collapsed, its button is left out
// and ">>" follows the last button; a click on ">>" shows the extra section with
// the operation back in place, a second click hides it again.
TEST_F(Page_toolbar, CollapsedOperationsWaitBehindTheExtraSectionButton) {
  CContextToolbarWnd& bar = toolbar();
  EXPECT_EQ(bar.GetMoreButton(), nullptr) << "nothing collapsed: no extra section";
  for (const kernel::User_operation_info& e : bar.GetOperations())
    if (e.caption == "Mark as complete") g_collapsed = e.id;
  ASSERT_NE(g_collapsed, 0);
  g_extra = false;
  CContextToolbarWnd::Compact_set hooks;
  hooks.collapsed = [](iStore_document*, std::int32_t operation) { return operation == g_collapsed; };
  hooks.extra_shown = [](iStore_document*) { return g_extra; };
  hooks.show_extra = [](iStore_document*, bool shown) { g_extra = shown; };
  CContextToolbarWnd::SetCompactSet(hooks);
  struct Restore {
    ~Restore() { CContextToolbarWnd::SetCompactSet({}); }
  } restore;

  bar.RebuildGroups(false, false);
  const auto compact = shown(bar);
  ASSERT_EQ(compact.size(), 1u);
  EXPECT_EQ(compact[0].first, "Shift one day later");
  EXPECT_EQ(bar.GetLeftOutCount(), 1u);
  HWND more = bar.GetMoreButton();
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(::IsWindowVisible(more));
  RECT rc{};
  ::GetWindowRect(more, &rc);
  POINT at{rc.left, rc.top};
  ::ScreenToClient(bar.m_hWnd, &at);
  EXPECT_EQ(at.x, context_toolbar::button_size + context_toolbar::button_gap) << "right after the last button";

  const auto click_more = [&] {
    RECT r{};
    ::GetWindowRect(bar.GetMoreButton(), &r);
    ::SetForegroundWindow(host.m_hWnd);
    kavra_test::click_screen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  click_more();
  ASSERT_TRUE(wait_for([&] { return g_extra && shown(bar).size() == 2; }));
  EXPECT_EQ(shown(bar)[0].first, "Mark as complete");
  EXPECT_EQ(shown(bar)[1].first, "Shift one day later");
  EXPECT_TRUE(::IsWindowVisible(bar.GetMoreButton())) << "it hides the section again";
  click_more();
  ASSERT_TRUE(wait_for([&] { return !g_extra && shown(bar).size() == 1; }));
  EXPECT_EQ(shown(bar)[0].first, "Shift one day later");
}

}  // namespace
