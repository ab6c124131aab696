// Painting a full 1920x1080 screen of the sample's Gantt table grown to
// 100,000 activities into a memory DC, at the top, in the middle and at the
// end of the rows; and one activity's finish moved by a day: its rows laid
// out again as the store change reaches the table, and the screen painted.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/vudure/win/gdi_objects.h"
#include "support/frame_timing.h"
#include "support/grown_gantt.h"

using namespace kernel;

namespace {

constexpr int activity_total = 100000;
constexpr int width = 1920, height = 1080;

}  // namespace

int main() {
  gantt_timing::Screen screen;
  if (!screen.open(activity_total, width, height)) return 1;
  Spreadsheet_frame& frame = screen.frame();
  Spreadsheet_control* control = screen.control.get();
  qItem* middle = screen.middle;
  const long rows = screen.rows;
  std::printf("rows %ld, %dx%d, Gantt column\n", rows, width, height);

  Memory_dc dc(width, height);
  const RECT client{0, 0, width, height};
  struct Place {
    const char* name;
    long top;  // -1: the last page, as the scrollbar's bottom gives it
  } places[] = {{"gantt_paint_full_screen/top", 0},
                {"gantt_paint_full_screen/middle", rows / 2},
                {"gantt_paint_full_screen/end", -1}};
  double worst = 0;
  for (const Place& place : places) {
    if (place.top < 0)
      frame.on_vscroll(7 /* bottom */, 0);
    else
      frame.table().scroll_to(place.top);
    std::printf("top row %ld, %d rows shown\n", frame.table().top_row(), frame.table().rows().row_count());
    const auto r = frame_timing::run(place.name, [&] { control->paint_table(dc.dc(), client); });
    worst = std::max(worst, r.mean_ms);
  }
  // the middle activity's finish a day later and back: the store change
  // reaches the table on idle, its rows are laid out again, the screen painted
  long row = -1;
  for (long r = 0; r < rows && row < 0; r += 20) {
    frame.table().scroll_to(r);
    for (int i = 0; i < frame.table().presenter()->visible_rows(); ++i)
      if (frame.table().presenter()->row(i).item.item == middle) row = r;
  }
  if (row < 0) {
    std::fprintf(stderr, "the middle activity has no row\n");
    return 1;
  }
  std::printf("top row %ld shows the changed activity\n", frame.table().top_row());
  const double finish = middle->get_property_date("Finish").days;
  bool later = false;
  double committing = 0, idle = 0, painting = 0;
  const auto change = frame_timing::run("date_change_relayout_and_paint", [&] {
    later = !later;
    const double t0 = frame_timing::now_ms();
    kernel_test::commit_edit(*screen.thread, [&] {
      screen.store->set_property(*middle, "Finish", Property_value(q_date{finish + (later ? 1 : 0)}));
    });
    const double t1 = frame_timing::now_ms();
    viz_sensor_controller.on_idle();
    const double t2 = frame_timing::now_ms();
    control->paint_table(dc.dc(), client);
    const double t3 = frame_timing::now_ms();
    committing += t1 - t0;
    idle += t2 - t1;
    painting += t3 - t2;
  });
  const double n = change.iterations + 1;  // with the warm-up run
  std::printf("  of which: commit and store change %.3f ms, idle pass %.3f ms, paint %.3f ms\n", committing / n,
              idle / n, painting / n);
  worst = std::max(worst, change.mean_ms);
  screen.close();
  std::printf("worst mean frame %.3f ms (%s 16 ms)\n", worst, worst < 16 ? "under" : "over");
  return 0;
}
