// Creating, saving and loading a project of 100,000 activities with links.
#include <benchmark/benchmark.h>

#include "platform/kernel/store/store_file.h"

using namespace kernel;
using namespace kernel::store;

namespace {

constexpr int kActivities = 100000;

void define_types(qStore& s) {
  auto& r = s.resources();
  qType* a = r.add_type(200, "Activity", "", 0);
  a->add_property({"Name", Property_kind::string, {}, "", 0});
  a->add_property({"Start", Property_kind::date, {}, "", 0});
  a->add_property({"Finish", Property_kind::date, {}, "", 0});
  a->add_property({"Duration", Property_kind::number, {}, "", 0});
  a->add_property({"LocationFrom", Property_kind::number, {}, "", 0});
  a->add_property({"LocationTo", Property_kind::number, {}, "", 0});
  qType* l = r.add_type(210, "Link", "", 0);
  l->add_property({"Predecessor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"Successor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"LinkType", Property_kind::i32, {}, "", 0});
  l->add_property({"Lag", Property_kind::number, {}, "", 0});
}

// Activities and one link from each activity to the next: 2n - 1 items.
void fill(qStore& s) {
  const qType& a = *s.resources().find_type("Activity");
  const qType& l = *s.resources().find_type("Link");
  qItem* prev = nullptr;
  for (int i = 0; i < kActivities; ++i) {
    qItem* it = s.create_item(a);
    s.set_property(*it, 0, Property_value("Activity " + std::to_string(i)));
    s.set_property(*it, 1, Property_value(q_date{45000.0 + i}));
    s.set_property(*it, 2, Property_value(q_date{45002.0 + i}));
    s.set_property(*it, 3, Property_value(2.0));
    s.set_property(*it, 4, Property_value(i * 10.0));
    s.set_property(*it, 5, Property_value(i * 10.0 + 10));
    if (prev) {
      qItem* link = s.create_item(l);
      s.set_property(*link, 0, Property_value(prev->GetId()));
      s.set_property(*link, 1, Property_value(it->GetId()));
    }
    prev = it;
  }
}

constexpr double kItems = 2.0 * kActivities - 1;

void BM_create(benchmark::State& state) {
  for (auto _ : state) {
    qStore s;
    define_types(s);
    fill(s);
    benchmark::DoNotOptimize(s.item_count(0));
  }
  state.counters["items/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_save(benchmark::State& state) {
  qStore s;
  define_types(s);
  fill(s);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    std::string error;
    write_store_layer(s, 0, Store_file_kind::project, out, error);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["items/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_load(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  {
    qStore s;
    define_types(s);
    fill(s);
    std::string error;
    write_store_layer(s, 0, Store_file_kind::project, bytes, error);
  }
  const auto kind = Store_file_kind::project;
  for (auto _ : state) {
    qStore s;  // the file carries its types
    auto r = read_store_file(s, bytes, "bench.vsp", &kind, 0);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(s.item_count(0));
  }
  state.counters["items/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_create)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
