// A data grid's column of value sensors: 100,000 made from the pool, and the
// whole column made again after a change (each sensor evaluated once as it
// is made), against the rows a 1080-pixel view shows. The pool's bytes are
// reported with each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/sensors.h"
#include "spreadsheet/grid/data_grid_sensor.h"
#include "spreadsheet/grid/data_grid_sheet.h"

namespace {

struct Number_evaluator : iSensor_evaluator {
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string&) override {
    result = variant(static_cast<int>(what.expression.size()));
    return true;
  }
  bool run(const Sensor_evaluation&, std::string&) override { return true; }
};

Number_evaluator g_basic;

void use_evaluator() { viz_sensor_controller.set_evaluator(&g_basic); }

void fill(std::vector<Data_grid_sensor*>& column, int rows) {
  for (int y = 0; y < rows; ++y) column.push_back(new Data_grid_sensor(nullptr, y, 0, 0, nullptr, "self.Duration"));
}

void empty(std::vector<Data_grid_sensor*>& column) {
  for (Data_grid_sensor* s : column) delete s;
  column.clear();
}

void report_pool(benchmark::State& state) {
  SCacheMemoryInfo info;
  g_Data_grid_sensor_Cache->GetMemoryInfo(info);
  state.counters["pool_bytes"] = static_cast<double>(info.bytes);
  state.counters["blocks"] = info.blocks;
}

// A change: every sensor of the column is let go and made again.
void BM_RefillColumnAfterAChange(benchmark::State& state) {
  use_evaluator();
  const int rows = static_cast<int>(state.range(0));
  std::vector<Data_grid_sensor*> column;
  column.reserve(static_cast<std::size_t>(rows));
  fill(column, rows);
  for (auto _ : state) {
    empty(column);
    fill(column, rows);
    benchmark::DoNotOptimize(column.data());
  }
  report_pool(state);
  empty(column);
  state.SetItemsProcessed(state.iterations() * rows);
}
// 45 rows: what a 1080-pixel view of 24-pixel rows shows.
BENCHMARK(BM_RefillColumnAfterAChange)->Arg(45)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The pool's hand-out and return alone, a column's worth.
void BM_PoolHandOutAndReturn(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<Data_grid_sensor*> out(static_cast<std::size_t>(rows));
  (void)init_Data_grid_sensor_cache();
  for (auto _ : state) {
    for (int y = 0; y < rows; ++y) out[static_cast<std::size_t>(y)] = g_Data_grid_sensor_Cache->GetNew();
    for (int y = 0; y < rows; ++y) g_Data_grid_sensor_Cache->Free(out[static_cast<std::size_t>(y)]);
  }
  report_pool(state);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PoolHandOutAndReturn)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A bound data grid's sheet of 100,000 rows by 20 columns seen through 45
// rows: scrolled by a row (one row's sensors given back, one row's taken)
// and by a page (the whole view's). The sensors held stay the view's.
void scroll_sheet(benchmark::State& state, int step) {
  use_evaluator();
  sheet_grid::Data_grid_sheet sheet;
  std::vector<sheet_grid::Data_grid_source_column> columns;
  for (int x = 0; x < 20; ++x) columns.push_back({"c" + std::to_string(x), "self.Duration", "", sheet_grid::width_not_given});
  sheet.set_columns(std::move(columns));
  sheet.set_rows(std::vector<kernel::qItem_ptr>(100000));
  constexpr int view_rows = 45;
  int first = 1;
  sheet.show_rows(first, view_rows);
  for (auto _ : state) {
    first += step;
    if (first + view_rows > sheet.row_count()) first = 1;
    sheet.show_rows(first, view_rows);
    benchmark::DoNotOptimize(sheet.GetCellValue(1, first));
  }
  state.counters["sensors_held"] = static_cast<double>(sheet.sensors_in_use());
  report_pool(state);
}
void BM_BoundSheetScrollsByARow(benchmark::State& state) { scroll_sheet(state, 1); }
void BM_BoundSheetScrollsByAPage(benchmark::State& state) { scroll_sheet(state, 44); }
BENCHMARK(BM_BoundSheetScrollsByARow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundSheetScrollsByAPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
