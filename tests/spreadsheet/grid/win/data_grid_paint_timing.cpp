// Paint times under Wine of a bound data grid over 100,000 activities of the
// sample road by 20 columns in a 1920x1080 window: a full paint, a scroll by
// one row and by a page with the paint each asks for. Each cell is a pooled
// sensor held only while its row is in view: the sensors held and the pool's
// bytes are reported with the times.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/grid/data_grid_sensor.h"
#include "spreadsheet/grid/win/data_grid.h"
#include "support/frame_timing.h"
#include "support/main_store_thread.h"
#include "platform/kernel/tree_data/sample_project.h"

namespace {

// Twenty columns of 90 pixels take 1800 of the 1920, so no column lies out of view and each paint
// covers them all.
constexpr int row_total = 100000, column_total = 20;
constexpr int width = 1920, height = 1080;

// Handles the messages waiting for this thread and returns once the queue is empty, unlike a
// message loop that waits for more.
void pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// Comparing the sensors held with the rows in view shows whether rows scrolled away have given
// theirs back.
void report(const sheet_grid::Data_grid_sheet& sheet) {
  SCacheMemoryInfo info;
  g_Data_grid_sensor_Cache->GetMemoryInfo(info);
  std::printf("sensors held %zu (rows in view %d), pool %d blocks, %zu bytes\n", sheet.sensors_in_use(),
              sheet.shown_row_count(), info.blocks, static_cast<std::size_t>(info.bytes));
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<kernel::qStore> store = kernel_test::load_sample_project(error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  kernel::Store_server server;
  // The server works on the calling thread, so edits and evaluation below need no second thread.
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  Basic_sensor_evaluator basic(*store);
  // The controller needs both the server and the evaluator before the grid binds its cells; both
  // are taken away again at the end.
  viz_sensor_controller.attach(&server);
  viz_sensor_controller.set_evaluator(&basic);
  (void)init_Data_grid_sensor_cache();
  kernel::qItem* road = store->GetQItem("Road");
  // All the activities are added within one commit and not one commit each.
  kernel_test::commit_edit(*thread, [&] {
    kernel::qCollection* activities = road->get_collection("Activities");
    // Counting starts at what the sample already holds, so the total comes to row_total.
    for (int i = activities->GetItemsNo(); i < row_total; ++i) {
      kernel::qItem* a = activities->CreateNewElement("T" + std::to_string(i));
      store->set_property(*a, "Name", kernel::Property_value("Stretch " + std::to_string(i)));
      // Durations run from 1 to 30 and start over: i = 29 gives 30 and i = 30 gives 1.
      store->set_property(*a, "Duration", kernel::Property_value(static_cast<double>(1 + i % 30)));
    }
  });
  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40,
                                  height + 80, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  {
    // The inner block destroys the grid before its parent window goes and before the evaluator and
    // server it depends on are detached.
    Data_grid grid;
    if (!grid.Create(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, width, height}, CWnd::FromHandle(parent), 100))
      return 1;
    std::vector<sheet_grid::Data_grid_source_column> columns;
    for (int x = 0; x < column_total; ++x) {
      // Column 1 shows text; after it plain and computed durations take turns, so the paint covers
      // both kinds of expression.
      const char* source = x == 0 ? "self.Name" : x % 2 ? "self.Duration" : "self.Duration * 2";
      columns.push_back({"Column " + std::to_string(x + 1), source, "", 90});
    }
    grid.set_collection_expression("self.Activities");
    grid.SetDataItem(road);
    grid.set_source_columns(std::move(columns));
    // Comes after the collection, the data item and the columns are set, so the rows are built
    // from all three.
    grid.reload_rows();
    sheet_grid::Data_grid_sheet& sheet = *grid.bound_sheet();
    std::printf("rows %d\n", sheet.row_count());
    // Clears messages left from creating and filling the grid, so they do not count in the first
    // timing.
    pump();
    // UpdateWindow paints before it returns, so the whole paint falls inside the timed call.
    const auto full = frame_timing::run("full_paint", [&] {
      ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
      ::UpdateWindow(grid.m_hWnd);
    });
    report(sheet);
    grid.SetFirstVisibleCell(1, row_total / 2);
    const auto line = frame_timing::run("scroll_one_row_and_paint", [&] {
      // Jumps back to the middle when fewer than 100 rows remain, because at the end of the sheet
      // a line down would have nothing left to scroll.
      if (grid.view().first_visible_row > row_total - 100) grid.SetFirstVisibleCell(1, row_total / 2);
      ::SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
      ::UpdateWindow(grid.m_hWnd);
    });
    report(sheet);
    grid.SetFirstVisibleCell(1, 1);
    const auto page = frame_timing::run("scroll_one_page_and_paint", [&] {
      // Pages reach the end much sooner than single rows, so this run starts from the top and
      // returns there.
      if (grid.view().first_visible_row > row_total - 100) grid.SetFirstVisibleCell(1, 1);
      ::SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
      ::UpdateWindow(grid.m_hWnd);
    });
    report(sheet);
    // The slowest of the three means is the one to compare with a frame, which at 60 per second
    // lasts 1000 / 60 ms.
    std::printf("worst mean %.2f ms (a frame is 16.7 ms)\n", std::max({full.mean_ms, line.mean_ms, page.mean_ms}));
  }
  ::DestroyWindow(parent);
  // Detached while the evaluator, server and store still exist, so the global controller keeps no
  // pointer to them after main returns.
  viz_sensor_controller.set_evaluator(nullptr);
  viz_sensor_controller.attach(nullptr);
  kernel_test::stop_serving(server);
  return 0;
}
