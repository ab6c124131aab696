// A right click on an item's node of the explorer's tree shows the
// operations the sample defines for the item, through the tree's own
// messages; the one chosen by the keys runs on the item as one undo step.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/views/win/context_toolbar.h"
#include "dialogs/history.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "support/message_pump.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/threads/q_thread.h"
#include "support/main_store_thread.h"
#include "support/tree_view.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

kernel::UOKernel* g_operations = nullptr;
kernel::UOKernel* operations_of(kernel::qStore& store) {
  return g_operations && &g_operations->store() == &store ? g_operations : nullptr;
}

struct Menu_seen {
  std::vector<std::string> items;
  int ticks = 0;
};
Menu_seen* g_menu = nullptr;

BOOL CALLBACK find_menu(HWND window, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32768" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// Reads the menu once it shows and chooses its first entry by the keys.
void CALLBACK on_menu_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_menu) return;
  HWND menu_window = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_menu, reinterpret_cast<LPARAM>(&menu_window));
  if (!menu_window) {
    if (++g_menu->ticks > 300) ::EndMenu();
    return;
  }
  if (!g_menu->items.empty()) return;
  auto menu = reinterpret_cast<HMENU>(::SendMessageA(menu_window, MN_GETHMENU, 0, 0));
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
    char buffer[128]{};
    ::GetMenuStringA(menu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
    g_menu->items.emplace_back(buffer);
  }
  ::PostMessageA(menu_window, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(menu_window, WM_KEYDOWN, VK_RETURN, 0);
}

class Explorer_operations : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    operations = std::make_unique<kernel::UOKernel>(*store, basic->interpreter());
    g_operations = operations.get();
    kernel::set_user_operations_finder(&operations_of);
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, nullptr, store.get()));
    tree = explorer->GetTreeControl()->m_hWnd;
  }
  void TearDown() override {
    explorer.reset();
    if (parent) ::DestroyWindow(parent);
    kernel::set_user_operations_finder(nullptr);
    g_operations = nullptr;
    operations.reset();
    basic.reset();
    kernel_test::stop_serving(server);
  }
  // The node of a text below `under` (the root for null), searched in depth.
  HTREEITEM find(HTREEITEM under, const std::string& wanted) {
    for (HTREEITEM i = tree_view_test::next(tree, under, under ? TVGN_CHILD : TVGN_ROOT); i;
         i = tree_view_test::next(tree, i, TVGN_NEXT)) {
      if (tree_view_test::text(tree, i) == wanted) return i;
      ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(i));
      if (HTREEITEM deeper = find(i, wanted)) return deeper;
    }
    return nullptr;
  }
  // A right click on the node, the menu read and its first entry chosen.
  std::vector<std::string> right_click(HTREEITEM node) {
    RECT rc{};
    std::memcpy(&rc, &node, sizeof node);  // the message takes the node in the rectangle
    EXPECT_TRUE(::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
    POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // The menu opens where the message says the cursor was: the window moves
    // to put the node under the desktop's cursor, which other tests share.
    POINT screen = at, cursor{};
    ::ClientToScreen(tree, &screen);
    EXPECT_TRUE(::GetCursorPos(&cursor));
    RECT frame{};
    ::GetWindowRect(parent, &frame);
    ::SetWindowPos(parent, nullptr, frame.left + cursor.x - screen.x, frame.top + cursor.y - screen.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Menu_seen seen;
    g_menu = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, on_menu_tick);
    ::PostMessageA(tree, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ::SendMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ::KillTimer(nullptr, timer);
    g_menu = nullptr;
    return seen.items;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<kernel::UOKernel> operations;
  HWND parent = nullptr;
  std::unique_ptr<CVQPropertyExplorer> explorer;
  HWND tree = nullptr;
};

TEST_F(Explorer_operations, AnItemsNodeOffersItsOperationsAndRunsTheChosenOne) {
  kernel::qItem* a11 = store->GetQItem("A11");
  ASSERT_NE(a11, nullptr);
  HTREEITEM node = find(nullptr, "A11");
  ASSERT_NE(node, nullptr);
  const std::size_t undo = thread->store_state->undo_count();
  const std::vector<std::string> items = right_click(node);
  EXPECT_EQ(items, (std::vector<std::string>{"Mark as complete", "Shift one day later", "Colour", "",
                                             "Lengthen section by 100 m"}));
  EXPECT_EQ(a11->get_property_num("PercentComplete"), 100.0);
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  // once complete it is offered no more
  const std::vector<std::string> again = right_click(node);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), "Shift one day later");
}

// A desktop list that is on, and a document whose context toolbar follows a
// state expression the test sets.
class Enabled_desktop : public iHistory_desktop {
public:
  bool IsEnabled() const override { return true; }
  void ActivateItem(long, bool) override {}
  void RefreshList() override {}
};
class Toolbar_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  std::string state;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
  std::string context_toolbar_state_expression() const override { return state; }
};

TEST_F(Explorer_operations, OnADesktopTheContextToolbarUnderTheInfoBarOffersTheShownItemsOperations) {
  Enabled_desktop desktop;
  set_history_desktop(&desktop);
  Toolbar_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  auto on_desktop = std::make_unique<CVQPropertyExplorer>();
  ASSERT_TRUE(on_desktop->Create(CWnd::FromHandle(parent), 2, &document, store.get()));
  explorer->ShowWindow(SW_HIDE);
  EXPECT_EQ(on_desktop->GetContextToolbar(), nullptr);
  on_desktop->UpdateTreeAvailability(true);
  CContextToolbarWnd* toolbar = on_desktop->GetContextToolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->GetDlgCtrlID(), 100);
  const auto shown_item = [&](const char* name) {
    on_desktop->ShowItem(store->GetQItem(name));
    ASSERT_TRUE(kernel::focus_activator.activate_pending(::GetTickCount(), true));
    win_test::pump();  // the toolbar's notice to the explorer
  };
  // a location offers no operation with an icon: no toolbar
  shown_item("L1");
  EXPECT_FALSE(toolbar->IsWindowVisible());
  shown_item("A11");
  ASSERT_TRUE(toolbar->IsWindowVisible());
  RECT bar{};
  ::GetWindowRect(toolbar->m_hWnd, &bar);
  ::MapWindowPoints(nullptr, on_desktop->m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.top, on_desktop->GetInfoBarRect(0).bottom) << "right under the info bar";
  EXPECT_GT(bar.top, 0);
  EXPECT_EQ(bar.bottom - bar.top, 28);  // the etched frame's height
  EXPECT_EQ(bar.left, CVQPropertyExplorer::tree_width);
  int buttons = 0;
  for (CToolbarButton* b : toolbar->GetSlots()) buttons += b && b->IsWindowVisible() ? 1 : 0;
  EXPECT_EQ(buttons, 2);
  // the pages start below it
  ASSERT_NE(on_desktop->GetActivePage(), nullptr);
  RECT page{};
  ::GetWindowRect(on_desktop->GetActivePage()->m_hWnd, &page);
  ::MapWindowPoints(nullptr, on_desktop->m_hWnd, reinterpret_cast<POINT*>(&page), 2);
  EXPECT_GE(page.top, bar.bottom);
  // the document's state expression turns it off, and on again
  document.state = "self.PercentComplete > 50";
  on_desktop->UpdateFromSensor(true);
  EXPECT_FALSE(toolbar->IsWindowVisible());
  EXPECT_FALSE(toolbar->IsActive());
  toolbar->RebuildGroups(false, true);
  EXPECT_TRUE(toolbar->IsRebuildPending());  // inactive: only noted
  document.state = "self.PercentComplete < 50";
  on_desktop->UpdateFromSensor(true);
  EXPECT_TRUE(toolbar->IsWindowVisible());
  on_desktop.reset();
  set_history_desktop(nullptr);
  kernel::focus_activator.current_server = kernel::focus_activator.last_activated_server = nullptr;
  kernel::focus_activator.recorded_server = nullptr;
  kernel::focus_activator.activated_item = {};
}

}  // namespace
