// Rows copied from an entity grid paste into the activity table: the grid
// puts the store's formats on the clipboard as the table's own copy does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grids/entity/entity_item_factory.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/sample_fixtures.h"

namespace {

// Runs an entity grid and a spreadsheet table over one sample store, so that a row copied by the
// grid's factory can be pasted by the table's presenter and the result read straight from the
// Activities collection. The fixture loads the grid first and then attaches the table to the same
// store and server. The holder ignores redraw requests and reports a fixed data height, so the
// table has no view to draw into.
struct Quiet_holder : Spreadsheet_holder {
  void invalidate_view() override {}
  int data_height() const override { return 4500; }
};

class Grid_rows_to_table : public sample_test::Served_sample {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    evaluator = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetSensorController(&controller);
    factory->SetGridTypeItem(store->GetQItem("ActivityGrid"));
    factory->SetDataSourceText("self.Activities");
    factory->SetRootItem(store->GetQItem("Road"));
    grid.SetFactory(factory.get());
    grid.SetClientSize(600, 300);
    factory->LoadState();
    ASSERT_TRUE(factory->ReloadRows()) << factory->last_error();
    table.set_store_server(&server);
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store), library, *store), 1);
  }
  // The grid drops its raw factory pointer before the factory is destroyed, and table and
  // controller let go before the base class tears down what they were attached to.
  void TearDown() override {
    grid.SetFactory(nullptr);
    factory.reset();
    table.detach();
    controller.attach(nullptr);
    Served_sample::TearDown();
  }
  // Returns the first row without the group flag, or -1 when there is none, which the caller's
  // ASSERT_GE turns into a failure.
  int activity_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (!(table.rows().row_at(r)->node_flags & sheet_node_flag::group_row)) return r;
    return -1;
  }

  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  Viz_sensor_controller controller;
  vqgrd::CVQGrid grid;
  std::unique_ptr<CEntityItemFactory> factory;
  Quiet_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Grid_rows_to_table, AGridsCopiedRowPastesIntoTheActivityTableAsOneUndoStep) {
  kernel::qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  const int before = activities->GetItemsNo();
  ASSERT_GT(factory->GetRowNumber(), 1);
  const std::string copied = factory->doc_port().item_at(1)->get_property_str("Name");
  ASSERT_TRUE(factory->CopyRows({1})) << factory->last_error();
  const int row = activity_row();
  ASSERT_GE(row, 0);
  table.presenter()->set_current_row(row);
  const std::size_t undo_before = thread->store_state->undo_count();
  EXPECT_EQ(table.presenter()->paste_clipboard(), 1) << table.presenter()->paste_refusal();
  ASSERT_EQ(activities->GetItemsNo(), before + 1);
  // The original and the pasted copy make 2, which relies on the name being unique beforehand.
  int copies = 0;
  for (int i = 0; i < activities->GetItemsNo(); ++i)
    if (activities->GetItemAtPos(i)->get_property_str("Name") == copied) ++copies;
  EXPECT_EQ(copies, 2) << copied;
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_EQ(activities->GetItemsNo(), before);
}

}  // namespace
