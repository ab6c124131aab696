// Spreadsheet controls in a parent window under Wine, and the sample project
// shown in one and painted into its back buffer.
#pragma once

#include <windows.h>

#include <memory>

#include "spreadsheet/window/spreadsheet_control.h"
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
  if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc,
                       CWnd::FromHandle(parent.hwnd), 100))
    return nullptr;
  return control;
}

inline void paint_now(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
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
