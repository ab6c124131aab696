// The real kavra.exe with two windows of one project (Window > New Window),
// each showing the activity table: a column border dragged in one table
// moves in the other at once, File Save keeps the width whichever window it
// was dragged in, and both windows of the next run show it.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/saved_column_width.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

constexpr double himetric_per_pixel = 2540.0 / 96;
constexpr int name_border = 158;  // the Name column's 4200 HIMETRIC at 96 pixels an inch

class KavraSharedPresentation : public Kavra_program {
protected:
  static std::int32_t widened(int pixels) { return static_cast<std::int32_t>(4200 + pixels * himetric_per_pixel); }

  std::size_t count_in_trace(const std::string& text) {
    const std::string all = trace_text();
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  // The project opened in the program and a second window of it made; the
  // table of each window.
  void open_two_windows(Kavra_process& p, HWND& main, HWND& first, HWND& second) {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    auto active = [client] { return reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
    HWND first_frame = active();
    ASSERT_NE(first_frame, nullptr);
    first = tree_view_test::find_descendant(first_frame, "SpreadsheetWndClass");
    ASSERT_NE(first, nullptr);
    const std::size_t painted = count_in_trace("table painted");
    ::PostMessageA(main, WM_COMMAND, 0xE130, 0);  // Window > New Window
    for (int i = 0; i < 200 && (active() == first_frame || count_in_trace("table painted") == painted); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_NE(active(), first_frame) << "no second window";
    second = tree_view_test::find_descendant(active(), "SpreadsheetWndClass");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
  }

  // A drag of the table's header from x by dx pixels, and what the program
  // posted on its way.
  static void drag_header(HWND main, HWND sheet, int x, int dx) {
    const int y = 5;
    ::SendMessageA(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(sheet, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y));
    ::SendMessageA(sheet, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    ::SendMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
    // the other tables take the change from the thread's update queue
    ::SetForegroundWindow(main);
    ASSERT_TRUE(Joined_input(main).taken());
  }

  void save(HWND main, const std::string& project) {
    const std::size_t saves = count_in_trace("save: " + project + " ok");
    ::PostMessageA(main, WM_COMMAND, 57603, 0);  // File Save
    for (int i = 0; i < 400 && count_in_trace("save: " + project + " ok") == saves; ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_GT(count_in_trace("save: " + project + " ok"), saves) << trace_text();
  }
};

TEST_F(KavraSharedPresentation, AWidthDraggedInOneWindowShowsInTheOtherAndBothSaveIt) {
  const std::string project = sample_copy("shared.vsp");
  ASSERT_EQ(saved_gantt_column_width(project), -1);
  constexpr std::int32_t slack = 3 * himetric_per_pixel;
  {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\"", trace);
    HWND main = nullptr, first = nullptr, second = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_two_windows(p, main, first, second));
    // dragged in the first window, the other window open beside it: the save
    // keeps the width (no table of the second window writes its own over it)
    drag_header(main, first, name_border, 40);
    ASSERT_NO_FATAL_FAILURE(save(main, project));
    EXPECT_NEAR(saved_gantt_column_width(project), widened(40), slack);
    // the second window shows the border where the first left it: a drag
    // from there widens the column again
    drag_header(main, second, name_border + 40, 20);
    ASSERT_NO_FATAL_FAILURE(save(main, project));
    EXPECT_NEAR(saved_gantt_column_width(project), widened(60), slack);
    close_and_wait(p);
  }
  // the next run: both windows open with the saved width
  ::DeleteFileA(trace.c_str());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, first = nullptr, second = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_two_windows(p, main, first, second));
  drag_header(main, first, name_border + 60, 10);
  drag_header(main, second, name_border + 70, 10);
  ASSERT_NO_FATAL_FAILURE(save(main, project));
  EXPECT_NEAR(saved_gantt_column_width(project), widened(80), slack);
  close_and_wait(p);
}

}  // namespace
