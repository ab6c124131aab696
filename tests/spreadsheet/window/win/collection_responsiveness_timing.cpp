// How long the activity table's window takes to answer while its rows are
// collected, for the sample project grown to 1,000,000 activities, under
// Wine: a second thread sends the window a message every 2 ms and times each
// round trip, from the table's open until its rows are shown. Once with the
// presentation's rows collected on the data-set worker (the window's thread
// only installs them when the worker is done, woken as the program wakes its
// idle work) and once collected at once on the window's thread, for
// comparison. Prints the collection's time and the round trips' median, 99th
// percentile and longest per run.
//   collection_responsiveness_timing [ACTIVITIES]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/frame_timing.h"
#include "platform/kernel/tree_data/sample_project.h"

using namespace kernel;
using frame_timing::now_ms;

namespace {

constexpr UINT wm_worker_results = WM_APP + 7;

// The sample project with `count` more activities in its six locations.
bool grow(qStore& store, int count) {
  qItem* road = store.GetQItem("Road");
  qType* activity = store.GetEntityType("Activity");
  if (!road || !activity) return false;
  const int activities = road->GetType().get_property_index("Activities");
  Item_id locations[6];
  for (int i = 0; i < 6; ++i) {
    qItem* l = store.GetQItem("L" + std::to_string(i + 1));
    if (!l) return false;
    locations[i] = l->GetId();
  }
  std::vector<Item_id> ids;
  ids.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    qItem* a = store.create_item(*activity);
    const double start = 45355.0 + i % 300;
    store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
    store.set_property(*a, "Start", Property_value(q_date{start}));
    store.set_property(*a, "Finish", Property_value(q_date{start + 2}));
    store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
    store.set_property(*a, "Location", Property_value(locations[i % 6]));
    ids.push_back(a->GetId());
  }
  const auto* shown = road->get_property(static_cast<std::size_t>(activities)).as_elements();
  const auto end = static_cast<std::int32_t>(shown ? shown->ids.size() : 0);
  return store.collection_insert(*road, static_cast<std::size_t>(activities), end, ids);
}

const char* presentation() {
  return "columns\ncolumn TREE \"Name\" 5000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
         "column DATE \"Start\" 2500\nexpr 1 1 \"self.Start\"\n"
         "column TEXT \"Duration\" 2000\nexpr 0 1 \"=acc 0\"\nexpr 1 1 \"self.Duration\"\n"
         "settings\nsetting 2 \"1\"\n"
         "collect Activity Activities\ngroup \"self.Location.Name\"\nsum \"Duration\"\n";
}

// Round trips of a message to a window, timed from another thread until stopped.
class Prober {
public:
  explicit Prober(HWND window) : m_window(window), m_thread([this] { run(); }) {}
  ~Prober() { stop(); }
  // The window's thread answers the message under way while it waits.
  void stop() {
    m_stop.store(true);
    while (!m_ended.load()) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(1);
    }
    if (m_thread.joinable()) m_thread.join();
  }
  [[nodiscard]] std::vector<double> trips() const { return m_trips; }

private:
  void run() {
    while (!m_stop.load()) {
      const double before = now_ms();
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutA(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
      m_trips.push_back(now_ms() - before);
      ::Sleep(2);
    }
    m_ended.store(true);
  }
  HWND m_window;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_ended{false};
  std::vector<double> m_trips;
  std::thread m_thread;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  return v[i];
}

// Runs the thread's messages until `done` holds; the worker's results are
// pumped when their wake-up comes, as the program's idle work does.
template <class Done>
void loop_until(Done done, double limit_ms) {
  const double end = now_ms() + limit_ms;
  while (!done() && now_ms() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == wm_worker_results && msg.hwnd == nullptr) {
        main_thread_queue().pump();
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

bool run(const char* name, bool on_worker, Presentation_library& library, qStore& store, HWND parent) {
  Spreadsheet_control control;
  const RECT rc{0, 0, 1200, 700};
  if (!control.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent), 100)) return false;
  Spreadsheet_frame& frame = control.frame();
  if (on_worker) frame.table().set_worker_services(&data_set_worker(), &main_thread_queue());
  ::UpdateWindow(control.m_hWnd);
  double opened = 0, shown = -1;
  std::vector<double> trips;
  {
    Prober prober(control.m_hWnd);
    ::Sleep(20);
    const double start = now_ms();
    if (!frame.open_presentation(library, store, "background", store.GetQItem("Road"))) return false;
    opened = now_ms() - start;
    loop_until(
        [&] {
          const Collection_job_ptr job = frame.table().collection_job();
          return !on_worker || (job && job->is_installed());
        },
        600000);
    ::UpdateWindow(control.m_hWnd);
    shown = now_ms() - start;
    prober.stop();
    trips = prober.trips();
  }
  std::printf("%s: %ld rows in the table; open returned after %.0f ms, rows shown after %.0f ms\n", name,
              frame.table().total_rows(), opened, shown);
  std::printf("  %zu round trips meanwhile: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", trips.size(),
              percentile(trips, 0.5), percentile(trips, 0.99), percentile(trips, 1.0));
  frame.close_presentation();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int activities = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  const double grow_start = now_ms();
  if (!store || !grow(*store, activities)) {
    std::fprintf(stderr, "no project: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d activities added in %.0f ms\n", activities, now_ms() - grow_start);
  Presentation_library library;
  if (!library.add_stored("background", presentation(), error)) {
    std::fprintf(stderr, "no presentation: %s\n", error.c_str());
    return 1;
  }
  const DWORD thread = ::GetCurrentThreadId();
  main_thread_queue().set_waker([thread] { ::PostThreadMessageA(thread, wm_worker_results, 0, 0); });
  HWND parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW, 0, 0, 1240, 780, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  ::ShowWindow(parent, SW_SHOWNOACTIVATE);
  const bool ok = run("collected on the data-set worker", true, library, *store, parent) &&
                  run("collected at once on the window's thread", false, library, *store, parent);
  main_thread_queue().set_waker({});
  ::DestroyWindow(parent);
  return ok ? 0 : 1;
}
