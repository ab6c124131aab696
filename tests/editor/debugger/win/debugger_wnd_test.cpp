// The debugger window's break loop under Wine: a breakpoint stops the run,
// real keys step over, into and out and continue, a watch typed into its box
// follows the steps, watches are typed into their grid, changed and deleted, an immediate line answers in the output, and Pause
// stops the run and takes its changes back.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "editor/debugger/win/debugger_pages.h"
#include "editor/debugger/win/debugger_wnd.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/basic_debug.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/debug_sheets.h"
#include "platform/afx/afx_app.h"
#include "platform/vudure/ui_settings.h"
#include "platform/kernel/presentation/watch_sheet.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "support/screen_input.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

const char* const source = R"(Dim Changes

Function Inner(x)
  Dim y
  y = x * 2
  Inner = y
End Function

Function Outer(a)
  Dim r
  r = Inner(a)
  Changes = Changes + 1
  r = r + 1
  Outer = r
End Function
)";

std::string cell_text(const kernel::iSpreadsheet& sheet, int x, int y) {
  const variant v = sheet.GetCellValue(x, y);
  if (const vq_string* t = v.GetString()) return std::string(t->view());
  return v.GetTypeCode() == variant::vt_empty ? std::string() : std::string(v.to_string().c_str());
}

// The call stack page's rows as "procedure (module, line n)".
std::vector<std::string> stack_rows(const Sheet_variable_page* page) {
  std::vector<std::string> rows;
  const kernel::iSpreadsheet* s = page ? page->sheet() : nullptr;
  for (int y = 1; s && y <= s->GetMaxCellY(); ++y)
    rows.push_back(cell_text(*s, 1, y) + " (" + cell_text(*s, 2, y) + ", line " + cell_text(*s, 3, y) + ")");
  return rows;
}

// A names page's rows as "name = value".
std::vector<std::string> name_rows(const Sheet_variable_page* page) {
  std::vector<std::string> rows;
  const kernel::iSpreadsheet* s = page ? page->sheet() : nullptr;
  for (int y = 1; s && y <= s->GetMaxCellY(); ++y) rows.push_back(cell_text(*s, 1, y) + " = " + cell_text(*s, 2, y));
  return rows;
}

std::string text_of(HWND w) {
  char buf[512] = {};
  ::GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

std::vector<std::string> rows_of(HWND list) {
  std::vector<std::string> rows;
  const LRESULT n = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[512] = {};
    ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    rows.emplace_back(buf);
  }
  return rows;
}

// The user's side: waits until the location box shows `where`, notes what
// the panes show, then acts. Runs beside the break loop, which owns the windows.
struct User {
  CDebuggerWnd* wnd = nullptr;
  std::vector<std::string> locations;
  std::vector<std::vector<std::string>> watches, locals, stacks, outputs;
  std::atomic<bool> lost{false};

  // A window of the frame by its id, in its bars and pages too.
  HWND child(int id) const {
    if (HWND w = ::GetDlgItem(wnd->frame(), id)) return w;
    struct Find {
      int id;
      HWND found = nullptr;
      static BOOL CALLBACK each(HWND w, LPARAM data) {
        auto* f = reinterpret_cast<Find*>(data);
        if (::GetDlgCtrlID(w) != f->id) return TRUE;
        f->found = w;
        return FALSE;
      }
    } find{id};
    ::EnumChildWindows(wnd->frame(), Find::each, reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  // The watches grid's rows as "expression = value" (" : " for a watch that
  // could not be valued, shown in red), the blank last row left out. Read
  // once the loop has answered a message, so no fill is under way.
  std::vector<std::string> watch_rows() const {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(child(CDebuggerWnd::watches_id), WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
    const kernel::Watch_sheet& sheet = wnd->watch_sheet();
    const auto text = [&](int x, int y) {
      const variant v = sheet.GetCellValue(x, y);
      const vq_string* t = v.GetString();
      return t ? std::string(t->view()) : std::string();
    };
    std::vector<std::string> rows;
    for (int y = 1; y < sheet.GetMaxCellY(); ++y) {
      const kernel::iSpreadsheet_attr_data* a = sheet.AccessCellAttribs(kernel::Watch_sheet::value_column - 1, y - 1);
      const bool failed = a && a->GetFontColor() == kernel::Watch_sheet::failed_colour;
      rows.push_back(text(1, y) + (failed ? " : " : " = ") + text(2, y));
    }
    return rows;
  }
  // A press on a cell of the watches grid.
  void click_watch_cell(int x, int y) {
    CSpreadsheetGrid* grid = wnd->watch_grid();
    const sheet_grid::Rect r = sheet_grid::cell_rect(*grid->GetSpreadsheet(), grid->view(), x, y);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(grid->m_hWnd, &at);
    click_screen(at);
    std::this_thread::sleep_for(150ms);
  }
  bool wait_for(const std::string& where) {
    for (int i = 0; i < 400; ++i) {
      if (wnd->frame() && ::IsWindowVisible(wnd->frame()) && text_of(child(CDebuggerWnd::location_id)) == " " + where) {
        std::this_thread::sleep_for(60ms);
        locations.push_back(where);
        watches.push_back(watch_rows());
        locals.push_back(name_rows(wnd->watch_page(2)));
        stacks.push_back(stack_rows(wnd->call_stack_page()));
        outputs.push_back(rows_of(child(CDebuggerWnd::output_id)));
        return true;
      }
      std::this_thread::sleep_for(25ms);
    }
    lost = true;
    return false;
  }
  void click(int id) {
    RECT rc;
    ::GetWindowRect(child(id), &rc);
    click_screen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    std::this_thread::sleep_for(150ms);
  }
  void key(std::initializer_list<WORD> keys) {
    press(keys);
    std::this_thread::sleep_for(100ms);
  }
};

class DebuggerWnd : public ::testing::Test {
protected:
  void SetUp() override { vi.runtime().load_module("Calc", source); }
  Viz_interpreter vi;
};

TEST_F(DebuggerWnd, RealKeysStepIntoOverOutAndContinueWithAWatch) {
  CDebuggerWnd wnd(vi);
  std::string command_text;
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    // an immediate line in the stopped frame
    user.click(CDebuggerWnd::immediate_id);
    user.key({VK_CONTROL, VK_END});
    type_characters(L"a * 3");
    user.key({VK_RETURN});
    command_text = wnd.immediate_pane()->editor().get_text_bytes();
    // a watch typed into its box
    user.click(CDebuggerWnd::watch_edit_id);
    type_characters(L"y");
    user.key({VK_RETURN});
    user.key({VK_F11});
    if (!user.wait_for("Calc, line 4")) return;
    user.key({VK_F10});
    if (!user.wait_for("Calc, line 5")) return;
    user.key({VK_F10});
    if (!user.wait_for("Calc, line 6")) return;
    user.key({VK_SHIFT, VK_F11});
    if (!user.wait_for("Calc, line 12")) return;
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost) << "stopped at " << text_of(user.child(CDebuggerWnd::location_id));
  EXPECT_EQ(result.to_int(), 11);
  ASSERT_EQ(user.locations.size(), 5u);
  // the call stack at the first stop, and inside Inner
  EXPECT_EQ(user.stacks[0], (std::vector<std::string>{"Outer (Calc, line 11)"}));
  EXPECT_EQ(user.stacks[1], (std::vector<std::string>{"Inner (Calc, line 4)", "Outer (Calc, line 11)"}));
  EXPECT_EQ(user.locals[1], (std::vector<std::string>{"x = 5", "y = "}));
  // the watch follows the steps: no y in Outer, then y's value in Inner
  ASSERT_EQ(user.watches[1].size(), 1u);
  EXPECT_EQ(user.watches[1][0].rfind("y = ", 0), 0u) << user.watches[1][0];
  EXPECT_EQ(user.watches[3], (std::vector<std::string>{"y = 10"}));
  ASSERT_EQ(user.watches[4].size(), 1u);
  EXPECT_NE(user.watches[4][0].find(" : "), std::string::npos) << user.watches[4][0];
  // the immediate line and its answer
  const auto& out = user.outputs[1];
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], "a * 3");
  EXPECT_EQ(out.back(), ">15");
  // the command window: the answer under the line, a new command line after it
  EXPECT_EQ(command_text, "?a * 3\n>15\n?");
  // after the run: not stopped, the interpreter free again
  EXPECT_FALSE(wnd.stopped());
  EXPECT_FALSE(vi.IsDebugModeLocked());
}

TEST_F(DebuggerWnd, WatchesAreTypedIntoTheirGridChangedAndDeletedWithRealKeys) {
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  std::vector<std::vector<std::string>> seen;
  bool picture_saved = false;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    // into the blank row, twice: each is a watch valued in the stopped frame
    user.click_watch_cell(1, 1);
    type_characters(L"a");
    user.key({VK_RETURN});
    seen.push_back(user.watch_rows());
    user.click_watch_cell(1, 2);
    type_characters(L"a * 2");
    user.key({VK_RETURN});
    seen.push_back(user.watch_rows());
    {
      auto pixels = pixel_test::screen_pixels(wnd.frame());
      const char* dir = std::getenv("KAVRA_ARTIFACTS");
      picture_saved = pixels && png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                                   std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) +
                                                       "/debugger-watches.png");
    }
    // typed over the first: changed, and this one cannot be valued
    user.click_watch_cell(1, 1);
    type_characters(L"nosuch +");
    user.key({VK_RETURN});
    seen.push_back(user.watch_rows());
    // Delete on its row removes it
    user.click_watch_cell(1, 1);
    user.key({VK_DELETE});
    seen.push_back(user.watch_rows());
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(result.to_int(), 11);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"a = 5"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"a = 5", "a * 2 = 10"}));
  ASSERT_EQ(seen[2].size(), 2u);
  EXPECT_EQ(seen[2][0].rfind("nosuch + : ", 0), 0u) << seen[2][0];
  EXPECT_EQ(seen[2][1], "a * 2 = 10");
  EXPECT_EQ(seen[3], (std::vector<std::string>{"a * 2 = 10"}));
  ASSERT_EQ(wnd.session().watches().size(), 1u);
  EXPECT_EQ(wnd.session().watches()[0].expression, "a * 2");
  EXPECT_TRUE(picture_saved);
}

TEST_F(DebuggerWnd, PauseStopsTheRunAndTakesItsChangesBack) {
  CDebuggerWnd wnd(vi);
  int rollbacks = 0;
  wnd.set_rollback([&] { ++rollbacks; });
  vi.runtime().set_breakpoint("Calc", 13);
  User user;
  user.wnd = &wnd;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 13")) return;
    user.key({VK_PAUSE});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  int code = 0;
  try {
    vi.runtime().call("Outer", args);
  } catch (const basic_exeption& e) {
    code = e.GetErrorCode();
  }
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(code, basic_error::stopped);
  EXPECT_EQ(rollbacks, 1);
  EXPECT_FALSE(::IsWindowVisible(wnd.frame()));
}

// While stopped, a click on another window of the program does not reach it,
// but that window still paints; its own posted messages and a quit wait for
// the end of the stop instead of being lost.
TEST_F(DebuggerWnd, OtherWindowsPaintButTakeNoInputWhileStopped) {
  struct Counts {
    std::atomic<int> paints{0}, clicks{0};
  };
  static Counts counts;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      ::BeginPaint(w, &ps);
      ::EndPaint(w, &ps);
      ++counts.paints;
      return 0;
    }
    if (m == WM_LBUTTONDOWN) ++counts.clicks;
    return ::DefWindowProcA(w, m, wp, lp);
  };
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "KavraDebuggerTestOther";
  ::RegisterClassA(&wc);
  HWND other = ::CreateWindowExA(0, wc.lpszClassName, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 820, 40, 300, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(other, nullptr);
  ::UpdateWindow(other);
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 5);
  User user;
  user.wnd = &wnd;
  int paints_before = 0;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 5")) return;
    paints_before = counts.paints;
    ::InvalidateRect(other, nullptr, TRUE);
    RECT rc;
    ::GetWindowRect(other, &rc);
    click_screen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    std::this_thread::sleep_for(300ms);
    // a quit asked for while stopped is dropped
    ::PostMessageA(other, WM_APP + 7, 0, 0);
    ::PostThreadMessageA(::GetWindowThreadProcessId(wnd.frame(), nullptr), WM_QUIT, 3, 0);
    std::this_thread::sleep_for(100ms);
    // the debugger takes the focus back for the key
    user.click(CDebuggerWnd::immediate_id);
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(2)};
  EXPECT_EQ(vi.runtime().call("Outer", args).to_int(), 5);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_GT(counts.paints.load(), paints_before);
  EXPECT_EQ(counts.clicks.load(), 0);
  // the quit and the other window's own message come after the stop
  MSG m;
  EXPECT_TRUE(::PeekMessageA(&m, other, WM_APP + 7, WM_APP + 7, PM_REMOVE));
  EXPECT_TRUE(::PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  ::DestroyWindow(other);
}

// The rows the breakpoints grid shows, cells joined by "|"; asked once the
// window's thread has taken what was sent before.
std::vector<std::string> breakpoint_rows(CBreakpointsPage& page) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutA(page.grid().m_hWnd, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
  std::vector<std::string> rows;
  const int n = page.grid().grid().GetRowNumber();
  for (int i = 0; i < n; ++i) {
    std::string row;
    for (int c = 0; c < CBreakpointsFactory::columns; ++c) row += (c ? "|" : "") + page.cell_text(i, c);
    rows.push_back(row);
  }
  return rows;
}

// A point inside a cell on the screen: the middle of "Line" and "Active",
// near the left of the wide "Module" and "Condition".
POINT cell_centre(CBreakpointsPage& page, int row, int column) {
  const Vu_rect r = page.grid().grid().cell_rect(column, row);
  POINT at{column == 0 || column == 3 ? r.left + 20 : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(page.grid().m_hWnd, &at);
  return at;
}

// The breakpoints pane at a stop, with the mouse and keys: it lists every
// breakpoint; a click on "Active" switches one off, so the run passes it;
// Delete removes another; a double click shows a breakpoint's line in the
// source pane, which keeps the execution line marked.
TEST_F(DebuggerWnd, TheBreakpointsPaneSwitchesRemovesAndGoesToBreakpointsWhileStopped) {
  CDebuggerWnd wnd(vi);
  wnd.module_source = [](const std::string& module) { return module == "Calc" ? std::string(source) : std::string(); };
  std::vector<std::pair<std::string, int>> opened;
  wnd.open_source = [&](const std::string& module, int line) {
    opened.emplace_back(module, line);
    return true;
  };
  vi.runtime().set_breakpoint("Calc", 11);
  vi.runtime().set_breakpoint("Calc", 13);
  vi.runtime().set_breakpoint("Calc", 5);
  User user;
  user.wnd = &wnd;
  std::vector<std::string> at_stop, switched, removed;
  int marked = 0, marked_after = 0, caret_row = -1;
  std::string module_shown;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    CBreakpointsPage& list = *wnd.breakpoints_page();
    at_stop = breakpoint_rows(list);
    marked = wnd.marked_line();
    module_shown = wnd.source_module();
    click_screen(cell_centre(list, 1, 2));
    std::this_thread::sleep_for(200ms);
    switched = breakpoint_rows(list);
    click_screen(cell_centre(list, 2, 0));
    std::this_thread::sleep_for(150ms);
    user.key({VK_DELETE});
    removed = breakpoint_rows(list);
    // a double click on the row of line 13
    const POINT at = cell_centre(list, 1, 0);
    wait_out_double_click(at);
    INPUT in[5] = {mouse_input(at, MOUSEEVENTF_MOVE), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                   mouse_input(at, MOUSEEVENTF_LEFTUP), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                   mouse_input(at, MOUSEEVENTF_LEFTUP)};
    ::SendInput(5, in, sizeof(INPUT));
    std::this_thread::sleep_for(250ms);
    caret_row = wnd.source_pane()->editor().get_caret().row();
    marked_after = wnd.marked_line();
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(result.to_int(), 11);
  EXPECT_EQ(at_stop, (std::vector<std::string>{"Calc|11|Yes|", "Calc|13|Yes|", "Calc|5|Yes|"}));
  EXPECT_EQ(module_shown, "Calc");
  EXPECT_EQ(marked, 11);
  EXPECT_EQ(switched, (std::vector<std::string>{"Calc|11|Yes|", "Calc|13|No|", "Calc|5|Yes|"}));
  EXPECT_EQ(removed, (std::vector<std::string>{"Calc|11|Yes|", "Calc|13|No|"}));
  EXPECT_EQ(caret_row, 12);
  EXPECT_EQ(marked_after, 11);
  // while stopped the program's editors are left alone
  EXPECT_TRUE(opened.empty());
  // neither the switched-off line 13 nor the removed line 5 stopped the run
  EXPECT_EQ(wnd.session().stop_count(), 1u);
  ASSERT_EQ(vi.runtime().breakpoints().size(), 2u);
  EXPECT_FALSE(vi.runtime().breakpoints()[1].active);
  // without a stop a breakpoint is gone to in the program too
  EXPECT_TRUE(wnd.go_to_breakpoint(0));
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"Calc", 11}}));
  EXPECT_FALSE(wnd.go_to_breakpoint(2));
  EXPECT_EQ(wnd.marked_line(), 0) << "no line is marked once the run went on";
}

// The window's menu at a stop: View > Call stack and View > Breakpoints,
// chosen with the mouse, hide those bars and the source takes their room;
// docked left the bars stand beside the source, docked below under it;
// The "Watch" bar's three tabs and the hidden "Watch 2" bar show the sheets
// of their variables; a click on the caller's row in the call stack chooses
// its frame (its locals in "Context Watch", its line marked); a variable
// given another sheet shows it at the next refresh.
TEST_F(DebuggerWnd, TheWatchBarsShowTheirVariablesAndAClickInTheCallStackChoosesTheCaller) {
  CDebuggerWnd wnd(vi);
  wnd.module_source = [](const std::string& module) { return module == "Calc" ? std::string(source) : std::string(); };
  vi.runtime().set_breakpoint("Calc", 5);
  User user;
  user.wnd = &wnd;
  std::vector<std::string> tabs, caller_locals, caller_stack;
  int watch2_pages = 0, marked = 0;
  bool watch2_visible = true, watch_visible = false;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 5")) return;
    CVQDlgTabCtrl& tab = wnd.watch_bar(1)->tabs();
    for (int i = 0; i < static_cast<int>(::SendMessageA(tab.m_hWnd, TCM_GETITEMCOUNT, 0, 0)); ++i) {
      char text[64] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(tab.m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      tabs.emplace_back(text);
    }
    watch_visible = ::IsWindowVisible(wnd.watch_bar(1)->m_hWnd) != FALSE;
    watch2_visible = ::IsWindowVisible(wnd.watch_bar(2)->m_hWnd) != FALSE;
    watch2_pages = static_cast<int>(wnd.watch_bar(2)->page_count());
    CSpreadsheetGrid* grid = wnd.call_stack_page()->grid();
    const sheet_grid::Rect r = sheet_grid::cell_rect(*grid->GetSpreadsheet(), grid->view(), 1, 2);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(grid->m_hWnd, &at);
    click_screen(at);
    for (int i = 0; i < 200 && wnd.session().selected_frame() != 1; ++i) std::this_thread::sleep_for(25ms);
    std::this_thread::sleep_for(100ms);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(wnd.frame(), WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
    caller_locals = name_rows(wnd.watch_page(2));
    caller_stack = stack_rows(wnd.call_stack_page());
    marked = wnd.marked_line();
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  (void)vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Auto Watch", "Global Watch", "Context Watch"}));
  EXPECT_TRUE(watch_visible);
  EXPECT_FALSE(watch2_visible) << "the second watch bar starts hidden";
  EXPECT_EQ(watch2_pages, 1);
  EXPECT_EQ(user.locals[0], (std::vector<std::string>{"x = 5", "y = "}));
  EXPECT_EQ(caller_locals, (std::vector<std::string>{"a = 5", "r = "}));
  EXPECT_EQ(caller_stack.size(), 2u);
  EXPECT_EQ(marked, 11) << "the caller's line is marked";
  // each page over its own variable
  const std::string_view variables[] = {kernel::debug_sheet_names::auto_watch, kernel::debug_sheet_names::global_watch,
                                        kernel::debug_sheet_names::context_watch,
                                        kernel::debug_sheet_names::second_watch};
  for (int i = 0; i < CDebuggerWnd::watch_pages; ++i) EXPECT_EQ(wnd.watch_page(i)->variable(), variables[i]);
  // the kernel puts another sheet into "_watch11": the page shows it without being bound again
  vi.SetValue(kernel::debug_sheet_names::second_watch, vi.GetValue(kernel::debug_sheet_names::auto_watch));
  wnd.RefreshAfterStop();
  EXPECT_EQ(wnd.watch_page(3)->sheet(), &wnd.debug_sheets().watches(0));
  vi.SetValue(kernel::debug_sheet_names::second_watch, basic_value::from_int(0));
  wnd.RefreshAfterStop();
  EXPECT_EQ(wnd.watch_page(3)->sheet(), nullptr) << "a number of no sheet shows an empty grid";
}

// A breakpoint's condition and line are typed into its cells, reached with
// the arrow keys: F2 edits the condition, a character typed on the line
// starts its editor; a
// line that is no number is refused (the box stays, the reason in the
// output) and Escape drops it. The condition then holds the next run.
TEST_F(DebuggerWnd, ABreakpointsConditionAndLineAreTypedIntoItsRow) {
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 11);
  vi.runtime().set_breakpoint("Calc", 5);
  User user;
  user.wnd = &wnd;
  std::vector<std::string> edited;
  bool box_after_refusal = false, box_after_escape = true;
  std::atomic<bool> stopped_again{false};
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    CBreakpointsPage& list = *wnd.breakpoints_page();
    // the second row's condition: three cells right of its module
    click_screen(cell_centre(list, 1, 0));
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 3; ++i) user.key({VK_RIGHT});
    user.key({VK_F2});
    type_characters(L"x > 100");
    user.key({VK_RETURN});
    // its line: a typed character starts the editor
    user.key({VK_LEFT});
    user.key({VK_LEFT});
    type_characters(L"A");
    user.key({VK_RETURN});
    box_after_refusal = wnd.breakpoints_page()->edit_box() != nullptr;
    user.key({VK_ESCAPE});
    box_after_escape = wnd.breakpoints_page()->edit_box() != nullptr;
    user.key({VK_F2});
    user.key({VK_END});
    user.key({VK_BACK});
    type_characters(L"4");
    user.key({VK_RETURN});
    edited = breakpoint_rows(list);
    user.key({VK_F5});
    // a stop the condition should have passed is let go too
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(50ms);
      if (!wnd.stopped()) continue;
      stopped_again = true;
      user.key({VK_F5});
    }
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  (void)vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_TRUE(box_after_refusal);
  EXPECT_FALSE(box_after_escape);
  EXPECT_EQ(edited, (std::vector<std::string>{"Calc|11|Yes|", "Calc|4|Yes|x > 100"}));
  EXPECT_FALSE(stopped_again) << "line 4 holds only while x > 100";
  const std::vector<std::string> out = rows_of(user.child(CDebuggerWnd::output_id));
  EXPECT_NE(std::find(out.begin(), out.end(), "Breakpoint: A line number from 1 is expected."), out.end());
}

// Without a stop the immediate pane's command lines run through the
// window's command runner (the document's), or in the interpreter.
TEST_F(DebuggerWnd, WithoutAStopTheImmediatePaneRunsItsCommandLines) {
  CDebuggerWnd wnd(vi);
  std::vector<std::string> ran;
  wnd.run_command = [&](const Immediate_line& line) {
    ran.push_back(line.statement);
    return Immediate_result{"ran " + line.statement, 0, 0, 0};
  };
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  std::atomic<bool> done{false};
  std::thread t([&] {
    std::this_thread::sleep_for(300ms);
    user.click(CDebuggerWnd::immediate_id);
    type_characters(L"?2 * 21");
    user.key({VK_RETURN});
    done = true;
  });
  MSG msg;
  for (int i = 0; i < 400 && !done; ++i) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(10ms);
  }
  t.join();
  for (int i = 0; i < 20 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) ::DispatchMessageA(&msg);
  EXPECT_EQ(ran, (std::vector<std::string>{"2 * 21"}));
  const std::vector<std::string> out = rows_of(user.child(CDebuggerWnd::output_id));
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.back(), ">ran 2 * 21");
  wnd.HideDebugger();
}

// The breakpoints page is a grid control: its title row "Module", "Line",
// "Active", "Condition" (150, 70, 30 and 3000 pixels) and no rows while
// there are no breakpoints. Breakpoints set, given a condition and removed
// elsewhere (a module editor's margin) show in its cells at once, through
// its server.
TEST_F(DebuggerWnd, TheBreakpointsPageFollowsBreakpointsSetElsewhere) {
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  HWND control = user.child(CDebuggerWnd::breakpoints_id);
  ASSERT_NE(control, nullptr);
  char name[64] = {};
  ::GetClassNameA(control, name, sizeof name);
  EXPECT_STREQ(name, grid_control_class);
  CBreakpointsPage& page = *wnd.breakpoints_page();
  EXPECT_EQ(::GetParent(page.grid().m_hWnd), control);
  vqgrd::CVQGrid& grid = page.grid().grid();
  CBreakpointsFactory& factory = page.factory();
  const char* const titles[] = {"Module", "Line", "Active", "Condition", ""};
  const int widths[] = {150, 70, 30, 3000};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(factory.GetColumnTitle(c), titles[c]) << c;
  ASSERT_EQ(grid.GetColNumber(), 4);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.column_width(c), widths[c]) << c;
  EXPECT_EQ(factory.CreateCellItem(4, 0), nullptr);
  // what the grid's own cells show
  const auto cell = [&](int row, int column) {
    vqgrd::CVQGridItem* item = grid.GetItem(column, row);
    return item ? item->GetText() : std::string("(none)");
  };
  const auto count = [&] { return grid.GetRowNumber(); };
  EXPECT_EQ(count(), 0);
  vi.runtime().set_breakpoint("Calc", 5);
  vi.runtime().set_breakpoint("Calc", 11, false);
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(cell(0, 0) + "|" + cell(0, 1) + "|" + cell(0, 2), "Calc|5|Yes");
  EXPECT_EQ(cell(1, 2), "No");
  vi.runtime().set_breakpoint_condition("Calc", 5, "x > 1");
  EXPECT_EQ(cell(0, 3), "x > 1");
  // lines inserted above move the breakpoints
  vi.runtime().move_breakpoint_lines("Calc", 1, 0, 2);
  EXPECT_EQ(cell(0, 1), "7");
  vi.runtime().remove_breakpoint("Calc", 7);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(cell(0, 1), "13");
  wnd.HideDebugger();
}

// Hide is refused while the run is held; with Keep visible, Pause stops the
// run and the window stays on screen until it is hidden.
TEST_F(DebuggerWnd, TheViewMenuShowsHidesAndDocksTheBarsAndKeepVisibleHoldsTheWindow) {
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  bool stack_shown = true, breakpoints_shown = true, hidden_while_held = true, visible_after_pause = false;
  RECT source_full{}, source_left{}, watches_left{}, source_below{}, watches_below{};
  const auto rect_of = [&](int id) {
    RECT r{};
    ::GetWindowRect(user.child(id), &r);
    return r;
  };
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    // (the break loop drops system keys but F10, so the mouse chooses)
    const auto choose = [&](int item) {
      HMENU bar = ::GetMenu(wnd.frame());
      RECT r{};
      ::GetMenuItemRect(wnd.frame(), bar, 0, &r);
      click_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      std::this_thread::sleep_for(300ms);
      ::GetMenuItemRect(wnd.frame(), ::GetSubMenu(bar, 0), static_cast<UINT>(item), &r);
      click_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      std::this_thread::sleep_for(300ms);
    };
    choose(2);  // Call stack
    choose(4);  // Breakpoints
    stack_shown = ::IsWindowVisible(user.child(CDebuggerWnd::stack_id)) != FALSE;
    breakpoints_shown = ::IsWindowVisible(user.child(CDebuggerWnd::breakpoints_id)) != FALSE;
    source_full = rect_of(CDebuggerWnd::source_id);
    ::PostMessageA(wnd.frame(), WM_COMMAND, CDebuggerWnd::Command::dock_left, 0);
    std::this_thread::sleep_for(150ms);
    source_left = rect_of(CDebuggerWnd::source_id);
    watches_left = rect_of(CDebuggerWnd::watches_id);
    ::PostMessageA(wnd.frame(), WM_COMMAND, CDebuggerWnd::Command::dock_bottom, 0);
    std::this_thread::sleep_for(150ms);
    source_below = rect_of(CDebuggerWnd::source_id);
    watches_below = rect_of(CDebuggerWnd::watches_id);
    ::PostMessageA(wnd.frame(), WM_COMMAND, CDebuggerWnd::Command::hide, 0);
    std::this_thread::sleep_for(150ms);
    hidden_while_held = !::IsWindowVisible(wnd.frame());
    ::PostMessageA(wnd.frame(), WM_COMMAND, CDebuggerWnd::Command::keep_visible, 0);
    std::this_thread::sleep_for(150ms);
    user.key({VK_PAUSE});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  int code = 0;
  try {
    vi.runtime().call("Outer", args);
  } catch (const basic_exeption& e) {
    code = e.GetErrorCode();
  }
  t.join();
  visible_after_pause = ::IsWindowVisible(wnd.frame()) != FALSE;
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(code, basic_error::stopped);
  EXPECT_FALSE(stack_shown);
  EXPECT_FALSE(breakpoints_shown);
  // with the call stack hidden the source has the whole width
  EXPECT_GT(source_full.right - source_full.left, 700);
  EXPECT_LE(watches_left.right, source_left.left) << "docked left, the watches stand beside the source";
  EXPECT_GE(watches_below.top, source_below.bottom) << "docked below, they stand under it";
  EXPECT_FALSE(hidden_while_held);
  EXPECT_TRUE(visible_after_pause);
  EXPECT_TRUE(wnd.keeps_visible());
  EXPECT_FALSE(wnd.stopped());
  // no run held: Hide clears keep visible and hides
  EXPECT_TRUE(wnd.on_command(CDebuggerWnd::Command::hide));
  EXPECT_FALSE(wnd.keeps_visible());
  EXPECT_FALSE(::IsWindowVisible(wnd.frame()));
  EXPECT_FALSE(wnd.on_command(1));
}

// A right click on the breakpoints grid opens its menu, "Properties" alone;
// choosing it hands the grid to the program's handler.
TEST_F(DebuggerWnd, TheBreakpointsGridsMenuHasPropertiesWhichGoesToTheProgramsHandler) {
  static HWND asked = nullptr;
  CBreakpointsGrid::SetPropertiesHandler([](HWND grid) { asked = grid; });
  vi.runtime().set_breakpoint("Calc", 5);
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  CBreakpointsPage& page = *wnd.breakpoints_page();
  std::vector<vqgrd::Grid_menu_entry> menu;
  ASSERT_TRUE(page.factory().BuildContextMenu(menu, vqgrd::Grid_hit{}, true));
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].text, "Properties");
  EXPECT_EQ(menu[0].id, CBreakpointsGrid::properties_command);
  const POINT at = cell_centre(page, 0, 1);
  std::atomic<bool> done{false};
  std::thread t([&] {
    std::this_thread::sleep_for(300ms);
    INPUT in[3] = {mouse_input(at, MOUSEEVENTF_MOVE), mouse_input(at, MOUSEEVENTF_RIGHTDOWN),
                   mouse_input(at, MOUSEEVENTF_RIGHTUP)};
    ::SendInput(3, in, sizeof(INPUT));
    std::this_thread::sleep_for(400ms);
    press({VK_DOWN});
    std::this_thread::sleep_for(100ms);
    press({VK_RETURN});
    done = true;
  });
  MSG msg;
  for (int i = 0; i < 300 && !(done && asked); ++i) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(10ms);
  }
  t.join();
  EXPECT_EQ(asked, page.grid().m_hWnd);
  // the grid asked its server for its pages first: the breakpoints page over it
  ASSERT_EQ(page.grid().pages().GetCount(), 1);
  const SPageRequestInfo& answer = *page.grid().pages().GetPtrAt(0);
  EXPECT_EQ(PageIdentifier2PageId(answer.identifier), CFitBasicModuleBreakpointsServer::breakpoints_page_id);
  EXPECT_EQ(answer.server.get(), &page.server());
  // with the bar hidden, the grid's "Properties" brings it up with the page shown
  // (the page is visible only while its bar is)
  ASSERT_TRUE(wnd.on_command(CDebuggerWnd::Command::breakpoints));
  const auto shown = [&] { return ::IsWindowVisible(page.m_hWnd) != FALSE; };
  ASSERT_FALSE(shown());
  asked = nullptr;
  ::SendMessageA(page.grid().m_hWnd, WM_COMMAND, CBreakpointsGrid::properties_command, 0);
  EXPECT_TRUE(shown());
  EXPECT_EQ(asked, page.grid().m_hWnd);
  // a set naming no page of this window, or the page over another server, shows nothing
  CFitBasicModuleBreakpointsServer other;
  struct Case {
    std::int32_t page_id;
    CFitServer* server;
    int shown;
  } const cases[] = {
      {CFitBasicModuleBreakpointsServer::breakpoints_page_id, &page.server(), 1},
      {CFitBasicModuleBreakpointsServer::breakpoints_page_id, &other, 0},
      {7, &page.server(), 0},
      {-32, &page.server(), 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(wnd.on_command(CDebuggerWnd::Command::breakpoints));
    ASSERT_FALSE(shown());
    CPagesSet set;
    set.AddPageExt(MakePageIdentifier(0, c.page_id), c.server, "", "", "", nullptr, 0, 0, 0, 0);
    EXPECT_EQ(wnd.show_pages(set), c.shown) << c.page_id;
    EXPECT_EQ(shown(), c.shown == 1) << c.page_id;
    // the next case starts from the bar shown
    if (!shown()) {
      ASSERT_TRUE(wnd.on_command(CDebuggerWnd::Command::breakpoints));
    }
  }
  CBreakpointsGrid::SetPropertiesHandler(nullptr);
  wnd.HideDebugger();
}

// Docked beside the source the watch bars are 300 pixels high and, on a
// frame whose client is wider than 1024 pixels, 800 pixels narrower than
// it; else 300 wide.
TEST_F(DebuggerWnd, DockedLeftTheWatchBarsTakeTheirWidthFromTheFramesClientWidth) {
  const struct {
    int client, width;
  } cases[] = {{1200, 400}, {1500, 700}, {1025, 225}, {1024, 300}, {700, 300}};
  for (const auto& c : cases) EXPECT_EQ(CDebuggerWnd::watch_bar_docked_size(c.client), CSize(c.width, 300)) << c.client;
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  for (const int client : {1100, 900}) {
    RECT r{0, 0, client, 600};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongA(wnd.frame(), GWL_STYLE)), ::GetMenu(wnd.frame()) != nullptr,
                         static_cast<DWORD>(::GetWindowLongA(wnd.frame(), GWL_EXSTYLE)));
    ::SetWindowPos(wnd.frame(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // the screen may hold the frame narrower than asked: the rule goes by the client it has
    RECT shown{};
    ::GetClientRect(wnd.frame(), &shown);
    ASSERT_GT(shown.right, 600);
    wnd.on_command(CDebuggerWnd::Command::dock_bottom);
    wnd.on_command(CDebuggerWnd::Command::dock_left);
    const CSize expected = CDebuggerWnd::watch_bar_docked_size(shown.right);
    for (const int which : {1, 2}) {
      EXPECT_EQ(wnd.watch_bar(which)->GetDockedSize(false), expected) << client << " bar " << which;
      EXPECT_EQ(wnd.watch_bar(which)->GetDockedSize(true), expected) << client << " bar " << which;
    }
    RECT watches{};
    ::GetWindowRect(wnd.watch_bar(1)->m_hWnd, &watches);
    EXPECT_EQ(watches.right - watches.left, expected.cx) << client;
  }
  wnd.on_command(CDebuggerWnd::Command::dock_bottom);
  wnd.HideDebugger();
}

}  // namespace

namespace {

// The bars are panels docked on the frame's sides, the source takes what
// they leave, and a bar's close mark hides it as its menu entry does.
TEST_F(DebuggerWnd, TheBarsAreDockedPanelsAroundTheSourceAndTheirCloseMarkHidesThem) {
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  const auto rect_of = [&](HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
  };
  const HWND source = ::GetDlgItem(wnd.frame(), CDebuggerWnd::source_id);
  ASSERT_NE(source, nullptr);
  const struct {
    int id;
    const char* title;
    bool shown;
  } bars[] = {{CDebuggerWnd::stack_id, "CallStack", true},
              {CDebuggerWnd::watches_id, "Watch", true},
              {CDebuggerWnd::watch2_id, "Watch 2", false},
              {CDebuggerWnd::breakpoints_bar_id, "Breakpoints", true},
              {CDebuggerWnd::output_bar_id, "Diagnostic output", true}};
  for (const auto& b : bars) {
    const HWND bar = user.child(b.id);
    ASSERT_NE(bar, nullptr) << b.title;
    EXPECT_EQ(text_of(bar), b.title);
    const int side = ::GetDlgCtrlID(::GetParent(bar));
    EXPECT_TRUE(side >= AFX_IDW_DOCKBAR_TOP && side <= AFX_IDW_DOCKBAR_BOTTOM) << b.title << " docked in " << side;
    EXPECT_EQ(::IsWindowVisible(bar) != FALSE, b.shown) << b.title;
    RECT overlap{};
    const RECT s = rect_of(source), r = rect_of(bar);
    if (b.shown) {
      EXPECT_FALSE(::IntersectRect(&overlap, &s, &r)) << b.title << " covers the source";
    }
  }
  // the close mark in the breakpoints bar's caption
  const HWND breakpoints = user.child(CDebuggerWnd::breakpoints_bar_id);
  const RECT before = rect_of(source);
  RECT client{};
  ::GetClientRect(breakpoints, &client);
  POINT mark{client.right - CVQMultiDlgBar::caption_height / 2, CVQMultiDlgBar::caption_height / 2};
  ::ClientToScreen(breakpoints, &mark);
  click_screen(mark);
  const auto pump = [] {
    MSG msg;
    for (int i = 0; i < 30; ++i) {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      std::this_thread::sleep_for(10ms);
    }
  };
  pump();
  EXPECT_FALSE(::IsWindowVisible(breakpoints));
  ::SendMessageA(wnd.frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(::GetMenu(wnd.frame()), 0)), 0);
  EXPECT_EQ(::GetMenuState(::GetMenu(wnd.frame()), CDebuggerWnd::Command::breakpoints, MF_BYCOMMAND) & MF_CHECKED, 0u);
  const RECT after = rect_of(source);
  EXPECT_GE(after.bottom - after.top, before.bottom - before.top) << "the source keeps at least its room";
  // the menu shows it again
  EXPECT_TRUE(wnd.on_command(CDebuggerWnd::Command::breakpoints));
  pump();
  EXPECT_TRUE(::IsWindowVisible(breakpoints));
  wnd.HideDebugger();
}

}  // namespace

namespace {

// The toolbar's buttons, clicked with the mouse, step and go on like their
// keys; they are enabled only while a run is stopped. The location box is a
// read-only box in the toolbar.
TEST_F(DebuggerWnd, TheToolbarsButtonsStepIntoOverAndGoWhileStopped) {
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  bool enabled_at_stop = false, location_read_only = false, location_in_toolbar = false;
  const auto button = [&](int id) {
    const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
    RECT r{};
    ::SendMessageA(bar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(bar, &at);
    click_screen(at);
    std::this_thread::sleep_for(150ms);
  };
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    const HWND location = user.child(CDebuggerWnd::location_id);
    const HWND bar = ::GetParent(location);
    char name[64] = {};
    ::GetClassNameA(bar, name, sizeof name);
    location_in_toolbar = std::string(name) == TOOLBARCLASSNAMEA;
    location_read_only = (::GetWindowLongA(location, GWL_STYLE) & ES_READONLY) != 0;
    enabled_at_stop = ::SendMessageA(bar, TB_ISBUTTONENABLED, debug_command_id::step_into, 0) != 0;
    button(debug_command_id::step_into);
    if (!user.wait_for("Calc, line 4")) return;
    button(debug_command_id::step_over);
    if (!user.wait_for("Calc, line 5")) return;
    button(debug_command_id::go);
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost) << "stopped at " << text_of(user.child(CDebuggerWnd::location_id));
  EXPECT_EQ(result.to_int(), 11);
  EXPECT_EQ(user.locations, (std::vector<std::string>{"Calc, line 11", "Calc, line 4", "Calc, line 5"}));
  EXPECT_TRUE(location_in_toolbar);
  EXPECT_TRUE(location_read_only);
  EXPECT_TRUE(enabled_at_stop);
  // the run over, the commands are off
  const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
  for (int id : {debug_command_id::go, debug_command_id::step_over, debug_command_id::step_into,
                 debug_command_id::step_out, debug_command_id::stop})
    EXPECT_EQ(::SendMessageA(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0), 0) << id;
  EXPECT_FALSE(vi.IsDebugModeLocked());
}

}  // namespace

namespace {

// The toolbar's view buttons, pressed, hide and show their bars as the menu
// does, and stay pressed while their bar shows; Set breakpoint has no command.
TEST_F(DebuggerWnd, TheToolbarsViewButtonsHideAndShowTheirBars) {
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
  ASSERT_NE(bar, nullptr);
  const auto pump = [] {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      std::this_thread::sleep_for(10ms);
    }
  };
  // (the view buttons may stand past the window's edge: the presses go to the bar itself)
  const auto click = [&](int id) {
    RECT r{};
    ::SendMessageA(bar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::PostMessageA(bar, WM_MOUSEMOVE, 0, at);
    ::PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(bar, WM_LBUTTONUP, 0, at);
    pump();
  };
  const struct {
    int button, bar;
    bool shown;
  } cases[] = {{CDebuggerWnd::Command::call_stack, CDebuggerWnd::stack_id, true},
               {CDebuggerWnd::Command::watches, CDebuggerWnd::watches_id, true},
               {CDebuggerWnd::Command::watches2, CDebuggerWnd::watch2_id, false},
               {CDebuggerWnd::Command::breakpoints, CDebuggerWnd::breakpoints_bar_id, true},
               {CDebuggerWnd::Command::output, CDebuggerWnd::output_bar_id, true}};
  pump();
  for (const auto& c : cases) {
    const HWND panel = user.child(c.bar);
    const auto pressed = [&] { return ::SendMessageA(bar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(c.button), 0) != 0; };
    EXPECT_EQ(pressed(), c.shown) << c.button;
    click(c.button);
    EXPECT_EQ(::IsWindowVisible(panel) != FALSE, !c.shown) << c.button;
    EXPECT_EQ(pressed(), !c.shown) << c.button;
    click(c.button);
    EXPECT_EQ(::IsWindowVisible(panel) != FALSE, c.shown) << c.button;
  }
  EXPECT_EQ(::SendMessageA(bar, TB_ISBUTTONENABLED, CDebuggerWnd::Command::set_breakpoint, 0), 0);
  wnd.HideDebugger();
}

}  // namespace

namespace {

// A toolbar picture drawn over a magenta ground, as 0xRRGGBB pixels.
std::vector<unsigned> drawn_picture(HIMAGELIST images, int image, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  HBRUSH ground = ::CreateSolidBrush(RGB(255, 0, 255));
  RECT all{0, 0, size, size};
  ::FillRect(dc, &all, ground);
  ::ImageList_Draw(images, image, dc, 0, 0, ILD_TRANSPARENT);
  ::GdiFlush();
  std::vector<unsigned> px(static_cast<const unsigned*>(bits), static_cast<const unsigned*>(bits) + size * size);
  for (unsigned& p : px) p &= 0xFFFFFF;
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteObject(ground);
  ::DeleteDC(dc);
  return px;
}

// The toolbar holds its buttons in their order, each with its own 18 x 18
// picture from the program's resources (the light ground shows the button
// face through); the location box stands in a separator, and no button
// carries words.
TEST_F(DebuggerWnd, TheToolbarsButtonsShowTheirPicturesInTheirOrder) {
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
  ASSERT_NE(bar, nullptr);
  using C = CDebuggerWnd::Command;
  namespace run = debug_command_id;
  constexpr unsigned magenta = 0xFF00FF, red = 0xE00000, green = 0x00A000, blue = 0x0000E0, navy = 0x000080,
                     yellow = 0xF0D000;
  // each button and a colour its picture has (0: a separator)
  const struct {
    int id;
    unsigned colour;
  } buttons[] = {{C::watches, navy},
                 {C::watches2, navy},
                 {C::call_stack, yellow},
                 {C::output, 0x000000},
                 {C::breakpoints, red},
                 {0, 0},
                 {C::dock_left, blue},
                 {C::dock_bottom, blue},
                 {0, 0},
                 {C::set_breakpoint, red},
                 {0, 0},
                 {run::go, green},
                 {run::step_over, blue},
                 {run::step_into, blue},
                 {run::step_out, blue},
                 {0, 0},
                 {run::stop, red},
                 {0, 0},
                 {C::keep_visible, red},
                 {0, 0},
                 {CDebuggerWnd::location_id, 0},
                 {C::toggle_disassembly, navy}};
  ASSERT_EQ(::SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), static_cast<LRESULT>(std::size(buttons)));
  const auto images = reinterpret_cast<HIMAGELIST>(::SendMessageA(bar, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(images, nullptr);
  int cx = 0, cy = 0;
  ::ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, 18);
  EXPECT_EQ(cy, 18);
  std::vector<std::vector<unsigned>> seen;
  for (int i = 0; i < static_cast<int>(std::size(buttons)); ++i) {
    const auto& b = buttons[i];
    TBBUTTON got{};
    ASSERT_TRUE(::SendMessageA(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&got))) << i;
    if (b.id == 0 || b.id == CDebuggerWnd::location_id) {
      EXPECT_TRUE(got.fsStyle & BTNS_SEP) << i;
      if (b.id != 0) {
        EXPECT_EQ(got.idCommand, b.id);
      }
      continue;
    }
    EXPECT_EQ(got.idCommand, b.id) << i;
    EXPECT_FALSE(got.fsStyle & BTNS_SEP) << b.id;
    char words[64] = {};
    EXPECT_LE(::SendMessageA(bar, TB_GETBUTTONTEXTA, static_cast<WPARAM>(b.id), reinterpret_cast<LPARAM>(words)), 0)
        << b.id << " says " << words;
    ASSERT_GE(got.iBitmap, 0) << b.id;
    ASSERT_LT(got.iBitmap, ::ImageList_GetImageCount(images)) << b.id;
    const std::vector<unsigned> px = drawn_picture(images, got.iBitmap, 18);
    EXPECT_EQ(px[0], magenta) << b.id << ": the ground is not the button face";
    EXPECT_NE(std::find(px.begin(), px.end(), b.colour), px.end()) << b.id << " lacks its colour";
    for (const auto& other : seen) EXPECT_NE(px, other) << b.id << " has another button's picture";
    seen.push_back(px);
  }
  // with pictures every button before the location box fits the window's first width
  RECT keep{}, frame{};
  ::SendMessageA(bar, TB_GETRECT, C::keep_visible, reinterpret_cast<LPARAM>(&keep));
  ::GetClientRect(wnd.frame(), &frame);
  EXPECT_LE(keep.right, frame.right);
  wnd.HideDebugger();
}

// The disassembly button, clicked at a stop, marks the location box, and
// clicked again shows the source with the execution line two lines under
// the top (the first line at most).
TEST_F(DebuggerWnd, TheDisassemblyButtonSwitchesTheLocationAndBringsTheSourceBack) {
  CDebuggerWnd wnd(vi);
  wnd.module_source = [](const std::string& module) { return module == "Calc" ? std::string(source) : std::string(); };
  vi.runtime().set_breakpoint("Calc", 11);
  vi.runtime().set_breakpoint("Calc", 5);
  User user;
  user.wnd = &wnd;
  struct Seen {
    std::string on, off;
    int first = -1, marked = 0;
  };
  std::vector<Seen> seen;
  // (the button stands right of the location box, past the window's first
  // width: the presses go to the bar itself, through the break loop's queue)
  const auto button = [&](int id) {
    const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
    RECT r{};
    ::SendMessageA(bar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::PostMessageA(bar, WM_MOUSEMOVE, 0, at);
    ::PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(bar, WM_LBUTTONUP, 0, at);
    std::this_thread::sleep_for(200ms);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(bar, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
  };
  std::thread t([&] {
    for (const char* where : {"Calc, line 11", "Calc, line 5"}) {
      if (!user.wait_for(where)) return;
      Seen s;
      const HWND box = user.child(CDebuggerWnd::location_id);
      button(CDebuggerWnd::Command::toggle_disassembly);
      s.on = text_of(box);
      // the source scrolled to its top meanwhile
      ::SendMessageA(wnd.source_pane()->m_hWnd, WM_VSCROLL, SB_TOP, 0);
      button(CDebuggerWnd::Command::toggle_disassembly);
      s.off = text_of(box);
      s.first = wnd.source_pane()->viewer().GetFirstVisibleLine();
      s.marked = wnd.marked_line();
      seen.push_back(s);
      user.key({VK_F5});
    }
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost) << "stopped at " << text_of(user.child(CDebuggerWnd::location_id));
  EXPECT_EQ(result.to_int(), 11);
  const struct {
    const char* where;
    int first, marked;
  } cases[] = {{"Calc, line 11", 8, 11}, {"Calc, line 5", 2, 5}};
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].on, std::string(" ") + cases[i].where + "  [disassembly]");
    EXPECT_EQ(seen[i].off, std::string(" ") + cases[i].where);
    EXPECT_EQ(seen[i].first, cases[i].first) << cases[i].where;
    EXPECT_EQ(seen[i].marked, cases[i].marked) << cases[i].where;
  }
  EXPECT_FALSE(wnd.disassembly());
}

}  // namespace

namespace {

// Whether a stands above b among the top-level windows.
bool above(HWND a, HWND b) {
  for (HWND w = ::GetWindow(a, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (w == b) return true;
  return false;
}

HWND plain_window(const char* title) {
  return ::CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 120, nullptr, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
}

// The location box shows a blank before the location, and marks
// disassembly; the text kept is the one given.
// With disassembly on, the source pane shows the stopped procedure as the
// kernel compiled it, a statement a row with its source line, the current
// one marked; real keys step in it (into another procedure and over its
// statements) and switching it off brings the source back at the stop.
TEST_F(DebuggerWnd, TheDisassemblyShowsTheCompiledStatementsAndStepsInThem) {
  CDebuggerWnd wnd(vi);
  wnd.module_source = [](const std::string& module) { return module == "Calc" ? std::string(source) : std::string(); };
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  struct Seen {
    std::string location;
    std::vector<std::string> rows;
    int marked = 0;
  };
  std::vector<Seen> seen;
  const auto wait_for_start = [&](const std::string& where) {
    for (int i = 0; i < 400; ++i) {
      if (wnd.frame() && ::IsWindowVisible(wnd.frame()) &&
          text_of(user.child(CDebuggerWnd::location_id)).rfind(" " + where, 0) == 0) {
        std::this_thread::sleep_for(80ms);
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(wnd.frame(), WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
        return true;
      }
      std::this_thread::sleep_for(25ms);
    }
    user.lost = true;
    return false;
  };
  const auto note = [&] {
    Seen s;
    s.location = text_of(user.child(CDebuggerWnd::location_id));
    std::string text = wnd.source_pane()->editor().get_text_bytes();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string row = text.substr(at, end - at);
      if (!row.empty() && row.back() == '\r') row.pop_back();
      s.rows.push_back(std::move(row));
      at = end + 1;
    }
    s.marked = wnd.marked_line();
    seen.push_back(std::move(s));
  };
  const auto toggle = [&] {
    const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
    ::PostMessageA(wnd.frame(), WM_COMMAND, MAKEWPARAM(CDebuggerWnd::Command::toggle_disassembly, 0),
                   reinterpret_cast<LPARAM>(bar));
    std::this_thread::sleep_for(150ms);
  };
  std::thread t([&] {
    if (!wait_for_start("Calc, line 11")) return;
    toggle();
    note();
    user.key({VK_F11});  // into Inner
    if (!wait_for_start("Calc, line 4")) return;
    note();
    user.key({VK_F10});  // over its statement
    if (!wait_for_start("Calc, line 5")) return;
    note();
    toggle();
    note();
    user.key({VK_F5});
  });
  std::vector<basic_value> args{basic_value::from_int(5)};
  const basic_value result = vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost) << "stopped at " << text_of(user.child(CDebuggerWnd::location_id));
  EXPECT_EQ(result.to_int(), 11);
  ASSERT_EQ(seen.size(), 4u);
  const struct {
    const char* location;
    std::vector<int> lines;  // the rows' source lines
    int current;             // the marked statement's line
    const char* code;        // what its instructions hold
  } cases[] = {{" Calc, line 11  [disassembly]", {10, 11, 12, 13, 14}, 11, "call_proc"},
               {" Calc, line 4  [disassembly]", {4, 5, 6}, 4, ""},
               {" Calc, line 5  [disassembly]", {4, 5, 6}, 5, "mul"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].location);
    const Seen& s = seen[i];
    EXPECT_EQ(s.location, cases[i].location);
    std::vector<int> lines;
    int marked_rows = 0;
    for (std::size_t r = 0; r < s.rows.size(); ++r) {
      const std::string& row = s.rows[r];
      ASSERT_GE(row.size(), 9u) << row;
      lines.push_back(std::atoi(row.substr(2, 5).c_str()));
      if (row.rfind("> ", 0) != 0) continue;
      ++marked_rows;
      EXPECT_EQ(lines.back(), cases[i].current) << row;
      EXPECT_EQ(static_cast<int>(r) + 1, s.marked) << "the current statement's row is the marked one";
      EXPECT_NE(row.find(cases[i].code), std::string::npos) << row;
    }
    EXPECT_EQ(lines, cases[i].lines);
    EXPECT_EQ(marked_rows, 1);
  }
  // switched off at the stop: the module's source, its line 5 marked
  EXPECT_EQ(seen[3].location, " Calc, line 5");
  ASSERT_GT(seen[3].rows.size(), 5u);
  EXPECT_EQ(seen[3].rows[4], "  y = x * 2");
  EXPECT_EQ(seen[3].marked, 5);
}

// The toolbar's commands have their status prompts and tooltips in the
// string table; the bar floats with several bars and asks for tips only
// while the program shows tips of buttons. The breakpoints grid stands in
// its page's place holder with the place holder's id.
TEST_F(DebuggerWnd, TheToolbarsCommandsHaveTheirPromptsAndTipsAndTheBarFloatsWithOthers) {
  const bool was = User_interface_settings::instance().button_tool_tips();
  for (const bool tips : {true, false}) {
    SCOPED_TRACE(tips ? "tips on" : "tips off");
    User_interface_settings::instance().set_button_tool_tips(tips);
    CDebuggerWnd wnd(vi);
    wnd.ShowDebugger();
    User user;
    user.wnd = &wnd;
    const HWND bar = ::GetParent(user.child(CDebuggerWnd::location_id));
    ASSERT_NE(bar, nullptr);
    auto* toolbar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(bar));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_NE(toolbar->GetBarStyle() & CBRS_FLOAT_MULTI, 0u);
    EXPECT_EQ((toolbar->GetBarStyle() & CBRS_TOOLTIPS) != 0, tips);
    const HWND tip_window = reinterpret_cast<HWND>(::SendMessageA(bar, TB_GETTOOLTIPS, 0, 0));
    EXPECT_EQ(tip_window != nullptr, tips);
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(wnd.frame()));
    ASSERT_NE(frame, nullptr);
    const struct {
      int id;
      const char* prompt;
      const char* tip;
    } commands[] = {{33098, "Watches", "Watches"},
                    {33099, "Call stack ", "Call stack"},
                    {33111, "Set breakpoint", "Set breakpoint"},
                    {debug_command_id::go, "Go", "Go"},
                    {debug_command_id::step_over, "Step over", "Step over"},
                    {debug_command_id::step_into, "Step into", "Step into"},
                    {debug_command_id::step_out, "Step out", "Step out"},
                    {debug_command_id::stop, "Break debugging", "Break debugging"},
                    {33100, "Keep visible", " Keep visible"},
                    {33200, "Show disassembly", " Hide disassembly"},
                    {33169, "", ""},
                    {33186, "", ""}};
    for (const auto& c : commands) {
      SCOPED_TRACE(c.id);
      CString prompt;
      frame->GetMessageString(static_cast<UINT>(c.id), prompt);
      EXPECT_STREQ(static_cast<LPCSTR>(prompt), c.prompt);
      // the tip a bar's tooltip asks for, as it reaches the frame through the bar
      TOOLTIPTEXTA ask{};
      ask.hdr.hwndFrom = tip_window;
      ask.hdr.idFrom = static_cast<UINT_PTR>(c.id);
      ask.hdr.code = TTN_NEEDTEXTA;
      ::SendMessageA(bar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ask));
      EXPECT_STREQ(ask.szText, c.tip);
    }
    const HWND grid = user.child(CDebuggerWnd::breakpoints_id);
    ASSERT_NE(grid, nullptr);
    char name[64] = {};
    ::GetClassNameA(grid, name, sizeof name);
    EXPECT_STRCASENE(name, "Static");
    RECT page{}, control{};
    ::GetClientRect(::GetParent(grid), &page);
    ::GetWindowRect(grid, &control);
    EXPECT_EQ(control.right - control.left, page.right) << "the grid is sized with its page";
  }
  User_interface_settings::instance().set_button_tool_tips(was);
}

TEST_F(DebuggerWnd, TheLocationBoxShowsTheLocationAfterABlankAndMarksDisassembly) {
  CDebuggerWnd wnd(vi);
  wnd.ShowDebugger();
  User user;
  user.wnd = &wnd;
  const HWND box = user.child(CDebuggerWnd::location_id);
  ASSERT_NE(box, nullptr);
  const struct {
    const char* text;
    bool disassembly;
    const char* shown;
  } cases[] = {
      {"Calc, line 11", false, " Calc, line 11"},
      {"Calc, line 11", true, " Calc, line 11  [disassembly]"},
      {"Inner", true, " Inner  [disassembly]"},
      {"Inner", false, " Inner"},
  };
  for (const auto& c : cases) {
    wnd.set_disassembly(c.disassembly);
    wnd.SetLocationText(c.text);
    EXPECT_EQ(text_of(box), c.shown) << c.text << " " << c.disassembly;
    EXPECT_EQ(wnd.GetLocationText(), c.text);
  }
  // switched while a location shows, the box follows
  wnd.set_disassembly(true);
  EXPECT_EQ(text_of(box), " Inner  [disassembly]");
}

// Hiding the debugger puts the program's main window on top again (not
// left behind another window), and a window kept visible stays on screen.
TEST_F(DebuggerWnd, HidingTheDebuggerRaisesTheMainWindow) {
  const HWND main_hwnd = plain_window("main");
  const HWND other = plain_window("other");
  ASSERT_TRUE(main_hwnd && other);
  CWinThread thread;
  CWnd main_wnd;
  main_wnd.Attach(main_hwnd);
  thread.m_pMainWnd = &main_wnd;
  CWinThread* const before = AfxGetThreadState()->m_pCurrentWinThread;
  AfxGetThreadState()->m_pCurrentWinThread = &thread;
  CDebuggerWnd wnd(vi);
  for (const bool keep : {false, true}) {
    wnd.ShowDebugger();
    if (keep != wnd.keeps_visible()) wnd.on_command(CDebuggerWnd::Command::keep_visible);
    ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(above(other, main_hwnd));
    wnd.HideDebugger();
    EXPECT_TRUE(above(main_hwnd, other)) << keep;
    EXPECT_EQ(::IsWindowVisible(wnd.frame()) != 0, keep);
  }
  AfxGetThreadState()->m_pCurrentWinThread = before;
  main_wnd.Detach();
  ::DestroyWindow(other);
  ::DestroyWindow(main_hwnd);
}

// A window of the program that holds the mouse capture (a drag under way)
// loses it when the debugger shows, with or without a stop, so the
// debugger's own windows get the mouse.
TEST_F(DebuggerWnd, ShowingTheDebuggerReleasesAnotherWindowsMouseCapture) {
  const HWND grabber = plain_window("grabber");
  ASSERT_NE(grabber, nullptr);
  CDebuggerWnd wnd(vi);
  ::SetCapture(grabber);
  ASSERT_EQ(::GetCapture(), grabber);
  wnd.ShowDebugger();
  EXPECT_EQ(::GetCapture(), nullptr);
  wnd.HideDebugger();

  // at a stop: the run's thread is asked from outside while the loop waits
  const DWORD run_thread = ::GetCurrentThreadId();
  vi.runtime().set_breakpoint("Calc", 11);
  User user;
  user.wnd = &wnd;
  HWND captured_at_stop = grabber;
  std::thread t([&] {
    if (!user.wait_for("Calc, line 11")) return;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (::GetGUIThreadInfo(run_thread, &info)) captured_at_stop = info.hwndCapture;
    ::PostMessageA(wnd.frame(), WM_COMMAND, debug_command_id::go, 0);
  });
  ::SetCapture(grabber);
  std::vector<basic_value> args{basic_value::from_int(5)};
  vi.runtime().call("Outer", args);
  t.join();
  ASSERT_FALSE(user.lost);
  EXPECT_EQ(captured_at_stop, nullptr);
  ::ReleaseCapture();
  ::DestroyWindow(grabber);
}

}  // namespace
