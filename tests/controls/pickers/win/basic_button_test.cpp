// The data-bound buttons over the sample's road, under Wine with real mouse
// and key messages: a click runs its statements with "UserInput" set and
// the check mark follows the store, the drop-down strip opens once and
// stays pressed, a spin button's halves and its repeat step, and the
// kernel's set-focus command.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "assistance/tooltip_manager.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/pickers/win/basic_button.h"
#include "platform/kernel/binding/fit_selection_server.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/vudure/ui_settings.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

class Buttons : public dialog_test::Served_services {
protected:
  void before_services() override { install_control_window_ops(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "buttons",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 400, 300}, nullptr, 0));
  }
  void TearDown() override {
    buttons.clear();
    if (host.m_hWnd) host.DestroyWindow();
    Served_services::TearDown();
  }
  CBasicButton& make(std::uint16_t kind, const char* value, const char* target, Button_style style = {},
                     RECT at = {10, 10, 130, 40}) {
    auto b = std::make_unique<CBasicButton>();
    b->SetKind(kind);
    b->SetSensorController(&viz_sensor_controller);
    b->SetDataServer(road_item.get());
    EXPECT_TRUE(b->Create("Press", WS_VISIBLE, at, &host, 100 + static_cast<UINT>(buttons.size())));
    b->SetValueExpression(value);
    b->ApplyButtonStyle(style, "", "");
    b->SetTargetExpression(target);
    buttons.push_back(std::move(b));
    return *buttons.back();
  }
  std::int32_t work_days() {
    kernel::qItem* week = store->GetQItem("Road")->get_property_item("Calendar");
    return week->get_property_i32("WorkDays", -1);
  }
  // A press and release at a client point of the button, as the mouse sends them.
  static void click(CBasicButton& b, POINT down, POINT up) {
    ::SendMessageA(b.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(down.x, down.y));
    ::SendMessageA(b.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    ::SendMessageA(b.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    ::SendMessageA(b.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  }
  static void click(CBasicButton& b, POINT at) { click(b, at, at); }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  CWnd host;
  std::vector<std::unique_ptr<CBasicButton>> buttons;
};

TEST_F(Buttons, CheckBoxRunsThePartOfItsStateAndFollowsTheStore) {
  // unchecked it runs the first statement, checked the second
  CBasicButton& box = make(button_kind::check, "self.Calendar.WorkDays = 6",
                           "self.Calendar.WorkDays = 5 + UserInput : self.Calendar.WorkDays = 10 + UserInput");
  settle();
  EXPECT_EQ(box.GetCheckedTarget(), "self.Calendar.WorkDays = 10 + UserInput");
  ::UpdateWindow(box.m_hWnd);
  EXPECT_EQ(box.GetChecked(), 0);
  click(box, {20, 15});
  EXPECT_EQ(work_days(), 6) << box.LastClickError();  // UserInput 1
  settle();
  ::RedrawWindow(box.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(box.GetChecked(), 1);
  click(box, {20, 15});
  EXPECT_EQ(work_days(), 10);  // checked: the second part, UserInput 0
  settle();
  ::RedrawWindow(box.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(box.GetChecked(), 0);
}

TEST_F(Buttons, PushRunsPreTargetAndPostWhenReleasedOverThePressedPart) {
  CBasicButton& b = make(button_kind::push, "", "self.Calendar.WorkDays = self.Calendar.WorkDays * 10 + UserInput");
  b.SetPreEvalAction("self.Calendar.WorkDays = 2");
  b.SetPostEvalAction("self.Calendar.WorkDays = self.Calendar.WorkDays + 100");
  click(b, {20, 15}, {200, 15});  // released outside: nothing
  EXPECT_EQ(work_days(), 31);
  click(b, {20, 15}, {60, 20});  // moved back over the body
  EXPECT_EQ(work_days(), 121) << b.LastClickError();
  // a failing statement changes nothing and tells the user why, once
  kavra_test::Answered_boxes boxes;
  CBasicButton& bad = make(button_kind::push, "", "self.Calendar.WorkDays = 1 / 0", {}, {10, 50, 130, 80});
  click(bad, {20, 15});
  EXPECT_EQ(work_days(), 121);
  ASSERT_FALSE(bad.LastClickError().empty());
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], statement_error_for_user(bad.LastClickError()));
  EXPECT_EQ(boxes.texts()[0].find("<statement>"), std::string::npos);
  // a failing pre-action stops the click before its target
  CBasicButton& pre = make(button_kind::push, "", "self.Calendar.WorkDays = 7", {}, {10, 90, 130, 120});
  pre.SetPreEvalAction("self.Calendar.WorkDays = 2 / 0");
  click(pre, {20, 15});
  EXPECT_EQ(work_days(), 121);
  EXPECT_EQ(boxes.texts().size(), 2u);
  // the next good click clears the error and shows nothing
  CBasicButton& good = make(button_kind::push, "", "self.Calendar.WorkDays = 8", {}, {10, 130, 130, 160});
  click(good, {20, 15});
  EXPECT_EQ(work_days(), 8);
  EXPECT_TRUE(good.LastClickError().empty());
  EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(Buttons, AHeldSpinWhoseStatementFailsStopsRepeatingAfterOneMessage) {
  kavra_test::Answered_boxes boxes;
  Button_style style;
  style.flags = button_record::horizontal_spin | button_record::auto_repeat;
  CBasicButton& spin = make(button_kind::spin, "", "self.Calendar.WorkDays = UserInput / 0", style);
  ::SendMessageA(spin.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 15));
  ::SendMessageA(spin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 15));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (boxes.texts().empty() && std::chrono::steady_clock::now() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  ASSERT_EQ(boxes.texts().size(), 1u);
  // still held: no further step, no further message
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  ::SendMessageA(spin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 15));
  pump();
  EXPECT_EQ(boxes.texts().size(), 1u);
  EXPECT_FALSE(spin.IsPressed());
  EXPECT_EQ(work_days(), 31);
}

TEST_F(Buttons, KeysClickAFocusedTabStopButton) {
  Button_style style;
  style.flags = button_record::tab_stop;
  CBasicButton& b = make(button_kind::push, "", "self.Calendar.WorkDays = 40 + UserInput", style);
  EXPECT_TRUE(::GetWindowLongA(b.m_hWnd, GWL_STYLE) & WS_TABSTOP);
  ::SetFocus(b.m_hWnd);
  ASSERT_EQ(::GetFocus(), b.m_hWnd);
  ::SendMessageA(b.m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(work_days(), 41);
  ::SendMessageA(b.m_hWnd, BM_CLICK, 0, 0);  // a click from code, as dialogs send it
  EXPECT_EQ(work_days(), 41);
  b.SetTargetExpression("self.Calendar.WorkDays = 50 + UserInput");
  ::SendMessageA(b.m_hWnd, BM_CLICK, 0, 0);
  EXPECT_EQ(work_days(), 51);
  b.SetDisabled(true);  // read-only: no tab stop, a click does nothing
  EXPECT_FALSE(::GetWindowLongA(b.m_hWnd, GWL_STYLE) & WS_TABSTOP);
  click(b, {20, 15});
  ::SendMessageA(b.m_hWnd, BM_CLICK, 0, 0);
  EXPECT_EQ(work_days(), 51);
}

// The drop-down strip opens the button's drop-down once and stays pressed
// until it closes; a click on the strip that closed it does not reopen it.
std::vector<std::string> g_opened;
bool record_drop_down(CBasicButton&, const std::string& name) {
  g_opened.push_back(name);
  return true;
}

TEST_F(Buttons, DropDownStripOpensOnceAndStaysPressed) {
  g_opened.clear();
  CBasicButton::SetDropDownOpener(&record_drop_down);
  Button_style style;
  style.flags = button_record::drop_down;
  auto b = std::make_unique<CBasicButton>();
  b->SetSensorController(&viz_sensor_controller);
  b->SetDataServer(road_item.get());
  ASSERT_TRUE(b->Create("Pick", WS_VISIBLE, RECT{10, 10, 130, 40}, &host, 7));
  b->ApplyButtonStyle(style, "", "\"Choices\"");
  b->SetTargetExpression("self.Calendar.WorkDays = 3");
  const RECT strip = b->GetPartRect(component_part::right);
  EXPECT_EQ(strip.right - strip.left, 12);
  click(*b, {strip.left + 5, 10}, {40, 10});  // released over the body: no action
  EXPECT_TRUE(g_opened.empty());
  click(*b, {strip.left + 5, 10});
  EXPECT_EQ(g_opened, std::vector<std::string>{"Choices"});
  EXPECT_EQ(b->GetLatchedParts(), component_part::right);
  click(*b, {strip.left + 5, 10});  // open already
  EXPECT_EQ(g_opened.size(), 1u);
  // the drop-down closed by a click on the strip: that click reopens nothing
  POINT on_strip{strip.left + 5, 10};
  ::ClientToScreen(b->m_hWnd, &on_strip);
  b->MarkPartsUnderCursor(on_strip);
  b->ClearLatchedParts();
  click(*b, {strip.left + 5, 10});
  EXPECT_EQ(g_opened.size(), 1u);
  click(*b, {strip.left + 5, 10});
  EXPECT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(work_days(), 31);  // the strip runs no target
  CBasicButton::SetDropDownOpener(nullptr);
}

// A button linked to a selection of several items, as a flagged table links
// the controls that follow it: its statement runs on the first selected item,
// and its drop-down gets a server of several, the item expression's item for
// each selected one in order; an expression that gives no item opens nothing.
TEST_F(Buttons, ADropDownOfASelectionOfSeveralItemsGetsEachOnesItem) {
  g_opened.clear();
  CBasicButton::SetDropDownOpener(&record_drop_down);
  kernel::qItem* a11 = store->GetQItem("A11");
  kernel::qItem* a12 = store->GetQItem("A12");
  ASSERT_TRUE(a11 && a12);
  std::vector<counted_ptr<CEntityDocItem>> items{CEntityDocItem::CreateItemCommunicator(*store, *a12),
                                                 CEntityDocItem::CreateItemCommunicator(*store, *a11)};
  Fit_selection_server selection;
  selection.SetMultiDataServers(0, 1);
  selection.link(items[0].get(), 0, 0);
  selection.link(items[1].get(), 0, 1);
  CFitServer link(1, -1, 0, 0, 0);  // what the table hands its followers
  link.link(&selection, 0, 0);
  Button_style style;
  style.flags = button_record::drop_down;
  auto b = std::make_unique<CBasicButton>();
  b->SetSensorController(&viz_sensor_controller);
  ASSERT_TRUE(b->Create("Pick", WS_VISIBLE, RECT{10, 10, 130, 40}, &host, 8));
  b->link(&link, 0, 0);
  b->ApplyButtonStyle(style, "self", "\"Choices\"");
  b->SetTargetExpression("self.Code = \"picked\"");
  EXPECT_EQ(b->SelectionItems(), (std::vector<kernel::qItem*>{a12, a11}));
  const std::string a11_code = a11->get_property_str("Code");
  click(*b, {20, 15});
  EXPECT_EQ(a12->get_property_str("Code"), "picked") << b->LastClickError();
  EXPECT_EQ(a11->get_property_str("Code"), a11_code);
  const RECT strip = b->GetPartRect(component_part::right);
  click(*b, {strip.left + 5, 10});
  ASSERT_EQ(g_opened, std::vector<std::string>{"Choices"});
  CFitServer* server = b->GetDropDownServer();
  ASSERT_NE(server, nullptr);
  ASSERT_NE(server->GetServer(1), nullptr);
  ASSERT_NE(server->GetServer(2), nullptr);
  EXPECT_EQ(server->GetServer(1)->GetDocItem(), a12);
  EXPECT_EQ(server->GetServer(2)->GetDocItem(), a11);
  EXPECT_EQ(server->GetServer(3), nullptr);
  b->ClearLatchedParts();
  // no selected item gives an item: nothing opens
  b->ApplyButtonStyle(style, "self.PercentComplete", "\"Choices\"");
  click(*b, {strip.left + 5, 10});
  EXPECT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(b->GetLatchedParts(), 0);
  EXPECT_EQ(b->GetDropDownServer(), nullptr);
  b.reset();
  CBasicButton::SetDropDownOpener(nullptr);
}

TEST_F(Buttons, SpinHalvesAndTheRepeatStep) {
  Button_style style;
  style.flags = button_record::horizontal_spin | button_record::auto_repeat;
  CBasicButton& spin =
      make(button_kind::spin, "", "self.Calendar.WorkDays = self.Calendar.WorkDays + UserInput", style);
  EXPECT_EQ(spin.GetArrowMask(), arrow_strip::left | arrow_strip::right);
  // held on the right half: +1 every 100 ms, nothing more on release
  ::SendMessageA(spin.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 15));
  ::SendMessageA(spin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 15));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (work_days() < 33 && std::chrono::steady_clock::now() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  ::SendMessageA(spin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 15));
  const std::int32_t held = work_days();
  EXPECT_GE(held, 33);
  pump();
  EXPECT_EQ(work_days(), held);
  // without repeat a click on the left half runs -1 once
  Button_style plain;
  plain.flags = button_record::horizontal_spin;
  CBasicButton& once = make(button_kind::spin, "", "self.Calendar.WorkDays = self.Calendar.WorkDays + UserInput",
                            plain, {10, 50, 130, 80});
  click(once, {10, 15});
  EXPECT_EQ(work_days(), held - 1);
}

TEST_F(Buttons, TheKernelsSetFocusCommandTakesTheFocusWithoutAMessage) {
  CBasicButton& b = make(button_kind::push, "", "");
  ::SetFocus(host.m_hWnd);
  EXPECT_TRUE(b.Run(0x2000, 1, 1, nullptr));  // returns at once: no message box waits
  EXPECT_EQ(::GetFocus(), b.m_hWnd);
}

// A lesson's guide pushes a button at the centre of its body, not of its
// window: a narrow button whose drop-down strip takes the window's middle
// runs its statement and opens nothing; the press is held for 200 ms. Only
// the data-bound buttons take the push.
TEST_F(Buttons, AGuidesPushClicksTheBodyOfANarrowDropDownButtonAndNothingElse) {
  g_opened.clear();
  CBasicButton::SetDropDownOpener(&record_drop_down);
  Button_style style;
  style.flags = button_record::drop_down;
  buttons.push_back(std::make_unique<CBasicButton>());
  CBasicButton& b = *buttons.back();
  b.SetSensorController(&viz_sensor_controller);
  b.SetDataServer(road_item.get());
  ASSERT_TRUE(b.Create("Pick", WS_VISIBLE, RECT{10, 10, 32, 40}, &host, 9));
  b.ApplyButtonStyle(style, "", "\"Choices\"");
  b.SetTargetExpression("self.Calendar.WorkDays = self.Calendar.WorkDays + 1");
  const std::int32_t before = work_days();
  RECT client{};
  ::GetClientRect(b.m_hWnd, &client);
  ASSERT_EQ(b.HitTestPart(client.right / 2, client.bottom / 2), component_part::right);
  ASSERT_TRUE(is_basic_button_window(b.m_hWnd));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(push_basic_button_window(b.m_hWnd));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_EQ(work_days(), before + 1);
  EXPECT_TRUE(g_opened.empty());
  EXPECT_FALSE(b.IsPressed());
  EXPECT_EQ(b.AssistancePush(3, 4), 1);
  EXPECT_EQ(work_days(), before + 2);

  CPushButton plain;
  ASSERT_TRUE(plain.Create("Plain", WS_VISIBLE, RECT{10, 50, 130, 80}, &host, 300));
  for (HWND other : {plain.m_hWnd, host.m_hWnd, static_cast<HWND>(nullptr)}) {
    EXPECT_FALSE(is_basic_button_window(other));
    EXPECT_FALSE(push_basic_button_window(other));
  }
  const HWND gone = b.m_hWnd;
  buttons.clear();
  EXPECT_FALSE(is_basic_button_window(gone));
  plain.DestroyWindow();
  CBasicButton::SetDropDownOpener(nullptr);
}

// The hover tips through the program's tooltips, with a clock the test moves.
class Button_tips : public Buttons {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Buttons::SetUp());
    tooltip_manager().close_all_tooltips();
    tooltip_manager().set_clock([this] { return tick; });
    tooltip_manager().set_opener([this](std::int32_t x, std::int32_t y, const std::string& text) {
      opened.push_back(text);
      at = {x, y};
      return Animation_job_ref{};
    });
  }
  void TearDown() override {
    tooltip_manager().close_all_tooltips();
    tooltip_manager().set_opener({});
    tooltip_manager().set_clock({});
    User_interface_settings::instance().set_button_tool_tips(true);
    Buttons::TearDown();
  }
  // The pointer rests over a client point of the button until its tip is due.
  void rest_over(CBasicButton& b, POINT p) {
    POINT screen = p;
    ::ClientToScreen(b.m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageA(b.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    tick += button_tooltip::delay_ms;
    tooltip_manager().show_due_tooltips();
  }
  std::uint32_t tick = 1000;
  std::vector<std::string> opened;
  POINT at{};
};

TEST_F(Button_tips, ARestingPointerShowsTheCaptionOrTheHintAndLeavingClosesIt) {
  Button_style with_icon;
  with_icon.image = 5;  // an icon button has its caption as its tip
  CBasicButton& b = make(button_kind::push, "", "self.Name = \"x\"", with_icon);
  settle();
  rest_over(b, {20, 15});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Press") << "without a hint the caption is the tip";
  EXPECT_TRUE(b.AskedToolTip());
  EXPECT_TRUE(tooltip_manager().is_shown(button_tooltip::id));
  POINT cursor{};
  ::GetCursorPos(&cursor);
  EXPECT_EQ(at.y, cursor.y + button_tooltip::below_cursor);

  // the pointer leaves: the tip goes
  ::SendMessageA(b.m_hWnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(b.AskedToolTip());
  EXPECT_EQ(tooltip_manager().count(), 0u);

  // a press closes it and asks nothing while pressed
  rest_over(b, {20, 15});
  ASSERT_EQ(opened.size(), 2u);
  ::SendMessageA(b.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
  EXPECT_EQ(tooltip_manager().count(), 0u);
  ::SendMessageA(b.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(21, 15));
  EXPECT_EQ(tooltip_manager().count(), 0u);
  ::SendMessageA(b.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(21, 15));
  ::SendMessageA(b.m_hWnd, WM_MOUSELEAVE, 0, 0);

  // a text button's tip is its hint expression's value, cut to 999 characters
  CBasicButton& hinted = make(button_kind::push, "", "", {}, RECT{10, 60, 130, 90});
  edit([&] {
    store->set_property(*store->GetQItem("Road"), "Name", kernel::Property_value(std::string(1200, 'h')));
  });
  hinted.SetHintExpression("self.Name");
  settle();
  hinted.OnSensorChanged();
  rest_over(hinted, {20, 15});
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2], std::string(button_tooltip::max_text, 'h'));

  // back over the first while the other's tip is up: the first's own text shows
  rest_over(b, {20, 15});
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3], "Press");
  EXPECT_FALSE(hinted.AskedToolTip() && b.AskedToolTip() && tooltip_manager().count() > 1);
  ::SendMessageA(b.m_hWnd, WM_MOUSELEAVE, 0, 0);
  ::SendMessageA(hinted.m_hWnd, WM_MOUSELEAVE, 0, 0);
}

TEST_F(Button_tips, NoTipWithTheSwitchOffOrTheStyleThatHasNone) {
  Button_style with_icon;
  with_icon.image = 5;
  CBasicButton& b = make(button_kind::push, "", "", with_icon);
  settle();
  User_interface_settings::instance().set_button_tool_tips(false);
  rest_over(b, {20, 15});
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(tooltip_manager().count(), 0u);
  ::SendMessageA(b.m_hWnd, WM_MOUSELEAVE, 0, 0);

  User_interface_settings::instance().set_button_tool_tips(true);
  CBasicButton& quiet = make(button_kind::push, "", "", {}, RECT{10, 60, 130, 90});
  settle();
  EXPECT_NE(quiet.GetStyleBits() & button_style::no_tool_tip, 0u) << "a text button's layout";
  rest_over(quiet, {20, 15});
  EXPECT_TRUE(opened.empty()) << "no hint and the style without a tip";
}

}  // namespace
