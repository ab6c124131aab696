// Filling a time-location chart from 100,000 rows: every row's activity
// read, its line's rectangle, level and placement found and entered in the
// chart's quad index; the same chart read through its presentation, whose
// data set is collected from the store at each fill.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "charts/xy/time_loc_rows.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

// The sample with n more activity rows spread over 2024 and the road's 3,600 m.
struct Big_chart {
  explicit Big_chart(int n) {
    std::string error;
    store = kernel_test::load_sample_project(error);
    rows = time_loc_test::make_activity_rows(*store, n, 355);
    register_time_loc_chart(graphics);
    manager.set_time_axis(vq_date(2024, 1, 1), 64000.0 / (366 * 1440), true);
    manager.set_location_axis(0.0, 40000.0 / 3600.0);
    manager.set_rows([this] { return rows; });
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 1280, 800});
    area.SetLogDrawingRect({0, 0, 64000, 40000});
    area.SetShapeManager(&manager);
  }
  ~Big_chart() { area.SetShapeManager(nullptr); }
  Time_loc_collection_tool* tool() {
    if (!area.SetCollectionTool(time_loc_collection_tool_id)) return nullptr;
    return dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool());
  }

  std::unique_ptr<kernel::qStore> store;
  std::vector<qItem*> rows;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  CDrawArea area{&graphics};
};

void fill_chart(benchmark::State& state) {
  Big_chart chart(static_cast<int>(state.range(0)));
  Time_loc_collection_tool* tool = chart.tool();
  if (!tool) {
    state.SkipWithError("no collection tool");
    return;
  }
  std::size_t filled = 0;
  for (auto _ : state) {
    // the fill a reload command runs: the index emptied and filled from every row
    (void)tool->reload();
    filled = tool->elements().element_count();
    benchmark::DoNotOptimize(filled);
  }
  if (filled != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not every row was filled");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(fill_chart)->Arg(100000)->Unit(benchmark::kMillisecond);

// The sample's road chart with the rows made its own, read through its
// presentation: each fill collects the presentation's data set anew from the
// store and fills the index from the set's rows.
void fill_chart_through_presentation(benchmark::State& state) {
  Big_chart chart(static_cast<int>(state.range(0)));
  qItem* road = chart.store->GetQItem("RoadChart");
  if (!road) {
    state.SkipWithError("the sample has no road chart");
    return;
  }
  for (qItem* row : chart.rows) chart.store->set_property(*row, "TimeLocationProject", Property_value(road->GetId()));
  kernel::Presentation_library library;
  library.load_from_store(*chart.store);
  chart.manager.set_row_filter([road](const qItem& row) { return row.get_property_item("TimeLocationProject") == road; });
  chart.manager.set_chart_item(road);
  chart.manager.set_presentation_name(road->get_property_str("Presentation"));
  chart.manager.set_chart_services({&library, chart.store.get(), nullptr});
  Time_loc_collection_tool* tool = chart.tool();
  if (!tool) {
    state.SkipWithError("no collection tool");
    return;
  }
  std::size_t filled = 0;
  for (auto _ : state) {
    (void)tool->reload();
    filled = tool->elements().element_count();
    benchmark::DoNotOptimize(filled);
  }
  // the road's own rows come with the ones made here
  if (filled < static_cast<std::size_t>(state.range(0))) state.SkipWithError(tool->last_error().c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["rows"] = static_cast<double>(filled);
}
BENCHMARK(fill_chart_through_presentation)->Arg(100000)->Unit(benchmark::kMillisecond);

// The shapes a 1280 x 800 pixel view of the filled chart paints, found at
// the middle of the drawing (what a paint costs before any drawing).
void shapes_in_view(benchmark::State& state) {
  Big_chart chart(static_cast<int>(state.range(0)));
  if (Time_loc_collection_tool* tool = chart.tool())
    (void)tool->reload();
  else
    state.SkipWithError("no collection tool");
  chart.area.SetLogTopLeft({32000 - 6400, 20000 - 4000});
  std::size_t found = 0;
  for (auto _ : state) {
    found = chart.area.shapes_in(chart.area.GetVisibleLogRect(), false).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["shapes"] = static_cast<double>(found);
}
BENCHMARK(shapes_in_view)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
