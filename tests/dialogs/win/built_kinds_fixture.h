// The builder over the sample's road in a window whose controls manager
// places the built controls, and button drop-downs of stored dialogs.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/pickers/close_queue.h"
#include "controls/pickers/win/basic_button.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/button_drop_down.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/vqprp/controls_manager.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace built_kinds_test {

using win_test::pump;

using dialog_test::Test_document;

// A dialog's client whose children its controls manager places.
class Managed_host : public CWnd, public iControls_manager_host {
public:
  CControlsManager manager;
  CControlsManager* GetControlMan() override { return &manager; }
};

// A test makes a control from a definition, passes it through bound() to give it sensors and data,
// then calls settle() before it looks at the result.
class Built_kinds : public dialog_test::Served_services {
protected:
  void before_services() override { install_control_window_ops(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "dialog",
                              WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    host.manager.SetClientSize(400, 300);
    // The manager reports edges while MoveWindow wants a size, hence the subtractions. An id the
    // builder has no window for is skipped.
    host.manager.SetPlacer([this](long id, int l, int t, int r, int b) {
      if (CWnd* w = builder.FindControlWindow(id)) ::MoveWindow(w->m_hWnd, l, t, r - l, b - t, TRUE);
    });
    // The document only borrows the interpreter and the store, so the base SetUp that provides
    // them has to run first.
    document.basic = &basic->interpreter();
    document.store = store.get();
    builder.SetParentWindow(&host);
    builder.SetDocument(&document);
  }
  void TearDown() override {
    // The controls go while their parent window still exists, and the services go last because the
    // document still points into them.
    builder.DestroyControls();
    if (host.m_hWnd) host.DestroyWindow();
    Served_services::TearDown();
  }
  // The rectangle holds edges, not a size: {10, 10, 130, 34} describes a control 120 wide and 24
  // high.
  static Control_definition definition(int kind, long id, RECT at) {
    Control_definition d;
    d.kind = kind;
    d.id = id;
    d.left = at.left;
    d.top = at.top;
    d.right = at.right;
    d.bottom = at.bottom;
    d.style = WS_VISIBLE;
    return d;
  }
  template <class T>
  T& bound(CFitDlgControl* made) {
    EXPECT_NE(made, nullptr);
    made->SetSensorController(&viz_sensor_controller);
    made->SetDataServer(road_item.get());
    auto* control = dynamic_cast<T*>(made);
    EXPECT_NE(control, nullptr);
    return *control;
  }
  // Looks the road up in the store on each call, so it sees what a button wrote. The fallback -1
  // differs from the 77 and 5 the stored buttons write.
  std::int32_t work_days() {
    return store->GetQItem("Road")->get_property_item("Calendar")->get_property_i32("WorkDays", -1);
  }
  // The idle pass comes first so that messages posted during it are pumped before this returns.
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  Managed_host host;
  Test_document document;
  // Declared after the host and the document it points to, so it is destroyed before them.
  Dialog_controls_builder builder;
};

// A button that drops down the stored dialog "Choices": a button in it
// writes the store and closes it confirmed; "Nested" drops down "Inner".
class Built_drop_down : public Built_kinds {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Built_kinds::SetUp());
    kernel::CDialogDef choices;
    choices.id = 500;
    choices.name = "Choices";
    choices.width = 220;
    choices.height = 90;
    choices.controls.push_back(stored_button(1, "self.Calendar.WorkDays = 77", "_ppCloseKind = 1"));
    // The tripled quotes leave one pair inside the Basic string, so the property's value is itself
    // an expression, the literal "Inner".
    choices.controls.push_back(
        stored_button(2, "", "_ppDropDownDialog = \"\"\"Inner\"\"\"\n_ppDropDownArrow = 1"));
    ASSERT_TRUE(store->ui_storage().put(choices));
    kernel::CDialogDef inner;
    inner.id = 501;
    inner.name = "Inner";
    inner.width = 120;
    inner.height = 60;
    // Writes 5 where the outer dialog writes 77, so work_days() tells which button ran.
    inner.controls.push_back(stored_button(1, "self.Calendar.WorkDays = 5", ""));
    ASSERT_TRUE(store->ui_storage().put(inner));
  }
  void TearDown() override {
    while (CButtonCmbDlg* open = CButtonCmbDlg::Top()) open->EndDropDown(false);
    // Flushed once no drop-down is open and before the base destroys the owning button.
    queue.Flush();
    Built_kinds::TearDown();
  }
  static kernel::CControlDef stored_button(std::int32_t id, const char* target, const char* code) {
    kernel::CControlDef c;
    c.id = id;
    c.kind = control_kind::push_button;
    c.x = 10;
    // Buttons stack by id: id 1 starts at 5 and id 2 at 35, which leaves a gap of 6 below a height
    // of 24.
    c.y = static_cast<std::int16_t>(5 + 30 * (id - 1));
    c.width = 100;
    c.height = 24;
    c.caption = "In";
    c.target_expression = target;
    c.presentation_code = code;
    return c;
  }
  CBasicButton& owner() {
    Control_definition d = definition(control_kind::push_button, 30, {10, 10, 130, 34});
    d.presentation_code = "_ppDropDownDialog = \"\"\"Choices\"\"\"\n_ppDropDownArrow = 1";
    return bound<CBasicButton>(builder.CreateControl(d));
  }
  static void click(CWnd& w, POINT at) {
    ::SendMessageA(w.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::SendMessageA(w.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(w.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  // Aims at the middle of the right part, where the drop-down arrow is; y 10 lies within the
  // owner's height of 24.
  static void click_strip(CBasicButton& b) {
    const RECT strip = b.GetPartRect(component_part::right);
    click(b, {(strip.left + strip.right) / 2, 10});
  }
  // Searches the drop-down's own builder, so the ids are those of the stored dialog, such as 1 and
  // 2, not the fixture's 30.
  static CBasicButton& inner_button(CButtonCmbDlg& d, long id) {
    return *dynamic_cast<CBasicButton*>(d.builder().FindControlWindow(id));
  }
  // A press the mouse hook reports at a screen point outside every drop-down.
  static LRESULT press_outside(CButtonCmbDlg& d) {
    return ::SendMessageA(d.m_hWnd, CButtonCmbDlg::hook_message, WM_LBUTTONDOWN, MAKELPARAM(380, 290));
  }

  CCloseQueue queue;
};

}  // namespace built_kinds_test
