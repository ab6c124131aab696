// The rows of a presentation that asks for a collector thread, collected on
// the program's data-set worker as a table does it (the resolver's
// collect_rows), for 1,000,000 activities in three levels (10 phases, 100
// crews each, the activities): from the request until the rows are installed
// on the main thread, which meanwhile waits on its queue in 10 ms slices as an
// idle window loop does. Counters: the longest stretch the main thread was
// kept from its loop (the install of the rows is its only share) and the same
// presentation collected at once on the main thread, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/activity_sheet.h"

using namespace kernel;
using namespace activity_sheet;

namespace {

constexpr int activities_value = 1000000;

const char* background_presentation() {
  return R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "=group"
expr 2 1 "self.Name"
column TEXT "Duration" 1500
expr 0 1 "=acc 0"
expr 1 1 "=acc 0"
expr 2 1 "self.Duration"
settings
setting 2 "1"
collect Activity Activities
group "Phase"
group "Crew"
sum "Duration"
)";
}

struct Bench_project {
  Project project{activities_value, 10, 100};
  Presentation_library library;
  Property_path_evaluator evaluator;
  Bench_project() {
    std::string error;
    library.add_stored("background", background_presentation(), error);
  }
};

Bench_project& bench_project() {
  static Bench_project p;
  return p;
}

Contract_ptr fresh_contract(Bench_project& p) {
  Contract_ptr c(new Presentation_contract);
  c->presentation_name = "background";
  c->root = qItem_ptr(p.project.project);
  return c;
}

void BM_WorkerCollectsAMillionRows(benchmark::State& state) {
  Bench_project& p = bench_project();
  Data_set_worker& worker = data_set_worker();
  Main_thread_queue& main = main_thread_queue();
  double longest_busy_ms = 0;
  long rows = 0;
  for (auto _ : state) {
    Contract_ptr contract = fresh_contract(p);
    Presentation_resolver resolver(*contract.get(), p.library, p.project.store, p.evaluator);
    if (!resolver.collects_in_background()) {
      state.SkipWithError("the presentation does not ask for the collector thread");
      return;
    }
    bool done = false;
    resolver.collect_rows(worker, main, [&] { done = true; });
    while (!done) {
      main.wait(std::chrono::milliseconds(10));
      const auto before = std::chrono::steady_clock::now();
      main.pump();
      longest_busy_ms =
          std::max(longest_busy_ms,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    }
    rows = contract->data_set->get_active_set().count();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["activities"] = activities_value;
  state.counters["rows_shown"] = static_cast<double>(rows);
  state.counters["longest_main_thread_ms"] = longest_busy_ms;
  state.counters["activities_per_s"] = benchmark::Counter(
      static_cast<double>(activities_value) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkerCollectsAMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CollectsAMillionRowsOnTheMainThread(benchmark::State& state) {
  Bench_project& p = bench_project();
  long rows = 0;
  for (auto _ : state) {
    Contract_ptr contract = fresh_contract(p);
    Presentation_resolver resolver(*contract.get(), p.library, p.project.store, p.evaluator);
    resolver.get_data_set()->collect_data();
    rows = contract->data_set->get_active_set().count();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["activities"] = activities_value;
  state.counters["rows_shown"] = static_cast<double>(rows);
}
BENCHMARK(BM_CollectsAMillionRowsOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
