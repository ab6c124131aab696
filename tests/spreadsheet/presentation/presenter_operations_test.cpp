// The presenter's operations over a project of a few hundred activities in
// three levels: keys, clicks, expansion, typed values, items made and
// deleted, clipboard, scrolling, extents, sorting and printing. After every
// step the window must show consecutive entries of the index covering the
// data area, its ordinals and current row must agree with the index, and
// the data set must agree with its tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "spreadsheet/presentation/user_input_assignment.h"
#include "support/activity_sheet.h"

using namespace kernel;
using namespace activity_sheet;
namespace cw = command_word;

namespace {

class Operations : public ::testing::Test {
protected:
  explicit Operations(int count = 300) : m_count(count) {}

  void SetUp() override {
    project = std::make_unique<Project>(m_count);
    store = &project->store;
    thread = kernel_test::serve_on_this_thread(server, *store);
    std::string error;
    ASSERT_TRUE(library.add_stored("ops", presentation_text(), error)) << error;
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    script = std::make_unique<Basic_presenter_script>(*basic, &server);
    selection = std::make_unique<iSelection_set>(*store);
    server.add_change_listener(&sensors);
    open();
  }
  void TearDown() override {
    presenter.reset();
    if (contract && contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    server.remove_change_listener(&sensors);
    kernel_test::stop_serving(server);
  }
  void open() {
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = "ops";
    contract->root = qItem_ptr(project->project);
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    ASSERT_NE(resolver.get_data_set(), nullptr);
    server.add_change_listener(&contract->data_set->change_listener());
    contract->data_set->collect_data();
    presenter =
        std::make_unique<Data_set_spreadsheet_presenter_with_sensors>(view, sensors, evaluator, selection.get());
    presenter->set_script(script.get());
    presenter->set_selection_container(presenter.get());
    presenter->sheet().set_table_interface(&table);
    presenter->sheet().selection_flags = selection_flag::additive_allowed;
    presenter->sheet().options = sheet_option::multiselection;
    table.presenter = presenter.get();
    table.owner = project->project;
    presenter->set_contract(resolver);
    presenter->refresh();
    presenter->set_current_row(0);  // as the first click of the window does
    expect_ok();
  }

  iData_set& set() { return *contract->data_set; }
  Index_set& index() { return set().get_active_set(); }
  // The text a row shows in the name column.
  std::string name(int row) { return row < presenter->visible_rows() ? presenter->row(row).values.at(0) : "?"; }
  std::string current_name() {
    const Tree_data_item* t = presenter->sheet().get_selected_index_entry().item();
    if (!t) return "";
    if (t->is_group_entry()) {
      const Group_record* g = set().group(*t);
      return g ? "[" + g->value + "]" : "[?]";
    }
    return t->item ? t->item->get_property_str("Name") : "?";
  }
  int current_window_row() const { return presenter->layout().current_row; }
  qItem* activity(int n) {
    qCollection* c = project->project->get_collection("Activities");
    for (int i = 0; i < c->GetItemsNo(); ++i)
      if (c->GetItemAtPos(i)->get_property_str("Name") == "Activity " + std::to_string(n)) return c->GetItemAtPos(i);
    return nullptr;
  }
  void key(std::uint32_t command, std::uint32_t modifiers = 0) {
    presenter->run_navigation_command(cw::make(command, modifiers));
    expect_ok();
  }
  void expect_ok() {
    std::string why;
    EXPECT_TRUE(presenter->check(&why)) << why;
    EXPECT_TRUE(set().check(&why)) << why;
    // the data cells hold what the rows show
    for (int r = 0; r < presenter->visible_rows(); ++r)
      EXPECT_EQ(view.cells[std::make_pair(1, r + 1)], presenter->row(r).values.at(0)) << "row " << r;
  }
  template <class F>
  void edit(F f) {
    kernel_test::commit_edit(*thread, f);
  }

  int m_count;
  std::unique_ptr<Project> project;
  qStore* store = nullptr;
  Store_server server;
  qThread* thread = nullptr;
  Presentation_library library;
  Property_path_evaluator evaluator;
  Property_cell_sensors sensors{evaluator};
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<Basic_presenter_script> script;
  std::unique_ptr<iSelection_set> selection;
  Recording_view view;
  Table_stub table;
  Contract_ptr contract;
  std::unique_ptr<Data_set_spreadsheet_presenter_with_sensors> presenter;
};

// --- keyboard navigation ---

TEST_F(Operations, KeySequencesLeaveTheirCurrentRowAndWindow) {
  struct Step {
    std::uint32_t command;
    std::uint32_t modifiers;
    const char* current;  // the current row's text after the step
    long top;             // the first row's position after it, -1: any
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"down two rows", {{cw::row_down, 0, "[Crew 0]", 0}, {cw::row_down, 0, "Activity 0", 0}}},
      {"up at the start stays", {{cw::row_up, 0, "[Phase 0]", 0}}},
      {"down past the window scrolls one row",
       {{cw::row_down, 0, "[Crew 0]", 0},
        {cw::row_down, 0, "Activity 0", 0},
        {cw::row_down, 0, "Activity 15", 0},
        {cw::row_down, 0, "Activity 30", 0},
        {cw::row_down, 0, "Activity 45", 0},
        {cw::row_down, 0, "Activity 60", 0},
        {cw::row_down, 0, "Activity 75", 0},
        {cw::row_down, 0, "Activity 90", 0},
        {cw::row_down, 0, "Activity 105", 0},
        {cw::row_down, 0, "Activity 120", 0},
        {cw::row_down, 0, "Activity 135", 0},
        {cw::row_down, 0, "Activity 150", 1},
        {cw::row_up, 0, "Activity 135", 1}}},
      {"last row and back to the first",
       {{cw::last_row, cw::ctrl, "Activity 299", -1}, {cw::first_row, cw::ctrl, "[Phase 0]", 0}}},
      {"parent row of an activity",
       {{cw::row_down, 0, "[Crew 0]", 0},
        {cw::row_down, 0, "Activity 0", 0},
        {cw::parent_row, 0, "[Crew 0]", 0},
        {cw::parent_row, 0, "[Phase 0]", 0}}},
      {"page down keeps the window row, page up comes back",
       {{cw::row_down, 0, "[Crew 0]", 0}, {cw::page_down, 0, "Activity 165", -1}, {cw::page_up, 0, "[Crew 0]", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presenter->set_current_row(0);
    presenter->scroll_to(0);
    ASSERT_EQ(current_name(), "[Phase 0]");
    for (const Step& s : c.steps) {
      key(s.command, s.modifiers);
      EXPECT_EQ(current_name(), s.current);
      if (s.top >= 0) {
        EXPECT_EQ(presenter->top_row(), s.top);
      }
      EXPECT_GE(current_window_row(), 0);
    }
  }
}

TEST_F(Operations, PageDownAtTheEndSelectsTheLastRowAlignedWithTheBottom) {
  key(cw::last_row, cw::ctrl);
  const long last = index().count() - 1;
  EXPECT_EQ(presenter->current_row(), last);
  EXPECT_EQ(current_window_row(), presenter->visible_rows() - 1);
  EXPECT_EQ(presenter->layout().hidden_rows_extent, 0);
  key(cw::page_down);
  EXPECT_EQ(presenter->current_row(), last);
  key(cw::row_down);  // the last row of the data: nothing moves
  EXPECT_EQ(presenter->current_row(), last);
}

TEST_F(Operations, ShiftExtendsTheSelectionOnlyWhenSeveralRowsAreAllowed) {
  presenter->sheet().selection_mode = selection_mode::several;
  key(cw::row_down);
  key(cw::row_down);
  ASSERT_EQ(current_name(), "Activity 0");
  key(cw::row_down, cw::shift);
  key(cw::row_down, cw::shift);
  EXPECT_EQ(current_name(), "Activity 30");
  EXPECT_EQ(selection->count(), 3u);
  EXPECT_TRUE(presenter->is_in_multiple_selection(current_window_row()));
  // without the option a Shift move moves the selection
  presenter->sheet().options = 0;
  key(cw::row_down, cw::shift);
  EXPECT_EQ(selection->count(), 1u);
  EXPECT_FALSE(presenter->is_in_multiple_selection(current_window_row()));
}

TEST_F(Operations, SelectAllMarksEveryRowAndKeepsTheCurrentRow) {
  key(cw::row_down);
  key(cw::select_all, cw::ctrl);
  EXPECT_EQ(selection->count(), static_cast<std::size_t>(m_count));
  EXPECT_EQ(current_name(), "[Crew 0]");
  EXPECT_TRUE(presenter->is_row_selected(index().count() - 1));
  presenter->sheet().options = 0;
  presenter->clear_selection(true);
  presenter->set_current_row(2);
  key(cw::select_all, cw::ctrl);  // not allowed: nothing
  EXPECT_EQ(selection->count(), 1u);
}

TEST_F(Operations, ACommandWithoutASelectedEntryChangesNothing) {
  presenter->clear_current_row(false);
  const auto before = view.cells;
  key(cw::row_down);
  key(cw::page_down);
  EXPECT_EQ(current_name(), "");
  EXPECT_EQ(presenter->top_row(), 0);
}

TEST_F(Operations, ColumnsMoveAndScrollIntoView) {
  key(cw::row_down);
  struct Step {
    std::uint32_t command;
    int column;
  } steps[] = {{cw::next_column, 1},  {cw::next_column, 2}, {cw::next_column, 2},
               {cw::first_column, 0}, {cw::last_column, 2}, {cw::previous_column, 1}};
  for (const Step& s : steps) {
    key(s.command);
    EXPECT_EQ(presenter->layout().current_column, s.column) << s.command;
  }
}

// --- clicks ---

TEST_F(Operations, ClicksSetTheCurrentCellAndBuildRanges) {
  presenter->focus_cell(1, 3, false);
  EXPECT_EQ(current_window_row(), 3);
  EXPECT_EQ(presenter->layout().current_column, 1);
  EXPECT_EQ(selection->count(), 1u);
  // a click below the last row acts on the last row
  presenter->focus_cell(0, 999, false);
  EXPECT_EQ(current_window_row(), presenter->visible_rows() - 1);
  expect_ok();
  presenter->focus_cell(0, 2, false);
  presenter->select_range_to_row(0, 5);
  expect_ok();
  EXPECT_EQ(selection->count(), 4u);  // rows 2 to 5, all activities
  for (int r = 2; r <= 5; ++r) EXPECT_TRUE(presenter->row(r).cursor.item()->flags & tree_flags::selected) << r;
  // a new range replaces it
  presenter->select_range_to_row(0, 3);
  EXPECT_EQ(selection->count(), 2u);
  EXPECT_FALSE(presenter->row(5).cursor.item()->flags & tree_flags::selected);
  // the origin is selected last, and is the focus
  presenter->focus_cell(0, 2, false);
  presenter->add_range_to_selection(2, 4);
  EXPECT_EQ(current_window_row(), 2);
  EXPECT_TRUE(presenter->layout().column_range_marked);
  EXPECT_EQ(presenter->layout().marked_last_column, 2);
}

TEST_F(Operations, AGroupRowHasNoItemAndIsDisabled) {
  presenter->focus_cell(0, 0, false);
  EXPECT_EQ(current_name(), "[Phase 0]");
  EXPECT_EQ(selection->count(), 0u);
  EXPECT_EQ(presenter->get_cell_state(0, 0), 1);
  EXPECT_FALSE(presenter->is_cell_enabled(0, 0));
  EXPECT_EQ(presenter->get_cell_state(0, 2), 0);
  EXPECT_EQ(presenter->get_cell_state(0, 9999), 2);
  presenter->set_cell_state_override(2);
  EXPECT_EQ(presenter->get_cell_state(0, 2), 2);
}

// --- tree expansion ---

TEST_F(Operations, CollapseAndExpandByKeyAndByExpander) {
  key(cw::row_down);  // [Crew 0] of phase 0
  ASSERT_EQ(current_name(), "[Crew 0]");
  const long rows = index().count();
  presenter->on_collapse_command(cw::make(cw::collapse_current));
  expect_ok();
  EXPECT_EQ(index().count(), rows - 20);
  EXPECT_EQ(name(2), "Crew 1");  // the next group follows at once
  EXPECT_EQ(current_name(), "[Crew 0]");
  Command_record record;
  record.row = 1;
  presenter->on_expand_command(cw::make(cw::expand_row), &record);
  expect_ok();
  EXPECT_EQ(index().count(), rows);
  EXPECT_EQ(name(2), "Activity 0");
  // collapsing an ancestor of the current row moves the current row to it
  key(cw::row_down);
  ASSERT_EQ(current_name(), "Activity 0");
  record.row = 0;
  presenter->on_collapse_command(cw::make(cw::collapse_row), &record);
  expect_ok();
  EXPECT_EQ(current_name(), "[Phase 0]");
  EXPECT_EQ(name(1), "Phase 1");
}

TEST_F(Operations, WholeTreeExpansionAndLevels) {
  struct Prompt : iLevel_prompt {
    bool ok = true;
    std::string text;
    bool ask_level(std::string& out) override {
      out = text;
      return ok;
    }
  } prompt;
  presenter->set_level_prompt(&prompt);
  const long all = index().count();
  ASSERT_TRUE(presenter->collapse_all());
  expect_ok();
  EXPECT_EQ(index().count(), 3);
  ASSERT_TRUE(presenter->expand_all());
  expect_ok();
  EXPECT_EQ(index().count(), all);
  struct Case {
    const char* text;
    bool ok;
    int answer;
    long rows;
  } cases[] = {{"1", true, 1, 3},  {"2", true, 1, 3 + 15}, {"3", true, 1, all}, {"", true, 1, 3},
               {"x2", true, 1, 3}, {" 2z", true, 1, 18},   {"1", false, 0, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    prompt.text = c.text;
    prompt.ok = c.ok;
    EXPECT_EQ(presenter->expand_to_level(), c.answer);
    expect_ok();
    EXPECT_EQ(index().count(), c.rows);
  }
  // the collapsed state is the presentation's
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  ASSERT_NE(resolver.get_expand_lookup(), nullptr);
  EXPECT_EQ(resolver.get_expand_lookup()->collapsed.size(), 15u);
}

TEST_F(Operations, SelectedSubtreesExpandAndCollapse) {
  key(cw::row_down);
  key(cw::row_down);  // Activity 0 in Phase 0 / Crew 0
  EXPECT_TRUE(presenter->collapse_selected());
  expect_ok();
  EXPECT_EQ(index().count(), m_count + 18 - 20);
  EXPECT_TRUE(presenter->expand_selected());
  EXPECT_EQ(index().count(), m_count + 18);
  presenter->set_selection_set(nullptr);
  EXPECT_FALSE(presenter->collapse_selected());
  EXPECT_EQ(index().count(), m_count + 18);
}

// --- typed values and check boxes: one transaction each ---

TEST_F(Operations, ATypedValueIsStoredAndUndoneAsOneTransaction) {
  key(cw::row_down);
  key(cw::row_down);
  qItem* a0 = activity(0);
  ASSERT_EQ(current_name(), "Activity 0");
  const int row = current_window_row();
  presenter->apply_cell_value(1, row, variant(12.5));
  expect_ok();
  EXPECT_EQ(a0->get_property_num("Duration"), 12.5);
  EXPECT_EQ(presenter->row(row).values[1], "12.5");
  // the crew's sum follows
  double sum = 0;
  ASSERT_TRUE(set().get_accumulated_value(*presenter->row(1).cursor.item(), 0, sum));
  std::ostringstream text;
  text << sum;
  EXPECT_EQ(presenter->row(1).values[1], text.str());
  ASSERT_EQ(thread->store_state->undo_count(), 1u);
  thread->undo();
  expect_ok();
  EXPECT_EQ(a0->get_property_num("Duration"), 1.0);
  EXPECT_EQ(presenter->row(row).values[1], "1");
  thread->redo();
  EXPECT_EQ(a0->get_property_num("Duration"), 12.5);
  EXPECT_EQ(current_name(), "Activity 0");
}

TEST_F(Operations, AFailedStatementChangesNothing) {
  Presentation_header* h = library.get_presentation(Presentation_signature_string("ops"));
  auto* preset = h->find_as<Column_preset_definition>(component_kind::columns_preset);
  // a destination that fails part-way: the first assignment must not stay
  preset->columns[1].expressions[{2, column_expr::destination}] = "self.Done = 7: self.NoSuchThing = UserInput";
  key(cw::row_down);
  key(cw::row_down);
  const int row = current_window_row();
  const std::size_t undos = thread->store_state->undo_count();
  presenter->apply_cell_value(1, row, variant(3.0));
  expect_ok();
  EXPECT_EQ(activity(0)->get_property_i32("Done"), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  EXPECT_FALSE(presenter->last_error().empty());
  EXPECT_EQ(presenter->row(row).values[1], "1");  // the sensor's value, not the typed one
}

TEST_F(Operations, CheckBoxesToggleThroughTheirStatement) {
  key(cw::row_down);
  key(cw::row_down);
  const int row = current_window_row();
  qItem* a0 = activity(0);
  presenter->apply_user_input(2, row);
  EXPECT_EQ(a0->get_property_i32("Done"), 1);
  presenter->apply_user_input(2, row);
  EXPECT_EQ(a0->get_property_i32("Done"), 0);
  expect_ok();
  presenter->apply_user_input(2, 0);  // a group row: nothing
  EXPECT_EQ(thread->store_state->undo_count(), 2u);
}

TEST(User_input_assignment, CompletesStatementsThatDoNotNameUserInput) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {{"self.Name", "self.Name = UserInput"},
               {"self.Name = userinput", "self.Name = userinput"},
               {"self.SetName(UserInput)", "self.SetName(UserInput)"},
               {"self.Touch()", "self.Touch()"},
               {"", ""},
               {"self.UserInputs", "self.UserInputs = UserInput"}};
  for (const Case& c : cases) EXPECT_EQ(complete_user_input_assignment(c.text), c.want) << c.text;
}

// --- items made and deleted ---

TEST_F(Operations, F3MakesAnItemAfterTheCurrentRowAndUndoTakesItBack) {
  key(cw::row_down);
  key(cw::row_down);  // Activity 0 in Phase 0 / Crew 0
  const int before_rows = static_cast<int>(index().count());
  const int row = current_window_row();
  presenter->on_insert_key(cw::make(cw::new_item));
  expect_ok();
  ASSERT_EQ(index().count(), before_rows + 1);
  EXPECT_EQ(current_window_row(), row + 1);
  const Tree_data_item* created = presenter->sheet().get_selected_index_entry().item();
  ASSERT_NE(created, nullptr);
  ASSERT_NE(created->item, nullptr);
  // in the anchor's group, right after it
  EXPECT_EQ(created->item->get_property_str("Phase"), "Phase 0");
  EXPECT_EQ(created->item->get_property_str("Crew"), "Crew 0");
  EXPECT_EQ(name(row), "Activity 0");
  EXPECT_EQ(thread->store_state->undo_count(), 1u);
  thread->undo();
  expect_ok();
  EXPECT_EQ(index().count(), before_rows);
  thread->redo();
  expect_ok();
  EXPECT_EQ(index().count(), before_rows + 1);
}

TEST_F(Operations, F3InAnEmptySheetMakesTheFirstItem) {
  edit([&] { store->collection_remove(*project->project, project->activities_property, 0, m_count); });
  expect_ok();
  ASSERT_EQ(index().count(), 0);
  presenter->on_insert_key(cw::make(cw::new_item));
  expect_ok();
  EXPECT_EQ(index().count(), 3);  // the none groups and the item
  EXPECT_EQ(current_window_row(), 2);
}

TEST_F(Operations, DeleteTakesTheRowOutAndUndoBringsBackRowSelectionAndCurrentCell) {
  key(cw::row_down);
  key(cw::row_down);
  key(cw::row_down);  // Activity 15
  ASSERT_EQ(current_name(), "Activity 15");
  const int row = current_window_row();
  const long rows = index().count();
  presenter->on_delete_key(cw::make(cw::delete_item));
  expect_ok();
  EXPECT_EQ(index().count(), rows - 1);
  EXPECT_EQ(current_window_row(), row);  // the row at its place is current
  EXPECT_EQ(current_name(), "Activity 30");
  thread->undo();
  expect_ok();
  EXPECT_EQ(index().count(), rows);
  EXPECT_EQ(current_name(), "Activity 15");
  EXPECT_EQ(current_window_row(), row);
  EXPECT_TRUE(selection->is_selected(*activity(15)));
  EXPECT_TRUE(presenter->row(row).cursor.item()->flags & tree_flags::selected);
}

TEST_F(Operations, GuardsKeepItemsOfReadOnlyAndComboSheets) {
  key(cw::row_down);
  key(cw::row_down);
  const long rows = index().count();
  const auto tried = [&](const char* what) {
    SCOPED_TRACE(what);
    presenter->on_delete_key(cw::make(cw::delete_item));
    EXPECT_FALSE(presenter->on_char('.'));
    presenter->on_insert_key(cw::make(cw::new_item));
    EXPECT_FALSE(presenter->on_char('r'));
    EXPECT_EQ(index().count(), rows);
    expect_ok();
  };
  contract->cell_state_override = 1;
  tried("cell state override");
  contract->cell_state_override = -1;
  contract->set_combo_options(true);
  tried("combo host");
  contract->set_combo_options(false);
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  resolver.get_settings()->delete_disabled = true;
  resolver.get_settings()->f3_disabled = true;
  tried("disabled");
  // "." takes the Delete key's way: with the guards off it deletes
  resolver.get_settings()->delete_disabled = false;
  EXPECT_FALSE(presenter->on_char('.'));
  EXPECT_EQ(index().count(), rows - 1);
}

TEST_F(Operations, DeleteOutsideTheWindowDoesNothing) {
  key(cw::row_down);
  key(cw::row_down);
  presenter->scroll_rows(0, 450 * 40);
  ASSERT_LT(current_window_row(), 0);
  const long rows = index().count();
  presenter->on_delete_key(cw::make(cw::delete_item));
  EXPECT_EQ(index().count(), rows);
}

TEST_F(Operations, SubItemsComeFromTheHostsExpression) {
  table.actions.new_sub_item = "self.Activities.AddNew()";
  key(cw::row_down);  // [Crew 0]
  const long rows = index().count();
  const int row = current_window_row();
  presenter->on_insert_key(cw::make(cw::new_sub_item));
  expect_ok();
  ASSERT_EQ(index().count(), rows + 1);
  EXPECT_EQ(current_window_row(), row + 1);
  const Tree_data_item* created = presenter->sheet().get_selected_index_entry().item();
  ASSERT_TRUE(created && created->item);
  EXPECT_EQ(created->item->get_property_str("Crew"), "Crew 0");
  table.actions.new_sub_item.clear();
  presenter->on_insert_key(cw::make(cw::new_sub_item));
  EXPECT_EQ(index().count(), rows + 1);
}

}  // namespace
