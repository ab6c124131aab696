// Entity grids bound to the kernel's grid-type definition: the columns,
// fixed columns and header and footer rows it gives, the user's widths,
// moves and columns dragged out written back to it, and the context settings
// a preset expression switches to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "grids/entity/entity_item_factory.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/main_store_thread.h"

namespace {

using names = std::vector<std::string>;

// Opens an entity grid over the Road item with definitions made by hand or read from stored items,
// and checks both directions: what the grid takes from a definition and what the user's changes
// write back. Each open() replaces the factory, while definitions live in the store's UI storage
// and so carry changes from one opening to the next. Two ways of counting columns meet here: a
// definition position includes hidden columns, a grid column counts only shown ones. Changes to
// stored items are made inside a write scope and committed after it closes.
kernel::CGridColumnDef column(const char* name, const char* source, bool visible = true, int width = 0) {
  kernel::CGridColumnDef d;
  d.name = name;
  d.source = source;
  d.destination = source;
  d.visible = visible;
  d.width = width;
  return d;
}

class Grid_type_binding : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_NE(store, nullptr) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    evaluator = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    road = store->GetQItem("Road");
    ASSERT_NE(road, nullptr);
  }
  // The grid holds a raw pointer to the factory, so it is detached before the factory is
  // destroyed; the controller lets go of the server before serving stops.
  void TearDown() override {
    grid.SetFactory(nullptr);
    factory.reset();
    controller.attach(nullptr);
    kernel_test::stop_serving(server);
  }
  // Four resource columns, Kind hidden; 3 fixed columns, 2 header rows and 1 footer row.
  kernel::CGridTypeDef& resource_def(std::int32_t id = 900) {
    auto made = std::make_unique<kernel::CGridTypeDef>(id, "");
    std::vector<kernel::CGridColumnDef> columns{column("Name", "self.Name", true, 120),
                                                column("Kind", "self.Kind", false), column("Unit", "self.Unit"),
                                                column("Rate", "self.Rate", true, 70)};
    // Each pair is a zero-based position and an expression; the inner quotes make the expression a
    // string constant, so the cell shows the bare word.
    columns[0].headers = {{0, "\"first\""}, {1, "\"second\""}};
    columns[0].footers = {{0, "\"total\""}};
    columns[3].presentation = "_ppStateExpression = \"1\"";
    made->set_columns(std::move(columns));
    made->set_rows(3, 2, 1);
    made->set_working(true);
    return store->ui_storage().add_grid_type_def(std::move(made));
  }
  // Detaching the grid first keeps it from pointing at a destroyed factory. Definition, flags,
  // data source and preset are set before LoadState, and the rows are loaded after it. A factory
  // reference from an earlier call dangles once this runs again.
  CEntityItemFactory& open(kernel::CGridTypeDef* def, kernel::qItem* grid_type = nullptr, bool no_settings = false,
                           const char* preset = "") {
    grid.SetFactory(nullptr);
    factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetSensorController(&controller);
    factory->SetGridTypeItem(grid_type);
    factory->SetGridTypeDef(def);
    if (def) factory->SetGridTypeId(def->grid_type_id());
    factory->SetSettingsFlags(grid_settings_flag::no_settings, no_settings);
    factory->SetDataSourceText("self.Resources");
    factory->SetPresetExpression(preset);
    factory->SetRootItem(road);
    grid.SetFactory(factory.get());
    grid.SetClientSize(600, 200);
    factory->LoadState();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a method that returns a reference.
    EXPECT_TRUE(factory->ReloadRows()) << factory->last_error();
    return *factory;
  }
  names titles() {
    names shown;
    for (int c = 0; c < factory->GetColNumber(); ++c) shown.push_back(factory->GetColumnTitle(c));
    return shown;
  }
  // Reads by definition position, so hidden columns appear here, whereas titles() asks the factory
  // and gets only the shown ones.
  static names def_order(const kernel::CGridTypeDef& def) {
    names out;
    for (int i = 0; i < def.column_count(); ++i) out.push_back(def._getColumnInfoByPos(i)->getName());
    return out;
  }
  // The inner block closes the write scope before the commit. With a grid already open on this
  // preset, the commit and the idle call are enough to switch it; called before open(), this just
  // sets the value the grid starts with.
  void name_preset(const char* text) {
    {
      kernel::Store_write_scope scope(*thread);
      store->set_property(*road, "ResourceColumns", kernel::Property_value(text));
    }
    thread->commit_transaction(true, false);
    controller.on_idle();
  }

  // Declared first and therefore destroyed last, after the server, controller, evaluator, grid and
  // factory that work on it.
  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  // Borrowed from the store, which owns the item.
  kernel::qItem* road = nullptr;
  vqgrd::CVQGrid grid;
  std::unique_ptr<CEntityItemFactory> factory;
};

TEST_F(Grid_type_binding, TheDefinitionGivesTheColumnsFixedColumnsAndHeaderAndFooterRows) {
  CEntityItemFactory& f = open(&resource_def());
  EXPECT_EQ(titles(), (names{"Name", "Unit", "Rate"}));
  ASSERT_EQ(f.columns().size(), 4);  // the hidden one after the shown ones
  EXPECT_EQ(f.columns().at(3)->Name, "Kind");
  // three fixed columns of which the second is hidden: two
  EXPECT_EQ(f.GetFixedColNumber(), 2);
  EXPECT_EQ(grid.fixed_columns(), 2);
  // The definition's 2 header rows follow one row of the grid's own, giving 3. Header position 0
  // is therefore row 1, position 1 is row 2, and the footer comes after them in row 3.
  EXPECT_EQ(f.GetHeaderRows(), 3);
  EXPECT_EQ(f.GetFooterRows(), 1);
  // The grid's count here is 4, the factory's 3 header rows and 1 footer row together.
  EXPECT_EQ(grid.header_rows_no(), 4);
  EXPECT_EQ(grid.footer_rows_no(), 1);
  ASSERT_NE(f.columns().header_expression(0, 1), nullptr);
  EXPECT_EQ(*f.columns().header_expression(0, 1), "\"first\"");
  EXPECT_EQ(*f.columns().header_expression(0, 2), "\"second\"");
  ASSERT_NE(f.columns().header_expression(0, 3), nullptr) << "footer position 0 lands in row 3";
  EXPECT_EQ(*f.columns().header_expression(0, 3), "\"total\"");
  EXPECT_EQ(grid.GetFixedItem(0, 3)->GetText(), "total");
  // widths, the derived types and the definition's presentation text
  EXPECT_EQ(grid.column_width(0), 120);
  // Grid column 2 is Rate, which stands at definition position 3 because the hidden Kind is
  // counted there.
  EXPECT_EQ(grid.column_width(2), 70);
  // The helper that builds the columns sets no type, so this one is worked out from the property
  // behind self.Rate.
  EXPECT_EQ(f.columns().at(2)->Type, column_type::number);
  // Comes from the presentation text _ppStateExpression = "1", with the quotes taken off.
  EXPECT_EQ(f.columns().at(2)->StateExpression, "1");
  EXPECT_EQ(f.columns().at(2)->FldId, f.GetEntityType()->GetId());
  EXPECT_EQ(grid.GetItem(0, 0)->GetText(), "General crew");
}

TEST_F(Grid_type_binding, AWidthReachesTheDefinitionAtTheColumnsPlaceAmongAllColumns) {
  kernel::CGridTypeDef& def = resource_def();
  // with "_ppNoSettings" the definition is not read, and a width changes the screen only
  CEntityItemFactory& plain = open(&def, nullptr, true);
  EXPECT_GE(plain.columns().find("Availability"), 0) << "every property of the type, not the definition's columns";
  // With no_settings the resize must not reach the definition, so the loop below looks for 99 at
  // every position, hidden column included.
  grid.ResizeColumn(1, 99, true);
  for (int i = 0; i < def.column_count(); ++i) EXPECT_NE(def._getColumnInfoByPos(i)->width, 99);
  (void)plain;

  open(&def);
  // grid column 1 is Unit, the definition's column 2 (Kind before it is hidden)
  grid.ResizeColumn(1, 88, false);
  EXPECT_EQ(def._getColumnInfoByPos(2)->width, 0) << "only the final width is written";
  grid.ResizeColumn(1, 91, true);
  EXPECT_EQ(def._getColumnInfoByPos(2)->width, 91);
  // Position 1 is the hidden Kind. A grid column number used as a definition position without
  // conversion would put the width here.
  EXPECT_EQ(def._getColumnInfoByPos(1)->width, 0);
  // a grid opened again shows the width the user left
  open(&def);
  EXPECT_EQ(grid.column_width(1), 91);
}

TEST_F(Grid_type_binding, AMovedColumnRebuildsEveryColumnFromTheDefinition) {
  kernel::CGridTypeDef& def = resource_def();
  CEntityItemFactory& f = open(&def);
  f.columns().at(0)->Caption = "changed on screen";
  // Rate (grid column 2) onto Name's place
  f.MoveColToPosition(2, 0);
  // Grid column 2 is Rate at definition position 3; it goes in front of Name and the other three
  // each move one place on.
  EXPECT_EQ(def_order(def), (names{"Rate", "Name", "Kind", "Unit"}));
  EXPECT_EQ(titles(), (names{"Rate", "Name", "Unit"})) << "the caption set on screen is gone: all made anew";
  // The state expression came with Rate from position 3, so a move carries the whole column and
  // not just its name.
  EXPECT_EQ(f.columns().at(0)->StateExpression, "1");
  EXPECT_EQ(grid.GetItem(0, 0)->GetText(), "45");
  // Name to the end, over the hidden Kind
  f.MoveColToPosition(1, 2);
  // The shown Rate, Name and Unit stand at definition positions 0, 1 and 3. Moving grid column 1
  // to 2 therefore takes Name from position 1 to 3, and Kind and Unit each step back one.
  EXPECT_EQ(def_order(def), (names{"Rate", "Kind", "Unit", "Name"}));
  EXPECT_EQ(titles(), (names{"Rate", "Unit", "Name"}));
  // A new factory shows the same order, which can only come from the definition, as the old
  // factory is gone.
  open(&def);
  EXPECT_EQ(titles(), (names{"Rate", "Unit", "Name"}));
}

TEST_F(Grid_type_binding, ADraggedOutColumnIsHiddenInTheDefinitionAndTheLastOneStays) {
  kernel::CGridTypeDef& def = resource_def();
  CEntityItemFactory& f = open(&def);
  f.ColumnDragOut(1);  // Unit: the grid's second column
  EXPECT_FALSE(def._getColumnInfoByPos(2)->visible);
  EXPECT_TRUE(def._getColumnInfoByPos(3)->visible);
  EXPECT_EQ(titles(), (names{"Name", "Rate"}));
  // With Unit gone, grid column 1 is now Rate, so the same number takes out a different column.
  f.ColumnDragOut(1);
  EXPECT_EQ(titles(), (names{"Name"}));
  // Name is the last column shown, so the call changes neither the grid nor the definition's
  // visible flag.
  f.ColumnDragOut(0);
  EXPECT_EQ(titles(), (names{"Name"}));
  EXPECT_TRUE(def._getColumnInfoByPos(0)->visible);
}

TEST_F(Grid_type_binding, HeaderRowsTheUserAddsStayAcrossAMove) {
  kernel::CGridTypeDef& def = resource_def();
  CEntityItemFactory& f = open(&def);
  std::vector<vqgrd::Grid_menu_entry> menu;
  // The menu is built for the point hit before the command is sent, the order in which a user
  // would reach it.
  ASSERT_TRUE(f.BuildContextMenu(menu, grid.HitTest({10, 5}), true));
  ASSERT_EQ(f.OnCommand(entity_grid_command::insert_header_row, 0), 1);
  EXPECT_EQ(f.GetHeaderRows(), 4);
  // Column 1 is Unit and row 1 the row just inserted. The definition's header cells have moved
  // down to rows 2 and 3 and the footer to row 4.
  f.SetCellExpression(1, 1, "\"unit head\"");
  f.MoveColToPosition(1, 0);
  EXPECT_EQ(titles(), (names{"Unit", "Name", "Rate"}));
  EXPECT_EQ(f.GetHeaderRows(), 4);
  EXPECT_EQ(f.GetFooterRows(), 1);
  // Unit is column 0 after the move and its added cell went with it; Name is column 1 and still
  // has "first" in row 2 and "total" in row 4. A rebuild from the definition alone would lose the
  // added row and shift the others back up.
  ASSERT_NE(f.columns().header_expression(0, 1), nullptr);
  EXPECT_EQ(*f.columns().header_expression(0, 1), "\"unit head\"");
  ASSERT_NE(f.columns().header_expression(1, 2), nullptr);
  EXPECT_EQ(*f.columns().header_expression(1, 2), "\"first\"");
  EXPECT_EQ(*f.columns().header_expression(1, 4), "\"total\"");
}

TEST_F(Grid_type_binding, APresetValueSwitchesToItsContextSettingsMadeWhenNoneAreKept) {
  kernel::CGridTypeDef& def = resource_def();
  name_preset("Rates");
  CEntityItemFactory& f = open(&def, nullptr, false, "self.ResourceColumns");
  kernel::CUIStorage& storage = store->ui_storage();
  // The storage key is the value in lower case with blanks as underscores: "Rates" is found as
  // "rates" and "Sum Plan" as "sum_plan". The factory keeps the name as written.
  kernel::CGridTypeDef* rates = storage.findGridTypeDef(900, "rates");
  ASSERT_NE(rates, nullptr) << "generated for a context the storage had no settings of";
  EXPECT_EQ(f.GetGridTypeDef(), rates);
  EXPECT_EQ(rates->owner(), &f);
  EXPECT_EQ(f.GetContextSettingsName(), "Rates");
  // the context's own changes leave the item's definition as it was
  f.MoveColToPosition(2, 0);
  EXPECT_EQ(def_order(*rates), (names{"Rate", "Name", "Kind", "Unit"}));
  EXPECT_EQ(def_order(def), (names{"Name", "Kind", "Unit", "Rate"}));

  // the same value again applies nothing
  f.columns().at(0)->Caption = "on screen";
  // Had the unchanged value been applied again, the columns would have been rebuilt and the
  // caption set on screen lost.
  f.UpdatePresetFromExpression();
  EXPECT_EQ(f.GetColumnTitle(0), "on screen");

  name_preset("Sum Plan");
  kernel::CGridTypeDef* plan = storage.findGridTypeDef(900, "sum_plan");
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(f.GetGridTypeDef(), plan);
  // The new context starts in the item's own order, not in the one that Rates was moved to.
  EXPECT_EQ(titles(), (names{"Name", "Unit", "Rate"}));
  // back to a context the storage keeps: its settings, not new ones
  name_preset("Rates");
  EXPECT_EQ(f.GetGridTypeDef(), rates);
  EXPECT_EQ(titles(), (names{"Rate", "Name", "Unit"}));
  // an empty value leaves the definition shown
  name_preset("");
  EXPECT_EQ(f.GetGridTypeDef(), rates);
}

TEST_F(Grid_type_binding, TheStoredDefinitionIsBoundWithItsColumnsRecordsAndHeaderCells) {
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  kernel::qItem* stored = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    stored = store->create_item(*grid_type, "BoundGrid");
    kernel::qCollection* columns = stored->get_collection("Columns");
    struct Def {
      const char* name;
      const char* expression;
      std::int32_t fld_id;
    };
    // Blank has no expression and comes first on purpose, so that stored column numbers differ
    // from the grid's. Only Rate has a nonzero FldId.
    for (const Def& d : {Def{"Blank", "", 0}, Def{"Name", "self.Name", 0}, Def{"Rate", "self.Rate", 110}}) {
      kernel::qItem* c = columns->CreateNewElement();
      store->set_property(*c, "Name", kernel::Property_value(d.name));
      store->set_property(*c, "Expression", kernel::Property_value(d.expression));
      store->set_property(*c, "FldId", kernel::Property_value(d.fld_id));
      store->set_property(*c, "Collection", kernel::Property_value("self.Project.Calendars"));
    }
    // the cell of the stored column 2 (Rate), in the second header row
    kernel::qItem* h = stored->get_collection("Expressions")->CreateNewElement();
    // Col counts stored records from 0 with Blank included: Blank 0, Name 1, Rate 2. Row 2 is the
    // second header row, which is position 1 in the definition.
    store->set_property(*h, "Col", kernel::Property_value(2));
    store->set_property(*h, "Row", kernel::Property_value(2));
    store->set_property(*h, "Expression", kernel::Property_value("\"rate head\""));
  }
  thread->commit_transaction(true, false);
  kernel::CGridTypeDef& def = store->ui_storage().grid_type_def_for(*stored);
  EXPECT_EQ(&store->ui_storage().grid_type_def_for(*stored), &def) << "one definition per item";
  ASSERT_TRUE(def.isWorking());
  // The column without an expression goes behind the usable ones and gets a negative position, so
  // Name and Rate become grid columns 0 and 1.
  EXPECT_EQ(def_order(def), (names{"Name", "Rate", "Blank"}));
  EXPECT_LT(def._getColumnInfoByPos(2)->getPos(), 0);
  // No HeaderRows value is stored yet; the 2 follows from the cell in row 2.
  EXPECT_EQ(def.header_rows(), 2);
  EXPECT_EQ(def.problems(), (names{"column 1 (Blank) has no expression; not shown"}));

  CEntityItemFactory& f = open(&def, stored);
  EXPECT_EQ(titles(), (names{"Name", "Rate"}));
  EXPECT_EQ(f.load_report().problems, def.problems());
  // A stored FldId is kept as it is; a column made without one got the entity type's id in the
  // first test.
  EXPECT_EQ(f.columns().at(1)->FldId, 110);
  EXPECT_EQ(f.columns().at(1)->Collection, "self.Project.Calendars");
  ASSERT_NE(f.columns().header_expression(1, 2), nullptr);
  EXPECT_EQ(*f.columns().header_expression(1, 2), "\"rate head\"");
  EXPECT_EQ(f.columns().header_expression(0, 2), nullptr);

  // a script's refresh takes a column added to the stored definition, and keeps the user's layout
  f.MoveColToPosition(1, 0);
  grid.ResizeColumn(0, 66, true);
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qItem* c = stored->get_collection("Columns")->CreateNewElement();
    store->set_property(*c, "Name", kernel::Property_value("Unit"));
    store->set_property(*c, "Expression", kernel::Property_value("self.Unit"));
  }
  thread->commit_transaction(true, false);
  EXPECT_EQ(titles(), (names{"Rate", "Name"})) << "a stored change alone rebuilds nothing";
  // The reload merges: Rate and Name keep the moved order, Unit is added behind them, and the
  // width of 66 stays with Rate.
  EXPECT_EQ(f.OnCommand(entity_grid_command::reload_from_definition, 0), 1);
  EXPECT_EQ(titles(), (names{"Rate", "Name", "Unit"}));
  EXPECT_EQ(grid.column_width(0), 66);
  EXPECT_EQ(grid.GetItem(2, 0)->GetText(), "h");
  // counted rows: the cell's row 2 is now the footer row after one header row
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*stored, "FixedColumns", kernel::Property_value(1));
    store->set_property(*stored, "HeaderRows", kernel::Property_value(1));
    store->set_property(*stored, "FooterRows", kernel::Property_value(1));
  }
  thread->commit_transaction(true, false);
  EXPECT_EQ(f.OnCommand(entity_grid_command::reload_from_definition, 0), 1);
  EXPECT_EQ(f.GetFixedColNumber(), 1);
  EXPECT_EQ(grid.fixed_columns(), 1);
  EXPECT_EQ(f.GetFooterRows(), 1);
  EXPECT_EQ(f.GetHeaderRows(), 2);
  EXPECT_EQ(grid.footer_rows_no(), 1);
  // After the earlier move Rate stands at position 0. With one header row counted, its cell in row
  // 2 is the first footer row, so it is kept as footer position 0, while in the grid it still lies
  // in row 2, after header rows 0 and 1.
  ASSERT_EQ(def._getColumnInfoByPos(0)->getName(), "Rate");
  ASSERT_EQ(def._getColumnInfoByPos(0)->footers.size(), 1u);
  EXPECT_EQ(def._getColumnInfoByPos(0)->footers[0].getPos(), 0);
  EXPECT_EQ(*f.columns().header_expression(0, 2), "\"rate head\"");

  // presets or settings of its own: bound, not working, read by the grid itself
  kernel::CGridTypeDef& resources = store->ui_storage().grid_type_def_for(*store->GetQItem("ResourceGrid"));
  EXPECT_TRUE(resources.is_bound());
  EXPECT_FALSE(resources.isWorking());
  open(&resources, store->GetQItem("ResourceGrid"));
  // The 6 columns are read from the item's own settings, since its definition is not working.
  EXPECT_EQ(factory->GetColNumber(), 6);
  EXPECT_FALSE(factory->grid_type_def_usable());
}

TEST_F(Grid_type_binding, TheColumnsCommandReadsTheDefinitionAgain) {
  kernel::CGridTypeDef& def = resource_def();
  CEntityItemFactory& f = open(&def);
  f.columns().at(0)->Caption = "on screen";
  // Changes the definition alone. The command then rebuilds the columns from it, so the new width
  // appears and the caption set on screen gives way to the name, with the rows still loaded.
  def.setColumnSize(0, 150);
  EXPECT_EQ(f.OnCommand(entity_grid_menu::columns, 0), 1);
  EXPECT_EQ(f.GetColumnTitle(0), "Name");
  EXPECT_EQ(grid.column_width(0), 150);
  EXPECT_EQ(f.GetRowNumber(), 5);
}

}  // namespace
