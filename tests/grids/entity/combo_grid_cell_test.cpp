// The one cell of the combo controls over the sample project: it reads and
// writes the control's item, an entity chooser lets go of its sensors while
// hidden and binds them again, and date and colour fields read their value
// once at their page's first activation and at every refresh.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../platform/kernel/tree_data/sample_project.h"
#include "grids/entity/combo_grid_cell.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/zoZE010/vq_date.h"
#include "support/main_store_thread.h"

namespace {

class Combo_grid_cells : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_NE(store, nullptr) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    evaluator = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.attach(&server);
    controller.set_evaluator(evaluator.get());
    control.SetSensorController(&controller);
    site = store->GetQItem("A11");
    ASSERT_NE(site, nullptr);
    section = site->get_property_item("Location");
    ASSERT_NE(section, nullptr);
  }
  void TearDown() override {
    controller.attach(nullptr);
    kernel_test::stop_serving(server);
  }
  // The control's page shows the item.
  void show(kernel::qItem* item) { control.SetDataItem(item); }
  // Another control writes the item: the sensors that follow it are queued.
  void write_elsewhere(kernel::qItem* item, const char* target, const variant& value) {
    CFitClient writer;
    writer.SetSensorController(&controller);
    writer.SetDataItem(item);
    ASSERT_TRUE(writer.WriteUserInput(target, value)) << writer.last_error();
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  Viz_sensor_controller controller;
  std::unique_ptr<Basic_sensor_evaluator> evaluator;
  CFitClient control;
  // an activity and the location it refers to
  kernel::qItem* site = nullptr;
  kernel::qItem* section = nullptr;
};

TEST_F(Combo_grid_cells, TheEntityChooserListsTheChoicesOfTheControlsItemAndWritesTheOneChosen) {
  show(site);
  Combo_grid_cell combo(Combo_grid_kind::entity, control, controller, "self.Location", "self.Location");
  CEntityListGridItem* cell = combo.list_cell();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(combo.date_cell(), nullptr);
  // one row, one column, the cell the factory keeps
  vqgrd::CVQGrid grid;
  grid.SetTitleRow(false);
  grid.SetFactory(&combo.factory());
  grid.SetClientSize(140, 21);
  grid.UpdateLayout();
  EXPECT_EQ(grid.GetItem(0, 0), cell);
  EXPECT_EQ(grid.cell_rect(0, 0), (Vu_rect{0, 0, 140, 21}));
  EXPECT_EQ(grid.HitTest({5, 3}).part, vqgrd::Grid_part::cell);
  EXPECT_EQ(grid.column_edge_at({139, 3}), -1) << "no title row to resize from";

  EXPECT_TRUE(cell->HasDropDown());
  const std::vector<std::string> choices = cell->GetChoices();
  ASSERT_GE(choices.size(), 2u);
  ASSERT_GE(cell->GetChosenIndex(), 0);
  EXPECT_EQ(choices[static_cast<std::size_t>(cell->GetChosenIndex())], section->GetDisplayText());
  EXPECT_EQ(cell->GetText(), section->GetDisplayText());
  const int other = cell->GetChosenIndex() == 0 ? 1 : 0;
  std::string error;
  ASSERT_TRUE(cell->Choose(other, error)) << error;
  ASSERT_NE(site->get_property_item("Location"), nullptr);
  EXPECT_EQ(site->get_property_item("Location")->GetDisplayText(), choices[static_cast<std::size_t>(other)]);
  EXPECT_FALSE(cell->CommitText("No such location", error));
  EXPECT_EQ(site->get_property_item("Location")->GetDisplayText(), choices[static_cast<std::size_t>(other)]);
  grid.SetFactory(nullptr);
}

// A hidden page's chooser follows nothing: a change made elsewhere queues
// none of its sensors. Shown again it reads the value the item has now.
TEST_F(Combo_grid_cells, AHiddenEntityChooserFollowsNothingAndShownAgainReadsTheItemAnew) {
  show(site);
  Combo_grid_cell combo(Combo_grid_kind::entity, control, controller, "self.Location", "self.Location");
  CEntityListGridItem* cell = combo.list_cell();
  const std::vector<std::string> choices = cell->GetChoices();
  ASSERT_GE(choices.size(), 2u);
  const int first = cell->GetChosenIndex();
  ASSERT_GE(first, 0);
  (void)controller.on_idle();

  combo.OnHidden();
  EXPECT_TRUE(cell->IsDetached());
  write_elsewhere(site, "self.Location", variant::item(nullptr));
  EXPECT_EQ(controller.queued_count(), 0u) << "a detached cell is in no index";

  combo.OnPageActivated();
  EXPECT_FALSE(cell->IsDetached());
  EXPECT_EQ(cell->GetText(), "");
  // bound again: the next change reaches it
  write_elsewhere(site, "self.Location", variant::item(section));
  EXPECT_GT(controller.queued_count(), 0u);
  (void)controller.on_idle();
  EXPECT_EQ(cell->GetText(), section->GetDisplayText());
  // a date or colour field is not detached by a hidden page
  Combo_grid_cell date(Combo_grid_kind::date, control, controller);
  date.OnHidden();
  EXPECT_FALSE(date.cell()->IsDetached());
}

// Date and colour fields take their expressions after they are made, read
// their value at the first activation of their page only and at every
// refresh command, and write a picked value to the control's item.
TEST_F(Combo_grid_cells, DateAndColourFieldsReadOnceAtTheFirstActivationAndWriteWhatIsPicked) {
  kernel::qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  kernel::qCollection* activities = road->get_collection("Activities");
  ASSERT_NE(activities, nullptr);
  ASSERT_GT(activities->GetItemsNo(), 0);
  kernel::qItem* activity = activities->GetItemAtPos(0);
  ASSERT_NE(activity, nullptr);
  show(activity);

  Combo_grid_cell date(Combo_grid_kind::date, control, controller);
  date.SetExpressions("self.Start", "self.Start");
  CEntityDateGridItem* day = date.date_cell();
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->GetPicker(), vqgrd::Grid_picker::date);
  const double before = activity->get_property_date("Start").days;
  vq_date d = day->GetPickerDate();
  ASSERT_FALSE(d.IsNull());
  std::string error;
  const vq_date later(d.GetYear(), d.GetMonth(), d.GetDay() == 28 ? 27 : d.GetDay() + 1, d.GetHour(), d.GetMinute());
  ASSERT_TRUE(day->ChooseDate(later, error)) << error;
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 1);
  EXPECT_FALSE(day->ChooseDate(vq_date(), error));
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 1);

  // without a destination the field writes through its alternate one, and
  // without either through its value expression
  Combo_grid_cell baseline(Combo_grid_kind::date, control, controller);
  baseline.SetExpressions("self.BaselineStart", "");
  baseline.SetAlternateDestination("self.BaselineFinish");
  const double start_before = activity->get_property_date("BaselineStart").days;
  const vq_date baseline_day(2024, 3, 4, 8, 0);
  ASSERT_TRUE(baseline.date_cell()->ChooseDate(baseline_day, error)) << error;
  const double written = activity->get_property_date("BaselineFinish").days;
  vq_date read_back;
  ASSERT_TRUE(vq_date_from_serial(written, read_back));
  EXPECT_EQ(read_back.GetYear() * 10000 + read_back.GetMonth() * 100 + read_back.GetDay(), 20240304);
  EXPECT_DOUBLE_EQ(activity->get_property_date("BaselineStart").days, start_before);
  baseline.SetAlternateDestination("");
  ASSERT_TRUE(baseline.date_cell()->ChooseDate(baseline_day, error)) << error;
  EXPECT_DOUBLE_EQ(activity->get_property_date("BaselineStart").days, written);

  Combo_grid_cell colour(Combo_grid_kind::palette, control, controller);
  CEntityPaletteGridItem* swatch = colour.palette_cell();
  ASSERT_NE(swatch, nullptr);
  // before its expressions the field is white and takes no colour
  EXPECT_EQ(swatch->GetPickerColour(), 0xFFFFFF);
  EXPECT_FALSE(swatch->ChooseColour(0x00112233, error));
  EXPECT_NE(activity->get_property_i32("Color"), 0x00112233);
  colour.SetExpressions("self.Color", "self.Color");
  EXPECT_EQ(swatch->GetPickerColour(), activity->get_property_i32("Color"));
  ASSERT_TRUE(swatch->ChooseColour(0x00FF8000, error)) << error;
  EXPECT_EQ(activity->get_property_i32("Color"), 0x00FF8000);

  // a page activated twice reads the value once; a refresh reads it again
  struct Step {
    const char* what;
    bool refresh;
    bool refreshed_after;
  };
  for (Combo_grid_cell* combo : {&date, &colour}) {
    const Step steps[] = {{"first activation", false, true}, {"second activation", false, true},
                          {"refresh", true, true}};
    EXPECT_FALSE(combo->refreshed_once());
    for (const Step& s : steps) {
      if (s.refresh)
        combo->OnRun(combo_refresh_command);
      else
        combo->OnPageActivated();
      EXPECT_EQ(combo->refreshed_once(), s.refreshed_after) << s.what;
    }
  }
  // the value read at a refresh is the one stored now
  write_elsewhere(activity, "self.Color", variant(0x000000FF));
  colour.OnRun(combo_refresh_command);
  EXPECT_EQ(swatch->GetPickerColour(), 0x000000FF);
}

}  // namespace
