// The explorer's info bar over the sample: the shown item's name from its
// sensors, the sample's template registered for the document (colours, font,
// visibility, every explorer of the document at once), and on a desktop the
// three caption buttons, clicked with the mouse.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/views/win/info_bar.h"
#include "dialogs/history.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/ui_settings.h"
#include "support/main_store_thread.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

constexpr std::uint32_t sample_template = 7001;  // "ExplorerInfoBar" of the sample

class Bar_document : public iStore_document {
public:
  Viz_interpreter* basic = nullptr;
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return basic; }
  kernel::qStore* document_store() override { return store; }
};

struct Enabled_desktop : iHistory_desktop {
  bool IsEnabled() const override { return true; }
  void ActivateItem(long, bool) override {}
  void RefreshList() override {}
};

struct Recording_bar_desktop : iInfo_bar_desktop {
  bool enabled = true;
  std::vector<std::string> calls;
  bool IsEnabled(iStore_document*) const override { return enabled; }
  void CloseCurrentEntry() override { calls.emplace_back("close"); }
  void MinimiseCurrentEntry() override { calls.emplace_back("minimise"); }
  void ShowDesktop() override { calls.emplace_back("desktop"); }
};

RECT rect_in(HWND w, HWND parent) {
  RECT rc{};
  ::GetWindowRect(w, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

class Explorer_info_bar : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    // the plain look, where the template's colours and font show
    mode = GetUIMode();
    SetUIMode(mode & ~ui_mode::flat);
    document.basic = &basic->interpreter();
    document.store = store.get();
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
  }
  void TearDown() override {
    set_info_bar_desktop(nullptr);
    set_history_desktop(nullptr);
    explorers.clear();
    forget_info_bar_for_document(&document);
    if (parent) ::DestroyWindow(parent);
    SetUIMode(mode);
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  void rename(kernel::qItem& item, const std::string& name) {
    bool renamed = false;
    kernel_test::commit_edit(*thread, [&] { renamed = store->set_property(item, "Name", kernel::Property_value(name)); });
    ASSERT_TRUE(renamed);
  }
  CVQPropertyExplorer& make_explorer() {
    explorers.push_back(std::make_unique<CVQPropertyExplorer>());
    CVQPropertyExplorer& e = *explorers.back();
    EXPECT_TRUE(e.Create(CWnd::FromHandle(parent), static_cast<UINT>(explorers.size()), &document, store.get()));
    return e;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  Bar_document document;
  HWND parent = nullptr;
  unsigned mode = 0;
  std::vector<std::unique_ptr<CVQPropertyExplorer>> explorers;
};

// Without a template the bar shows the item's name on the shadow colour in
// bold 14-pixel Arial, beside the tree and above the pages; no buttons off a desktop.
TEST_F(Explorer_info_bar, WithoutATemplateTheBarNamesTheShownItemAboveThePages) {
  CVQPropertyExplorer& e = make_explorer();
  CInfoBarCtrl& bar = e.GetInfoBar();
  ASSERT_TRUE(bar.m_hWnd);
  char name[32]{};
  ::GetClassNameA(bar.m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "VQInfoBarCtrl");
  e.ShowItem(store->GetQItem("A11"));
  win_test::pump();
  EXPECT_EQ(bar.TitleText(), "A11");
  e.ShowItem(store->GetQItem("L1"));
  EXPECT_EQ(bar.TitleText(), "L1") << "the title follows the item shown";
  EXPECT_EQ(bar.BackgroundColour(), ::GetSysColor(COLOR_BTNSHADOW));
  HDC dc = ::GetDC(bar.m_hWnd);
  HFONT font = bar.MakeTitleFont(dc);
  LOGFONTA lf{};
  ::GetObjectA(font, sizeof lf, &lf);
  ::DeleteObject(font);
  ::ReleaseDC(bar.m_hWnd, dc);
  EXPECT_EQ(lf.lfHeight, -14);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");

  EXPECT_TRUE(bar.IsWindowVisible());
  const RECT r = e.GetInfoBarRect(0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, CVQPropertyExplorer::info_bar_height);
  EXPECT_EQ(r.left, CVQPropertyExplorer::tree_width);
  ASSERT_NE(e.GetActivePage(), nullptr);
  EXPECT_EQ(rect_in(e.GetActivePage()->m_hWnd, e.m_hWnd).top, CVQPropertyExplorer::info_bar_height);
  EXPECT_EQ(bar.close_button(), nullptr);
}

// The sample's template, registered for the document, reaches every explorer
// of it at once: white 10-point text (-13 pixels at 96 dpi) on dark blue; an
// item without a name hides the bar and the pages move up to the top.
TEST_F(Explorer_info_bar, TheRegisteredTemplateRestylesEveryExplorerOfTheDocument) {
  CVQPropertyExplorer& first = make_explorer();
  CVQPropertyExplorer& second = make_explorer();
  first.ShowItem(store->GetQItem("A11"));
  second.ShowItem(store->GetQItem("L1"));
  register_info_bar_for_document(sample_template, &document);
  EXPECT_EQ(info_bar_for_document(&document), sample_template);
  for (CVQPropertyExplorer* e : {&first, &second}) {
    CInfoBarCtrl& bar = e->GetInfoBar();
    EXPECT_EQ(bar.BackgroundColour(), RGB(0, 64, 128));
    HDC dc = ::GetDC(bar.m_hWnd);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    HFONT font = bar.MakeTitleFont(dc);
    LOGFONTA lf{};
    ::GetObjectA(font, sizeof lf, &lf);
    ::DeleteObject(font);
    ::ReleaseDC(bar.m_hWnd, dc);
    EXPECT_EQ(lf.lfHeight, -::MulDiv(10, dpi, 72));
    if (dpi == 96) {
      EXPECT_EQ(lf.lfHeight, -13);
    }
    EXPECT_TRUE(bar.IsWindowVisible());
  }
  EXPECT_EQ(second.GetInfoBar().TitleText(), "Section 1") << "the template's title: the item's Name";
  EXPECT_EQ(first.GetInfoBar().TitleText(), "Site clearing, section 1");
  ASSERT_NE(first.GetActivePage(), nullptr);
  const LONG top_shown = rect_in(first.GetActivePage()->m_hWnd, first.m_hWnd).top;

  // an item of no name: the visibility sensor reads 0
  kernel::qItem* unnamed = store->GetQItem("A11");
  ASSERT_TRUE(unnamed);
  rename(*unnamed, "");
  first.ShowItem(nullptr);
  first.ShowItem(unnamed);
  win_test::pump();
  EXPECT_FALSE(first.GetInfoBar().IsWindowVisible());
  ASSERT_NE(first.GetActivePage(), nullptr);
  EXPECT_EQ(top_shown - rect_in(first.GetActivePage()->m_hWnd, first.m_hWnd).top, CVQPropertyExplorer::info_bar_height)
      << "the pages take the bar's place";
  // forced on, it shows whatever the sensor says
  first.GetInfoBar().ShowBar(true);
  first.ShowItem(store->GetQItem("L1"));
  first.ShowItem(unnamed);
  EXPECT_TRUE(first.GetInfoBar().IsWindowVisible());
}

// A template whose lines do not read sets nothing: the bar keeps its look and
// its title; an unknown template number does the same.
TEST_F(Explorer_info_bar, ABrokenOrUnknownTemplateLeavesTheDefaults) {
  kernel::qType* type = store->GetEntityType("sysTemplate");
  ASSERT_NE(type, nullptr);
  kernel_test::commit_edit(*thread, [&] {
    kernel::qItem* broken = store->create_item(*type, "BrokenInfoBar");
    ASSERT_NE(broken, nullptr);
    store->set_property(*broken, "Key", kernel::Property_value(std::int32_t{7002}));
    store->set_property(*broken, "Sensors", kernel::Property_value(std::string("5=255\nnot a line")));
  });
  {
    CInfoBarCtrl probe;
    CTemplatesContainer templates(*store);
    EXPECT_EQ(templates.SetSensorsExpression(7002u, probe), -1) << "the template is found and refused";
  }
  CVQPropertyExplorer& e = make_explorer();
  e.ShowItem(store->GetQItem("A11"));
  for (std::uint32_t key : {7002u, 424242u}) {
    SCOPED_TRACE(key);
    register_info_bar_for_document(key, &document);
    CInfoBarCtrl& bar = e.GetInfoBar();
    EXPECT_EQ(bar.BackgroundColour(), ::GetSysColor(COLOR_BTNSHADOW)) << "no colour of a broken template";
    EXPECT_EQ(bar.TitleText(), "A11");
    EXPECT_TRUE(bar.IsWindowVisible());
  }
}

// A title that did not change does not repaint the bar; a changed one does at once.
TEST_F(Explorer_info_bar, OnlyAChangedTitleRepaintsFromTheSensor) {
  CVQPropertyExplorer& e = make_explorer();
  register_info_bar_for_document(sample_template, &document);
  e.ShowItem(store->GetQItem("A11"));
  win_test::pump();
  CInfoBarCtrl& bar = e.GetInfoBar();
  const int painted = bar.paint_count();
  bar.RefreshFromSensor(true);
  EXPECT_EQ(bar.paint_count(), painted);
  rename(*store->GetQItem("A11"), "Renamed");
  bar.RefreshFromSensor(true);
  EXPECT_EQ(bar.TitleText(), "Renamed");
  EXPECT_GT(bar.paint_count(), painted);
}

// On a desktop the bar gets its three buttons once, at its right end; a mouse
// click on each reaches the desktop's close, minimise and show-desktop actions.
TEST_F(Explorer_info_bar, OnADesktopTheCaptionButtonsActOnTheCurrentEntry) {
  Recording_bar_desktop actions;
  set_info_bar_desktop(&actions);
  Enabled_desktop desktop;
  set_history_desktop(&desktop);
  CVQPropertyExplorer& e = make_explorer();
  e.ShowItem(store->GetQItem("A11"));
  e.UpdateTreeAvailability(true);
  CInfoBarCtrl& bar = e.GetInfoBar();
  ASSERT_NE(bar.close_button(), nullptr);
  CInfoBarButton* close = bar.close_button();
  bar.CreateButtons(0);
  EXPECT_EQ(bar.close_button(), close) << "made once";
  RECT client{};
  bar.GetClientRect(&client);
  const int w = std::min(::GetSystemMetrics(SM_CYMENUSIZE), 16);
  EXPECT_EQ(rect_in(bar.close_button()->m_hWnd, bar.m_hWnd).left, client.right - w);
  EXPECT_EQ(rect_in(bar.minimize_button()->m_hWnd, bar.m_hWnd).left, client.right - 2 * w - 2);
  EXPECT_EQ(rect_in(bar.dot_button()->m_hWnd, bar.m_hWnd).left, client.right - 3 * w - 2);

  ::SetForegroundWindow(parent);
  for (CInfoBarButton* b : {bar.close_button(), bar.minimize_button(), bar.dot_button()}) {
    RECT rc{};
    ::GetWindowRect(b->m_hWnd, &rc);
    ::SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    win_test::pump();
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, in, sizeof(INPUT));
    for (int i = 0; i < 250 && actions.calls.size() < 3; ++i) {
      win_test::pump();
      ::Sleep(20);
    }
  }
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"close", "minimise", "desktop"}));
}

// The program's flat look: a 16-pixel bar of the face colour lightened halfway
// to white, bold 12-pixel "Arial CE", whatever the template says.
TEST_F(Explorer_info_bar, TheFlatLookIgnoresTheTemplatesColoursAndFont) {
  SetUIMode(mode | ui_mode::flat);
  CVQPropertyExplorer& e = make_explorer();
  register_info_bar_for_document(sample_template, &document);
  e.ShowItem(store->GetQItem("A11"));
  CInfoBarCtrl& bar = e.GetInfoBar();
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(bar.BackgroundColour(),
            RGB((GetRValue(face) + 255) / 2, (GetGValue(face) + 255) / 2, (GetBValue(face) + 255) / 2));
  HDC dc = ::GetDC(bar.m_hWnd);
  HFONT font = bar.MakeTitleFont(dc);
  LOGFONTA lf{};
  ::GetObjectA(font, sizeof lf, &lf);
  ::DeleteObject(font);
  ::ReleaseDC(bar.m_hWnd, dc);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "Arial CE");
  EXPECT_EQ(e.GetInfoBarRect(0).bottom, 16);
  EXPECT_EQ(bar.TitleText(), "Site clearing, section 1");
}

// Off a desktop no buttons are made; once it is on, the next rebuild makes them.
TEST_F(Explorer_info_bar, ButtonsComeWhenTheDesktopIsTurnedOn) {
  Recording_bar_desktop actions;
  actions.enabled = false;
  set_info_bar_desktop(&actions);
  CVQPropertyExplorer& e = make_explorer();
  EXPECT_EQ(e.GetInfoBar().close_button(), nullptr);
  actions.enabled = true;
  e.GetInfoBar().CreateButtons(info_bar_for_document(&document));
  EXPECT_NE(e.GetInfoBar().close_button(), nullptr);
  EXPECT_TRUE(e.GetInfoBar().dot_button()->IsWindowVisible());
}

// The splitter right of the tree, dragged with the mouse: the tree and the
// pages follow when the button is let go; dragged past the left edge the
// tree keeps a width of 0 or more.
TEST_F(Explorer_info_bar, DraggingTheSplitterMovesTheTreesEdgeAndThePagesAfterIt) {
  CVQPropertyExplorer& e = make_explorer();
  e.ShowItem(store->GetQItem("L1"));
  ::SetForegroundWindow(parent);
  win_test::pump();
  const int before = e.GetTreeWidth();
  const RECT strip = e.GetSplitterRect();
  ASSERT_EQ(strip.right - strip.left, 4);
  POINT from{(strip.left + strip.right) / 2, 200};
  ::ClientToScreen(e.m_hWnd, &from);
  const POINT to{from.x + 60, from.y};
  // held down and moved: only the feedback moves
  const auto send = [](INPUT in) {
    ::SendInput(1, &in, sizeof(INPUT));
    for (int i = 0; i < 10; ++i) {
      win_test::pump();
      ::Sleep(10);
    }
  };
  send(kavra_test::mouse_input(from, MOUSEEVENTF_MOVE));
  send(kavra_test::mouse_input(from, MOUSEEVENTF_LEFTDOWN));
  send(kavra_test::mouse_input(POINT{from.x + 30, from.y}, MOUSEEVENTF_MOVE));
  EXPECT_TRUE(e.IsDraggingSplitter());
  EXPECT_EQ(e.GetTreeWidth(), before);
  EXPECT_EQ(e.GetInfoBarRect(0).left, before + CVQPropertyExplorer::splitter_gap) << "nothing moves during the drag";
  send(kavra_test::mouse_input(to, MOUSEEVENTF_MOVE));
  send(kavra_test::mouse_input(to, MOUSEEVENTF_LEFTUP));
  for (int i = 0; i < 20; ++i) {
    win_test::pump();
    ::Sleep(10);
  }
  EXPECT_FALSE(e.IsDraggingSplitter());
  EXPECT_EQ(e.GetTreeWidth(), before + 60);
  EXPECT_EQ(rect_in(e.GetTreeControl()->m_hWnd, e.m_hWnd).right, before + 60);
  ASSERT_NE(e.GetActivePage(), nullptr);
  EXPECT_EQ(rect_in(e.GetActivePage()->m_hWnd, e.m_hWnd).left, before + 60 + CVQPropertyExplorer::splitter_gap);
  EXPECT_EQ(e.GetInfoBarRect(0).left, before + 60 + CVQPropertyExplorer::splitter_gap);

  // far past the left edge
  const RECT moved = e.GetSplitterRect();
  POINT again{(moved.left + moved.right) / 2, 200};
  ::ClientToScreen(e.m_hWnd, &again);
  POINT origin{0, 0};
  ::ClientToScreen(e.m_hWnd, &origin);
  kavra_test::drag_screen(again, {POINT{again.x - 100, again.y}}, POINT{std::max<LONG>(origin.x - 50, 0), again.y});
  for (int i = 0; i < 20; ++i) {
    win_test::pump();
    ::Sleep(10);
  }
  EXPECT_GE(e.GetTreeWidth(), 0);
  EXPECT_LE(e.GetTreeWidth(), 5);
  EXPECT_FALSE(e.IsDraggingSplitter());
}

}  // namespace
