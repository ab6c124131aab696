// Laying out Gantt row graphics: lanes for 100,000 bars of one row, and the
// sample's Gantt table over 100,000 more activities paged through, each page
// of rows measured by the knob, which builds and stacks its shapes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "spreadsheet/knobs/gantt_row_layout.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/main_store_thread.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

constexpr int activity_total = 100000;

void BM_PlaceInLanes(benchmark::State& state) {
  // runs of overlapping work, as a collapsed group's activities are
  std::vector<Lane_bar> bars;
  bars.reserve(static_cast<std::size_t>(state.range(0)));
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::int64_t start = (i * 7919) % 36500 * 260;
    bars.push_back({start, start + (i % 9 + 1) * 260, i});
  }
  int lanes = 0;
  for (auto _ : state) {
    const Lane_placement p = place_in_lanes(bars, false);
    lanes = p.lanes;
    benchmark::DoNotOptimize(p.lane.data());
  }
  state.counters["lanes"] = lanes;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlaceInLanes)->Arg(1000)->Arg(activity_total)->Unit(benchmark::kMillisecond);

Contract_ptr gantt_contract(qStore& store) {
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = "Activities Gantt";
  contract->root = qItem_ptr(store.GetQItem("Road"));
  return contract;
}

struct Holder : Spreadsheet_holder {
  void invalidate_view() override {}
  int data_height() const override { return 450 * 40; }  // a full screen of rows
};

// The sample with 100,000 more activities in its six locations, linked in
// runs, served on this thread, and its Gantt table open.
struct Gantt_project {
  std::unique_ptr<qStore> store;
  Presentation_library library;
  Store_server server;
  qThread* thread = nullptr;
  Viz_interpreter interpreter;
  std::unique_ptr<Basic_store> basic;
  Holder holder;
  std::unique_ptr<Spreadsheet_table> table;
  std::string error;

  Gantt_project() {
    store = kernel_test::load_sample_project(error);
    if (!store || library.load_from_store(*store, nullptr) < 1) return;
    thread = kernel_test::serve_on_this_thread(server, *store);
    if (!grow()) return;
    basic = std::make_unique<Basic_store>(*store, interpreter);
    table = std::make_unique<Spreadsheet_table>(holder);
    table->set_interpreter(&interpreter);
    table->set_store_server(&server);
    if (table->attach_presentation(gantt_contract(*store), library, *store) < 1) table.reset();
  }
  ~Gantt_project() {
    if (table) table->detach();
    table.reset();
    set_thread_interpreter(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  bool grow() {
    qItem* road = store->GetQItem("Road");
    qType* activity = store->GetEntityType("Activity");
    qType* link = store->GetEntityType("Link");
    if (!road || !activity || !link) return false;
    Item_id locations[6];
    for (int i = 0; i < 6; ++i) {
      std::string name = "L";
      name += std::to_string(i + 1);
      qItem* l = store->GetQItem(name);
      if (!l) return false;
      locations[i] = l->GetId();
    }
    bool ok = true;
    kernel_test::commit_edit(*thread, [&] {
      std::vector<Item_id> ids;
      ids.reserve(activity_total);
      qItem* previous = nullptr;
      for (int i = 0; i < activity_total; ++i) {
        qItem* a = store->create_item(*activity);
        const double start = 45355.0 + i % 300;
        store->set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
        store->set_property(*a, "Start", Property_value(q_date{start}));
        store->set_property(*a, "Finish", Property_value(q_date{start + 2 + i % 5}));
        store->set_property(*a, "BaselineStart", Property_value(q_date{start - 1}));
        store->set_property(*a, "BaselineFinish", Property_value(q_date{start + 1 + i % 5}));
        store->set_property(*a, "Location", Property_value(locations[i % 6]));
        if (previous && i % 4 == 0) {
          qItem* k = store->create_item(*link);
          store->set_property(*k, "Predecessor", Property_value(previous->GetId()));
          store->set_property(*k, "Successor", Property_value(a->GetId()));
        }
        previous = a;
        ids.push_back(a->GetId());
      }
      const int at = road->GetType().get_property_index("Activities");
      ok = store->collection_insert(*road, static_cast<std::size_t>(at), 0, ids);
    });
    return ok;
  }
};

Gantt_project& project() {
  static Gantt_project p;
  return p;
}

// A page of rows each iteration, from the top to the end and again: the rows
// leaving give back their graphics, the new ones are built and laid out.
void BM_GanttPageLayout(benchmark::State& state) {
  Gantt_project& p = project();
  if (!p.table) {
    state.SkipWithError(("no Gantt table: " + p.error).c_str());
    return;
  }
  Spreadsheet_table& t = *p.table;
  const long rows = t.total_rows();
  long top = 0;
  for (auto _ : state) {
    top += 40;
    if (top >= rows) top = 0;
    t.scroll_to(top);
    benchmark::DoNotOptimize(t.top_row());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_GanttPageLayout)->Unit(benchmark::kMicrosecond);

// One shown activity's finish a day later and back: the store change reaches
// the table as the commit ends, which moves its bar and lays out its rows.
void BM_GanttDateChange(benchmark::State& state) {
  Gantt_project& p = project();
  if (!p.table) {
    state.SkipWithError(("no Gantt table: " + p.error).c_str());
    return;
  }
  Spreadsheet_table& t = *p.table;
  t.scroll_to(t.total_rows() / 2);
  qItem* shown = nullptr;
  for (int r = 0; r < t.presenter()->visible_rows() && !shown; ++r)
    if (!t.presenter()->row(r).item.is_group_entry()) shown = t.presenter()->row(r).item.item;
  if (!shown) {
    state.SkipWithError("no activity shown");
    return;
  }
  const double finish = shown->get_property_date("Finish").days;
  bool later = false;
  for (auto _ : state) {
    later = !later;
    kernel_test::commit_edit(
        *p.thread, [&] { p.store->set_property(*shown, "Finish", Property_value(q_date{finish + (later ? 1 : 0)})); });
  }
}
BENCHMARK(BM_GanttDateChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
