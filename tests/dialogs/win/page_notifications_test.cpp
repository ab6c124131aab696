// Pages of data-bound controls in a tab control, under Wine with real
// windows and tab clicks: the page left suspends its controls and
// deactivates their tables, the page shown again brings them back with the
// updates they missed, hidden controls stay hidden, and a page's controls
// go alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/control_definition.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/sample_fixtures.h"
#include "support/served_services.h"
#include "support/message_pump.h"

namespace {

using win_test::pump;

constexpr const char* road_name = "Ring road, sections 1 to 6";

// A window with a tab control over two pages, each with the controls of its
// own definitions over the road.
class Page_sheet : public dialog_test::Served_services {
protected:
  void before_services() override {
    // as the main frame installs them
    install_control_window_ops();
    install_dynamic_page_lookup();
    std::string error;
    ASSERT_TRUE(library.add_stored(road_name,
                                   "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\n"
                                   "expr 1 1 \"self.Name\"\ncollect Activity Activities\n"
                                   "group \"self.Location.Name\"\n",
                                   error))
        << error;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "sheet",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 700, 520}, nullptr, 0));
    ASSERT_TRUE(tab.Create(&host, RECT{0, 0, 680, 480}, 0x3021));
    for (const char* title : {"First", "Second"}) {
      pages.push_back(std::make_unique<CDynPropertyPage>(title, ""));
      ASSERT_TRUE(pages.back()->CreatePage(&host));
      ::ShowWindow(pages.back()->m_hWnd, SW_HIDE);
    }
  }
  void TearDown() override {
    tab.RemoveAllPages();
    pages.clear();
    if (tab.m_hWnd) tab.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
    Served_services::TearDown();
  }
  static Control_definition definition(long id) {
    Control_definition d;
    d.kind = control_kind::spreadsheet;
    d.id = id;
    d.right = 400;
    d.bottom = 250;
    d.style = WS_VISIBLE | WS_TABSTOP;
    d.source_expression = "self.Name";
    return d;
  }
  Spreadsheet_control* add(int page, const Control_definition& d) {
    return pages[static_cast<std::size_t>(page)]->GetControlsBuilder().CreateSpreadsheetControl(
        d, *pages[static_cast<std::size_t>(page)], services, road_item.get());
  }
  // The controls are initialised and the tab control shows the first page.
  void show_sheet() {
    for (auto& page : pages) {
      page->GetControlsBuilder().InitializeControls();
      tab.AddPage(page->GetTitle(), 0, 0, page.get(), 0, 0);
    }
    tab.CreatePages(&host);
    pump();
  }
  // A click on a page's tab, as the user makes it.
  void click_tab(int index) {
    RECT r{};
    ASSERT_TRUE(::SendMessageA(tab.m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(tab.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(tab.m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
    ASSERT_EQ(tab.GetActiveIndex(), index);
  }
  void set_work_days(std::int32_t days) {
    kernel::qItem* week = store->GetQItem("Road")->get_property_item("Calendar");
    ASSERT_NE(week, nullptr);
    edit([&] { store->set_property(*week, "WorkDays", kernel::Property_value(days)); });
    viz_sensor_controller.on_idle();
    pump();
  }
  static bool first_cell_editable(Spreadsheet_control& c) {
    Data_set_spreadsheet_presenter_with_sensors* p = c.frame().table().presenter();
    for (int r = 0; p && r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry() && p->row(r).item.item) return p->is_cell_enabled(0, r);
    ADD_FAILURE() << "no activity row";
    return false;
  }
  static void expect_active(Spreadsheet_control& c, bool active) {
    EXPECT_EQ(c.frame().is_active(), active);
    EXPECT_EQ(thread_assistance_targets().is_active(&c.frame()), active);
    EXPECT_EQ(c.GetPageMark(), active ? 0 : 2);
    EXPECT_FALSE(c.IsUpdatePending());
  }

  CWnd host;
  CVQDlgTabCtrl tab;
  std::vector<std::unique_ptr<CDynPropertyPage>> pages;
};

TEST_F(Page_sheet, SwitchingPagesDeactivatesTheLeftControlsAndBringsThemBackUpToDate) {
  Control_definition first = definition(31);
  first.value_expression = "self.Calendar.WorkDays";  // 31: read-only
  Spreadsheet_control* a = add(0, first);
  Spreadsheet_control* b = add(1, definition(32));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  show_sheet();
  ASSERT_EQ(tab.GetActiveIndex(), 0);
  expect_active(*a, true);
  EXPECT_EQ(a->frame().edit_state(), 31);
  EXPECT_FALSE(first_cell_editable(*a));

  click_tab(1);
  EXPECT_FALSE(::IsWindowVisible(pages[0]->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(b->m_hWnd));
  expect_active(*a, false);
  expect_active(*b, true);
  EXPECT_EQ(a->GetLastNotification(), 4);  // told its data are invalid last

  // the store changes while the first page is away
  set_work_days(0);
  click_tab(0);
  EXPECT_TRUE(::IsWindowVisible(a->m_hWnd));
  expect_active(*a, true);
  expect_active(*b, false);
  EXPECT_EQ(a->GetLastNotification(), 2);
  EXPECT_EQ(a->frame().edit_state(), 0);
  EXPECT_TRUE(first_cell_editable(*a));
  EXPECT_EQ(a->frame().table().contract()->presentation_name, road_name);

  // showing the active page again (as a reload does) tells its controls nothing
  a->SetHidden(true);
  tab.ActivateTab(0);
  EXPECT_EQ(a->GetPageMark(), 1);
  EXPECT_EQ(a->GetLastNotification(), 3);
  a->OnPageActivated();
  // the keyboard switches pages as the mouse does
  ::SetFocus(tab.m_hWnd);
  ::SendMessageA(tab.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
  pump();
  ASSERT_EQ(tab.GetActiveIndex(), 1);
  expect_active(*b, true);
  expect_active(*a, false);
}

TEST_F(Page_sheet, AControlHiddenWhileItsPageIsAwayStaysHiddenWhenThePageComesBack) {
  Control_definition d = definition(33);
  d.state_expression = "31 - self.Calendar.WorkDays";  // 0 now, 2 with 29 work days
  Spreadsheet_control* a = add(0, d);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(add(1, definition(34)), nullptr);
  show_sheet();
  ASSERT_TRUE(::IsWindowVisible(a->m_hWnd));
  ASSERT_EQ(a->GetState(), control_state::enabled);

  click_tab(1);
  set_work_days(29);
  click_tab(0);
  EXPECT_TRUE(::IsWindowVisible(pages[0]->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(a->m_hWnd));
  EXPECT_EQ(a->GetState(), control_state::hidden);
  // shown again once its state says so
  set_work_days(31);
  EXPECT_TRUE(::IsWindowVisible(a->m_hWnd));
  EXPECT_EQ(a->GetState(), control_state::enabled);
}

TEST_F(Page_sheet, DestroyingAPagesControlsUnregistersOnlyThem) {
  Spreadsheet_control* a1 = add(0, definition(41));
  Spreadsheet_control* a2 = add(0, definition(42));
  Spreadsheet_control* b = add(1, definition(43));
  ASSERT_NE(a1, nullptr);
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(b, nullptr);
  show_sheet();
  HWND focused = a2->m_hWnd;
  ::SetFocus(focused);
  ASSERT_EQ(::GetFocus(), focused);

  pages[0]->GetControlsBuilder().DestroyControls();
  EXPECT_EQ(pages[0]->GetControlsBuilder().GetControlCount(), 0);
  EXPECT_FALSE(::IsWindow(focused));
  EXPECT_NE(::GetFocus(), focused);
  EXPECT_EQ(find_fit_dlg_control_by_id(41), nullptr);
  EXPECT_EQ(find_fit_dlg_control_by_id(42), nullptr);
  EXPECT_EQ(find_fit_dlg_control_by_id(43), b);

  // the other page still comes and goes with its controls
  click_tab(1);
  expect_active(*b, true);
  click_tab(0);
  expect_active(*b, false);

  // a page's window takes its controls with it
  ASSERT_NE(add(0, definition(44)), nullptr);
  pages[0]->GetControlsBuilder().InitializeControls();
  ASSERT_NE(find_fit_dlg_control_by_id(44), nullptr);
  pages[0]->DestroyWindow();
  EXPECT_EQ(pages[0]->GetControlsBuilder().GetControlCount(), 0);
  EXPECT_EQ(find_fit_dlg_control_by_id(44), nullptr);
  EXPECT_EQ(find_fit_dlg_control_by_id(43), b);
  click_tab(1);
  expect_active(*b, true);
}

// The page's data object deleted with the store's own operations: the tables
// bound to it stop until the deletion is undone, and stop again on redo.
TEST_F(Page_sheet, DeletingThePagesDataObjectDeactivatesItsTablesUntilTheDeletionIsUndone) {
  Spreadsheet_control* a = add(0, definition(51));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(add(1, definition(52)), nullptr);
  show_sheet();
  ASSERT_TRUE(a->frame().is_active());
  kernel::qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  const auto settle = [] {
    viz_sensor_controller.on_idle();
    pump();
  };
  const auto expect_running = [&](bool running, int notification) {
    EXPECT_EQ(a->frame().is_active(), running);
    EXPECT_EQ(thread_assistance_targets().is_active(&a->frame()), running);
    EXPECT_EQ(a->GetLastNotification(), notification);
    EXPECT_EQ(a->GetDocItem(), running ? road : nullptr);
  };

  edit([&] { ASSERT_TRUE(store->delete_item(*road)); });
  settle();
  expect_running(false, 4);
  EXPECT_TRUE(::IsWindow(a->m_hWnd));

  ASSERT_TRUE(thread->undo());
  settle();
  expect_running(true, 1);
  ASSERT_NE(a->frame().table().contract(), nullptr);
  EXPECT_EQ(a->frame().table().contract()->presentation_name, road_name);

  ASSERT_TRUE(thread->redo());
  settle();
  expect_running(false, 4);
  settle();
  expect_running(false, 4);

  ASSERT_TRUE(thread->undo());
  settle();
  expect_running(true, 1);
  // the page still leaves and comes back as before
  click_tab(1);
  EXPECT_FALSE(a->frame().is_active());
  click_tab(0);
  expect_active(*a, true);
}

}  // namespace
