// The sample project's road grown by many activities, with its "Activities
// Gantt" table open in a spreadsheet control served on this thread: what the
// Gantt timing programs measure.
#pragma once

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/main_store_thread.h"
#include "../platform/kernel/tree_data/sample_project.h"

namespace gantt_timing {

using namespace kernel;

// count more activities in the sample's six locations, with baselines and
// links in runs, committed and checkpointed; returns the activity in the
// middle, null when the sample lacks what it needs.
inline qItem* grow_road(qStore& store, qThread& thread, int count) {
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
  kernel_test::commit_edit(thread, [&] {
    std::vector<Item_id> ids;
    ids.reserve(static_cast<std::size_t>(count));
    qItem* previous = nullptr;
    for (int i = 0; i < count; ++i) {
      qItem* a = store.create_item(*activity);
      const double start = 45355.0 + i % 300;
      store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
      store.set_property(*a, "Start", Property_value(q_date{start}));
      store.set_property(*a, "Finish", Property_value(q_date{start + 2 + i % 5}));
      store.set_property(*a, "BaselineStart", Property_value(q_date{start - 1}));
      store.set_property(*a, "BaselineFinish", Property_value(q_date{start + 1 + i % 5}));
      store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 9 + 1)));
      store.set_property(*a, "Location", Property_value(locations[i % 6]));
      if (previous && i % 4 == 0) {
        qItem* k = store.create_item(*link);
        store.set_property(*k, "Predecessor", Property_value(previous->GetId()));
        store.set_property(*k, "Successor", Property_value(a->GetId()));
      }
      if (i == count / 2) middle = a;
      previous = a;
      ids.push_back(a->GetId());
    }
    const int at = road->GetType().get_property_index("Activities");
    ok = store.collection_insert(*road, static_cast<std::size_t>(at), 0, ids);
  });
  thread.commit_transaction(false, true);
  return ok ? middle : nullptr;
}

// The grown sample's "Activities Gantt" in a control of a given size, with
// the project's Basic evaluating the sensors; closed in reverse order.
class Screen {
public:
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() { close(); }

  // false, with the reason on stderr, when the sample or its table cannot be had
  bool open(int count, int width, int height) {
    std::string error;
    store = kernel_test::load_sample_project(error);
    if (!store) {
      std::fprintf(stderr, "no project: %s\n", error.c_str());
      return false;
    }
    if (library.load_from_store(*store, nullptr) < 1) return false;
    thread = kernel_test::serve_on_this_thread(server, *store);
    m_serving = true;
    middle = grow_road(*store, *thread, count);
    if (!middle) {
      std::fprintf(stderr, "could not add the activities\n");
      return false;
    }
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    parent = ::CreateWindowExA(0, "STATIC", "timing", WS_OVERLAPPEDWINDOW, 0, 0, width + 40, height + 80, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    control = std::make_unique<Spreadsheet_control>();
    const RECT rc{0, 0, width, height};
    if (!control->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent), 100)) return false;
    frame().table().set_store_server(&server, &viz_sensor_controller);
    frame().table().set_interpreter(&basic->interpreter());
    if (!frame().open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road"))) return false;
    rows = frame().table().total_rows();
    return true;
  }

  void close() {
    if (control) {
      frame().close_presentation();
      control.reset();
    }
    if (parent) ::DestroyWindow(parent);
    parent = nullptr;
    if (basic) {
      viz_sensor_controller.attach(nullptr);
      viz_sensor_controller.set_evaluator(nullptr);
      set_thread_interpreter(nullptr);
      basic.reset();
    }
    if (m_serving) kernel_test::stop_serving(server);
    m_serving = false;
  }

  [[nodiscard]] Spreadsheet_frame& frame() { return control->frame(); }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Store_server server;
  qThread* thread = nullptr;
  qItem* middle = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  HWND parent = nullptr;
  std::unique_ptr<Spreadsheet_control> control;
  long rows = 0;

private:
  bool m_serving = false;
};

}  // namespace gantt_timing
