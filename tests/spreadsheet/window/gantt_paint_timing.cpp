// Painting a full 1920x1080 screen of the sample's Gantt table grown to
// 100,000 activities into a memory DC, at the top, in the middle and at the
// end of the rows; and one activity's finish moved by a day: its rows laid
// out again as the store change reaches the table, and the screen painted.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/vudure/gdi_objects.h"
#include "spreadsheet/window/spreadsheet_control.h"
#include "support/frame_timing.h"
#include "support/main_store_thread.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

// Builds an enlarged project in memory, shows it in a child control of a hidden window and times
// work by calling the control and the sensor controller directly, with no message loop. Growth is
// committed through the serving thread before the controller is attached and the presentation
// opened. The paint timings and the date change share one control and one memory DC, and the
// change is painted at the scroll position where the row search stopped. Teardown clears the
// pointers held globally before the objects behind them go.
constexpr int activity_total = 100000;
constexpr int width = 1920, height = 1080;

// 100,000 more activities in the sample's six locations, with baselines and
// links in runs; returns the activity in the middle.
qItem* grow(qStore& store, qThread& thread) {
  qItem* road = store.GetQItem("Road");
  qType* activity = store.GetEntityType("Activity");
  qType* link = store.GetEntityType("Link");
  if (!road || !activity || !link) return nullptr;
  Item_id locations[6];
  for (int i = 0; i < 6; ++i) {
    qItem* l = store.GetQItem("L" + std::to_string(i + 1));
    if (!l) return nullptr;
    locations[i] = l->GetId();
  }
  qItem* middle = nullptr;
  bool ok = false;
  // The lambda fills middle and ok by reference and both are read straight after, so the edit must
  // have run by the time commit_edit returns.
  kernel_test::commit_edit(thread, [&] {
    std::vector<Item_id> ids;
    ids.reserve(activity_total);
    qItem* previous = nullptr;
    for (int i = 0; i < activity_total; ++i) {
      qItem* a = store.create_item(*activity);
      // Starts repeat every 300 activities. For i = 7 the bar runs from 45362 to 45366 and its
      // baseline from 45361 to 45365, a day earlier at both ends.
      const double start = 45355.0 + i % 300;
      store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
      store.set_property(*a, "Start", Property_value(q_date{start}));
      store.set_property(*a, "Finish", Property_value(q_date{start + 2 + i % 5}));
      store.set_property(*a, "BaselineStart", Property_value(q_date{start - 1}));
      store.set_property(*a, "BaselineFinish", Property_value(q_date{start + 1 + i % 5}));
      store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
      store.set_property(*a, "Location", Property_value(locations[i % 6]));
      // Links every fourth activity to the one before it: 3 to 4, 7 to 8 and so on, 24,999 links
      // in all. Activity 0 has no predecessor.
      if (previous && i % 4 == 0) {
        qItem* k = store.create_item(*link);
        store.set_property(*k, "Predecessor", Property_value(previous->GetId()));
        store.set_property(*k, "Successor", Property_value(a->GetId()));
      }
      if (i == activity_total / 2) middle = a;
      previous = a;
      ids.push_back(a->GetId());
    }
    const int at = road->GetType().get_property_index("Activities");
    // The whole list goes in with one insert, after every activity has its properties. If it
    // fails, grow returns null and main stops.
    ok = store.collection_insert(*road, static_cast<std::size_t>(at), 0, ids);
  });
  return ok ? middle : nullptr;
}

}  // namespace

int main() {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  if (!store) {
    std::fprintf(stderr, "no project: %s\n", error.c_str());
    return 1;
  }
  Presentation_library library;
  if (library.load_from_store(*store, nullptr) < 1) return 1;
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, *store);
  qItem* middle = grow(*store, *thread);
  if (!middle) {
    std::fprintf(stderr, "could not add the activities\n");
    return 1;
  }
  auto basic = std::make_unique<Basic_sensor_evaluator>(*store);
  // The controller is global and takes a raw pointer, so basic must stay alive until the evaluator
  // is cleared at the end.
  viz_sensor_controller.set_evaluator(basic.get());
  viz_sensor_controller.attach(&server);

  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW, 0, 0, width + 40, height + 80, nullptr,
                                  nullptr, ::GetModuleHandleA(nullptr), nullptr);
  auto control = std::make_unique<Spreadsheet_control>();
  const RECT rc{0, 0, width, height};
  if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc, CWnd::FromHandle(parent),
                       100))
    return 1;
  Spreadsheet_frame& frame = control->frame();
  frame.table().set_store_server(&server, &viz_sensor_controller);
  frame.table().set_interpreter(&basic->interpreter());
  if (!frame.open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road"))) return 1;
  const long rows = frame.table().total_rows();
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
    // Scrolling is done before the timed lambda, so only the painting is measured.
    const auto r = frame_timing::run(place.name, [&] { control->paint_table(dc.dc(), client); });
    worst = std::max(worst, r.mean_ms);
  }
  // the middle activity's finish a day later and back: the store change
  // reaches the table on idle, its rows are laid out again, the screen painted
  long row = -1;
  // Tries tops 0, 20, 40 and so on, checking all the visible rows at each, so no row is skipped
  // while a page shows at least 20. The loop ends without scrolling again, which leaves the
  // activity on screen for the timing below.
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
  // Each run writes this base plus 0 or 1, so the date never drifts however many runs there are.
  const double finish = middle->get_property_date("Finish").days;
  bool later = false;
  double committing = 0, idle = 0, painting = 0;
  const auto change = frame_timing::run("date_change_relayout_and_paint", [&] {
    // Flipping first makes successive runs write different dates: 45558, then 45557, then 45558
    // for the middle activity.
    later = !later;
    const double t0 = frame_timing::now_ms();
    kernel_test::commit_edit(
        *thread, [&] { store->set_property(*middle, "Finish", Property_value(q_date{finish + (later ? 1 : 0)})); });
    const double t1 = frame_timing::now_ms();
    // Called by hand because no message loop runs here to provide idle time.
    viz_sensor_controller.on_idle();
    const double t2 = frame_timing::now_ms();
    control->paint_table(dc.dc(), client);
    const double t3 = frame_timing::now_ms();
    committing += t1 - t0;
    idle += t2 - t1;
    painting += t3 - t2;
  });
  // The three sums grow on every call of the lambda, so 20 counted iterations are divided by 21.
  const double n = change.iterations + 1;  // with the warm-up run
  std::printf("  of which: commit and store change %.3f ms, idle pass %.3f ms, paint %.3f ms\n", committing / n,
              idle / n, painting / n);
  worst = std::max(worst, change.mean_ms);
  frame.close_presentation();
  // The control goes before its parent, since DestroyWindow also destroys child windows and would
  // take the handle from under a live C++ object.
  control.reset();
  ::DestroyWindow(parent);
  viz_sensor_controller.attach(nullptr);
  viz_sensor_controller.set_evaluator(nullptr);
  // The interpreter belongs to basic, so the thread must let go of it before basic is reset.
  set_thread_interpreter(nullptr);
  basic.reset();
  kernel_test::stop_serving(server);
  // Passing 16 ms changes only the printed word; the exit code stays 0.
  std::printf("worst mean frame %.3f ms (%s 16 ms)\n", worst, worst < 16 ? "under" : "over");
  return 0;
}
