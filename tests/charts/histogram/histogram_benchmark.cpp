// Histograms of 100,000 activities over two years and 20 km: the values by
// week worked out again after a change, and the whole text export of a value
// histogram and of a resource histogram; the preparation of a histogram
// cell's paint (layout, values, periods), the paint itself, and a cell's
// refresh, or its update over its rows, after a change.
#include <benchmark/benchmark.h>

#include "charts/histogram/histogram_cell_host.h"
#include "platform/vudure/draw_canvas.h"
#include "charts/histogram/histogram_text_export.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "charts/histogram/large_project.h"

using namespace kernel;

namespace {

using histogram_test::Bench_project;

Bench_project& project() {
  static Bench_project p;
  return p;
}

// The table's contract, its rows collected once: each export computes the
// histogram anew over them.
void export_text(benchmark::State& state, const char* name, int mode) {
  Bench_project& p = project();
  Contract_ptr contract = p.contract(name);
  Presentation_resolver(*contract.get(), p.library, p.store, p.evaluator).get_data_set()->collect_data();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text =
        histogram_text(*contract.get(), Histogram_services{&p.library, &p.store, &p.evaluator, {}}, mode, "yyyy-mm-dd");
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ExportWorkingDaysByWeek(benchmark::State& state) { export_text(state, "days", 1); }
void BM_ExportCrewsByWeek(benchmark::State& state) { export_text(state, "crews", 4); }

// The values by week after a change of the set: every item row read again.
void BM_WeeksAfterAChange(benchmark::State& state) {
  Bench_project& p = project();
  Contract_ptr contract = p.contract("days");
  iData_set* set = Presentation_resolver(*contract.get(), p.library, p.store, p.evaluator).get_data_set();
  set->collect_data();
  auto* accumulator = const_cast<iData_accumulator*>(find_time_loc_accumulator(*set));
  auto* own = dynamic_cast<Time_loc_accumulator*>(accumulator);
  for (auto _ : state) {
    if (own) own->invalidate();
    benchmark::DoNotOptimize(accumulator->get_time_loc_accumulated_memory(0, false).size());
  }
}

// The rows of a histogram's data set collected again (the collector's pass
// over the source items), and collected and installed: the difference is the
// install step (item records, members, the row index and its cursors).
void BM_CollectRows(benchmark::State& state) {
  Bench_project& p = project();
  Contract_ptr contract = p.contract("days");
  iData_set* set = Presentation_resolver(*contract.get(), p.library, p.store, p.evaluator).get_data_set();
  const std::vector<qItem*> items = set->source_items();
  for (auto _ : state) benchmark::DoNotOptimize(set->collector().collect(items).rows.size());
  state.counters["rows"] = static_cast<double>(items.size());
}

void BM_CollectAndInstallRows(benchmark::State& state) {
  Bench_project& p = project();
  Contract_ptr contract = p.contract("days");
  iData_set* set = Presentation_resolver(*contract.get(), p.library, p.store, p.evaluator).get_data_set();
  for (auto _ : state) set->collect_data();
  state.counters["rows"] = static_cast<double>(set->source_items().size());
}

// A period index of 100,000 spans of two weeks, a day apart, merged: what a
// resource histogram by its activities' own periods does first.
void BM_MergePeriodIndex(benchmark::State& state) {
  constexpr int n = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    Acc_period_index index;
    for (int i = 0; i < n; ++i) index.add_period(45000 + i, 45014 + i, Property_value(1.0));
    state.ResumeTiming();
    index.merge_periods();
    benchmark::DoNotOptimize(index.size());
  }
}

// A canvas that only counts what is drawn on it.
struct Counting_canvas : Vu_canvas {
  std::size_t calls = 0;
  void fill_rect(const Vu_rect&, std::uint32_t) override { ++calls; }
  void frame_rect(const Vu_rect&, const Vu_pen&) override { ++calls; }
  void line(Vu_point, Vu_point, const Vu_pen&) override { ++calls; }
  void polyline(const std::vector<Vu_point>&, const Vu_pen&) override { ++calls; }
  void ellipse(const Vu_rect&, std::uint32_t, const Vu_pen&) override { ++calls; }
  void text(const Vu_rect&, std::string_view, const CLogFont&, std::uint32_t) override { ++calls; }
  void invert_frame(const Vu_rect&) override { ++calls; }
  void push_clip(const Vu_rect&) override {}
  void pop_clip() override {}
};

// A histogram cell of 1200 x 300 over the bench project, opened on the histogram of that name
// and computed once.
struct Computed_cell {
  Bench_project& p = project();
  Histogram_cell_host host{Histogram_services{&p.library, &p.store, &p.evaluator, {}}};
  Counting_canvas canvas;
  explicit Computed_cell(const char* name) {
    host.open(name, p.project);
    host.set_size(1200, 300);
    host.compute(&canvas);
  }
};

// A histogram cell of 1200 x 300 over the two years by week: the values
// computed again from the collected rows, laid out and placed.
void paint_preparation(benchmark::State& state, const char* name) {
  Computed_cell cell(name);
  for (auto _ : state) benchmark::DoNotOptimize(cell.host.compute(&cell.canvas));
}

// The paint of the computed cell.
void paint(benchmark::State& state, const char* name) {
  Computed_cell cell(name);
  Counting_canvas& dc = cell.canvas;
  for (auto _ : state) {
    dc.calls = 0;
    cell.host.draw(dc);
    benchmark::DoNotOptimize(dc.calls);
  }
  state.counters["draws"] = static_cast<double>(dc.calls);
}

// A refresh after a change of an activity: a fresh contract, its rows
// collected again, the values and the layout worked out anew.
void refresh_after_change(benchmark::State& state, const char* name) {
  Computed_cell cell(name);
  qItem* first = cell.p.project->get_collection("Activities")->GetItemAtPos(0);
  for (auto _ : state) {
    cell.p.store.set_property(*first, "Duration", Property_value(first->get_property_num("Duration") + 1));
    benchmark::DoNotOptimize(cell.host.refresh(&cell.canvas));
  }
}

// A change of an activity's value as the store tells the cell: the values
// read again over the rows the cell has, laid out and placed.
void update_after_change(benchmark::State& state, const char* name) {
  Computed_cell cell(name);
  qItem* first = cell.p.project->get_collection("Activities")->GetItemAtPos(0);
  for (auto _ : state) {
    const double duration = first->get_property_num("Duration");
    cell.p.store.set_property(*first, "Duration", Property_value(duration + 1));
    cell.host.on_property_changed(*first, 0, Property_value(duration), Property_value(duration + 1));
    benchmark::DoNotOptimize(cell.host.update(&cell.canvas));
  }
}

void BM_PaintPreparationWorkingDaysByWeek(benchmark::State& state) { paint_preparation(state, "days"); }
void BM_PaintPreparationCrewsByWeek(benchmark::State& state) { paint_preparation(state, "crews"); }
void BM_PaintWorkingDaysByWeek(benchmark::State& state) { paint(state, "days"); }
void BM_PaintCrewsByWeek(benchmark::State& state) { paint(state, "crews"); }

void BM_RefreshAfterAChangeWorkingDaysByWeek(benchmark::State& state) { refresh_after_change(state, "days"); }
void BM_RefreshAfterAChangeCrewsByWeek(benchmark::State& state) { refresh_after_change(state, "crews"); }
void BM_UpdateAfterAChangeWorkingDaysByWeek(benchmark::State& state) { update_after_change(state, "days"); }
void BM_UpdateAfterAChangeCrewsByWeek(benchmark::State& state) { update_after_change(state, "crews"); }
BENCHMARK(BM_UpdateAfterAChangeWorkingDaysByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAfterAChangeCrewsByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterAChangeWorkingDaysByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterAChangeCrewsByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPreparationWorkingDaysByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPreparationCrewsByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWorkingDaysByWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintCrewsByWeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportWorkingDaysByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCrewsByWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeeksAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePeriodIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectAndInstallRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
