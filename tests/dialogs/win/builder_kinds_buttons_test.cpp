// Buttons, group frames and draggable bars built from control definitions
// over the sample's road, under Wine with mouse messages: the button's
// presentation texts and click, the frame's caption following the store,
// a combo's list opened, chosen from with keys or by typing, and left with
// Escape, and a bar dragged moving the edges anchored to it or writing the
// store.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/pickers/win/basic_button.h"
#include "controls/pickers/win/combo_box_ctrl.h"
#include "controls/views/group_frame.h"
#include "dialogs/dp_sensor_manager.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/button_drop_down.h"
#include "dialogs/win/built_kinds_fixture.h"
#include "controls/pickers/close_queue.h"
#include "support/screen_input.h"
#include "support/test_store.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_splitter.h"
#include "platform/kernel/binding/fit_selection_server.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/vqprp/controls_manager.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"

namespace {

using built_kinds_test::Built_drop_down;
using built_kinds_test::Built_kinds;
using built_kinds_test::pump;
using built_kinds_test::Test_document;

TEST_F(Built_kinds, ButtonTakesItsPresentationTextsAndRunsItsTarget) {
  Control_definition d = definition(control_kind::check_box, 11, {10, 10, 150, 30});
  d.caption = "Fixed";
  d.presentation_code = "_ppCaptionStr = \"self.Name\"\n_ppPostEvalAction = \"self.Calendar.WorkDays = self.Calendar.WorkDays + 100\"";
  d.value_expression = "self.Calendar.WorkDays > 100";
  d.target_expression = "self.Calendar.WorkDays = 3 : self.Calendar.WorkDays = 4";
  auto& box = bound<CBasicButton>(builder.CreateControl(d));
  EXPECT_TRUE(builder.build_problems().empty()) << builder.build_problems().front();
  EXPECT_EQ(box.GetKind(), button_kind::check);
  EXPECT_EQ(box.GetLabelText(), "Ring road, sections 1 to 6");
  ::SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(work_days(), 103) << box.LastClickError();
  settle();
  ::RedrawWindow(box.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(box.GetChecked(), 1);
  ::SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(work_days(), 104);  // the checked part, then the post-action
}

// A spin (kind 52) built with no style of its own: its two halves are its
// arrow strips; a click on the first runs its target with UserInput -1, on
// the second with 1 (before, no click reached either half).
TEST_F(Built_kinds, ASpinWithoutAStyleRunsItsTargetFromEitherHalf) {
  for (const bool with_code : {false, true}) {
    SCOPED_TRACE(with_code ? "with presentation code" : "bare");
    Control_definition d = definition(control_kind::drop_down_button, with_code ? 13 : 12, {10, 40, 110, 62});
    d.caption = "Days";
    if (with_code) d.presentation_code = "_ppHintStr = \"\"\"More or fewer days\"\"\"";
    d.target_expression = "self.Calendar.WorkDays = self.Calendar.WorkDays + UserInput";
    auto& spin = bound<CBasicButton>(builder.CreateControl(d));
    EXPECT_EQ(spin.GetKind(), button_kind::spin);
    const std::int32_t before = work_days();
    RECT r{};
    ::GetClientRect(spin.m_hWnd, &r);
    const auto click = [&](int y) {
      ::SendMessageA(spin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, y));
      ::SendMessageA(spin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, y));
    };
    click(r.bottom / 4);
    EXPECT_EQ(work_days(), before - 1) << spin.LastClickError();
    click(r.bottom * 3 / 4);
    click(r.bottom * 3 / 4);
    EXPECT_EQ(work_days(), before + 1) << spin.LastClickError();
  }
}

TEST_F(Built_kinds, GroupFrameCaptionFollowsItsExpression) {
  Control_definition d = definition(control_kind::group_frame, 12, {10, 40, 300, 200});
  d.caption = "Fixed";
  d.value_expression = "  self.Name & \" details\"  ";
  d.flags = definition_flags::line_frame;
  auto& frame = bound<CVQGroupFrameCtrl>(builder.CreateControl(d));
  EXPECT_TRUE(frame.IsLineStyle());
  kernel::qItem* road = store->GetQItem("Road");
  EXPECT_EQ(frame.CaptionText(), "Ring road, sections 1 to 6 details ");
  edit([&] { store->set_property(*road, "Name", kernel::Property_value(std::string("Bypass"))); });
  settle();
  EXPECT_EQ(frame.CaptionText(), "Bypass details ");
  // a blank expression keeps the fixed caption
  Control_definition fixed = definition(control_kind::group_frame, 13, {10, 210, 300, 280});
  fixed.caption = "Fixed";
  fixed.value_expression = "   ";
  auto& plain = bound<CVQGroupFrameCtrl>(builder.CreateControl(fixed));
  EXPECT_EQ(plain.CaptionText(), "Fixed");
}

TEST_F(Built_kinds, DraggedBarMovesTheEdgesAnchoredToIt) {
  // a list left of a pixel bar at x = 100 and a view right of it
  Control_definition bar_def = definition(control_kind::vertical_splitter, 9, {98, 0, 102, 300});
  bar_def.flags = definition_flags::splitter_exists | 0x80;
  auto& bar = bound<CDynSplitterCtrl>(builder.CreateControl(bar_def));
  ASSERT_TRUE(bar.m_hWnd);
  Control_definition list = definition(control_kind::group_frame, 1, {10, 10, 92, 290});
  Control_definition view = definition(control_kind::group_frame, 2, {108, 10, 390, 290});
  ASSERT_NE(builder.CreateControl(list), nullptr);
  ASSERT_NE(builder.CreateControl(view), nullptr);
  SRPCtrlInfo r;
  r.id = 9;
  r.edges = {SRPEdge{0, 0, 0}, SRPEdge{0, 98, 0}, SRPEdge{100, 0, 0}, SRPEdge{0, 102, 0}};
  host.manager.AddRelPosCtrl(r);
  r.id = 1;
  r.edges = {SRPEdge{0, 10, 0}, SRPEdge{0, 10, 0}, SRPEdge{100, -10, 0}, SRPEdge{0, 92, 9}};
  host.manager.AddRelPosCtrl(r);
  r.id = 2;
  r.edges = {SRPEdge{0, 10, 0}, SRPEdge{0, 108, 9}, SRPEdge{100, -10, 0}, SRPEdge{100, -10, 0}};
  host.manager.AddRelPosCtrl(r);
  EXPECT_EQ(bar.GetPosition(), 98);
  // the drag, as the mouse sends it to the captured bar
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 100));
  EXPECT_TRUE(bar.IsDragging());
  for (int x : {50, 150})  // bar-relative: to 148 and 248 in the dialog
    ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 100));
  POINT at{0, 0};
  ::MapWindowPoints(bar.m_hWnd, host.m_hWnd, &at, 1);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 100));
  EXPECT_FALSE(bar.IsDragging());
  const auto rect_of = [&](long id) {
    RECT rc{};
    ::GetWindowRect(builder.FindControlWindow(id)->m_hWnd, &rc);
    ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  };
  const RECT moved = rect_of(9), left = rect_of(1), right = rect_of(2);
  EXPECT_GT(moved.left, 150);
  EXPECT_EQ(moved.left - left.right, 6);  // the distances first laid out
  EXPECT_EQ(right.left - moved.left, 10);
  EXPECT_EQ(left.left, 10);
  EXPECT_EQ(right.right, 390);
  // dragged beyond the right edge, the bar stops at it
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 100));
  ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(900, 100));
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(900, 100));
  EXPECT_EQ(bar.GetPosition(), 400);
}

TEST_F(Built_kinds, BarWithATargetWritesTheStoreAndFollowsItsExpression) {
  Control_definition d = definition(control_kind::horizontal_splitter, 9, {0, 148, 400, 152});
  d.flags = definition_flags::splitter_exists;  // a percentage of the height
  d.value_expression = "self.Calendar.WorkDays";
  d.target_expression = "self.Calendar.WorkDays";
  auto& bar = bound<CDynSplitterCtrl>(builder.CreateControl(d));
  SRPCtrlInfo r;
  r.id = 9;
  r.edges = {SRPEdge{50, -2, 0}, SRPEdge{0, 0, 0}, SRPEdge{50, 2, 0}, SRPEdge{100, 0, 0}};
  host.manager.AddRelPosCtrl(r);
  builder.InitializeControls();
  settle();
  EXPECT_EQ(bar.GetPosition(), 31);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1));
  POINT in_bar{10, 0};
  ::MapWindowPoints(host.m_hWnd, bar.m_hWnd, &in_bar, 1);
  ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 75 + in_bar.y));  // y = 75: 25 %
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 75 + in_bar.y));
  EXPECT_EQ(work_days(), 25) << bar.LastError();
  settle();
  SRPCtrlInfo now;
  ASSERT_TRUE(host.manager.GetRelCtrlInfo(9, now));
  EXPECT_EQ(now.edges[rel_edge::top].percent, 25);
}

class Built_combo : public Built_kinds {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Built_kinds::SetUp());
    builder.SetSheetServices(&services);
    activity = CEntityDocItem::CreateItemCommunicator(*store, *store->GetQItem("A11"));
  }
  void TearDown() override {
    builder.DestroyControls();
    activity = nullptr;
    Built_kinds::TearDown();
  }
  Combo_box_ctrl& location_combo(const char* code = "") {
    Control_definition d = definition(control_kind::combo_box, 21, {10, 10, 210, 32});
    d.value_expression = "self.Location";
    d.presentation_code = code;
    CFitDlgControl* made = builder.CreateControl(d);
    EXPECT_NE(made, nullptr);
    made->SetSensorController(&viz_sensor_controller);
    made->SetDataServer(activity.get());
    return *dynamic_cast<Combo_box_ctrl*>(made);
  }
  std::string location() {
    kernel::qItem* l = store->GetQItem("A11")->get_property_item("Location");
    return l ? l->get_property_str("Name") : std::string("<none>");
  }
  // Keys the list takes once it runs, posted before it opens.
  static void post_keys(HWND to, std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) ::PostMessageA(to, WM_KEYDOWN, k, 0);
  }

  counted_ptr<CEntityDocItem> activity;
};

TEST_F(Built_combo, ListOpensUnderTheComboAndTheChoiceGoesToTheStore) {
  Combo_box_ctrl& combo = location_combo();
  settle();
  EXPECT_EQ(combo.DisplayText(), store->GetQItem("L1")->GetDisplayText());
  // a click opens the list at the current location; Down and Enter take the next
  post_keys(combo.m_hWnd, {VK_DOWN, VK_RETURN});
  ::SendMessageA(combo.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 10));
  EXPECT_TRUE(combo.LastError().empty()) << combo.LastError();
  EXPECT_EQ(location(), "Section 2");
  EXPECT_FALSE(combo.is_list_open());
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  settle();
  EXPECT_EQ(combo.DisplayText(), store->GetQItem("L2")->GetDisplayText());
  // Escape leaves the store as it was
  post_keys(combo.m_hWnd, {VK_DOWN, VK_DOWN, VK_ESCAPE});
  ::SetFocus(combo.m_hWnd);
  ::SendMessageA(combo.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(location(), "Section 2");
}

// A store item as the value shows the icon its type gives (a picture of the
// project) before the text; an icon number that names no picture draws
// nothing there, and a reference that names no item shows neither icon nor
// text (it used to throw out of the sensor's change).
TEST_F(Built_combo, AnItemValueShowsTheIconItsTypeGives) {
  kernel::qType* type = store->GetEntityType("Location");
  ASSERT_NE(type, nullptr);
  type->SetIconExpression("IIf(self.Name = \"Section 1\", 1, 99)");
  Project_pictures pictures;
  const Cell_bitmap* picture = pictures.find(*store, 1);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(pictures.find(*store, 99), nullptr);
  Combo_box_ctrl& combo = location_combo();
  settle();
  ASSERT_EQ(location(), "Section 1");
  const auto set_location = [&](kernel::Item_id id) {
    edit([&] { store->set_property(*store->GetQItem("A11"), "Location", kernel::Property_value(id)); });
    settle();
  };
  const auto painted = [&] {
    ::InvalidateRect(combo.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(combo.m_hWnd);
    return pixel_test::screen_pixels(combo.m_hWnd);
  };
  // the icon's place: 16 x 16 from (3, 1) of the field; opaque pixels as the picture has them
  const auto icon_pixels_matching = [&](const Memory_dc& screen) {
    int opaque = 0, same = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * picture->width + x);
        if (!picture->premultiplied.empty() && (picture->premultiplied[at] >> 24) != 0xFF) continue;
        const std::uint32_t p = picture->pixels[at];
        ++opaque;
        same += screen.pixel(3 + x, 1 + y) == RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
      }
    return std::pair{opaque, same};
  };
  ASSERT_EQ(picture->width, 16);
  EXPECT_TRUE(combo.windowless().HasIcon());
  const auto [opaque, same] = icon_pixels_matching(*painted());
  ASSERT_GT(opaque, 10);
  EXPECT_EQ(same, opaque);
  // another location: number 99 names no picture, the place stays the field's white
  set_location(store->GetQItem("L2")->GetId());
  EXPECT_EQ(combo.DisplayText(), store->GetQItem("L2")->GetDisplayText());
  EXPECT_TRUE(combo.windowless().HasIcon());
  const std::unique_ptr<Memory_dc> none = painted();
  EXPECT_EQ(pixel_test::count(*none, {3, 1, 19, 17}, RGB(255, 255, 255)), 16 * 16);
  // no location: no icon
  set_location(kernel::Item_id{});
  ASSERT_EQ(location(), "<none>");
  EXPECT_FALSE(combo.windowless().HasIcon());
  EXPECT_EQ(combo.DisplayText(), "");
  // back to the first: its icon again
  set_location(store->GetQItem("L1")->GetId());
  EXPECT_EQ(icon_pixels_matching(*painted()).second, opaque);
}

TEST_F(Built_combo, TypingChoosesTheElementItBegins) {
  Combo_box_ctrl& combo = location_combo();
  settle();
  ::SetFocus(combo.m_hWnd);
  for (char c : std::string("ection 5")) ::PostMessageA(combo.m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 0);
  post_keys(combo.m_hWnd, {VK_RETURN});
  ::SendMessageA(combo.m_hWnd, WM_CHAR, 'S', 0);  // the first character opens the list
  EXPECT_EQ(location(), "Section 5") << combo.LastError();
}

TEST_F(Built_combo, ASelectActionRunsWithChoiceAndTarget) {
  Combo_box_ctrl& combo =
      location_combo("_ppSelectAction = \"Target.Name = choice.Name & \"\" chosen\"\"\"\n_ppAllowNone = 2");
  settle();
  post_keys(combo.m_hWnd, {VK_END, VK_RETURN});
  ::SendMessageA(combo.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(store->GetQItem("A11")->get_property_str("Name"), "Section 6 chosen") << combo.LastError();
  EXPECT_EQ(location(), "Section 1");  // the select action alone ran
}

TEST_F(Built_combo, ListsThatCannotOpenAndWritesThatFailSayWhyAndChangeNothing) {
  // a value that is no reference, without a collection: no list
  Control_definition d = definition(control_kind::combo_box, 22, {10, 40, 210, 62});
  d.value_expression = "self.Name";
  CFitDlgControl* made = builder.CreateControl(d);
  ASSERT_NE(made, nullptr);
  made->SetSensorController(&viz_sensor_controller);
  made->SetDataServer(activity.get());
  auto& text_combo = *dynamic_cast<Combo_box_ctrl*>(made);
  EXPECT_FALSE(text_combo.OpenList({}));
  EXPECT_FALSE(text_combo.LastError().empty());
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  // a select action that fails: the store keeps its value and the combo says why
  Combo_box_ctrl& failing = location_combo("_ppSelectAction = \"Target.Name = \"\"x\"\" : Target.Duration = 1 / 0\"");
  settle();
  const std::string before = kernel_test::snapshot(*store);
  post_keys(failing.m_hWnd, {VK_DOWN, VK_RETURN});
  EXPECT_FALSE(failing.OpenList({}));
  EXPECT_NE(failing.LastError().find("Division by zero"), std::string::npos) << failing.LastError();
  EXPECT_EQ(kernel_test::snapshot(*store), before);  // the name it wrote first is taken back
}

// The element whose key equals the value is where the list starts: Down
// and Enter take the one after it. Without a key entry in the columns
// source, or when no key matches, no element is focused and Down goes to
// the first.
TEST_F(Built_combo, TheListStartsAtTheElementWhoseKeyIsTheValue) {
  const struct {
    const char* columns;
    const char* taken;
  } cases[] = {
      {"Name; [key] self.From", "Section 3"},  // A11's LocationTo is 600, L2's From
      {"Name; [key]", "Section 1"},            // the value expression on each element: no Location has one
      {"Name", "Section 1"},
  };
  long id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    Control_definition d = definition(control_kind::combo_box, id++, {10, 10, 210, 32});
    d.value_expression = "self.LocationTo";
    d.presentation_code = std::string("_ppCollection = \"self.Location.Project.Locations\"\n"
                                      "_ppSelectAction = \"Target.Location = choice\"\n_ppAllowNone = 2\n"
                                      "_ppComboColumnsSource = \"") + c.columns + "\"";
    CFitDlgControl* made = builder.CreateControl(d);
    ASSERT_NE(made, nullptr);
    made->SetSensorController(&viz_sensor_controller);
    made->SetDataServer(activity.get());
    auto& combo = *dynamic_cast<Combo_box_ctrl*>(made);
    settle();
    EXPECT_EQ(combo.ShownText(), "600");
    ::SetFocus(combo.m_hWnd);
    post_keys(combo.m_hWnd, {VK_DOWN, VK_RETURN});
    ::SendMessageA(combo.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(location(), c.taken) << combo.LastError();
  }
}

// An editable combo (kind 7) edits its text in place: the first character
// starts the editor, Enter runs the new-data action with UserInput set to
// the text, Escape and an unchanged text run nothing.
TEST_F(Built_combo, AnEditableComboRunsItsNewDataActionWithTheTypedText) {
  Control_definition d = definition(control_kind::combo_box, 23, {10, 10, 210, 32});
  d.value_expression = "self.Code";
  d.presentation_code = "_ppType = 7\n_ppNewDataAction = \"self.Code = UserInput & \"\"!\"\"\"";
  CFitDlgControl* made = builder.CreateControl(d);
  ASSERT_NE(made, nullptr);
  made->SetSensorController(&viz_sensor_controller);
  made->SetDataServer(activity.get());
  auto& combo = *dynamic_cast<Combo_box_ctrl*>(made);
  settle();
  EXPECT_EQ(combo.ShownText(), "Clear-1");
  // The editor runs its own message loop over the combo's messages: the rest
  // of the text, a probe and the end key wait in the queue for it.
  static std::string seen_text;
  static bool seen_editing = false;
  static Combo_box_ctrl* probed = nullptr;
  probed = &combo;
  HWND probe = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  ::SetWindowLongPtrA(probe, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_APP) return ::DefWindowProcA(w, m, wp, lp);
    Ascii_editor_tool* tool = probed->in_place_editor();
    seen_editing = tool && ::GetFocus() == probed->m_hWnd;
    seen_text = tool ? tool->editor().get_text_bytes() : std::string();
    return 0;
  }));
  const auto type = [&](const std::string& text, WPARAM end_key) {
    ::SetFocus(combo.m_hWnd);
    seen_text.clear();
    seen_editing = false;
    for (char ch : text.substr(1)) ::PostMessageA(combo.m_hWnd, WM_CHAR, static_cast<unsigned char>(ch), 0);
    ::PostMessageA(probe, WM_APP, 0, 0);
    ::PostMessageA(combo.m_hWnd, WM_KEYDOWN, end_key, 0);
    ::SendMessageA(combo.m_hWnd, WM_CHAR, static_cast<unsigned char>(text[0]), 0);
    EXPECT_TRUE(seen_editing);
    EXPECT_EQ(seen_text, text);
    EXPECT_EQ(combo.in_place_editor(), nullptr);
  };
  type("Xy'z\"", VK_ESCAPE);
  EXPECT_EQ(store->GetQItem("A11")->get_property_str("Code"), "Clear-1");
  type("Xy'z\"", VK_RETURN);
  EXPECT_EQ(store->GetQItem("A11")->get_property_str("Code"), "Xy'z\"!") << combo.LastError();
  settle();
  EXPECT_EQ(combo.ShownText(), "Xy'z\"!");
  EXPECT_EQ(::GetFocus(), combo.m_hWnd);
  // the same text again: nothing runs
  type("Xy'z\"!", VK_RETURN);
  EXPECT_EQ(store->GetQItem("A11")->get_property_str("Code"), "Xy'z\"!");
  // Tab ends the edit too and keeps the text
  type("T1", VK_TAB);
  EXPECT_EQ(store->GetQItem("A11")->get_property_str("Code"), "T1!") << combo.LastError();
  ::DestroyWindow(probe);
}

// The context menu's one command opens the list searching from nothing;
// Tab and Shift+Tab leave the combo for its neighbours.
TEST_F(Built_combo, IncrementalSearchCommandAndTab) {
  Combo_box_ctrl& combo = location_combo();
  Control_definition d = definition(control_kind::combo_box, 24, {10, 40, 210, 62});
  d.value_expression = "self.Location";
  d.style |= WS_TABSTOP;
  CFitDlgControl* other = builder.CreateControl(d);
  ASSERT_NE(other, nullptr);
  settle();
  for (char c : std::string("Section 4")) ::PostMessageA(combo.m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 0);
  post_keys(combo.m_hWnd, {VK_RETURN});
  ::SendMessageA(combo.m_hWnd, WM_COMMAND, Combo_box_ctrl::incremental_search_command, 0);
  EXPECT_EQ(location(), "Section 4") << combo.LastError();
  auto* second = dynamic_cast<Combo_box_ctrl*>(other);
  ::SetFocus(combo.m_hWnd);
  ::SendMessageA(combo.m_hWnd, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(::GetFocus(), second->m_hWnd);
}

// Every kind of this file from a definition that gives nothing but its kind:
// a window or a clear refusal, never a crash.
TEST_F(Built_kinds, BareDefinitionsMakeWorkingControlsOrNone) {
  long id = 40;
  for (int kind : {control_kind::check_box, control_kind::radio_button, control_kind::push_button,
                   control_kind::drop_down_button, control_kind::combo_box, control_kind::group_frame,
                   control_kind::vertical_splitter, control_kind::horizontal_splitter}) {
    SCOPED_TRACE(kind);
    Control_definition d = definition(kind, ++id, {0, 0, 0, 0});
    CFitDlgControl* made = builder.CreateControl(d);
    if (kind == control_kind::vertical_splitter || kind == control_kind::horizontal_splitter) {
      EXPECT_EQ(made, nullptr);  // a bar is made only with its flag
      continue;
    }
    ASSERT_NE(made, nullptr);
    CWnd* window = builder.FindControlWindow(id);
    ASSERT_TRUE(window && window->m_hWnd);
    ::SendMessageA(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageA(window->m_hWnd, WM_LBUTTONUP, 0, 0);
    ::SendMessageA(window->m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    ::RedrawWindow(window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  }
  EXPECT_EQ(work_days(), 31);
}


TEST_F(Built_drop_down, ArrowOpensTheDialogUnderTheButtonAndAButtonInItClosesItThroughTheQueue) {
  CBasicButton& b = owner();
  click_strip(b);
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  CButtonCmbDlg* open = CButtonCmbDlg::Top();
  RECT below{}, button{};
  ::GetWindowRect(open->m_hWnd, &below);
  ::GetWindowRect(b.m_hWnd, &button);
  EXPECT_EQ(below.top, button.bottom + 1);
  EXPECT_EQ(b.GetLatchedParts(), component_part::right);
  click_strip(b);  // open already: no second one
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  // the button inside writes the store and closes the drop-down as confirmed
  click(inner_button(*open, 1), {20, 10});
  EXPECT_EQ(work_days(), 77);
  EXPECT_TRUE(open->IsQueued());
  EXPECT_FALSE(::IsWindowVisible(open->m_hWnd));
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  EXPECT_EQ(b.GetLatchedParts(), 0);
  EXPECT_EQ(queue.GetCount(), 1u);
  CButtonCmbDlg::Close(*open, true);  // queued once only
  EXPECT_EQ(queue.GetCount(), 1u);
  queue.Flush();  // Basic is idle: it ends
  EXPECT_EQ(queue.GetCount(), 0u);
  EXPECT_EQ(::FindWindowA(CButtonCmbDlg::window_class, nullptr), nullptr);
}

TEST_F(Built_drop_down, EnterAndEscapeEndItAtOnce) {
  CBasicButton& b = owner();
  for (const WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    click_strip(b);
    ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
    ::SendMessageA(CButtonCmbDlg::Top()->m_hWnd, WM_KEYDOWN, key, 0);
    EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
    EXPECT_EQ(queue.GetCount(), 0u);  // no queue
    EXPECT_EQ(::FindWindowA(CButtonCmbDlg::window_class, nullptr), nullptr);
    EXPECT_EQ(b.GetLatchedParts(), 0);
  }
}

TEST_F(Built_drop_down, TheFocusGoesBackWhenItEndsByItsKeysAndStaysWhereAClickPutItElse) {
  CBasicButton& b = owner();
  // a window of the host holds the focus when the drop-down opens
  CWnd field, other;
  ASSERT_TRUE(field.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, RECT{200, 10, 300, 30}, &host, 77));
  ASSERT_TRUE(other.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, RECT{200, 40, 300, 60}, &host, 78));
  // a tab-stop button takes the focus with the press that opens it
  const HWND opener = (b.GetStyleBits() & button_style::tab_stop) ? b.m_hWnd : field.m_hWnd;
  for (const WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    ::SetFocus(field.m_hWnd);
    click_strip(b);
    ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
    EXPECT_TRUE(::IsChild(CButtonCmbDlg::Top()->m_hWnd, ::GetFocus()) || ::GetFocus() == CButtonCmbDlg::Top()->m_hWnd)
        << "the drop-down has it while open";
    ::SendMessageA(CButtonCmbDlg::Top()->m_hWnd, WM_KEYDOWN, key, 0);
    EXPECT_EQ(::GetFocus(), opener) << "given back";
  }
  // closed by a press elsewhere: the focus stays where the press put it
  ::SetFocus(field.m_hWnd);
  click_strip(b);
  CButtonCmbDlg* open = CButtonCmbDlg::Top();
  ASSERT_NE(open, nullptr);
  ::SetFocus(other.m_hWnd);
  EXPECT_EQ(press_outside(*open), 1);
  queue.Flush();
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  EXPECT_EQ(::GetFocus(), other.m_hWnd);
  other.DestroyWindow();
  field.DestroyWindow();
}

TEST_F(Built_drop_down, ItsItemExpressionGivesTheItemItsControlsShowAndWrite) {
  // "Week" shows and writes the item the button's item expression names: the road's calendar
  kernel::CDialogDef week;
  week.id = 502;
  week.name = "Week";
  week.width = 220;
  week.height = 60;
  week.controls.push_back(stored_button(1, "self.WorkDays = 4", "_ppCloseKind = 1"));
  ASSERT_TRUE(store->ui_storage().put(week));
  Control_definition d = definition(control_kind::push_button, 31, {10, 10, 130, 34});
  d.presentation_code =
      "_ppDropDownDialog = \"\"\"Week\"\"\"\n_ppDropDownArrow = 1\n_ppDropDownItems = \"self.Calendar\"";
  CBasicButton& b = bound<CBasicButton>(builder.CreateControl(d));
  click_strip(b);
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  CButtonCmbDlg* open = CButtonCmbDlg::Top();
  kernel::qItem* calendar = store->GetQItem("Road")->get_property_item("Calendar");
  ASSERT_NE(b.GetDropDownServer(), nullptr);
  EXPECT_NE(b.GetDropDownServer(), static_cast<CFitServer*>(&b));
  EXPECT_EQ(b.GetDropDownServer()->GetDocItem(), calendar);
  click(inner_button(*open, 1), {20, 10});
  EXPECT_EQ(work_days(), 4) << inner_button(*open, 1).LastClickError();
  queue.Flush();

  // an item expression that names no item opens nothing
  Control_definition none = definition(control_kind::push_button, 32, {10, 40, 130, 64});
  none.presentation_code =
      "_ppDropDownDialog = \"\"\"Week\"\"\"\n_ppDropDownArrow = 1\n_ppDropDownItems = \"self.Calendar.WorkDays\"";
  CBasicButton& nothing = bound<CBasicButton>(builder.CreateControl(none));
  click_strip(nothing);
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  EXPECT_EQ(nothing.GetLatchedParts(), 0) << "the strip does not stay pressed";
}

TEST_F(Built_drop_down, AnOutsidePressClosesTheTopmostAndTheOneBeneathStaysTop) {
  CBasicButton& b = owner();
  click_strip(b);
  CButtonCmbDlg* first = CButtonCmbDlg::Top();
  ASSERT_NE(first, nullptr);
  click_strip(inner_button(*first, 2));
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 2u);
  CButtonCmbDlg* second = CButtonCmbDlg::Top();
  ASSERT_NE(second, first);
  EXPECT_EQ(press_outside(*first), 0);  // only the topmost answers the hook
  EXPECT_EQ(press_outside(*second), 1);
  EXPECT_EQ(CButtonCmbDlg::Top(), first);
  EXPECT_TRUE(second->IsQueued());
  // the one beneath closed while another is on top leaves the stack whole
  click_strip(inner_button(*first, 2));
  CButtonCmbDlg* third = CButtonCmbDlg::Top();
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 2u);
  CButtonCmbDlg::Close(*first, false);
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  EXPECT_EQ(CButtonCmbDlg::Top(), third);
  queue.Flush();  // the first ends, and the one it owns goes with it: nothing dead stays open
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  EXPECT_EQ(::FindWindowA(CButtonCmbDlg::window_class, nullptr), nullptr);
}

TEST_F(Built_drop_down, ARealClickOutsideReachesItThroughTheMouseHook) {
  CBasicButton& b = owner();
  click_strip(b);
  CButtonCmbDlg* open = CButtonCmbDlg::Top();
  ASSERT_NE(open, nullptr);
  POINT outside{380, 290};
  ::ClientToScreen(host.m_hWnd, &outside);
  kavra_test::click_screen(outside);
  const DWORD until = ::GetTickCount() + 5000;
  while (!open->IsQueued() && ::GetTickCount() < until) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    pump();
  }
  EXPECT_TRUE(open->IsQueued());
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
}


}  // namespace

namespace {

// The window rows of a sheet that show an activity, in order.
std::vector<int> item_rows(Spreadsheet_control& c) {
  std::vector<int> rows;
  Data_set_spreadsheet_presenter_with_sensors* p = c.frame().table().presenter();
  for (int r = 0; p && r < p->visible_rows(); ++r)
    if (!p->row(r).item.is_group_entry() && p->row(r).item.item) rows.push_back(r);
  return rows;
}

void click_row(Spreadsheet_control& c, int row, WPARAM keys) {
  const Vu_rect r = c.frame().cell_client_rect(1, row);
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::SendMessageA(c.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
  ::SendMessageA(c.m_hWnd, WM_LBUTTONUP, keys, at);
  pump();
}

}  // namespace

// The sample's selection dialog: two activities chosen with a click and a
// Ctrl+click; the button that follows the sheet sees a selection of both, and
// its drop-down holds the location of each, in selection order.
TEST_F(Built_drop_down, TheSamplesSelectionButtonDropsDownTheLocationOfEachSelectedActivity) {
  const kernel::CDialogDef* sample = store->ui_storage().GetDialogDef("ActivitySelection");
  ASSERT_TRUE(sample);
  ASSERT_TRUE(store->ui_storage().GetDialogDef("SelectionLocations"));
  kernel::CDialogDef dialog = *sample;
  builder.SetSheetServices(&services);
  builder.SetOwnerServer(road_item.get());
  ASSERT_TRUE(builder.CreateControls(dialog));
  EXPECT_TRUE(builder.build_problems().empty());
  builder.NotifyControlsCreated();
  pump();
  auto* sheet = dynamic_cast<Spreadsheet_control*>(builder.FindControlWindow(6951));
  auto* button = dynamic_cast<CBasicButton*>(builder.FindControlWindow(6952));
  ASSERT_TRUE(sheet && button);
  const std::vector<int> rows = item_rows(*sheet);
  ASSERT_GE(rows.size(), 3u);
  Data_set_spreadsheet_presenter_with_sensors* p = sheet->frame().table().presenter();
  kernel::qItem* first = p->row(rows[2]).item.item;
  kernel::qItem* second = p->row(rows[0]).item.item;
  click_row(*sheet, rows[2], 0);
  EXPECT_TRUE(button->SelectionItems().empty()) << "one item is no selection";
  EXPECT_FALSE(button->IsDisabled()) << "the button follows the sheet's new server";
  click_row(*sheet, rows[0], MK_CONTROL);
  ASSERT_EQ(button->SelectionItems(), (std::vector<kernel::qItem*>{first, second}));

  click_strip(*button);
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  CFitServer* server = button->GetDropDownServer();
  ASSERT_NE(dynamic_cast<Fit_selection_server*>(server), nullptr);
  CFitClient* source = nullptr;
  EXPECT_EQ(server->get_data_server(source), 2);
  EXPECT_EQ(source, server);
  ASSERT_EQ(server->data_server_count(), 2u);
  EXPECT_EQ(server->GetServer(1)->GetDocItem(), first->get_property_item("Location"));
  EXPECT_EQ(server->GetServer(2)->GetDocItem(), second->get_property_item("Location"));
  // its OK closes it confirmed
  click(inner_button(*CButtonCmbDlg::Top(), 6962), {20, 10});
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
  queue.Flush();
  // back to one activity: the drop-down holds its location alone
  click_row(*sheet, rows[1], 0);
  click_strip(*button);
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  ASSERT_NE(button->GetDropDownServer(), nullptr);
  EXPECT_EQ(button->GetDropDownServer()->GetDocItem(), p->row(rows[1]).item.item->get_property_item("Location"));
  ::SendMessageA(CButtonCmbDlg::Top()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(CButtonCmbDlg::OpenCount(), 0u);
}

// With the document's ports, an item expression that gives a collection drops
// down over the collection: the road's data, its locations as the servers of
// a selection that the drop-down's controls see.
TEST_F(Built_drop_down, AnItemExpressionGivingACollectionDropsDownOverTheDocumentsPortOnIt) {
  CDPSensorManager ports(viz_sensor_controller);
  viz_sensor_controller.set_collection_sensor_manager(&ports);
  struct Reset {
    ~Reset() { viz_sensor_controller.set_collection_sensor_manager(nullptr); }
  } reset;
  Control_definition d = definition(control_kind::push_button, 33, {10, 10, 130, 34});
  d.presentation_code =
      "_ppDropDownDialog = \"\"\"Choices\"\"\"\n_ppDropDownArrow = 1\n_ppDropDownItems = \"self.Locations\"";
  CBasicButton& b = bound<CBasicButton>(builder.CreateControl(d));
  click_strip(b);
  ASSERT_EQ(CButtonCmbDlg::OpenCount(), 1u);
  kernel::qItem* road = store->GetQItem("Road");
  const kernel::qCollection* locations = road->get_collection("Locations");
  ASSERT_GE(locations->GetItemsNo(), 2);
  CFitServer* server = b.GetDropDownServer();
  ASSERT_NE(dynamic_cast<CEntityDocItem*>(server), nullptr);
  EXPECT_EQ(server->GetDocItem(), road);
  std::vector<kernel::qItem*> expected;
  for (std::int32_t i = 0; i < locations->GetItemsNo(); ++i) expected.push_back(locations->GetItemAtPos(i));
  EXPECT_EQ(inner_button(*CButtonCmbDlg::Top(), 2).SelectionItems(), expected);
  // its controls act on the road: the first writes the calendar and closes it
  click(inner_button(*CButtonCmbDlg::Top(), 1), {20, 10});
  EXPECT_EQ(work_days(), 77);
  queue.Flush();
}
