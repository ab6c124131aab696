// Paint times of the sheet grid window under Wine over a kernel spreadsheet
// of 100,000 rows by 20 columns in a 1920x1080 window: a full paint at the
// top, in the middle and at the end, a scroll by one row and by a page with
// the paint each asks for, and an arrow key that moves the focus and repaints.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "support/frame_timing.h"

namespace {

constexpr int row_total = 100000, column_total = 20;
constexpr int width = 1920, height = 1080;

// Values made when asked, as a sheet over the store's rows gives them.
struct Large_sheet : kernel::iSpreadsheet {
  Large_sheet() {
    SetActiveRange(1, 1, column_total, row_total);
    SetFrozenAreaPos(2, 2);
    GetColumnAttribs(4, true)->SetCellKind(kernel::sheet_kind_check);
  }
  variant GetCellValue(int x, int y) const override {
    if (x < 1 || y < 1 || x > column_total || y > row_total) return {};
    if (x == 1) return variant(("Activity " + std::to_string(y)).c_str());
    if (x == 4) return variant(y % 3 == 0 ? 1 : 0);
    return variant(x * 1000 + y % 997);
  }
  int GetMaxCellX() const override { return column_total; }
  int GetMaxCellY() const override { return row_total; }
};

void pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

int main() {
  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40,
                                  height + 80, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  Large_sheet sheet;
  CSpreadsheetGrid grid;
  if (!grid.Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, width, height}, CWnd::FromHandle(parent), 100))
    return 1;
  grid.SetSpreadsheet(&sheet);
  ::SetFocus(grid.m_hWnd);
  pump();
  auto repaint = [&] {
    ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(grid.m_hWnd);
  };
  double worst = 0;
  for (int top : {1, row_total / 2, row_total - 40}) {
    grid.SetFirstVisibleCell(1, top);
    const auto r = frame_timing::run("full_paint/row_" + std::to_string(top), repaint);
    worst = std::max(worst, r.mean_ms);
  }
  grid.SetFirstVisibleCell(1, row_total / 2);
  const auto line = frame_timing::run("scroll_one_row_and_paint", [&] {
    if (grid.view().first_visible_row > row_total - 100) grid.SetFirstVisibleCell(1, row_total / 2);
    ::SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    ::UpdateWindow(grid.m_hWnd);
  });
  worst = std::max(worst, line.mean_ms);
  grid.SetFirstVisibleCell(1, 1);
  const auto page = frame_timing::run("scroll_one_page_and_paint", [&] {
    if (grid.view().first_visible_row > row_total - 100) grid.SetFirstVisibleCell(1, 1);
    ::SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    ::UpdateWindow(grid.m_hWnd);
  });
  worst = std::max(worst, page.mean_ms);
  int presses = 0;
  const auto key = frame_timing::run("key_down_moves_focus_and_paints", [&] {
    ::SendMessageA(grid.m_hWnd, WM_KEYDOWN, (++presses % 8) < 4 ? VK_DOWN : VK_UP, 0);
    pump();
    ::UpdateWindow(grid.m_hWnd);
  });
  worst = std::max(worst, key.mean_ms);
  std::printf("worst mean %.2f ms (a frame is 16.7 ms)\n", worst);
  ::DestroyWindow(parent);
  return 0;
}
