// The quad index of a chart with many shapes: filling it, searching a
// 1920x1080 viewport (10 quad units a pixel) at 100 positions, moving 1,000
// shapes and hit-testing 10,000 points. The viewport searches run over
// charts of the same density and growing size: the cost follows the shapes
// found, not the shapes in the chart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "charts/xy/block_pool.h"
#include "charts/xy/quad_index.h"

namespace {

constexpr std::int32_t viewport_w = 19200;
constexpr std::int32_t viewport_h = 10800;

// A chart of n bars, about 260 of them in each viewport.
struct Chart {
  // Members are destroyed in reverse order, so the index goes before the elements it links to;
  // keep `elements` declared ahead of `index`.
  explicit Chart(std::int64_t n) : elements(512) {
    // Both sides scale with the square root of n, so the area grows in step with n: 1,000,000 bars
    // give a side of about 3.16 and a range of roughly 1,264,911 by 632,455.
    const double side = std::sqrt(static_cast<double>(n) / 100000.0);
    width = static_cast<std::int32_t>(400000 * side);
    height = static_cast<std::int32_t>(200000 * side);
    index.init_range({0, 0, width, height});
    std::mt19937 rng(42);
    // A bar's left edge may land on the range's far border, so bars can reach up to 2000 units
    // past the width and 100 past the height given to `init_range`.
    std::uniform_int_distribution<std::int32_t> x(0, width), y(0, height), w(50, 2000);
    for (std::int64_t i = 0; i < n; ++i) {
      Quad_element_info* e = elements.push();
      const std::int32_t left = x(rng), top = y(rng);
      e->rect = {left, top, left + w(rng), top + 100};
      index.insert(*e);
    }
  }
  Block_pool<Quad_element_info> elements;
  Quad_index index;
  std::int32_t width = 0, height = 0;
};

void insert_all(benchmark::State& state) {
  for (auto _ : state) {
    // Drawing the random rectangles, filling the pool and destroying the chart all fall inside the
    // timed loop, along with the inserts.
    Chart chart(state.range(0));
    benchmark::DoNotOptimize(chart.index.node_count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(insert_all)->Arg(100000)->Unit(benchmark::kMillisecond);

void viewport_queries(benchmark::State& state) {
  Chart chart(state.range(0));
  std::mt19937 rng(1);
  // Keeps each view wholly inside the chart. The bounds must not be negative, which needs n of at
  // least 292 (10800 / 200000, squared, times 100000).
  std::uniform_int_distribution<std::int32_t> x(0, chart.width - viewport_w), y(0, chart.height - viewport_h);
  std::vector<Vu_rect> views;
  for (int i = 0; i < 100; ++i) {
    const std::int32_t l = x(rng), t = y(rng);
    views.push_back({l, t, l + viewport_w, t + viewport_h});
  }
  std::int64_t found = 0, nodes = 0;
  std::vector<Quad_element_info*> out;
  for (auto _ : state) {
    for (const Vu_rect& v : views) {
      // Clearing keeps the capacity, so later searches seldom pay for an allocation.
      out.clear();
      chart.index.collect_reaching(v, out);
      found += static_cast<std::int64_t>(out.size());
      nodes += static_cast<std::int64_t>(chart.index.last_search_nodes());
    }
  }
  state.counters["nodes_per_view"] =
      benchmark::Counter(static_cast<double>(nodes) / (100.0 * static_cast<double>(state.iterations())));
  state.counters["found_per_view"] =
      benchmark::Counter(static_cast<double>(found) / (100.0 * static_cast<double>(state.iterations())));
  state.counters["views"] =
      benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(viewport_queries)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void move_shapes(benchmark::State& state) {
  Chart chart(100000);
  std::mt19937 rng(2);
  // The upper bound is tied to the 100000 elements built above; change both together.
  std::uniform_int_distribution<std::size_t> pick(0, 99999);
  std::uniform_int_distribution<std::int32_t> dx(-5000, 5000);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      Quad_element_info& e = *chart.elements.at(pick(rng));
      // The links were chosen from the old rect, so the element comes out before its edges change.
      chart.index.remove(e);
      const std::int32_t d = dx(rng);
      // The same shift on both edges keeps the width. Moves add up across iterations, and a left
      // of 300 shifted by -1000 crosses the axis into another quadrant.
      e.rect.left += d;
      e.rect.right += d;
      chart.index.insert(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(move_shapes)->Unit(benchmark::kMillisecond);

void hit_tests(benchmark::State& state) {
  Chart chart(100000);
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::int32_t> x(0, chart.width), y(0, chart.height);
  std::vector<Vu_point> points;
  // Braces evaluate left to right, so x is drawn before y.
  for (int i = 0; i < 10000; ++i) points.push_back({x(rng), y(rng)});
  std::int64_t hits = 0;
  std::vector<Quad_element_info*> out;
  for (auto _ : state) {
    for (const Vu_point& p : points) {
      out.clear();
      chart.index.collect_reaching({p.x, p.y, p.x, p.y}, out);
      // The search also returns bars that merely touch the point, so `contains` decides what
      // counts as a hit.
      for (const Quad_element_info* e : out) hits += contains(e->rect, p) ? 1 : 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["hits_per_10000"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(hit_tests)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
