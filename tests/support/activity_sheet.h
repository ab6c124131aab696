// A project of generated activities in three levels (phase, crew, activity)
// shown by a presenter over a recording view, with the store served on the
// calling thread so that every edit is a transaction that undo takes back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_script.h"
#include "support/main_store_thread.h"

namespace activity_sheet {

// "Activity n": phase n % phases, crew n % crews, duration n % 7 + 1.
struct Project {
  // Creates the types and items that the pointers below refer to, so it has to outlive their use.
  kernel::qStore store;
  kernel::qItem* project = nullptr;
  kernel::qType* activity = nullptr;
  std::size_t activities_property = 0;

  // Both divisors must be non-zero. With the defaults, activity 7 falls in phase 1 and crew 2 with
  // duration 1, and the pairs of phase and crew repeat after 15 activities. A count of 0 gives a
  // project without activities.
  explicit Project(int count, int phases = 3, int crews = 5) {
    using kernel::Property_kind;
    using kernel::Property_value;
    activity = store.resources().add_type(200, "Activity", "", 0);
    activity->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    activity->add_property({"Phase", Property_kind::string, Property_value(std::string()), ""});
    activity->add_property({"Crew", Property_kind::string, Property_value(std::string()), ""});
    activity->add_property({"Duration", Property_kind::number, Property_value(0.0), ""});
    // The loop below never writes this one, so a test that edits it starts from 0.
    activity->add_property({"Done", Property_kind::i32, Property_value(std::int32_t{0}), ""});
    kernel::qType* proj = store.resources().add_type(220, "Project", "", 0);
    proj->add_property({"Activities", Property_kind::collection, Property_value(kernel::q_elements{}), "Activity"});
    project = store.create_item(*proj, "P");
    // Kept because collection_insert takes the property by its index, not by its name.
    activities_property = static_cast<std::size_t>(proj->get_property_index("Activities"));
    std::vector<kernel::Item_id> ids;
    ids.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      kernel::qItem* a = store.create_item(*activity);
      store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
      store.set_property(*a, "Phase", Property_value("Phase " + std::to_string(i % phases)));
      store.set_property(*a, "Crew", Property_value("Crew " + std::to_string(i % crews)));
      store.set_property(*a, "Duration", Property_value(static_cast<double>(i % 7 + 1)));
      ids.push_back(a->GetId());
    }
    // One insert for all ids, in the order they were created.
    store.collection_insert(*project, activities_property, 0, ids);
  }
};

// Name, duration (summed per group) and done columns over phase and crew.
inline const char* presentation_text() {
  // The first number of each expr is the level: 0 for a phase, 1 for a crew, 2 for an activity.
  // Done has an expression at level 2 only, so group rows show no value there. The property and
  // type names must match those Project adds.
  return R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "=group"
expr 2 1 "self.Name"
column TEXT "Duration" 1500
expr 0 1 "=acc 0"
expr 1 1 "=acc 0"
expr 2 1 "self.Duration"
column TEXT "Done" 1000
expr 2 1 "self.Done"
collect Activity Activities
group "Phase"
group "Crew"
sum "Duration"
)";
}

struct Recording_view : iSpreadsheet_view {
  // Grows over all calls in the order of arrival; a test interested in one edit has to clear it
  // first. The commands are only recorded and do not change cells.
  std::vector<Update_command> commands;
  // Keyed by column, then row.
  std::map<std::pair<int, int>, std::string> cells;
  int height = 450 * 12;
  void apply_update_commands(const std::vector<Update_command>& c) override {
    commands.insert(commands.end(), c.begin(), c.end());
  }
  void set_data_cell_value(int column, int row, const std::string& value) override { cells[{column, row}] = value; }
  // Removing 3 rows at row 2 keeps row 1, drops rows 2 to 4 and turns row 5 into row 2.
  void remove_data_rows_at(int row, int count) override {
    // the rows below move up
    std::map<std::pair<int, int>, std::string> moved;
    // Builds a second map because the keys of a map cannot be changed in place. Cells in the
    // removed range meet neither condition and are left behind.
    for (const auto& [at, value] : cells) {
      if (at.second < row) moved[at] = value;
      if (at.second >= row + count) moved[{at.first, at.second - count}] = value;
    }
    cells = std::move(moved);
  }
  int view_height() const override { return height; }
};

// The table the presenter talks to: the host's actions and the containers.
struct Table_stub : iPresenter_table, kernel::Clipboard_paste_destination {
  Item_actions actions;
  // Set to false to play a host that offers no actions: the getter then returns null. has_stack
  // does the same for the containers.
  bool has_actions = true;
  kernel::qItem* owner = nullptr;
  kernel::Containers_stack stack;
  bool has_stack = true;
  // Not owned, and null until a test sets it; paste requests are answered with 1 until then, with
  // info left untouched.
  Data_set_spreadsheet_presenter_with_sensors* presenter = nullptr;
  int refreshes = 0;
  kernel::qItem* get_owner_item() const override { return owner; }
  const Item_actions* get_item_actions() const override { return has_actions ? &actions : nullptr; }
  const kernel::Containers_stack* containers_stack() const override { return has_stack ? &stack : nullptr; }
  // The stub is its own paste destination, so a request made through it ends in the presenter's
  // selection.
  kernel::Clipboard_paste_destination* as_paste_destination() override { return this; }
  // Returns the number of calls so far, 1 for the first.
  int refresh_columns() override { return ++refreshes; }
  int get_paste_destination(std::uint32_t request, kernel::Paste_destination_info& info) override {
    return presenter ? presenter->get_selected_paste_destination(request, info) : 1;
  }
};

}  // namespace activity_sheet
