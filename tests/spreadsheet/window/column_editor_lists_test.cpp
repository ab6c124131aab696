/*
 * Drives the column editor's lists, presenter and choice lists through an editor whose modal
 * window is replaced by a callback. The Lists fixture holds a header, a preset and collector
 * instructions; its run() opens an editor over them, and the lambda given to it is the whole
 * editing session. List changes travel as command batches through the thread's update queue, so a
 * test delivers the pending updates before it looks at a Target or replays a batch into a knob.
 * Whether run() ends with OK or cancel decides what the header holds afterwards, which is why
 * several tests read the header once the session is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "spreadsheet/window/column_editor_lists.h"
#include "spreadsheet/window/column_editor_presenter.h"

using namespace kernel;

namespace {

// Stands in for the modal window: run() passes the editor to act and returns its answer, true for
// OK. act must be set before run_modal(), since calling an empty std::function throws.
struct Window : iColumn_editor_window {
  std::function<bool(Column_editor&)> act;
  bool run(Column_editor& editor) override { return act(editor); }
};

// A list's window: keeps what reaches it.
struct Target : User_assistance_interface {
  std::vector<std::unique_ptr<Update_content_commands>> batches;
  // Takes over the batch, so pointers to its commands stay good until batches is cleared.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
    batches.push_back(std::move(batch));
  }
};

// Takes the row before the column, while select_cell and follow_cell take the column first. A
// missing cell and an empty one both give "", so a comparison with "" can't tell them apart.
std::string text(const iTable_spreadsheet& t, int row, int column) {
  const variant* v = t.cell(row, column);
  return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string();
}

// Keeps order and duplicates, because a list may have several columns of one name, such as one
// "col_expression" per set.
std::vector<std::string> column_names(const iTable_spreadsheet& t) {
  std::vector<std::string> out;
  for (const Table_column& c : t.columns()) out.push_back(c.name);
  return out;
}

// Reads column 0 only: the caption in the column and template lists, the property name in the
// property list.
std::vector<std::string> row_names(const iTable_spreadsheet& t) {
  std::vector<std::string> out;
  for (int r = 0; r < t.row_count(); ++r) out.push_back(text(t, r, 0));
  return out;
}

// The contract points at the fixture's own preset and instructions, so a test can change these
// members before run() and the editor gets the changed ones.
struct Lists : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Auto_collector_instructions instructions;
  Presentation_contract contract;
  Window window;
  Target columns, templates, properties;
  // Empties the update queue first, because the queue belongs to the thread and not to one test.
  // Then it builds three columns that differ in type, width, visibility and icon, so that a value
  // shown in the wrong row is noticed.
  void SetUp() override {
    (void)thread_update_queue().deliver_pending();
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c;
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.columns[0].expressions = {{{0, column_expr::source}, "=group"}, {{1, column_expr::source}, "Name"}};
    preset.columns[1].type = Cell_type::date;
    // Added with |= to keep the default flags. This flag is what later puts the star behind "DATE"
    // in the full column list.
    preset.columns[1].flags |= column_flag_set_cell_types;
    preset.columns[1].width = 3100;
    preset.columns[2].visible = false;
    preset.columns[2].icon_shown = true;
    preset.level_count = 2;
    preset.flags = component_flags::present;
    // Only the preset goes into the header. The instructions reach the editor through the contract
    // alone, so collector instructions found in the header later must have been written by an
    // apply.
    header_put(header, preset);
    instructions.key = "tree";
    instructions.flags = component_flags::present;
    instructions.definition.group_by = {"Location"};
    // Two order entries stand against one group, and the tree level list still has a single level.
    instructions.definition.order_by = {{"Name", false}, {"Start", true}};
    contract.preset = &preset;
    contract.collector_instructions = &instructions;
  }
  // Runs an editor over the presentation; `apply`: it ends with OK.
  int run(std::function<void(Column_editor&)> act, bool apply = false) {
    // Each call makes a new editor, so nothing from an earlier session's working copy carries
    // over; only what reached the header or the fixture's members does.
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    // The lambda refers to locals of run(), so window.act may be called only while run() is
    // active.
    window.act = [&](Column_editor& e) {
      e.set_list_targets(&columns, &templates, &properties);
      // An ASSERT that fails inside act leaves act only. The detaching below still happens, and
      // the test body goes on after run().
      act(e);
      // The lists are detached before the editor goes away, and the queue is emptied after that,
      // so a second run in the same test doesn't start with updates of this one.
      e.set_list_targets(nullptr, nullptr, nullptr);
      (void)thread_update_queue().deliver_pending();
      return apply;
    };
    return editor.run_modal();
  }
  // Gives null both when the header has no templates and when the component is of another type, so
  // callers check the pointer before using it.
  const Column_templates_definition* stored_templates() const {
    return dynamic_cast<const Column_templates_definition*>(header.find(component_kind::column_templates));
  }
};

}  // namespace

TEST_F(Lists, TheColumnListShowsEachColumnOnEverySetAndKeepsItsColumnsOnARefill) {
  run([&](Column_editor& e) {
    Column_spreadsheet_knob knob(e);
    iTable_spreadsheet& t = knob.table();
    knob.fill_rows(t, e.working_preset(), 0);
    // The number of columns is five fixed ones plus one expression column per set: with
    // level_count 2 that makes 7. Width therefore stands at index 3 and the check boxes at 5 and
    // 6.
    EXPECT_EQ(column_names(t), (std::vector<std::string>{"col_caption", "col_expression", "col_expression",
                                                         "col_width", "col_type", "col_visible", "col_show_icon"}));
    EXPECT_EQ(t.columns()[1].caption, "Expression (0)");
    EXPECT_EQ(t.columns()[2].caption, "Expression (1)");
    // the knob's own rows: the first expression and the type column keep option 0x20 off
    EXPECT_EQ(t.columns()[1].options, 6u);
    EXPECT_EQ(t.columns()[4].cell_type, 2);
    ASSERT_EQ(t.row_count(), 3);
    EXPECT_EQ(row_names(t), (std::vector<std::string>{"Name", "Start", "Finish"}));
    EXPECT_EQ(text(t, 0, 1), "=group");
    EXPECT_EQ(text(t, 0, 2), "Name");
    EXPECT_EQ(text(t, 1, 3), "3100");
    EXPECT_EQ(text(t, 1, 4), "DATE*");  // a set may give another cell type
    // Start has the flag for cell types per set, hence the star. The simple list further down
    // shows the same column as plain "DATE".
    EXPECT_EQ(text(t, 2, 5), "0");
    EXPECT_EQ(text(t, 2, 6), "1");

    // a refill that keeps the columns keeps their widths and moves the selection by the shift
    t.select_cell(3, 1);
    Column_knob_command keep;
    keep.preset = e.working_preset();
    keep.flags = column_fill_flag::keep_columns;
    keep.row_shift = 1;
    // Row 1 plus the shift of 1 gives row 2, and column 3 stays. The second call would reach row
    // 3, which a list of three rows doesn't have.
    knob.apply_change(keep);
    EXPECT_EQ(t.selected_row(), 2);
    EXPECT_EQ(t.selected_column(), 3);
    // past the last row it stays on the last
    knob.apply_change(keep);
    EXPECT_EQ(t.selected_row(), 2);
    // without a preset the list is empty
    Column_knob_command none;
    knob.apply_change(none);
    EXPECT_EQ(t.row_count(), 0);

    // a preset without columns: no rows, every column there
    Column_preset_definition empty;
    empty.level_count = 1;
    Simple_column_spreadsheet_knob simple(e);
    simple.fill_rows(simple.table(), &empty, 0);
    // Five fixed columns plus one for the single expression set.
    EXPECT_EQ(simple.table().column_count(), 6);
    // the simple list fills the first expression set only and marks no cell type
    simple.fill_rows(simple.table(), e.working_preset(), 0);
    EXPECT_EQ(text(simple.table(), 0, 1), "=group");
    // Name has the source "Name" on set 1, so an empty text here shows that the second set was
    // left out.
    EXPECT_EQ(text(simple.table(), 0, 2), "");
    EXPECT_EQ(text(simple.table(), 1, 4), "DATE");
  });
}

TEST_F(Lists, TheTreeLevelListHasACaptionRowAndTellsThePropertyListWhatToShow) {
  run([&](Column_editor& e) {
    ASSERT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    (void)thread_update_queue().deliver_pending();
    // Drops what the mode switch told the property list, so told() sees only what the follow_cell
    // calls cause.
    properties.batches.clear();
    Column_spreadsheet_knob knob(e);
    iTable_spreadsheet& t = knob.table();
    knob.fill_expression_rows(t, e.collector_instructions(), e.working_preset(), 0);
    // After the three fixed columns comes one unnamed column per preset column, so list column 3 +
    // i belongs to listed column i. Their captions are in row 0 of the table.
    EXPECT_EQ(column_names(t), (std::vector<std::string>{"col_no", "col_tree_def", "col_expr_set_idx", "", "", ""}));
    ASSERT_EQ(t.row_count(), 2);  // the caption row and the one level
    EXPECT_EQ(text(t, 0, 3), "Name");
    EXPECT_EQ(text(t, 1, 0), "1");
    EXPECT_EQ(text(t, 1, 1), "Location");
    EXPECT_EQ(text(t, 1, 3), "=group");  // level 0's source expression

    // Delivers first and then collects pointers into properties.batches. The pointers die when the
    // batches are cleared, so each result has to be checked before the next clear. The cast relies
    // on this target getting property list commands only.
    const auto told = [&] {
      (void)thread_update_queue().deliver_pending();
      std::vector<const Property_list_command*> out;
      for (const auto& b : properties.batches)
        for (const Update_content_command* c = b->chain.first(); c; c = c->next)
          out.push_back(static_cast<const Property_list_command*>(c));
      return out;
    };
    // the caption row's tree definition shows the general settings
    knob.follow_cell(1, 0);
    auto got = told();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->settings, e.working_settings());
    EXPECT_EQ(got[0]->flags, 0);
    // a level's cell shows the level, a column's cell the column on that level
    properties.batches.clear();
    // follow_cell takes the column first: this is the tree definition of row 1, and row 1 is level
    // 0 because row 0 holds the captions.
    knob.follow_cell(1, 1);
    got = told();
    ASSERT_EQ(got.size(), 1u);
    // Compares addresses: the command refers to the editor's own level and not to a copy of it.
    EXPECT_EQ(got[0]->level, &e.tree_levels()[0]);
    properties.batches.clear();
    knob.follow_cell(3, 1);
    got = told();
    ASSERT_EQ(got.size(), 1u);
    // List column 3 less the three fixed ones is listed column 0, and row 1 is level 0, whose
    // expression set is 0.
    EXPECT_EQ(got[0]->column, e.listed_column(0));
    EXPECT_EQ(got[0]->expression_set, 0);
    EXPECT_EQ(got[0]->flags, property_list_flag::restore_selection);
    // the same cell again tells nothing
    properties.batches.clear();
    // The property list already shows this column on this level, so a repeat would only refill it
    // for nothing. Check box cells are the exception, tested further down.
    knob.follow_cell(3, 1);
    EXPECT_TRUE(told().empty());
  });
}

// In the tree levels the template list follows the chosen cell: a column's
// cell of a level lists the attributes of the items the level's rows carry
// (once per row), a tree definition the associations the rows can be
// grouped by, any other cell nothing.
TEST_F(Lists, TheTreeLevelListTellsTheTemplateListTheAttributesOrAssociationsOfTheCell) {
  // Declared outside the session because the editor is handed a raw pointer to one of the store's
  // types.
  qStore store;
  qType* location = store.resources().add_type(10, "Location", {}, 0);
  qType* activity = store.resources().add_type(11, "Activity", {}, 0);
  ASSERT_TRUE(location->add_property({"Name", Property_kind::string, {}, {}, 0}));
  ASSERT_TRUE(location->add_property({"Chainage", Property_kind::i32, {}, {}, 0}));
  ASSERT_TRUE(activity->add_property({"Name", Property_kind::string, {}, {}, 0}));
  // The target type is named by text and is registered in the same store, which lets the editor
  // get from Activity to the attributes of Location.
  ASSERT_TRUE(activity->add_property({"Location", Property_kind::item_ref, {}, "Location", 0}));
  // Makes the rows of level 0 carry Location items, so the level's attributes are those of
  // Location and not those of Activity, the row type.
  instructions.definition.group_items = {"self.Location"};
  run([&](Column_editor& e) {
    e.set_row_type(activity);
    ASSERT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    (void)thread_update_queue().deliver_pending();
    Column_spreadsheet_knob knob(e);
    knob.fill_expression_rows(knob.table(), e.collector_instructions(), e.working_preset(), 0);
    Template_spreadsheet_knob list(e);
    // what the template list shows after a move to (column, row)
    const auto shown_after = [&](int column, int row) {
      templates.batches.clear();
      knob.follow_cell(column, row);
      (void)thread_update_queue().deliver_pending();
      int commands = 0;
      for (auto& b : templates.batches) {
        for (const Update_content_command* c = b->chain.first(); c; c = c->next) ++commands;
        (void)list.process_change_list(column_editor_command::template_list, b.get(), nullptr, 0);
      }
      return std::make_pair(commands, row_names(list.table()));
    };
    // Row 0 stands above the levels, so its tree definition offers what the row type itself can be
    // grouped by. Activity has one item reference, Location.
    EXPECT_EQ(shown_after(1, 0), std::make_pair(1, std::vector<std::string>{"Location"}));
    EXPECT_EQ(e.template_list_content(), template_list_content::associations);
    EXPECT_EQ(shown_after(3, 1), std::make_pair(1, std::vector<std::string>{"Name", "Chainage"}));
    EXPECT_EQ(e.template_list_content(), template_list_content::attributes);
    // Column 4 is another preset column on the same level, and the items carried are the same, so
    // no command is sent.
    EXPECT_EQ(shown_after(4, 1).first, 0);  // the same level's attributes show already
    EXPECT_EQ(shown_after(1, 1), std::make_pair(1, std::vector<std::string>{"Location"}));
    // The expression set index has neither attributes nor associations. One command still arrives,
    // because the rows shown before have to go.
    EXPECT_EQ(shown_after(2, 1), std::make_pair(1, std::vector<std::string>{}));
    EXPECT_EQ(e.template_list_content(), template_list_content::nothing);
  });
}

// In the tree levels the columns stand side by side: a column moved, added
// or deleted refreshes the levels' list, the chosen cell following along the
// columns; a new or deleted column has the list's columns made anew.
TEST_F(Lists, ColumnsMovedAddedAndDeletedInTheTreeLevelsRefreshTheLevelsAlongTheColumns) {
  run([&](Column_editor& e) {
    ASSERT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
    (void)thread_update_queue().deliver_pending();
    // Clears before it delivers, so each call returns what was queued since the last one. The
    // values are copied into tuples, and no pointer into a batch survives the call.
    const auto told = [&] {
      columns.batches.clear();
      (void)thread_update_queue().deliver_pending();
      std::vector<std::tuple<bool, int, int, int>> out;  // instructions, flags, column and row shift
      for (const auto& b : columns.batches)
        for (const Update_content_command* c = b->chain.first(); c; c = c->next) {
          const auto* k = static_cast<const Column_knob_command*>(c);
          out.emplace_back(k->instructions == e.collector_instructions(), k->flags, k->column_shift, k->row_shift);
        }
      return out;
    };
    (void)told();
    ASSERT_TRUE(e.move(0, 1));
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{true, 1, 1, 0}}));
    // Takes back the move above, so the names checked below start from the original order. The
    // column shift is the distance moved, here -1.
    ASSERT_TRUE(e.move(1, -1));
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{true, 1, -1, 0}}));
    ASSERT_TRUE(e.new_column(0));
    // The new column goes in after column 0, and the shift of 1 puts the chosen cell on it. Flags
    // are 0 here, against 1 for a move, because the list's own columns change.
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{true, 0, 1, 0}}));
    std::vector<std::string> names;
    for (const Column_editor_entry& c : e.columns()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "C1", "Start", "Finish"}));
    // Deletes C1 again. Start slides into index 1, so the chosen cell needs no shift.
    ASSERT_TRUE(e.delete_column(1));
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{true, 0, 0, 0}}));
    // Three columns are left and index 2 is Finish. Nothing slides into its place, hence the shift
    // of -1.
    ASSERT_TRUE(e.delete_column(2));  // the last listed: the cell steps back
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{true, 0, -1, 0}}));
    // the columns' list again: rows, not columns, follow
    ASSERT_TRUE(e.set_list_mode(column_list_mode::columns));
    (void)told();
    ASSERT_TRUE(e.move(0, 1));
    // The same move as at the start now gives a row shift and no column shift, and the command
    // doesn't carry the collector instructions.
    EXPECT_EQ(told(), (std::vector<std::tuple<bool, int, int, int>>{{false, 1, 0, 1}}));
  });
}

TEST_F(Lists, ACheckBoxCellTellsAgainOnEveryMove) {
  run([&](Column_editor& e) {
    Column_spreadsheet_knob knob(e);
    knob.fill_rows(knob.table(), e.working_preset(), 0);
    (void)thread_update_queue().deliver_pending();
    properties.batches.clear();
    // Column 5 is caption, two expressions, width and type counted past. The same cell is visited
    // twice on purpose: where another cell would stay silent the second time, both visits must
    // arrive.
    knob.follow_cell(5, 0);  // "Visible"
    knob.follow_cell(5, 0);
    (void)thread_update_queue().deliver_pending();
    // Counts commands and not batches, since one batch can chain several commands.
    std::size_t commands = 0;
    for (const auto& b : properties.batches)
      for (const Update_content_command* c = b->chain.first(); c; c = c->next) ++commands;
    EXPECT_EQ(commands, 2u);
  });
}

// The property list's knob needs no editor, so these tests fill it directly from a record. The
// last argument of fill_column_rows is the expression set to show.
TEST(Property_list, AColumnListsOnlyWhatDiffersFromTheDefaults) {
  Property_spreadsheet_knob knob;
  iTable_spreadsheet& t = knob.table();
  Column_definition_record plain;
  plain.name = "Name";
  knob.fill_column_rows(t, &plain, 0);
  // These three rows are there for any named column; the others appear once a value leaves its
  // default.
  EXPECT_EQ(row_names(t), (std::vector<std::string>{"Caption", "Column id", "Width"}));
  EXPECT_EQ(column_names(t), (std::vector<std::string>{"col_prop_name", "col_prop_value"}));

  Column_definition_record c = plain;
  c.visible = false;
  c.icon_shown = true;
  c.type = Cell_type::date;
  c.expressions = {{{0, column_expr::source}, "Start"}, {{1, column_expr::source}, ""}};
  knob.fill_column_rows(t, &c, 0);
  const std::vector<std::string> on_set = row_names(t);
  // Only the first seven rows are held to an order; rows after the source expression are left
  // open.
  EXPECT_EQ(std::vector<std::string>(on_set.begin(), on_set.begin() + 7),
            (std::vector<std::string>{"Caption", "Column id", "Width", "Type", "Visible", "Show icon",
                                      "Source expression"}));
  EXPECT_EQ(text(t, 4, 1), "0");  // an unticked box
  EXPECT_EQ(t.row(4)->kind, 1);
  // an empty expression gives no row; a negative set ends after the switches
  knob.fill_column_rows(t, &c, 1);
  const std::vector<std::string> on_empty_set = row_names(t);
  EXPECT_EQ(std::count(on_empty_set.begin(), on_empty_set.end(), "Source expression"), 0);
  knob.fill_column_rows(t, &c, -1);
  // The seven rows above less "Source expression", which belongs to a set.
  EXPECT_EQ(row_names(t).size(), 6u);
  // no column: an empty list with its columns
  knob.fill_column_rows(t, nullptr, 0);
  EXPECT_EQ(t.row_count(), 0);
  EXPECT_EQ(t.column_count(), 2);
}

TEST(Property_list, DefaultSettingsAndLevelsShowTheirAlwaysRows) {
  Property_spreadsheet_knob knob;
  iTable_spreadsheet& t = knob.table();
  General_spreadsheet_presentation_settings s;
  knob.fill_settings_rows(t, &s);
  EXPECT_EQ(row_names(t), (std::vector<std::string>{"Hide grid lines", "Hide navigation lines", "Disable copy/cut/paste",
                                                    "Disable sorting", "Time accumulator start date",
                                                    "Time accumulator end date", "Time accumulator interval",
                                                    "Options item source", "Do not save scroll position"}));
  s.header_hidden = true;
  knob.fill_settings_rows(t, &s);
  EXPECT_EQ(row_names(t).back(), "Hide header");
  // a null settings pointer changes nothing
  knob.fill_settings_rows(t, nullptr);
  // A null column empties the list, but null settings leave the rows of the last fill in place.
  EXPECT_EQ(row_names(t).back(), "Hide header");

  Tree_preview_item level;
  level.group_by = "Location";
  knob.fill_level_rows(t, &level);
  // Order by and Filter are listed although this level has neither. Reference and User tag wait
  // for a value other than 0.
  EXPECT_EQ(row_names(t), (std::vector<std::string>{"Expression set index", "Order by", "Group by", "Filter",
                                                    "Show summary lines"}));
  // Both new rows go to fixed places and not to the end together: Reference comes second, User tag
  // last, which makes seven rows out of five.
  level.reference = 2;
  level.user_tag = 3;
  knob.fill_level_rows(t, &level);
  EXPECT_EQ(row_names(t), (std::vector<std::string>{"Expression set index", "Reference", "Order by", "Group by",
                                                    "Filter", "Show summary lines", "User tag"}));

  // a command with flags 16 and 32 leaves the selection one row below; 8 keeps the rows
  Property_list_command next;
  next.level = &level;
  next.flags = property_list_flag::restore_selection | property_list_flag::next_row;
  // Column 1, row 2: restoring the selection gives row 2, and next_row makes it 3.
  t.select_cell(1, 2);
  knob.apply_command(next);
  EXPECT_EQ(t.selected_row(), 3);
  Property_list_command keep;
  // This command carries no level, column or settings, yet the seven rows remain. Without next_row
  // the selection stays on row 3.
  keep.flags = property_list_flag::keep_rows | property_list_flag::restore_selection;
  knob.apply_command(keep);
  EXPECT_EQ(t.row_count(), 7);
  EXPECT_EQ(t.selected_row(), 3);
}

TEST_F(Lists, TemplatesAreListedByCaptionAndAttributesByType) {
  run([&](Column_editor& e) {
    Template_spreadsheet_knob knob(e);
    iTable_spreadsheet& t = knob.table();
    Column_templates_definition defs;
    for (const char* n : {"b", "A", ""}) {
      Column_definition_record c;
      c.name = n;
      defs.columns.push_back(c);
    }
    knob.fill_template_rows(t, &defs, 0);
    EXPECT_EQ(row_names(t), (std::vector<std::string>{"", "A", "b"}));
    ASSERT_EQ(e.templated_columns().size(), 3u);
    // templated_columns() runs parallel to the rows and points into the definition it was filled
    // from. Row 1 shows "A", which is also index 1 in defs.
    EXPECT_EQ(e.templated_columns()[1], &defs.columns[1]);
    EXPECT_EQ(e.template_list_content(), template_list_content::templates);
    // equal captions: after a single entry, before the first equal one of two or more
    Column_templates_definition same;
    for (const char* n : {"x", "x", "x"}) {
      Column_definition_record c;
      c.name = n;
      same.columns.push_back(c);
    }
    knob.fill_template_rows(t, &same, 0);
    // Traced: the first x stands alone, the second goes behind it, giving 0, 1. The third meets
    // two equal ones and goes before them, giving 2, 0, 1.
    EXPECT_EQ(e.templated_columns(),
              (std::vector<const Column_definition_record*>{&same.columns[2], &same.columns[0], &same.columns[1]}));
    knob.fill_template_rows(t, nullptr, 0);
    EXPECT_EQ(e.template_list_content(), template_list_content::nothing);
    EXPECT_EQ(t.row_count(), 0);

    // Made without a store, so the name "Section" in the property below can't be resolved,
    // although a type of that name exists.
    qType section(7, "Section", nullptr, 0);
    qType activity(8, "Activity", nullptr, 0);
    ASSERT_TRUE(activity.add_property({"Name", Property_kind::string, {}, {}, 0}));
    ASSERT_TRUE(activity.add_property({"Duration", Property_kind::i32, {}, {}, 0}));
    ASSERT_TRUE(activity.add_property({"Location", Property_kind::item_ref, {}, "Section", 0}));
    knob.refill_rows(t, &activity, template_list_flag::attributes);
    EXPECT_EQ(row_names(t), (std::vector<std::string>{"Name", "Duration", "Location"}));
    EXPECT_EQ(text(t, 0, 1), "string");
    EXPECT_EQ(text(t, 1, 1), "long");
    EXPECT_EQ(text(t, 2, 1), "item");  // the target type is not known to the type
    EXPECT_EQ(e.template_list_content(), template_list_content::attributes);
    knob.refill_rows(t, &activity, template_list_flag::associations);
    // Of the three properties only the item reference can be followed to another item, so it alone
    // is an association.
    EXPECT_EQ(row_names(t), (std::vector<std::string>{"Location"}));
    EXPECT_EQ(column_names(t), (std::vector<std::string>{"col_assoc_name", "col_assoc_type"}));
    EXPECT_EQ(e.template_list_content(), template_list_content::associations);
    EXPECT_EQ(attribute_type_name(259, &section), "Section");
    EXPECT_EQ(attribute_type_name(10, nullptr), "timespan");
    EXPECT_EQ(attribute_type_name(5, nullptr), "variant");
  });
}

TEST(Template_list, FindByNumberGivesTheFirstNotBelowOrTheLast) {
  const std::int32_t numbers[] = {10, 20, 30};
  struct Case {
    std::int32_t key;
    int index;
  };
  // The numbers must be ascending. 25 falls between 20 and 30 and gives index 2; 35 is above them
  // all and gives 2 as well. An index alone is thus no proof of a match: the caller has to compare
  // the number found there.
  for (const Case c : {Case{20, 1}, Case{25, 2}, Case{35, 2}, Case{5, 0}, Case{10, 0}, Case{30, 2}})
    EXPECT_EQ(find_by_number(numbers, c.key), c.index) << c.key;
  EXPECT_EQ(find_by_number({}, 1), -1);
  Column_definition_record a, b, none;
  a.name = "a";
  b.name = "B";
  // The expected sign is taken from the collation itself, because byte order would put "B" before
  // "a".
  EXPECT_EQ(compare_column_definition_names(&a, &b), string_collate_fun("a", "B") < 0 ? -1 : 1);
  // A record without a name sorts before a named one, and counts as equal to a null pointer.
  EXPECT_EQ(compare_column_definition_names(&none, &a), -1);
  EXPECT_EQ(compare_column_definition_names(&a, &none), 1);
  EXPECT_EQ(compare_column_definition_names(&none, nullptr), 0);
}

TEST_F(Lists, ColumnsCopiedIntoTheTemplatesAndBackReachThePresentationOnlyWhenApplied) {
  Column_templates_definition cost;
  Column_definition_record c;
  c.name = "Cost";
  c.expressions = {{{3, column_expr::source}, "Cost"}};
  cost.columns.push_back(c);
  cost.flags = component_flags::present;
  header_put(header, cost);
  // The same session runs twice, first cancelled and then applied. Its checks can hold both times
  // only if the cancelled run left the header's templates and columns alone.
  const auto edit = [&](Column_editor& e) {
    EXPECT_TRUE(e.copy_column_to_templates(0));
    EXPECT_FALSE(e.copy_column_to_templates(0));  // a template has the caption already
    // Name is among the templates already, so this adds Start and Finish. The second call finds
    // nothing left to add and gives false.
    EXPECT_TRUE(e.copy_all_columns_to_templates());
    EXPECT_FALSE(e.copy_all_columns_to_templates());
    // the template list refills from the working copy
    (void)thread_update_queue().deliver_pending();
    ASSERT_FALSE(templates.batches.empty());
    Template_spreadsheet_knob knob(e);
    for (auto& b : templates.batches) (void)knob.process_change_list(0, b.get(), nullptr, 0);
    // The list is sorted by caption, while the stored templates keep the order in which they were
    // added, as the check after the apply shows.
    EXPECT_EQ(row_names(knob.table()), (std::vector<std::string>{"Cost", "Finish", "Name", "Start"}));
    // a template whose caption a column has is not put twice
    EXPECT_FALSE(e.add_selected_template(1, 0));
    // The first argument is the row in the sorted list, the second the column to insert after. Row
    // 0 is Cost and lands at index 1; row 1 was Finish, a column already; row 4 is past the four
    // rows.
    EXPECT_TRUE(e.add_selected_template(0, 0));
    EXPECT_FALSE(e.add_selected_template(4, 0));
    EXPECT_EQ(e.columns()[1].name, "Cost");
    EXPECT_FALSE(e.add_all_templates(-1));  // every caption is listed now
  };
  EXPECT_EQ(run(edit), column_editor_outcome::none);
  ASSERT_NE(stored_templates(), nullptr);
  // After the cancel the header still has the one template it began with.
  EXPECT_EQ(stored_templates()->columns.size(), 1u);
  EXPECT_EQ(run(edit, true), column_editor_outcome::columns);
  ASSERT_NE(stored_templates(), nullptr);
  std::vector<std::string> kept;
  for (const Column_definition_record& t : stored_templates()->columns) kept.push_back(t.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"Cost", "Name", "Start", "Finish"}));
  const auto* p = dynamic_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(std::any_of(p->columns.begin(), p->columns.end(),
                          [](const Column_definition_record& r) { return r.name == "Cost"; }));
}

// A tree-level row edited in the column list goes back into its level: the
// tree definition text (the group, " --> " and a reference), the expression
// set index and each column's source on that level; the level column takes
// no edit, and apply compiles the new group into the instructions.
TEST_F(Lists, ATreeLevelRowEditedInTheColumnListGoesBackIntoItsLevel) {
  run(
      [&](Column_editor& e) {
        ASSERT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
        Column_spreadsheet_knob knob(e);
        iTable_spreadsheet& t = knob.table();
        knob.fill_expression_rows(t, e.collector_instructions(), e.working_preset(), 0);
        ASSERT_EQ(t.row_count(), 2);
        Column_editor_presenter presenter(e, t, Column_editor_presenter::List::columns);
        t.select_cell(0, 1);
        EXPECT_FALSE(presenter.apply_cell_value(0, 1, variant(7), 0));  // the level's number
        struct Case {
          const char* typed;
          std::string group;
          int reference;
        };
        // The text before the arrow is trimmed and becomes the group, the number after it the
        // reference. "  Crew --> 12 " gives "Crew" and 12; "Road" has no arrow, so the 12 must
        // fall back to 0; an arrow with nothing behind it gives 0 too.
        for (const Case& c : {Case{"  Crew --> 12 ", "Crew", 12}, Case{"Road", "Road", 0}, Case{" Zone -->", "Zone", 0}}) {
          t.select_cell(1, 1);
          EXPECT_TRUE(presenter.apply_cell_value(1, 1, variant(c.typed), 0)) << c.typed;
          EXPECT_EQ(e.tree_levels()[0].group_by, c.group) << c.typed;
          EXPECT_EQ(e.tree_levels()[0].reference, c.reference) << c.typed;
        }
        t.select_cell(2, 1);
        // The index is accepted as a number here and as text just below.
        EXPECT_TRUE(presenter.apply_cell_value(2, 1, variant(1), 0));
        EXPECT_EQ(e.tree_levels()[0].expression_set_index, 1);
        EXPECT_TRUE(presenter.apply_cell_value(2, 1, variant("0"), 0));
        EXPECT_EQ(e.tree_levels()[0].expression_set_index, 0);
        // Start's source on level 0
        t.select_cell(4, 1);
        // List column 4 is the three fixed columns plus index 1, so the edit belongs to Start. The
        // check on column 0 shows that its neighbour keeps its own source.
        EXPECT_TRUE(presenter.apply_cell_value(4, 1, variant("StartDate"), 0));
        const std::string* source = e.listed_column(1)->get_expression_def(0, column_expr::source);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(*source, "StartDate");
        EXPECT_EQ(*e.listed_column(0)->get_expression_def(0, column_expr::source), "=group");  // untouched
        // outside the tree-level mode the rows are not read as levels
        ASSERT_TRUE(e.set_list_mode(column_list_mode::columns));
        // The same table is still filled with level rows, so it is the editor's mode that makes
        // the call fail and not the content.
        EXPECT_FALSE(e.store_tree_rows(t));
        ASSERT_TRUE(e.set_list_mode(column_list_mode::tree_levels));
        t.select_cell(1, 1);
        EXPECT_TRUE(presenter.apply_cell_value(1, 1, variant("Zone"), 0));
      },
      true);
  // The set-up put no collector instructions into the header, so finding them shows that the apply
  // stored them.
  const auto* stored = dynamic_cast<const Auto_collector_instructions*>(header.find(component_kind::auto_collector));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->definition.group_by, std::vector<std::string>{"Zone"});
  const auto* p = dynamic_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(p, nullptr);
  // Start is still at index 1, as no column was moved; at() throws if the preset lost its columns.
  const std::string* source = p->columns.at(1).get_expression_def(0, column_expr::source);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(*source, "StartDate");
}

// Delete in the template list removes the template its row shows (the list
// is sorted by caption, the templates are not); nothing goes with no row
// chosen, a row past the list or while the list
// shows no templates; apply keeps the rest, cancel all.
TEST_F(Lists, DeleteInTheTemplateListRemovesTheTemplateItsRowShows) {
  Column_templates_definition defs;
  for (const char* n : {"Z", "Cost", "A"}) {
    Column_definition_record c;
    c.name = n;
    defs.columns.push_back(c);
  }
  defs.flags = component_flags::present;
  header_put(header, defs);
  const auto edit = [&](Column_editor& e) {
    Template_spreadsheet_knob knob(e);
    Column_editor_presenter presenter(e, knob.table(), Column_editor_presenter::List::templates);
    // before the list shows the templates nothing goes
    EXPECT_FALSE(e.delete_template(0));
    knob.fill_template_rows(knob.table(), e.column_templates(), 0);
    ASSERT_EQ(row_names(knob.table()), (std::vector<std::string>{"A", "Cost", "Z"}));
    for (int row : {-1, 3}) EXPECT_FALSE(e.delete_template(row)) << row;
    // Column 0, row 1, which shows Cost. The presenter takes the row from the table's selection.
    knob.table().select_cell(0, 1);
    EXPECT_TRUE(presenter.delete_selected_template());
    ASSERT_EQ(e.column_templates()->columns.size(), 2u);
    EXPECT_EQ(e.column_templates()->columns[0].name, "Z");
    EXPECT_EQ(e.column_templates()->columns[1].name, "A");
    // the list refills from the working copy
    (void)thread_update_queue().deliver_pending();
    // Until the batches are replayed the table still shows the deleted template, and its row
    // numbers don't match the two that remain.
    for (auto& b : templates.batches) (void)knob.process_change_list(0, b.get(), nullptr, 0);
    EXPECT_EQ(row_names(knob.table()), (std::vector<std::string>{"A", "Z"}));
    // the column list's presenter deletes no template
    Column_editor_presenter columns(e, knob.table(), Column_editor_presenter::List::columns);
    // True comes back although nothing was deleted, so the result doesn't tell whether a template
    // went. The size check does.
    EXPECT_TRUE(columns.delete_selected_template());
    EXPECT_EQ(e.column_templates()->columns.size(), 2u);
    knob.table().select_cell(0, 0);
    // Row 0 shows A, which is stored at index 1 behind Z. That Z is the one left in the header
    // shows that the row was looked up in the sorted list and not in the stored order.
    EXPECT_TRUE(e.delete_template(0));
    EXPECT_EQ(e.column_templates()->columns.size(), 1u);
  };
  EXPECT_EQ(run(edit), column_editor_outcome::none);
  ASSERT_NE(stored_templates(), nullptr);
  // The cancelled session deleted two templates from its working copy, and the header still has
  // all three.
  EXPECT_EQ(stored_templates()->columns.size(), 3u);
  EXPECT_EQ(run(edit, true), column_editor_outcome::columns);
  ASSERT_NE(stored_templates(), nullptr);
  ASSERT_EQ(stored_templates()->columns.size(), 1u);
  EXPECT_EQ(stored_templates()->columns[0].name, "Z");
}

TEST_F(Lists, AllTemplatesGoAfterTheSelectedColumnInTheirStoredOrderAndRaiseTheSets) {
  Column_templates_definition defs;
  for (const char* n : {"Z", "Cost", "A"}) {
    Column_definition_record c;
    c.name = n;
    defs.columns.push_back(c);
  }
  // Set 6 lies beyond the two sets of the preset, so taking this template over has to raise the
  // number of sets.
  defs.columns[1].expressions = {{{6, column_expr::source}, "Cost"}};
  defs.flags = component_flags::present;
  header_put(header, defs);
  run([&](Column_editor& e) {
    EXPECT_TRUE(e.add_all_templates(0));
    std::vector<std::string> names;
    for (const Column_editor_entry& c : e.columns()) names.push_back(c.name);
    // The three go in behind column 0 as one block in stored order, not sorted as the template
    // list would show them.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Z", "Cost", "A", "Start", "Finish"}));
    // Sets count from 0, so a source on set 6 needs 7 of them.
    EXPECT_EQ(e.working_preset()->level_count, 7);
  });
}

TEST(Column_editor_idle, AnEnterIdleStartsAnIdlePeriodInsteadOfTakingTheWindowAsACount) {
  struct Case {
    unsigned message;
    std::intptr_t lparam;
    long count;
  };
  // For 0x36A the second value is the count, and -1 is raised to 0. For 0x121 it is disregarded:
  // 0x10A2C, a large number if read as a count, gives 0.
  for (const Case c : {Case{0x36A, 0, 0}, Case{0x36A, 3, 3}, Case{0x36A, -1, 0}, Case{0x121, 0x10A2C, 0},
                       Case{0x121, 0, 0}})
    EXPECT_EQ(column_editor_idle_count(c.message, c.lparam), c.count) << c.message << " " << c.lparam;
}

// The preset box's list: its column even with no saved preset, one row per
// saved one, and each fill starts afresh (no duplicates, stale rows gone).
TEST_F(Lists, ThePresetListHasItsColumnAndTheSavedPresetsAsTheyAreNow) {
  // Gathered during the session and compared after it, as the list and the editor are gone by
  // then.
  std::vector<std::string> empty_rows, names, captions, after_second_fill, after_delete;
  (void)run([&](Column_editor& e) {
    iTable_spreadsheet list;
    fill_preset_list(e, list);
    names = column_names(list);
    for (const Table_column& c : list.columns()) captions.push_back(c.caption);
    empty_rows = row_names(list);
    std::string error;
    ASSERT_TRUE(e.save_preset("wide", error)) << error;
    ASSERT_TRUE(e.save_preset("narrow", error)) << error;
    fill_preset_list(e, list);
    fill_preset_list(e, list);
    after_second_fill = row_names(list);
    ASSERT_TRUE(e.delete_preset("wide"));
    // the drop-down opens from a definition over the list refilled: a presenter's list of rows kept
    Combo_popup_definition definition;
    // The list still holds the deleted "wide" at this point. Preparing the drop-down refills it
    // and stores its address in the definition, so the list must outlive the definition.
    prepare_preset_dropdown(e, list, definition);
    EXPECT_EQ(definition.list_table, &list);
    EXPECT_EQ(definition.list_kind, 528);
    EXPECT_EQ(definition.list_flags, 0x3u);
    after_delete = row_names(list);
    EXPECT_EQ(column_names(list), std::vector<std::string>{"col_preset"});
  });
  EXPECT_EQ(names, std::vector<std::string>{"col_preset"});
  EXPECT_EQ(captions, std::vector<std::string>{"Preset name"});
  EXPECT_TRUE(empty_rows.empty());
  // Presets appear in the order they were saved; sorting would have put "narrow" first.
  EXPECT_EQ(after_second_fill, (std::vector<std::string>{"wide", "narrow"}));
  EXPECT_EQ(after_delete, std::vector<std::string>{"narrow"});
}

TEST_F(Lists, TheChoiceListOffersTheNamesTheSelectionTakesAndTheValuesOfAnEnumeratedProperty) {
  run([&](Column_editor& e) {
    iTable_spreadsheet t;
    // Reads the caption anew at each call, since a fill may replace the list's columns.
    const auto caption = [&] { return t.columns().at(0).caption; };
    struct Names {
      const char* what;
      bool settings;
      int column;
      int set;
      std::size_t rows;
      const char* first;
    };
    const Names names[] = {
        {"the settings", true, -1, -1, 118, nullptr},
        {"a column on a set", false, 0, 0, 78, nullptr},
        {"a tree level", false, -1, 0, 9, "Expression set index"},
        {"a level not there", false, -1, 5, 0, nullptr},
    };
    for (const Names& n : names) {
      // The third argument is the cell's column: 0 asks for property names, 1 for the values of
      // the named property. With the settings flag off, a column of -1 means the tree level given
      // by the set.
      fill_choice_list(e, t, 0, n.settings, n.column, n.set, {});
      EXPECT_EQ(caption(), "Property") << n.what;
      // Set 5 has no level, so its list comes out empty, but the "Property" column is still there.
      ASSERT_EQ(list_texts(t).size(), n.rows) << n.what;
      if (n.first) {
        EXPECT_EQ(list_texts(t).front(), n.first) << n.what;
      }
    }
    EXPECT_EQ(t.find_column("col_property"), 0);
    EXPECT_EQ(t.column_count(), 1);
    // With a negative set only the properties that belong to the column as a whole are offered: 6
    // names against 78 on set 0.
    fill_choice_list(e, t, 0, false, 1, -1, {});
    EXPECT_EQ(list_texts(t),
              (std::vector<std::string>{"Caption", "Width", "Type", "Visible", "Show icon", "Display group name"}));

    struct Values {
      const char* property;
      const char* caption;
      std::vector<std::string> rows;
    };
    const Values values[] = {
        {"Gantt summary column", "Gantt summary column", {"None", "Start coordinate", "End coordinate"}},
        {"Combo force none", "Combo none forcing", {"Default", "Always show <none>", "Never show <none>"}},
    };
    for (const Values& v : values) {
      fill_choice_list(e, t, 1, false, 0, 0, v.property);
      EXPECT_EQ(caption(), v.caption) << v.property;
      EXPECT_EQ(list_texts(t), v.rows) << v.property;
    }
    fill_choice_list(e, t, 1, false, 0, 0, "Cell type");
    EXPECT_EQ(caption(), "Type");
    const std::vector<std::string> types = list_texts(t);
    ASSERT_EQ(types.size(), 21u);
    EXPECT_EQ(types.front(), "TEXT");
    // a value without a list, and any other cell, leave the list as it was
    fill_choice_list(e, t, 1, false, 0, 0, "Width");
    fill_choice_list(e, t, 2, false, 0, 0, "Caption");
    EXPECT_EQ(caption(), "Type");
    // Compared with the copy taken before the two calls, so a list emptied or refilled with
    // something else would show.
    EXPECT_EQ(list_texts(t), types);
  });
}

TEST(Type_list, TheCellTypesAreWrittenOnceUnderTheTypeColumn) {
  iTable_spreadsheet t;
  fill_type_list(t);
  ASSERT_EQ(t.find_column("col_type"), 0);
  EXPECT_EQ(t.columns()[0].caption, "Type");
  const std::vector<std::string> types = list_texts(t);
  ASSERT_EQ(types.size(), 21u);
  EXPECT_EQ(types.front(), "TEXT");
  EXPECT_EQ(types.back(), "CONDITIONAL CIRCLE");
  fill_type_list(t);
  // The second fill replaces the rows of the first; appending would give 42.
  EXPECT_EQ(t.row_count(), 21);
}
