// Collecting, grouping and accumulating 100,000 activities into three levels,
// and paging the presenter's window through them.
#include <benchmark/benchmark.h>

#include "spreadsheet/presentation/presenter.h"

using namespace kernel;

namespace {

// Takes the presenter's output and drops it, so that the timings hold the presenter's work and
// none of a real view's drawing.
struct Bench_view : iSpreadsheet_view {
  void apply_update_commands(const std::vector<Update_command>&) override {}
  void set_data_cell_value(int, int, const std::string&) override {}
  void remove_data_rows_at(int, int) override {}
  // Room for 40 rows of height 450, the same 40 that BM_PageAt takes off to find its lowest
  // position.
  int view_height() const override { return 450 * 40; }
};

// A store with one project of 100,000 activities, built in the constructor. The item types and
// their properties come first, because the items are created from them.
struct Bench_project {
  qStore store;
  qItem* project = nullptr;
  Bench_project() {
    qType* act = store.resources().add_type(200, "Activity", "", 0);
    act->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    act->add_property({"Phase", Property_kind::string, Property_value(std::string()), ""});
    act->add_property({"Crew", Property_kind::string, Property_value(std::string()), ""});
    act->add_property({"Duration", Property_kind::number, Property_value(0.0), ""});
    qType* proj = store.resources().add_type(220, "Project", "", 0);
    proj->add_property({"Activities", Property_kind::collection, Property_value(q_elements{}), "Activity"});
    project = store.create_item(*proj, "P");
    std::vector<Item_id> ids;
    // Phase and crew repeat together every 100 activities, so there are 20 phases with 5 crews
    // each: phase 0 meets crews 0, 10, 20, 30 and 40. That makes 100 crew groups of 1,000
    // activities. Durations run from 1 to 7, so no activity adds 0 to a sum.
    for (int i = 0; i < 100000; ++i) {
      qItem* a = store.create_item(*act);
      store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
      store.set_property(*a, "Phase", Property_value("Phase " + std::to_string(i % 20)));
      store.set_property(*a, "Crew", Property_value("Crew " + std::to_string(i % 50)));
      store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 7 + 1)));
      ids.push_back(a->GetId());
    }
    // The ids are gathered first and inserted in one call, not one call per activity.
    store.collection_insert(*project, 0, 0, ids);
  }
};

// Built at the first call and kept until the program ends; the benchmarks share this one project.
Bench_project& project() {
  static Bench_project p;
  return p;
}

// Two group levels and the activities below them make the three levels, with one sum for "=acc 0"
// to refer to.
iTree_definition definition() {
  iTree_definition d;
  d.row_type = "Activity";
  d.group_by = {"Phase", "Crew"};
  d.accumulators = {{Accumulation::sum, "Duration"}};
  return d;
}

void BM_CollectGroupAccumulate(benchmark::State& state) {
  Property_path_evaluator evaluator;
  auto collector = std::make_shared<Auto_data_collector>(definition(), evaluator);
  for (auto _ : state) {
    // A new set for each round makes every round collect from nothing; the collector is reused.
    iData_set set(project().store, collector);
    set.set_source(project().project, "Activities");
    set.collect_data();
    // Keeps the compiler from dropping a result that nothing else reads.
    benchmark::DoNotOptimize(set.get_active_set().count());
  }
}
BENCHMARK(BM_CollectGroupAccumulate)->Unit(benchmark::kMillisecond);

// The activities collected once for a paging benchmark, and its presentation.
// The collector's evaluator lives as long as the set.
struct Collected_activities {
  // The order of the members matters: the collector's initializer takes the evaluator and the
  // set's takes the collector, and members are initialized in the order they are declared.
  Property_path_evaluator evaluator;
  std::shared_ptr<Auto_data_collector> collector = std::make_shared<Auto_data_collector>(definition(), evaluator);
  iData_set set{project().store, collector};
  Presentation_library library;
  Collected_activities(const char* name, const char* presentation) {
    set.set_source(project().project, "Activities");
    set.collect_data();
    std::string error;
    library.add_stored(name, presentation, error);
  }
};

// One page at the top, in the middle or at the bottom: the same cost.
void BM_PageAt(benchmark::State& state) {
  // Static because the library calls this function several times, for each argument and while it
  // settles the number of rounds. The activities are collected only at the first call.
  static Collected_activities collected(
      "b",
      "columns\ncolumn TREE \"Name\" 3000\nexpr 0 1 \"=group\"\nexpr 1 1 \"=group\"\nexpr 2 1 \"Name\"\n"
      "column TEXT \"Duration\" 1000\nexpr 2 1 \"Duration\"\nexpr 0 1 \"=acc 0\"\n");
  iData_set& set = collected.set;
  Presentation_library& library = collected.library;
  Property_path_evaluator evaluator;
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = std::string("b");
  Presentation_resolver resolver(*contract.get(), library, project().store, evaluator);
  resolver.get_columns_preset();
  Bench_view view;
  Property_cell_sensors sensors(evaluator);
  Data_set_spreadsheet_presenter_with_sensors presenter(view, sensors, evaluator);
  presenter.set_contract(resolver);
  // hand the already collected set to the presenter's contract
  contract->data_set = std::shared_ptr<iData_set>(&set, [](iData_set*) {});
  // Called a second time because the data set was put into the contract after the first call. The
  // set's shared pointer has a deleter that does nothing, since the static object above owns the
  // set.
  presenter.set_contract(resolver);
  const long rows = set.get_active_set().count();
  // The argument is a percentage of the way down. 100 gives rows - 40, which puts the last 40 rows
  // in the window.
  const long top = state.range(0) * (rows - 40) / 100;
  for (auto _ : state) presenter.scroll_to(top);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PageAt)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// A page down and back up from the top, the middle or the end of the index:
// each steps from the window's rows, none walks from the start.
void BM_PageDownAndUpAt(benchmark::State& state) {
  static Collected_activities collected(
      "c", "columns\ncolumn TREE \"Name\" 3000\nexpr 0 1 \"=group\"\nexpr 1 1 \"=group\"\nexpr 2 1 \"Name\"\n");
  iData_set& set = collected.set;
  Presentation_library& library = collected.library;
  Property_path_evaluator evaluator;
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = std::string("c");
  Presentation_resolver resolver(*contract.get(), library, project().store, evaluator);
  resolver.get_columns_preset();
  // The deleter does nothing because the static object owns the set and has to keep it for the
  // next call. It is assigned before set_contract, so one call is enough here.
  contract->data_set = std::shared_ptr<iData_set>(&set, [](iData_set*) {});
  Bench_view view;
  Property_cell_sensors sensors(evaluator);
  Data_set_spreadsheet_presenter_with_sensors presenter(view, sensors, evaluator);
  presenter.set_contract(resolver);
  const long rows = set.get_active_set().count();
  // Stopping 81 rows before the end leaves room for the window's 40 rows and a full page of 40
  // below it, so a page down is not cut short even at 100.
  presenter.refresh(state.range(0) * (rows - 81) / 100);
  for (auto _ : state) {
    // The pair ends where it began, so each round does the same steps. The counter after the loop
    // would show a window that had drifted.
    presenter.page_down();
    presenter.page_up();
  }
  state.counters["top"] = static_cast<double>(presenter.top_row());
}
BENCHMARK(BM_PageDownAndUpAt)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ScrollTopToBottom(benchmark::State& state) {
  Property_path_evaluator evaluator;
  auto collector = std::make_shared<Auto_data_collector>(definition(), evaluator);
  Presentation_library library;
  std::string error;
  library.add_stored("b",
                     "columns\ncolumn TREE \"Name\" 3000\nexpr 2 1 \"Name\"\ncollect Activity Activities\ngroup "
                     "\"Phase\"\ngroup \"Crew\"\nsum \"Duration\"\n",
                     error);
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = std::string("b");
  // Here the text has its own collect statement, so the resolver makes the data set from this root
  // and no collected set is handed over.
  contract->root = qItem_ptr(project().project);
  Presentation_resolver resolver(*contract.get(), library, project().store, evaluator);
  resolver.get_data_set()->collect_data();
  Bench_view view;
  Property_cell_sensors sensors(evaluator);
  Data_set_spreadsheet_presenter_with_sensors presenter(view, sensors, evaluator);
  presenter.set_contract(resolver);
  for (auto _ : state) {
    // Back to the top in each round; otherwise the second round would start at the end and count
    // no pages.
    presenter.refresh(0);
    long pages = 0;
    while (presenter.page_down()) ++pages;
    // Counts the moves that succeeded, so the page shown at the start is not among them.
    state.counters["pages"] = static_cast<double>(pages);
  }
}
BENCHMARK(BM_ScrollTopToBottom)->Unit(benchmark::kMillisecond);

// The pages of rows a print from the top lays out (the view's height a
// page): walked page by page in the window (0) or counted from the rows'
// heights (1).
void BM_CountPrintPages(benchmark::State& state) {
  Property_path_evaluator evaluator;
  Presentation_library library;
  std::string error;
  library.add_stored("p",
                     "columns\ncolumn TREE \"Name\" 3000\nexpr 2 1 \"Name\"\ncollect Activity Activities\ngroup "
                     "\"Phase\"\ngroup \"Crew\"\n",
                     error);
  Contract_ptr contract(new Presentation_contract);
  contract->presentation_name = std::string("p");
  contract->root = qItem_ptr(project().project);
  Presentation_resolver resolver(*contract.get(), library, project().store, evaluator);
  resolver.get_data_set()->collect_data();
  Bench_view view;
  Property_cell_sensors sensors(evaluator);
  Data_set_spreadsheet_presenter_with_sensors presenter(view, sensors, evaluator);
  presenter.set_contract(resolver);
  const long rows = resolver.get_data_set()->get_active_set().count();
  const bool counted = state.range(0) != 0;
  long pages = 0;
  for (auto _ : state) {
    if (counted) {
      // One entry per page, so the size of the list is the count; the window is not moved.
      pages = static_cast<long>(presenter.list_print_pages(rows, 1000000).size());
    } else {
      // The walk moves the window, so each round has to start from the top again.
      presenter.scroll_to(0);
      Print_page_record record{};
      presenter.drop_partial_last_row(record);
      // The page at the top is counted before any advance: three pages are this one and two
      // advances.
      pages = 1;
      while (!record.last_page) {
        // Cleared so that no flag of the page before is taken for an answer about the next one.
        record = {};
        presenter.advance_print_page(record);
        // This advance found no page to go to, so it is left out of the count.
        if (record.no_further_page) break;
        ++pages;
      }
    }
    benchmark::DoNotOptimize(pages);
  }
  state.counters["rows"] = static_cast<double>(rows);
  // Both ways report their number of pages, so the two runs can be compared for the result as well
  // as for the time.
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_CountPrintPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
