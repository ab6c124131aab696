// The presenter's operations on 100,000 activities in three levels (10
// phases, 100 crews each, the activities): expanding and collapsing every
// group, selecting every row and filling a column, deleting 1,000 selected
// rows and undoing it, sorting by a column, and one cell edited at the top,
// the middle and the end of the data. Every edit is a store transaction over
// Basic, as in the program.
#include <benchmark/benchmark.h>

#include "support/activity_sheet.h"

using namespace kernel;
using namespace activity_sheet;
namespace cw = command_word;

namespace {

constexpr int activities = 100000;

struct Bench_sheet {
  Project project{activities, 10, 100};
  Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, project.store);
  Presentation_library library;
  Property_path_evaluator evaluator;
  Property_cell_sensors sensors{evaluator};
  Basic_sensor_evaluator basic{project.store};
  Basic_presenter_script script{basic, &server};
  iSelection_set selection{project.store};
  Recording_view view;
  Table_stub table;
  Contract_ptr contract{new Presentation_contract};
  std::unique_ptr<Data_set_spreadsheet_presenter_with_sensors> presenter;

  Bench_sheet() {
    std::string error;
    library.add_stored("bench", presentation_text(), error);
    server.add_change_listener(&sensors);
    open(contract);
  }
  void open(Contract_ptr c) {
    if (presenter) {
      presenter.reset();
      server.remove_change_listener(&contract->data_set->change_listener());
    }
    contract = std::move(c);
    contract->presentation_name = "bench";
    contract->root = qItem_ptr(project.project);
    Presentation_resolver resolver(*contract.get(), library, project.store, evaluator);
    resolver.get_data_set();
    server.add_change_listener(&contract->data_set->change_listener());
    contract->data_set->collect_data();
    presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, &selection);
    presenter->set_script(&script);
    presenter->sheet().set_table_interface(&table);
    presenter->sheet().selection_flags = selection_flag::additive_allowed;
    presenter->sheet().options = sheet_option::multiselection;
    presenter->set_contract(resolver);
    presenter->refresh();
    presenter->set_current_row(2);
  }
  [[nodiscard]] long rows() { return contract->data_set->get_active_set().count(); }
};

Bench_sheet& sheet() {
  static Bench_sheet s;
  return s;
}

void BM_CollapseAndExpandAll(benchmark::State& state) {
  Bench_sheet& s = sheet();
  for (auto _ : state) {
    s.presenter->collapse_all();
    s.presenter->expand_all();
  }
  state.counters["rows"] = static_cast<double>(s.rows());
}
BENCHMARK(BM_CollapseAndExpandAll)->Unit(benchmark::kMillisecond);

// Ctrl+A, then the current row's Done into every other selected row (one
// transaction of 100,000 Basic statements); undone outside the timing.
void BM_SelectAllAndFillAColumn(benchmark::State& state) {
  Bench_sheet& s = sheet();
  for (auto _ : state) {
    s.presenter->set_current_row(2);
    s.presenter->run_navigation_command(cw::make(cw::select_all, cw::ctrl));
    Presenter_layout& l = s.presenter->sheet().layout;
    l.column_range_marked = true;
    l.marked_first_column = l.marked_last_column = 2;
    s.presenter->apply_user_input(2, 2);  // Done = 1 on the current row
    s.presenter->fill_selection_from_current_row();
    state.PauseTiming();
    s.thread->undo();
    s.thread->undo();
    s.presenter->clear_selection(true);
    state.ResumeTiming();
  }
  state.counters["selected"] = activities;
}
BENCHMARK(BM_SelectAllAndFillAColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 rows selected by a range, deleted in one transaction, and undone.
void BM_DeleteThousandSelectedRowsAndUndo(benchmark::State& state) {
  Bench_sheet& s = sheet();
  std::vector<qItem*> doomed;
  for (auto _ : state) {
    state.PauseTiming();
    s.presenter->set_current_row(2);
    s.selection.clear();
    doomed.clear();
    Index_cursor at;
    Index_set& index = s.contract->data_set->get_active_set();
    for (bool more = index.locate(2, at); more && doomed.size() < 1000; more = at.step_next(at))
      if (!at.item()->is_group_entry()) doomed.push_back(at.item()->item);
    state.ResumeTiming();
    for (qItem* item : doomed) s.selection.add(*item);
    s.presenter->sync_from_selection();
    kernel_test::commit_edit(*s.thread, [&] {
      for (qItem* item : doomed) s.project.store.delete_item(*item);
    });
    s.thread->undo();
  }
  state.counters["rows"] = static_cast<double>(s.rows());
}
BENCHMARK(BM_DeleteThousandSelectedRowsAndUndo)->Unit(benchmark::kMillisecond)->Iterations(2);

// A header click, and the rows collected again in the new order.
void BM_SortByAColumn(benchmark::State& state) {
  Bench_sheet& s = sheet();
  for (auto _ : state) {
    s.presenter->sort_by_column(1, 0);
    Presentation_resolver resolver(*s.contract.get(), s.library, s.project.store, s.evaluator);
    s.open(resolver.derive_contract(derive_mask::source | derive_mask::columns | derive_mask::presentation));
  }
}
BENCHMARK(BM_SortByAColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed value at the top, the middle and the end of the data: the same cost.
void BM_EditOneCellAt(benchmark::State& state) {
  Bench_sheet& s = sheet();
  s.presenter->scroll_rows(1, static_cast<int>(state.range(0)));
  s.presenter->focus_cell(1, 3, false);
  double value = 1;
  for (auto _ : state) {
    s.presenter->apply_cell_value(1, 3, variant(value));
    value = value == 1 ? 2 : 1;
  }
  state.counters["first_row"] = static_cast<double>(s.presenter->top_row());
}
BENCHMARK(BM_EditOneCellAt)->Arg(0)->Arg(5000)->Arg(9990)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
