// The sheet grid window over a kernel spreadsheet under Wine, with real
// windows, keys and mouse messages: what it paints (headers, backgrounds,
// text spilling into empty neighbours, checks), focus moves by the keys,
// selection by Shift and by dragging, the wheel and the scroll bar, border
// drags, check toggles, the copy key, and in-place edits that reach the
// model or are refused with the model's message while the editor stays open.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item_set.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "spreadsheet/grid/win/sheet_list_box.h"
#include "spreadsheet/grid/win/data_grid.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"
#include "support/screen_input.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using win_test::pump;

// A sheet that records the values edits end with and refuses "bad".
struct Recording_sheet : kernel::iSpreadsheet {
  std::vector<std::string> stopped;
  int selects = 0;
  int taken_key = 0;
  kernel::qSet* choices = nullptr;
  std::vector<std::string> chosen;
  int OnComboCollection(int, int, kernel::qSet*& out) override {
    out = choices;
    return choices ? 1 : 0;
  }
  int OnComboChoice(int, int, const variant& choice) override {
    const auto* item = dynamic_cast<const kernel::qItem*>(choice.GetItem());
    chosen.push_back(item ? item->GetDisplayText() : "(none)");
    return 0;
  }
  int OnStopEdit(int, int, const variant& value) override {
    if (const auto* item = dynamic_cast<const kernel::qItem*>(value.GetItem())) {
      stopped.push_back("item " + item->GetDisplayText());
      return 0;
    }
    const std::string text = value.to_string().c_str();
    if (text == "bad") throw std::runtime_error("Not a valid quantity");
    stopped.push_back(text);
    return 0;
  }
  int OnSelectAction(int, int) override { return ++selects, 0; }
  // A cell whose Basic fails when it is read.
  bool failing_cell = false;
  variant GetCellValue(int x, int y) const override {
    if (failing_cell && x == 2 && y == 2) throw std::runtime_error("Undefined member 'Quantity'");
    return iSpreadsheet::GetCellValue(x, y);
  }
  int OnKeyDown(int, int, int key, int) override { return key == taken_key ? 1 : 0; }
};

class Sheet_grid_window : public testing::Test {
protected:
  void SetUp() override {
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520,
                               360, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    sheet.SetActiveRange(1, 1, 20, 200);
    for (int y = 1; y <= 200; ++y) sheet.SetCellValue(1, y, y);
    grid = std::make_unique<CSpreadsheetGrid>();
    ASSERT_TRUE(grid->Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, RECT{0, 0, 480, 300}, &host, 100));
    grid->SetSpreadsheet(&sheet);
    ::SetFocus(grid->m_hWnd);
    paint();
  }
  void TearDown() override {
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
  }
  void paint() {
    ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
  }
  static void key(WORD vk) {
    HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, vk, 1);
    ::PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  // A key with Shift held, as the keyboard state shows it.
  static void shift_key(WORD vk) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = 0x80;
    ::SetKeyboardState(state);
    key(vk);
    state[VK_SHIFT] = 0;
    ::SetKeyboardState(state);
  }
  // A key with Ctrl held.
  static void ctrl_key(WORD vk) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    ::SetKeyboardState(state);
    key(vk);
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
  }
  static void type(const char* text) {
    // each to the window that has the focus when it comes
    for (const char* c = text; *c; ++c) {
      ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
      pump();
    }
  }
  // Handles the grid's posted repaint messages, and only those; how many.
  int repaint_messages() {
    int n = 0;
    MSG m;
    while (::PeekMessageA(&m, grid->m_hWnd, CSpreadsheetGrid::repaint_cells_message,
                          CSpreadsheetGrid::repaint_cells_message, PM_REMOVE)) {
      ::DispatchMessageA(&m);
      ++n;
    }
    return n;
  }
  POINT centre(int x, int y) {
    const auto r = sheet_grid::cell_rect(sheet, grid->view(), x, y);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void click(POINT p, WPARAM flags = 0) {
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
    pump();
  }
  void drag(POINT from, POINT to) {
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pump();
  }
  [[nodiscard]] kernel::Sheet_area focus() const {
    return {sheet.GetSelectionFocusedX(0), sheet.GetSelectionFocusedY(0), sheet.GetSelectionFocusedX(0),
            sheet.GetSelectionFocusedY(0)};
  }
  static std::string text_of(HWND w) {
    char buffer[256]{};
    ::GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
  }

  CWnd host;
  Recording_sheet sheet;
  std::unique_ptr<CSpreadsheetGrid> grid;
};

TEST_F(Sheet_grid_window, PaintsHeadersBackgroundsSpillingTextAndChecks) {
  sheet.SetCellValue(2, 2, "a text far wider than its column");
  sheet.SetCellValue(2, 3, "a second text far wider than two columns");
  sheet.SetCellValue(3, 3, "x");
  sheet.GetCellAttribs(4, 5, true)->SetBackColor(RGB(0, 160, 0));
  sheet.GetColumnAttribs(5, true)->SetCellKind(kernel::sheet_kind_check);
  sheet.SetCellValue(5, 2, 1);
  sheet.SetCellValue(5, 3, 0);
  paint();
  auto pixels = pixel_test::screen_pixels(grid->m_hWnd);
  auto rect = [&](int x, int y) {
    const auto r = sheet_grid::cell_rect(sheet, grid->view(), x, y);
    return Vu_rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  };
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_GT(pixel_test::count(*pixels, Vu_rect{32, 2, 100, 18}, face), 100);  // the column headers
  EXPECT_GT(pixel_test::count(*pixels, rect(4, 5), RGB(0, 160, 0)), 100);
  EXPECT_GT(pixel_test::count_dark(*pixels, rect(3, 2)), 5);  // spilled into its empty neighbour
  EXPECT_EQ(pixel_test::count_dark(*pixels, rect(4, 3)), 0);  // stopped by a neighbour with text
  EXPECT_GT(pixel_test::count_dark(*pixels, rect(5, 2), 60), 3);  // the tick
  EXPECT_EQ(pixel_test::count_dark(*pixels, rect(5, 3), 60), 0);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                 std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/sheet-grid.png"));
}

TEST_F(Sheet_grid_window, ACellThatFailsToBeReadPaintsEmptyAndTheRestShows) {
  sheet.SetCellValue(2, 3, "below it");
  sheet.failing_cell = true;
  paint();
  EXPECT_GT(grid->failed_cells(), 0);
  auto pixels = pixel_test::screen_pixels(grid->m_hWnd);
  const auto r = sheet_grid::cell_rect(sheet, grid->view(), 2, 3);
  EXPECT_GT(pixel_test::count_dark(*pixels, Vu_rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), 5);
  click(centre(2, 2));  // the failing cell takes the focus and an edit like any other
  type("5");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.stopped, (std::vector<std::string>{"5"}));
}

TEST_F(Sheet_grid_window, AutoHeightRowsGrowWithTheirWrappedTextAndShrinkAfterAnEdit) {
  sheet.GetColumnAttribs(2, true)->SetFlags(kernel::sheet_flag_auto_height | kernel::sheet_flag_wrap);
  sheet.SetCellValue(2, 2, "a text that wraps over several lines in its narrow column");
  paint();
  const int tall = sheet_grid::row_height(sheet, 2, true);
  EXPECT_GT(tall, 3 * 13);
  EXPECT_EQ(sheet_grid::row_height(sheet, 3, true), 18);  // a short row keeps its own height
  const auto below = sheet_grid::cell_rect(sheet, grid->view(), 1, 3);
  EXPECT_EQ(below.top, 20 + 18 + tall);
  click(centre(2, 2));
  key(VK_F2);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ::SetWindowTextA(grid->editor(), "short");
  ::SendMessageA(grid->editor(), EM_SETMODIFY, TRUE, 0);
  key(VK_RETURN);
  paint();
  EXPECT_EQ(sheet_grid::row_height(sheet, 2, true), 18);
}

// The editor of a wrapping auto-height cell grows with its lines, the row
// with it, and the rows below move down; a cancelled edit gives the row back.
TEST_F(Sheet_grid_window, AnAutoHeightCellsEditorGrowsWithItsLinesAndTheRowFollows) {
  sheet.GetColumnAttribs(2, true)->SetFlags(kernel::sheet_flag_auto_height | kernel::sheet_flag_wrap);
  sheet.SetCellValue(2, 2, "short");
  paint();
  ASSERT_EQ(sheet_grid::row_height(sheet, 2, true), 18);
  grid->SetFocusCell(2, 2);
  grid->BeginTextEdit(2, 2, {}, false);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  RECT start{};
  ::GetWindowRect(grid->editor(), &start);
  type(" and a good deal more text, enough to wrap over several lines");
  RECT grown{};
  ::GetWindowRect(grid->editor(), &grown);
  EXPECT_EQ(grown.top, start.top) << "the editor stays over its row";
  EXPECT_GT(grown.bottom - grown.top, 2 * (start.bottom - start.top));
  const int row = sheet_grid::row_height(sheet, 2, false);
  EXPECT_EQ(row, grown.bottom - grown.top + 1);
  EXPECT_EQ(sheet_grid::cell_rect(sheet, grid->view(), 1, 3).top, 20 + 18 + row) << "the rows below move down";
  key(VK_ESCAPE);
  paint();
  EXPECT_EQ(sheet_grid::row_height(sheet, 2, true), 18);
  // A cell without auto-height keeps its editor's size.
  grid->BeginTextEdit(3, 2, {}, false);
  ::GetWindowRect(grid->editor(), &start);
  type("a text far too long for this cell to hold on one line at all");
  ::GetWindowRect(grid->editor(), &grown);
  EXPECT_EQ(grown.bottom - grown.top, start.bottom - start.top);
  EXPECT_FALSE(grid->FitCellEditorToText());
  key(VK_ESCAPE);
}

TEST_F(Sheet_grid_window, KeysMoveTheFocusWithinTheActiveRange) {
  struct Step {
    WORD key;
    int x, y;
  };
  const Step steps[] = {
      {VK_DOWN, 1, 2}, {VK_DOWN, 1, 3}, {VK_RIGHT, 2, 3}, {VK_RETURN, 2, 4}, {VK_UP, 2, 3},
      {VK_LEFT, 1, 3}, {VK_LEFT, 1, 3}, {VK_TAB, 2, 3},   {VK_HOME, 1, 3},
  };
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(focus(), (kernel::Sheet_area{s.x, s.y, s.x, s.y})) << "key " << s.key;
  }
  EXPECT_EQ(sheet.GetCursorX(), 0);
  EXPECT_EQ(sheet.GetCursorY(), 2);
  const int page = sheet_grid::visible_row_count(sheet, grid->view());
  ASSERT_GT(page, 3);
  key(VK_NEXT);
  EXPECT_EQ(focus().top, 3 + page);
  EXPECT_GT(grid->view().first_visible_row, 1);  // scrolled with it
  key(VK_PRIOR);
  EXPECT_EQ(focus().top, 3);
  sheet.taken_key = VK_DOWN;  // the model takes the key: the focus stays
  key(VK_DOWN);
  EXPECT_EQ(focus().top, 3);
}

TEST_F(Sheet_grid_window, CollapsedRowsAreSteppedOver) {
  sheet.GetRowAttribs(2, true)->SetCollapsed(true);
  key(VK_DOWN);
  EXPECT_EQ(focus().top, 3);
  key(VK_UP);
  EXPECT_EQ(focus().top, 1);
}

TEST_F(Sheet_grid_window, ShiftExtendsTheSelectionAndTheFocusStays) {
  key(VK_DOWN);
  shift_key(VK_DOWN);
  EXPECT_EQ(sheet.GetSelectedArea(0), (kernel::Sheet_area{1, 2, 1, 3}));
  shift_key(VK_RIGHT);
  EXPECT_EQ(sheet.GetSelectedArea(0), (kernel::Sheet_area{1, 2, 2, 3}));
  shift_key(VK_UP);
  EXPECT_EQ(sheet.GetSelectedArea(0), (kernel::Sheet_area{1, 2, 2, 2}));
  EXPECT_EQ(focus().top, 2);
  key(VK_DOWN);  // a plain move reduces it to the focus
  EXPECT_EQ(sheet.GetSelectedArea(0), (kernel::Sheet_area{1, 3, 1, 3}));
}

TEST_F(Sheet_grid_window, MouseClicksDragsAndCtrlClicks) {
  click(centre(3, 4));
  EXPECT_EQ(focus(), (kernel::Sheet_area{3, 4, 3, 4}));
  drag(centre(2, 2), centre(4, 5));
  EXPECT_EQ(focus(), (kernel::Sheet_area{2, 2, 2, 2}));
  EXPECT_EQ(sheet.GetSelectedArea(0), (kernel::Sheet_area{2, 2, 4, 5}));
  click(centre(6, 6), MK_CONTROL);
  EXPECT_EQ(sheet.selections.size(), 2u);
  click(centre(1, 1));
  EXPECT_EQ(sheet.selections.size(), 1u);
  // The select action follows a click once the focus rests.
  for (int i = 0; i < 500 && sheet.selects == 0; ++i) {
    ::Sleep(10);
    pump();
  }
  EXPECT_GT(sheet.selects, 0);
}

TEST_F(Sheet_grid_window, ColumnBorderDragsResizeAndStopAtZero) {
  const auto r = sheet_grid::cell_rect(sheet, grid->view(), 2, 1);
  const POINT border{r.right - 1, 10};
  drag(border, {border.x + 25, 10});
  EXPECT_EQ(sheet.GetColumnWidth(2), 105);
  const auto wider = sheet_grid::cell_rect(sheet, grid->view(), 2, 1);
  const POINT moved{wider.right - 1, 10};
  drag(moved, {moved.x - 300, 10});
  EXPECT_EQ(sheet.GetColumnWidth(2), 0);
}

// A border drag ends when another window takes the mouse: later moves
// with the button down resize nothing.
TEST_F(Sheet_grid_window, ABorderDragEndsWhenTheMouseIsTakenAway) {
  const auto r = sheet_grid::cell_rect(sheet, grid->view(), 2, 1);
  const POINT border{r.right - 1, 10};
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border.x, border.y));
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x + 10, 10));
  const int dragged = sheet.GetColumnWidth(2);
  EXPECT_EQ(dragged, 90);
  ASSERT_EQ(::GetCapture(), grid->m_hWnd);
  ::SetCapture(host.m_hWnd);
  pump();
  ::ReleaseCapture();
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x + 40, 10));
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(border.x + 40, 10));
  pump();
  EXPECT_EQ(sheet.GetColumnWidth(2), dragged);
}

TEST_F(Sheet_grid_window, WheelScrollBarAndPagesMoveTheView) {
  ::SendMessageA(grid->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(grid->view().first_visible_row, 3);  // two rows a notch
  ::SendMessageA(grid->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-1)), 0);
  EXPECT_EQ(grid->view().first_visible_row, 5);  // whatever its size
  ::SendMessageA(grid->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(grid->view().first_visible_row, 3);
  ::SendMessageA(grid->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->view().first_visible_row, 4);
  ::SendMessageA(grid->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid->view().first_visible_row, 1);
  ::SendMessageA(grid->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
  EXPECT_GT(grid->view().first_visible_row, 80);
  EXPECT_LT(grid->view().first_visible_row, 120);
  paint();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(grid->m_hWnd, SB_VERT, &si);
  EXPECT_GT(si.nPos, 30);
  // A data grid's wheel scrolls nothing.
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, &host, 101));
  ::SendMessageA(data.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(data.view().first_visible_row, 1);
}

TEST_F(Sheet_grid_window, ChecksToggleByClickAndSpace) {
  sheet.GetColumnAttribs(3, true)->SetCellKind(kernel::sheet_kind_check);
  click(centre(3, 2));  // moves there and toggles
  EXPECT_EQ(sheet.GetCellValue(3, 2).to_long(), 1);
  key(VK_SPACE);
  EXPECT_EQ(sheet.GetCellValue(3, 2).to_long(), 0);
  sheet.GetCellAttribs(3, 2, true)->SetReadOnly(true);
  key(VK_SPACE);
  EXPECT_EQ(sheet.GetCellValue(3, 2).to_long(), 0);
}

TEST_F(Sheet_grid_window, CtrlCCopiesTheFocusedValueAsTextThroughTheSystemObject) {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  ASSERT_TRUE(system);
  std::vector<std::string> copied;
  system->add_slot("SetClipboardText", [&](kernel::Slot_arguments& a) {
    copied.push_back(a.text(0));
    return basic_value::from_int(1);
  });
  install_system_object(system);
  sheet.SetCellValue(2, 3, "Road \"A\" 7");
  sheet.SetCellValue(2, 4, 2.5);
  sheet.GetColumnAttribs(2, true)->SetCellFormat("0.000");  // the value, not the painted text
  struct Case {
    POINT cell;
    bool ctrl;
    int taken_key;
    const char* copied;  // null: nothing
  };
  const Case cases[] = {
      {{2, 3}, true, 0, "Road \"A\" 7"},
      {{1, 5}, true, 0, "5"},
      {{2, 4}, true, 0, "2.5"},
      {{3, 3}, true, 0, ""},  // an empty cell copies the empty text
      {{1, 5}, false, 0, nullptr},
      {{1, 5}, true, 'C', nullptr},  // the model took the key
  };
  for (const Case& c : cases) {
    copied.clear();
    grid->SetFocusCell(c.cell.x, c.cell.y);
    sheet.taken_key = c.taken_key;
    if (c.ctrl)
      ctrl_key('C');
    else
      key('C');
    EXPECT_EQ(copied, c.copied ? std::vector<std::string>{c.copied} : std::vector<std::string>{})
        << c.cell.x << "," << c.cell.y;
    EXPECT_EQ(focus(), (kernel::Sheet_area{c.cell.x, c.cell.y, c.cell.x, c.cell.y}));
  }
  EXPECT_EQ(sheet.stopped.size(), 0U);  // no edit was started by the key
  install_system_object(nullptr);
  // with no system object the key does nothing
  copied.clear();
  ctrl_key('C');
  EXPECT_TRUE(copied.empty());
}

TEST_F(Sheet_grid_window, TypedTextReachesTheModelOnEnter) {
  key(VK_RIGHT);
  type("4");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(::GetFocus(), grid->editor());
  type("2");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "42");
  EXPECT_EQ(sheet.stopped, (std::vector<std::string>{"42"}));
  EXPECT_EQ(focus().top, 2);  // Enter moves on
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // Escape drops the typed text; F2 edits the text there, unchanged.
  type("x");
  key(VK_ESCAPE);
  EXPECT_TRUE(sheet.GetCellValue(2, 2).IsEmpty());
  key(VK_UP);
  key(VK_F2);
  EXPECT_EQ(text_of(grid->editor()), "42");
  key(VK_RETURN);
  EXPECT_EQ(sheet.stopped.size(), 1u);  // nothing changed: no stop-edit
}

TEST_F(Sheet_grid_window, ARefusedValueKeepsTheEditorOpenWithTheModelsMessage) {
  key(VK_RIGHT);
  type("bad");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_TRUE(::IsWindowVisible(grid->editor()));
  EXPECT_EQ(text_of(grid->editor()), "bad");
  EXPECT_EQ(grid->refusal(), "Not a valid quantity");
  EXPECT_TRUE(sheet.GetCellValue(2, 1).IsEmpty());  // the cell keeps what it had
  EXPECT_EQ(focus().top, 1);
  ::SetWindowTextA(grid->editor(), "7");
  ::SendMessageA(grid->editor(), EM_SETMODIFY, TRUE, 0);
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "7");
}

// The date editor is the program's (set at start-up); a grid without one
// opens nothing on a date cell and stays out of the edit.
TEST_F(Sheet_grid_window, WithoutADateEditorADateCellOpensNothing) {
  CSpreadsheetGrid::SetDateEditorFactory(nullptr);
  sheet.GetColumnAttribs(3, true)->SetCellKind(kernel::sheet_kind_date);
  sheet.SetCellValue(3, 2, variant(vq_date(2027, 5, 3, 0, 0)));
  click(centre(3, 2));
  click(centre(3, 2));
  ::SendMessageA(grid->m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);  // Alt+Down
  pump();
  EXPECT_EQ(grid->date_editor(), nullptr);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
}

// Keys for the list once it shows, from a timer of this thread; the picture of
// the grid with the list open is kept.
std::vector<WPARAM> g_list_keys;
bool g_list_seen = false;
std::string g_list_picture;
HWND g_grid_window = nullptr;
void CALLBACK drive_list(HWND, UINT, UINT_PTR id, DWORD) {
  CSheetListBox* open = CSheetListBox::open_list();
  if (!open || !::IsWindowVisible(open->hwnd())) return;
  ::KillTimer(nullptr, id);
  g_list_seen = true;
  if (!g_list_picture.empty()) {
    RECT g{}, l{};
    ::GetWindowRect(g_grid_window, &g);
    ::GetWindowRect(open->hwnd(), &l);
    RECT all{};
    ::UnionRect(&all, &g, &l);
    Memory_dc picture(all.right - all.left, all.bottom - all.top);
    picture.fill(RGB(255, 255, 255));
    auto shown = pixel_test::screen_pixels(g_grid_window);
    ::BitBlt(picture.dc(), g.left - all.left, g.top - all.top, shown->width(), shown->height(), shown->dc(), 0, 0,
             SRCCOPY);
    // the list over it, where it shows
    Memory_dc list(l.right - l.left, l.bottom - l.top);
    ::PrintWindow(open->hwnd(), list.dc(), 0);
    ::PrintWindow(open->list(), list.dc(), PW_CLIENTONLY);
    ::BitBlt(picture.dc(), l.left - all.left, l.top - all.top, list.width(), list.height(), list.dc(), 0, 0, SRCCOPY);
    png_test::save_png(picture.dc(), picture.width(), picture.height(), g_list_picture);
  }
  for (WPARAM k : g_list_keys) ::PostMessageA(open->list(), WM_KEYDOWN, k, 0);
}

TEST_F(Sheet_grid_window, AListCellOffersTheModelsItemsAndOnlyAChoiceIsWritten) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  std::vector<kernel::qItem_ptr> items;
  for (const char* name : {"L1", "L2", "L3", "L4"})
    if (kernel::qItem* item = store->GetQItem(name)) items.emplace_back(item);
  ASSERT_EQ(items.size(), 4u);
  kernel::qItem_set set(items, "", false);
  sheet.choices = &set;
  sheet.GetColumnAttribs(5, true)->SetCellKind(kernel::sheet_kind_list);
  sheet.SetCellValue(5, 1, "Location");
  g_grid_window = grid->m_hWnd;
  click(centre(5, 2));
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;
    bool by_alt_down;
    std::size_t choices;
  };
  const Case cases[] = {
      {"Escape writes nothing", {VK_DOWN, VK_ESCAPE}, true, 0},
      {"the third with Enter", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_list_keys = c.keys;
    g_list_seen = false;
    const char* dir = std::getenv("KAVRA_ARTIFACTS");
    g_list_picture = c.by_alt_down ? std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/sheet-grid-list.png" : "";
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &drive_list);
    ASSERT_NE(timer, 0u);
    if (c.by_alt_down)
      ::SendMessageA(grid->m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);
    else
      click(centre(5, 2));  // a press on the focused list cell opens it
    ::KillTimer(nullptr, timer);
    pump();
    EXPECT_TRUE(g_list_seen);
    EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
    EXPECT_EQ(sheet.chosen.size(), c.choices);
    EXPECT_EQ(sheet.stopped.size(), c.choices);
  }
  ASSERT_EQ(sheet.chosen.size(), 1u);
  EXPECT_EQ(sheet.stopped.front(), "item " + sheet.chosen.front());
  EXPECT_EQ(sheet.chosen.front(), set.GetItemAtPos(2)->GetDisplayText());
  EXPECT_EQ(CSheetListBox::open_list(), nullptr);
}

// A list cell of its own: it offers a set of items and writes the chosen
// one's name into its place.
struct Location_choice_cell final : kernel::iSpreadsheet_cell {
  kernel::qSet* set = nullptr;
  std::vector<std::string> chosen;
  [[nodiscard]] bool has_callback__on_combo_collection() const override { return true; }
  [[nodiscard]] bool has_callback__on_combo_choice() const override { return true; }
  int OnComboCollection(kernel::iSpreadsheet&, int, int, kernel::qSet*& out) override {
    out = set;
    return 1;
  }
  int OnComboChoice(kernel::iSpreadsheet& sheet, int x, int y, const variant& choice) override {
    const auto* item = dynamic_cast<const kernel::qItem*>(choice.GetItem());
    chosen.push_back(item ? item->GetDisplayText() : "(none)");
    sheet.SetCellValue(x, y, variant(chosen.back().c_str()));
    return 1;
  }
};

TEST_F(Sheet_grid_window, ADataGridsListCellOpensItsListUnderTheCellAndWritesTheChoice) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  std::vector<kernel::qItem_ptr> items;
  for (const char* name : {"L1", "L2", "L3", "L4"})
    if (kernel::qItem* item = store->GetQItem(name)) items.emplace_back(item);
  ASSERT_EQ(items.size(), 4u);
  kernel::qItem_set set(items, "", false);
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 480, 300}, &host, 104));
  kernel::iSpreadsheet& s = *data.sheet();
  s.SetCellValue(1, 1, "Stage");
  s.SetCellValue(2, 1, "Location");
  s.SetCellValue(1, 2, "Earthworks");
  s.SetColumnWidth(2, 160);
  auto owned = std::make_unique<Location_choice_cell>();
  Location_choice_cell& cell = *owned;
  cell.set = &set;
  s.set_cell(2, 2, std::move(owned));
  s.GetCellAttribs(2, 2, true)->SetCellKind(kernel::sheet_kind_list);
  ::SetFocus(data.m_hWnd);
  key(VK_DOWN);
  key(VK_RIGHT);
  ASSERT_EQ(s.GetSelectionFocusedX(0), 2);
  ASSERT_EQ(s.GetSelectionFocusedY(0), 2);
  // Alt+Down opens the list; the picture shows it open under the cell, and
  // the second location is taken with Enter
  g_grid_window = data.m_hWnd;
  g_list_keys = {VK_DOWN, VK_DOWN, VK_RETURN};
  g_list_seen = false;
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  g_list_picture = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/data-grid-list.png";
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &drive_list);
  ASSERT_NE(timer, 0u);
  ::SendMessageA(data.m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);
  ::KillTimer(nullptr, timer);
  pump();
  EXPECT_TRUE(g_list_seen);
  EXPECT_EQ(data.edit_state(), CSpreadsheetGrid::edit_none);
  ASSERT_EQ(cell.chosen.size(), 1u);
  EXPECT_EQ(cell.chosen.front(), set.GetItemAtPos(1)->GetDisplayText());
  EXPECT_EQ(data.GetCellText(2, 2), cell.chosen.front());
  EXPECT_EQ(CSheetListBox::open_list(), nullptr);
}

TEST_F(Sheet_grid_window, ADataGridsNewSheetReplacesTheOldAndItsEditorKeysMoveTheCurrentCell) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 400, 250}, &host, 103));
  ::SetFocus(data.m_hWnd);
  data.sheet()->SetCellValue(1, 1, "old");
  data.recreate_sheet();  // the old sheet goes with its values
  ASSERT_NE(data.sheet(), nullptr);
  EXPECT_EQ(data.GetSpreadsheet(), data.sheet());
  EXPECT_TRUE(data.sheet()->GetCellValue(1, 1).IsEmpty());
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  // Message 1026 from the editor: Enter ends the edit and moves to the next cell.
  key(VK_RIGHT);
  key(VK_DOWN);
  type("9");
  ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
  ::SendMessageA(data.m_hWnd, WM_USER + 2, VK_RETURN, 0);
  EXPECT_EQ(data.edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(data.sheet()->GetCellValue(2, 2).to_string(), "9");
  EXPECT_EQ(data.cells().column(), 2);  // from (1, 1) in data cells, the next column
  EXPECT_EQ(data.cells().row(), 1);
  ::SendMessageA(data.m_hWnd, WM_USER + 2, VK_UP, 0);
  EXPECT_EQ(data.cells().row(), 0);
}

// The editor's navigation message moves only from a text column: in a
// check column the edit stays open and the current cell stays. The column
// is the edited cell's, not the one the current cell had before.
TEST_F(Sheet_grid_window, ADataGridsEditorKeysMoveOnlyFromATextColumn) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 400, 250}, &host, 105));
  auto record = [](int kind) {
    sheet_grid::Data_grid_column c;
    c.source = "self.Done";
    c.value_kind = kind;
    return c;
  };
  data.add_column(record(sheet_grid::column_kind::text));
  data.add_column(record(sheet_grid::column_kind::check));
  ::SetFocus(data.m_hWnd);
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  key(VK_RIGHT);
  key(VK_DOWN);
  type("9");
  ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
  ::SendMessageA(data.m_hWnd, WM_USER + 2, VK_RETURN, 0);
  EXPECT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(data.cells().column(), 1) << "the edited cell";
  EXPECT_EQ(data.cells().row(), 1);
  data.clear_columns();
  data.add_column(record(sheet_grid::column_kind::text));
  ::SendMessageA(data.m_hWnd, WM_USER + 2, VK_RETURN, 0);
  EXPECT_EQ(data.edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(data.sheet()->GetCellValue(2, 2).to_string(), "9");
  EXPECT_EQ(data.cells().column(), 2);
  EXPECT_EQ(data.cells().row(), 1);
}

// A column border dragged in a bound grid: the width goes into the record
// the column shows (past a hidden one), and a new binding keeps it.
TEST_F(Sheet_grid_window, ADataGridsDraggedColumnWidthIsKeptInItsRecord) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 480, 300}, &host, 106));
  auto record = [](const char* name, int width, bool visible) {
    sheet_grid::Data_grid_column c;
    c.name = c.caption = name;
    c.source = std::string("self.") + name;
    c.width = width;
    c.visible = visible;
    return c;
  };
  data.add_column(record("Name", 120, true));
  data.add_column(record("Hidden", 200, false));
  data.add_column(record("Duration", 80, true));
  data.bind_columns();
  ASSERT_NE(data.bound_sheet(), nullptr);
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  ASSERT_EQ(data.sheet()->GetColumnWidth(2), 80);
  const auto r = sheet_grid::cell_rect(*data.sheet(), data.view(), 2, 1);
  const POINT border{r.right - 1, 10};
  ::SendMessageA(data.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border.x, border.y));
  ::SendMessageA(data.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x + 15, 10));
  ::SendMessageA(data.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x + 30, 10));
  ::SendMessageA(data.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(border.x + 30, 10));
  pump();
  EXPECT_EQ(data.sheet()->GetColumnWidth(2), 110);
  ASSERT_EQ(data.columns().size(), 3u);
  EXPECT_EQ(data.columns()[0].width, 120);
  EXPECT_EQ(data.columns()[1].width, 200);
  EXPECT_EQ(data.columns()[2].width, 110);
  data.bind_columns();
  EXPECT_EQ(data.sheet()->GetColumnWidth(1), 120);
  EXPECT_EQ(data.sheet()->GetColumnWidth(2), 110);
}

// A bound grid's column dragged shut stays shut when the grid is bound again.
TEST_F(Sheet_grid_window, ADataGridsColumnDraggedShutStaysShutThroughANewBinding) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 480, 300}, &host, 107));
  sheet_grid::Data_grid_column name;
  name.name = name.caption = "Name";
  name.source = "self.Name";
  name.width = sheet_grid::width_not_given;
  sheet_grid::Data_grid_column duration = name;
  duration.name = duration.caption = "Duration";
  duration.source = "self.Duration";
  data.add_column(name);
  data.add_column(duration);
  data.bind_columns();
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  const int fallback = data.sheet()->GetColumnWidth(1);
  ASSERT_GT(fallback, 20);
  const auto r = sheet_grid::cell_rect(*data.sheet(), data.view(), 1, 1);
  const POINT border{r.right - 1, 10};
  ::SendMessageA(data.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border.x, border.y));
  ::SendMessageA(data.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x - fallback / 2, 10));
  ::SendMessageA(data.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border.x - fallback - 20, 10));
  ::SendMessageA(data.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(border.x - fallback - 20, 10));
  pump();
  EXPECT_EQ(data.sheet()->GetColumnWidth(1), 0);
  EXPECT_EQ(data.columns()[0].width, 0);
  EXPECT_EQ(data.columns()[1].width, sheet_grid::width_not_given);
  data.bind_columns();
  EXPECT_EQ(data.sheet()->GetColumnWidth(1), 0);
  EXPECT_EQ(data.sheet()->GetColumnWidth(2), fallback);
}

// In data entry the editor's Enter and arrows move the grid's current cell
// (Enter and Right to the next cell), the value committed on the way and
// the focus following; with Ctrl the rows passed join the selection, which
// shows as one area of whole rows.
TEST_F(Sheet_grid_window, ADataGridInDataEntryMovesByTheEditorsKeysAndShowsItsSelectedRows) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 480, 300}, &host, 108));
  data.SetDataEntry(true);
  data.set_multi_selection(true);
  ::SetFocus(data.m_hWnd);
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  kernel::iSpreadsheet& s = *data.sheet();
  key(VK_RIGHT);
  key(VK_DOWN);
  struct Step {
    const char* typed;
    WORD key;
    bool ctrl;
    int x, y;          // the cell the value went to
    int column, row;   // the current cell after it (data cells)
  };
  const Step steps[] = {
      {"5", VK_RETURN, false, 2, 2, 2, 1},
      {"6", VK_DOWN, false, 3, 2, 2, 2},
      {"7", VK_LEFT, false, 3, 3, 1, 2},
      {"8", VK_DOWN, true, 2, 3, 1, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    type(step.typed);
    ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
    if (step.ctrl)
      ctrl_key(step.key);
    else
      key(step.key);
    EXPECT_EQ(data.edit_state(), CSpreadsheetGrid::edit_none);
    EXPECT_EQ(s.GetCellValue(step.x, step.y).to_string(), step.typed);
    EXPECT_EQ(data.cells().column(), step.column);
    EXPECT_EQ(data.cells().row(), step.row);
    EXPECT_EQ(s.GetSelectionFocusedX(0), step.column + 1);
    EXPECT_EQ(s.GetSelectionFocusedY(0), step.row + 1);
  }
  EXPECT_EQ(data.cells().selected_rows(), (std::vector<int>{3, 2}));
  int at = -1;
  EXPECT_TRUE(data.find_selected_row(2, at));
  EXPECT_EQ(at, 1);
  ASSERT_EQ(s.selections.size(), 2u);
  EXPECT_EQ(s.selections[1].area, (kernel::Sheet_area{1, 3, 10, 4}));
  // without data entry Enter is the grid's own: the focus goes down
  data.SetDataEntry(false);
  type("9");
  key(VK_RETURN);
  EXPECT_EQ(s.GetCellValue(2, 4).to_string(), "9");
  EXPECT_EQ(s.GetSelectionFocusedY(0), 5);
  EXPECT_EQ(data.cells().row(), 3);
}

// Insert and Delete make and remove a row of the grid's own sheet at the
// selection's top; the cells below move, the current cell is the row made,
// and without a row editor, or while the editor is open, they do nothing.
TEST_F(Sheet_grid_window, ADataGridsInsertAndDeleteMakeAndRemoveRowsAtTheSelection) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE, RECT{0, 0, 480, 300}, &host, 109));
  kernel::iSpreadsheet& s = *data.sheet();
  for (int y = 1; y <= 10; ++y) s.SetCellValue(1, y, y * 10);
  ::SetFocus(data.m_hWnd);
  ::RedrawWindow(data.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  const auto at = [&](int x, int y) {
    const auto r = sheet_grid::cell_rect(s, data.view(), x, y);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto value = [&](int y) {
    const variant v = s.GetCellValue(1, y);
    return v.IsEmpty() ? std::string("-") : std::string(v.to_string().c_str());
  };
  const auto click_at = [&](POINT p) {
    ::SendMessageA(data.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(data.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    pump();
  };
  click_at(at(2, 3));
  key(VK_DELETE);  // no row editor: the sheet's Delete, which does nothing
  EXPECT_EQ(value(3), "30");
  EXPECT_EQ(s.GetActiveRangeBottom(), 10);

  data.edit_own_rows();
  ASSERT_NE(data.row_editor(), nullptr);
  key(VK_INSERT);
  EXPECT_EQ(value(3), "-");
  EXPECT_EQ(value(4), "30");
  EXPECT_EQ(value(11), "100");
  EXPECT_EQ(s.GetActiveRangeBottom(), 11);
  EXPECT_EQ(data.cells().column(), 1);
  EXPECT_EQ(data.cells().row(), 2);
  EXPECT_EQ(s.GetSelectionFocusedX(0), 2);
  EXPECT_EQ(s.GetSelectionFocusedY(0), 3);
  key(VK_DELETE);  // the row made
  key(VK_DELETE);  // and the one that was there
  EXPECT_EQ(value(3), "40");
  EXPECT_EQ(value(2), "20");
  EXPECT_EQ(s.GetActiveRangeBottom(), 9);
  EXPECT_EQ(data.cells().row(), 2);

  // the editor open: Delete is the editor's
  type("x");
  ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
  key(VK_DELETE);
  EXPECT_EQ(s.GetActiveRangeBottom(), 9);
  key(VK_ESCAPE);
  ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_none);

  // down to the last row, which stays
  click_at(at(1, 1));
  for (int i = 0; i < 12; ++i) key(VK_DELETE);
  EXPECT_EQ(s.GetActiveRangeBottom(), 1);
  EXPECT_EQ(value(1), "-");
  EXPECT_EQ(data.cells().row(), 0);
}

TEST_F(Sheet_grid_window, AGridDestroyedWhileEditingCommitsAndLeavesNoEditingGrid) {
  key(VK_RIGHT);
  type("last words");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  grid.reset();
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "last words");
  EXPECT_EQ(sheet_grid::editing_grid, nullptr);
  EXPECT_EQ(sheet_grid::active_cell_editor, nullptr);
  EXPECT_FALSE(kernel::spreadsheet_interface->is_editing());
  EXPECT_EQ(sheet_grid::Spreadsheet_win_interface::instance().registry_size(), 0);
}

// Band shifts the kernel queues during an edit (kinds 1 and 4) run on the
// sheet when the edit ends: rows 2..3 of columns 1..2 open, then close again.
TEST_F(Sheet_grid_window, BandShiftsQueuedDuringAnEditRunWhenItEnds) {
  sheet.GetCellAttribs(3, 3, true)->SetAutoStartEdit(true);
  const struct {
    bool second;  // queued as the kernel's second shift call
    int mode;
    long at_2, at_4, at_10;  // column 1, rows 2, 4 and 10, afterwards (0: empty)
  } cases[] = {{false, 1, 0, 2, 8}, {true, 3, 2, 4, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    kernel::spreadsheet_interface->request_cell_edit(&sheet, 3, 3, 0);
    sheet_grid::Spreadsheet_win_interface::instance().start_cell_edit();
    ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
    const long before = sheet.GetCellValue(1, 4).to_long();
    if (c.second)
      kernel::spreadsheet_interface->queue_shift_cells_2(1, 2, 2, 4, c.mode);
    else
      kernel::spreadsheet_interface->queue_shift_cells(1, 2, 2, 4, c.mode);
    EXPECT_EQ(sheet.GetCellValue(1, 4).to_long(), before) << "nothing moves while the edit runs";
    kernel::spreadsheet_interface->end_edit();
    EXPECT_TRUE(grid->pending_ops().empty());
    EXPECT_EQ(sheet.GetCellValue(1, 2).to_long(), c.at_2);
    EXPECT_EQ(sheet.GetCellValue(1, 4).to_long(), c.at_4);
    EXPECT_EQ(sheet.GetCellValue(1, 10).to_long(), c.at_10);
  }
}

// Cells to repaint are collected and repainted by one posted message: a
// range inside what is collected posts nothing more, one that grows it posts
// again, and the message handled first repaints the union.
TEST_F(Sheet_grid_window, CellsToRepaintAreCollectedForOnePostedMessage) {
  paint();
  ASSERT_EQ(repaint_messages(), 0);
  grid->RepaintCells({2, 2, 3, 3});
  grid->RepaintCells({2, 3, 3, 3});
  RECT update{};
  EXPECT_FALSE(::GetUpdateRect(grid->m_hWnd, &update, FALSE)) << "nothing is invalidated before the message";
  grid->RepaintCells({5, 6, 5, 6});
  EXPECT_EQ(repaint_messages(), 2);
  ASSERT_TRUE(::GetUpdateRect(grid->m_hWnd, &update, FALSE));
  const auto first = sheet_grid::cell_rect(sheet, grid->view(), 2, 2);
  const auto last = sheet_grid::cell_rect(sheet, grid->view(), 5, 6);
  EXPECT_LE(update.left, first.left);
  EXPECT_LE(update.top, first.top);
  EXPECT_GE(update.right, last.right);
  EXPECT_GE(update.bottom, last.bottom);
  // Everything: the whole client area.
  paint();
  grid->RepaintCells({1, 1, INT_MAX, INT_MAX});
  EXPECT_EQ(repaint_messages(), 1);
  RECT client{};
  ::GetClientRect(grid->m_hWnd, &client);
  ASSERT_TRUE(::GetUpdateRect(grid->m_hWnd, &update, FALSE));
  EXPECT_TRUE(::EqualRect(&update, &client));
  paint();
  // Without a sheet nothing is collected.
  grid->SetSpreadsheet(nullptr);
  grid->RepaintCells({1, 1, 2, 2});
  EXPECT_EQ(repaint_messages(), 0);
}

TEST_F(Sheet_grid_window, TheKernelReachesTheGridThroughTheWindowSide) {
  sheet_grid::Spreadsheet_win_interface& ui = sheet_grid::Spreadsheet_win_interface::instance();
  EXPECT_EQ(grid->communicator().model, &sheet);  // registered when it took the focus
  sheet.GetCellAttribs(2, 3, true)->SetAutoStartEdit(true);
  kernel::spreadsheet_interface->request_cell_edit(&sheet, 2, 3, 0);
  ui.start_cell_edit();
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_TRUE(kernel::spreadsheet_interface->is_editing());
  EXPECT_EQ(kernel::spreadsheet_interface->edited_column(), 2);
  EXPECT_EQ(kernel::spreadsheet_interface->edited_row(), 3);
  // Two structural changes queued during the edit both run when it ends.
  kernel::spreadsheet_interface->queue_insert_rows(1, 2);
  kernel::spreadsheet_interface->queue_insert_columns(1, 1);
  EXPECT_EQ(grid->pending_ops().size(), 2u);
  kernel::spreadsheet_interface->end_edit();
  EXPECT_FALSE(kernel::spreadsheet_interface->is_editing());
  EXPECT_TRUE(grid->pending_ops().empty());
  EXPECT_EQ(sheet.GetCellValue(2, 3).to_long(), 1);  // row 1 moved down by two, across by one
  // A changed range repaints at the document's idle.
  paint();
  sheet.SetCellValue(4, 4, "new");
  kernel::spreadsheet_interface->invalidate_range(&sheet, 4, 4, 4, 4, 0);
  ui.repaint_dirty_ranges_and_reset();
  EXPECT_EQ(repaint_messages(), 1);
  RECT update{};
  EXPECT_TRUE(::GetUpdateRect(grid->m_hWnd, &update, FALSE));
  const auto cell = sheet_grid::cell_rect(sheet, grid->view(), 4, 4);
  EXPECT_LE(update.left, cell.left);
  EXPECT_GE(update.right, cell.right);
}

TEST_F(Sheet_grid_window, ADataGridShowsItsOwnTenByTenSheetWithTheEditorOpen) {
  grid.reset();
  Data_grid data;
  ASSERT_TRUE(data.Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 480, 300}, &host, 102));
  ASSERT_NE(data.sheet(), nullptr);
  EXPECT_EQ(data.sheet()->GetActiveRangeRight(), 10);
  EXPECT_EQ(data.sheet()->GetActiveRangeBottom(), 10);
  EXPECT_TRUE(data.sheet()->sheet_attribs.AreHeadersVisible());
  ::SetFocus(data.m_hWnd);
  data.sheet()->SetCellValue(1, 1, "Stage");
  data.sheet()->SetCellValue(2, 1, "Start");
  data.sheet()->SetCellValue(1, 2, "Earthworks section one, north carriageway");
  key(VK_DOWN);
  key(VK_RIGHT);
  type("2027-05-03");
  ASSERT_EQ(data.edit_state(), CSpreadsheetGrid::edit_text);
  ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  auto pixels = pixel_test::screen_pixels(host.m_hWnd);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                 std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/data-grid.png"));
  key(VK_RETURN);
  EXPECT_EQ(data.sheet()->GetCellValue(2, 2).to_string(), "2027-05-03");
  // Moving past the last row stays at the sheet's edge.
  for (int i = 0; i < 12; ++i) key(VK_DOWN);
  EXPECT_EQ(data.sheet()->GetSelectionFocusedY(0), 10);
}

// --- context menu, commands, Tab, data entry ---

// A data server that fills the grid's menu.
struct Menu_server : CFitServer {
  int asked = 0;
  bool fills = true;
  bool OnServerCall(Fit_call& call) override {
    if (call.code != fit_code::call_build_menu || !call.menu) return false;
    ++asked;
    if (!fills) return false;
    auto* menu = static_cast<HMENU>(call.menu);
    ::AppendMenuA(menu, MF_STRING, 7, "Insert row");
    ::AppendMenuA(menu, MF_STRING, 8, "Delete row");
    return true;
  }
};

// Outside developer mode the menu has no "Properties" of its own.
struct Plain_user_mode {
  unsigned mode = GetUIMode();
  Plain_user_mode() { SetUIMode(mode & ~ui_mode::panels); }
  ~Plain_user_mode() { SetUIMode(mode); }
};

struct Shown_menu {
  bool seen = false;
  RECT rect{};
  std::vector<std::string> items;
  bool owner_drawn = false;
};
Shown_menu g_shown;
void CALLBACK read_menu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND window = ::FindWindowA("#32768", nullptr);
  g_shown.seen = window && ::IsWindowVisible(window);
  if (g_shown.seen) {
    ::GetWindowRect(window, &g_shown.rect);
    auto* menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
    const int n = menu ? ::GetMenuItemCount(menu) : 0;
    g_shown.owner_drawn = n > 0;
    for (int i = 0; i < n; ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_DATA;
      ::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
      if (!(info.fType & MFT_OWNERDRAW)) g_shown.owner_drawn = false;
      const SDrawingInfo* record = menu_manager.record_of(info.dwItemData);
      g_shown.items.push_back(record ? record->text : std::string("?"));
    }
  }
  ::EndMenu();
}

TEST_F(Sheet_grid_window, TheContextMenuShowsTheServersEntriesOwnerDrawnForThePressedCell) {
  const Plain_user_mode plain;
  Menu_server server;
  grid->link(&server, 0, 0);
  struct {
    bool by_key;  // the menu key: at the mouse
    int x, y;
  } cases[] = {{false, 3, 4}, {true, 5, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by_key);
    g_shown = {};
    const int selects = sheet.selects;
    POINT at = centre(c.x, c.y);
    ::ClientToScreen(grid->m_hWnd, &at);
    ::SetCursorPos(at.x, at.y);
    ::SetTimer(nullptr, 0, 150, &read_menu);
    const LPARAM where = c.by_key ? MAKELPARAM(-1, -1) : MAKELPARAM(at.x, at.y);
    ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), where);
    pump();
    EXPECT_EQ(focus(), (kernel::Sheet_area{c.x, c.y, c.x, c.y})) << "the menu is the pressed cell's";
    EXPECT_GT(sheet.selects, selects) << "its select action ran first";
    ASSERT_TRUE(g_shown.seen);
    EXPECT_EQ(g_shown.items, (std::vector<std::string>{"Insert row", "Delete row"}));
    EXPECT_TRUE(g_shown.owner_drawn);
    EXPECT_NEAR(g_shown.rect.left, at.x, 2);
    EXPECT_NEAR(g_shown.rect.top, at.y, 2);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
  // A server that adds nothing: no menu shows.
  server.fills = false;
  g_shown = {};
  ::SetTimer(nullptr, 0, 150, &read_menu);
  ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(-1, -1));
  pump();
  EXPECT_FALSE(g_shown.seen);
  EXPECT_GE(server.asked, 3);
  // The menu's press on the focused cell changes no value and starts no edit.
  sheet.GetCellAttribs(4, 4, true)->SetCellKind(kernel::sheet_kind_check);
  sheet.SetCellValue(4, 4, 0);
  sheet.GetCellAttribs(3, 4, true)->SetAutoStartEdit(true);
  for (int x : {4, 3}) {
    SCOPED_TRACE(x);
    grid->SetFocusCell(x, 4);
    POINT at = centre(x, 4);
    ::ClientToScreen(grid->m_hWnd, &at);
    ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(at.x, at.y));
    pump();
    EXPECT_EQ(sheet.GetCellValue(4, 4).to_long(), 0);
    EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  }
  grid->link(nullptr, 0, 0);
}

// "Properties" ends the menu in developer mode while the settings show it,
// also when the servers add nothing; its command asks for the property
// sheet. The running edit's own right click gives the grid's menu and the
// edit stays open until a command commits it.
HWND g_properties_for = nullptr;
void record_properties(HWND grid) { g_properties_for = grid; }

TEST_F(Sheet_grid_window, DeveloperModeEndsTheMenuWithPropertiesAndTheEditorShowsTheGridsMenu) {
  Menu_server server;
  grid->link(&server, 0, 0);
  const unsigned mode = GetUIMode();
  User_interface_settings& settings = User_interface_settings::instance();
  const bool shown = settings.show_menu_properties_item();
  struct {
    bool developer, setting, fills;
    std::vector<std::string> items;
  } cases[] = {
      {true, true, true, {"Insert row", "Delete row", "", "Properties"}},
      {true, true, false, {"", "Properties"}},
      {false, true, true, {"Insert row", "Delete row"}},
      {true, false, true, {"Insert row", "Delete row"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.developer << c.setting << c.fills);
    SetUIMode(c.developer ? (mode | ui_mode::panels) : (mode & ~ui_mode::panels));
    settings.set_show_menu_properties_item(c.setting);
    server.fills = c.fills;
    g_shown = {};
    POINT at = centre(2, 3);
    ::ClientToScreen(grid->m_hWnd, &at);
    ::SetTimer(nullptr, 0, 150, &read_menu);
    ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(at.x, at.y));
    pump();
    ASSERT_TRUE(g_shown.seen);
    EXPECT_EQ(g_shown.items, c.items);
  }
  settings.set_show_menu_properties_item(shown);

  // The command asks for the property sheet, when there is one to show.
  std::vector<UINT> run;
  menu_manager.set_action_handler([&](UINT id, int) {
    run.push_back(id);
    return true;
  });
  g_properties_for = nullptr;
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, CSpreadsheetGrid::properties_command, 0);
  EXPECT_EQ(g_properties_for, nullptr) << "no property sheet to show";
  CSpreadsheetGrid::SetPropertiesHandler(&record_properties);
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, CSpreadsheetGrid::properties_command, 0);
  EXPECT_EQ(g_properties_for, grid->m_hWnd);
  CSpreadsheetGrid::SetPropertiesHandler(nullptr);

  // The editor's menu (outside developer mode): at the caret from the menu
  // key, the grid's entries.
  SetUIMode(mode & ~ui_mode::panels);
  server.fills = true;
  grid->SetFocusCell(2, 3);
  type("7");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  g_shown = {};
  ::SetTimer(nullptr, 0, 150, &read_menu);
  ::SendMessageA(grid->editor(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->editor()), MAKELPARAM(-1, -1));
  pump();
  ASSERT_TRUE(g_shown.seen);
  EXPECT_EQ(g_shown.items, (std::vector<std::string>{"Insert row", "Delete row"}));
  RECT editor{};
  ::GetWindowRect(grid->editor(), &editor);
  EXPECT_GE(g_shown.rect.left, editor.left - 2);
  EXPECT_LE(g_shown.rect.top, editor.bottom + 2);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text) << "the menu alone ends no edit";
  EXPECT_EQ(focus(), (kernel::Sheet_area{2, 3, 2, 3}));
  EXPECT_NE(sheet.GetCellValue(2, 3).to_string(), "7");
  // its command commits the edit before it runs
  run.clear();
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, 8, 0);
  EXPECT_EQ(run, std::vector<UINT>{8});
  EXPECT_EQ(sheet.GetCellValue(2, 3).to_string(), "7");
  menu_manager.set_action_handler({});
  if (grid->edit_state() == CSpreadsheetGrid::edit_text) key(VK_ESCAPE);
  SetUIMode(mode);
  grid->link(nullptr, 0, 0);
}

// The real right button: the menu opens under the mouse and the entry the
// keyboard picks reaches the menu manager's actions as the grid's command.
TEST_F(Sheet_grid_window, ARightClickPicksAServersEntryAsACommand) {
  const Plain_user_mode plain;
  Menu_server server;
  grid->link(&server, 0, 0);
  std::vector<UINT> run;
  menu_manager.set_action_handler([&](UINT id, int) {
    run.push_back(id);
    return true;
  });
  POINT at = centre(2, 5);
  ::ClientToScreen(grid->m_hWnd, &at);
  {
    win_test::Popup_menu_watch watch(8);
    kavra_test::right_click_screen(at);
    for (int i = 0; i < 250 && run.empty(); ++i) {
      pump();
      ::Sleep(20);
    }
    EXPECT_EQ(watch.opened(), 1);
    EXPECT_NE(watch.find(7), nullptr);
    EXPECT_NEAR(watch.shown_at().left, at.x, 2);
  }
  EXPECT_EQ(run, std::vector<UINT>{8});
  EXPECT_EQ(focus(), (kernel::Sheet_area{2, 5, 2, 5}));
  menu_manager.set_action_handler({});
  grid->link(nullptr, 0, 0);
}

TEST_F(Sheet_grid_window, MenuCommandsTabInADialogAndTheDataEntryRequest) {
  std::vector<std::pair<UINT, int>> actions;
  menu_manager.set_action_handler([&](UINT id, int mode) {
    actions.emplace_back(id, mode);
    return true;
  });
  // A menu command commits the open edit first, then goes to the actions.
  key(VK_RIGHT);
  type("5");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  // the editor's own notifications are not commands
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(CSpreadsheetGrid::editor_id, EN_CHANGE),
                 reinterpret_cast<LPARAM>(grid->editor()));
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, 7, 0);
  EXPECT_EQ(actions, (std::vector<std::pair<UINT, int>>{{7u, 1}}));
  EXPECT_EQ(sheet.GetCellValue(2, 1).to_string(), "5");
  menu_manager.set_action_handler({});
  if (grid->edit_state() == CSpreadsheetGrid::edit_text) key(VK_ESCAPE);
  ::SetFocus(grid->m_hWnd);

  // Tab reaches the key handler before the dialog that holds the grid.
  const int x = focus().left;
  MSG tab{grid->m_hWnd, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(host.m_hWnd, &tab));
  EXPECT_EQ(focus().left, x + 1);
  MSG other{grid->m_hWnd, WM_KEYDOWN, VK_F5, 1, 0, {}};
  EXPECT_FALSE(grid->PreTranslateMessage(&other));

  // The data entry request: the user operations (a user dialog's grid is in
  // the sample's facts dialog test).
  Fit_long_data out;
  ASSERT_TRUE(grid->GetLongData(fit_code::data_entry, out));
  EXPECT_EQ(out.number, 0);
  grid->EnableUserOperations(1);
  ASSERT_TRUE(grid->GetLongData(fit_code::data_entry, out));
  EXPECT_EQ(out.number, 1);
  EXPECT_FALSE(grid->in_modal_dialog());
  // other requests are the control's
  EXPECT_FALSE(grid->GetLongData(fit_code::data_125071, out));
}

// The cell editor in a dialog: it asks for arrows, Tab, every key and
// character, so the dialog's keys pass it by: Tab and Enter reach the editor
// (Enter ends the edit, no button is pressed); once it has closed, Enter in
// another control presses the dialog's default button, which kept its look,
// and Tab moves among the controls.
TEST_F(Sheet_grid_window, InADialogTheEditorTakesEnterAndTabAndTheDefaultButtonStays) {
  grid.reset();
  struct Template {
    DLGTEMPLATE t;
    WORD menu, window_class, title;
  } blank{};
  blank.t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
  blank.t.cx = 300;
  blank.t.cy = 220;
  static std::vector<WORD> commands;
  commands.clear();
  const DLGPROC proc = [](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
  };
  HWND dialog = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), &blank.t, host.m_hWnd, proc, 0);
  ASSERT_TRUE(dialog);
  constexpr int default_id = 1234;  // not IDOK, so that a lost default shows
  HWND box = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4, 4, 120, 20, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(10)), nullptr, nullptr);
  HWND button = ::CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 4, 60,
                                  22, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(default_id)), nullptr,
                                  nullptr);
  ::SendMessageA(dialog, DM_SETDEFID, default_id, 0);
  CWnd parent;
  parent.Attach(dialog);
  grid = std::make_unique<CSpreadsheetGrid>();
  ASSERT_TRUE(grid->Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, RECT{4, 40, 400, 300}, &parent, 100));
  grid->SetSpreadsheet(&sheet);
  paint();
  // keys as the dialog's loop takes them
  auto dialog_key = [dialog](WORD vk) {
    HWND to = ::GetFocus();
    ::PostMessageA(to, WM_KEYDOWN, vk, 1);
    if (vk != VK_RETURN && vk != VK_TAB) ::PostMessageA(to, WM_KEYUP, vk, 0xC0000001);
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!::IsDialogMessageA(dialog, &m)) {
        ::TranslateMessage(&m);
        ::DispatchMessageA(&m);
      }
  };
  auto is_default = [button] { return (::GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; };

  ::SetFocus(grid->m_hWnd);
  grid->SetFocusCell(2, 3);
  grid->BeginTextEdit(2, 3, "4", false);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  ASSERT_EQ(::GetFocus(), grid->editor());
  const LRESULT code = ::SendMessageA(grid->editor(), WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(code & 0xFF, 0xA7);
  EXPECT_NE(code & 0x1000000, 0);
  dialog_key(VK_TAB);
  EXPECT_TRUE(::GetFocus() == grid->editor() || ::GetFocus() == grid->m_hWnd) << "Tab went to the dialog";
  EXPECT_NE(::GetFocus(), box);
  if (grid->edit_state() != CSpreadsheetGrid::edit_text) {
    grid->BeginTextEdit(2, 3, "4", false);
    ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  }
  type("2");
  dialog_key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(sheet.GetCellValue(2, 3).to_string(), "42");
  EXPECT_TRUE(commands.empty()) << "Enter in the editor pressed button " << commands.front();
  EXPECT_TRUE(is_default());

  // the edit over, the dialog's keys are its own again
  ::SetFocus(box);
  dialog_key(VK_RETURN);
  EXPECT_EQ(commands, std::vector<WORD>{default_id});
  EXPECT_TRUE(is_default());
  dialog_key(VK_TAB);
  EXPECT_EQ(::GetFocus(), button);

  grid.reset();
  parent.Detach();
  ::DestroyWindow(dialog);
}

// --- an edit carried to its neighbours ---

class Carried_edit : public Sheet_grid_window {
protected:
  void SetUp() override {
    Sheet_grid_window::SetUp();
    sheet.SetActiveRange(1, 1, 4, 8);
    for (int x = 1; x <= 4; ++x) sheet.GetColumnAttribs(x, true)->SetAutoStartEdit(true);
    paint();
  }
  void edit(int x, int y) {
    grid->SetFocusCell(x, y);
    grid->BeginTextEdit(x, y, {}, false);
    ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  }
  [[nodiscard]] kernel::Sheet_area edited() const {
    int x = 0, y = 0;
    if (!grid->IsEditingCell(x, y)) return {};
    return {x, y, x, y};
  }
  [[nodiscard]] int caret() const {
    DWORD at = 0;
    ::SendMessageA(grid->editor(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&at));
    return static_cast<int>(at);
  }
};

TEST_F(Carried_edit, TheEditorsKeysCarryTheEditAndItsValueAlong) {
  sheet.SetCellValue(2, 3, "3");
  sheet.SetCellValue(2, 5, "five");
  edit(2, 3);
  type("x");
  key(VK_DOWN);
  EXPECT_EQ(sheet.GetCellValue(2, 3).to_string(), "3x") << "the value stays behind";
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 4, 2, 4}));
  EXPECT_EQ(focus(), edited());
  EXPECT_EQ(caret(), 0) << "down: the caret at the start";
  EXPECT_EQ(::GetFocus(), grid->editor());
  key(VK_UP);
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 3, 2, 3}));
  EXPECT_EQ(caret(), 2) << "up: at the end";
  // Tab and Shift+Tab along the row, wrapping where the range ends.
  struct {
    int from_x, from_y;
    bool back;
    kernel::Sheet_area to;
  } moves[] = {{2, 3, false, {3, 3, 3, 3}}, {4, 3, false, {1, 4, 1, 4}}, {1, 4, true, {4, 3, 4, 3}},
               {3, 4, true, {2, 4, 2, 4}}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.from_x * 10 + m.from_y);
    key(VK_ESCAPE);
    edit(m.from_x, m.from_y);
    if (m.back)
      shift_key(VK_TAB);
    else
      key(VK_TAB);
    EXPECT_EQ(edited(), m.to);
  }
  // A collapsed row between is stepped over.
  key(VK_ESCAPE);
  sheet.GetRowAttribs(6, true)->SetCollapsed(true);
  edit(2, 5);
  key(VK_DOWN);
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 7, 2, 7}));
  EXPECT_EQ(sheet.GetCellValue(2, 5).to_string(), "five") << "an unchanged text writes nothing";
}

TEST_F(Carried_edit, EdgesReadOnlyTargetsAndRefusalsStopTheMove) {
  // Up from the range's top row: the editor stays.
  edit(2, 1);
  key(VK_UP);
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 1, 2, 1}));
  EXPECT_TRUE(::IsWindowVisible(grid->editor()));
  // Shift+Tab from the first column of the first row: nowhere to go.
  key(VK_ESCAPE);
  edit(1, 1);
  shift_key(VK_TAB);
  EXPECT_EQ(edited(), (kernel::Sheet_area{1, 1, 1, 1}));
  key(VK_ESCAPE);
  // Into a read-only cell: the edit ends there without a new one, the focus moves.
  sheet.GetCellAttribs(2, 3, true)->SetReadOnly(true);
  edit(2, 2);
  key(VK_DOWN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(focus(), (kernel::Sheet_area{2, 3, 2, 3}));
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // A refused value keeps the edit, and the focus, where it was.
  edit(3, 4);
  ::SetWindowTextA(grid->editor(), "bad");
  ::SendMessageA(grid->editor(), EM_SETMODIFY, TRUE, 0);
  key(VK_DOWN);
  EXPECT_EQ(edited(), (kernel::Sheet_area{3, 4, 3, 4}));
  EXPECT_EQ(focus(), edited());
  EXPECT_EQ(grid->refusal(), "Not a valid quantity");
  EXPECT_EQ(grid->next_edit(), (sheet_grid::Cell{0, 0}));
  key(VK_ESCAPE);
  // A cell that does not stop by itself keeps the keys for its text.
  sheet.GetCellAttribs(1, 5, true)->SetAutoStopEdit(false);
  edit(1, 5);
  key(VK_DOWN);
  EXPECT_EQ(edited(), (kernel::Sheet_area{1, 5, 1, 5}));
  // Shift+Tab on the first column of an open-ended range does not wrap.
  key(VK_ESCAPE);
  sheet.SetActiveRange(1, 1, INT_MAX, 8);
  edit(1, 3);
  shift_key(VK_TAB);
  EXPECT_EQ(edited(), (kernel::Sheet_area{1, 3, 1, 3}));
}

TEST_F(Carried_edit, ACommandCommitsAndResumesTheEditAndTheFocusComingBackResumesIt) {
  // The command's flush: committed, then the edit goes on at its caret.
  edit(2, 2);
  ::SetWindowTextA(grid->editor(), "abc");
  ::SendMessageA(grid->editor(), EM_SETMODIFY, TRUE, 0);
  ::SendMessageA(grid->editor(), EM_SETSEL, 1, 1);
  EXPECT_EQ(CSpreadsheetGrid::FlushCellEdit(), grid.get());
  EXPECT_EQ(sheet.GetCellValue(2, 2).to_string(), "abc");
  EXPECT_EQ(sheet.stopped, (std::vector<std::string>{"abc"}));
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 2, 2, 2}));
  EXPECT_EQ(caret(), 1);
  key(VK_ESCAPE);
  EXPECT_EQ(CSpreadsheetGrid::FlushCellEdit(), nullptr) << "no edit, nothing to flush";
  // The grid loses the focus on an auto-start cell and gets it back: the edit starts again.
  HWND other = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 310, 100, 20, host.m_hWnd, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ::SetFocus(grid->m_hWnd);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  ::SetFocus(other);
  EXPECT_EQ(grid->pending_edit(), (sheet_grid::Cell{2, 2}));
  ::SetFocus(grid->m_hWnd);
  pump();
  EXPECT_EQ(edited(), (kernel::Sheet_area{2, 2, 2, 2}));
  EXPECT_EQ(grid->pending_edit(), (sheet_grid::Cell{0, 0}));
  key(VK_ESCAPE);
  // A read-only cell is not remembered.
  sheet.GetCellAttribs(2, 2, true)->SetReadOnly(true);
  ::SetFocus(other);
  EXPECT_EQ(grid->pending_edit(), (sheet_grid::Cell{0, 0}));
  ::SetFocus(grid->m_hWnd);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  ::DestroyWindow(other);
}

// A single-line editor widens with its text (its width the text's and 20
// pixels, never past the grid), narrows back to where it started as the
// text goes; the wheel over the editor scrolls the grid.
TEST_F(Sheet_grid_window, ASingleLineEditorFitsItsTextAndTheWheelOverItScrollsTheGrid) {
  grid->SetFocusCell(2, 2);
  grid->BeginTextEdit(2, 2, {}, false);
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  RECT start{};
  ::GetWindowRect(grid->editor(), &start);
  type("a text that is a good deal wider than its cell");
  RECT wide{};
  ::GetWindowRect(grid->editor(), &wide);
  EXPECT_GT(wide.right - wide.left, start.right - start.left + 40);
  EXPECT_EQ(wide.left, start.left) << "it grows to the right only";
  RECT client{};
  ::GetClientRect(grid->m_hWnd, &client);
  ::MapWindowPoints(grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(wide.right, client.right);
  for (int i = 0; i < 60; ++i) ::PostMessageA(grid->editor(), WM_KEYDOWN, VK_BACK, 1);
  pump();
  RECT narrow{};
  ::GetWindowRect(grid->editor(), &narrow);
  EXPECT_EQ(narrow.right - narrow.left, start.right - start.left);
  const int first = grid->view().first_visible_row;
  ::SendMessageA(grid->editor(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 50));
  EXPECT_EQ(grid->view().first_visible_row, first + 2);
  key(VK_ESCAPE);
}

}  // namespace
