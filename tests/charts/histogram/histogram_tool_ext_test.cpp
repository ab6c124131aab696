// The program's histogram tool over the sample project: the project
// presentation it builds (caption, the first time-location chart, the rows
// its Basic gives), the series it takes from the cost accumulators of the
// focused histogram's presentation, and its setup over a histogram's
// presentation with a column editor window that cancels or applies.
#include <gtest/gtest.h>

#include "charts/histogram/histogram_cell_host.h"
#include "charts/histogram/histogram_tool_ext.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "spreadsheet/window/column_editor.h"
#include "support/recording_canvas.h"
#include "support/sample_fixtures.h"

namespace {

// A column editor window that ends as told, counting its runs.
struct Scripted_window : iColumn_editor_window {
  bool apply = false;
  int* runs = nullptr;
  bool run(Column_editor&) override {
    if (runs) ++*runs;
    return apply;
  }
};

class Histogram_tool_ops : public sample_test::Sample_project {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    basic = std::make_unique<kernel::Basic_store>(*store, interpreter);
    tool.set_interpreter(&interpreter);
  }
  void TearDown() override { thread_assistance_targets() = Assistance_targets{}; }
  std::unique_ptr<Histogram_cell_host> computed(const char* presentation) {
    auto host = std::make_unique<Histogram_cell_host>(Histogram_services{&library, store.get(), &evaluator, {}, &interpreter});
    host->open(presentation, store->GetQItem("Road"));
    host->set_size(600, 400);
    EXPECT_TRUE(host->compute(&measure)) << host->error();
    return host;
  }
  void give_gui() {
    interpreter.SetValue("gui", basic_value());
    register_gui_script_type(interpreter);
  }

  Viz_interpreter interpreter;
  std::unique_ptr<kernel::Basic_store> basic;
  kernel::Property_path_evaluator evaluator;
  Recording_canvas measure;
  Histogram_tool_ext tool;
};

TEST_F(Histogram_tool_ops, TheProjectPresentationIsTheFirstChartsRowsUnderItsCaption) {
  EXPECT_EQ(tool.kind(), 3);
  Presentation_contract contract;
  contract.root = kernel::qItem_ptr(store->GetQItem("RoadChart"));
  tool.build_presentation(contract);
  EXPECT_EQ(contract.caption, "Histogram_presentation");
  EXPECT_EQ(contract.context_item.get(), store->GetQItem("RoadChart"));
  // the chart's GetActivitiesList4Grid names its project, whose activities are the rows
  EXPECT_EQ(contract.root.get(), store->GetQItem("Road"));
  // a failing Basic keeps the source the contract had
  Viz_interpreter bare;
  Histogram_tool_ext without_modules;
  without_modules.set_interpreter(&bare);
  Presentation_contract other;
  other.root = kernel::qItem_ptr(store->GetQItem("RoadChart"));
  without_modules.build_presentation(other);
  EXPECT_EQ(other.caption, "Histogram_presentation");
  EXPECT_EQ(other.root.get(), store->GetQItem("RoadChart"));
}

TEST_F(Histogram_tool_ops, SeriesComeFromTheFocusedPresentationsCostAccumulatorsOnEachCall) {
  auto host = computed("Working days by week");
  const Cost_histogram_data& shown = host->frame().cost().data();
  ASSERT_FALSE(shown.series.empty());
  Cost_histogram_data record;
  // no "gui" object: nothing
  tool.fill_series(record);
  EXPECT_TRUE(record.series.empty());
  give_gui();
  tool.fill_series(record);
  ASSERT_EQ(record.series.size(), 1u);
  const Histogram_series& s = record.series[0];
  EXPECT_EQ(s.value_kind, 1);
  EXPECT_EQ(s.group_no, 0);
  ASSERT_EQ(s.values.size(), shown.series[0].values.size());
  for (std::size_t p = 0; p < s.values.size(); ++p) EXPECT_EQ(s.values[p].to_long(), shown.series[0].values[p].to_long()) << p;
  // a second call appends them again, each colour component below 255
  tool.fill_series(record);
  ASSERT_EQ(record.series.size(), 2u);
  for (const Histogram_series& series : record.series)
    for (int shift : {0, 8, 16}) EXPECT_LT((series.value_color >> shift) & 0xFF, 255);
  // no focused window: nothing
  thread_assistance_targets().current = nullptr;
  tool.fill_series(record);
  EXPECT_EQ(record.series.size(), 2u);
}

TEST_F(Histogram_tool_ops, TheSetupRunsTheColumnEditorOfAHistogramShowingTheContract) {
  auto host = computed("Working days by week");
  Presentation_contract* shown = host->frame().contract().get();
  ASSERT_NE(shown, nullptr);
  int runs = 0;
  bool apply = false;
  tool.set_setup_window([&]() -> std::unique_ptr<iColumn_editor_window> {
    auto w = std::make_unique<Scripted_window>();
    w->apply = apply;
    w->runs = &runs;
    return w;
  });
  EXPECT_EQ(tool.run_setup(nullptr), 0);
  Presentation_contract stranger;
  EXPECT_EQ(tool.run_setup(&stranger), 0);  // shown by nothing
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(tool.run_setup(shown), 0);  // cancelled
  EXPECT_EQ(runs, 1);
  apply = true;
  EXPECT_EQ(tool.run_setup(shown), column_list_mode::columns);
  EXPECT_EQ(runs, 2);
  // without a window nothing runs
  tool.set_setup_window({});
  EXPECT_EQ(tool.run_setup(shown), 0);
  EXPECT_EQ(runs, 2);
}

}  // namespace
