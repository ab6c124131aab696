// The pickers' portable rules: the calendar's day under every cell of a
// month's grid, the grid place of every day of a year, hue, value and
// saturation to RGB and back over a grid of colours, the colour picker's
// hue, saturation and luminance both ways and its palette field built whole.
#include <benchmark/benchmark.h>

#include "common/controls/colour_palette.h"
#include "common/controls/colour_picker_rules.h"
#include "common/controls/date_picker_layout.h"

namespace {

void calendar_hit_tests(benchmark::State& state) {
  const Calendar_layout& l = Calendar_layout::scaled();
  for (auto _ : state) {
    int found = 0;
    for (const auto& row : l.days)
      for (const Picker_rect& r : row) found += l.day_at(2024, 3, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 42);
}
BENCHMARK(calendar_hit_tests);

void calendar_year_of_cells(benchmark::State& state) {
  for (auto _ : state) {
    int sum = 0;
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= vq_date::DaysInMonth(2024, month); ++day) {
        const Grid_cell c = day_grid_cell(2024, month, day);
        sum += c.row * 7 + c.column;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(calendar_year_of_cells);

void hvs_round_trips(benchmark::State& state) {
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int r = 0; r < 256; r += 16)
      for (int g = 0; g < 256; g += 16)
        for (int b = 0; b < 256; b += 16) {
          const Hvs_colour h = RGB2HVS(r, g, b);
          sum += HVS2RGB(h.hue, h.value, h.saturation);
        }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(hvs_round_trips);

void hsl_round_trips(benchmark::State& state) {
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int r = 0; r < 256; r += 16)
      for (int g = 0; g < 256; g += 16)
        for (int b = 0; b < 256; b += 16)
          sum += colour_picker::hsl_to_rgb(colour_picker::rgb_to_hsl(static_cast<std::uint32_t>(r | g << 8 | b << 16)));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(hsl_round_trips);

void palette_field(benchmark::State& state) {
  const auto& f = colour_picker::field;
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int y = f.top; y <= f.bottom; ++y)
      for (int x = f.left; x <= f.right; ++x) sum += colour_picker::field_colour_at(x, y);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 241 * 241);
}
BENCHMARK(palette_field);

}  // namespace

BENCHMARK_MAIN();
