// The date editor of a sheet grid's date cells under Wine, with real mouse
// and key messages: a press on the focused date cell (or Alt+Down) opens the
// drop-down calendar as a child window of the grid below the cell, kept
// inside the grid, whose repaints leave it whole; a day clicked, Enter, or the focus going elsewhere after
// the keys moved the day write the date and commit it once; Escape and a
// press outside the calendar write nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/pickers/win/sheet_date_edit.h"
#include "platform/kernel/presentation/spreadsheet.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/window_pixels.h"

namespace {

using win_test::pump;

// A sheet that records the values its edits end with.
struct Recording_sheet : kernel::iSpreadsheet {
  std::vector<std::string> stopped;
  int OnStopEdit(int, int, const variant& value) override {
    stopped.push_back(value.to_string().c_str());
    return 0;
  }
};

class Sheet_date_edit : public testing::Test {
protected:
  static constexpr int date_column = 3;

  void SetUp() override {
    install_sheet_date_editor();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "dates", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520,
                               360, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    sheet.SetActiveRange(1, 1, 6, 40);
    sheet.GetColumnAttribs(date_column, true)->SetCellKind(kernel::sheet_kind_date);
    sheet.SetCellValue(date_column, 2, variant(first));
    grid = std::make_unique<CSpreadsheetGrid>();
    ASSERT_TRUE(grid->Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, RECT{0, 0, 480, 300}, &host, 100));
    grid->SetSpreadsheet(&sheet);
    ::SetFocus(grid->m_hWnd);
    pump();
  }
  void TearDown() override {
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    pump();
  }
  RECT cell(int x, int y) {
    const auto r = sheet_grid::cell_rect(sheet, grid->view(), x, y);
    return {r.left, r.top, r.right, r.bottom};
  }
  void click_grid(int x, int y) {
    const RECT r = cell(x, y);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  }
  // Focuses the cell, then presses it again: the calendar opens.
  CSheetDateEdit* open(int row) {
    click_grid(date_column, row);
    click_grid(date_column, row);
    return dynamic_cast<CSheetDateEdit*>(grid->date_editor());
  }
  static void key(HWND to, WPARAM vk) {
    ::PostMessageA(to, WM_KEYDOWN, vk, 1);
    ::PostMessageA(to, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  // The screen point at the middle of day d of the shown month.
  static POINT day_on_screen(CSheetDateEdit& calendar, int d) {
    const Part_rect c = calendar.days().Grid().cell_rect(d);
    POINT p{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    ::ClientToScreen(calendar.days().m_hWnd, &p);
    return p;
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) {
      ::Sleep(10);
      pump();
    }
  }
  vq_date cell_date(int row) {
    const variant v = sheet.GetCellValue(date_column, row);
    return v.GetDate() ? *v.GetDate() : vq_date();
  }

  const vq_date first{2027, 5, 3, 0, 0};
  CWnd host;
  Recording_sheet sheet;
  std::unique_ptr<CSpreadsheetGrid> grid;
};

TEST_F(Sheet_date_edit, ThePressOnADateCellOpensTheCalendarAsAChildBelowTheCellWithTheFocus) {
  CSheetDateEdit* calendar = open(2);
  ASSERT_NE(calendar, nullptr);
  ASSERT_TRUE(::IsWindow(calendar->m_hWnd));
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_date);
  EXPECT_EQ(calendar->GetGrid(), grid.get());
  char name[64] = {};
  ::GetClassNameA(calendar->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, calendar_container_class);
  EXPECT_EQ(::GetParent(calendar->m_hWnd), grid->m_hWnd) << "a child of the grid";
  EXPECT_TRUE(::GetWindowLongA(calendar->m_hWnd, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(::IsWindowVisible(calendar->m_hWnd));
  EXPECT_TRUE(calendar->IsFocusInside());
  EXPECT_EQ(calendar->GetDate(), first);
  RECT at{}, below = cell(date_column, 2);
  ::GetWindowRect(calendar->m_hWnd, &at);
  ::MapWindowPoints(grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&below), 2);
  EXPECT_EQ(at.left, below.left);
  EXPECT_EQ(at.top, below.bottom) << "the cell's place moved down by its height";
  RECT client{};
  ::GetClientRect(calendar->m_hWnd, &client);
  EXPECT_EQ(client.right, calendar->GetSize().cx) << "the views' size inside the frame";
  EXPECT_EQ(client.bottom, calendar->GetSize().cy);
  key(calendar->m_hWnd, VK_ESCAPE);
}

// The calendar lies over the grid: a repaint of the grid leaves it whole
// (its day numbers among the pixels of the grid's window).
TEST_F(Sheet_date_edit, TheOpenCalendarStaysOnTopWhenTheGridRepaints) {
  CSheetDateEdit* calendar = open(2);
  ASSERT_NE(calendar, nullptr);
  ::RedrawWindow(calendar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump();
  RECT days{};
  ::GetWindowRect(calendar->days().m_hWnd, &days);
  ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<POINT*>(&days), 2);
  const Vu_rect area{days.left, days.top, days.right, days.bottom};
  const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
  const int before = pixel_test::count(*pixel_test::screen_pixels(host.m_hWnd), area, ink);
  EXPECT_GT(before, 20) << "the day numbers are drawn";
  ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  pump();
  EXPECT_EQ(pixel_test::count(*pixel_test::screen_pixels(host.m_hWnd), area, ink), before);
  key(calendar->m_hWnd, VK_ESCAPE);
}

TEST_F(Sheet_date_edit, KeysMoveTheDayEnterOrLeavingWritesItAndEscapeWritesNothing) {
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;
    bool leave;  // the focus goes to the grid after the keys
    int days;    // after the first date
    std::size_t stops;
  };
  const Case cases[] = {
      {"Escape writes nothing", {VK_RIGHT, VK_ESCAPE}, false, 0, 0},
      {"a day later with Enter", {VK_RIGHT, VK_RETURN}, false, 1, 1},
      {"the same day again commits nothing", {VK_RETURN}, false, 1, 1},
      {"a week earlier, then the focus leaves", {VK_UP}, true, -6, 2},
      {"the focus leaving unmoved writes nothing", {}, true, -6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SendMessageA(grid->m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);  // Alt+Down on the focused cell
    pump();
    if (grid->edit_state() != CSpreadsheetGrid::edit_date) click_grid(date_column, 2), click_grid(date_column, 2);
    auto* calendar = dynamic_cast<CSheetDateEdit*>(grid->date_editor());
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_date);
    for (WPARAM k : c.keys) key(calendar->m_hWnd, k);
    if (c.leave) {
      ::SetFocus(grid->m_hWnd);
      pump();
    }
    EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
    EXPECT_FALSE(::IsWindowVisible(calendar->m_hWnd));
    vq_date expected = first;
    expected.AddDay(c.days);
    EXPECT_EQ(cell_date(2), expected);
    EXPECT_EQ(sheet.stopped.size(), c.stops);
  }
}

TEST_F(Sheet_date_edit, TheUsersClickOnADayWritesItAndAPressOutsideWritesNothing) {
  CSheetDateEdit* calendar = open(2);
  ASSERT_NE(calendar, nullptr);
  kavra_test::click_screen(day_on_screen(*calendar, 20));
  settle();
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(cell_date(2), vq_date(2027, 5, 20, 0, 0));
  EXPECT_EQ(sheet.stopped.size(), 1U);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd) << "the grid has the keys again";

  calendar = open(2);
  ASSERT_NE(calendar, nullptr);
  key(calendar->m_hWnd, VK_RIGHT);
  POINT outside{5, 5};
  ::ClientToScreen(host.m_hWnd, &outside);
  kavra_test::click_screen(outside);
  settle();
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(cell_date(2), vq_date(2027, 5, 20, 0, 0)) << "cancelled: the day moved by the key is not written";
  EXPECT_EQ(sheet.stopped.size(), 1U);
}

TEST_F(Sheet_date_edit, ACellNearTheBottomOpensTheCalendarMovedUpInsideTheGrid) {
  const int row = grid->view().first_visible_row + 10;
  sheet.SetCellValue(date_column, row, variant(first));
  CSheetDateEdit* calendar = open(row);
  ASSERT_NE(calendar, nullptr);
  RECT at{}, inside{};
  ::GetWindowRect(calendar->m_hWnd, &at);
  ::GetClientRect(grid->m_hWnd, &inside);
  ::MapWindowPoints(grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  EXPECT_LE(at.bottom, inside.bottom);
  EXPECT_GE(at.top, inside.top);
  key(calendar->m_hWnd, VK_ESCAPE);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
}

}  // namespace
