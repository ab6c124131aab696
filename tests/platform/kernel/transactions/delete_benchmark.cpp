// Deleting activities of a project of n activities and n - 1 links through the
// store server, which records every change for undo: the first one (which
// builds the referrer index), one at a time, 1000 in one transaction, and the
// undo of those. The size is the benchmark's argument.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../store/bench_project.h"
#include "platform/kernel/transactions/store_server.h"

using namespace kernel;
using namespace kernel_bench;

namespace {

struct Server_project {
  qStore store;
  Store_server server;
  qThread* thread = nullptr;
  std::vector<qItem*> activities;

  explicit Server_project(std::int64_t n) {
    define_types(store);
    activities = fill(store, make_plan(n));
    server.attach(&store);
    thread = server.allocate_qthread("bench", 2, nullptr);
    server.set_main_thread(thread);
  }
  ~Server_project() { server.attach(nullptr); }

  // Deletes the activities (with the references of their links) as one transaction.
  bool remove(const std::vector<qItem*>& items) {
    bool ok = true;
    {
      Store_write_scope scope(*thread);
      for (qItem* item : items) ok = store.delete_item(*item) && ok;
    }
    return thread->commit_transaction(false, false) && ok;
  }
  bool undo() {
    Store_write_scope scope(*thread);
    return thread->undo();
  }
  // `count` activities spread over the project.
  std::vector<qItem*> spread(std::size_t count) const {
    std::vector<qItem*> out;
    const std::size_t step = std::max<std::size_t>(1, activities.size() / count);
    for (std::size_t i = step / 2; i < activities.size() && out.size() < count; i += step) out.push_back(activities[i]);
    return out;
  }
};

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start) {
  return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// One activity deleted and committed; the undo that puts it back is not timed.
void BM_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(64);
  std::size_t next = 0;
  for (auto _ : state) {
    qItem* victim = victims[next++ % victims.size()];
    const auto start = bench_clock::now();
    if (!p.remove({victim})) state.SkipWithError("delete failed");
    state.SetIterationTime(seconds_since(start));
    if (!p.undo()) state.SkipWithError("undo failed");
  }
}

// The first delete of a project: it builds the store's referrer index, which
// every later change keeps.
void BM_first_delete(benchmark::State& state) {
  for (auto _ : state) {
    Server_project p(state.range(0));
    qItem* victim = p.spread(1).front();
    const auto start = bench_clock::now();
    if (!p.remove({victim})) state.SkipWithError("delete failed");
    state.SetIterationTime(seconds_since(start));
  }
}

// state.range(1) activities deleted in one transaction.
void BM_bulk_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    const auto start = bench_clock::now();
    if (!p.remove(victims)) state.SkipWithError("delete failed");
    state.SetIterationTime(seconds_since(start));
    if (!p.undo()) state.SkipWithError("undo failed");
  }
}

// The undo of a bulk delete of state.range(1) activities.
void BM_undo_bulk_delete(benchmark::State& state) {
  Server_project p(state.range(0));
  const std::vector<qItem*> victims = p.spread(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    if (!p.remove(victims)) state.SkipWithError("delete failed");
    const auto start = bench_clock::now();
    if (!p.undo()) state.SkipWithError("undo failed");
    state.SetIterationTime(seconds_since(start));
  }
}

void delete_sizes(benchmark::internal::Benchmark* b) {
  b->Args({10000, 1000})->Args({100000, 1000})->Args({1000000, 1000})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_delete)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_first_delete)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bulk_delete)->Apply(delete_sizes);
BENCHMARK(BM_undo_bulk_delete)->Apply(delete_sizes);

}  // namespace

BENCHMARK_MAIN();
