// Bound sensors over as many items (the last argument: 10,000, 100,000 or
// 1,000,000); one property is read by some of them (the first). Measures
// changing that property and re-evaluating just its readers, with a scripted
// evaluator and with Basic; the counter "setup_s" is the time taken to create
// the items and bind a client to each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/test_store.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/transactions/store_server.h"

namespace {

// Each sensor reads the Duration of its client's data object; the readers of
// the hub read the hub's too.
class Data_evaluator : public iSensor_evaluator {
public:
  kernel::qItem* hub = nullptr;
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string&) override {
    std::int32_t v = what.data_item ? what.data_item->get_property_i32("Duration") : 0;
    if (what.expression == "hub") v += hub->get_property_i32("Duration");
    result = variant(static_cast<int>(v));
    return true;
  }
  bool run(const Sensor_evaluation&, std::string&) override { return false; }
};

class Bench_client : public CFitServer {
public:
  static iSensor_class& sensor_class() {
    static iSensor_class c("Bench_client", nullptr, 1, 1);
    static iSensor_id value(1);
    static const bool registered = [] {
      c.register_sensor(value, 0, &sensor_member_handler<Bench_client, &Bench_client::OnValue>);
      return true;
    }();
    (void)registered;
    return c;
  }
  Bench_client() { sensor_set_sensor_class(&sensor_class()); }
  void OnValue(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { ++calls; }
  int calls = 0;
};

void BM_ChangeReadBySome(benchmark::State& state) {
  const int readers = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const auto setup = std::chrono::steady_clock::now();
  kernel_test::Test_store t;
  kernel::Store_server server;
  server.attach(&t.store);
  qThread* thread = server.allocate_qthread("0", 2, nullptr);
  server.set_main_thread(thread);
  Viz_sensor_controller controller;
  controller.attach(&server);
  Data_evaluator evaluator;
  controller.set_evaluator(&evaluator);
  evaluator.hub = t.make("Hub", 1);
  std::vector<std::unique_ptr<Bench_client>> clients;
  clients.reserve(count);
  for (int i = 0; i < count; ++i) {
    kernel::qItem* item = t.store.create_item(*t.task);
    auto k = std::make_unique<Bench_client>();
    k->SetSensorController(&controller);
    k->SetDataItem(item);
    k->SensorSetExpression_Idx(0, i % (count / readers) == 0 ? "hub" : "own", true);
    clients.push_back(std::move(k));
  }
  thread->commit_transaction(false, true);
  state.counters["setup_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - setup).count();
  std::int32_t v = 1;
  std::size_t calls = 0;
  for (auto _ : state) {
    {
      kernel::Store_write_scope scope(*thread);
      t.store.set_property(*evaluator.hub, t.duration, kernel::Property_value(++v));
    }
    calls += controller.on_idle();
    thread->commit_transaction(false, true);
  }
  state.counters["sensors"] = count;
  state.counters["handler_calls_per_change"] =
      static_cast<double>(calls) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  clients.clear();
  controller.attach(nullptr);
  server.attach(nullptr);
}

// The same over Basic: every sensor is "self.Duration" on its own item, except
// the readers, "self.Next.Duration + self.Duration", whose item's Next is the hub.
void BM_BasicChangeReadBySome(benchmark::State& state) {
  const int readers = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const auto setup = std::chrono::steady_clock::now();
  kernel_test::Test_store t;
  kernel::Store_server server;
  server.attach(&t.store);
  qThread* thread = server.allocate_qthread("0", 2, nullptr);
  server.set_main_thread(thread);
  Viz_sensor_controller controller;
  controller.attach(&server);
  Basic_sensor_evaluator evaluator(t.store);
  controller.set_evaluator(&evaluator);
  kernel::qItem* hub = t.make("Hub", 1);
  std::vector<std::unique_ptr<Bench_client>> clients;
  clients.reserve(count);
  for (int i = 0; i < count; ++i) {
    kernel::qItem* item = t.store.create_item(*t.task);
    const bool reader = i % (count / readers) == 0;
    if (reader) t.store.set_property(*item, t.next, kernel::Property_value(hub->GetId()));
    auto k = std::make_unique<Bench_client>();
    k->SetSensorController(&controller);
    k->SetDataItem(item);
    k->SensorSetExpression_Idx(0, reader ? "self.Next.Duration + self.Duration" : "self.Duration", true);
    clients.push_back(std::move(k));
  }
  thread->commit_transaction(false, true);
  state.counters["setup_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - setup).count();
  std::int32_t v = 1;
  std::size_t calls = 0;
  for (auto _ : state) {
    {
      kernel::Store_write_scope scope(*thread);
      t.store.set_property(*hub, t.duration, kernel::Property_value(++v));
    }
    calls += controller.on_idle();
    thread->commit_transaction(false, true);
  }
  state.counters["sensors"] = count;
  state.counters["handler_calls_per_change"] =
      static_cast<double>(calls) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  clients.clear();
  controller.attach(nullptr);
  server.attach(nullptr);
}

}  // namespace

// Readers, then sensors: a thousand readers at each size, and fewer and more at 100,000.
void readers_and_sizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 10000})->Args({100, 100000})->Args({1000, 100000})->Args({10000, 100000})->Args({1000, 1000000});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BasicChangeReadBySome)->Apply(readers_and_sizes);
BENCHMARK(BM_ChangeReadBySome)->Apply(readers_and_sizes);
BENCHMARK_MAIN();
