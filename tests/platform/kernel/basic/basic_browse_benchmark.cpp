// The browse queries over a repository of 5,000 procedures (50 modules of
// 100, each calling three others and using module variables): taking the
// index (what F12 does first), then the calls, callers, data impact and
// complexity of one procedure; the names that complete a word in a
// procedure, with and without taking the index, and over the plain names
// the editor takes of the modules when they change.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/kernel/basic/basic_browse.h"
#include "platform/kernel/basic/basic_browse_names.h"
#include "platform/kernel/basic/basic_runtime.h"

namespace {

constexpr int modules = 50, per_module = 100;

std::string name_of(int m, int p) { return "P" + std::to_string(m) + "_" + std::to_string(p); }

Basic_runtime& repository() {
  static Basic_runtime* runtime = [] {
    auto* r = new Basic_runtime;
    for (int m = 0; m < modules; ++m) {
      std::string source = "Dim Count" + std::to_string(m) + "\n";
      for (int p = 0; p < per_module; ++p) {
        source += "Function " + name_of(m, p) + "(x)\n";
        source += "\tCount" + std::to_string(m) + " = Count" + std::to_string(m) + " + 1\n";
        for (int k = 1; k <= 3; ++k) {
          const int callee = (m * per_module + p + k * 37) % (modules * per_module);
          source += "\tx = x + " + name_of(callee / per_module, callee % per_module) + "(0)\n";
        }
        source += "\t" + name_of(m, p) + " = x\nEnd Function\n";
      }
      r->load_module("M" + std::to_string(m), source);
    }
    return r;
  }();
  return *runtime;
}

void BM_BrowseIndex(benchmark::State& state) {
  Basic_runtime& runtime = repository();
  for (auto _ : state) {
    Basic_browse_index index(runtime);
    benchmark::DoNotOptimize(index.symbols().size());
  }
  state.counters["procedures"] = modules * per_module;
}
BENCHMARK(BM_BrowseIndex)->Unit(benchmark::kMillisecond);

void BM_BrowseQueries(benchmark::State& state) {
  const Basic_browse_index index(repository());
  const std::size_t subject = index.find(name_of(25, 50));
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.calls(subject).size());
    benchmark::DoNotOptimize(index.callers(subject).size());
    benchmark::DoNotOptimize(index.data_impact(subject).size());
    // a complexity mark for each called procedure's row, as the lists show them
    for (const std::size_t c : index.calls(subject)) benchmark::DoNotOptimize(index.complexity(c));
    benchmark::DoNotOptimize(index.complexity(subject));
  }
}
BENCHMARK(BM_BrowseQueries)->Unit(benchmark::kMillisecond);

void BM_BrowseNames(benchmark::State& state) {
  const bool with_index = state.range(0) != 0;
  const Basic_browse_index kept(repository());
  const std::string before = "Function " + name_of(25, 50) + "(x)\n\tx = P2";
  for (auto _ : state) {
    if (with_index) {
      const Basic_browse_index index(repository());
      benchmark::DoNotOptimize(query_browse_names(&index, "M25", before).names.size());
    } else {
      benchmark::DoNotOptimize(query_browse_names(&kept, "M25", before).names.size());
    }
  }
}
BENCHMARK(BM_BrowseNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the editor does now: the plain names taken once the modules changed
// (range 1; main thread), the query over them (animator thread).
void BM_BrowseNamesFromSource(benchmark::State& state) {
  const bool take_source = state.range(0) != 0;
  const auto kept = make_names_source(repository().modules(), "M25");
  const std::string before = "Function " + name_of(25, 50) + "(x)\n\tx = P2";
  for (auto _ : state) {
    if (take_source) {
      const auto source = make_names_source(repository().modules(), "M25");
      benchmark::DoNotOptimize(source->globals.size());
    } else {
      benchmark::DoNotOptimize(query_browse_names(kept.get(), before).names.size());
    }
  }
}
BENCHMARK(BM_BrowseNamesFromSource)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
