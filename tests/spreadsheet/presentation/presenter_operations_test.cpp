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

#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/presenter_sheet_rows.h"
#include "spreadsheet/presentation/user_input_assignment.h"
#include "spreadsheet/sheet/update_commands.h"
#include "support/activity_sheet.h"
#include "support/sheet_fixture.h"

using namespace kernel;
using namespace activity_sheet;
namespace cw = command_word;

namespace {

// Serves a store on the test's own thread and keeps one presenter open over it, so a committed
// edit can be checked against the rows right after. With the default 300 activities the expanded
// index has 3 phase rows, 15 crew rows and 20 activities in a crew, 318 rows in all. Rows 0 and 1
// are Phase 0 and its Crew 0, and row 2 + k is Activity 15 * k up to Activity 285. The numbers
// expected below rest on this layout and on a window of 12 rows of 450 units.
class Operations : public ::testing::Test {
protected:
  explicit Operations(int count = 300) : m_count(count) {}

  // Builds from the inside out: the script needs the Basic evaluator, the evaluator and the
  // selection need the store, and open() needs all of them. A failed ASSERT leaves only this
  // method; the framework then skips the test body but still calls TearDown, which therefore has
  // to cope with a half-built fixture.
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
  // The presenter goes first because it was given the view, the sensors, the evaluator and a raw
  // pointer to the selection. The data set's listener is taken off while the contract still keeps
  // the data set alive. The contract is null when SetUp stopped before open(), hence the test for
  // it.
  void TearDown() override {
    presenter.reset();
    if (contract && contract->data_set) server.remove_change_listener(&contract->data_set->change_listener());
    server.remove_change_listener(&sensors);
    kernel_test::stop_serving(server);
  }
  // Makes a new contract, data set and presenter over the project as it stands. It does not take
  // down what an earlier call built, so a test that wants a second opening goes through reopen().
  // The table, the options and the selection container are in place before the contract is bound
  // and the first refresh fills the window.
  void open() {
    contract = Contract_ptr(new Presentation_contract);
    contract->presentation_name = "ops";
    contract->root = qItem_ptr(project->project);
    contract->set_build_none_row(none_row);
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    // The ids go into the resolver's filter before collect_data below, so that the first
    // collection already leaves the other activities out. With no ids the filter is not touched
    // and the sheet shows the whole project.
    if (!filter_ids.empty()) resolver.get_id_filter()->ids = filter_ids;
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
    // The stub points back at the presenter, so it has to be set again on every opening; after a
    // reopen the old pointer would name a destroyed presenter.
    table.presenter = presenter.get();
    table.owner = project->project;
    presenter->set_contract(resolver);
    presenter->refresh();
    presenter->set_current_row(0);  // as the first click of the window does
    expect_ok();
  }

  iData_set& set() { return *contract->data_set; }
  // Asked for again at every call instead of being kept, since collecting the data set makes a new
  // index.
  Index_set& index() { return set().get_active_set(); }
  // The text a row shows in the name column.
  std::string name(int row) { return row < presenter->visible_rows() ? presenter->row(row).values.at(0) : "?"; }
  // Tells the kinds of row apart by their text: a group's value stands in brackets, an activity
  // shows its bare name, "" means that there is no current entry, and "?" is an entry with neither
  // group nor item. name() above shows the same group without brackets, so "[Crew 0]" here is
  // "Crew 0" there.
  std::string current_name() {
    const Tree_data_item* t = presenter->sheet().get_selected_index_entry().item();
    if (!t) return "";
    if (t->is_group_entry()) {
      const Group_record* g = set().group(*t);
      return g ? "[" + g->value + "]" : "[?]";
    }
    return t->item ? t->item->get_property_str("Name") : "?";
  }
  // Counts from the top of the window and is negative once the current row is scrolled out of
  // view, while presenter->current_row() gives the position in the whole index. Tests that scroll
  // away from the current row check the sign first.
  int current_window_row() const { return presenter->layout().current_row; }
  // Searches by name and not by position, so it still finds an activity after rows were moved,
  // inserted or deleted. A deleted one gives nullptr, and where a pasted copy carries the same
  // name the first in the collection's order is returned. The pointer is fetched before an edit
  // that could change which one that is.
  qItem* activity(int n) {
    qCollection* c = project->project->get_collection("Activities");
    for (int i = 0; i < c->GetItemsNo(); ++i)
      if (c->GetItemAtPos(i)->get_property_str("Name") == "Activity " + std::to_string(n)) return c->GetItemAtPos(i);
    return nullptr;
  }
  // Every key press of the tests passes here and is followed by the full check, so a test that
  // only lists keys still verifies the window after each of them.
  void key(std::uint32_t command, std::uint32_t modifiers = 0) {
    presenter->run_navigation_command(cw::make(command, modifiers));
    expect_ok();
  }
  // The common check after a step: the presenter against its index, the data set against its tree,
  // then the painted name column against the rows. The last part catches a row that changed
  // without being drawn again. It uses EXPECT, so a test goes on after a mismatch and can show
  // what followed from it.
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
    // Whatever f does to the store is committed together, so one undo takes all of it back.
    kernel_test::commit_edit(*thread, f);
  }

  // Opens the presentation again (a list with its "<none>" row, the ids of
  // a filter).
  void reopen() {
    // The order matters: the old presenter is gone and the old data set no longer listens before
    // open() overwrites the contract, which is the fixture's only way to reach that data set.
    presenter.reset();
    server.remove_change_listener(&contract->data_set->change_listener());
    open();
  }

  // Read by open() alone. Setting it, or the ids below, has no effect until reopen() builds the
  // next contract.
  bool none_row = false;
  std::vector<Item_id> filter_ids;
  int m_count;
  // Declared before everything that points into it, since members are destroyed in reverse order:
  // the presenter at the end of the list goes first, the project with its store after all its
  // users. A new member belongs behind whatever it refers to.
  std::unique_ptr<Project> project;
  qStore* store = nullptr;
  Store_server server;
  // Not owned: it is what serving the store on this thread returned. Its store state holds the
  // undo count that the tests read to see how many transactions an operation made.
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
  // One key and what must be true after it. The position of the first row is compared only where
  // it is zero or more, so -1 leaves it open in steps where the current row's text is the point.
  struct Step {
    std::uint32_t command;
    std::uint32_t modifiers;
    const char* current;  // the current row's text after the step
    long top;             // the first row's position after it, -1: any
  };
  // In the long case Activity 135 is row 11, the last of the 12 that fit, so top stays 0; Activity
  // 150 is row 12 and pushes top to 1, and going up again to row 11 needs no scroll, so top stays
  // 1. Page down moves by a window: from row 1 to row 13, which is Activity 165.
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
    // Puts the current row and the scroll position back, because the cases share one presenter and
    // the last one may have left either anywhere.
    presenter->set_current_row(0);
    presenter->scroll_to(0);
    ASSERT_EQ(current_name(), "[Phase 0]");
    for (const Step& s : c.steps) {
      key(s.command, s.modifiers);
      EXPECT_EQ(current_name(), s.current);
      if (s.top >= 0) {
        EXPECT_EQ(presenter->top_row(), s.top);
      }
      // Wherever a key takes the current row, the window has to follow it, so its window row
      // cannot be negative here.
      EXPECT_GE(current_window_row(), 0);
    }
  }
}

// The last of 318 rows is 317. Going there fills the window from the bottom, so the row is the
// window's last one and no part of a row is cut off, which the hidden extent of 0 shows. From
// there neither page down nor row down may move the current row.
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

// Two settings work together: the selection mode set here and the multiselection option set by
// open(). Two plain moves reach Activity 0, two Shift moves add Activity 15 and 30, so three items
// are selected. With the option gone the same Shift move replaces them by the one new row.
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

// The selection counts items and not rows: all 318 rows are covered but the 18 group rows have no
// item, so 300 are selected. The last index row is asked for as well, since it lies far below the
// window and its mark cannot come from painting. The current row, a group here, stays where it
// was.
TEST_F(Operations, SelectAllMarksEveryRowAndKeepsTheCurrentRow) {
  key(cw::row_down);
  key(cw::select_all, cw::ctrl);
  EXPECT_EQ(selection->count(), static_cast<std::size_t>(m_count));
  EXPECT_EQ(current_name(), "[Crew 0]");
  EXPECT_TRUE(presenter->is_row_selected(index().count() - 1));
  presenter->sheet().options = 0;
  presenter->clear_selection(true);
  // Selects Activity 0 alone, so the count of 1 further down shows that the refused command
  // neither added to nor emptied the selection.
  presenter->set_current_row(2);
  key(cw::select_all, cw::ctrl);  // not allowed: nothing
  EXPECT_EQ(selection->count(), 1u);
}

// With the current row cleared there is no place to start from, so moving commands have to leave
// the window at its top and must not pick a row of their own.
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
  // The sheet has columns 0 to 2. From column 0 the steps give 1, 2 and again 2, because the third
  // move meets the last column and stays; then first, last and previous give 0, 2 and 1.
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
  // Cells are given as column, then window row. An ordinary click selects the row's item alone,
  // whatever was selected before.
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
  // The click on row 2 stays the fixed end of the range. Extending to row 5 selects Activity 0,
  // 15, 30 and 45; extending to row 3 afterwards starts again from row 2 and leaves two, so rows 4
  // and 5 have to lose their marks.
  EXPECT_EQ(selection->count(), 4u);  // rows 2 to 5, all activities
  // The selection is recorded twice, as items in the selection set and as a flag on the tree entry
  // that the row is drawn from. The count above checks the one, this the other.
  for (int r = 2; r <= 5; ++r) EXPECT_TRUE(presenter->row(r).cursor.item()->flags & tree_flags::selected) << r;
  // a new range replaces it
  presenter->select_range_to_row(0, 3);
  EXPECT_EQ(selection->count(), 2u);
  EXPECT_FALSE(presenter->row(5).cursor.item()->flags & tree_flags::selected);
  // the origin is selected last, and is the focus
  presenter->focus_cell(0, 2, false);
  // From the click in column 0 and row 2 to column 2 and row 4. Besides the rows it marks the
  // columns crossed, up to column 2, and the current row goes back to row 2, where the range
  // began, instead of ending at row 4.
  presenter->add_range_to_selection(2, 4);
  EXPECT_EQ(current_window_row(), 2);
  EXPECT_TRUE(presenter->layout().column_range_marked);
  EXPECT_EQ(presenter->layout().marked_last_column, 2);
}

// The cell states seen here are 0 for an item row, 1 for a group row, which counts as not enabled,
// and 2 for a row number beyond the window. The override replaces the state worked out from the
// row, so the item row that gave 0 then gives 2.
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
  // The 20 activities of the crew leave the index but its own row stays: 318 - 20 = 298. The
  // current row is the group itself and therefore does not move.
  EXPECT_EQ(index().count(), rows - 20);
  EXPECT_EQ(name(2), "Crew 1");  // the next group follows at once
  EXPECT_EQ(current_name(), "[Crew 0]");
  // collapse_current works on the current row; collapse_row and expand_row take the window row
  // from this record, so they can act on a row that is not current.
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
  // The current activity lost its row when its phase was closed, and the nearest entry still shown
  // above it is the phase. Phase 1 moves up to the row right below.
  EXPECT_EQ(current_name(), "[Phase 0]");
  EXPECT_EQ(name(1), "Phase 1");
}

TEST_F(Operations, WholeTreeExpansionAndLevels) {
  // Stands in for the dialog that asks for a level: it hands out the prepared text, and ok = false
  // plays the user cancelling.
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
  // Level 1 shows the 3 phases, level 2 adds 15 crews to make 18 rows, and level 3 everything.
  // Text without a leading number gives the same 3 rows as level 1; " 2z" is read as 2. The
  // cancelled case answers 0 and must find the 18 rows of the case before it, so the order of
  // these two matters.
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
  // What remains from level 2 is 15 closed crews under 3 open phases, and only the closed entries
  // are kept in the lookup.
  EXPECT_EQ(resolver.get_expand_lookup()->collapsed.size(), 15u);
}

// The selected entry is an activity with nothing below it, so what closes is the crew it belongs
// to: 318 rows less 20. Opening the selected one brings them back. Without a selection set there
// is nothing to work on, and the call answers false and leaves the rows alone.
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
  // The value goes through the column's Basic statement into the store, and the store's change
  // comes back to the row. Reading the property and then the row's text covers both directions.
  presenter->apply_cell_value(1, row, variant(12.5));
  expect_ok();
  EXPECT_EQ(a0->get_property_num("Duration"), 12.5);
  EXPECT_EQ(presenter->row(row).values[1], "12.5");
  // the crew's sum follows
  double sum = 0;
  // Row 1 is the crew's own row. The expected text is made from the data set's sum and not written
  // as a constant, so the check is that the painted sum was renewed when one of its activities
  // changed.
  ASSERT_TRUE(set().get_accumulated_value(*presenter->row(1).cursor.item(), 0, sum));
  std::ostringstream text;
  text << sum;
  EXPECT_EQ(presenter->row(1).values[1], text.str());
  // The typed value has to be a single step, so that one undo restores the duration of 1 in the
  // store and in the row, and one redo sets it to 12.5 again without moving the current row.
  ASSERT_EQ(thread->store_state->undo_count(), 1u);
  thread->undo();
  expect_ok();
  EXPECT_EQ(a0->get_property_num("Duration"), 1.0);
  EXPECT_EQ(presenter->row(row).values[1], "1");
  thread->redo();
  EXPECT_EQ(a0->get_property_num("Duration"), 12.5);
  EXPECT_EQ(current_name(), "Activity 0");
}

// An edit is all or nothing. In the statement put in here the first assignment would set Done to 7
// before the second fails; Done must still be 0 afterwards, no undo step may be left, and the
// error text is kept for the caller. The typed 3 must not stay on the screen either: the row goes
// back to the stored 1.
TEST_F(Operations, AFailedStatementChangesNothing) {
  // The definition is changed in place inside the library. Each test has its own library, so the
  // altered statement does not reach other tests.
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

// The first input turns 0 into 1 and the second turns it back, each as its own transaction. The
// group row has no item to write to, so the undo count stays at 2.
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

// A bare path becomes an assignment of the typed value. Text that already has UserInput as a whole
// name, in any letter case, is left as it is, and so are a call and an empty text. "UserInputs" is
// a different name that only begins alike, so that path is completed.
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
  // Making the item, giving it the phase and crew of the row it was made from and placing it
  // behind that row form one transaction. The undo count of 1 further down shows this, and a
  // single undo takes out the row with all of it.
  presenter->on_insert_key(cw::make(cw::new_item));
  expect_ok();
  ASSERT_EQ(index().count(), before_rows + 1);
  // The new row becomes current, one below the row it was made from, and that row keeps its place.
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

// Without any row there is no neighbour to take a group from. The new item then lies under two
// group rows of its own, one for each grouping level, so the index has 3 rows and the item is at
// row 2.
TEST_F(Operations, F3InAnEmptySheetMakesTheFirstItem) {
  edit([&] { store->collection_remove(*project->project, project->activities_property, 0, m_count); });
  expect_ok();
  ASSERT_EQ(index().count(), 0);
  presenter->on_insert_key(cw::make(cw::new_item));
  expect_ok();
  EXPECT_EQ(index().count(), 3);  // the none groups and the item
  EXPECT_EQ(current_window_row(), 2);
}

// A list's "<none>" row shows after the first row; it is no item, so the
// item operations leave it and the store alone.
TEST_F(Operations, TheNoneRowOfAListIsShownAndNoItemOperationTouchesIt) {
  none_row = true;
  reopen();
  ASSERT_TRUE(presenter->collapse_all());
  expect_ok();
  // Three closed phases and the extra row. It stands second, so it is part of the index and takes
  // a position like other rows.
  ASSERT_EQ(index().count(), 4);
  EXPECT_EQ(name(0), "Phase 0");
  EXPECT_EQ(name(1), "<none>");
  EXPECT_EQ(name(2), "Phase 1");
  key(cw::row_down);
  const Tree_data_item* current = presenter->sheet().get_selected_index_entry().item();
  ASSERT_NE(current, nullptr);
  // An entry with a data row and no item is how the extra row is recognised. Code that takes an
  // entry's item has to expect null here, not only for groups.
  ASSERT_NE(set().data_row(*current), nullptr);
  EXPECT_EQ(selection->count(), 0u);  // it selects no item
  const int activities = project->project->get_collection("Activities")->GetItemsNo();
  presenter->on_delete_key(cw::make(cw::delete_item));
  EXPECT_FALSE(presenter->on_char('.'));
  expect_ok();
  EXPECT_EQ(project->project->get_collection("Activities")->GetItemsNo(), activities);
  EXPECT_EQ(index().count(), 4);
  // it stays through expanding and new rows
  ASSERT_TRUE(presenter->expand_all());
  expect_ok();
  set().collect_data();
  presenter->refresh();
  expect_ok();
  // Walks the whole index, since after expanding and collecting again a second copy could lie
  // outside the window. The total is 3 + 15 + 300 + 1 = 319.
  long none_rows = 0;
  Index_cursor c;
  for (bool more = index().first(c); more; more = c.step_next(c)) none_rows += set().data_row(*c.item()) ? 1 : 0;
  EXPECT_EQ(none_rows, 1);
  EXPECT_EQ(index().count(), 3 + 15 + m_count + 1);
}

// The presentation's id filter keeps the rows to the activities it names.
TEST_F(Operations, ThePresentationsIdFilterKeepsTheRowsToItsItems) {
  // The ids are read from the open project and take effect at the reopen. Only groups that still
  // hold an item get a row: two activities in two phases make six rows, and Phase 2 does not
  // appear at all.
  filter_ids = {activity(15)->GetId(), activity(1)->GetId()};
  reopen();
  std::vector<std::string> names;
  for (int r = 0; r < presenter->visible_rows(); ++r) names.push_back(name(r));
  EXPECT_EQ(names, (std::vector<std::string>{"Phase 0", "Crew 0", "Activity 15", "Phase 1", "Crew 1", "Activity 1"}));
}

// Activity 15 is in row 3. Deleting it moves Activity 30 up into that row, which becomes current,
// so the user stays at the same place on the screen. Undo has to bring back more than the item:
// the current row, the selected item and the flag on its new tree entry are checked one by one.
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

// Rows of several items deleted in one edit: across groups (the end of one
// crew and the start of the next, a whole crew) and the last rows of the
// data. The observers of the rows hear of it once; undo puts every row back
// at its place, and redo takes them out again.
TEST_F(Operations, RowsDeletedTogetherAcrossGroupsAndAtTheEndComeBackInTheirPlaces) {
  // Counts the notices to an index observer. One edit with many deleted rows is to cause a single
  // notice, and so is its undo, however many rows it touches.
  struct Counter : iIndex_observer {
    int told = 0;
    void on_index_changed(iData_set&, bool) override { ++told; }
  } counter;
  set().add_observer(&counter);
  // Uses the group's whole path, because crew names come again in other phases: Phase 0 and Phase
  // 1 both have a Crew 1. With the bare name, erasing one crew from the expected list would erase
  // its namesakes too. In this test the lambda hides the fixture's key().
  const auto key = [&](const Tree_data_item& t) {
    return t.is_group_entry() ? "[" + set().group_path(t) + "]" : t.item->get_property_str("Name");
  };
  const auto rows = [&] {
    std::vector<std::string> out;
    Index_cursor c;
    for (bool more = index().first(c); more; more = c.step_next(c)) out.push_back(key(*c.item()));
    return out;
  };
  const std::vector<std::string> before = rows();
  // each crew's entry and item rows, in row order
  struct Crew {
    std::string entry;
    std::vector<qItem*> items;
  };
  // Gathered by walking the index, in which a crew's entry comes before its items; an item row
  // therefore belongs to the last crew seen.
  std::vector<Crew> crews;
  Index_cursor c;
  for (bool more = index().first(c); more; more = c.step_next(c)) {
    const Tree_data_item* t = c.item();
    if (t->is_group_entry()) {
      if (t->level == 2) crews.push_back({key(*t), {}});
    } else if (!crews.empty()) {
      crews.back().items.push_back(t->item);
    }
  }
  ASSERT_GE(crews.size(), 4u);
  // In total 3 + 2 + 20 + 4 = 29 items. The expected list is the old one without their names and
  // without the entry of the emptied third crew. The first, second and last crews keep other
  // items, so their entries stay.
  std::vector<qItem*> doomed;
  const auto& first = crews[0].items;
  doomed.insert(doomed.end(), first.end() - 3, first.end());                          // the end of a crew
  doomed.insert(doomed.end(), crews[1].items.begin(), crews[1].items.begin() + 2);    // the start of the next
  doomed.insert(doomed.end(), crews[2].items.begin(), crews[2].items.end());          // a whole crew
  doomed.insert(doomed.end(), crews.back().items.end() - 4, crews.back().items.end());  // the last rows
  std::vector<std::string> after = before;
  for (qItem* item : doomed) std::erase(after, item->get_property_str("Name"));
  std::erase(after, crews[2].entry);  // the crew left without items goes with them
  const int told = counter.told;
  edit([&] {
    // An ASSERT inside the lambda leaves only the lambda. The failure is recorded, but the
    // transaction is still finished and the test goes on.
    for (qItem* item : doomed) ASSERT_TRUE(store->delete_item(*item));
  });
  expect_ok();
  EXPECT_EQ(counter.told, told + 1) << "told once for the edit";
  EXPECT_EQ(rows(), after);
  ASSERT_TRUE(thread->undo());
  expect_ok();
  EXPECT_EQ(counter.told, told + 2) << "told once for the undo";
  EXPECT_EQ(rows(), before);
  qCollection* activities = project->project->get_collection("Activities");
  ASSERT_EQ(activities->GetItemsNo(), m_count);
  // In a new project the activity with number i stands at position i of the collection, so this
  // checks the order in the store itself, apart from the order of the rows.
  for (int i = 0; i < m_count; ++i) EXPECT_EQ(activities->GetItemAtPos(i), activity(i)) << i;
  ASSERT_TRUE(thread->redo());
  expect_ok();
  EXPECT_EQ(rows(), after);
  ASSERT_TRUE(thread->undo());
  EXPECT_EQ(rows(), before);
  set().remove_observer(&counter);
}

TEST_F(Operations, GuardsKeepItemsOfReadOnlyAndComboSheets) {
  key(cw::row_down);
  key(cw::row_down);
  const long rows = index().count();
  // Tries the delete key, its character form, the new-item key and the character 'r' under one
  // guard; the row count shows that none of them got through.
  const auto tried = [&](const char* what) {
    SCOPED_TRACE(what);
    presenter->on_delete_key(cw::make(cw::delete_item));
    EXPECT_FALSE(presenter->on_char('.'));
    presenter->on_insert_key(cw::make(cw::new_item));
    EXPECT_FALSE(presenter->on_char('r'));
    EXPECT_EQ(index().count(), rows);
    expect_ok();
  };
  // A value other than -1 forces the state of the cells, and with it the sheet takes no new or
  // deleted items. The guard is lifted again before the next one is set, so that each is tested
  // alone.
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
  // The answer is false both when the deletion is refused and when it is done, so it does not tell
  // what happened. The row count does.
  EXPECT_FALSE(presenter->on_char('.'));
  EXPECT_EQ(index().count(), rows - 1);
}

// Scrolling does not move the current row, so after 40 rows it is still Activity 0 but has no
// window row. Delete then does nothing, and no row is removed that the user cannot see.
TEST_F(Operations, DeleteOutsideTheWindowDoesNothing) {
  key(cw::row_down);
  key(cw::row_down);
  presenter->scroll_rows(0, 450 * 40);
  ASSERT_LT(current_window_row(), 0);
  const long rows = index().count();
  presenter->on_delete_key(cw::make(cw::delete_item));
  EXPECT_EQ(index().count(), rows);
}

// The expression is supplied by the table and not by the presentation. The current row is a group,
// yet the new item appears in the row below with that group's crew. Once the expression is empty
// the same command does nothing.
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

namespace {

// --- filling the selection ---

TEST_F(Operations, FillCopiesTheCurrentRowsValuesIntoTheOtherSelectedRowsOfItsLevel) {
  presenter->set_current_row(2);         // Activity 0
  presenter->select_range_to_row(1, 5);  // and Activity 15, 30 and 45
  // Extending the range had moved the current row to row 5. It has to be row 2 again, since the
  // values are copied from the current row, and this call moves it without giving up the four
  // selected rows.
  presenter->set_current_cell(0, 1, 2);  // Activity 0 current again, the selection kept
  ASSERT_EQ(selection->count(), 4u);
  ASSERT_EQ(current_name(), "Activity 0");
  presenter->sheet().layout.column_range_marked = true;
  presenter->sheet().layout.marked_first_column = presenter->sheet().layout.marked_last_column = 1;
  const std::size_t undos = thread->store_state->undo_count();
  presenter->fill_selection_from_current_row();
  expect_ok();
  for (int n : {15, 30, 45}) EXPECT_EQ(activity(n)->get_property_num("Duration"), 1.0) << n;
  // Three rows are written in one transaction, so a single undo returns them to their own
  // durations, such as 2 for Activity 15 and 4 for Activity 45.
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);  // one edit
  thread->undo();
  EXPECT_EQ(activity(15)->get_property_num("Duration"), 2.0);
  EXPECT_EQ(activity(45)->get_property_num("Duration"), 4.0);
  // no marked range: nothing
  presenter->sheet().layout.column_range_marked = false;
  presenter->fill_selection_from_current_row();
  EXPECT_EQ(thread->store_state->undo_count(), undos);
}

TEST_F(Operations, AValueThatCannotBeReadIsNotWrittenIntoTheSelection) {
  // Passes its calls on to the real script except for reading a value, which fails and still
  // leaves 99 in the result. Code that looked at the result and not at the answer would write that
  // 99 into the selected rows.
  struct Failing : iPresenter_script {
    iPresenter_script* real;
    int executed = 0;
    explicit Failing(iPresenter_script* r) : real(r) {}
    bool execute(std::string_view s, qItem* self, const variant* in, std::string& e) override {
      ++executed;
      return real->execute(s, self, in, e);
    }
    bool evaluate(std::string_view, qItem*, variant& out, std::string& e) override {
      out = variant(99.0);  // what a failing evaluation leaves behind
      e = "failed";
      return false;
    }
    qItem* evaluate_item(std::string_view x, qItem* self) override { return real->evaluate_item(x, self); }
    void set_item_variable(std::string_view n, qItem* i) override { real->set_item_variable(n, i); }
    void begin_edit() override { real->begin_edit(); }
    void end_edit() override { real->end_edit(); }
  } failing(script.get());
  presenter->set_script(&failing);
  presenter->set_current_row(2);
  presenter->select_range_to_row(1, 4);
  // the current row outside the window: the values come from the expressions
  presenter->scroll_rows(0, 450 * 40);
  // A row in the window already holds its values. Only with the current row out of view does the
  // fill have to evaluate the expressions and so meet the failure.
  ASSERT_LT(current_window_row(), 0);
  presenter->sheet().layout.column_range_marked = true;
  presenter->sheet().layout.marked_first_column = presenter->sheet().layout.marked_last_column = 1;
  presenter->fill_selection_from_current_row();
  // Not one statement may run, so the failure has to be noticed before the first row is written.
  EXPECT_EQ(failing.executed, 0);
  EXPECT_EQ(activity(15)->get_property_num("Duration"), 2.0);
  presenter->set_script(script.get());
}

// --- rows dragged to a new place ---

// Rows 2.. show Activity 0, 15, 30, 45, ... of Phase 0 / Crew 0; the rows
// follow the order of the items in the collection.
TEST_F(Operations, DraggedRowsMoveBeforeTheTargetRowAndUndoPutsThemBack) {
  // The dragged items land in front of the target row's item. Activity 0 dropped on row 5, which
  // shows Activity 45, gives 15, 30, 0, 45. Two items keep the order they have in the collection
  // and not the one they were passed in: 15 and 0 arrive as 0, 15. When the target is itself among
  // the dragged rows nothing moves, the answer is 0 and no undo step is made.
  struct Case {
    const char* what;
    std::vector<int> dragged;       // activity numbers
    int target;                     // window row
    std::vector<std::string> rows;  // names of rows 2 to 6 afterwards
    int moved;
  } cases[] = {
      {"one row up", {30}, 2, {"Activity 30", "Activity 0", "Activity 15", "Activity 45", "Activity 60"}, 1},
      {"one row down", {0}, 5, {"Activity 15", "Activity 30", "Activity 0", "Activity 45", "Activity 60"}, 1},
      {"two rows keep their order",
       {15, 0},
       6,
       {"Activity 30", "Activity 45", "Activity 0", "Activity 15", "Activity 60"},
       1},
      {"onto itself nothing moves",
       {15},
       3,
       {"Activity 0", "Activity 15", "Activity 30", "Activity 45", "Activity 60"},
       0},
      {"onto the row after a dragged one",
       {0, 15},
       3,
       {"Activity 0", "Activity 15", "Activity 30", "Activity 45", "Activity 60"},
       0},
  };
  qCollection* activities = project->project->get_collection("Activities");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<qItem*> items;
    for (int n : c.dragged) items.push_back(activity(n));
    const std::size_t undos = thread->store_state->undo_count();
    EXPECT_EQ(presenter->move_items_to_row(items, c.target), c.moved);
    expect_ok();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(name(2 + r), c.rows[static_cast<std::size_t>(r)]) << "row " << 2 + r;
    if (!c.moved) {
      EXPECT_EQ(thread->store_state->undo_count(), undos);
      continue;
    }
    // the moved items are selected, the first one current; one undo step
    for (qItem* item : items) EXPECT_TRUE(selection->is_selected(*item)) << item->get_property_str("Name");
    // The first moved item in row order becomes current, so for the items passed as 15 and 0 that
    // is Activity 0: hence the smaller number and not the first passed.
    EXPECT_EQ(current_name(), "Activity " + std::to_string(std::min(c.dragged.front(), c.dragged.back())));
    ASSERT_EQ(thread->store_state->undo_count(), undos + 1);
    thread->undo();
    expect_ok();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(name(2 + r), "Activity " + std::to_string(15 * r));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(activities->GetItemAtPos(i), activity(i));
  }
}

TEST_F(Operations, RowsDroppedPastTheRowsGoToTheEndAndASortedTableTakesNone) {
  qCollection* activities = project->project->get_collection("Activities");
  const int count = activities->GetItemsNo();
  // a group row as the target: after the last item of the collection
  EXPECT_EQ(presenter->move_items_to_row({activity(0)}, 1), 1);
  expect_ok();
  EXPECT_EQ(activities->GetItemAtPos(count - 1), activity(0));
  EXPECT_EQ(current_name(), "Activity 0");  // last of its group now, scrolled into view
  thread->undo();
  EXPECT_EQ(activities->GetItemAtPos(0), activity(0));
  // rows sorted by a column show no order of their own
  presenter->column_preset()->columns[1].flags |= column_flag::ascending;
  // While a column orders the rows, a new place in the collection would not show. The presenter
  // refuses the move and the collection keeps its order, with Activity 30 still at position 30.
  EXPECT_FALSE(presenter->can_move_rows());
  EXPECT_EQ(presenter->move_items_to_row({activity(30)}, 2), 0);
  EXPECT_EQ(activities->GetItemAtPos(30), activity(30));
  presenter->column_preset()->columns[1].flags &= ~column_flag::ascending;
  EXPECT_TRUE(presenter->can_move_rows());
}

// Row 3 is part of the selection, so all three items are dragged, in row order. Row 5 is not, so
// it goes alone and the selection is left out of it.
TEST_F(Operations, ADragTakesTheSelectionWhenItsRowIsSelected) {
  presenter->set_current_row(2);
  presenter->select_range_to_row(0, 4);  // Activity 0, 15 and 30
  EXPECT_EQ(presenter->items_dragged_from(3), (std::vector<qItem*>{activity(0), activity(15), activity(30)}));
  EXPECT_EQ(presenter->items_dragged_from(5), std::vector<qItem*>{activity(45)});
  EXPECT_TRUE(presenter->items_dragged_from(1).empty());  // a group row
}

// --- the clipboard and drops ---

TEST_F(Operations, PasteSelectsThePastedItemsAndTheFirstBecomesCurrent) {
  // Pasting asks the table's stack of containers where items may go. This level says that the
  // project takes activities into its collection "Activities"; without it the paste would be
  // refused, as RefusedPastesAnswerNothingPasted shows.
  table.stack.root = project->project;
  Container_level level;
  level.container = 2;
  level.specifications.push_back({project->activity->GetId(), project->activity, "Activities"});
  table.stack.levels.push_back(level);
  presenter->set_current_row(2);
  presenter->select_range_to_row(0, 4);  // Activity 0, 15 and 30
  ASSERT_EQ(presenter->copy_selection(), 1);
  presenter->set_current_row(4);  // paste after Activity 30
  const long rows = index().count();
  EXPECT_EQ(presenter->paste_clipboard(), 1);
  expect_ok();
  EXPECT_EQ(index().count(), rows + 3);
  EXPECT_EQ(selection->count(), 3u);
  // Row 4 was current, so the three copies take rows 5 to 7 and the first of them is current. The
  // three originals lose the selection to the copies.
  EXPECT_EQ(current_window_row(), 5);
  EXPECT_EQ(current_name(), "Activity 0");  // the copy of the first one
  for (int r = 5; r < 8; ++r)
    EXPECT_TRUE(presenter->row(r).cursor.item()->flags & tree_flags::selected) << r << " " << name(r);
  // a second index change selects nothing again
  presenter->set_current_row(2);
  // The wish to select the pasted items must be used up by the first change of the index. If it
  // remained, walking the rows again would select the three copies instead of the one row just
  // chosen.
  presenter->rewalk_visible_rows(0, false);
  EXPECT_EQ(selection->count(), 1u);
  thread->undo();
  expect_ok();
  EXPECT_EQ(index().count(), rows);
}

// A table's answer for a drop on one window row.
class Drop_on_row final : public Clipboard_paste_destination {
public:
  Drop_on_row(Data_set_spreadsheet_presenter_with_sensors& presenter, int row) : m_presenter(presenter), m_row(row) {}
  // Asks the presenter about the fixed window row at the moment of the paste, so the answer
  // depends on what that row shows then. The presenter is held by reference and has to outlive
  // this object.
  int get_paste_destination(std::uint32_t request, Paste_destination_info& info) override {
    return m_presenter.get_row_paste_destination_at(request, m_row, 0, info);
  }

private:
  Data_set_spreadsheet_presenter_with_sensors& m_presenter;
  int m_row;
};

TEST_F(Operations, DraggedCopiesArePastedOnTheDropRowAndLeaveTheClipboardAlone) {
  table.stack.root = project->project;
  Container_level level;
  level.container = 2;
  level.specifications.push_back({project->activity->GetId(), project->activity, "Activities"});
  table.stack.levels.push_back(level);
  // what the clipboard holds before the drag
  presenter->set_current_row(6);
  // The clipboard gets Activity 60 from row 6, an item that is not dragged. The bytes compared
  // before and after would differ if the drop took its way through the clipboard and left its own
  // items there.
  ASSERT_EQ(presenter->copy_selection(), 1);
  std::vector<std::uint8_t> clipboard_before;
  ASSERT_TRUE(clipboard_medium().get_data(clipboard_format_store_data, clipboard_before));
  const long rows = index().count();
  const std::size_t undos = thread->store_state->undo_count();
  // Activity 0 and 15 dropped as copies on the row of Activity 30
  Drop_on_row on_row_4(*presenter, 4);
  // The copies go behind the item of the drop row 4, to rows 5 and 6, and become the selection;
  // the originals in rows 2 and 3 stay. Both copies are one undo step.
  EXPECT_EQ(presenter->paste_items_at({activity(0), activity(15)}, on_row_4, paste_request::at_point, 0, 0), 1);
  expect_ok();
  EXPECT_EQ(index().count(), rows + 2);
  EXPECT_EQ(name(2), "Activity 0");  // the originals stay
  EXPECT_EQ(name(3), "Activity 15");
  EXPECT_EQ(current_window_row(), 5);
  EXPECT_EQ(current_name(), "Activity 0");  // the copy of the first one
  EXPECT_EQ(name(6), "Activity 15");
  EXPECT_EQ(selection->count(), 2u);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  std::vector<std::uint8_t> clipboard_after;
  ASSERT_TRUE(clipboard_medium().get_data(clipboard_format_store_data, clipboard_after));
  EXPECT_EQ(clipboard_after, clipboard_before);
  thread->undo();
  expect_ok();
  EXPECT_EQ(index().count(), rows);
  // nothing dragged, or the presentation keeps copy and paste off: nothing
  EXPECT_EQ(presenter->paste_items_at({}, on_row_4, paste_request::at_point, 0, 0), 0);
  // A resolver made only for this line is enough, because the settings it hands out belong to the
  // presentation and keep the value after the resolver is gone.
  Presentation_resolver(*contract.get(), library, *store, evaluator).get_settings()->copy_cut_paste_disabled = true;
  EXPECT_EQ(presenter->paste_items_at({activity(0)}, on_row_4, paste_request::at_point, 0, 0), 0);
  Presentation_resolver(*contract.get(), library, *store, evaluator).get_settings()->copy_cut_paste_disabled = false;
  EXPECT_EQ(index().count(), rows);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
}

TEST_F(Operations, RefusedPastesAnswerNothingPasted) {
  presenter->set_current_row(2);
  ASSERT_EQ(presenter->copy_selection(), 1);
  const long rows = index().count();
  // Each case sets up one reason to refuse a paste and then removes it, so that the next case
  // fails for its own reason only. The clipboard holds an item throughout, which rules out an
  // empty clipboard as the cause.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<void()> reset;
  } cases[] = {
      {"no level takes it",
       [&] {
         table.stack.root = project->project;
         presenter->set_current_row(0);  // a group row: the root container decides
       },
       [&] {
         table.stack.root = nullptr;
         presenter->set_current_row(2);
       }},
      {"cell state override", [&] { contract->cell_state_override = 2; }, [&] { contract->cell_state_override = 0; }},
      {"clipboard disabled",
       [&] {
         Presentation_resolver(*contract.get(), library, *store, evaluator).get_settings()->copy_cut_paste_disabled =
             true;
       },
       [&] {
         Presentation_resolver(*contract.get(), library, *store, evaluator).get_settings()->copy_cut_paste_disabled =
             false;
       }},
      {"no containers", [&] { table.has_stack = false; }, [&] { table.has_stack = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    // EXPECT does not leave the loop, so reset() below also runs after a mismatch and the
    // following cases start from a proper state.
    EXPECT_EQ(presenter->paste_clipboard(), 0);
    EXPECT_EQ(index().count(), rows);
    expect_ok();
    c.reset();
  }
}

TEST_F(Operations, DropDestinationsOfRows) {
  table.stack.root = project->project;
  Container_level level;
  level.container = 2;
  level.specifications.push_back({project->activity->GetId(), project->activity, "Activities"});
  table.stack.levels.push_back(level);
  Paste_destination_info info;
  // a group row is refused
  EXPECT_EQ(presenter->get_row_paste_destination_at(project->activity->GetId(), 0, 0, info), 2);
  // an item row: into the root container (groups are no items) with its level's paste target
  EXPECT_EQ(presenter->get_row_paste_destination_at(project->activity->GetId(), 2, 0, info), 1);
  EXPECT_EQ(info.container, project->project);
  EXPECT_EQ(info.target_item, activity(0));
  ASSERT_NE(info.target, nullptr);
  EXPECT_EQ(info.target->collection, "Activities");
  // on empty space: the level that takes the request, else refused
  EXPECT_EQ(presenter->get_row_paste_destination(project->activity->GetId(), Index_cursor{}, info), 1);
  EXPECT_EQ(info.container, project->project);
  EXPECT_EQ(presenter->get_row_paste_destination(12345, Index_cursor{}, info), 3);
  EXPECT_EQ(info.container, nullptr);
  table.stack.root = nullptr;
  EXPECT_EQ(presenter->get_row_paste_destination(12345, Index_cursor{}, info), 1);
  EXPECT_EQ(info.container, nullptr);
  EXPECT_EQ(info.target, nullptr);
}

// --- changes made elsewhere ---

TEST_F(Operations, ChangesOfTheDataKeepTheWindowOnItsRows) {
  // With 30 rows above the window, an item deleted or added at the front shifts the position of
  // every row shown. The tests below compare texts and not positions, because the texts are what
  // must stay.
  presenter->scroll_rows(0, 450 * 30);
  presenter->set_current_row(presenter->top_row() + 3);
  const std::string current = current_name();
  const std::string first = name(0);
  // items above the window come and go: the rows stay
  edit([&] { store->delete_item(*activity(0)); });
  expect_ok();
  EXPECT_EQ(name(0), first);
  EXPECT_EQ(current_name(), current);
  // Phase and crew are set before the item enters the collection, so it is placed in Crew 0 of
  // Phase 0, above the window, as soon as it appears. It goes in at position 0.
  edit([&] {
    qItem* a = store->create_item(*project->activity);
    store->set_property(*a, "Name", Property_value(std::string("New one")));
    store->set_property(*a, "Phase", Property_value(std::string("Phase 0")));
    store->set_property(*a, "Crew", Property_value(std::string("Crew 0")));
    store->collection_insert(*project->project, project->activities_property, 0, {a->GetId()});
  });
  expect_ok();
  EXPECT_EQ(name(0), first);
  // a row in the window moves to another group: it leaves, the rows close up
  qItem* moving = presenter->row(5).item.item;
  // A group row has no item, so this makes sure that row 5 is an activity before its crew is
  // changed.
  ASSERT_NE(moving, nullptr);
  edit([&] { store->set_property(*moving, "Crew", Property_value(std::string("Crew 9"))); });
  expect_ok();
  EXPECT_NE(presenter->row(5).item.item, moving);
  // everything in view goes: the window starts again
  for (int round = 0; round < 3; ++round) {
    // The items are collected first and deleted afterwards, because the deletion changes the rows
    // being read. With all of them gone, the window has no row of its own left to hold on to and
    // has to find a new start, three times in a row.
    std::vector<qItem*> shown;
    for (int r = 0; r < presenter->visible_rows(); ++r)
      if (qItem* i = presenter->row(r).item.item) shown.push_back(i);
    edit([&] {
      for (qItem* i : shown) store->delete_item(*i);
    });
    expect_ok();
  }
  EXPECT_GT(presenter->visible_rows(), 0);
}

// An empty index leaves neither rows nor a current entry. The undo then has to fill the window
// from nothing, without a former first row to start at.
TEST_F(Operations, DeletingEveryRowLeavesAnEmptyWindowWithoutCurrentRow) {
  edit([&] { store->collection_remove(*project->project, project->activities_property, 0, m_count); });
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), 0);
  EXPECT_EQ(current_name(), "");
  thread->undo();
  expect_ok();
  EXPECT_GT(presenter->visible_rows(), 0);
}

// The presenter has to find its first and its current row again by what they stand for, since it
// cannot go on from a cursor of the index that was replaced.
TEST_F(Operations, ACollectionAnewKeepsTheFirstRowAndTheCurrentRow) {
  presenter->scroll_rows(0, 450 * 50);
  presenter->set_current_row(presenter->top_row() + 2);
  const std::string first = name(0), current = current_name();
  set().collect_data();  // a new index: every cursor of the old one points nowhere
  expect_ok();
  EXPECT_EQ(name(0), first);
  EXPECT_EQ(current_name(), current);
}

TEST_F(Operations, SelectItemFindsItsRowInTheWindowBelowAndAboveIt) {
  // Activity 15 is in view from the start, Activity 285 is the crew's last at row 21 and so below
  // the 12 rows shown, and Activity 0 is above once the window is scrolled down by 100 rows. These
  // are the three ways the row can have to be reached.
  struct Case {
    int activity;
    int scroll_before;
  } cases[] = {{15, 0}, {285, 0}, {0, 450 * 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activity);
    presenter->scroll_to(0);
    if (c.scroll_before) presenter->scroll_rows(0, c.scroll_before);
    presenter->select_item(activity(c.activity));
    expect_ok();
    EXPECT_EQ(current_name(), "Activity " + std::to_string(c.activity));
    EXPECT_GE(current_window_row(), 0);
  }
  presenter->select_item(nullptr);
  expect_ok();
}

// --- scrolling, extents and positions ---

TEST_F(Operations, ScrollingByAmountsAndToPositions) {
  // Mode 0 moves by an amount in which a row is 450 units, and mode 1 goes to a position between 0
  // and 10000 of the whole. The list mixes whole rows, amounts smaller than a row and amounts far
  // past either end, which must stop at the first or last row.
  struct Step {
    int mode, amount;
  } steps[] = {{0, 450},  {0, 100},   {0, 4000},  {0, -350}, {0, -100000}, {1, 5000},
               {1, 9999}, {1, 10000}, {0, 10000}, {1, 0},    {0, 1},       {0, -1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.mode) + " " + std::to_string(s.amount));
    presenter->scroll_rows(s.mode, s.amount);
    expect_ok();
  }
  EXPECT_EQ(presenter->scroll_rows(3, 10), 2);  // another mode: mode - 1, nothing moves
  presenter->scroll_rows(0, -1000000);
  EXPECT_EQ(presenter->top_row(), 0);
  EXPECT_EQ(presenter->get_scroll_thumb_position(), 0);
  presenter->scroll_rows(1, 10000);
  expect_ok();
  // At the far end the thumb touches the bottom: its start and its size add up to the full 10000,
  // and the last row's position equals the number of rows.
  EXPECT_EQ(presenter->get_scroll_thumb_position() + presenter->get_scroll_thumb_size(), 10000);
  EXPECT_EQ(presenter->get_last_row_position(), presenter->get_index_count());
  // a target between the first and the second row moves nothing
  presenter->scroll_to(100);
  const long top = presenter->top_row();
  const int between = presenter->layout().scroll_percentages[1] +
                      (presenter->layout().scroll_percentages[2] - presenter->layout().scroll_percentages[1]) / 2;
  presenter->scroll_rows(1, between);
  EXPECT_EQ(presenter->top_row(), top);
}

// Setting a height answers the height before. The tree entry keeps it in tenths, rounded down,
// while the row keeps the full value: after 455 the entry holds 45, yet the next call still
// answers 455. A negative height becomes 0, which hides the row.
TEST_F(Operations, RowHeightsAndCellExtents) {
  EXPECT_EQ(presenter->set_row_height_at(2, 900), 450);
  expect_ok();
  EXPECT_EQ(presenter->row(2).height, 900);
  EXPECT_EQ(presenter->row(2).cursor.item()->height10, 90);
  EXPECT_EQ(presenter->set_row_height_at(2, 455), 900);
  EXPECT_EQ(presenter->row(2).cursor.item()->height10, 45);
  EXPECT_EQ(presenter->set_row_height_at(2, -5), 455);
  EXPECT_EQ(presenter->row(2).height, 0);
  expect_ok();
  // a shorter row leaves room that rows below fill; a taller one pushes rows out
  const int rows = presenter->visible_rows();
  presenter->set_row_height_at(3, 450 * 6);
  expect_ok();
  // Row 3 now takes the room of six rows, so rows at the bottom no longer fit and have to leave
  // the window. Set back to 450 it makes room that has to be filled again.
  EXPECT_LT(presenter->visible_rows(), rows);
  presenter->set_row_height_at(3, 450);
  expect_ok();
  EXPECT_EQ(presenter->set_cell_extent(1, 4, -10, -10), 0);
  EXPECT_EQ(presenter->column_preset()->columns[1].width, 0);
  EXPECT_EQ(presenter->row(4).height, 0);
  expect_ok();
  // the height stays with the entry when the row leaves and comes back
  presenter->set_row_height_at(5, 700);
  // The item is remembered to prove that the same row returns. 700 is a whole number of tenths, so
  // nothing is lost by keeping it on the entry while the row is out of view.
  const qItem* item = presenter->row(5).item.item;
  presenter->scroll_rows(0, 450 * 50);
  presenter->scroll_to(0);
  EXPECT_EQ(presenter->row(5).item.item, item);
  EXPECT_EQ(presenter->row(5).height, 700);
  expect_ok();
}

// The geometry sums each row's extent alone: it is the height the row gives
// the painter and the hit test, also for a row made taller, a hidden one and
// slots outside the window, and the cells lie where those heights put them
// while the current row keeps its mark.
TEST_F(Operations, CellRectanglesFollowTheRowsHeights) {
  presenter->set_row_height_at(2, 900);
  presenter->set_row_height_at(4, -5);  // hidden
  presenter->set_current_row(3);
  Presenter_sheet_rows rows(*presenter);
  const int n = rows.row_count();
  ASSERT_GT(n, 5);
  // Starts before the first row and ends after the last, where row_at gives null and the extent
  // has to be 0.
  for (int r = -2; r <= n + 1; ++r) {
    const Sheet_row* row = rows.row_at(r);
    EXPECT_EQ(rows.row_extent(r), row ? row->extent : 0) << "row " << r;
  }
  EXPECT_EQ(rows.row_extent(2), 900);
  EXPECT_EQ(rows.row_extent(4), 0);
  EXPECT_TRUE(rows.row_at(3)->marks & sheet_row_mark::current);
  EXPECT_FALSE(rows.row_at(2)->marks & sheet_row_mark::current);

  sheet_test::View view_geometry;
  Sheet_layout& layout = view_geometry.layout;
  layout.setup(view_geometry.settings, &view_geometry.columns, &rows, true);
  // Each cell has to begin exactly where the one before ended. The heights are a tenth of the
  // row's extent, so the row of 900 is 90 high, and the hidden row 4 is 0 high and leaves the next
  // cell at the same top.
  std::int32_t top = sheet_test::device_cell_rect(layout, 1, 0).top;
  for (int r = 0; r < n; ++r) {
    Vu_rect cell;
    const auto code = layout.get_cells_rect({1, r, 1, r}, cell, 0);
    layout.to_device_rect(cell, code);
    cell = normalized(cell);
    EXPECT_EQ(cell.top, top) << "row " << r;
    EXPECT_EQ(cell.height(), rows.row_at(r)->extent / 10) << "row " << r;
    top = cell.bottom;
  }
  expect_ok();
}

// The band takes its room from the rows: four row heights cost four rows. A band higher than the
// whole view still leaves one row, so the window is not empty while there is data. Taking the band
// away brings the first number of rows back.
TEST_F(Operations, HeaderBandTrimsAndFillsRows) {
  const int rows = presenter->visible_rows();
  presenter->set_vertical_position(450 * 4);
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), rows - 4);
  presenter->set_vertical_position(450 * 100);
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), 1);  // at least one row stays
  presenter->set_vertical_position(0);
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), rows);
}

// Widening a scrolling column leaves the header band alone, but a column in the fixed left part
// moves it by the difference: the band goes from 0 to 1000 at a width of 5000, then to 1500 at
// 5500. Column numbers outside the preset make a swap do nothing.
TEST_F(Operations, ColumnWidthsBandsAndOrder) {
  Column_preset_definition& preset = *presenter->column_preset();
  view.commands.clear();
  presenter->set_column_width(1, 3000, false);
  EXPECT_EQ(preset.columns[1].width, 3000);
  // a resized column redraws the whole view
  EXPECT_NE(std::find(view.commands.begin(), view.commands.end(), Update_command{update_code::layout, 0, 0, 0}),
            view.commands.end());
  EXPECT_EQ(presenter->layout().column_header_band, 0);  // a scrolling column moves no band
  preset.columns[0].flags |= column_flag::left_margin;
  preset.fixed_left = 1;
  presenter->set_column_width(0, 5000, true);
  EXPECT_EQ(presenter->layout().column_header_band, 1000);  // the band grew by the change
  // a cell's corner grip on a fixed column moves the band as well
  presenter->set_cell_extent(0, 1, 5500, presenter->row(1).height);
  EXPECT_EQ(presenter->layout().column_header_band, 1500);
  const std::string first = preset.columns[0].name;
  presenter->swap_columns(0, 2);
  EXPECT_EQ(preset.columns[2].name, first);
  presenter->swap_columns(0, 9);
  presenter->swap_columns(-1, 0);
  EXPECT_EQ(preset.columns[2].name, first);
  // a drag step swaps once when the pointer enters the next column
  Column_drag_state drag;
  Column_drag_cell from, to;
  Column_drag_tracker tracker;
  from.column = 0;
  to.column = 1;
  to.rect[0] = 0;
  to.rect[2] = 1000;
  tracker.column = 0;
  tracker.rect[2] = 50;
  const std::string moving = preset.columns[0].name;
  // The pointer is inside the next column, so the two change places and the tracker goes on with
  // column 1, where the dragged column now is. The second call has the same distance and must not
  // swap them back.
  presenter->move_column(drag, from, to, tracker);
  EXPECT_EQ(preset.columns[1].name, moving);
  EXPECT_EQ(drag.swapped, 1);
  EXPECT_EQ(tracker.column, 1);
  presenter->move_column(drag, from, to, tracker);  // the same distance: nothing
  EXPECT_EQ(preset.columns[1].name, moving);
}

// --- sorting by a header ---

TEST_F(Operations, HeaderClicksCycleTheOrderOfEveryLevel) {
  // A click with Shift answers false and is skipped. Plain clicks then go through ascending,
  // descending and no order, which shows as an order expression being there, there and gone.
  struct Case {
    std::uint8_t shift;
    bool answer;
    bool descending;
    bool ordered;
  } cases[] = {{1, false, false, false}, {0, true, true, true}, {0, true, false, true}, {0, true, false, false}};
  // first ascending: the Descending flag of the item level stays clear
  cases[1].descending = true;
  for (const Case& c : cases) {
    EXPECT_EQ(presenter->sort_by_column(1, c.shift), c.answer);
    if (!c.answer) continue;
    // the presentation's auto code in use holds the order
    const auto* code = library.get_presentation(Presentation_signature_string("ops"))
                           ->find_as<Auto_collector_instructions>(component_kind::auto_collector);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->definition.order_by.size(), 3u);
    EXPECT_EQ(!code->definition.order_by[2].expression.empty(), c.ordered);
  }
  // the stored order shows when the rows are collected again
  presenter->sort_by_column(1, 0);  // ascending again
  const auto* code = library.get_presentation(Presentation_signature_string("ops"))
                         ->find_as<Auto_collector_instructions>(component_kind::auto_collector);
  auto collector = std::make_shared<Auto_data_collector>(code->definition, evaluator);
  iData_set sorted(*store, collector);
  sorted.set_source(project->project, "Activities");
  sorted.collect_data();
  double last = -1;
  Index_cursor at;
  // Position 2 is the first activity of the first crew. The order holds within a group only, so
  // the comparison stops after that crew's 20 rows. The start value -1 lies below the durations.
  ASSERT_TRUE(sorted.get_active_set().locate(2, at));
  for (int i = 0; i < 20; ++i, at.step_next(at)) {
    const double d = at.item()->item->get_property_num("Duration");
    EXPECT_GE(d, last);
    last = d;
  }
}

// Replaces self only as a whole name and in any letter case: "selfish", the member name in
// "self.myself" and the text in quotes keep theirs. For a value that is an item the display
// expression is added, so that rows are ordered by what the cell shows.
TEST(Sort_expression, SelfBecomesElementOnlyAsAName) {
  struct Case {
    const char* text;
    bool item;
    const char* want;
  } cases[] = {{"self.Name", false, "element.Name"},
               {"self.Location", true, "element.Location.GetDisplayExpr"},
               {"selfish + self.myself", false, "selfish + element.myself"},
               {"\"self\" & Self.Name", false, "\"self\" & element.Name"}};
  for (const Case& c : cases) EXPECT_EQ(make_sort_expression(c.text, c.item), c.want) << c.text;
}

// --- print pages ---

TEST_F(Operations, PrintPagesCutTheRowsIntoWholeRows) {
  Print_page_record page{};
  presenter->get_print_page_state(page);
  EXPECT_EQ(page.last_page, 0);
  int pages = 1;
  // The limit of 100 only ends the loop if the last page is never reported; the exact number is
  // checked below.
  while (pages < 100) {
    page = {};
    presenter->advance_print_page(page);
    expect_ok();
    ++pages;
    if (page.last_page || page.no_further_page) break;
  }
  // Rounded up: 318 rows at 12 a page give (318 + 11) / 12 = 27 pages, the last one only partly
  // filled.
  EXPECT_EQ(pages, (static_cast<int>(index().count()) + 11) / 12);  // 12 whole rows a page
  // past the last page: the window ends with the last entry, then there is no page
  for (int k = 0; k < 3 && !page.no_further_page; ++k) {
    page = {};
    presenter->advance_print_page(page);
    expect_ok();
  }
  EXPECT_EQ(page.no_further_page, 1);
  // a page that holds every row is the last one
  presenter->scroll_to(0);
  // A view 1000 rows high has room for all 318, so the first page is also the last. The refresh
  // fills the window for the new height before the page is asked for.
  view.height = 450 * 1000;
  presenter->refresh();
  page = {};
  presenter->drop_partial_last_row(page);
  EXPECT_EQ(page.last_page, 1);
}

}  // namespace

namespace {

// --- life cycle ---

TEST_F(Operations, ThePlainPresenterOfASheetIsReusedWithAFreshWindow) {
  // The first presenter made for a sheet is kept and given the next contract, so the pointers are
  // equal while the rows start empty. Releasing it clears it from the sheet and, unless it is a
  // table spreadsheet, takes the column preset along.
  const long rows = index().count();
  Recording_view other_view;
  Data_set_spreadsheet sheet(other_view);
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  auto* first =
      Data_set_spreadsheet_presenter_with_sensors::create_plain_presenter(sheet, contract, sensors, evaluator);
  ASSERT_EQ(sheet.presenter(), first);
  first->set_contract(resolver);
  first->refresh();
  ASSERT_GT(first->visible_rows(), 0);
  Contract_ptr again = resolver.derive_contract(derive_mask::presentation);
  auto* second = Data_set_spreadsheet_presenter_with_sensors::create_plain_presenter(sheet, again, sensors, evaluator);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->contract().get(), again.get());
  EXPECT_EQ(second->visible_rows(), 0);  // a fresh window
  second->release();
  EXPECT_EQ(sheet.presenter(), nullptr);
  EXPECT_EQ(sheet.column_preset(), nullptr);  // not a table spreadsheet: its preset goes
  // a table spreadsheet keeps its preset; a presenter never bound releases cleanly
  Data_set_spreadsheet table_sheet(other_view, true);
  auto* third =
      Data_set_spreadsheet_presenter_with_sensors::create_plain_presenter(table_sheet, contract, sensors, evaluator);
  third->set_contract(resolver);
  ASSERT_NE(table_sheet.column_preset(), nullptr);
  third->release();
  EXPECT_NE(table_sheet.column_preset(), nullptr);
  // the rows went with the presenters; the next collection brings them back
  EXPECT_EQ(index().count(), 0);
  set().collect_data();
  EXPECT_EQ(index().count(), rows);
  Data_set_spreadsheet unbound(other_view);
  Data_set_spreadsheet_presenter_with_sensors::create_plain_presenter(unbound, contract, sensors, evaluator);
  // the sheet releases its presenter when it goes
}

// A Basic statement that throws out of the presenter leaves no operation
// behind: the next ones work, index changes are applied.
TEST_F(Operations, AnExceptionLeavesThePresenterUsable) {
  // Its execute throws instead of answering false, so the call does not come back in the ordinary
  // way and whatever the presenter had begun must be ended while the exception passes through.
  struct Throwing : iPresenter_script {
    bool execute(std::string_view, qItem*, const variant*, std::string&) override {
      throw std::runtime_error("the kernel failed");
    }
    bool evaluate(std::string_view, qItem*, variant&, std::string&) override { return false; }
    qItem* evaluate_item(std::string_view, qItem*) override { return nullptr; }
    void set_item_variable(std::string_view, qItem*) override {}
    void begin_edit() override {}
    void end_edit() override {}
  } throwing;
  presenter->set_current_row(2);
  presenter->set_script(&throwing);
  EXPECT_THROW(presenter->apply_cell_value(1, 2, variant(3.0)), std::runtime_error);
  presenter->set_script(script.get());
  // An operation still counted as running would hold this change back. Activity 30 in row 3 shows
  // that it was applied, and the key press after it that moving works too.
  edit([&] { store->delete_item(*activity(15)); });  // reaches the rows at once
  expect_ok();
  EXPECT_EQ(name(3), "Activity 30");
  key(cw::row_down);
  EXPECT_EQ(current_name(), "Activity 30");
}

// No Basic runs while the index's lock is held: a cell state's expression
// finds the lock free even inside an operation that holds it.
TEST_F(Operations, BasicNeverRunsUnderTheIndexLock) {
  struct Watching : iPresenter_script {
    // Points at the index of the open data set. Nothing in this test collects the data again, so
    // the pointer stays good to the end.
    Index_set* index = nullptr;
    int calls = 0, under_lock = 0;
    bool execute(std::string_view, qItem*, const variant*, std::string&) override { return true; }
    bool evaluate(std::string_view, qItem*, variant& out, std::string&) override {
      ++calls;
      if (!index->lock().is_free()) ++under_lock;
      out = variant(0);
      return true;
    }
    qItem* evaluate_item(std::string_view, qItem*) override { return nullptr; }
    void set_item_variable(std::string_view, qItem*) override {}
    void begin_edit() override {}
    void end_edit() override {}
  } watching;
  watching.index = &index();
  // Gives the column a state expression, so that painting its cells has to call evaluate; the keys
  // and the scroll below repaint in several ways.
  presenter->column_preset()->columns[1].expressions[{2, column_expr::state}] = "self.Done";
  presenter->set_script(&watching);
  presenter->set_current_row(2);
  presenter->set_current_cell(0, 1, 2);
  for (std::uint32_t c : {cw::row_down, cw::page_down, cw::row_up, cw::last_row, cw::first_row}) key(c);
  presenter->scroll_rows(0, 900);
  presenter->set_cell_state_override(-1);
  // Zero calls under the lock would mean nothing if the expression had not run at all, so this is
  // checked first.
  EXPECT_GT(watching.calls, 0);
  EXPECT_EQ(watching.under_lock, 0);
  presenter->set_script(script.get());
}

// --- a forced refresh ---

TEST_F(Operations, AForcedRefreshPresentationOnlyAsksForARefresh) {
  struct Target : User_assistance_interface {
    // Collects the codes of the commands as they arrive, so that the test can show that the
    // refresh request is the only one.
    std::vector<std::uint32_t> codes;
    void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
      const std::vector<std::uint32_t> got = update_command_codes(*batch);
      codes.insert(codes.end(), got.begin(), got.end());
    }
  } target;
  // Behaves like the ordinary table stub except that it names a target for update commands.
  struct Forwarding : Table_stub {
    User_assistance_interface* to = nullptr;
    User_assistance_interface* update_target() const override { return to; }
  } forwarding;
  forwarding.to = &target;
  presenter->sheet().set_table_interface(&forwarding);
  Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
  resolver.get_settings()->force_refresh = true;
  presenter->set_current_row(4);
  const std::string first = name(0);
  edit([&] { store->delete_item(*activity(0)); });
  // The commands wait in the thread's queue, so without this the list of codes would still be
  // empty.
  thread_update_queue().deliver_pending();
  EXPECT_EQ(target.codes, std::vector<std::uint32_t>{update_code::force_refresh});
  EXPECT_EQ(name(0), first);  // the rows wait for the refresh
  // The contract now says to start from an item at the next refresh. Row 4, Activity 30, is
  // current, and the item kept is Activity 15 from the row above it.
  EXPECT_EQ(contract->get_mode_flags(), contract_option::start_from_item);
  EXPECT_EQ(contract->reselect_item.get(), activity(15));  // the row before the current one
  resolver.get_settings()->force_refresh = false;
  // The local table goes away with this function, so the presenter gets the fixture's table back
  // before the refresh that finally takes the deleted row out.
  presenter->sheet().set_table_interface(&table);
  presenter->refresh();
  expect_ok();
}

// --- item actions and combo lists ---

TEST_F(Operations, ItemActionsRunOnTheSelectedRowsItem) {
  // The override action wins when it has text: with it empty Done becomes 5, with it set Done
  // becomes 6 and the ordinary action does not run.
  table.actions.action = "self.Done = 5";
  table.actions.override_action.clear();
  presenter->set_current_row(2);
  presenter->run_holder_item_action();
  EXPECT_EQ(activity(0)->get_property_i32("Done"), 5);
  table.actions.override_action = "self.Done = 6";
  presenter->run_holder_item_action();
  EXPECT_EQ(activity(0)->get_property_i32("Done"), 6);
  // a group row runs nothing
  presenter->set_current_row(1);
  presenter->execute_code_on_item(nullptr, "self.Done = 9");
  EXPECT_EQ(activity(0)->get_property_i32("Done"), 6);
  // the select action sees Target and treeselecton, without the lock
  presenter->set_current_row(2);
  // As an expression the equals signs compare instead of assigning, so Done of Activity 15 stays
  // 0.
  EXPECT_EQ(presenter->run_select_action(activity(15), "Target.Done = 1: treeselecton.Done = 2"), 0);
  EXPECT_EQ(activity(15)->get_property_i32("Done"), 0);  // an expression: evaluated, not run
  // nothing selected: nothing happens
  presenter->clear_current_row(false);
  presenter->goto_selected_item();
  presenter->popup_selected_item();
  presenter->execute_code_on_item(nullptr, "self.Done = 9");
  // Neither the missing current row nor a table without actions is an error: the calls above and
  // below just have nothing to do.
  table.has_actions = false;
  presenter->run_holder_item_action();
  expect_ok();
}

// Without a collection expression the list is the association list of the
// reference the source names; the none entry is offered by "Combo allow
// none", by "Combo force none" 1, or by a reference that may be none.
TEST_F(Operations, AssociationListsAndTheNoneEntry) {
  // Passes Basic on to the real script but answers questions about properties and associations
  // from its own fields, so a test can play any kind of reference. With reference = false the
  // association is refused, and then no list is made.
  struct Associating : iPresenter_script {
    iPresenter_script* real;
    SPropertyInfo info;
    bool reference = true;
    std::vector<variant> items;
    explicit Associating(iPresenter_script* r) : real(r) {}
    bool execute(std::string_view s, qItem* self, const variant* in, std::string& e) override {
      return real->execute(s, self, in, e);
    }
    bool evaluate(std::string_view x, qItem* self, variant& out, std::string& e) override {
      return real->evaluate(x, self, out, e);
    }
    bool evaluate_elements(std::string_view x, qItem* self, std::vector<variant>& out, std::string& e) override {
      return real->evaluate_elements(x, self, out, e);
    }
    bool property_info(std::string_view, qItem*, SPropertyInfo& out) override {
      out = info;
      return true;
    }
    bool association_elements(std::string_view, qItem*, std::vector<variant>& out, SPropertyInfo& out_info,
                              std::string&) override {
      switch_seen.push_back(kernel::tree_data_collector_flag());
      out_info = info;
      out = items;
      return reference;
    }
    std::vector<bool> switch_seen;  // the collector switch while the association was listed
    qItem* evaluate_item(std::string_view x, qItem* self) override { return real->evaluate_item(x, self); }
    void set_item_variable(std::string_view n, qItem* i) override { real->set_item_variable(n, i); }
    void begin_edit() override { real->begin_edit(); }
    void end_edit() override { real->end_edit(); }
  } associating(script.get());
  associating.info.kind = SPropertyInfo::reference_kind;
  associating.info.name = "Lead";
  associating.items = {variant::item(activity(0)), variant::item(activity(15))};
  presenter->set_script(&associating);
  Column_definition_record& column = presenter->column_preset()->columns[2];
  column.expressions[{2, column_expr::source}] = "self.Lead";
  Combo_popup_definition d;
  // Set to the opposite of what the listing needs, so that both changes are visible: the flag is
  // true while the association is listed and has its earlier value false afterwards.
  kernel::set_tree_data_collector_flag(false);
  ASSERT_TRUE(presenter->describe_combo_list(d, {2, 3}));
  // the association is listed with the collector's supertrees off, and they are on again after
  EXPECT_EQ(associating.switch_seen, std::vector<bool>{true});
  EXPECT_FALSE(kernel::tree_data_collector_flag());
  EXPECT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.presentation_key, "Activity::Lead");
  EXPECT_EQ(d.list_flags, Combo_popup_definition::item_list);
  // no reference: no list
  associating.reference = false;
  Combo_popup_definition none;
  EXPECT_FALSE(presenter->describe_combo_list(none, {2, 3}));
  associating.reference = true;
  // A force value decides alone: "2" turns the entry off although the property may be none.
  // Otherwise either "True" or the property's own flag is enough, so "False" does not overrule the
  // flag. The text "1" does not count as "True".
  struct Case {
    const char* name;
    const char* allow;  // "Combo allow none"
    const char* force;  // "Combo force none"
    std::uint32_t flags;
    bool offered;
  } cases[] = {
      {"allowed", "True", nullptr, 0, true},
      {"not allowed", "False", nullptr, 0, false},
      {"not allowed, may be none", "False", nullptr, property_flag::none_allowed, true},
      {"allowed by a number", "1", nullptr, 0, false},
      {"forced", nullptr, "1", 0, true},
      {"forced off", nullptr, "2", property_flag::none_allowed, false},
      {"may be none", nullptr, nullptr, property_flag::none_allowed, true},
      {"nothing", nullptr, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expressions of the case before are removed first, because a missing expression and one
    // with a value give different answers.
    column.expressions.erase({2, column_expr::combo_allow_none});
    column.expressions.erase({2, column_expr::combo_force_none});
    if (c.allow) column.expressions[{2, column_expr::combo_allow_none}] = c.allow;
    if (c.force) column.expressions[{2, column_expr::combo_force_none}] = c.force;
    associating.info.flags = c.flags;
    Combo_popup_definition listed;
    ASSERT_TRUE(presenter->describe_combo_list(listed, {2, 3}));
    EXPECT_EQ((listed.list_flags & Combo_popup_definition::none_entry) != 0, c.offered);
  }
  // a collection list asks the source's information for its none entry
  column.expressions.erase({2, column_expr::combo_allow_none});
  column.expressions.erase({2, column_expr::combo_force_none});
  column.expressions[{2, column_expr::combo_collection}] = "P.Activities";
  associating.info.flags = property_flag::none_allowed;
  Combo_popup_definition collected;
  ASSERT_TRUE(presenter->describe_combo_list(collected, {2, 3}));
  // A list from a collection expression has another form of key than an association: class name
  // and expression here, class and reference name in "Activity::Lead".
  EXPECT_EQ(collected.presentation_key, "Activity__P.Activities");
  EXPECT_NE(collected.list_flags & Combo_popup_definition::none_entry, 0u);
  presenter->set_script(script.get());
}

TEST_F(Operations, FixedListsAndItemLists) {
  Column_preset_definition& preset = *presenter->column_preset();
  preset.columns[2].type = Cell_type::pattern;
  Combo_popup_definition d;
  ASSERT_TRUE(presenter->describe_combo_list(d, {2, 3}));
  ASSERT_NE(d.table, nullptr);
  // This cell type brings its own rows, so the list needs no expression and is described as a
  // fixed table.
  EXPECT_EQ(d.table->rows.size(), 6u);
  EXPECT_EQ(d.table->column_name, "Pattern");
  EXPECT_EQ(d.list_kind, Combo_popup_definition::kind_presenter_list);
  EXPECT_EQ(d.list_flags & Combo_popup_definition::fixed_table, Combo_popup_definition::fixed_table);
  preset.columns[2].type = Cell_type::text;
  // a collection expression that gives no item opens nothing, the value stays
  preset.columns[2].expressions[{2, column_expr::combo_collection}] = "self.Duration";
  Combo_popup_definition numbers;
  // The answer is false, yet the item and the collection are already filled in. A caller has to go
  // by the answer and not by whether the definition has content.
  EXPECT_FALSE(presenter->describe_combo_list(numbers, {2, 3}));
  EXPECT_EQ(numbers.context_item, presenter->row(3).item.item);
  EXPECT_FALSE(numbers.collection.IsEmpty());
  EXPECT_TRUE(numbers.entries.empty());
  // a Basic collection lists its elements in its order
  preset.columns[2].expressions[{2, column_expr::source}] = "self.Done";
  preset.columns[2].expressions[{2, column_expr::combo_collection}] = "P.Activities";
  Combo_popup_definition listed;
  ASSERT_TRUE(presenter->describe_combo_list(listed, {2, 3}));
  ASSERT_EQ(listed.entries.size(),
            static_cast<std::size_t>(project->project->get_collection("Activities")->GetItemsNo()));
  EXPECT_EQ(listed.entries.front().GetItem(), project->project->get_collection("Activities")->GetItemAtPos(0));
  EXPECT_EQ(listed.list_flags & Combo_popup_definition::item_list, Combo_popup_definition::item_list);
  // a Basic error lists nothing
  preset.columns[2].expressions[{2, column_expr::combo_collection}] = "P.NoSuchList";
  Combo_popup_definition failed;
  EXPECT_FALSE(presenter->describe_combo_list(failed, {2, 3}));
  EXPECT_TRUE(failed.entries.empty());
  // a group row has no item: no list
  Combo_popup_definition group;
  EXPECT_FALSE(presenter->describe_combo_list(group, {2, 0}));
  Combo_popup_definition chosen;
  // Takes the item of the row as the chosen value. A group row and a row beyond the window have
  // none and answer false.
  EXPECT_TRUE(presenter->choose_row_item(chosen, {0, 3}));
  EXPECT_EQ(chosen.value_item, presenter->row(3).item.item);
  EXPECT_FALSE(presenter->choose_row_item(chosen, {0, 0}));
  EXPECT_FALSE(presenter->choose_row_item(chosen, {0, 999}));
}

// --- rebuilding, reloading and emptying ---

TEST_F(Operations, ReloadKeepsWhatTheUserDidLast) {
  // after a scroll: the first row stays
  presenter->scroll_rows(0, 450 * 20);
  // The reload keeps a different thing depending on the last action. After a scroll it is the
  // first row of the window; after a click it is the current row, which has to come back with the
  // same text in the same window row 5.
  const std::string first = name(0);
  presenter->reload_rows();
  expect_ok();
  EXPECT_EQ(name(0), first);
  // after a click: the current row keeps its window row
  presenter->focus_cell(0, 5, false);
  const std::string current = current_name();
  presenter->reload_rows();
  expect_ok();
  EXPECT_EQ(current_window_row(), 5);
  EXPECT_EQ(current_name(), current);
  EXPECT_TRUE(presenter->make_current_row_visible());
  presenter->remove_all_rows();
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), 0);
  EXPECT_EQ(current_name(), "");
  EXPECT_EQ(selection->count(), 0u);
  // With no rows and no current entry there is nothing to bring into view, so the call answers
  // false where it answered true before.
  EXPECT_FALSE(presenter->make_current_row_visible());
  presenter->rebuild_rows(0);
  expect_ok();
  EXPECT_GT(presenter->visible_rows(), 0);
  presenter->clear_contents(0xF);
  EXPECT_EQ(presenter->visible_rows(), 0);
}

TEST_F(Operations, ACellValueSetDirectlyIsRedrawn) {
  view.commands.clear();
  presenter->set_cell_value(1, 3, variant(vq_string("77")));
  EXPECT_EQ(view.cells[std::make_pair(2, 4)], "77");
  // One command for one cell: row 3, from column 1 to column 1, counted from 0, while the view
  // stores the text under (2, 4), counted from 1.
  EXPECT_EQ(view.commands, (std::vector<Update_command>{{update_code::cell, 3, 1, 1}}));
}

// The window follows the height in both directions: 20 rows, then 5, then the 12 of the start.
// Growing has to fetch rows and shrinking has to drop them.
TEST_F(Operations, TheViewSizeFillsAndTrimsRows) {
  const int rows = presenter->visible_rows();
  presenter->set_view_size(10000, 450 * 20);
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), 20);
  presenter->set_view_size(10000, 450 * 5);
  expect_ok();
  EXPECT_EQ(presenter->visible_rows(), 5);
  presenter->set_view_size(10000, 450 * 12);
  EXPECT_EQ(presenter->visible_rows(), rows);
  // with the right margin stretching, the margin column follows the width
  Column_preset_definition& preset = *presenter->column_preset();
  preset.columns[2].flags |= column_flag::right_margin;
  preset.right_margin_first = preset.right_margin_last = 2;
  contract->stretch_right_margin = true;
  const int before = preset.columns[2].width;
  presenter->set_view_size(12000, 450 * 12);
  // The column takes the whole difference to the width of 10000: 2000 more at 12000, 1000 more at
  // 11000. It is worked out from the starting width and not added up from step to step.
  EXPECT_EQ(preset.columns[2].width, before + 2000);
  presenter->set_view_size(11000, 450 * 12);
  EXPECT_EQ(preset.columns[2].width, before + 1000);
  EXPECT_EQ(presenter->layout().right_margin_width, 2000);  // a narrower view keeps the margin
}

// With no rows the thumb fills the whole bar, 10000, and the positions and the count are 0. These
// are the cases in which a share of the whole would divide by zero.
TEST_F(Operations, PositionsOfAnEmptyIndex) {
  edit([&] { store->collection_remove(*project->project, project->activities_property, 0, m_count); });
  EXPECT_EQ(presenter->get_scroll_thumb_position(), 0);
  EXPECT_EQ(presenter->get_scroll_thumb_size(), 10000);
  EXPECT_EQ(presenter->get_first_row_position(), 0);
  EXPECT_EQ(presenter->get_last_row_position(), 0);
  EXPECT_EQ(presenter->get_index_count(), 0);
}

// --- a long random session ---

// Keys, clicks, scrolls, expansion, edits, deletions, creation, undo and
// redo in random order: after every step the window agrees with the index.
TEST_F(Operations, ARandomSessionKeepsTheWindowRight) {
  unsigned seed = 2024;
  // A small generator with a fixed seed, so a failing step comes again on the next run of the same
  // build. The unsigned product wraps round by definition, and the low 8 bits are dropped because
  // they repeat after few steps in such a generator. n must not be 0.
  const auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % n);
  };
  const std::uint32_t keys[] = {cw::row_down, cw::row_up,     cw::page_down,   cw::page_up,         cw::first_row,
                                cw::last_row, cw::parent_row, cw::next_column, cw::previous_column, cw::select_all};
  int changed = 0, moved = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int rows = presenter->visible_rows();
    const long count = index().count();
    const long top = presenter->top_row();
    switch (next(12)) {
      case 0:
      case 1:
      case 2:
        // One key in three on average carries Shift, which mixes range selections into the plain
        // moves.
        key(keys[next(10)], next(3) == 0 ? cw::shift : 0);
        break;
      case 3:
        // The test for rows is needed because next(0) would divide by zero when deletions have
        // emptied the window.
        if (rows) presenter->focus_cell(next(3), next(rows), false);
        break;
      case 4:
        // Mode and amount are drawn apart, so either mode can get a negative amount or one beyond
        // the end.
        presenter->scroll_rows(next(2), next(2) ? next(10000) : next(9000) - 4500);
        break;
      case 5:
        if (rows) {
          Command_record r;
          r.row = next(rows);
          if (next(2))
            presenter->on_collapse_command(cw::make(cw::collapse_row), &r);
          else
            presenter->on_expand_command(cw::make(cw::expand_row), &r);
        }
        break;
      case 6:
        if (rows) presenter->apply_cell_value(1, next(rows), variant(static_cast<double>(next(20))));
        break;
      case 7:
        presenter->on_delete_key(cw::make(cw::delete_item));
        break;
      case 8:
        presenter->on_insert_key(cw::make(cw::new_item));
        break;
      case 9:
        thread->undo();
        break;
      case 10:
        thread->redo();
        break;
      default:
        // Heights of 0, 450 and 900, so hidden and double rows come up in the steps that follow.
        if (rows) presenter->set_row_height_at(next(rows), next(3) * 450);
        break;
    }
    expect_ok();
    // Stops at the first mismatch, since later steps would only report what follows from it.
    if (HasFailure()) break;
    // Counts the steps that changed the number of rows and those that moved the window. Without
    // the two lower limits at the end, a session in which hardly anything happened would pass as
    // well.
    changed += index().count() != count;
    moved += presenter->top_row() != top;
  }
  // the session did change the rows and move the window
  EXPECT_GT(changed, 30);
  EXPECT_GT(moved, 30);
}

}  // namespace
