// Pages of a tab control activated and left by real tab clicks, under Wine:
// the set-active code runs in the sheet's document, a page that refuses to
// be left stays, the controls of a page away release their sensors and bind
// again when it comes back, a property-sheet bar's page left and refreshed
// has its controls running, and the list of inactive pages keeps its limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/ui_rebuild.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vqprp/pages_set.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/message_pump.h"
#include "support/sample_fixtures.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

constexpr const char* road_name = "Ring road, sections 1 to 6";

using dialog_test::Test_document;

// A page that refuses to be left while `refuse` is set.
class Refusing_page : public CDynPropertyPage {
public:
  using CDynPropertyPage::CDynPropertyPage;
  BOOL OnKillActive(int flags) override {
    if (refuse) {
      ++refusals;
      return FALSE;
    }
    return CDynPropertyPage::OnKillActive(flags);
  }
  bool refuse = true;
  int refusals = 0;
};

class Page_activation : public dialog_test::Served_services {
protected:
  void before_services() override {
    install_control_window_ops();
    install_dynamic_page_lookup();
    std::string error;
    ASSERT_TRUE(library.add_stored(road_name,
                                   "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\n"
                                   "expr 1 1 \"self.Name\"\ncollect Activity Activities\n",
                                   error))
        << error;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    for (const char* name : {"Shown", "Left"}) basic->interpreter().SetValue(name, basic_value::from_int(0));
    document.store = store.get();
    week = store->GetQItem("Road")->get_property_item("Calendar");
    ASSERT_NE(week, nullptr);
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "sheet",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 700, 520}, nullptr, 0));
    ASSERT_TRUE(tab.Create(&host, RECT{0, 0, 680, 480}, 0x3021));
  }
  void TearDown() override {
    tab.RemoveAllPages();
    pages.clear();
    if (tab.m_hWnd) tab.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
    inactive_dynamic_pages().pages.clear();
    inactive_dynamic_pages().limit = 25;
    Served_services::TearDown();
  }
  CDynPropertyPage& add_page(std::unique_ptr<CDynPropertyPage> page) {
    page->SetDocument(&document);
    EXPECT_TRUE(page->CreatePage(&host));
    ::ShowWindow(page->m_hWnd, SW_HIDE);
    pages.push_back(std::move(page));
    return *pages.back();
  }
  CDynPropertyPage& add_page(const char* title) { return add_page(std::make_unique<CDynPropertyPage>(title, "")); }
  static Control_definition definition(long id) {
    Control_definition d;
    d.kind = control_kind::spreadsheet;
    d.id = id;
    d.right = 400;
    d.bottom = 250;
    d.style = WS_VISIBLE | WS_TABSTOP;
    d.source_expression = "self.Name";
    d.value_expression = "self.Calendar.WorkDays";
    return d;
  }
  Spreadsheet_control* add_control(CDynPropertyPage& page, long id) {
    return page.GetControlsBuilder().CreateSpreadsheetControl(definition(id), page, services, road_item.get());
  }
  void show_sheet() {
    for (auto& page : pages) tab.AddPage(page->GetTitle(), 0, 0, page.get(), 0, 0);
    tab.CreatePages(&host);
    pump();
  }
  // A click on a tab, as the user makes it.
  void click_tab(int index) {
    RECT r{};
    ASSERT_TRUE(::SendMessageA(tab.m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(tab.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(tab.m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  }
  void set_work_days(std::int32_t days) {
    edit([&] { store->set_property(*week, "WorkDays", kernel::Property_value(days)); });
    viz_sensor_controller.on_idle();
    pump();
  }
  [[nodiscard]] std::int32_t work_days() const {
    const std::int32_t* days =
        week->raw_property(static_cast<std::size_t>(week->GetType().get_property_index("WorkDays"))).as_i32();
    return days ? *days : -1;
  }
  [[nodiscard]] long basic_number(const char* name) { return basic->interpreter().GetValue(name).to_long(); }
  // The sensors reading the week's work days.
  [[nodiscard]] std::size_t work_days_readers() const {
    return viz_sensor_controller.dependents_of(
        {Sensor_dependency::property, week->GetId(),
         static_cast<std::uint32_t>(week->GetType().get_property_index("WorkDays"))});
  }
  static void expect_running(Spreadsheet_control& c, bool running) {
    EXPECT_EQ(c.frame().is_active(), running);
    EXPECT_EQ(thread_assistance_targets().is_active(&c.frame()), running);
    EXPECT_EQ(c.GetPageMark(), running ? 0 : 2);
    EXPECT_FALSE(c.IsUpdatePending());
  }

  Test_document document;
  kernel::qItem* week = nullptr;
  CWnd host;
  CVQDlgTabCtrl tab;
  std::vector<std::unique_ptr<CDynPropertyPage>> pages;
};

TEST_F(Page_activation, TheSetActiveCodeRunsInTheDocumentAtEachActivationAndTheKillActiveCodeNotAtALeaving) {
  CDynPropertyPage& first = add_page("First");
  CDynPropertyPage& second = add_page("Second");
  second.SetActivationCodes("Road.Calendar.WorkDays = 29\nShown = Shown + 1", "Road.Calendar.WorkDays = 5");
  Spreadsheet_control* a = add_control(first, 61);
  ASSERT_NE(a, nullptr);
  show_sheet();
  ASSERT_EQ(tab.GetActiveIndex(), 0);
  ASSERT_EQ(work_days(), 31);

  click_tab(1);
  ASSERT_EQ(tab.GetActiveIndex(), 1);
  EXPECT_EQ(work_days(), 29);
  EXPECT_EQ(basic_number("Shown"), 1);
  EXPECT_TRUE(tab.last_error().empty()) << tab.last_error();
  click_tab(0);
  ASSERT_EQ(tab.GetActiveIndex(), 0);
  EXPECT_EQ(work_days(), 29);  // an ordinary leaving runs no kill-active code
  click_tab(1);
  EXPECT_EQ(basic_number("Shown"), 2);
  // showing the active page again is no activation
  tab.ActivateTab(1);
  EXPECT_EQ(basic_number("Shown"), 2);

  // a failing code reaches the tab control; the page is shown and its
  // controls run
  first.SetActivationCodes("Shown = (", "");
  click_tab(0);
  EXPECT_EQ(tab.GetActiveIndex(), 0);
  EXPECT_FALSE(tab.last_error().empty());
  EXPECT_TRUE(::IsWindowVisible(a->m_hWnd));
  expect_running(*a, true);
  EXPECT_FALSE(first.SensorsReleased());
}

TEST_F(Page_activation, APageThatRefusesToBeLeftStaysWithItsTab) {
  auto refusing = std::make_unique<Refusing_page>("First", "");
  Refusing_page* first = refusing.get();
  add_page(std::move(refusing));
  CDynPropertyPage& second = add_page("Second");
  second.SetActivationCodes("Shown = Shown + 1", "");
  Spreadsheet_control* a = add_control(*first, 62);
  ASSERT_NE(a, nullptr);
  show_sheet();
  expect_running(*a, true);

  click_tab(1);
  EXPECT_EQ(first->refusals, 1);
  EXPECT_EQ(tab.GetActiveIndex(), 0);
  EXPECT_EQ(::SendMessageA(tab.m_hWnd, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(::IsWindowVisible(first->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(second.m_hWnd));
  EXPECT_EQ(basic_number("Shown"), 0);
  expect_running(*a, true);
  EXPECT_TRUE(inactive_dynamic_pages().pages.empty());

  first->refuse = false;
  click_tab(1);
  EXPECT_EQ(tab.GetActiveIndex(), 1);
  EXPECT_EQ(basic_number("Shown"), 1);
  expect_running(*a, false);
}

TEST_F(Page_activation, TheControlsOfAPageAwayReleaseTheirSensorsAndBindAgainWhenItComesBack) {
  CDynPropertyPage& first = add_page("First");
  CDynPropertyPage& second = add_page("Second");
  Spreadsheet_control* a = add_control(first, 63);
  Spreadsheet_control* b = add_control(second, 64);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (CDynPropertyPage* p : {&first, &second}) p->GetControlsBuilder().InitializeControls();
  show_sheet();
  viz_sensor_controller.on_idle();
  ASSERT_EQ(a->frame().edit_state(), 31);
  const std::size_t readers = work_days_readers();
  ASSERT_GE(readers, 2u);

  click_tab(1);
  EXPECT_TRUE(first.SensorsReleased());
  EXPECT_FALSE(second.SensorsReleased());
  ASSERT_FALSE(inactive_dynamic_pages().pages.empty());
  EXPECT_EQ(inactive_dynamic_pages().pages.front(), &first);
  for (std::size_t i = 0; i < a->sensors_container().size(); ++i)
    if (const iSensor* s = a->sensors_container().get(static_cast<std::int32_t>(i))) {
      EXPECT_EQ(s->dependency_count(), 0u) << s->expression();
      EXPECT_FALSE(s->is_valid()) << s->expression();
    }
  EXPECT_LT(work_days_readers(), readers);
  const std::size_t away = work_days_readers();
  // a change while away reaches the shown page only
  set_work_days(0);
  EXPECT_EQ(a->frame().edit_state(), 31);
  EXPECT_EQ(b->frame().edit_state(), 0);

  click_tab(0);
  EXPECT_FALSE(first.SensorsReleased());
  EXPECT_TRUE(second.SensorsReleased());
  EXPECT_EQ(inactive_dynamic_pages().pages.front(), &second);
  EXPECT_EQ(std::count(inactive_dynamic_pages().pages.begin(), inactive_dynamic_pages().pages.end(), &first), 0);
  EXPECT_EQ(a->frame().edit_state(), 0);
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(work_days_readers(), away);  // the first page's in, the second's out
  const iSensor* value = a->sensors_container().get(a->SensorIdToIdx(Spreadsheet_control::value_sensor.id));
  ASSERT_NE(value, nullptr);
  EXPECT_GT(value->dependency_count(), 0u);
  EXPECT_TRUE(value->is_valid());
  // bound again: the next change reaches it
  set_work_days(31);
  EXPECT_EQ(a->frame().edit_state(), 31);
  EXPECT_EQ(b->frame().edit_state(), 0);
  expect_running(*a, true);
}

// A property-sheet bar whose page is left (the document's user interface
// changes) and then refreshed: the page is activated again.
TEST_F(Page_activation, ASheetsPageLeftAndRefreshedHasItsControlsRunning) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600}));
  Multi_tab_ctrl_info info;
  auto* sheet = new CEntityPropertySheet(info, &document, 0xE901);
  ASSERT_TRUE(sheet->Create(frame, 0xE901, "Pages"));
  const std::vector<Toolbar_page_record> records{{"First", "Target"}, {"Second", "Target"}};
  sheet->PutPages(&records, 0);
  sheet->ShowWindow(SW_SHOW);
  CDynPropertyPage* page = sheet->GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetDocument(), &document);
  Spreadsheet_control* a = add_control(*page, 65);
  ASSERT_NE(a, nullptr);
  // the page's new control is initialised when the page is shown again
  CVQDlgTabCtrl& tabs = sheet->GetTabCtrl();
  tabs.ActivateTab(1);
  tabs.ActivateTab(0);
  pump();
  expect_running(*a, true);
  page->SetActivationCodes("Shown = Shown + 1", "Left = Left + 1");
  const auto& inactive = inactive_dynamic_pages().pages;

  sheet->LeaveActivePage(0x10000);
  expect_running(*a, false);
  EXPECT_TRUE(page->SensorsReleased());
  EXPECT_TRUE(tabs.IsActivePageLeft());
  EXPECT_EQ(basic_number("Left"), 0);  // leaving runs no kill-active code
  ASSERT_FALSE(inactive.empty());
  EXPECT_EQ(inactive.front(), page);
  const std::size_t listed = inactive.size();
  sheet->LeaveActivePage(0x10000);  // left once
  EXPECT_EQ(inactive.size(), listed);

  sheet->RefreshDynamicPages();
  pump();
  EXPECT_EQ(tabs.GetActiveIndex(), 0);
  EXPECT_FALSE(tabs.IsActivePageLeft());
  expect_running(*a, true);
  EXPECT_FALSE(page->SensorsReleased());
  EXPECT_EQ(basic_number("Shown"), 1);
  EXPECT_EQ(std::count(inactive.begin(), inactive.end(), page), 0);
  // a refresh of a page that was not left activates nothing
  sheet->RefreshDynamicPages();
  EXPECT_EQ(basic_number("Shown"), 1);
  frame->DestroyWindow();
}

TEST_F(Page_activation, TheInactivePagesKeepTheirLimitByResettingTheOldestPagesWithControls) {
  inactive_dynamic_pages().limit = 2;
  CDynPropertyPage& p0 = add_page("p0");
  CDynPropertyPage& p1 = add_page("p1");
  CDynPropertyPage& p2 = add_page("p2");
  CDynPropertyPage& p3 = add_page("p3");
  ASSERT_NE(add_control(p1, 71), nullptr);
  ASSERT_NE(add_control(p3, 73), nullptr);
  for (CDynPropertyPage* p : {&p1, &p3}) p->GetControlsBuilder().InitializeControls();
  const auto& list = inactive_dynamic_pages().pages;

  for (CDynPropertyPage* p : {&p3, &p2, &p1, &p0}) EXPECT_TRUE(p->OnKillActive(0));
  // p3 fell beyond the limit with controls: reset and gone; p2 has none and stays
  EXPECT_EQ(list, (std::vector<CDynPropertyPage*>{&p0, &p1, &p2}));
  EXPECT_EQ(p3.GetControlsBuilder().GetControlCount(), 0);
  EXPECT_EQ(find_fit_dlg_control_by_id(73), nullptr);
  EXPECT_NE(find_fit_dlg_control_by_id(71), nullptr);

  // left again: nothing moves
  p2.OnKillActive(0);
  EXPECT_EQ(list, (std::vector<CDynPropertyPage*>{&p0, &p1, &p2}));
  // activated: out of the list, the others keep their order
  p1.OnSetActive();
  EXPECT_EQ(list, (std::vector<CDynPropertyPage*>{&p0, &p2}));
  // a page that goes leaves the list
  pages.erase(pages.begin());
  EXPECT_EQ(list, (std::vector<CDynPropertyPage*>{&p2}));
}

// A tab control of one server makes the item its pages show the one the
// user works on whenever a page is chosen: the selection made elsewhere goes
// and the item is selected. Without its server the selection only goes; a
// control whose pages each have their own server leaves the focus alone.
TEST_F(Page_activation, AChosenPageOfAControlOfOneServerMakesItsItemTheSelectedOne) {
  kernel::qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  counted_ptr<CEntityDocItem> week_server = CEntityDocItem::CreateItemCommunicator(*store, *week);
  struct Case {
    const char* name;
    int mode;
    bool with_server;
    bool selection_kept;
    kernel::qItem* selected;
    int maximize;
  };
  const Case cases[] = {
      {"one server", 1, true, false, week, 1},
      {"one server not given", 1, false, false, nullptr, 1},
      {"a server a page", 0, true, true, nullptr, 0},
  };
  CDynPropertyPage& first = add_page("first");
  CDynPropertyPage& second = add_page("second");
  show_sheet();
  kernel::iSelection_set selection(*store);
  kernel::iSelection_set* const kept = kernel::focus_activator.selection;
  kernel::focus_activator.selection = &selection;
  struct Restore {
    kernel::iSelection_set* kept;
    ~Restore() {
      kernel::focus_activator.reset();
      kernel::focus_activator.selection = kept;
    }
  } restore{kept};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tab.SetServerMode(c.mode);
    tab.SetSingleServer(c.with_server ? week_server.get() : nullptr);
    kernel::focus_activator.reset();
    selection.clear();
    ASSERT_TRUE(selection.add(*road));
    click_tab(0);
    kernel::CursorItem::ProcessOnIdle(store.get(), ::GetTickCount());  // what was asked before is done
    click_tab(1);
    EXPECT_EQ(tab.GetActiveIndex(), 1);
    // the first page left: with one server the cursor is checked at the next idle step
    EXPECT_EQ(kernel::CursorItem::IsCheckPending(store.get()), c.mode == 1);
    EXPECT_EQ(selection.count(), c.selection_kept ? 1u : 0u);
    EXPECT_EQ(kernel::focus_activator.pending_item(), c.selected);
    EXPECT_EQ(second.GetSingleServer(), c.mode == 1 && c.with_server ? week_server.get() : nullptr);
    EXPECT_EQ(second.MaximizeWhenOnlyActive(), c.maximize);
    EXPECT_EQ(first.GetServerMode(), c.mode == 1);
  }
}

// A page left by its tab control lets its item go: its server is linked to
// nothing while it is away, an item shown to it meanwhile is taken up (and
// its set-active code run) only when it is activated again, and a failing
// set-active code still leaves it linked.
TEST_F(Page_activation, APageAwayFollowsNoItemAndTakesUpTheItemItWasGivenWhenItComesBack) {
  kernel::qItem* a11 = store->GetQItem("A11");
  kernel::qItem* a12 = store->GetQItem("A12");
  ASSERT_NE(a11, nullptr);
  ASSERT_NE(a12, nullptr);
  CDynPropertyPage& first = add_page(std::make_unique<CDynPropertyPage>("Activity", "self"));
  add_page("Second");
  first.ShowItem(a11);
  ASSERT_GT(first.GetControlsBuilder().GetControlCount(), 0) << first.last_error();
  show_sheet();
  const auto linked_item = [](CDynPropertyPage& page) -> kernel::qItem* {
    CFitClient* server = page.GetPageServer().GetServer(0);
    return server ? server->GetDocItem() : nullptr;
  };
  ASSERT_EQ(tab.GetActiveIndex(), 0);
  EXPECT_EQ(linked_item(first), a11);
  first.SetActivationCodes("Shown = Shown + 1", "");

  click_tab(1);
  EXPECT_TRUE(first.IsLeft());
  EXPECT_EQ(first.GetPageServer().GetServer(0), nullptr) << "away, the page follows no item";
  EXPECT_EQ(first.ShownItem(), a11) << "the item is kept for the return";
  const int builds = first.build_count();
  first.ShowItem(a12);
  EXPECT_EQ(first.GetPageServer().GetServer(0), nullptr) << "shown while away: still unlinked";
  EXPECT_EQ(basic_number("Shown"), 0) << "no set-active code before the activation";
  EXPECT_EQ(first.build_count(), builds) << "an item of the same type keeps the controls";

  click_tab(0);
  EXPECT_FALSE(first.IsLeft());
  EXPECT_EQ(linked_item(first), a12);
  EXPECT_EQ(basic_number("Shown"), 1);
  // a page shown while active stays linked and runs its code at once
  first.ShowItem(a11);
  EXPECT_EQ(linked_item(first), a11);
  EXPECT_EQ(basic_number("Shown"), 2);

  // a failing set-active code reaches the tab control; the page is linked all the same
  click_tab(1);
  first.SetActivationCodes("Shown = (", "");
  click_tab(0);
  EXPECT_FALSE(tab.last_error().empty());
  EXPECT_EQ(linked_item(first), a11);
}

// In the flat look a page draws its own frame where nothing else frames it:
// alone in a host that makes its pages, or filling a tab control of pages in
// full page mode.
TEST_F(Page_activation, APageDrawsItsFrameInTheFlatLookWhereNothingElseFramesIt) {
  CDynPropertyPage& first = add_page("First");
  CDynPropertyPage& second = add_page("Second");
  show_sheet();
  struct Case {
    const char* name;
    unsigned ui_mode;
    bool host, full_page, second_shown, framed;
  };
  const Case cases[] = {
      {"alone in a host", ui_mode::flat, true, false, false, true},
      {"one of two in a host", ui_mode::flat, true, false, true, false},
      {"alone in a host, not flat", 0, true, false, false, false},
      {"full page in a sheet", ui_mode::flat | ui_mode::panels, false, true, true, true},
      {"tabs in a sheet", ui_mode::flat, false, false, false, false},
  };
  const unsigned kept = GetUIMode();
  const RECT face{0, 0, 40, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUIMode(c.ui_mode);
    tab.SetHostFlag(c.host);
    tab.SetMaximizePages(c.full_page);
    tab.ShowPage(1, c.second_shown);
    EXPECT_EQ(first.IsFramed(), c.framed);
    Memory_dc dc(40, 30);
    ASSERT_TRUE(dc.valid());
    first.DrawFace(dc.dc(), face);
    const COLORREF edge = ::GetSysColor(c.framed ? COLOR_BTNSHADOW : COLOR_BTNFACE);
    for (const POINT at : {POINT{0, 0}, POINT{39, 15}, POINT{20, 29}}) EXPECT_EQ(dc.pixel(at.x, at.y), edge);
    EXPECT_EQ(dc.pixel(20, 15), ::GetSysColor(COLOR_BTNFACE));
  }
  SetUIMode(kept);
  tab.SetHostFlag(false);
  tab.SetMaximizePages(false);
  EXPECT_FALSE(second.IsFramed());
}

// A page of no page id of its item's type (a sheet's own page) refreshes
// the state of its bound controls when it becomes the active page; a page of
// a type's page id does not. A page without a document takes the one of the
// server it is linked to.
TEST_F(Page_activation, ASheetsOwnPageRefreshesItsControlsStateWhenActivated) {
  struct Counting_client : CFitClient {
    bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override {
      if (command == 8) ++refreshes;
      return CFitClient::Run(command, channel, data, stamp);
    }
    int refreshes = 0;
  };
  CDynPropertyPage& own = add_page("Own");
  CDynPropertyPage& typed = add_page("Typed");
  CDynPropertyPage& third = add_page("Third");
  typed.SetPageIdentifier(MakePageIdentifier(0, 5));
  third.SetPageIdentifier(MakePageIdentifier(3, -1));
  Counting_client at_own, at_typed, at_third;
  at_own.link(&own.GetPageServer(), 0, 0);
  at_typed.link(&typed.GetPageServer(), 0, 0);
  at_third.link(&third.GetPageServer(), 0, 0);
  show_sheet();
  const int first = at_own.refreshes;
  click_tab(1);
  click_tab(2);
  click_tab(0);
  EXPECT_EQ(at_own.refreshes, first + 1);
  EXPECT_EQ(at_typed.refreshes, 0);
  EXPECT_EQ(at_third.refreshes, 1) << "page id -1 in any context";
  at_own.link(nullptr, 0, 0);
  at_typed.link(nullptr, 0, 0);
  at_third.link(nullptr, 0, 0);

  Test_document other;
  CFitServer with_document;
  with_document.SetDocument(&other);
  CDynPropertyPage lone("Lone", "");
  lone.GetPageServer().link(&with_document, 0, 0);
  EXPECT_TRUE(lone.GetPageServer().Run(8, 0, 0, nullptr));
  EXPECT_EQ(lone.GetDocument(), &other);
  own.GetPageServer().link(&with_document, 0, 0);
  own.GetPageServer().Run(8, 0, 0, nullptr);
  EXPECT_EQ(own.GetDocument(), &document) << "a page's own document stays";
  own.GetPageServer().link(nullptr, 0, 0);
  lone.GetPageServer().link(nullptr, 0, 0);
}

// A page deactualized keeps its controls for the next item but is disabled
// until it shows one, except while the interface or a toolbar preset is
// rebuilt, when it stays as it is shown.
TEST_F(Page_activation, ADeactualizedPageIsDisabledUntilItShowsAnItemButNotWhileTheInterfaceIsRebuilt) {
  kernel::qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  CDynPropertyPage& page = add_page(std::make_unique<CDynPropertyPage>("Activity", "self"));
  page.ShowItem(activity);
  ASSERT_GT(page.GetControlsBuilder().GetControlCount(), 0) << page.last_error();
  const int builds = page.build_count();
  struct Case {
    const char* what;
    std::uint32_t flags;
    bool enabled;
  };
  const Case cases[] = {
      {"no rebuild", 0, false},
      {"the interface rebuilt", ui_rebuild::user_interface, true},
      {"a toolbar preset loaded", ui_rebuild::preset, true},
      {"another bit", 0x10, false},
  };
  const std::uint32_t saved = g_uiRebuildFlags;
  for (const Case& c : cases) {
    g_uiRebuildFlags = c.flags;
    page.Deactualize();
    g_uiRebuildFlags = saved;
    EXPECT_EQ(::IsWindowEnabled(page.m_hWnd) != FALSE, c.enabled) << c.what;
    EXPECT_EQ(page.actualized_type(), nullptr) << c.what;
    EXPECT_GT(page.GetControlsBuilder().GetControlCount(), 0) << c.what << ": the controls stay";
    page.ShowItem(activity);
    EXPECT_TRUE(::IsWindowEnabled(page.m_hWnd)) << c.what << ": enabled again as it shows the item";
  }
  EXPECT_EQ(page.build_count(), builds + static_cast<int>(std::size(cases))) << "each showing builds them again";
}

// F1 on a control of a page asks the program for the help of the window with
// the focus: the page takes the help message its control hands up.
TEST_F(Page_activation, HelpAskedOnAPagesControlGoesToTheProgramsHelpOfTheFocus) {
  kernel::qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  CDynPropertyPage& page = add_page(std::make_unique<CDynPropertyPage>("Activity", "self"));
  ::ShowWindow(page.m_hWnd, SW_SHOW);
  page.ShowItem(activity);
  HWND control = nullptr;
  for (HWND child = ::GetWindow(page.m_hWnd, GW_CHILD); child && !control; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::IsWindowVisible(child) && ::GetDlgCtrlID(child) != static_cast<int>(CDynPropertyPage::list_id))
      control = child;
  ASSERT_NE(control, nullptr) << page.last_error();

  static std::vector<HWND> asked;
  asked.clear();
  const User_dialog_frame_services kept = user_dialog_frame_services();
  User_dialog_frame_services services = kept;
  services.help_of_focus = [](const HELPINFO* info) {
    asked.push_back(info ? static_cast<HWND>(info->hItemHandle) : nullptr);
  };
  set_user_dialog_frame_services(services);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = ::GetDlgCtrlID(control);
  info.hItemHandle = control;
  // the control hands it up to the page as every window does
  ::SendMessageA(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(asked, std::vector<HWND>{control}) << "asked once, for the control";
  EXPECT_TRUE(::SendMessageA(page.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info))) << "the page takes it";
  EXPECT_EQ(asked.size(), 2u);
  // without the program's help the page still takes the message
  services.help_of_focus = nullptr;
  set_user_dialog_frame_services(services);
  EXPECT_TRUE(::SendMessageA(page.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(asked.size(), 2u);
  set_user_dialog_frame_services(kept);
}

}  // namespace
