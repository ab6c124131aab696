// The table's cells over the process's sensor controller, as in the program:
// when the controller follows the table's store server, the cells are Basic
// sensors of the binding, brought up to date by the controller's idle pass.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

struct Recording_holder : Spreadsheet_holder {
  int invalidated = 0;
  void invalidate_view() override { ++invalidated; }
  int data_height() const override { return 4500; }
};

class Controlled_table : public sample_test::Served_sample {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
  }
  void TearDown() override {
    table.detach();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    Served_sample::TearDown();
  }
  void follow() {
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
  }
  // The host hands the table the sensor controller only when it follows the server.
  void open(Viz_sensor_controller* sensors) {
    table.set_store_server(&server, sensors);
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store), library, *store), 1);
  }
  int activity_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (!(table.rows().row_at(r)->node_flags & sheet_node_flag::group_row)) return r;
    return -1;
  }
  void rename(qItem& item, const char* name) {
    edit([&] { store->set_property(item, "Name", Property_value(std::string(name))); });
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Recording_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Controlled_table, CellsFollowTheControllersIdlePass) {
  follow();
  open(&viz_sensor_controller);
  const int row = activity_row();
  ASSERT_GE(row, 0);
  qItem* item = table.presenter()->row(row).item.item;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(table.cell_text(0, row), item->get_property_str("Name"));
  EXPECT_GT(viz_sensor_controller.dependency_key_count(), 0u);
  holder.invalidated = 0;
  rename(*item, "Clearing, edited");
  // the binding's sensors report at the idle pass, once, for that cell
  EXPECT_NE(table.cell_text(0, row), "Clearing, edited");
  EXPECT_EQ(viz_sensor_controller.on_idle(), 1u);
  EXPECT_EQ(table.cell_text(0, row), "Clearing, edited");
  EXPECT_GT(holder.invalidated, 0);
  // a detached table's cells no longer listen
  table.detach();
  EXPECT_EQ(viz_sensor_controller.dependency_key_count(), 0u);
  rename(*item, "After detach");
  EXPECT_EQ(viz_sensor_controller.on_idle(), 0u);
}

TEST_F(Controlled_table, WithoutTheControllerCellsFollowTheStoreAtOnce) {
  open(nullptr);
  const int row = activity_row();
  ASSERT_GE(row, 0);
  qItem* item = table.presenter()->row(row).item.item;
  rename(*item, "At once");
  EXPECT_EQ(table.cell_text(0, row), "At once");
  EXPECT_EQ(viz_sensor_controller.dependency_key_count(), 0u);
}

// A duration changed in the store: the activity's own cell and its group's
// total both show the new value, with the controller after its idle pass and
// without it at once.
TEST_F(Controlled_table, ChangedDurationShowsInTheRowAndItsGroupTotal) {
  for (const bool controlled : {true, false}) {
    SCOPED_TRACE(controlled ? "controller" : "store's change path");
    if (controlled) follow();
    open(controlled ? &viz_sensor_controller : nullptr);
    const int row = activity_row();
    ASSERT_GE(row, 0);
    qItem* item = table.presenter()->row(row).item.item;
    ASSERT_NE(item, nullptr);
    int group = -1;
    for (int r = row - 1; r >= 0 && group < 0; --r)
      if (table.rows().row_at(r)->node_flags & sheet_node_flag::group_row) group = r;
    ASSERT_GE(group, 0);
    const double total = std::stod(table.cell_text(3, group));
    const double duration = item->get_property_num("Duration");
    // as the command line's code does it: through a Basic binding of its own
    Viz_interpreter code;
    kernel::Basic_store binding(*store, code);
    std::ostringstream statement;
    statement << item->GetName() << ".Duration = " << duration + 100;
    edit([&] { code.EvaluateCode(statement.str()); });
    if (controlled) viz_sensor_controller.on_idle();
    EXPECT_DOUBLE_EQ(std::stod(table.cell_text(3, row)), duration + 100);
    EXPECT_DOUBLE_EQ(std::stod(table.cell_text(3, group)), total + 100);
    table.detach();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
  }
}

}  // namespace
