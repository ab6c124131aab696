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

}  // namespace

BENCHMARK_MAIN();
