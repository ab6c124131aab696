// The table over a store server: edits committed through a transaction reach
// its cells and ask its holder to repaint.
#include <gtest/gtest.h>

#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

struct Recording_holder : Spreadsheet_holder {
  int invalidated = 0;
  void invalidate_view() override { ++invalidated; }
  int data_height() const override { return 4500; }
};

class Served_table : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    server.attach(store.get());
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    set_current_calling_thread(thread);
  }
  void TearDown() override {
    table.detach();
    set_current_calling_thread(nullptr);
    server.attach(nullptr);
  }
  void open() {
    Contract_ptr contract(new Presentation_contract);
    contract->presentation_name = "Activities by location";
    contract->root = qItem_ptr(store->GetQItem("Road"));
    ASSERT_GT(table.attach_presentation(contract, library, *store), 1);
  }
  template <class F>
  void edit(F f) {
    {
      Store_write_scope scope(*thread);
      f();
    }
    thread->commit_transaction(true, false);
  }
  // The first activity row shown and its item.
  int activity_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (!(table.rows().row_at(r)->node_flags & sheet_node_flag::group_row)) return r;
    return -1;
  }
  qItem* item_of(int row) { return table.presenter()->row(row).item.item; }

  std::unique_ptr<qStore> store;
  Presentation_library library;
  Store_server server;
  qThread* thread = nullptr;
  Recording_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Served_table, CommittedEditShowsInItsCellAndAsksForARepaint) {
  table.set_store_server(&server);
  open();
  const int row = activity_row();
  ASSERT_GE(row, 0);
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  holder.invalidated = 0;
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("Clearing, edited"))); });
  EXPECT_EQ(table.cell_text(0, row), "Clearing, edited");
  EXPECT_GT(holder.invalidated, 0);
}

TEST_F(Served_table, ServerGivenAfterTheAttachIsListenedTo) {
  open();
  table.set_store_server(&server);
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  edit([&] { store->set_property(*item, "Duration", Property_value(42.0)); });
  EXPECT_EQ(table.cell_text(3, row), "42");
}

TEST_F(Served_table, WithoutAServerEditsWaitForTheRefresh) {
  open();
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  const std::string before = table.cell_text(0, row);
  holder.invalidated = 0;
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("Renamed"))); });
  EXPECT_EQ(table.cell_text(0, row), before);
  table.refresh();
  EXPECT_EQ(table.cell_text(0, row), "Renamed");
}

TEST_F(Served_table, DetachStopsListening) {
  table.set_store_server(&server);
  open();
  const int row = activity_row();
  qItem* item = item_of(row);
  ASSERT_NE(item, nullptr);
  table.detach();
  holder.invalidated = 0;
  // the detached table's sensors are no longer woken
  edit([&] { store->set_property(*item, "Name", Property_value(std::string("After detach"))); });
  EXPECT_EQ(holder.invalidated, 0);
  EXPECT_EQ(table.store_server(), &server);
}

}  // namespace
