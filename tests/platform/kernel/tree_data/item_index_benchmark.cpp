// The ordered item index of the charts: filling it in random key order,
// finding every item by its key values, erasing them in random order, and a
// find with guarded cursors registered across the index. Costs follow log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "platform/kernel/tree_data/item_index.h"

namespace {

// Every item keeps type 1, so the order among items is decided by number alone.
struct Key_item {
  std::int32_t type = 1;
  std::int32_t number = 0;
};

// Compares field by field, type before number, and answers from the probed item's side: less means
// the probed item lies before the key. The count may be 1 to compare types only, but never above
// 2, the length of the local array.
struct Key_order {
  static std::uint32_t compare_values(const Key_item& probed, const std::int32_t* keys, int count) {
    const std::int32_t own[2] = {probed.type, probed.number};
    for (int i = 0; i < count; ++i) {
      if (own[i] < keys[i]) return kernel::index_less;
      if (own[i] > keys[i]) return kernel::index_greater;
    }
    return kernel::index_equal;
  }
  static std::uint32_t compare(const Key_item& probed, const Key_item& key) {
    const std::int32_t keys[2] = {key.type, key.number};
    return compare_values(probed, keys, 2);
  }
};

using Index = kernel::tIndex<Key_item, Key_order, false>;

// Numbers 0 to n-1 are all distinct, so no insertion meets an equal key. The fixed seed gives the
// same order on each run with the same library.
std::vector<Key_item> shuffled_items(std::int64_t n) {
  std::vector<Key_item> items(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < items.size(); ++i) items[i].number = static_cast<std::int32_t>(i);
  std::mt19937 rng(7);
  std::shuffle(items.begin(), items.end(), rng);
  return items;
}

void insert_random(benchmark::State& state) {
  auto items = shuffled_items(state.range(0));
  for (auto _ : state) {
    // Built and destroyed inside the timed loop, so tearing the tree down is part of the measured
    // time.
    Index index;
    for (Key_item& k : items) index.insert(&k);
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(insert_random)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void find_values_all(benchmark::State& state) {
  auto items = shuffled_items(state.range(0));
  Index index;
  // The index takes pointers into the vector, which therefore must not grow or go away while the
  // index is in use.
  for (Key_item& k : items) index.insert(&k);
  for (auto _ : state) {
    int found = 0;
    Index::Entry at;
    for (const Key_item& k : items) {
      const std::int32_t keys[2] = {k.type, k.number};
      found += index.find_values(keys, 2, at) == kernel::index_equal ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(find_values_all)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Erasing in random order with 1,000 guarded cursors spread over the index.
void erase_random_with_cursors(benchmark::State& state) {
  auto items = shuffled_items(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Index index;
    for (Key_item& k : items) index.insert(&k);
    // Declared after the index, so the cursors are destroyed before it.
    std::vector<std::unique_ptr<Index::Entry>> cursors;
    for (int i = 0; i < 1000; ++i) {
      cursors.push_back(std::make_unique<Index::Entry>(true));
      // Spreads the cursors evenly: with 10,000 items the stride is 10 and the positions are 0,
      // 10, up to 9,990. Fewer than 1,000 items would make the stride 0.
      index.position_at(static_cast<int>(i * (state.range(0) / 1000)), *cursors.back());
    }
    state.ResumeTiming();
    for (const Key_item& k : items) index.erase_key(k);
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(erase_random_with_cursors)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
