// Evaluations per second of a cell expression over many items, against Lua 5.4
// running the same loop (a compiled function called from C++ once per item, over
// plain tables), and calls per second of a small Basic function. The number of
// items is the benchmark's argument; every run ends with its own ratios.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "../test_objects.h"
#include "support/bench_anchor.h"

namespace {

void BM_CellExpressionOverItems(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<basic_object_ref> items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) items.push_back(make_activity(static_cast<std::int64_t>(i), 5));
  Viz_interpreter vi;
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& item : items) sum += cmd.evaluate_ui("self.Start + self.Duration", item).raw_int();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_CellExpressionOverItems)->Arg(100000)->Unit(benchmark::kMillisecond);

// Warmed up untimed first, as the store's benchmarks are (run_with_anchors).
void item_counts(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

// The same over real store items: activities with a Start date and a Duration,
// optionally with a read observer installed as the sensors install one.
struct Counting_observer : kernel::iStore_read_observer {
  void on_property_read(const kernel::qItem&, std::size_t) override { ++reads; }
  std::size_t reads = 0;
};

enum class Lookup { by_handle, by_text };

void cell_expression_over_store_items(benchmark::State& state, bool observed, Lookup lookup) {
  const auto n = static_cast<std::size_t>(state.range(0));
  kernel::qStore store;
  kernel::qType* activity = store.resources().add_type(200, "Activity", "", 0);
  activity->add_property({"Start", kernel::Property_kind::date, {}, "", 0});
  activity->add_property({"Duration", kernel::Property_kind::number, {}, "", 0});
  Viz_interpreter vi;
  kernel::Basic_store host(store, vi);
  std::vector<basic_object_ref> items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    kernel::qItem* item = store.create_item(*activity);
    store.set_property(*item, 0, kernel::Property_value(kernel::q_date{45000.0 + static_cast<double>(i % 1000)}));
    store.set_property(*item, 1, kernel::Property_value(static_cast<double>(i % 20)));
    items.push_back(host.object_of(*item));
  }
  Counting_observer observer;
  if (observed) store.set_read_observer(&observer);
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  const char* text = "self.Start + self.Duration";
  const Expression_handle handle = vi.expression_handle(text);
  for (auto _ : state) {
    double sum = 0;
    if (lookup == Lookup::by_handle)
      for (const auto& item : items) sum += cmd.evaluate_ui(handle, item).raw_double();
    else
      for (const auto& item : items) sum += cmd.evaluate_ui(text, item).raw_double();
    benchmark::DoNotOptimize(sum);
  }
  benchmark::DoNotOptimize(observer.reads);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// By the handle the sensors keep; by its text, looked up in the interpreter's cache.
void BM_CellExpressionOverStoreItems(benchmark::State& state) {
  cell_expression_over_store_items(state, false, Lookup::by_handle);
}
BENCHMARK(BM_CellExpressionOverStoreItems)->Apply(item_counts);

void BM_CellExpressionByTextOverStoreItems(benchmark::State& state) {
  cell_expression_over_store_items(state, false, Lookup::by_text);
}
BENCHMARK(BM_CellExpressionByTextOverStoreItems)->Apply(item_counts);

void BM_CellExpressionOverObservedStoreItems(benchmark::State& state) {
  cell_expression_over_store_items(state, true, Lookup::by_handle);
}
BENCHMARK(BM_CellExpressionOverObservedStoreItems)->Apply(item_counts);

// The anchor: the same values in Lua tables, the same expression as a Lua
// function compiled once and called from C++ for each item.
void BM_LuaCellExpressionOverTables(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  lua_State* L = luaL_newstate();
  if (luaL_loadstring(L, "return function(self) return self.Start + self.Duration end") != LUA_OK ||
      lua_pcall(L, 0, 1, 0) != LUA_OK) {
    state.SkipWithError("Lua did not compile the function");
    lua_close(L);
    return;
  }
  const int function = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_createtable(L, static_cast<int>(n), 0);
  for (std::size_t i = 0; i < n; ++i) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, 45000.0 + static_cast<double>(i % 1000));
    lua_setfield(L, -2, "Start");
    lua_pushnumber(L, static_cast<double>(i % 20));
    lua_setfield(L, -2, "Duration");
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  const int items = lua_gettop(L);
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, function);
      lua_rawgeti(L, items, static_cast<lua_Integer>(i));
      lua_call(L, 1, 1);
      sum += lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  lua_close(L);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_LuaCellExpressionOverTables)->Apply(item_counts);

void BM_SmallFunctionCall(benchmark::State& state) {
  Viz_interpreter vi;
  vi.runtime().load_module("Bench", "Function Add3(a, b)\n  Add3 = a + b + 3\nEnd Function\n");
  std::vector<basic_value> args{basic_value::from_int(1), basic_value::from_int(2)};
  for (auto _ : state) benchmark::DoNotOptimize(vi.runtime().call("Add3", args));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SmallFunctionCall);

void BM_FunctionCallFromBasicLoop(benchmark::State& state) {
  Viz_interpreter vi;
  vi.runtime().load_module("Bench", R"(
Function Add3(a, b)
  Add3 = a + b + 3
End Function
Function Run(n)
  Dim s
  s = 0
  For i = 1 To n
    s = Add3(s, i)
  Next
  Run = s
End Function
)");
  std::vector<basic_value> args{basic_value::from_int(10000)};
  for (auto _ : state) benchmark::DoNotOptimize(vi.runtime().call("Run", args));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
}
BENCHMARK(BM_FunctionCallFromBasicLoop)->Unit(benchmark::kMillisecond);

// The same loop under a debug session that never stops: the argument is the
// number of breakpoints, set on lines 1..n of another module, so the lines
// that run here share their numbers with breakpoints (the costly case).
struct Never_called_loop : Basic_break_loop {
  debug_command wait_for_command(Basic_debug_session&) override { return debug_command::go; }
};

void BM_BasicLoopWithBreakpointsSet(benchmark::State& state) {
  Viz_interpreter vi;
  vi.runtime().load_module("Bench", R"(
Function Add3(a, b)
  Add3 = a + b + 3
End Function
Function Run(n)
  Dim s
  s = 0
  For i = 1 To n
    s = Add3(s, i)
  Next
  Run = s
End Function
)");
  Never_called_loop loop;
  Basic_debug_session session(vi, loop);
  for (int line = 1; line <= static_cast<int>(state.range(0)); ++line) vi.runtime().set_breakpoint("Other", line);
  std::vector<basic_value> args{basic_value::from_int(10000)};
  for (auto _ : state) benchmark::DoNotOptimize(vi.runtime().call("Run", args));
  if (session.stop_count() != 0) state.SkipWithError("a breakpoint stopped the run");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
}
BENCHMARK(BM_BasicLoopWithBreakpointsSet)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_anchors(
      argc, argv,
      {{"BM_CellExpressionOverStoreItems", "BM_LuaCellExpressionOverTables", "self.Start + self.Duration", "Lua 5.4"}},
      0.3);
}
