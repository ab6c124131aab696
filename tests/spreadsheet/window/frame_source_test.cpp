// A frame shown by a data-bound host: the presentation its source sensor
// names over the host's data object, the edit state the host gives, and a
// frame that goes away with a batch still queued for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "support/main_store_thread.h"
#include "support/sample_fixtures.h"

namespace {

// The frame needs a host to be constructed; no test looks at these notifications, so both do
// nothing.
struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
};

// Told what the frame acted on.
struct Assistance : User_assistance_interface {
  void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override {}
  int host_notify(std::uint32_t code) override {
    // Other codes are ignored, so the count stays at 0 through an opening and rises only when the
    // source changes.
    if (code == frame_update::data_server_changed) ++source_changes;
    return 0;
  }
  int source_changes = 0;
};

// Must equal the Name that the sample gives the item "Road", because self.Name is expected to find
// the presentation under it.
constexpr const char* road_name = "Ring road, sections 1 to 6";

// The road's Name names the presentation: one of two columns, one of one.
class Sourced_frame : public sample_test::Served_sample {
protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; without this wrapper the
    // lines below would go on with a store that may not exist.
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    add(road_name, "column TEXT \"Start\" 2000\nexpr 1 1 \"self.Start\"\n");
    add("Ring road west", "");
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    controller.set_evaluator(basic.get());
    controller.attach(&server);
    data.SetSensorController(&controller);
    data.SetDataItem(road());
    frame.set_view_rect({0, 0, 800, 600});
    frame.set_host_assistance(&assistance);
    frame.set_source_controller(&controller);
    frame.link_source(&data);
  }
  void TearDown() override {
    // The frame and the controller let go while the base fixture's store and server still stand.
    // The members declared here are destroyed only after TearDown has finished, too late for that.
    frame.close_presentation();
    controller.attach(nullptr);
    Served_sample::TearDown();
  }
  // Each presentation gets the tree column, and more_columns goes in ahead of the collect line. It
  // returns void because ASSERT_TRUE needs that.
  void add(const std::string& name, const std::string& more_columns) {
    std::string error;
    ASSERT_TRUE(library.add_stored(name,
                                   "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n" +
                                       more_columns + "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                                   error))
        << error;
  }
  // Looked up by "Road" and not by the Name property, so it still finds the item after
  // rename_road.
  kernel::qItem* road() { return store->GetQItem("Road"); }
  void rename_road(const std::string& name) {
    edit([&] { store->set_property(*road(), "Name", kernel::Property_value(name)); });
    // No message loop runs here, so the idle step is called by hand before a test looks at the
    // frame.
    controller.on_idle();
  }
  // A closed frame gives an empty string, so a comparison fails with a readable text instead of
  // going through a null contract.
  std::string shown() {
    const Presentation_contract* c = frame.table().contract();
    return frame.is_open() && c ? c->presentation_name : std::string();
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Viz_sensor_controller controller;
  CFitServer data;
  Host host;
  Assistance assistance;
  // Declared last, so it is destroyed first, while the host it refers to and the objects linked to
  // it still exist.
  Spreadsheet_frame frame{host};
};

TEST_F(Sourced_frame, TheSourceNamesThePresentationAndItsChangeOpensAnother) {
  frame.set_source_expression("self.Name");
  ASSERT_TRUE(frame.open_source(library, *store));
  EXPECT_EQ(shown(), road_name);
  EXPECT_EQ(frame.table().column_count(), 2);
  EXPECT_EQ(frame.table().contract()->root.get(), road());
  EXPECT_GT(frame.table().rows().row_count(), 1);

  rename_road("Ring road west");
  EXPECT_EQ(shown(), "Ring road west");
  EXPECT_EQ(frame.table().column_count(), 1);
  // Exactly one: the opening itself was not reported, only the rename.
  EXPECT_EQ(assistance.source_changes, 1);

  // a name no presentation has leaves the frame empty, the store untouched
  rename_road("No such table");
  EXPECT_FALSE(frame.is_open());
  EXPECT_EQ(road()->get_property_str("Name"), "No such table");
  // The frame still follows its source while empty, so a valid name opens a presentation again.
  rename_road(road_name);
  EXPECT_EQ(shown(), road_name);
}

// The source expression is evaluated with the collector's supertrees off,
// whether it is set or read, and the switch is as it was afterwards.
TEST_F(Sourced_frame, TheSourceIsEvaluatedWithTheCollectorsSupertreesOff) {
  // Passes evaluations on to the real evaluator and notes how the switch stood during each one.
  // Calls to run are passed on without a note.
  struct Noting : iSensor_evaluator {
    iSensor_evaluator* real = nullptr;
    std::vector<bool> seen;
    bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override {
      seen.push_back(kernel::tree_data_collector_flag());
      return real->evaluate(what, result, error);
    }
    bool run(const Sensor_evaluation& what, std::string& error) override { return real->run(what, error); }
  } noting;
  noting.real = basic.get();
  controller.set_evaluator(&noting);
  // Starting with the switch down means that a raised one seen during an evaluation was raised for
  // it, and the check for false at the end shows it was put back.
  kernel::set_tree_data_collector_flag(false);
  frame.set_source_expression("self.Name");
  ASSERT_TRUE(frame.open_source(library, *store));
  EXPECT_EQ(shown(), road_name);
  // With nothing recorded, the count below would be 0 and pass without proving anything.
  ASSERT_FALSE(noting.seen.empty());
  EXPECT_EQ(std::count(noting.seen.begin(), noting.seen.end(), false), 0) << "evaluated with the switch down";
  EXPECT_FALSE(kernel::tree_data_collector_flag());
  // The controller outlives noting, which is local to this test, so it must not keep pointing at
  // it.
  controller.set_evaluator(basic.get());
}

TEST_F(Sourced_frame, ValuesThatNameNoPresentationOpenNothing) {
  for (const char* expression : {"", "self", "self.NoSuchProperty"}) {
    SCOPED_TRACE(expression);
    frame.set_source_expression(expression);
    EXPECT_FALSE(frame.open_source(library, *store));
    EXPECT_FALSE(frame.is_open());
  }
}

TEST_F(Sourced_frame, TheEditStateReachesTheContractAndThePresenter) {
  frame.set_source_expression("self.Name");
  struct Case {
    int stored;   // before the opening
    int applied;  // afterwards
    // States -1 and 0 leave the cell editable, while 1, 2 and 3 lock it. Each case crosses from
    // one group to the other, so an applied state that had no effect would show.
    bool editable_before, editable_after;
  } cases[] = {{-1, 1, true, false}, {0, 2, true, false}, {1, 0, false, true}, {3, -1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Set before the opening, the state has to arrive through the new contract; apply_edit_state
    // below has to change a presentation that is already open.
    frame.set_edit_state(c.stored);
    ASSERT_TRUE(frame.open_source(library, *store));
    EXPECT_EQ(frame.table().contract()->cell_state_override, c.stored);
    Data_set_spreadsheet_presenter_with_sensors* p = frame.table().presenter();
    ASSERT_NE(p, nullptr);
    int row = 0;
    while (row < p->visible_rows() && p->row(row).item.is_group_entry()) ++row;
    // If the loop found only group rows, row equals visible_rows and there is no item row to ask
    // about.
    ASSERT_LT(row, p->visible_rows());
    EXPECT_EQ(p->is_cell_enabled(1, row), c.editable_before);
    frame.apply_edit_state(c.applied);
    EXPECT_EQ(frame.edit_state(), c.applied);
    // Asked of the same presenter as before, without opening again.
    EXPECT_EQ(p->is_cell_enabled(1, row), c.editable_after);
    // a refresh keeps what was applied
    frame.refresh();
    EXPECT_EQ(frame.table().contract()->cell_state_override, c.applied);
  }
}

TEST_F(Sourced_frame, TheCurrentItemIsTheCurrentRowsOwnItem) {
  frame.set_source_expression("self.Name");
  ASSERT_TRUE(frame.open_source(library, *store));
  Data_set_spreadsheet_presenter_with_sensors* p = frame.table().presenter();
  ASSERT_NE(p, nullptr);
  // After an opening there is no current row yet, hence no item.
  EXPECT_EQ(frame.get_current_item(), nullptr);
  for (int row = 0; row < p->visible_rows() && row < 4; ++row) {
    SCOPED_TRACE(row);
    frame.table().set_current_row(row);
    const kernel::Tree_data_item& t = p->row(row).item;
    // A group row stands for no item of its own, so it must give null and not, say, the first item
    // below it.
    EXPECT_EQ(frame.get_current_item(), t.is_group_entry() ? nullptr : t.item);
  }
}

// Under ASan: the batch an opening queued for a frame is never delivered once
// the frame is gone; another target's batch still is.
TEST_F(Sourced_frame, AFrameThatGoesAwayTakesItsQueuedBatchWithIt) {
  struct Target : User_assistance_interface {
    int batches = 0;
    void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override { ++batches; }
  } other;
  // Empties the thread's queue of batches left from the fixture's set-up, so that the counts below
  // start clean.
  thread_update_queue().deliver_pending();
  auto doomed = std::make_unique<Spreadsheet_frame>(host);
  doomed->set_view_rect({0, 0, 400, 300});
  ASSERT_TRUE(doomed->open_presentation(library, *store, road_name, road()));
  // Kept only to compare addresses; it must not be dereferenced once doomed is reset.
  const User_assistance_interface* gone = doomed->update_target();
  const auto queued_for = [](const User_assistance_interface* target) {
    int n = 0;
    for (const Update_content_commands* b : thread_update_queue().pending()) n += b->target == target ? 1 : 0;
    return n;
  };
  post_update_command(&other, frame_update::repaint);
  ASSERT_EQ(queued_for(gone), 1);
  doomed.reset();
  EXPECT_EQ(queued_for(gone), 0);
  // Still queued, so the frame removed its own batch and did not empty the shared queue.
  EXPECT_EQ(queued_for(&other), 1);
  thread_update_queue().deliver_pending();
  EXPECT_EQ(other.batches, 1);
}

}  // namespace
