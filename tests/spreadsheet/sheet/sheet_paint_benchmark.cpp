// The position-dependent part of painting a full 1920x1080 screen of a
// 100,000-row table: the layout and row walk that find the visible columns
// and rows and place their cells, at the top, middle and end of the rows.
#include <benchmark/benchmark.h>

#include "spreadsheet/sheet/sheet_paint_pass.h"

namespace {

constexpr int row_total = 100000;

const Sheet_row_list& rows() {
  static const Sheet_row_list list = [] {
    Sheet_row_list l;
    l.rows.resize(row_total);
    for (int i = 0; i < row_total; ++i) l.rows[static_cast<std::size_t>(i)].extent = i % 7 == 0 ? 600 : 450;
    return l;
  }();
  return list;
}

void full_screen(benchmark::State& state) {
  Sheet_paint_geometry g;
  g.view = {0, 0, 1920, 1080};
  g.column_widths = {4000, 2000, 2000, 1500, 3000, 2500, 2000, 2000, 1500, 4000, 3000, 2000};
  g.first_row = static_cast<std::int32_t>(state.range(0));
  Sheet_paint_list list;
  for (auto _ : state) {
    build_sheet_paint_list(rows(), g, list);
    benchmark::DoNotOptimize(list.cells.data());
  }
  state.counters["cells"] = static_cast<double>(list.cells.size());
}

BENCHMARK(full_screen)->Arg(0)->Arg(row_total / 2)->Arg(row_total - 60);

}  // namespace

BENCHMARK_MAIN();
