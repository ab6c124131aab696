// The sample's resource grid over 40 rows in view: building every cell of
// the page (each cell binds its sensors and reads its value through Basic),
// and one store change reaching the one cell that shows it; sort, filter and
// a text paste of a large grid.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "grids/entity/entity_item_factory.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/main_store_thread.h"

namespace {

// Members are destroyed in reverse order, so the store, declared first, outlives the server,
// controller, evaluator, grid and factory that are set up around it.
struct Page {
  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  // Not owned: it comes from serve_on_this_thread and is used for write scopes, commits and undo.
  qThread* thread = nullptr;
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  vqgrd::CVQGrid grid;
  std::unique_ptr<CEntityItemFactory> factory;

  explicit Page(int rows) {
    std::string error;
    store = kernel_test::load_sample_project(error);
    thread = kernel_test::serve_on_this_thread(server, *store);
    evaluator = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    kernel::qItem* road = store->GetQItem("Road");
    {
      // The inner block ends the write scope before the commit below.
      kernel::Store_write_scope scope(*thread);
      kernel::qCollection* resources = road->get_collection("Resources");
      // Counting starts at the number of resources already loaded, so rows is the wanted total,
      // not the number added; if the sample already has that many, nothing is created.
      for (int i = resources->GetItemsNo(); i < rows; ++i) {
        kernel::qItem* r = resources->CreateNewElement();
        store->set_property(*r, "Name", kernel::Property_value("Crew " + std::to_string(i)));
      }
    }
    thread->commit_transaction(true, false);
    factory = std::make_unique<CEntityItemFactory>(nullptr);
    // The controller, type item, data source and root item are all set before LoadState and
    // ReloadRows run.
    factory->SetSensorController(&controller);
    factory->SetGridTypeItem(store->GetQItem("ResourceGrid"));
    factory->SetDataSourceText("self.Resources");
    factory->SetRootItem(road);
    grid.SetFactory(factory.get());
    factory->LoadState();
    factory->ReloadRows();
    // The height is the header plus exactly 40 row heights, which gives the forty-row page.
    grid.SetClientSize(700, grid.header_height() + 40 * grid.row_height());
  }
  ~Page() {
    // The grid was given a raw pointer to the factory and outlives it as a member, so it lets go
    // first; the controller is likewise detached before the server stops.
    grid.SetFactory(nullptr);
    factory.reset();
    controller.attach(nullptr);
    kernel_test::stop_serving(server);
  }
  // Walks the rows from top_row for one page, across all columns; DoNotOptimize keeps the GetItem
  // calls from being dropped as unused.
  void build_cells() {
    for (int r = grid.top_row(); r < grid.top_row() + grid.page_rows(); ++r)
      for (int c = 0; c < grid.GetColNumber(); ++c) benchmark::DoNotOptimize(grid.GetItem(c, r));
  }
};

void BM_BuildCellsOfAFortyRowPage(benchmark::State& state) {
  Page page(1000);
  std::size_t cells = 0;
  for (auto _ : state) {
    page.grid.RefreshContents();
    page.build_cells();
    cells = page.grid.live_item_count();
  }
  state.counters["cells"] = static_cast<double>(cells);
  // The count from the last pass stands for each pass, so the reported rate is cells per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}
BENCHMARK(BM_BuildCellsOfAFortyRowPage)->Unit(benchmark::kMillisecond);

void BM_OneStoreChangeReachesItsCell(benchmark::State& state) {
  Page page(1000);
  // The cells are built before the repaint hook is set, so neither the timing nor the count
  // includes building them.
  page.build_cells();
  kernel::qItem* crew = page.store->GetQItem("R_Crew1");
  int repaints = 0;
  page.grid.on_invalidate = [&](const Vu_rect&) { ++repaints; };
  double rate = 45;
  for (auto _ : state) {
    // A new value on each pass, 46 first, then 47, so no write repeats the previous rate.
    rate += 1;
    {
      kernel::Store_write_scope scope(*page.thread);
      page.store->set_property(*crew, "Rate", kernel::Property_value(rate));
    }
    page.thread->commit_transaction(true, false);
    // Called by hand inside the timed loop, so a pass covers the write, the commit and the
    // controller's idle work.
    page.controller.on_idle();
  }
  state.counters["repaints_per_change"] = static_cast<double>(repaints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OneStoreChangeReachesItsCell)->Unit(benchmark::kMicrosecond);

// The user sort and the filter of a 100,000-item grid (each reads every row
// again): the aim is under 200 ms.
void BM_SortAHundredThousandRowsByRate(benchmark::State& state) {
  Page page(100000);
  bool ascending = true;
  for (auto _ : state) {
    // Flipped before use, so the four passes sort descending, ascending, descending, ascending.
    ascending = !ascending;
    benchmark::DoNotOptimize(page.factory->SetUserOrder(ascending, {"Rate"}));
  }
  state.counters["rows"] = static_cast<double>(page.factory->GetRowNumber());
}
BENCHMARK(BM_SortAHundredThousandRowsByRate)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FilterAHundredThousandRows(benchmark::State& state) {
  Page page(100000);
  bool narrow = true;
  for (auto _ : state) {
    // Also flipped first: passes two and four apply the rate condition, so the row count read
    // after the loop is the filtered one.
    narrow = !narrow;
    benchmark::DoNotOptimize(page.factory->SetFilter(narrow ? "self.Rate > 60" : ""));
  }
  state.counters["rows"] = static_cast<double>(page.factory->GetRowNumber());
}
BENCHMARK(BM_FilterAHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(4);

// 10,000 lines of text pasted into the grid (name, unit and rate each, one
// undo step), then taken back: the aim is under 2 s.
void BM_PasteTenThousandLinesOfText(benchmark::State& state) {
  Page page(5);
  std::string text;
  // The tabs leave the second field empty; for i = 100 the line holds "Pasted 100", nothing, "h"
  // and 3, since 100 % 97 is 3.
  for (int i = 0; i < 10000; ++i) text += "Pasted " + std::to_string(i) + "\t\th\t" + std::to_string(i % 97) + "\n";
  for (auto _ : state) {
    const int row = page.factory->PasteText(text, 0);
    // Only PasteText is timed; the check, the undo and the reload fall in the pause.
    state.PauseTiming();
    if (row < 0) state.SkipWithError(page.factory->last_error().c_str());
    state.counters["rows"] = static_cast<double>(page.factory->GetRowNumber());
    // Takes the pasted rows back out so the second pass starts from the same small grid; the
    // reload then makes the factory read the restored store.
    page.thread->undo();
    page.factory->ReloadRows();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteTenThousandLinesOfText)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
