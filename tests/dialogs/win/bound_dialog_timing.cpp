// Times a dialog of 200 bound statics and edit boxes under Wine: building
// and painting it, then one store change that five of them read, with the
// count of controls that repaint. Run by hand; prints its figures.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/edit/win/static_control.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// Counts the paint messages its window gets.
struct Painted {
  WNDPROC old = nullptr;
  int paints = 0;
};
// Each record has its own allocation, because the windows hold raw pointers to them and a growing
// vector would move records stored by value.
std::vector<std::unique_ptr<Painted>> g_painted;

LRESULT CALLBACK count_paint(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The record is used without a null check, so the property must be set on a window before this
  // procedure is installed.
  auto* p = reinterpret_cast<Painted*>(::GetPropA(hwnd, "kavra.timing"));
  if (msg == WM_PAINT) ++p->paints;
  return ::CallWindowProcA(p->old, hwnd, msg, wp, lp);
}

class Bound_dialog : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000,
                               800, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    parent.Attach(h);
    pump();
  }
  void TearDown() override {
    // The builder goes first, while the parent window of its controls still exists.
    builder.reset();
    // Detach comes before DestroyWindow so that parent no longer holds the handle. It gives null
    // when setup stopped before attaching, and then there is nothing to destroy.
    if (HWND h = parent.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  CWnd parent;
  std::unique_ptr<Dialog_controls_builder> builder;
};

// Five controls read the name; the others the dates and the code.
kernel::CDialogDef generated_dialog(int count) {
  static const char* const others[] = {"self.Start", "self.Finish", "self.Code"};
  kernel::CDialogDef dialog;
  dialog.id = 1;
  dialog.name = "timing";
  for (int i = 0; i < count; ++i) {
    kernel::CControlDef d;
    d.id = 100 + i;
    d.kind = static_cast<std::int16_t>(i % 2 ? control_kind::edit_box : control_kind::static_text);
    // Four columns of fifty rows. Control 199 ends at 954 across and 753 down, inside the 1000 by
    // 800 window, so the controls do not lie outside it or over each other.
    d.x = static_cast<std::int16_t>(4 + (i % 4) * 240);
    d.y = static_cast<std::int16_t>(4 + (i / 4) * 15);
    d.width = 230;
    d.height = 14;
    // For 200 controls this picks 0, 40, 80, 120 and 160. All are even, so the five readers of the
    // name are statics and no edit box should repaint.
    d.value_expression = i % 40 == 0 ? "self.Name" : others[i % 3];
    dialog.controls.push_back(d);
  }
  return dialog;
}

TEST_F(Bound_dialog, OpensPaintsAndRepaintsWhatAChangeConcerns) {
  constexpr int count = 200;
  const kernel::CDialogDef dialog = generated_dialog(count);

  // the window system's own part: as many plain child windows, made and gone
  const auto plain = clock_type::now();
  std::vector<HWND> plain_windows;
  for (int i = 0; i < count; ++i)
    plain_windows.push_back(::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 4, 4 + i, 100, 14, parent.m_hWnd,
                                              nullptr, ::GetModuleHandleA(nullptr), nullptr));
  // Read before the windows are destroyed, so the figure covers only making them.
  const double plain_ms = ms_since(plain);
  for (HWND w : plain_windows) ::DestroyWindow(w);
  pump();

  const auto opened = clock_type::now();
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&parent);
  builder->SetOwnerServer(road_item.get());
  ASSERT_TRUE(builder->CreateControls(dialog));
  // The three opening times share one start and include each other. The time for first values is
  // therefore printed as build_ms - create_ms.
  const double create_ms = ms_since(opened);
  builder->NotifyControlsCreated();
  const double build_ms = ms_since(opened);
  ::RedrawWindow(parent.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump();
  const double open_ms = ms_since(opened);
  ASSERT_TRUE(builder->build_problems().empty());

  std::vector<HWND> windows;
  std::vector<CVQStatic*> drawn;  // the statics the dialog draws itself
  for (const kernel::CControlDef& d : dialog.controls) {
    CWnd* w = builder->FindControlWindow(d.id);
    ASSERT_TRUE(w) << d.id;
    // A windowless static has no window procedure to replace. It is kept aside and judged by its
    // rectangle instead.
    if (auto* s = dynamic_cast<CVQStatic*>(w); s && s->IsWindowless()) {
      drawn.push_back(s);
      continue;
    }
    auto p = std::make_unique<Painted>();
    ::SetPropA(w->m_hWnd, "kavra.timing", p.get());
    // Installed after the opening paint has been pumped, so the counts start at 0 and hold only
    // what the change causes.
    p->old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(w->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&count_paint)));
    windows.push_back(w->m_hWnd);
    g_painted.push_back(std::move(p));
  }

  kernel::qItem* road = store->GetQItem("Road");
  const auto changed = clock_type::now();
  edit([&] { store->set_property(*road, "Name", kernel::Property_value(std::string("Timed road"))); });
  viz_sensor_controller.on_idle();
  // Counted before the RedrawWindow below, since painting empties the update regions.
  int invalid = 0;
  for (HWND w : windows) invalid += ::GetUpdateRect(w, nullptr, FALSE) ? 1 : 0;
  // a drawn static repaints with the dialog where its rectangle is invalid
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // The value must be above NULLREGION: that one means nothing is invalid, and the error value
  // lies below it.
  const bool parent_invalid = ::GetUpdateRgn(parent.m_hWnd, region, FALSE) > NULLREGION;
  int drawn_invalid = 0;
  for (CVQStatic* s : drawn) drawn_invalid += parent_invalid && ::RectInRegion(region, &s->GetWindowlessRect()) ? 1 : 0;
  ::DeleteObject(region);
  invalid += drawn_invalid;
  ::RedrawWindow(parent.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  const double change_ms = ms_since(changed);
  // Drawn statics get no paint message of their own, so the invalid ones count as repainted. A
  // window counts once, however often it painted.
  int repainted = drawn_invalid;
  for (const auto& p : g_painted) repainted += p->paints ? 1 : 0;

  std::printf("%d bound controls: opened and painted in %.1f ms (built in %.1f ms: made %.1f, first values %.1f)\n",
              count, open_ms, build_ms, create_ms, build_ms - create_ms);
  std::printf("%d plain child windows made in %.1f ms; %zu statics drawn by the dialog, %zu windows\n", count,
              plain_ms, drawn.size(), windows.size());
  std::printf("one change read by 5 of them: %.1f ms, %d controls invalid, %d repainted\n", change_ms, invalid,
              repainted);
  EXPECT_EQ(repainted, 5);

  // The windows live on until TearDown, so their old procedures go back before the records are
  // freed. Otherwise a later message would reach count_paint with a dangling record.
  for (std::size_t i = 0; i < windows.size(); ++i)
    ::SetWindowLongPtrA(windows[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_painted[i]->old));
  g_painted.clear();
}

}  // namespace
