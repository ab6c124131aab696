// The presenter's operations on n activities (10,000, 100,000 and 1,000,000,
// the last part of each name) in three levels (10 phases, 100 crews each, the
// activities): expanding and collapsing every group, selecting every row and
// filling a column, deleting 1,000 selected rows and undoing it, sorting by a
// column, and one cell edited at the top, the middle and the end of the data.
// Every edit is a store transaction over Basic, as in the program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/activity_sheet.h"

using namespace kernel;
using namespace activity_sheet;
namespace cw = command_word;

namespace {

struct Bench_sheet {
  explicit Bench_sheet(int n) : activities(n), project{n, 10, 100} {
    std::string error;
    library.add_stored("bench", presentation_text(), error);
    server.add_change_listener(&sensors);
    open(contract);
  }
  int activities;
  Project project;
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

// One sheet at a time: the benchmarks of a size run one after another.
Bench_sheet& sheet(int activities) {
  static std::unique_ptr<Bench_sheet> s;
  if (!s || s->activities != activities) {
    s.reset();
    s = std::make_unique<Bench_sheet>(activities);
  }
  return *s;
}

void BM_CollapseAndExpandAll(benchmark::State& state, int n) {
  Bench_sheet& s = sheet(n);
  for (auto _ : state) {
    s.presenter->collapse_all();
    s.presenter->expand_all();
  }
  state.counters["rows"] = static_cast<double>(s.rows());
}

// Ctrl+A, then the current row's Done into every other selected row (one
// transaction of a Basic statement per row); undone outside the timing.
void BM_SelectAllAndFillAColumn(benchmark::State& state, int n) {
  Bench_sheet& s = sheet(n);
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
  state.counters["selected"] = n;
}

// 1,000 rows selected by a range, deleted in one transaction, and undone.
void BM_DeleteThousandSelectedRowsAndUndo(benchmark::State& state, int n) {
  Bench_sheet& s = sheet(n);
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

// A header click, and the rows collected again in the new order.
void BM_SortByAColumn(benchmark::State& state, int n) {
  Bench_sheet& s = sheet(n);
  for (auto _ : state) {
    s.presenter->sort_by_column(1, 0);
    Presentation_resolver resolver(*s.contract.get(), s.library, s.project.store, s.evaluator);
    s.open(resolver.derive_contract(derive_mask::source | derive_mask::columns | derive_mask::presentation));
  }
}

// One typed value at the top, the middle and the end of the data (a tenth of
// the rows down, less ten): the same cost.
void BM_EditOneCellAt(benchmark::State& state, int n, int at) {
  Bench_sheet& s = sheet(n);
  s.presenter->scroll_rows(1, at);
  s.presenter->focus_cell(1, 3, false);
  double value = 1;
  for (auto _ : state) {
    s.presenter->apply_cell_value(1, 3, variant(value));
    value = value == 1 ? 2 : 1;
  }
  state.counters["first_row"] = static_cast<double>(s.presenter->top_row());
}

}  // namespace

// Size by size, so that each sheet is built once; each name ends with the size.
int main(int argc, char** argv) {
  for (const int n : {10000, 100000, 1000000}) {
    const std::string size = "/" + std::to_string(n);
    for (auto [name, run] : {std::pair{"BM_CollapseAndExpandAll", &BM_CollapseAndExpandAll},
                             std::pair{"BM_SelectAllAndFillAColumn", &BM_SelectAllAndFillAColumn},
                             std::pair{"BM_DeleteThousandSelectedRowsAndUndo", &BM_DeleteThousandSelectedRowsAndUndo},
                             std::pair{"BM_SortByAColumn", &BM_SortByAColumn}})
      benchmark::RegisterBenchmark((name + size).c_str(), run, n)->Unit(benchmark::kMillisecond);
    for (const int at : {0, n / 20, n / 10 - 10})
      benchmark::RegisterBenchmark(("BM_EditOneCellAt/at:" + std::to_string(at) + size).c_str(), BM_EditOneCellAt, n, at)
          ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
