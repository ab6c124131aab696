// The grid tool windows under Wine: a modal tool ends by keys, clicks on its
// rows and presses outside, a cell may keep it open, the application going
// to the background closes it, its idle work goes on while it runs, it
// resizes only from the corner opposite its cell; a modeless tool tells its
// cell, puts the focus lock back and deletes itself, and a second close
// while one runs does nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx_app.h"
#include "platform/vqgrd/win/classic_grid.h"
#include "platform/vqprp/win/vq_app.h"
#include "spreadsheet/grid/list_placement.h"
#include "spreadsheet/grid/win/grid_tool.h"
#include "support/message_pump.h"

namespace {

using win_test::pump;

// Five rows of one column of texts.
class Text_rows final : public vqgrd::CVQItemFactory {
public:
  // The order matters to the expected rows: two Downs from row 0 reach Cedar at index 2, and Maple
  // at index 3 is the one text that starts with "Ma".
  std::vector<std::string> rows{"Apple", "Birch", "Cedar", "Maple", "Rowan"};
  [[nodiscard]] int GetColNumber() const override { return 1; }
  [[nodiscard]] int GetRowNumber() const override { return static_cast<int>(rows.size()); }
  [[nodiscard]] std::string GetColumnTitle(int) override { return {}; }
  [[nodiscard]] std::unique_ptr<vqgrd::CVQGridItem> CreateCellItem(int, int row) override {
    auto cell = std::make_unique<vqgrd::CVQGridItem>();
    cell->SetText(rows[static_cast<std::size_t>(row)]);
    return cell;
  }
};

// The cell that opened the tool: what it heard, and whether it lets a modal
// tool close.
class Recording_cell final : public iGrid_tool_cell {
public:
  // Calls are logged in the order they come and compared as a whole list, so an extra, missing or
  // swapped call fails a test.
  std::vector<std::string> heard;
  // The answer to the close query. The query is logged before it is answered, so a refused close
  // shows in the list too.
  bool allow_close = true;
  // Runs inside OnChoiceSelected, while the tool is still in the middle of closing, which lets a
  // test call back into the tool at that moment.
  std::function<void()> on_selected;
  HWND view = nullptr;
  bool QueryCloseDropDown(bool take) override {
    heard.push_back(take ? "query take" : "query cancel");
    return allow_close;
  }
  void OnChoiceSelected(bool by_mouse) override {
    heard.push_back(by_mouse ? "selected by mouse" : "selected");
    if (on_selected) on_selected();
  }
  void OnDropDownDismissed() override { heard.push_back("dismissed"); }
  void OnDropDownCancelled() override { heard.push_back("cancelled"); }
  void OnDropDownClosed() override { heard.push_back("closed"); }
  [[nodiscard]] HWND cell_view() const override { return view; }
  [[nodiscard]] RECT cell_rect() const override { return RECT{20, 20, 140, 38}; }
};

// A test just constructs it and hands it to nobody, so the modal loop has to find the application
// by itself.
class Idle_counting_app final : public CWinApp {
public:
  Idle_counting_app() : CWinApp("GridToolTest") {}
  // FALSE says that no idle work is left, so the loop may wait for its next message instead of
  // calling again at once.
  BOOL OnIdle(LONG) override {
    ++calls;
    return FALSE;
  }
  int calls = 0;
};

// What a timer of this thread does once the tool shows (each step once, in turn).
std::vector<std::function<bool(CVQGridTool&)>> g_steps;
// Plays the front step on the open tool. A modal run does not return to the test until the tool
// closes, so the steps have to come from a timer that the tool's own message loop dispatches.
void CALLBACK drive_tool(HWND, UINT, UINT_PTR id, DWORD) {
  CVQGridTool* open = CVQGridTool::open_tool();
  // Ticks that come before the tool shows use up no step.
  if (!open || !::IsWindowVisible(open->hwnd())) return;
  if (g_steps.empty()) {
    ::KillTimer(nullptr, id);
    return;
  }
  // a step that answers false is tried again at the next tick
  if (g_steps.front()(*open)) g_steps.erase(g_steps.begin());
}

class Grid_tool_window : public ::testing::Test {
protected:
  void SetUp() override {
    // The flag is static and outlives a test, so one that ended with the lock on would otherwise
    // pass it to the next.
    CVQMDIFrame::s_bLockFocusPropagating = false;
    host = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(host);
    ::SetForegroundWindow(host);
    cell.view = host;
    // The grid is given a pointer to the fixture's own rows; TearDown takes it back before the
    // window goes.
    grid.grid().SetFactory(&rows);
    grid.grid().SetTitleRow(false);
    pump();
  }
  void TearDown() override {
    ::KillTimer(nullptr, timer);
    // Steps left over may hold references to locals of the test body, which has ended by now.
    g_steps.clear();
    grid.grid().SetFactory(nullptr);
    // A modeless tool takes the grid's window with it when it closes, so there may be nothing left
    // to destroy.
    if (grid.m_hWnd) grid.DestroyWindow();
    ::DestroyWindow(host);
    pump();
  }
  // Runs a modal tool with the steps played once it shows; its answer.
  int run_modal(std::vector<std::function<bool(CVQGridTool&)>> steps) {
    g_steps = std::move(steps);
    // a guard: whatever is left open goes after ten seconds
    g_steps.emplace_back([started = ::GetTickCount()](CVQGridTool& tool) {
      // The unsigned difference stays right when the tick count wraps: started at 0xFFFFFF00 and
      // read at 0x100, it gives 512.
      if (::GetTickCount() - started < 10000) return false;
      ::PostMessageA(tool.grid()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    // The timer has to be running before the tool starts, since the next call blocks until the
    // tool has closed. With no window given, its ticks go to drive_tool through this thread's
    // message dispatch.
    timer = ::SetTimer(nullptr, 0, 30, &drive_tool);
    const bool taken = run_grid_cell_tool(cell, grid, {}, 0, 0);
    return taken ? IDOK : IDCANCEL;
  }
  // Posts the whole list in one step. Posted keys keep their order and are handled after the
  // callback has returned, so the tool does not close while a step is still using it. The keys are
  // captured by value because the step is played long after this call.
  static std::function<bool(CVQGridTool&)> keys(std::vector<WPARAM> ks) {
    return [ks](CVQGridTool& tool) {
      for (WPARAM k : ks) ::PostMessageA(tool.grid()->m_hWnd, WM_KEYDOWN, k, 1);
      return true;
    };
  }
  // The middle of the row's first cell, packed as the lParam of a mouse message to the grid.
  [[nodiscard]] static LPARAM row_point(CVQGridTool& tool, int row) {
    const Vu_rect r = tool.grid()->grid().cell_rect(0, row);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  HWND host = nullptr;
  Text_rows rows;
  // The object serves one tool after another and keeps its focus cell between them; its window
  // comes and goes.
  CVQClassicGrid grid;
  Recording_cell cell;
  UINT_PTR timer = 0;
};

TEST_F(Grid_tool_window, AModalToolEndsByItsKeysItsRowsAndAPressOutside) {
  struct Case {
    const char* name;
    std::function<bool(CVQGridTool&)> step;
    int result;
    // The grid's focus row after the close. Cancelling does not put it back: Down and Escape from
    // row 0 answer IDCANCEL and leave row 1.
    int focus_row;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"Down twice and Enter take the third row", keys({VK_DOWN, VK_DOWN, VK_RETURN}), IDOK, 2,
       {"query take", "selected", "closed"}},
      {"Escape takes nothing", keys({VK_DOWN, VK_ESCAPE}), IDCANCEL, 1, {"query cancel", "cancelled", "closed"}},
      {"a click on a row takes it",
       [](CVQGridTool& tool) {
         ::PostMessageA(tool.grid()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(tool, 3));
         ::PostMessageA(tool.grid()->m_hWnd, WM_LBUTTONUP, 0, row_point(tool, 3));
         return true;
       },
       IDOK, 3, {"query take", "selected", "closed"}},
      {"a press outside takes nothing and is not passed on",
       [this](CVQGridTool&) {
         ::PostMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         return true;
       },
       IDCANCEL, 0, {"query cancel", "cancelled", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell.heard.clear();
    // The case before left its own focus row, 2 after the first one, and the expected rows count
    // from 0.
    grid.grid().SetFocusCell(0, 0);
    EXPECT_EQ(run_modal({c.step}), c.result);
    EXPECT_EQ(grid.grid().focus_row(), c.focus_row);
    EXPECT_EQ(cell.heard, c.heard);
    EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
    EXPECT_FALSE(CVQMDIFrame::s_bLockFocusPropagating) << "the lock the tool ran under is given back";
    EXPECT_EQ(::GetFocus(), host) << "the cell's view has the focus again";
    // Handles what this case left in the queue, so that it does not reach the next case's tool.
    pump();
  }
}

TEST_F(Grid_tool_window, ACellThatRefusesTheCloseKeepsAModalToolOpenAfterEnter) {
  cell.allow_close = false;
  bool open_after_refusal = false;
  // The two steps fall on different ticks. Timer messages come after posted ones, so the refused
  // Enter has been handled by the time the second step looks at the tool.
  const int result = run_modal({keys({VK_RETURN}),
                                [&](CVQGridTool& tool) {
                                  open_after_refusal = ::IsWindowVisible(tool.hwnd()) && tool.running();
                                  // Consent has to come before the second Enter, or that one would
                                  // be refused as well and the tool would stay open.
                                  cell.allow_close = true;
                                  ::PostMessageA(tool.grid()->m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
                                  return true;
                                }});
  EXPECT_TRUE(open_after_refusal);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(cell.heard, (std::vector<std::string>{"query take", "query take", "selected", "closed"}));
}

TEST_F(Grid_tool_window, AnotherApplicationComingForwardClosesTheToolWithoutAChoice) {
  // modal
  EXPECT_EQ(run_modal({[](CVQGridTool& tool) {
              ::PostMessageA(tool.hwnd(), WM_ACTIVATEAPP, FALSE, 0);
              return true;
            }}),
            IDCANCEL);
  EXPECT_EQ(cell.heard, (std::vector<std::string>{"query cancel", "cancelled", "closed"}));
  // modeless
  cell.heard.clear();
  // A modeless run returns true at once with the tool still open, so the test acts on it directly,
  // without timer steps.
  ASSERT_TRUE(run_grid_cell_tool(cell, grid, {0, grid_tool_option::modeless, ""}, 0, 0));
  ASSERT_NE(CVQGridTool::open_tool(), nullptr);
  ::SendMessageA(CVQGridTool::open_tool()->hwnd(), WM_ACTIVATEAPP, FALSE, 0);
  pump();
  EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
  // Unlike the modal run above, no query comes first: a modeless tool tells its cell and does not
  // ask.
  EXPECT_EQ(cell.heard, (std::vector<std::string>{"cancelled", "closed"}));
}

TEST_F(Grid_tool_window, TheApplicationsIdleWorkGoesOnWhileAModalToolRuns) {
  Idle_counting_app app;
  int seen = 0;
  EXPECT_EQ(run_modal({[&](CVQGridTool&) {
                         // Answers false until an idle call has been counted, so it is tried again
                         // at later ticks and Escape waits behind it.
                         seen = app.calls;
                         return seen > 0;
                       },
                       keys({VK_ESCAPE})}),
            IDCANCEL);
  EXPECT_GT(seen, 0);
}

TEST_F(Grid_tool_window, AModelessToolTellsItsCellGivesTheLockBackAndDeletesItself) {
  struct Case {
    const char* name;
    // Called from the test body, not from the timer, because the modeless tool has already given
    // control back.
    std::function<void(CVQGridTool&)> act;
    std::vector<std::string> heard;
    int focus_row;
  };
  const Case cases[] = {
      {"Enter takes the row the typed text found",
       [](CVQGridTool& tool) { ::PostMessageA(tool.grid()->m_hWnd, WM_KEYDOWN, VK_RETURN, 1); },
       {"selected", "closed"}, 3},
      {"Escape cancels", [](CVQGridTool& tool) { ::PostMessageA(tool.grid()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1); },
       {"cancelled", "closed"}, 3},
      {"the focus going elsewhere dismisses it", [this](CVQGridTool&) { ::SetFocus(host); }, {"dismissed", "closed"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell.heard.clear();
    grid.grid().SetFocusCell(0, 0);
    CVQMDIFrame::s_bLockFocusPropagating = false;
    // "Ma" typed before it opened: the typed search finds Maple
    ASSERT_TRUE(run_grid_cell_tool(cell, grid, {0, grid_tool_option::modeless | grid_tool_option::search, "Ma"}, 0, 0));
    CVQGridTool* tool = CVQGridTool::open_tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(CVQMDIFrame::s_bLockFocusPropagating) << "the focus propagation is locked while it is open";
    EXPECT_EQ(grid.grid().focus_row(), 3);
    EXPECT_EQ(::GetParent(grid.m_hWnd), tool->hwnd());
    // The tool deletes itself during this call or the pump after it, so the checks below go
    // through open_tool() and the pointer is not used again.
    c.act(*tool);
    pump();
    EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
    EXPECT_EQ(cell.heard, c.heard);
    EXPECT_EQ(grid.grid().focus_row(), c.focus_row);
    EXPECT_FALSE(CVQMDIFrame::s_bLockFocusPropagating);
    EXPECT_EQ(grid.m_hWnd, nullptr) << "the grid it made went with it";
  }
}

TEST_F(Grid_tool_window, ASecondCloseWhileTheFirstRunsAnswersFalseAndDoesNothing) {
  ASSERT_TRUE(run_grid_cell_tool(cell, grid, {0, grid_tool_option::modeless, ""}, 0, 0));
  auto* tool = dynamic_cast<CGridToolForGridItem*>(CVQGridTool::open_tool());
  ASSERT_NE(tool, nullptr);
  // Starts as true, so that false afterwards proves the nested call was made and refused.
  bool second = true;
  // The first EndChoice reports the choice before the tool is gone, so this second call reaches a
  // live tool that is already closing.
  cell.on_selected = [&] { second = tool->EndChoice(false, false); };
  EXPECT_TRUE(tool->EndChoice(true, false));
  EXPECT_FALSE(second);
  EXPECT_EQ(cell.heard, (std::vector<std::string>{"selected", "closed"})) << "the second close told nothing";
  EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
  EXPECT_FALSE(CGridToolForGridItem::closing());
}

TEST_F(Grid_tool_window, NearTheWorkAreasCornerTheToolOpensAboveAndLeftAndSizesOnlyFromItsFarCorner) {
  // The anchors are worked out from the real work area, so the cases hold for any screen size.
  RECT work{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    const char* name;
    RECT anchor;
    int flags;
    LRESULT corner;
  };
  // The second anchor leaves 2 pixels below it and 5 to its right, too little for a list, so the
  // tool has to turn to the other side both ways.
  const Case cases[] = {
      {"room below and right", {work.left + 10, work.top + 10, work.left + 90, work.top + 28},
       sheet_grid::list_right_edge | sheet_grid::list_bottom_edge, HTBOTTOMRIGHT},
      {"at the bottom right", {work.right - 60, work.bottom - 20, work.right - 5, work.bottom - 2},
       sheet_grid::list_left_edge | sheet_grid::list_top_edge, HTTOPLEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // a modeless tool deletes itself when it closes
    auto* tool = new CGridToolForGridItem(nullptr, host);
    // Create takes no arguments, so the options, the anchor and the grid have to be set before it.
    tool->SetOptions({0, grid_tool_option::modeless, ""});
    tool->SetAnchorRect(c.anchor.left, c.anchor.top, c.anchor.right, c.anchor.bottom);
    tool->AttachGrid(&grid);
    ASSERT_TRUE(tool->Create());
    EXPECT_EQ(tool->resize_flags(), c.flags);
    RECT r{};
    ::GetWindowRect(tool->hwnd(), &r);
    if (c.flags & sheet_grid::list_top_edge) {
      EXPECT_EQ(r.bottom, c.anchor.top) << "above the cell";
      EXPECT_EQ(r.right, c.anchor.right) << "its right edge on the cell's";
    } else {
      EXPECT_EQ(r.top, c.anchor.bottom) << "under the cell";
      EXPECT_EQ(r.left, c.anchor.left);
    }
    // Points one pixel inside each corner. The right and bottom of a window rectangle lie just
    // outside it, so its last pixel is at right - 1 and one further in is right - 2, matching left
    // + 1.
    const POINT corners[] = {{r.left + 1, r.top + 1}, {r.right - 2, r.top + 1}, {r.left + 1, r.bottom - 2},
                             {r.right - 2, r.bottom - 2}};
    int sizing = 0;
    for (const POINT p : corners) {
      const LRESULT hit = ::SendMessageA(tool->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      // The hit codes from HTLEFT to HTBOTTOMRIGHT are the eight sizing edges and corners; other
      // answers, such as the client area, are not counted.
      if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        ++sizing;
        EXPECT_EQ(hit, c.corner);
      }
    }
    EXPECT_EQ(sizing, 1) << "one corner sizes";
    // Zeroed, so a minimum of 21 or more can only come from the window's own answer.
    MINMAXINFO info{};
    ::SendMessageA(tool->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_GE(info.ptMinTrackSize.x, 21);
    EXPECT_GE(info.ptMinTrackSize.y, 21);
    EXPECT_TRUE(tool->EndChoice(false, false));
    EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
    pump();
  }
}

}  // namespace
