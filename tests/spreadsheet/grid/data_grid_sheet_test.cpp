// A data grid's sheet over the sample road's activities: pooled sensors only
// for the rows in view, given back as rows leave it; a changed value reaches
// its cell at the idle pass; a typed value goes through the column's
// statement on the row's item, and a refused one raises its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/q_type.h"
#include "spreadsheet/grid/data_grid_column.h"
#include "spreadsheet/grid/data_grid_sensor.h"
#include "spreadsheet/grid/data_grid_sheet.h"
#include "support/sample_fixtures.h"

using sheet_grid::Data_grid_sheet;
using sheet_grid::Data_grid_source_column;

namespace {

int in_use() {
  SCacheMemoryInfo info;
  g_Data_grid_sensor_Cache->GetMemoryInfo(info);
  return info.handed_out - info.returned;
}

class Data_grid_sheet_test : public sample_test::Served_sample {
protected:
  Data_grid_sheet_test() : Served_sample(sample_test::Library::empty) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    (void)init_Data_grid_sensor_cache();
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    before = viz_sensor_controller.evaluator();
    viz_sensor_controller.attach(&server);
    viz_sensor_controller.set_evaluator(basic.get());
    Sensor_evaluation what;
    what.expression = "self.Activities";
    what.data_item = store->GetQItem("Road");
    std::vector<variant> elements;
    std::string error;
    ASSERT_TRUE(basic->evaluate_elements(what, elements, error)) << error;
    for (const variant& e : elements)
      if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem())) rows.emplace_back(item);
    ASSERT_GE(rows.size(), 4u);
  }
  void TearDown() override {
    viz_sensor_controller.set_evaluator(before);
    viz_sensor_controller.attach(nullptr);
    Served_sample::TearDown();
  }
  std::unique_ptr<Data_grid_sheet> make_sheet() {
    auto sheet = std::make_unique<Data_grid_sheet>();
    sheet->set_columns({{"Name", "self.Name", "", 120},
                        {"Twice", "self.Duration * 2", "", sheet_grid::width_not_given},
                        {"Days", "self.Duration", "If UserInput < 0 Then Error \"No negative days\" Else self.Duration = UserInput", sheet_grid::width_not_given}});
    sheet->set_rows(rows);
    return sheet;
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  iSensor_evaluator* before = nullptr;
  std::vector<kernel::qItem_ptr> rows;
};

TEST_F(Data_grid_sheet_test, OnlyTheRowsInViewHoldSensorsAndLeavingRowsGiveThemBack) {
  const int start = in_use();
  {
    auto sheet = make_sheet();
    EXPECT_EQ(sheet->row_count(), static_cast<int>(rows.size()));
    EXPECT_EQ(sheet->GetActiveRangeRight(), 3);
    EXPECT_EQ(sheet->GetActiveRangeBottom(), sheet->row_count());
    EXPECT_EQ(sheet->GetColumnName(1), "Name");
    EXPECT_EQ(sheet->GetColumnWidth(1), 120);
    EXPECT_EQ(in_use(), start);  // nothing in view yet
    sheet->show_rows(1, 2);
    EXPECT_EQ(sheet->sensors_in_use(), 6u);
    EXPECT_EQ(in_use(), start + 6);
    EXPECT_EQ(sheet->GetCellValue(1, 2).to_string().str(), rows[1]->get_property_str("Name"));
    // scrolled by a row: one row's sensors back, one row's taken
    sheet->show_rows(2, 2);
    EXPECT_EQ(in_use(), start + 6);
    EXPECT_EQ(sheet->first_shown_row(), 2);
    // a view past the rows is cut to them
    sheet->show_rows(sheet->row_count(), 40);
    EXPECT_EQ(sheet->shown_row_count(), 1);
    EXPECT_EQ(in_use(), start + 3);
    // a row out of view is read once and holds nothing after
    EXPECT_EQ(sheet->GetCellValue(1, 1).to_string().str(), rows[0]->get_property_str("Name"));
    EXPECT_EQ(in_use(), start + 3);
    // outside the data: the sheet's own cells
    EXPECT_TRUE(sheet->GetCellValue(4, 1).IsEmpty());
    EXPECT_TRUE(sheet->GetCellValue(1, sheet->row_count() + 1).IsEmpty());
    // the second column reads no single attribute: it takes no typing
    EXPECT_TRUE(sheet->GetColumnAttribs(2, false)->IsReadOnly());
    EXPECT_FALSE(sheet->GetColumnAttribs(1, false)->IsReadOnly());
  }
  EXPECT_EQ(in_use(), start);  // the sheet gave every sensor back
}

TEST_F(Data_grid_sheet_test, AChangedValueReachesItsCellAtTheIdlePass) {
  auto sheet = make_sheet();
  std::vector<std::pair<int, int>> changed;
  sheet->set_change_handler([&](int x, int y) { changed.emplace_back(x, y); });
  sheet->show_rows(1, 3);
  const double days = rows[1]->get_property_num("Duration");
  edit([&] { store->set_property(*rows[1], "Duration", kernel::Property_value(days + 1)); });
  viz_sensor_controller.on_idle();
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}}));
  EXPECT_DOUBLE_EQ(sheet->GetCellValue(2, 2).to_double(), (days + 1) * 2);
  // a row out of view is not watched
  changed.clear();
  const double last = rows.back()->get_property_num("Duration");
  edit([&] { store->set_property(*rows.back(), "Duration", kernel::Property_value(last + 1)); });
  viz_sensor_controller.on_idle();
  EXPECT_TRUE(changed.empty());
}

TEST_F(Data_grid_sheet_test, ATypedValueGoesThroughTheColumnsStatementOrIsRefusedWithItsMessage) {
  auto sheet = make_sheet();
  sheet->show_rows(1, 2);
  EXPECT_EQ(sheet->OnStopEdit(1, 2, variant("Renamed stretch")), 1);
  EXPECT_EQ(rows[1]->get_property_str("Name"), "Renamed stretch");
  EXPECT_EQ(sheet->OnStopEdit(3, 1, variant(7)), 1);
  EXPECT_DOUBLE_EQ(rows[0]->get_property_num("Duration"), 7);
  try {
    sheet->OnStopEdit(3, 1, variant(-2));
    ADD_FAILURE() << "a refused value raised nothing";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No negative days"), std::string::npos) << e.what();
  }
  EXPECT_DOUBLE_EQ(rows[0]->get_property_num("Duration"), 7);
  EXPECT_THROW(sheet->OnStopEdit(2, 1, variant(3)), std::runtime_error);  // a read-only column
  EXPECT_EQ(sheet->OnStopEdit(9, 1, variant(3)), 0);                    // outside the data
}

TEST_F(Data_grid_sheet_test, DateAndReferenceAttributesEditInTheDateEditorAndTheList) {
  Data_grid_sheet sheet;
  sheet.set_columns({{"Start", "self.Start", "", sheet_grid::width_not_given},
                     {"Name", "self.Name", "", sheet_grid::width_not_given},
                     {"Later", "self.Start + 1", "", sheet_grid::width_not_given},
                     {"Where", "self.Location", "", sheet_grid::width_not_given}});
  sheet.set_rows(rows);
  EXPECT_EQ(sheet.GetColumnAttribs(1, false)->GetCellKind(), kernel::sheet_kind_date);
  EXPECT_EQ(sheet.GetColumnAttribs(2, false)->GetCellKind(), kernel::sheet_kind_text);
  EXPECT_EQ(sheet.GetColumnAttribs(3, false)->GetCellKind(), kernel::sheet_kind_text);
  // a reference shows its item's text and lists its type's items to choose
  EXPECT_EQ(sheet.GetColumnAttribs(4, false)->GetCellKind(), kernel::sheet_kind_list);
  EXPECT_FALSE(sheet.GetColumnAttribs(4, false)->IsReadOnly());
  kernel::qItem* where = rows[0]->get_property_item("Location");
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(sheet.GetCellValue(4, 1).to_string().str(), where->GetDisplayText());
  kernel::qSet* choices = nullptr;
  ASSERT_EQ(sheet.OnComboCollection(4, 1, choices), 1);
  ASSERT_NE(choices, nullptr);
  kernel::qItem* other = nullptr;
  for (int i = 0; i < choices->GetItemsNo(); ++i)
    if (choices->GetItemAtPos(i) != where) other = choices->GetItemAtPos(i);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetType().GetName(), where->GetType().GetName());
  // the item chosen is written through the column
  EXPECT_EQ(sheet.OnStopEdit(4, 1, variant::item(other)), 1);
  EXPECT_EQ(rows[0]->get_property_item("Location"), other);
  // a text column has no list
  EXPECT_EQ(sheet.OnComboCollection(2, 1, choices), 0);
}

TEST(Data_grid_sheet_columns, AStatementIsTheDestinationOrTheSimpleSourcesAssignment) {
  EXPECT_EQ(sheet_grid::writable_statement({"", "self.Name", "", 0}), "self.Name = UserInput");
  EXPECT_EQ(sheet_grid::writable_statement({"", "self.Name", "Rename self, UserInput", 0}), "Rename self, UserInput");
  EXPECT_EQ(sheet_grid::writable_statement({"", "self.Duration * 2", "", 0}), "");
  EXPECT_EQ(sheet_grid::writable_statement({"", "Count(self)", "", 0}), "");
  EXPECT_EQ(sheet_grid::writable_statement({"", "self.", "", 0}), "");
}

// The sheet shows the visible records with a source, in order: its column
// index finds that record, skipping hidden and sourceless ones.
TEST(Data_grid_sheet_columns, ASheetColumnFindsTheRecordItShows) {
  std::vector<sheet_grid::Data_grid_column> records(5);
  const char* sources[] = {"self.Name", "self.Hidden", "", "self.Duration", "self.Start"};
  for (std::size_t i = 0; i < records.size(); ++i) records[i].source = sources[i];
  records[1].visible = false;
  struct Case {
    int index;
    int record;  // -1: none
  } cases[] = {{0, 0}, {1, 3}, {2, 4}, {3, -1}, {-1, -1}};
  for (const Case& c : cases) {
    sheet_grid::Data_grid_column* found = sheet_grid::shown_column(records, c.index);
    EXPECT_EQ(found, c.record < 0 ? nullptr : &records[static_cast<std::size_t>(c.record)]) << c.index;
  }
}

// A column's kind, cell kind, format and list: check, list and date columns
// of a stored definition, its presentation code read back, a list cell's
// items from its expression on the row's item.
// A width of 0 is a column dragged shut and stays so through a new binding;
// a width not given (a stored definition's 0, as older definitions keep it)
// is the sheet's default.
TEST(Data_grid_sheet_columns, AZeroWidthIsKeptAndAStoredZeroIsTheDefault) {
  struct Case {
    const char* name;
    std::int32_t stored;  // the definition's width
    int dragged;          // set on the record afterwards; -2 none
    int record, shown;
  };
  const Data_grid_sheet probe;
  const int fallback = probe.GetColumnWidth(1);
  const Case cases[] = {
      {"a stored width", 150, -2, 150, 150},
      {"a stored 0 is not given", 0, -2, sheet_grid::width_not_given, fallback},
      {"a stored negative is not given", -5, -2, sheet_grid::width_not_given, fallback},
      {"dragged shut", 150, 0, 0, 0},
      {"dragged shut from the default", 0, 0, 0, 0},
      {"dragged wider", 0, 240, 240, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel::CGridColumnDef d;
    d.name = "Name";
    d.source = "self.Name";
    d.width = c.stored;
    sheet_grid::Data_grid_column record = sheet_grid::make_data_grid_column(nullptr, d, nullptr);
    if (c.dragged != -2) record.width = c.dragged;
    EXPECT_EQ(record.width, c.record);
    // bound twice: the second binding shows what the record says
    Data_grid_sheet sheet;
    sheet.set_columns({record.source_column()});
    sheet.set_columns({record.source_column()});
    EXPECT_EQ(sheet.GetColumnWidth(1), c.shown);
  }
}

TEST_F(Data_grid_sheet_test, ColumnsOfADefinitionShowChecksListsAndFormatsFromTheirPresentation) {
  const kernel::qType& activity = rows[0]->GetType();
  {
    // the source form: the attribute a simple source names gives the kind
    struct Case {
      const char* source;
      const char* attribute;
      int kind;
    };
    const Case cases[] = {
        {"self.Start", "Start", sheet_grid::column_kind::date},
        {"self.Location", "Location", sheet_grid::column_kind::list},
        {"self.Name", "Name", sheet_grid::column_kind::text},
        {"self.Duration * 2", "Unknown", sheet_grid::column_kind::text},
        {"self.NoSuchThing", "NoSuchThing", sheet_grid::column_kind::text},
        {"", "Unknown", sheet_grid::column_kind::text},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.source);
      const sheet_grid::Data_grid_column column = sheet_grid::make_data_grid_column(&activity, "name", c.source);
      EXPECT_EQ(column.attribute, c.attribute);
      EXPECT_EQ(column.value_kind, c.kind);
      EXPECT_EQ(column.caption, "name");
      EXPECT_EQ(column.width, 200);
    }
  }
  Viz_interpreter& vm = basic->interpreter();
  auto definition = [](const char* name, const char* source, const char* destination, const char* presentation,
                       std::int32_t stored_type) {
    kernel::CGridColumnDef d;
    d.name = name;
    d.source = source;
    d.destination = destination;
    d.presentation = presentation;
    d.stored.emplace().type = stored_type;
    return d;
  };
  // a Basic error in the presentation is dropped and what ran before it is read
  const sheet_grid::Data_grid_column duration = sheet_grid::make_data_grid_column(
      &activity, definition("Days", "self.Duration", "", "_ppCtrlFormat = \"0.00\" : Error \"no more\"", 0), &vm);
  EXPECT_EQ(duration.control_format, "0.00");
  EXPECT_EQ(duration.value_kind, sheet_grid::column_kind::text);
  const sheet_grid::Data_grid_column where = sheet_grid::make_data_grid_column(
      &activity,
      definition("Where", "self.Location", "", "_ppCollection = \"self.Location.Project.Locations\" : _ppComboWidth = 240", 0),
      &vm);
  EXPECT_EQ(where.collection, "self.Location.Project.Locations");
  EXPECT_EQ(where.combo_width, 240);
  EXPECT_EQ(where.value_kind, sheet_grid::column_kind::list);
  // an expression naming no attribute takes the stored column's type: a check
  const sheet_grid::Data_grid_column milestone = sheet_grid::make_data_grid_column(
      &activity, definition("Milestone", "self.Kind = 1", "If UserInput Then self.Kind = 1 Else self.Kind = 0", "", 7), &vm);
  EXPECT_EQ(milestone.attribute, "Unknown");
  EXPECT_EQ(milestone.value_kind, sheet_grid::column_kind::check);

  Data_grid_sheet sheet;
  sheet.set_elements_source([this](const std::string& expression, kernel::qItem& self,
                                   std::vector<kernel::qItem_ptr>& items, std::string& error) {
    Sensor_evaluation what;
    what.expression = expression;
    what.data_item = &self;
    std::vector<variant> elements;
    if (!basic->evaluate_elements(what, elements, error)) return false;
    for (const variant& e : elements)
      if (auto* item = dynamic_cast<kernel::qItem*>(e.GetItem())) items.emplace_back(item);
    return true;
  });
  sheet_grid::Data_grid_source_column broken = where.source_column();
  broken.caption = "Broken";
  broken.list = "self.NoSuchList";
  sheet.set_columns({duration.source_column(), where.source_column(), milestone.source_column(), broken});
  sheet.set_rows(rows);
  EXPECT_EQ(sheet.GetColumnAttribs(1, false)->GetCellFormat(), "0.00");
  EXPECT_EQ(sheet.GetColumnAttribs(2, false)->GetCellKind(), kernel::sheet_kind_list);
  EXPECT_EQ(sheet.GetColumnAttribs(3, false)->GetCellKind(), kernel::sheet_kind_check);
  EXPECT_FALSE(sheet.GetColumnAttribs(3, false)->IsReadOnly());
  // the list offers the locations of the row's project, and the one chosen is written
  kernel::qSet* choices = nullptr;
  ASSERT_EQ(sheet.OnComboCollection(2, 1, choices), 1);
  ASSERT_NE(choices, nullptr);
  const kernel::qCollection* locations = rows[0]->get_property_item("Location")->get_property_item("Project")->get_collection("Locations");
  ASSERT_NE(locations, nullptr);
  EXPECT_EQ(choices->GetItemsNo(), locations->GetItemsNo());
  kernel::qItem* other = choices->GetItemAtPos(choices->GetItemsNo() - 1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(sheet.OnStopEdit(2, 1, variant::item(other)), 1);
  EXPECT_EQ(rows[0]->get_property_item("Location"), other);
  // a list that gives nothing says so
  EXPECT_THROW(sheet.OnComboCollection(4, 1, choices), std::runtime_error);
  // the check writes through its destination
  const std::int32_t kind = rows[1]->get_property_i32("Kind");
  EXPECT_EQ(sheet.OnStopEdit(3, 2, variant(kind == 1 ? 0 : 1)), 1);
  EXPECT_EQ(rows[1]->get_property_i32("Kind"), kind == 1 ? 0 : 1);
  EXPECT_EQ(sheet.GetCellValue(3, 2).to_long() != 0, kind != 1);
}

}  // namespace
