// Cells of the activity table evaluated as Basic by the binding's sensors: a
// transaction invalidates only the cells whose evaluation read what it
// changed, and the idle pass of the sensor controller brings them up to date.
#include <gtest/gtest.h>

#include <map>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/presentation/basic_cell_sensors.h"
#include "spreadsheet/presentation/presenter.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Columns count from 0 in the order of their column lines: Name 0, Start 1, Twice 2, Broken 3. The
// tests rely on this order. Twice is computed from Duration, so a Duration edit shows up there
// with a doubled number, and Broken names a property whose evaluation is expected to fail.
const char* basic_table = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column TEXT "Start" 2000
expr 1 1 "self.Start"
column TEXT "Twice" 1500
expr 1 1 "self.Duration * 2"
column TEXT "Broken" 1500
expr 1 1 "self.NoSuchProperty"
settings
setting 9 "<none>"
collect Activity Activities
group "self.Location.Name"
)";

// The defaulted comparison covers column, row and text, so one EXPECT_EQ on a write settles all
// three.
struct Cell_write {
  int column, row;
  std::string value;
  friend bool operator==(const Cell_write&, const Cell_write&) = default;
};

// commands and writes are logs that grow until a test clears them, while cells keeps the latest
// text for each position. Removing rows does nothing here, so a text stays in cells until another
// write to the same position replaces it.
struct Recording_view : iSpreadsheet_view {
  std::vector<Update_command> commands;
  std::vector<Cell_write> writes;
  std::map<std::pair<int, int>, std::string> cells;
  void apply_update_commands(const std::vector<Update_command>& c) override {
    commands.insert(commands.end(), c.begin(), c.end());
  }
  void set_data_cell_value(int column, int row, const std::string& value) override {
    writes.push_back({column, row, value});
    cells[{column, row}] = value;
  }
  void remove_data_rows_at(int, int) override {}
  // The height is finite so that paging can push A11 out of the window.
  int view_height() const override { return 450 * 10; }
};

class Basic_cells : public sample_test::Served_sample {
protected:
  Basic_cells() : Served_sample(sample_test::Library::empty) {}
  void SetUp() override {
    // A fatal assertion in the base SetUp returns from that function alone; the wrapper stops this
    // one too, before store is dereferenced below.
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    std::string error;
    ASSERT_TRUE(library.add_stored("Basic activities", basic_table, error)) << error;
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(basic.get());
    contract = sample_test::road_contract(*store, "Basic activities");
    Presentation_resolver resolver(*contract.get(), library, *store, paths);
    ASSERT_NE(resolver.get_data_set(), nullptr);
    server.add_change_listener(&contract->data_set->change_listener());
    contract->data_set->collect_data();
    presenter = std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, cells, paths);
    presenter->set_contract(resolver);
    presenter->refresh(0);
  }
  // Runs even when SetUp stopped early, hence the null checks on the contract and its data set.
  // The presenter goes first, and both the listener and the controller are taken off the server
  // before the base class tears down.
  void TearDown() override {
    presenter.reset();
    if (contract && contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    controller.attach(nullptr);
    Served_sample::TearDown();
  }
  // A position that was not written reads as an empty string, because operator[] inserts one.
  std::string cell(int column, int row) { return view.cells[{column, row}]; }
  // Gives the index within the visible window, or -1 when the item is not shown. View rows are one
  // higher, which is why callers pass the result plus 1 to cell().
  int row_of(const char* name) {
    for (int r = 0; r < presenter->visible_rows(); ++r)
      if (presenter->row(r).item.item == store->GetQItem(name)) return r;
    return -1;
  }

  Property_path_evaluator paths;
  // Declared before cells, which is constructed from it, and therefore destroyed after it.
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  Binding_matrix_kernel cells{controller};
  Recording_view view;
  Contract_ptr contract;
  std::unique_ptr<Data_set_spreadsheet_presenter_with_sensors> presenter;
};

TEST_F(Basic_cells, ShowBasicValuesAndNothingForAFailure) {
  const int r = row_of("A11");
  ASSERT_GE(r, 0);
  EXPECT_EQ(cell(1, r + 1), "Site clearing, section 1");
  EXPECT_EQ(cell(3, r + 1), "6");  // Duration 3
  EXPECT_EQ(cell(4, r + 1), "");   // the error is not written into the row
}

TEST_F(Basic_cells, TransactionUpdatesExactlyTheCellThatReadIt) {
  const int r = row_of("A11");
  ASSERT_GE(r, 0);
  qItem* a11 = store->GetQItem("A11");
  struct Case {
    const char* property;
    Property_value value;
    int column;
    const char* text;
  } cases[] = {
      {"Duration", Property_value(10.0), 2, "20"},
      {"Name", Property_value(std::string("Clearing")), 0, "Clearing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // The logs still hold the writes of the first refresh or of the previous case, which would
    // spoil the counts below.
    view.commands.clear();
    view.writes.clear();
    edit([&] { store->set_property(*a11, c.property, c.value); });
    // nothing until the idle pass, apart from the group rows' own refresh
    for (const Cell_write& w : view.writes) EXPECT_NE(w.row, r + 1);
    view.commands.clear();
    view.writes.clear();
    // One changed property wakes one cell: Duration 10 gives "20" in Twice, and the new Name
    // appears in column 0.
    EXPECT_EQ(controller.on_idle(), 1u);
    ASSERT_EQ(view.writes.size(), 1u);
    EXPECT_EQ(view.writes[0], (Cell_write{c.column + 1, r + 1, c.text}));
    ASSERT_EQ(view.commands.size(), 1u);
    // Commands count rows and columns from 0 and cell writes from 1, so the same cell is (r,
    // column) here and (column + 1, r + 1) above.
    EXPECT_EQ(view.commands[0], (Update_command{update_code::cell, r, c.column, 1}));
  }
  // another activity's change wakes none of A11's cells
  view.writes.clear();
  const int other = row_of("A12");
  ASSERT_GE(other, 0);
  edit([&] { store->set_property(*store->GetQItem("A12"), "Duration", Property_value(1.0)); });
  controller.on_idle();
  for (const Cell_write& w : view.writes) EXPECT_NE(w.row, r + 1);
  EXPECT_EQ(cell(3, other + 1), "2");
}

// Rows leave and enter at both ends of the window: the containers they leave
// behind stop listening, the rows that take them up watch their own items.
TEST_F(Basic_cells, PagedRowsReportAtTheRowThatShowsThemNow) {
  qItem* a11 = store->GetQItem("A11");
  ASSERT_GE(row_of("A11"), 0);
  ASSERT_TRUE(presenter->page_down());
  ASSERT_LT(row_of("A11"), 0);
  // The edit happens while A11 is out of the window. Its result, 2 * 40 = 80, is checked after
  // paging back up.
  edit([&] { store->set_property(*a11, "Duration", Property_value(40.0)); });
  EXPECT_EQ(controller.on_idle(), 0u);  // its row's container was forgotten
  // Each round ends on the lower page again, so the rows checked next have been through containers
  // used several times.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(presenter->page_up());
    ASSERT_TRUE(presenter->page_down());
  }
  std::string why;
  EXPECT_TRUE(presenter->check(&why)) << why;
  int r = 0;
  while (r < presenter->visible_rows() && presenter->row(r).item.is_group_entry()) ++r;
  ASSERT_LT(r, presenter->visible_rows());
  qItem* shown = presenter->row(r).item.item;
  view.writes.clear();
  view.commands.clear();
  edit([&] { store->set_property(*shown, "Duration", Property_value(21.0)); });
  // Cleared a second time because the edit itself may already have refreshed group rows.
  view.writes.clear();
  view.commands.clear();
  EXPECT_EQ(controller.on_idle(), 1u);
  ASSERT_EQ(view.writes.size(), 1u);
  EXPECT_EQ(view.writes[0], (Cell_write{3, r + 1, "42"}));
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0], (Update_command{update_code::cell, r, 2, 1}));
  // back up: A11 is shown again with its new value
  ASSERT_TRUE(presenter->page_up());
  const int again = row_of("A11");
  ASSERT_GE(again, 0);
  EXPECT_EQ(cell(3, again + 1), "80");
}

TEST_F(Basic_cells, ScrolledOutRowsNoLongerListen) {
  const std::size_t keys = controller.dependency_key_count();
  EXPECT_GT(keys, 0u);
  // Destroying the presenter must drop each dependency key, so the edit that follows finds no cell
  // to wake.
  presenter.reset();
  EXPECT_EQ(controller.dependency_key_count(), 0u);
  edit([&] { store->set_property(*store->GetQItem("A11"), "Duration", Property_value(4.0)); });
  EXPECT_EQ(controller.on_idle(), 0u);
}

}  // namespace
