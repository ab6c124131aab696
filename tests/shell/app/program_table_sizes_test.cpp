// The real kavra.exe's activity table: a column border dragged with the mouse
// is saved with the project by File Save, and a new run of the program opens
// the table with that width.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "support/kavra_process.h"
#include "support/saved_column_width.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

class KavraTableSizes : public Kavra_program {
protected:
  // Opens the project, drags the table's header from x by dx pixels with the
  // mouse, saves it with File Save and closes the program.
  void drag_header_and_save(const std::string& project, int x, int dx) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    HWND sheet = tree_view_test::find_descendant(main, "SpreadsheetWndClass");
    ASSERT_NE(sheet, nullptr);
    const int y = 5;
    ::SendMessageA(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(sheet, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y));
    ::SendMessageA(sheet, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    ::SendMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
    ::PostMessageA(main, WM_COMMAND, 57603, 0);  // File Save
    ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
    close_and_wait(p);
  }
};

TEST_F(KavraTableSizes, ADraggedColumnWidthIsSavedAndTheNextRunShowsIt) {
  const std::string project = sample_copy("widths.vsp");
  ASSERT_EQ(saved_gantt_column_width(project), -1);
  // 4200 HIMETRIC at 96 pixels an inch: the Name column's border is at 158
  constexpr int border = 158;
  constexpr double himetric_per_pixel = 2540.0 / 96;
  ASSERT_NO_FATAL_FAILURE(drag_header_and_save(project, border, 40));
  const std::int32_t wider = saved_gantt_column_width(project);
  EXPECT_NEAR(wider, 4200 + 40 * himetric_per_pixel, 2 * himetric_per_pixel);
  // the next run shows the border where it was dragged to: a drag from there
  // widens the column again
  ASSERT_NO_FATAL_FAILURE(drag_header_and_save(project, border + 40, 20));
  EXPECT_NEAR(saved_gantt_column_width(project), wider + 20 * himetric_per_pixel, 2 * himetric_per_pixel);
}

}  // namespace
