// Spreadsheet controls in a parent window under Wine, and the sample project
// shown in one and painted into its back buffer.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/scrollbar.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/table_cell_source.h"
#include "support/sample_fixtures.h"
#include "support/window_pixels.h"
#include "support/sheet_fixture.h"

namespace control_test {

struct Parent {
  HWND hwnd;
  explicit Parent(int width = 640, int height = 480)
      : hwnd(::CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr)) {}
  ~Parent() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;
};

// A scrolling child control of `parent`; null when it could not be made.
inline std::unique_ptr<Spreadsheet_control> make_control(Parent& parent, int width, int height) {
  auto control = std::make_unique<Spreadsheet_control>();
  const RECT rc{0, 0, width, height};
  if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent.hwnd), 100)) return nullptr;
  return control;
}

inline void paint_now(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
}

// The mouse on a control as the user gives it: a press and a release.
inline void click_at(HWND hwnd, Vu_point p) {
  ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ::SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
// A press at `from`, the button held through a move to `to`, released there.
inline void drag_from_to(HWND hwnd, Vu_point from, Vu_point to) {
  ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}
// A point on a part of one of the frame's own scrollbars (101010 vertical,
// 202020 horizontal): the middle of an arrow, of the thumb, or of the track
// just before or after the thumb.
inline Vu_point scrollbar_point(Spreadsheet_control& control, std::int32_t key, int part) {
  const Scrollbar* bar = control.frame().find_scrollbar(key);
  if (!bar) return {-1, -1};
  const Vu_rect r = bar->get_rect();
  const Vu_rect t = bar->thumb_rect();
  const bool v = bar->axis() == Scrollbar::vertical;
  const Vu_point mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  switch (part) {
    case scrollbar_part::arrow_back:
      return v ? Vu_point{mid.x, r.top + 3} : Vu_point{r.left + 3, mid.y};
    case scrollbar_part::arrow_forward:
      return v ? Vu_point{mid.x, r.bottom - 3} : Vu_point{r.right - 3, mid.y};
    case scrollbar_part::page_back:
      return v ? Vu_point{mid.x, t.top - 2} : Vu_point{t.left - 2, mid.y};
    case scrollbar_part::page_forward:
      return v ? Vu_point{mid.x, t.bottom + 2} : Vu_point{t.right + 2, mid.y};
    default:
      return {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
  }
}
// The control's client area as it draws itself (scrollbars over the table).
inline std::unique_ptr<Memory_dc> print_client(HWND hwnd) {
  RECT rc{};
  ::GetClientRect(hwnd, &rc);
  auto dc = std::make_unique<Memory_dc>(std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom));
  ::SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc->dc()), PRF_CLIENT);
  return dc;
}

// The sample project and a 600 x 400 control; `paint` paints it and lays out
// the frame's sheet again so that cells can be found in the back buffer.
class Sample_control : public sample_test::Sample_project {
protected:
  explicit Sample_control(int parent_width = 640, int parent_height = 480) : parent(parent_width, parent_height) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    control = make_control(parent, 600, 400);
    ASSERT_NE(control, nullptr);
  }
  void TearDown() override {
    if (control) control->frame().close_presentation();
    control.reset();
  }
  void paint() {
    paint_now(control->m_hWnd);
    ASSERT_TRUE(control->back_buffer_valid());
    columns = Sheet_column_set{};
    Sheet_layout_settings settings;
    frame_layout(control->frame(), columns, settings);
    layout.setup(settings, &columns, &control->frame().table().rows(), true);
  }
  Vu_rect cell_rect(int column, int row) const { return sheet_test::device_cell_rect(layout, column, row); }
  int count(const Vu_rect& r, COLORREF c) const { return pixel_test::count(control->back_buffer(), r, c); }
  template <class Test>
  int count_where(const Vu_rect& r, Test test) const {
    return pixel_test::count_where(control->back_buffer(), r, test);
  }

  Parent parent;
  std::unique_ptr<Spreadsheet_control> control;
  Sheet_column_set columns;
  Sheet_layout layout;
};

}  // namespace control_test
