// The tab control of a property-sheet bar over the sample, under Wine: the
// pages the bar's statistics show, the page-menu tab and its menu, the close
// button of the active tab clicked with the mouse, the page remembered per
// item type, the timers that count uses and visits, and the sheet's page
// commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/ext_tab_ctrl.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/ui_settings.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using kernel::SPageStat;
using win_test::pump;

class Ext_tab : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    install_dynamic_page_lookup();
    mode = GetUIMode();
    SetUIMode(0);
    focused = kernel::focus_activator.activated_item;
    activity = store->GetQItem("A11");
    road = store->GetQItem("Road");
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(road, nullptr);
    kernel::focus_activator.activated_item = activity->GetId();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 820, 620}));
    sheet = new CEntityPropertySheet(info, &document, 0xE903);
    ASSERT_TRUE(sheet->Create(frame, 0xE903, "Pages"));
    sheet->SetWindowPos(nullptr, 0, 0, 520, 420, SWP_NOZORDER);
    sheet->ShowWindow(SW_SHOW);
    stats.toolbar_id = 100;
    stats.personalisation = 1;
  }
  void TearDown() override {
    if (frame && frame->m_hWnd) frame->DestroyWindow();
    kernel::focus_activator.activated_item = focused;
    SetUIMode(mode);
    Served_services::TearDown();
  }
  void put(const std::vector<Toolbar_page_record>& records) {
    sheet->PutPages(&records, 0);
    pump();
  }
  void put_three() { put({{"General", "Target", 11}, {"Dates", "Target", 12}, {"  Notes", "Target", 13}}); }
  void record(std::int32_t page, std::uint32_t state) { stats.SetPageInfo(page, 0, SPageStat{state, 0, 0}); }
  CExtTabCtrl& tabs() { return sheet->GetExtTabCtrl(); }
  int tab_count() { return static_cast<int>(::SendMessageA(tabs().m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
  std::string tab_text(int tab) {
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tabs().m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // The page ids of the tabs, in order.
  std::vector<std::int32_t> shown_pages() {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < tabs().GetPageCount(); ++i)
      if (tabs().IsPageShown(i)) ids.push_back(tabs().PageIdOf(i));
    return ids;
  }
  bool no_close_button() {
    const RECT button = tabs().CloseButtonRect();
    return ::IsRectEmpty(&button) != FALSE;
  }
  std::int32_t active_page() { return tabs().PageIdOf(tabs().GetActiveIndex()); }
  std::uint32_t state_of(std::int32_t page) {
    SPageStat stat;
    return stats.GetPageInfo(page, 0, stat) ? stat.state : 0xFFFFFFFFu;
  }
  void click_tab(int tab) {
    const RECT r = tabs().GetTabRect(tab);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(tabs().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(tabs().m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  }

  dialog_test::Test_document document;
  Multi_tab_ctrl_info info;
  kernel::SToolbarStatistics stats;
  CFrameWnd* frame = nullptr;
  CEntityPropertySheet* sheet = nullptr;
  kernel::qItem* activity = nullptr;
  kernel::qItem* road = nullptr;
  kernel::Item_id focused;
  unsigned mode = 0;
};

TEST_F(Ext_tab, WithoutStatisticsOrPersonalisationEveryPageShowsWithoutMarks) {
  put_three();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));
  EXPECT_EQ(tab_count(), 3);
  EXPECT_FALSE(tabs().HasExtraTab());
  EXPECT_TRUE(no_close_button());
  // page commands do nothing, and the context menu offers none
  HMENU menu = ::CreatePopupMenu();
  sheet->DoContextMenu(menu);
  EXPECT_EQ(::GetMenuItemCount(menu), 0);
  ::DestroyMenu(menu);
  ASSERT_TRUE(tabs().IsPageCommand(9001));
  tabs().TogglePageByCommand(9001);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));

  // statistics with personalisation off: the records do not count
  record(12, SPageStat::always_hidden);
  stats.personalisation = 0;
  sheet->SetStatistics(&stats);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));
  EXPECT_TRUE(no_close_button());
}

TEST_F(Ext_tab, PagesWithoutARecordHideButTheFirstShowsWhenNoneWould) {
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11}));
  EXPECT_TRUE(tabs().HasHiddenPages());
  ASSERT_EQ(tab_count(), 2);
  EXPECT_EQ(tab_text(1), "  \xBB");

  record(13, SPageStat::always_visible);
  record(12, SPageStat::automatic | SPageStat::auto_shown);
  tabs().PutPages(0, true);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{12, 13}));
  EXPECT_EQ(tabs().GetActiveIndex(), 1);  // the active page went: the first shown one

  // every page shown: no page-menu tab
  record(11, SPageStat::always_visible);
  tabs().PutPages(0, true);
  pump();
  EXPECT_FALSE(tabs().HasHiddenPages());
  EXPECT_EQ(tab_count(), 3);
}

TEST_F(Ext_tab, TheCloseButtonOfTheThirdTabHidesItsPageAndTheSecondBecomesActive) {
  for (std::int32_t page : {11, 12, 13}) record(page, SPageStat::always_visible);
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  click_tab(2);
  ASSERT_EQ(active_page(), 13);
  EXPECT_EQ(stats.GetActivePageForType(activity->GetType().GetId()), 13);  // chosen by the user

  const RECT button = tabs().CloseButtonRect();
  ASSERT_FALSE(::IsRectEmpty(&button));
  const RECT tab = tabs().GetTabRect(2);
  EXPECT_EQ(button.left, tab.right - 9);
  EXPECT_EQ(button.top, tab.top - 2);
  const LPARAM at = MAKELPARAM(button.left + 4, button.top + 4);
  ::SendMessageA(tabs().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(::GetCapture(), tabs().m_hWnd);
  ::SendMessageA(tabs().m_hWnd, WM_LBUTTONUP, 0, at);
  pump();
  EXPECT_NE(::GetCapture(), tabs().m_hWnd);
  EXPECT_EQ(state_of(13), SPageStat::always_hidden);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(active_page(), 12);
  EXPECT_EQ(stats.GetActivePageForType(activity->GetType().GetId()), 12);
  ASSERT_TRUE(tabs().HasExtraTab());

  // released away from the button: nothing is hidden
  const RECT second = tabs().CloseButtonRect();
  ::SendMessageA(tabs().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 4, second.top + 4));
  ::SendMessageA(tabs().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(second.left - 40, second.top + 30));
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12}));
}

TEST_F(Ext_tab, ThePageMenuListsThePagesCheckedWhenShownAndItsCommandsToggleThem) {
  record(11, SPageStat::always_visible);
  record(13, SPageStat::always_hidden);
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  HMENU menu = ::CreatePopupMenu();
  sheet->DoContextMenu(menu);
  ASSERT_EQ(::GetMenuItemCount(menu), 3);
  const struct {
    UINT id;
    const char* caption;
    bool checked;
  } items[] = {{9000, "General", true}, {9001, "Dates", false}, {9002, "Notes", false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(items[i].caption);
    EXPECT_EQ(::GetMenuItemID(menu, i), items[i].id);
    char text[32] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, items[i].caption);
    EXPECT_EQ((::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, items[i].checked);
  }
  ::DestroyMenu(menu);

  // the sheet's page commands toggle; one beyond the pages is ignored
  sheet->SendMessage(WM_COMMAND, 9002);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 13}));
  EXPECT_EQ(active_page(), 13);
  EXPECT_FALSE(tabs().IsPageCommand(9003));
  sheet->SendMessage(WM_COMMAND, 9003);
  tabs().TogglePageByCommand(9003);
  tabs().TogglePageByCommand(8999);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 13}));
  sheet->SendMessage(WM_COMMAND, 9000);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{13}));
  EXPECT_EQ(state_of(11), SPageStat::always_hidden);

  // the common page's command marks it hidden
  sheet->SendMessage(WM_COMMAND, 8100);
  EXPECT_EQ(state_of(-1), SPageStat::always_hidden);
}

TEST_F(Ext_tab, TheMenuTabIsWiderAndTheDockingPaneModeHasNone) {
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  ASSERT_EQ(tabs().GetExtraTab(), 1);
  RECT base{};
  ASSERT_TRUE(::SendMessageA(tabs().m_hWnd, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&base)));
  const RECT wide = tabs().GetTabRect(1);
  EXPECT_EQ(wide.right, base.right + (base.bottom - base.top) / 3);
  EXPECT_EQ(wide.left, base.left);
  // the active tab makes room for its close button
  RECT active{};
  ::SendMessageA(tabs().m_hWnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&active));
  stats.personalisation = 0;
  tabs().PutPages(0, true);
  RECT plain{};
  ::SendMessageA(tabs().m_hWnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&plain));
  EXPECT_GE((active.right - active.left) - (plain.right - plain.left), 10);
  EXPECT_EQ(tab_text(0), "General");

  stats.personalisation = 1;
  SetUIMode(ui_mode::panels);
  tabs().PutPages(0, true);
  pump();
  EXPECT_TRUE(tabs().HasHiddenPages());
  EXPECT_FALSE(tabs().HasExtraTab());
  EXPECT_EQ(tab_count(), 1);
  // the close button of that mode
  const RECT tab = tabs().GetTabRect(0);
  const RECT button = tabs().CloseButtonRect();
  EXPECT_EQ(button.left, tab.right - 11);
  EXPECT_EQ(button.top, tab.top);
  ::RedrawWindow(tabs().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
}

TEST_F(Ext_tab, TheTimersCountUsesAndVisitsOnlyWithAutodetection) {
  for (std::int32_t page : {11, 12}) record(page, SPageStat::always_visible);
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  ::SendMessageA(tabs().m_hWnd, WM_TIMER, 5000, 0);
  ::SendMessageA(tabs().m_hWnd, WM_TIMER, 6000, 0);
  SPageStat stat;
  ASSERT_TRUE(stats.GetPageInfo(11, 0, stat));
  EXPECT_EQ(stat.uses + stat.visits, 0);

  stats.autodetection = 1;
  ::SendMessageA(tabs().m_hWnd, WM_TIMER, 5000, 0);
  ::SendMessageA(tabs().m_hWnd, WM_TIMER, 6000, 0);
  ASSERT_TRUE(stats.GetPageInfo(11, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::always_visible, 1, 1}));  // the active page: used and visited
  ASSERT_TRUE(stats.GetPageInfo(12, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::always_visible, 0, 1}));
  // a page that the statistics hide is offered too: it counts as visited
  ASSERT_TRUE(stats.GetPageInfo(13, 0, stat));
  EXPECT_EQ(stat, (SPageStat{SPageStat::automatic, 0, 1}));

  // without an item the pages are not visited
  kernel::focus_activator.activated_item = {};
  sheet->RefreshDynamicPages();
  ::SendMessageA(tabs().m_hWnd, WM_TIMER, 6000, 0);
  ASSERT_TRUE(stats.GetPageInfo(12, 0, stat));
  EXPECT_EQ(stat.visits, 1);
}

TEST_F(Ext_tab, ThePageChosenForAnItemTypeComesBackWithAnItemOfThatType) {
  for (std::int32_t page : {11, 12, 13}) record(page, SPageStat::always_visible);
  put_three();
  sheet->SetStatistics(&stats);
  pump();
  click_tab(1);
  ASSERT_EQ(active_page(), 12);

  kernel::focus_activator.activated_item = road->GetId();
  sheet->RefreshDynamicPages();
  pump();
  click_tab(2);
  EXPECT_EQ(stats.GetActivePageForType(road->GetType().GetId()), 13);

  kernel::focus_activator.activated_item = activity->GetId();
  sheet->RefreshDynamicPages();
  pump();
  EXPECT_EQ(active_page(), 12);
  // a page hidden by the statistics shows while it is the type's chosen one
  record(12, SPageStat::automatic);
  tabs().PutPages(0, true);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));
  EXPECT_EQ(active_page(), 12);
}

TEST_F(Ext_tab, TheConfigurationListShowsTheStatesAndKeepsTheAutomaticBits) {
  put_three();
  std::vector<SConfigInfo> list{SConfigInfo{}};
  tabs().GetPagesConfig(list);
  EXPECT_TRUE(list.empty());  // no statistics

  record(12, SPageStat::automatic | SPageStat::auto_shown);
  sheet->SetStatistics(&stats);
  tabs().GetPagesConfig(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].identifier, 11);
  EXPECT_EQ(list[2].caption, "Notes");
  EXPECT_EQ(list[0].state, 0u);
  EXPECT_EQ(list[1].state, SPageStat::automatic | SPageStat::auto_shown);

  list[0].state = SPageStat::always_visible;
  list[1].state = SPageStat::always_hidden;
  tabs().SetPagesConfig(list);
  EXPECT_EQ(state_of(11), SPageStat::always_visible);
  EXPECT_EQ(state_of(12), SPageStat::always_hidden | SPageStat::auto_shown);
  EXPECT_EQ(state_of(13), 0xFFFFFFFFu);  // unchanged: no record made
}

TEST_F(Ext_tab, APageAloneThatAsksForItFillsTheControlButNotWithPagesHidden) {
  const auto window_rect = [](HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  put({{"General", "Target", 11}});
  CDynPropertyPage* page = sheet->GetPage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->m_hWnd);
  EXPECT_NE(window_rect(page->m_hWnd), window_rect(tabs().m_hWnd));
  page->SetMaximizeWhenOnlyActive(true);
  tabs().LayoutPages();
  EXPECT_EQ(window_rect(page->m_hWnd), window_rect(tabs().m_hWnd));

  // a second page, hidden by the statistics: the tabs stay in view
  put({{"General", "Target", 11}, {"Dates", "Target", 12}});
  sheet->GetPage(0)->SetMaximizeWhenOnlyActive(true);
  sheet->SetStatistics(&stats);
  pump();
  ASSERT_EQ(shown_pages(), (std::vector<std::int32_t>{11}));
  EXPECT_NE(window_rect(sheet->GetPage(0)->m_hWnd), window_rect(tabs().m_hWnd));
}

TEST_F(Ext_tab, TheMenuTabsChevronAndTheCloseButtonsCrossAreDrawn) {
  record(11, SPageStat::always_visible);
  put_three();
  sheet->SetStatistics(&stats);
  ::RedrawWindow(tabs().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  pump();
  const RECT menu_tab = tabs().GetTabRect(tabs().GetExtraTab());
  const RECT button = tabs().CloseButtonRect();
  ASSERT_FALSE(::IsRectEmpty(&button));
  HDC dc = ::GetDC(tabs().m_hWnd);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // the chevron's point at mid height on the right edge, the face colour inside it
  EXPECT_EQ(::GetPixel(dc, menu_tab.right, (menu_tab.top + menu_tab.bottom) / 2), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, menu_tab.right - 2, menu_tab.top + 2), face);
  // the cross from the glyph's top-left corner, its centre left blank
  const int l = button.left + 3, t = button.top + 2;
  EXPECT_EQ(::GetPixel(dc, l + 2, t + 2), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, l + 3, t + 1), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, l + 3, t + 5), face);
  ::ReleaseDC(tabs().m_hWnd, dc);
}

}  // namespace
