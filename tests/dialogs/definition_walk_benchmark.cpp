// Building the control list of a stored dialog of 1,000 definitions: the
// plan alone, and the plan with each control's presentation code run and its
// variables read, as the builder does before it makes the windows.
#include <benchmark/benchmark.h>

#include "dialogs/definition_walk.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/ui_storage.h"

namespace {

// Lays the controls out ten to a row: i = 23 lands at x = 8 + 3 * 40 = 128 and y = 8 + 2 * 24 =
// 56. Kinds, hide values and right edges vary with i, so the walk does not see a thousand
// identical definitions.
kernel::CDialogDef dialog_of(int count) {
  kernel::CDialogDef d;
  d.id = 1;
  d.name = "Bench";
  for (int i = 0; i < count; ++i) {
    kernel::CControlDef c;
    c.id = i + 1;
    c.kind = static_cast<std::int16_t>(i % 4 == 0 ? 0 : 1);
    c.x = static_cast<std::int16_t>(8 + (i % 10) * 40);
    c.y = static_cast<std::int16_t>(8 + (i / 10) * 24);
    c.width = 36;
    c.height = 20;
    c.caption = "Field " + std::to_string(i);
    c.value_expression = "self.Name";
    c.target_expression = "self.Name = UserInput";
    c.presentation_code = "_ppAutoHide = " + std::to_string(i % 2);
    if (i % 5 == 0) c.right = {-8, 100, 0};
    d.controls.push_back(std::move(c));
  }
  return d;
}

void BM_plan_controls(benchmark::State& state) {
  const kernel::CDialogDef d = dialog_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The null storage means no extra controls are looked up; only the dialog's own are planned.
    Dialog_plan plan = plan_dialog(d, nullptr, Screen_dpi{120, 120});
    benchmark::DoNotOptimize(plan);
  }
  // Reports the rate per control rather than per dialog.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_plan_with_presentation_code(benchmark::State& state) {
  const kernel::CDialogDef d = dialog_of(static_cast<int>(state.range(0)));
  // Created once outside the timed loop, so its construction is not measured.
  Viz_interpreter vm;
  for (auto _ : state) {
    // Planned again in each round, so the difference from the other benchmark is the cost of
    // running the code and reading two variables per control.
    Dialog_plan plan = plan_dialog(d, nullptr, Screen_dpi{120, 120});
    int hidden = 0;
    for (const Control_definition& c : plan.controls) {
      run_presentation_code(vm, c.presentation_code, true);
      hidden += presentation_int(vm, "_ppAutoHide");
      benchmark::DoNotOptimize(presentation_text(vm, "_ppHelpTopicIdExpr"));
    }
    // Uses the sum, so the compiler cannot drop the integer reads.
    benchmark::DoNotOptimize(hidden);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_plan_controls)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plan_with_presentation_code)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
