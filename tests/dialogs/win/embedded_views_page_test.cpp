// The web view of the sample's "ProjectWeb" dialog under Wine: the builder's
// kind 11 over the project's address, followed as the store changes; without
// a browser engine (the test prefix has none) the control stays and shows
// that, with the address. The address expression alone does not navigate;
// the right-click menu comes from the page's item. The OLE field of the
// sample's "ProjectSketch" dialog (kind 18): the project's embedded picture
// object drawn at its own size, repainted when its change number moves;
// bytes that hold no object leave it white. The colour combo of
// "ActivityColour" shows its tooltip expression's text over the field.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/edit/win/colour_combo.h"
#include "controls/views/win/ole_control.h"
#include "controls/views/win/web_view.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/binding/user_operations.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"
#include "support/window_pixels.h"
#include "support/road_sketch_server.h"
#include "support/served_services.h"

namespace {

using kernel::qItem;
using win_test::pump;

class Embedded_views_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    m_ole = SUCCEEDED(::OleInitialize(nullptr));
    install_dynamic_page_lookup();  // as the program does at start-up
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520,
                               380, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    if (m_ole) ::OleUninitialize();
    Served_services::TearDown();
  }
  CVQWebViewCtrl* open() { return dynamic_cast<CVQWebViewCtrl*>(open_page("ProjectWeb", "WebPage")); }
  CWnd* open_page(const char* dialog, const char* control) {
    const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef(dialog);
    EXPECT_NE(definition, nullptr);
    if (!definition) return nullptr;
    page = std::make_unique<CDynPropertyPage>("Web page", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    if (!page->CreatePage(&host)) return nullptr;
    page->MoveWindow(0, 0, 500, 340);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(road());
    viz_sensor_controller.on_idle();
    pump();
    auto* view = dynamic_cast<CWnd*>(page->GetControlsBuilder().FindControlByName(control));
    EXPECT_NE(view, nullptr) << page->last_error();
    return view;
  }
  qItem* road() { return store->GetQItem("Road"); }
  void set_address(const std::string& text) {
    edit([&] { store->set_property(*road(), "WebPage", kernel::Property_value(text)); });
    viz_sensor_controller.on_idle();
    pump();
  }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
  bool m_ole = false;
};

TEST(Web_view_address, AnEmptyAddressIsTheBlankPage) {
  EXPECT_EQ(web_view_address(""), "about:blank");
  EXPECT_EQ(web_view_address("https://example.org/plan"), "https://example.org/plan");
}

// The dialog's kind 11: a "WebControl" window in the definition's place,
// kept without an engine and saying so; the address follows the project's
// "WebPage" as the store changes it, an empty one showing the blank page.
TEST_F(Embedded_views_page, TheDialogsWebViewFollowsTheProjectsAddress) {
  set_address("");
  CVQWebViewCtrl* view = open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(::IsWindow(view->m_hWnd));
  char class_name[64] = {};
  ::GetClassNameA(view->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, web_view_class);
  EXPECT_TRUE(::GetWindowLongA(view->m_hWnd, GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(view->GetOwnerData(), &document);
  if (view->has_engine()) GTEST_SKIP() << "this system has a browser engine; the test covers the message";
  EXPECT_EQ(view->browser(), nullptr);
  EXPECT_EQ(view->address(), "about:blank");
  EXPECT_GT(view->navigations(), 0);

  set_address("https://example.org/road");
  EXPECT_EQ(view->address(), "https://example.org/road");
  const int after_change = view->navigations();
  set_address("");
  EXPECT_EQ(view->address(), "about:blank");
  EXPECT_GT(view->navigations(), after_change);

  // another property of the project leaves the view as it is
  const int before = view->navigations();
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(std::string("Ring road"))); });
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(view->navigations(), before);
}

// Setting the expression alone goes nowhere; the state evaluation does.
TEST_F(Embedded_views_page, TheExpressionAloneDoesNotNavigate) {
  CVQWebViewCtrl view;
  const RECT rect{0, 0, 200, 100};
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &host, 77));
  view.SetUrlExpression("\"https://example.org/\"");
  EXPECT_EQ(view.navigations(), 0);
  EXPECT_TRUE(view.address().empty());
}

// A right click's menu holds what the control's item offers, ended by a
// separator; with no entries (the sample's project has none) the menu is
// empty, without a separator.
kernel::UOKernel* g_operations = nullptr;
kernel::UOKernel* operations_of(kernel::qStore& store) {
  return g_operations && &g_operations->store() == &store ? g_operations : nullptr;
}

TEST_F(Embedded_views_page, ARightClickShowsTheItemsOperations) {
  kernel::UOKernel operations(*store, basic->interpreter());
  g_operations = &operations;
  kernel::set_user_operations_finder(&operations_of);
  struct Finder_reset {
    ~Finder_reset() {
      kernel::set_user_operations_finder(nullptr);
      g_operations = nullptr;
    }
  } reset;
  CVQWebViewCtrl* view = open();
  ASSERT_NE(view, nullptr);
  HMENU empty = view->BuildContextMenu();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(::GetMenuItemCount(empty), 0) << "the project offers nothing";
  ::DestroyMenu(empty);

  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  std::size_t offered = 0;
  int depth = 0;
  using Entry = kernel::Operation_menu_entry;
  for (const Entry& e : kernel::context_menu_operations().make(operations, {activity, nullptr, {}, false})) {
    if (e.kind == Entry::popup_end) --depth;
    if (depth == 0 && (e.kind == Entry::command || e.kind == Entry::popup_begin)) ++offered;
    if (e.kind == Entry::popup_begin) ++depth;
  }
  ASSERT_GT(offered, 0u);
  counted_ptr<CEntityDocItem> a11 = CEntityDocItem::CreateItemCommunicator(*store, *activity);
  CVQWebViewCtrl lone;
  const RECT rect{0, 0, 200, 100};
  ASSERT_TRUE(lone.Create(WS_CHILD | WS_VISIBLE, rect, &host, 78));
  lone.SetDataServer(a11.get());
  {
    win_test::Popup_menu_watch watch;  // Escape
    ::PostMessageA(lone.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40));
    ::PostMessageA(lone.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(40, 40));
    pump();
    ASSERT_EQ(watch.opened(), 1);
    std::size_t shown = 0;
    for (const auto& i : watch.items())
      if (!i.separator) ++shown;
    EXPECT_EQ(shown, offered);
    ASSERT_FALSE(watch.items().empty());
    EXPECT_TRUE(watch.items().back().separator) << "a separator ends the item's entries";
  }
  lone.SetDataServer(nullptr);
}

}  // namespace

namespace {

// The browser control in place, as on a system with an engine: its window a
// child of the control's over the whole client area, following a resize.
TEST_F(Embedded_views_page, TheBrowserSitsInPlaceOverTheWholeControl) {
  const Web_browser_engine_check old = set_web_browser_engine_check([] { return true; });
  {
    CVQWebViewCtrl view;
    const RECT rect{0, 0, 200, 100};
    const BOOL made = view.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &host, 79);
    set_web_browser_engine_check(old);
    if (!made) GTEST_SKIP() << "this system cannot make the browser control";
    ASSERT_NE(view.browser(), nullptr);
    const HWND inner = view.browser_window();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(::IsChild(view.m_hWnd, inner));
    view.MoveWindow(0, 0, 300, 150);
    pump();
    RECT client{};
    ::GetClientRect(inner, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 150);
    // the state evaluation goes to the address (the browser's answer is its own)
    view.SetUrlExpression("\"\"");
    view.OnStateEvaluated();
    pump();
    EXPECT_EQ(view.navigations(), 1);
    EXPECT_EQ(view.address(), "about:blank");
  }
  set_web_browser_engine_check(old);
}

}  // namespace

namespace {

// The sketch drawn at its natural size (32 x 16 pixels) from the corner on
// white: the road's grey, its dashed centre line and the green verge.
TEST_F(Embedded_views_page, TheOleFieldDrawsTheProjectsEmbeddedObjectAtItsSize) {
  auto* field = dynamic_cast<COleControl*>(open_page("ProjectSketch", "Sketch"));
  ASSERT_NE(field, nullptr);
  char class_name[64] = {};
  ::GetClassNameA(field->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, ole_control_class);
  ::UpdateWindow(field->m_hWnd);
  pump();
  ASSERT_GT(field->Paints(), 0);
  const RECT drawn = field->DrawnRect();
  EXPECT_EQ(drawn.left, 0);
  EXPECT_EQ(drawn.top, 0);
  EXPECT_EQ(drawn.right, 32);
  EXPECT_EQ(drawn.bottom, 16);
  auto pixels = pixel_test::screen_pixels(field->m_hWnd);
  struct Case {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Case cases[] = {
      {"the verge", 2, 1, RGB(0x60, 0xA0, 0x40)}, {"the road", 5, 5, RGB(0x60, 0x60, 0x60)},
      {"a dash", 1, 7, RGB(255, 255, 255)},      {"between dashes", 5, 7, RGB(0x60, 0x60, 0x60)},
      {"beside the object", 60, 8, RGB(255, 255, 255)}, {"under it", 8, 40, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(pixel_test::pixel_at(*pixels, c.x, c.y), c.colour) << c.what;

  // the change number repaints; a double click on a picture object changes nothing
  const int before = field->Paints();
  edit([&] { store->set_property(*road(), "ChangeIndicator", kernel::Property_value(std::int32_t{1})); });
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_GT(field->Paints(), before);
  ::PostMessageA(field->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::PostMessageA(field->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ::PostMessageA(field->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  pump();
  EXPECT_EQ(road()->get_property_i32("ChangeIndicator"), 1);
  ::InvalidateRect(field->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(field->m_hWnd);
  EXPECT_EQ(field->DrawnRect().right, 32);
}

// An object of the tests' own server in the project's sketch: drawn in its
// colour; a double click opens it in its server, which takes the next colour
// and saves itself, and the saved object goes back into the project's
// "Sketch" through the field's expression, drawn in its new colour.
TEST_F(Embedded_views_page, WhatTheServerSavesGoesBackIntoTheProjectsSketch) {
  road_sketch::Registration registration;
  ASSERT_TRUE(registration.ok()) << road_sketch::server_file();
  const std::vector<std::uint8_t> made = road_sketch::new_sketch_storage();
  ASSERT_FALSE(made.empty());
  edit([&] { store->set_property(*road(), "Sketch", kernel::Property_value(kernel::q_binary{made})); });
  auto* field = dynamic_cast<COleControl*>(open_page("ProjectSketch", "Sketch"));
  ASSERT_NE(field, nullptr);
  const auto colour_shown = [&] {
    ::InvalidateRect(field->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(field->m_hWnd);
    pump();
    return pixel_test::pixel_at(*pixel_test::screen_pixels(field->m_hWnd), 5, 5);
  };
  EXPECT_EQ(colour_shown(), road_sketch::colours[0]);
  EXPECT_EQ(field->DrawnRect().right - field->DrawnRect().left, 96) << "2540 HIMETRIC at 96 pixels an inch";
  ::PostMessageA(field->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  pump();
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(field->VerbsRun(), 1);
  const std::vector<std::uint8_t> saved = road()->get_property_bin("Sketch").bytes;
  EXPECT_NE(saved, made) << "the saved object is the project's";
  EXPECT_EQ(colour_shown(), road_sketch::colours[1]);
  // the stored bytes load as the edited object
  const Ole_client_item again{vq_memory(saved.data(), saved.size())};
  ASSERT_FALSE(again.empty());
  page.reset();
}

// No expression, a picture that is no OLE object, bytes that are nothing,
// and the sketch's storage cut short or with its sector tables overwritten:
// the field stays white and a double click does nothing.
TEST_F(Embedded_views_page, AValueThatHoldsNoObjectLeavesTheFieldWhite) {
  const std::vector<std::uint8_t> sketch = road()->get_property_bin("Sketch").bytes;
  ASSERT_GT(sketch.size(), 2048u);
  kernel::q_binary cut{std::vector<std::uint8_t>(sketch.begin(), sketch.begin() + 700)};
  kernel::q_binary scrambled{sketch};
  for (std::size_t i = 76; i < 512; ++i) scrambled.bytes[i] = 0xAB;  // the header's sector table
  edit([&] { store->set_property(*road(), "Sketch", kernel::Property_value(cut)); });
  // the cut storage, then the scrambled one
  const char* expressions[] = {"", "MilestoneIcon.Content", "self.Name", "\"not an object\"", "self.Sketch",
                               "Road.Sketch"};
  for (const char* expression : expressions) {
    COleControl field;
    field.SetDocument(&document);
    field.SetExpressions(expression, "", &document, 0);
    EXPECT_EQ(field.GetValueExpression(), expression);
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 60}, &host, 80));
    field.SetDataItem(road());
    ::UpdateWindow(field.m_hWnd);
    pump();
    EXPECT_EQ(field.GetObjectItem(), nullptr) << expression;
    EXPECT_EQ(field.DrawnRect().right, 0) << expression;
    ::SendMessageA(field.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(field.VerbsRun(), 0) << expression;
    auto pixels = pixel_test::screen_pixels(field.m_hWnd);
    EXPECT_EQ(pixel_test::pixel_at(*pixels, 10, 10), RGB(255, 255, 255)) << expression;
    if (std::string(expression) == "self.Sketch")
      edit([&] { store->set_property(*road(), "Sketch", kernel::Property_value(scrambled)); });
  }
}

}  // namespace

namespace {

// The tooltip names the activity: the whole field is the tool (by its
// window), the hit code the point's x; the mouse over the field registers it
// with the field's tip window. An expression that fails or gives no text
// shows none.
TEST_F(Embedded_views_page, TheColourCombosTooltipShowsItsExpressionsText) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ActivityColour");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Colour", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 300, 80);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(activity);
  viz_sensor_controller.on_idle();
  pump();
  auto* combo = dynamic_cast<Color_combo_ctrl*>(page->GetControlsBuilder().FindControlByName("Colour"));
  ASSERT_NE(combo, nullptr) << page->last_error();
  const std::string expected = "Colour of " + activity->get_property_str("Name");
  EXPECT_EQ(combo->GetToolTipText(), expected);
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(combo->OnToolHitTest(CPoint(17, 5), &info), 17);
  EXPECT_EQ(info.hwnd, combo->m_hWnd);
  EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(combo->m_hWnd));
  EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_EQ(std::string(info.lpszText), expected);

  ::PostMessageA(combo->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 8));
  pump();
  ASSERT_NE(combo->tooltip_window(), nullptr);
  EXPECT_EQ(::SendMessageA(combo->tooltip_window(), TTM_GETTOOLCOUNT, 0, 0), 1);
  char shown[128] = {};
  TOOLINFOA asked{};
  asked.cbSize = sizeof asked;
  asked.hwnd = combo->m_hWnd;
  asked.uId = reinterpret_cast<UINT_PTR>(combo->m_hWnd);
  asked.lpszText = shown;
  ::SendMessageA(combo->tooltip_window(), TTM_GETTEXTA, sizeof shown, reinterpret_cast<LPARAM>(&asked));
  EXPECT_EQ(std::string(shown), expected);

  const char* silent[] = {"", "\"\"", "self.NoSuchProperty"};
  for (const char* expression : silent) {
    combo->SetToolTipExpression(expression);
    TOOLINFOA none{};
    none.cbSize = sizeof none;
    EXPECT_EQ(combo->OnToolHitTest(CPoint(17, 5), &none), -1) << expression;
  }
}

}  // namespace

namespace {

// Kind 61 makes no window and notes no problem; a kind without a routine
// is noted.
TEST_F(Embedded_views_page, KindSixtyOneMakesNothingAndIsNoProblem) {
  ASSERT_NE(open(), nullptr);
  Dialog_controls_builder& builder = page->GetControlsBuilder();
  const std::size_t problems = builder.build_problems().size();
  const int children = [&] {
    int n = 0;
    for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }();
  Control_definition nothing;
  nothing.kind = 61;
  nothing.id = 6999;
  nothing.right = 40;
  nothing.bottom = 20;
  EXPECT_EQ(builder.CreateControl(nothing), nullptr);
  EXPECT_EQ(builder.build_problems().size(), problems);
  int after = 0;
  for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) ++after;
  EXPECT_EQ(after, children);
  Control_definition unknown = nothing;
  unknown.kind = 9999;
  EXPECT_EQ(builder.CreateControl(unknown), nullptr);
  EXPECT_EQ(builder.build_problems().size(), problems + 1);
}

}  // namespace
