// The frozen-region geometry of a kernel spreadsheet of 100,000 rows by 20
// columns with three frozen rows and two frozen columns: the hit test and
// cell rectangle at the top, middle and end of the rows, the whole rows in a
// 1080-pixel view, keeping a far cell in view, and a page of pixel scrolling.
#include <benchmark/benchmark.h>

#include "spreadsheet/grid/grid_geometry.h"

namespace {

constexpr int row_total = 100000;

kernel::iSpreadsheet& sheet() {
  static kernel::iSpreadsheet* s = [] {
    auto* made = new kernel::iSpreadsheet;
    made->SetActiveRange(1, 1, 20, row_total);
    made->SetFrozenAreaPos(3, 4);
    for (int y = 1; y <= row_total; y += 7) made->SetRowHeight(y, 30);
    return made;
  }();
  return *s;
}

sheet_grid::View view_at(int first_row) {
  sheet_grid::View v;
  v.client_width = 1920;
  v.client_height = 1080;
  v.first_visible_row = first_row;
  return v;
}

void hit_test_and_rect(benchmark::State& state) {
  const sheet_grid::View v = view_at(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(sheet_grid::cell_from_point(&sheet(), v, 1500, 1000));
    benchmark::DoNotOptimize(sheet_grid::cell_rect(sheet(), v, 15, v.first_visible_row + 40));
  }
}
BENCHMARK(hit_test_and_rect)->Arg(1)->Arg(row_total / 2)->Arg(row_total - 60);

void whole_rows_in_view(benchmark::State& state) {
  const sheet_grid::View v = view_at(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sheet_grid::visible_row_count(sheet(), v));
}
BENCHMARK(whole_rows_in_view)->Arg(1)->Arg(row_total / 2);

void keep_a_far_cell_in_view(benchmark::State& state) {
  for (auto _ : state) {
    sheet_grid::View v = view_at(1);
    benchmark::DoNotOptimize(sheet_grid::ensure_cell_visible(sheet(), v, 18, row_total - 1));
  }
}
BENCHMARK(keep_a_far_cell_in_view);

void scroll_a_page_by_pixels(benchmark::State& state) {
  for (auto _ : state) {
    sheet_grid::View v = view_at(row_total / 2);
    sheet_grid::scroll_by_pixels_vert(sheet(), v, 1080, true);
    sheet_grid::scroll_by_pixels_vert(sheet(), v, -1080, true);
    benchmark::DoNotOptimize(v.first_visible_row);
  }
}
BENCHMARK(scroll_a_page_by_pixels);

}  // namespace

BENCHMARK_MAIN();
