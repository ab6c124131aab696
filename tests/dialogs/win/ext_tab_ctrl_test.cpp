// The tab control of a property-sheet bar over the sample, under Wine: the
// pages the bar's statistics show, the page-menu tab and its menu, the close
// button of the active tab clicked with the mouse, the page remembered per
// item type, the timers that count uses and visits, and the sheet's page
// commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/ext_tab_ctrl.h"
#include "dialogs/win/page_auto_hide.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/ui_settings.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/served_services.h"

namespace {

using kernel::SPageStat;
using win_test::pump;

// A document with a toolbar table of its own.
class Bar_document : public dialog_test::Test_document {
public:
  std::vector<Toolbar_record> table;
  std::vector<std::string> shown;  // the items the document was asked to show
  bool ShowItem(kernel::qItem& item) override {
    shown.push_back(item.GetName());
    return true;
  }
  bool find_toolbar_record(Toolbar_record& record) const override {
    for (const Toolbar_record& r : table)
      if (r.id == record.id) {
        record = r;
        return true;
      }
    return false;
  }
  bool update_toolbar_record(const Toolbar_record& record) override {
    for (Toolbar_record& r : table)
      if (r.id == record.id) {
        r = record;
        return true;
      }
    return false;
  }
};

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

  Bar_document document;
  Multi_tab_ctrl_info info;
  Multi_tab_ctrl_info info_of_bar;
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
  // page commands do nothing, and the context menu offers none, only the setup
  // (and the definition of the activity's page)
  HMENU menu = ::CreatePopupMenu();
  sheet->DoContextMenu(menu);
  ASSERT_EQ(::GetMenuItemCount(menu), 2);
  EXPECT_EQ(::GetMenuItemID(menu, 0), CEntityPropertySheet::edit_page_type_command);
  EXPECT_EQ(::GetMenuItemID(menu, 1), CVQPropertySheet::setup_command) << "the setup stays last";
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

// A page of the program's own (not of the store: the report layout's
// selected cells) put in the sheet: its tab comes after the record's pages
// and is active; it stays when the pages are put again and when the
// personalised statistics record nothing of it; taken away, the record's
// pages are as they were, the one active before active again, and the
// page's window is gone.
TEST_F(Ext_tab, AnOutsidePageComesAfterTheRecordsPagesUntilItIsTakenAway) {
  put_three();
  tabs().ActivateTab(1);
  CBarPropPg outside;
  sheet->ShowOutsidePage(&outside, "Report cells");
  pump();
  ASSERT_EQ(tab_count(), 4);
  EXPECT_EQ(tab_text(3), "Report cells");
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13, 0}));
  EXPECT_EQ(tabs().GetPage(tabs().GetActiveIndex()), &outside);
  ASSERT_NE(outside.m_hWnd, nullptr);
  EXPECT_TRUE(::IsWindowVisible(outside.m_hWnd));
  EXPECT_EQ(::GetParent(outside.m_hWnd), sheet->m_hWnd);
  // asked again: nothing put again
  HWND made = outside.m_hWnd;
  sheet->ShowOutsidePage(&outside, "Report cells");
  EXPECT_EQ(outside.m_hWnd, made);

  put_three();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13, 0}));
  record(11, SPageStat::always_visible);
  sheet->SetStatistics(&stats);
  pump();
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 0})) << "the outside page has no record and shows";

  sheet->SetStatistics(nullptr);
  tabs().ActivateTab(1);
  sheet->ShowOutsidePage(&outside, "Report cells");
  pump();
  sheet->ShowOutsidePage(nullptr, {});
  pump();
  EXPECT_EQ(sheet->OutsidePage(), nullptr);
  EXPECT_EQ(tab_count(), 3);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));
  EXPECT_EQ(active_page(), 12);
  EXPECT_EQ(outside.m_hWnd, nullptr);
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

// The page shown has a definition item: the bar's menu offers it, and its
// command has the document show that item; a page of no definition offers nothing.
TEST_F(Ext_tab, EditPageTypeShowsTheDefinitionItemOfThePageShown) {
  put_three();
  auto* page = sheet->GetPage(tabs().GetActiveIndex());
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->GetDefinitionId(), 0) << "an activity's page has a definition";
  HMENU menu = ::CreatePopupMenu();
  sheet->DoContextMenu(menu);
  char text[64]{};
  EXPECT_GT(::GetMenuStringA(menu, CEntityPropertySheet::edit_page_type_command, text, sizeof text, MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, "Edit Page Type");
  ::DestroyMenu(menu);
  sheet->SendMessage(WM_COMMAND, CEntityPropertySheet::edit_page_type_command, 0);
  EXPECT_EQ(document.shown, (std::vector<std::string>{"ActivityPageType"}));

  // the road has no page of its own: nothing to offer
  kernel::focus_activator.activated_item = road->GetId();
  sheet->RefreshDynamicPages();
  pump();
  menu = ::CreatePopupMenu();
  sheet->DoContextMenu(menu);
  EXPECT_EQ(::GetMenuStringA(menu, CEntityPropertySheet::edit_page_type_command, text, sizeof text, MF_BYCOMMAND), 0);
  ::DestroyMenu(menu);
  sheet->SendMessage(WM_COMMAND, CEntityPropertySheet::edit_page_type_command, 0);
  EXPECT_EQ(document.shown.size(), 1u);
}

// A refresh of the sheet gives each tab the icon its page's definition names
// now: a definition given an icon shows it, another icon replaces it in the
// tab's picture list (which does not grow), and a definition without one
// leaves the tab as it is.
TEST_F(Ext_tab, ARefreshGivesEachTabTheIconOfItsPagesDefinition) {
  put_three();
  auto* page = sheet->GetPage(tabs().GetActiveIndex());
  ASSERT_NE(page, nullptr);
  const std::int32_t id = page->GetDefinitionId();
  ASSERT_GT(id, 0);
  const auto with_icon = [&](std::int32_t icon) {
    kernel::CDialogDef definition = *store->ui_storage().GetDialogDef(id);
    definition.icon_id = icon;
    std::string why;
    ASSERT_TRUE(store->ui_storage().put(std::move(definition), &why)) << why;
  };
  const auto pictures = [&] {
    const auto list = reinterpret_cast<HIMAGELIST>(::SendMessageA(tabs().m_hWnd, TCM_GETIMAGELIST, 0, 0));
    return list ? ::ImageList_GetImageCount(list) : 0;
  };
  const auto tab_image = [&] {
    TCITEMA item{};
    item.mask = TCIF_IMAGE;
    ::SendMessageA(tabs().m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(tabs().GetActiveIndex()), reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  };
  ASSERT_NO_FATAL_FAILURE(with_icon(0));
  sheet->RefreshDynamicPages();
  pump();
  EXPECT_EQ(tabs().GetPageImage(page), -1) << "no icon named";
  // one picture for each page built from the definition, however often it changes
  int pages_of_definition = 0;
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    pages_of_definition += sheet->GetPage(i) && sheet->GetPage(i)->GetDefinitionId() == id;
  for (const std::int32_t icon : {32512, 32516, 0}) {  // the system's pictures
    SCOPED_TRACE(icon);
    ASSERT_NO_FATAL_FAILURE(with_icon(icon));
    sheet->RefreshDynamicPages();
    pump();
    EXPECT_GE(tabs().GetPageImage(page), 0);
    EXPECT_EQ(tab_image(), tabs().GetPageImage(page));
    EXPECT_EQ(pictures(), pages_of_definition);
  }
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
  // the pages, a separator, the definition of the activity's page and the setup
  ASSERT_EQ(::GetMenuItemCount(menu), 6);
  EXPECT_EQ(::GetMenuItemID(menu, 4), CEntityPropertySheet::edit_page_type_command);
  EXPECT_EQ(::GetMenuItemID(menu, 5), CVQPropertySheet::setup_command);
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

// ---- the bar's setup and its "Auto hide" page ----

namespace {

// Steps run, one a tick, on the dialogs that show while a modal run lasts.
struct Modal_steps {
  std::vector<std::function<void(HWND)>> steps;
  std::size_t next = 0;
  int idle = 0;
};
Modal_steps* g_steps = nullptr;

BOOL CALLBACK find_top_dialog(HWND window, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(window) || (::GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

void CALLBACK on_modal_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_steps || g_steps->next >= g_steps->steps.size()) return;
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_top_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    if (++g_steps->idle > 500) g_steps->next = g_steps->steps.size();
    return;
  }
  g_steps->steps[g_steps->next++](dialog);
}

template <class Run>
auto with_modal(std::vector<std::function<void(HWND)>> steps, Run run) {
  Modal_steps list{std::move(steps)};
  g_steps = &list;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_modal_tick);
  auto result = run();
  ::KillTimer(nullptr, timer);
  g_steps = nullptr;
  return result;
}

// Messages queued for the page's windows, with the pre-translation a modal
// loop gives them.
void pump_translated(HWND stop) {
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (CWnd::WalkPreTranslateTree(stop, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

class Auto_hide_page : public Ext_tab {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Ext_tab::SetUp());
    record(11, SPageStat::always_visible);
    record(12, SPageStat::always_hidden);
    record(13, SPageStat::automatic | SPageStat::auto_shown);
    put_three();
    sheet->SetStatistics(&stats);
    pump();
  }
  // The page made over the sheet's tab control, as its setup makes it.
  void make_page() {
    page = std::make_unique<CPageAutoHidePp>();
    page->SetExtTabCtrl(&tabs());
    page->SetDocument(&document);
    ASSERT_TRUE(page->CreatePage(frame));
    page->ShowWindow(SW_SHOW);
    pump();
  }
  HWND list() { return page->List().m_hWnd; }
  int rows() { return static_cast<int>(::SendMessageA(list(), LB_GETCOUNT, 0, 0)); }
  std::uint32_t row_state(int row) {
    const auto index = static_cast<std::size_t>(::SendMessageA(list(), LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    return index < page->Config().size() ? page->Config()[index].state : 0xFFFFFFFFu;
  }
  LPARAM row_point(int x, int row) {
    RECT rc{};
    ::SendMessageA(list(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc));
    return MAKELPARAM(x, (rc.top + rc.bottom) / 2);
  }
  void click(int x, int row) {
    const LPARAM at = row_point(x, row);
    ::SendMessageA(list(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(list(), WM_LBUTTONUP, 0, at);
    pump();
  }
  void double_click(int row) {
    click(20, row);
    const LPARAM at = row_point(20, row);
    ::SendMessageA(list(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageA(list(), WM_LBUTTONUP, 0, at);
    pump();
  }
  void key_to_in_place_list(WPARAM key) {
    CGridComboBox* edit = page->List().InPlaceList();
    ASSERT_NE(edit, nullptr);
    ::PostMessageA(edit->m_hWnd, WM_KEYDOWN, key, 0);
    pump_translated(frame->m_hWnd);
    pump();
  }
  void TearDown() override {
    if (page && page->m_hWnd) page->DestroyWindow();
    page.reset();
    Ext_tab::TearDown();
  }
  std::unique_ptr<CPageAutoHidePp> page;
};

TEST_F(Auto_hide_page, OnlyTheSetupOfKeyHundredHasTheAutoHidePage) {
  const struct {
    std::int32_t key;
    std::vector<std::string> pages;
  } cases[] = {{100, {"auto hide", "bar"}}, {1, {"bar"}}, {0, {"bar"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Toolbar_record bar = Toolbar_record::new_record();
    bar.key = c.key;
    bar.title = "Pages";
    sheet->ApplyDockingInfo(bar, nullptr, false);
    EXPECT_EQ(sheet->GetToolbarKey(), c.key);
    Multi_tab_ctrl_info setup_info;
    CBarSetupSheet setup(setup_info);
    sheet->AddSetupPages(&setup);
    std::vector<std::string> kinds;
    for (int i = 0; i < setup.GetTabCtrl().GetPageCount(); ++i) {
      CVQPage* p = setup.GetTabCtrl().GetPage(i);
      kinds.push_back(dynamic_cast<CPageAutoHidePp*>(p) ? "auto hide" : dynamic_cast<CBarPropPg*>(p) ? "bar" : "?");
    }
    EXPECT_EQ(kinds, c.pages);
  }
}

TEST_F(Auto_hide_page, TheListShowsTheAllowedPagesAndADoubleClickStepsTheirStates) {
  make_page();
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(page->Config()[2].caption, "Notes");
  EXPECT_EQ(::SendMessageA(list(), LB_GETCURSEL, 0, 0), 0);
  RECT rc{};
  ::SendMessageA(list(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(rc.bottom - rc.top, 22);
  EXPECT_EQ(::IsDlgButtonChecked(page->m_hWnd, IDC_AUTO_HIDE_PERSONALIZE), BST_CHECKED);
  // automatic and shown: always visible first
  double_click(2);
  EXPECT_EQ(row_state(2), 1u);
  for (const std::uint32_t next : {2u, 4u, 1u}) {
    double_click(0);
    EXPECT_EQ(row_state(0), next);
  }
  double_click(1);
  EXPECT_EQ(row_state(1), 4u);
  // the statistics change only with OK
  EXPECT_EQ(state_of(13), SPageStat::automatic | SPageStat::auto_shown);
  ::CheckDlgButton(page->m_hWnd, IDC_AUTO_HIDE_PERSONALIZE, BST_UNCHECKED);
  page->OnOK();
  EXPECT_EQ(state_of(11), SPageStat::always_visible);
  EXPECT_EQ(state_of(12), SPageStat::automatic);
  EXPECT_EQ(state_of(13), SPageStat::always_visible | SPageStat::auto_shown);
  EXPECT_EQ(stats.personalisation, 0);
}

TEST_F(Auto_hide_page, AClickInTheStateColumnEditsTheRowInPlaceAndEscapeLeavesIt) {
  make_page();
  click(199, 1);
  EXPECT_EQ(page->List().InPlaceList(), nullptr);
  EXPECT_EQ(::SendMessageA(list(), LB_GETCURSEL, 0, 0), 1);
  click(200, 1);
  CGridComboBox* edit = page->List().InPlaceList();
  ASSERT_NE(edit, nullptr);
  HWND combo = edit->m_hWnd;
  EXPECT_EQ(::GetParent(combo), list());
  ASSERT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  const std::uint32_t choices[] = {1, 4, 2};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), choices[i]);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);  // always hidden
  RECT rc{};
  ::GetWindowRect(combo, &rc);
  POINT at{rc.left, rc.top};
  ::ScreenToClient(list(), &at);
  EXPECT_EQ(at.x, 200);
  EXPECT_EQ(at.y, 22);
  ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  ASSERT_NO_FATAL_FAILURE(key_to_in_place_list(VK_ESCAPE));
  EXPECT_EQ(page->List().InPlaceList(), nullptr);
  EXPECT_FALSE(::IsWindow(combo));
  EXPECT_EQ(row_state(1), 2u);
  EXPECT_EQ(::GetFocus(), list());

  // Enter takes the choice: the automatic row becomes always hidden
  click(260, 2);
  ASSERT_NE(page->List().InPlaceList(), nullptr);
  EXPECT_EQ(::SendMessageA(page->List().InPlaceList()->m_hWnd, CB_GETCURSEL, 0, 0), 1);
  ::SendMessageA(page->List().InPlaceList()->m_hWnd, CB_SETCURSEL, 2, 0);
  ASSERT_NO_FATAL_FAILURE(key_to_in_place_list(VK_RETURN));
  EXPECT_EQ(page->List().InPlaceList(), nullptr);
  EXPECT_EQ(row_state(2), 2u);
  // the focus going elsewhere commits too, once
  click(300, 0);
  ASSERT_NE(page->List().InPlaceList(), nullptr);
  ::SendMessageA(page->List().InPlaceList()->m_hWnd, CB_SETCURSEL, 1, 0);
  ::SetFocus(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_OPTIONS));
  pump();
  EXPECT_EQ(page->List().InPlaceList(), nullptr);
  EXPECT_EQ(row_state(0), 4u);
}

TEST_F(Auto_hide_page, ThePresetButtonsNeedBothStatementsAndResetReadsTheStatesAgain) {
  make_page();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_RESET)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_SAVE)));
  page->DestroyWindow();
  document.save_pages_action = "Road.Name = \"saved\"";
  document.reset_pages_action = "";
  make_page();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_SAVE)));
  page->DestroyWindow();

  const std::string name = road->get_property_str("Name");
  document.reset_pages_action = "Road.Name = \"reset\"";
  make_page();
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_RESET)));
  // save as default writes the list first, then runs its statement
  double_click(1);
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUTO_HIDE_SAVE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_SAVE)));
  EXPECT_EQ(state_of(12), SPageStat::automatic);
  EXPECT_EQ(road->get_property_str("Name"), "saved");
  // reset runs its statement and fills the list again, keeping the selection
  stats.SetPageInfo(12, 0, SPageStat{SPageStat::always_visible, 0, 0});
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUTO_HIDE_RESET, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_RESET)));
  EXPECT_EQ(road->get_property_str("Name"), "reset");
  EXPECT_EQ(::SendMessageA(list(), LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(row_state(1), SPageStat::always_visible);
  (void)store->set_property(*road, "Name", kernel::Property_value(name));
}

TEST_F(Auto_hide_page, OptionsEditTheAutomaticModeAndRefuseANonNumber) {
  make_page();
  stats.autodetection = 0;
  stats.hide_after_visits = 5;
  stats.show_after_uses = 3;
  std::string hide_shown;
  bool still_open = false;
  with_modal({[&](HWND dialog) {
                char text[16]{};
                ::GetDlgItemTextA(dialog, IDC_AUTOHIDE_HIDE_EVERY, text, sizeof text);
                hide_shown = text;
                ::CheckDlgButton(dialog, IDC_AUTOHIDE_DETECTION, BST_CHECKED);
                ::SetDlgItemTextA(dialog, IDC_AUTOHIDE_HIDE_EVERY, "8");
                ::SetDlgItemTextA(dialog, IDC_AUTOHIDE_SHOW_AFTER, "two");
                ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
              },
              // the refusal's message box, then the dialog again
              [&](HWND box) { ::PostMessageA(box, WM_COMMAND, IDOK, 0); },
              [&](HWND dialog) {
                char caption[32]{};
                ::GetWindowTextA(dialog, caption, sizeof caption);
                still_open = std::string(caption) == "Options";
                ::SetDlgItemTextA(dialog, IDC_AUTOHIDE_SHOW_AFTER, "2");
                ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
              }},
             [&] {
               ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUTO_HIDE_OPTIONS, BN_CLICKED),
                              reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_OPTIONS)));
               return 0;
             });
  EXPECT_EQ(hide_shown, "5");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(stats.autodetection, 1);
  EXPECT_EQ(stats.hide_after_visits, 8);
  EXPECT_EQ(stats.show_after_uses, 2);
  // cancel changes nothing
  with_modal({[&](HWND dialog) {
               ::SetDlgItemTextA(dialog, IDC_AUTOHIDE_HIDE_EVERY, "1");
               ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             }},
             [&] {
               ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AUTO_HIDE_OPTIONS, BN_CLICKED),
                              reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_AUTO_HIDE_OPTIONS)));
               return 0;
             });
  EXPECT_EQ(stats.hide_after_visits, 8);
}

// The sheet's context menu opens its setup; OK there shows the pages as the
// "Auto hide" page left the statistics.
TEST_F(Auto_hide_page, TheSetupFromTheContextMenuSwitchesPersonalisationOff) {
  Toolbar_record bar = Toolbar_record::new_record();
  bar.key = CEntityPropertySheet::auto_hide_toolbar_key;
  bar.title = "Pages";
  sheet->ApplyDockingInfo(bar, nullptr, false);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 13}));
  std::vector<std::string> tabs_seen;
  with_modal({[&](HWND setup) {
               HWND tab = ::FindWindowExA(setup, nullptr, WC_TABCONTROLA, nullptr);
               for (int i = 0; tab && i < static_cast<int>(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)); ++i) {
                 char text[32] = {};
                 TCITEMA item{};
                 item.mask = TCIF_TEXT;
                 item.pszText = text;
                 item.cchTextMax = sizeof text;
                 ::SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                 tabs_seen.emplace_back(text);
               }
               // the first page is the active one: its check box
               HWND box = nullptr;
               for (HWND child = ::GetWindow(setup, GW_CHILD); child && !box; child = ::GetWindow(child, GW_HWNDNEXT))
                 box = ::GetDlgItem(child, IDC_AUTO_HIDE_PERSONALIZE);
               if (box) ::SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
               ::PostMessageA(setup, WM_COMMAND, IDOK, 0);
             }},
             [&] {
               sheet->SendMessage(WM_COMMAND, CVQPropertySheet::setup_command);
               return 0;
             });
  EXPECT_EQ(tabs_seen, (std::vector<std::string>{"Auto hide", " Bar "}));
  EXPECT_EQ(stats.personalisation, 0);
  EXPECT_EQ(shown_pages(), (std::vector<std::int32_t>{11, 12, 13}));
}

namespace {

// The edit of the setup's " Bar " page, which holds the bar's title.
HWND setup_title_edit(HWND setup) {
  for (HWND child = ::GetWindow(setup, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (HWND edit = ::GetDlgItem(child, CBarPropPg::title_edit)) return edit;
  return nullptr;
}

}  // namespace

// Opening the setup stores the bar's layout as it is into its record of the
// document's table; OK stores the new title there and the record is applied
// again; Cancel leaves the record as the opening stored it. A bar whose
// record the table lacks stores nothing and keeps its new title.
TEST_F(Auto_hide_page, TheSetupStoresTheBarsLayoutInItsRecordAndOkStoresItsNewTitle) {
  Toolbar_record bar = Toolbar_record::new_record();
  bar.id = kernel::Item_id{1, 4711};
  bar.key = 7;
  bar.title = "Pages";
  document.table = {bar};
  sheet->ApplyDockingInfo(bar, nullptr, false);
  // the user made the bar wider than its record says
  sheet->SetDockedSize(false, CSize(260, 300), CSize(), 1);
  const auto run_setup = [&](const std::string& title, UINT button) {
    std::int32_t width_when_open = 0;
    std::string title_when_open;
    with_modal({[&](HWND setup) {
                 width_when_open = document.table.front().second[Toolbar_record::vertical_width];
                 HWND edit = setup_title_edit(setup);
                 if (edit) {
                   title_when_open = AfxGetWindowText(edit);
                   ::SetWindowTextA(edit, title.c_str());
                 }
                 ::PostMessageA(setup, WM_COMMAND, button, 0);
               }},
               [&] {
                 sheet->SendMessage(WM_COMMAND, CVQPropertySheet::setup_command);
                 return 0;
               });
    return std::make_pair(width_when_open, title_when_open);
  };
  const auto [width, shown_title] = run_setup("Planning bar", IDOK);
  EXPECT_EQ(width, 260) << "the layout is stored before the setup opens";
  EXPECT_EQ(shown_title, "Pages");
  EXPECT_EQ(document.table.front().title, "Planning bar");
  EXPECT_EQ(document.table.front().key, 7);
  EXPECT_EQ(sheet->GetTitle(), "Planning bar");
  EXPECT_EQ(sheet->m_record.title, "Planning bar") << "the stored record is applied again";
  EXPECT_EQ(AfxGetWindowText(sheet->m_hWnd), "Planning bar");

  (void)run_setup("Other", IDCANCEL);
  EXPECT_EQ(document.table.front().title, "Planning bar");
  EXPECT_EQ(sheet->GetTitle(), "Planning bar");

  Toolbar_record found;
  found.id = bar.id;
  EXPECT_TRUE(sheet->LoadToolbarInfo(found));
  EXPECT_EQ(found.title, "Planning bar");
  document.table.clear();
  Toolbar_record untouched;
  untouched.title = "kept";
  EXPECT_FALSE(sheet->LoadToolbarInfo(untouched));
  EXPECT_EQ(untouched.title, "kept");
  (void)run_setup("Alone", IDOK);
  EXPECT_TRUE(document.table.empty());
  EXPECT_EQ(sheet->GetTitle(), "Alone");
}

namespace {

// Bars whose pages are the store's page items, in the document's table.
class Tab_drag : public Ext_tab {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Ext_tab::SetUp());
    for (const char* title : {"General", "Dates", "Notes"}) {
      kernel::qItem* page = store->create_item(*store->GetEntityType("s_PageInstance"));
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(store->set_property(*page, "Title", kernel::Property_value(std::string(title))));
      ASSERT_TRUE(store->set_property(*page, "PageExpression", kernel::Property_value(std::string("Target"))));
      pages.push_back(page->GetId());
    }
    other = new CEntityPropertySheet(info, &document, 0xE904);
    ASSERT_TRUE(other->Create(frame, 0xE904, "Other"));
    other->SetWindowPos(nullptr, 0, 440, 520, 160, SWP_NOZORDER);
    other->ShowWindow(SW_SHOW);
    ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 0, 0, 820, 620, SWP_SHOWWINDOW);
    document.table = {bar_record(1, {pages[0], pages[1], pages[2]}), bar_record(2, {pages[0]})};
    place(*sheet, document.table[0]);
    place(*other, document.table[1]);
  }
  Toolbar_record bar_record(std::uint32_t number, const std::vector<kernel::Item_id>& ids) {
    Toolbar_record r = Toolbar_record::new_record();
    r.id = kernel::Item_id{1, 9000 + number};
    r.key = static_cast<std::int32_t>(number);
    r.title = "Bar " + std::to_string(number);
    for (std::size_t i = 0; i < ids.size(); ++i) r.pages.push_back({ids[i], static_cast<std::int32_t>(i + 1)});
    return r;
  }
  void place(CEntityPropertySheet& bar, const Toolbar_record& record) {
    bar.ApplyDockingInfo(record, nullptr, false);
    const std::vector<Toolbar_page_record> shown = CEntityPropertySheet::RecordPages(*store, record);
    bar.PutPages(&shown, 0);
    pump();
  }
  static std::vector<std::string> titles(CEntityPropertySheet& bar) {
    std::vector<std::string> out;
    CExtTabCtrl& t = bar.GetExtTabCtrl();
    for (int i = 0; i < static_cast<int>(::SendMessageA(t.m_hWnd, TCM_GETITEMCOUNT, 0, 0)); ++i) {
      char text[64] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(t.m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.emplace_back(text);
    }
    return out;
  }
  std::vector<std::string> stored_titles(std::size_t record) {
    std::vector<std::string> out;
    for (const kernel::Toolbar_page_pair& p : document.table[record].pages)
      out.push_back(store->find_item(p.page)->get_property_str("Title"));
    return out;
  }
  static POINT tab_centre(CEntityPropertySheet& bar, int tab) {
    const RECT r = bar.GetExtTabCtrl().GetTabRect(tab);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(bar.GetExtTabCtrl().m_hWnd, &at);
    return at;
  }
  static POINT past_last_tab(CEntityPropertySheet& bar) {
    CExtTabCtrl& t = bar.GetExtTabCtrl();
    const RECT r = t.GetTabRect(t.GetVisiblePageCount() - 1);
    POINT at{r.right + 30, (r.top + r.bottom) / 2};
    ::ClientToScreen(t.m_hWnd, &at);
    return at;
  }
  // The mouse drags from another thread while this one takes the messages.
  void drag(POINT from, POINT to) {
    std::atomic<bool> done{false};
    std::thread mouse([&] {
      kavra_test::drag_screen(from, {POINT{from.x + 8, from.y}, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}}, to);
      done = true;
    });
    while (!done) {
      pump();
      ::Sleep(5);
    }
    mouse.join();
    for (int i = 0; i < 20; ++i) {
      pump();
      ::Sleep(5);
    }
  }

  std::vector<kernel::Item_id> pages;
  CEntityPropertySheet* other = nullptr;
};

// A tab dragged with the mouse within its bar: onto its own place or the
// next one nothing moves; past the last tab it goes to the end; onto a tab it
// goes before it. The record of the bar follows.
TEST_F(Tab_drag, ATabDraggedWithinItsBarMovesItsPageBeforeTheTabItIsDroppedOn) {
  ASSERT_EQ(titles(*sheet), (std::vector<std::string>{"General", "Dates", "Notes"}));
  drag(tab_centre(*sheet, 0), tab_centre(*sheet, 1));
  EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"General", "Dates", "Notes"})) << "the next place";
  drag(tab_centre(*sheet, 0), past_last_tab(*sheet));
  EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"Dates", "Notes", "General"}));
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"Dates", "Notes", "General"}));
  drag(tab_centre(*sheet, 2), tab_centre(*sheet, 0));
  EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"General", "Dates", "Notes"}));
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Dates", "Notes"}));
  EXPECT_EQ(document.table[0].pages.back().z_order, 3);
}

// A tab dragged onto another bar moves its page there, before the tab it is
// dropped on; a page the other bar shows already only leaves its bar.
TEST_F(Tab_drag, ATabDraggedOntoAnotherBarMovesItsPageThereOnce) {
  ASSERT_EQ(titles(*other), (std::vector<std::string>{"General"}));
  drag(tab_centre(*sheet, 1), tab_centre(*other, 0));
  EXPECT_EQ(titles(*other), (std::vector<std::string>{"Dates", "General"}));
  EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"General", "Notes"}));
  EXPECT_EQ(stored_titles(1), (std::vector<std::string>{"Dates", "General"}));
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Notes"}));
  drag(tab_centre(*sheet, 0), past_last_tab(*other));
  EXPECT_EQ(titles(*other), (std::vector<std::string>{"Dates", "General"})) << "no second copy";
  EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"Notes"}));
}

// The tab control tells the bar a tab moved (message 0x11AC with its index):
// its page follows the page of the tab before it, the first goes to the front.
TEST_F(Tab_drag, ATabMovedFollowsThePageOfTheTabBeforeIt) {
  // "Dates" hidden: the tabs show General and Notes
  stats.SetPageInfo(static_cast<std::int32_t>(pages[0].number), 0, SPageStat{SPageStat::always_visible, 0, 0});
  stats.SetPageInfo(static_cast<std::int32_t>(pages[2].number), 0, SPageStat{SPageStat::always_visible, 0, 0});
  sheet->SetStatistics(&stats);
  pump();
  ASSERT_EQ(sheet->PageOfTab(1), pages[2]);
  EXPECT_EQ(::SendMessageA(sheet->m_hWnd, CEntityPropertySheet::tab_moved_message, 1, 0), 0);
  pump();
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Notes", "Dates"})) << "right after General";
  ::SendMessageA(sheet->m_hWnd, CEntityPropertySheet::tab_moved_message, 0, 0);
  pump();
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Notes", "Dates"})) << "the first stays first";
  ::SendMessageA(sheet->m_hWnd, CEntityPropertySheet::tab_moved_message, 1, 0);
  pump();
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Notes", "Dates"}));
  ::SendMessageA(sheet->m_hWnd, CEntityPropertySheet::tab_moved_message, 7, 0);
  pump();
  EXPECT_EQ(stored_titles(0), (std::vector<std::string>{"General", "Notes", "Dates"})) << "no such tab";
}

// The pages a bar could show besides its own: the store's page items it lacks, by title.
TEST_F(Tab_drag, TheAvailablePagesAreTheStoresPagesABarLacksByTitle) {
  const auto titles_of = [this](const std::vector<kernel::Item_id>& ids) {
    std::vector<std::string> out;
    for (const kernel::Item_id& id : ids) out.push_back(store->find_item(id)->get_property_str("Title"));
    return out;
  };
  EXPECT_EQ(titles_of(sheet->GetAvailablePages()), (std::vector<std::string>{"Activity"}));
  EXPECT_EQ(titles_of(other->GetAvailablePages()), (std::vector<std::string>{"Activity", "Dates", "Notes"}));
  ASSERT_TRUE(store->delete_item(*store->find_item(pages[2])));
  EXPECT_EQ(titles_of(other->GetAvailablePages()), (std::vector<std::string>{"Activity", "Dates"}))
      << "a deleted page is none";
}

// A bar laid out from its "s_Toolbar" item: title, key and pages in the
// item's order, its side and sizes from its settings; without settings it is
// hidden at 300 by 200; deleted for good, the item goes with it.
TEST_F(Tab_drag, TheBarsStoreItemLaysItOutAndADeletionForGoodDeletesTheItem) {
  kernel::qItem* settings = store->create_item(*store->GetEntityType("s_ToolbarSettings"));
  kernel::qItem* bar = store->create_item(*store->GetEntityType("s_Toolbar"));
  ASSERT_TRUE(settings && bar);
  const std::pair<const char*, std::int32_t> words[] = {{"DockSide", 2}, {"Width", 333}, {"Height", 222}};
  for (const auto& [name, value] : words) ASSERT_TRUE(store->set_property(*settings, name, kernel::Property_value(value)));
  ASSERT_TRUE(store->set_property(*bar, "Title", kernel::Property_value(std::string("Item bar"))));
  ASSERT_TRUE(store->set_property(*bar, "Key", kernel::Property_value(std::int32_t{7})));
  kernel::qCollection* bar_pages = bar->get_collection("s_PageInstance");
  ASSERT_TRUE(bar_pages->append(*store->find_item(pages[2])) && bar_pages->append(*store->find_item(pages[0])));

  // no item for the bar's record: nothing changes
  EXPECT_EQ(sheet->GetToolbarItem(), nullptr);
  EXPECT_FALSE(sheet->ApplyItemDockingInfo(nullptr));
  EXPECT_EQ(sheet->GetTitle(), "Bar 1");

  sheet->m_record.id = bar->GetId();
  ASSERT_EQ(sheet->GetToolbarItem(), bar);
  ASSERT_TRUE(store->set_property(*bar, "Settings", kernel::Property_value(settings->GetId())));
  EXPECT_TRUE(sheet->ApplyItemDockingInfo(nullptr));
  EXPECT_EQ(sheet->GetTitle(), "Item bar");
  EXPECT_EQ(sheet->GetToolbarKey(), 7);
  EXPECT_EQ(sheet->GetDockingStyle(), static_cast<DWORD>(CBRS_ALIGN_RIGHT));
  EXPECT_EQ(sheet->GetDockedSize(false).cx, 333);
  EXPECT_EQ(sheet->GetDockedSize(true).cy, 222);
  EXPECT_EQ(sheet->m_record.visible, 1);
  ASSERT_EQ(sheet->m_record.pages.size(), 2u);
  EXPECT_EQ(sheet->m_record.pages[0].page, pages[2]) << "the item's order";
  EXPECT_EQ(sheet->m_record.pages[1].page, pages[0]);
  EXPECT_EQ(document.table[0].title, "Bar 1") << "the table is not written";

  ASSERT_TRUE(store->delete_item(*settings));
  EXPECT_TRUE(sheet->ApplyItemDockingInfo(nullptr));
  EXPECT_EQ(sheet->m_record.visible, 0) << "no settings: hidden";
  EXPECT_EQ(sheet->GetDockedSize(false).cx, 300);
  EXPECT_EQ(sheet->GetDockedSize(false).cy, 200);
  EXPECT_EQ(sheet->GetDockedSize(true).cx, 300);
  EXPECT_EQ(sheet->GetDockedSize(true).cy, 200);

  // deleted by the frame, not for good: the item stays; for good: it goes
  sheet->DeleteBar(false);
  EXPECT_FALSE(bar->is_deleted());
  sheet->DeleteBar(true);
  EXPECT_TRUE(bar->is_deleted());
  EXPECT_EQ(sheet->GetToolbarItem(), nullptr);
  sheet->DeleteBar(true);  // nothing left to delete
}

// The caption button: beside the close mark, its tip "Dock properties
// toolbar", a pin on a docked bar; a floating bar's button shows its side and
// a real click on it docks the bar there.
TEST_F(Ext_tab, TheCaptionButtonsTipAndPictureAndAClickDocksAFloatingBar) {
  const RECT button = sheet->GetCaptionButtonRect();
  RECT client{};
  sheet->GetClientRect(&client);
  EXPECT_EQ(button.right, client.right - CVQMultiDlgBar::caption_height);
  EXPECT_LT(button.top, CVQMultiDlgBar::caption_height);
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(sheet->OnToolHitTest(CPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2), &info), 1);
  EXPECT_STREQ(info.lpszText, "Dock properties toolbar");
  EXPECT_EQ(info.hwnd, sheet->m_hWnd);
  EXPECT_EQ(sheet->OnToolHitTest(CPoint(client.right / 2, client.bottom / 2), nullptr), -1);
  int first = 0, second = 0;
  sheet->get_button_icon_ids(first, second);
  EXPECT_EQ(first, 385) << "docked: the pin";

  // a bar floating in a frame of docking panels
  auto* docking = new CVQMDIFrame;
  ASSERT_TRUE(docking->Create(nullptr, "docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 840, 640}));
  docking->EnableDocking(CBRS_ALIGN_ANY);
  auto* bar = new CEntityPropertySheet(info_of_bar, &document, 0xE905);
  ASSERT_TRUE(bar->Create(docking, 0xE905, "Floating"));
  bar->EnableDocking(CBRS_ALIGN_ANY);
  bar->SetDockingStyle(CBRS_ALIGN_RIGHT);
  bar->SetPinned(false);
  docking->PanelFloat(bar, 4);
  docking->ShowControlBar(bar, TRUE, FALSE);
  ::SetWindowPos(docking->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  pump();
  bar->get_button_icon_ids(first, second);
  EXPECT_EQ(first, 404) << "a panel of its own";
  bar->SetBarStyleEx(0);
  bar->get_button_icon_ids(first, second);
  EXPECT_EQ(first, bar->IsFloating() ? 393 : 385) << "floating: the side it docks on";
  bar->SetBarStyleEx(0x1000);
  ::RedrawWindow(bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  const RECT face = bar->GetCaptionButtonRect();
  POINT at{(face.left + face.right) / 2, (face.top + face.bottom) / 2};
  ::ClientToScreen(bar->m_hWnd, &at);
  kavra_test::click_screen(at);
  for (int i = 0; i < 50 && (bar->GetBarStyleEx() & 0x1000); ++i) {
    pump();
    ::Sleep(10);
  }
  EXPECT_EQ(bar->GetBarStyleEx() & 0x1000, 0u) << "docked by the click";
  EXPECT_FALSE(bar->IsFloating());
  EXPECT_TRUE(bar->IsPinned());
  EXPECT_FALSE(bar->IsCaptionButtonPressed());
  bar->get_button_icon_ids(first, second);
  EXPECT_EQ(first, 385);
  EXPECT_EQ(bar->GetDockingStyle(), static_cast<DWORD>(CBRS_ALIGN_RIGHT));
  docking->DestroyWindow();
}

// The gripper, by mode and the tab control's states: where it shows, the
// caption button and the close mark go with it, and the tab control lies
// under it (2 pixels higher while it draws its own tab marks) or from the
// top without it.
TEST_F(Ext_tab, TheGripperFollowsTheModeAndTheTabControlsStates) {
  CVQDlgTabCtrl& tab = sheet->GetTabCtrl();
  const auto tab_top = [&] {
    RECT r{};
    ::GetWindowRect(tab.m_hWnd, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(sheet->m_hWnd, &p);
    return p.y;
  };
  const auto relayout = [&] {
    RECT client{};
    sheet->GetClientRect(&client);
    ::SendMessageA(sheet->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    pump();
  };
  const int caption = CVQMultiDlgBar::caption_height;
  // the classic mode: every bar's gripper, the tab control under it
  EXPECT_TRUE(sheet->IsGripperVisible());
  relayout();
  EXPECT_EQ(tab.GetTabStyle() & 1, 1);
  EXPECT_EQ(sheet->GetBarClientRect().top, caption);
  EXPECT_EQ(tab_top(), caption);
  tab.SetTabStyle(0);
  relayout();
  EXPECT_EQ(tab_top(), caption + 2);
  tab.SetTabStyle(1);
  EXPECT_EQ(sheet->GetBackgroudColor(), ::GetSysColor(COLOR_BTNFACE));

  SetUIMode(ui_mode::panels);
  const struct Case {
    const char* what;
    bool thin, full;
    int second_options;
    bool shown;
  } cases[] = {
      {"a docked bar", false, false, 0, true},
      {"bit 0 of the second option group", false, false, 1, false},
      {"a thin gripper", true, false, 0, false},
      {"full-active-page mode over bit 0", false, true, 1, true},
      {"a thin gripper in full-active-page mode", true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet->SetThinGripper(c.thin);
    tab.SetMaximizePages(c.full);
    tab.SetTabOptions(1, c.second_options);
    relayout();
    EXPECT_TRUE(sheet->IsGripperHorz());
    EXPECT_EQ(sheet->IsGripperVisible(), c.shown);
    EXPECT_EQ(tab_top(), c.shown ? caption : 0);
    const RECT button = sheet->GetCaptionButtonRect();
    EXPECT_EQ(::IsRectEmpty(&button) == FALSE, c.shown) << "the caption button stands in the gripper";
    EXPECT_EQ(sheet->GetBackgroudColor(), ::GetSysColor(COLOR_BTNFACE));
    // a click where the close mark stands hides the bar only with a gripper
    const RECT mark = sheet->CloseMarkRect();
    if (!c.shown) {
      ::SendMessageA(sheet->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2));
      pump();
      EXPECT_TRUE(::IsWindowVisible(sheet->m_hWnd));
      EXPECT_EQ(sheet->OnToolHitTest(CPoint(mark.left - 8, (mark.top + mark.bottom) / 2), nullptr), -1);
    }
  }
  sheet->SetThinGripper(false);
  tab.SetMaximizePages(false);
  tab.SetTabOptions(1, 0);
  SetUIMode(0);
}

// The record's tab options reach the tab control with their defaults and go
// back into the record the bar's state gives.
TEST_F(Ext_tab, TheRecordsTabOptionsGoToTheTabControlAndBack) {
  Toolbar_record record = Toolbar_record::new_record();
  record.title = "Pages";
  record.first[Toolbar_record::tab_options] = 0x40;
  sheet->ApplyDockingInfo(record, nullptr, true);
  EXPECT_EQ(sheet->GetTabCtrl().GetTabOptions(0), 0x41);
  Toolbar_record state;
  sheet->ResetState(state);
  EXPECT_EQ(state.first[Toolbar_record::tab_options], 0x41);
}

}  // namespace
