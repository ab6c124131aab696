#include "spreadsheet/window/column_editor_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "spreadsheet/window/column_editor_lists.h"
#include "spreadsheet/window/column_editor_properties.h"

using namespace kernel;
using List = Column_editor_presenter::List;

namespace {

struct Window : iColumn_editor_window {
  std::function<void(Column_editor&)> act;
  bool run(Column_editor& editor) override {
    act(editor);
    return true;
  }
};

std::string text(const iTable_spreadsheet& t, int row, int column) {
  const variant* v = t.cell(row, column);
  return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string();
}

struct Editor_cells : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Window window;
  void SetUp() override {
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c;
      c.name = n;
      c.width = 2000;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    contract.preset = &preset;
  }
  void run(std::function<void(Column_editor&)> act) {
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    (void)editor.run_modal();
  }
};

}  // namespace

TEST_F(Editor_cells, APropertyValueGoesIntoTheChosenColumnByItsNameAndARefusedOneLeavesTheCell) {
  struct Case {
    const char* what;
    int row;  // of the property list: 0 Caption, 1 Column id, 2 Width
    int column;
    const char* name;  // written into the name cell first, when given
    const char* value;
    int target;
    bool taken;
  };
  const Case cases[] = {
      {"a width", 2, 1, nullptr, "3000", 1, true},
      {"a caption", 0, 1, nullptr, "Begin", 1, true},
      {"no column chosen", 2, 1, nullptr, "3000", -1, false},
      {"a column not there", 2, 1, nullptr, "3000", 7, false},
      {"the name cell", 2, 0, nullptr, "Caption", 1, false},
      {"a name no property has", 2, 1, "No such property", "3000", 1, false},
      {"a cell past the columns", 2, 5, nullptr, "3000", 1, false},
  };
  for (const Case& c : cases) {
    run([&](Column_editor& e) {
      Property_spreadsheet_knob knob;
      iTable_spreadsheet& t = knob.table();
      knob.fill_column_rows(t, e.listed_column(1), -1);
      if (c.name) (void)t.set_cell(c.row, 0, variant(c.name));
      const std::string before = text(t, c.row, c.column);
      Column_editor_presenter p(e, t, List::properties);
      EXPECT_EQ(p.apply_cell_value(c.column, c.row, variant(c.value), c.target), c.taken) << c.what;
      EXPECT_EQ(text(t, c.row, c.column), c.taken ? std::string(c.value) : before) << c.what;
      int kind = 0;
      const std::string name = c.row == 0 ? "Caption" : "Width";
      const std::string now = e.column_property(1, name, -1, kind).to_string().c_str();
      EXPECT_EQ(now == c.value, c.taken && c.target == 1) << c.what;
    });
  }
}

TEST_F(Editor_cells, AnEditedColumnRowIsReadBackAndTheTemplatesTakeNoEdit) {
  run([&](Column_editor& e) {
    Column_spreadsheet_knob columns(e);
    iTable_spreadsheet& t = columns.table();
    columns.fill_rows(t, e.working_preset(), 0);
    Column_editor_presenter p(e, t, List::columns);
    ASSERT_TRUE(p.is_cell_editable(0, 1));
    EXPECT_TRUE(p.apply_cell_value(t.find_column("col_caption"), 1, variant("Begin"), 1));
    EXPECT_EQ(e.columns().at(1).name, "Begin");
    EXPECT_TRUE(p.apply_cell_value(t.find_column("col_width"), 2, variant("2750"), 2));
    int kind = 0;
    EXPECT_EQ(e.column_property(2, "Width", -1, kind).to_long(), 2750);
    EXPECT_FALSE(p.apply_cell_value(0, 9, variant("x"), 1));  // no such row

    // a double click on the visible cell hides the column, a second shows it
    const int visible = t.find_column("col_visible");
    EXPECT_TRUE(p.apply_user_input(visible, 0, 0));
    EXPECT_FALSE(e.columns().at(0).visible);
    EXPECT_TRUE(p.apply_user_input(visible, 0, 0));
    EXPECT_TRUE(e.columns().at(0).visible);

    Template_spreadsheet_knob templates(e);
    iTable_spreadsheet& tt = templates.table();
    tt.add_column("c", "C", 100, 1, 0);
    tt.insert_rows(0, 1);
    Column_editor_presenter tp(e, tt, List::templates);
    EXPECT_FALSE(tp.is_cell_editable(0, 0));
    EXPECT_FALSE(tp.apply_cell_value(0, 0, variant("x"), 0));
    EXPECT_EQ(tp.insert_row(), -1);
  });
}

TEST_F(Editor_cells, AYesNoPropertyTogglesAndF3AddsAnEmptyRowBelowTheSelection) {
  run([&](Column_editor& e) {
    // a hidden column lists its "Visible" row
    ASSERT_TRUE(e.set_visible(0, false));
    Property_spreadsheet_knob knob;
    iTable_spreadsheet& t = knob.table();
    knob.fill_column_rows(t, e.listed_column(0), -1);
    int row = -1;
    for (int r = 0; r < t.row_count(); ++r)
      if (text(t, r, 0) == "Visible") row = r;
    ASSERT_GE(row, 0);
    Column_editor_presenter p(e, t, List::properties);
    EXPECT_FALSE(p.apply_user_input(0, row, 0));  // the name cell
    EXPECT_TRUE(p.apply_user_input(1, row, 0));
    EXPECT_TRUE(e.columns().at(0).visible);
    // a text with a number that is not zero has no zero of its kind: refused
    (void)t.set_cell(row, 1, variant("5 rows"));
    EXPECT_FALSE(p.apply_user_input(1, row, 0));
    EXPECT_EQ(text(t, row, 1), "5 rows");

    t.select_cell(0, 1);
    const int rows = t.row_count();
    EXPECT_EQ(p.insert_row(), 2);
    EXPECT_EQ(t.row_count(), rows + 1);
    EXPECT_TRUE(text(t, 2, 0).empty());
    EXPECT_EQ(t.selected_row(), 2);
  });
}

// A row picked from a list cell's drop-down: a property name brings that
// property's value into its row (a yes/no one its kind too), a named value
// goes into the chosen column (without one the cell only shows it), a cell
// type picked in the column list becomes the column's type; a pick nothing
// takes leaves the cell as it was.
TEST_F(Editor_cells, APickedNameBringsItsValueAndAPickedValueOrTypeGoesIntoTheColumn) {
  struct Case {
    const char* what;
    List list;
    int column;     // of the table
    const char* picked;
    int target;
    bool taken;
    const char* name_after;   // the row's name cell (property list)
    const char* value_after;  // the row's value cell, or the picked cell
  };
  const Case cases[] = {
      {"a name of the chosen column", List::properties, 0, "Width", 1, true, "Width", "2000"},
      {"a name without a column", List::properties, 0, "Width", -1, true, "Width", "Width"},
      {"a named value", List::properties, 1, "DATE", 1, true, "Type", "DATE"},
      {"a value for a column not there", List::properties, 1, "DATE", 7, false, "Type", ""},
      {"a value without a column: shown, not applied", List::properties, 1, "DATE", -1, true, "Type", "DATE"},
      {"a cell type in the column list", List::columns, -1, "CHECKBOX", 1, true, nullptr, "CHECKBOX"},
      {"a template", List::templates, 0, "x", 1, false, nullptr, ""},
  };
  for (const Case& c : cases) {
    run([&](Column_editor& e) {
      Property_spreadsheet_knob knob;
      Column_spreadsheet_knob columns(e);
      Template_spreadsheet_knob templates(e);
      iTable_spreadsheet* t = &knob.table();
      int row = 0, column = c.column;
      if (c.list == List::properties) {
        t->insert_rows(0, 1);
        t->add_column("col_prop_name", "Property name", 7000, 2, 9);
        t->add_column("col_prop_value", "Property value", 8000, 1, 6);
        if (c.column == 1) (void)t->set_cell(0, 0, variant("Type"));
      } else if (c.list == List::columns) {
        t = &columns.table();
        columns.fill_rows(*t, e.working_preset(), 0);
        row = 1;
        column = t->find_column("col_type");
      } else {
        t = &templates.table();
        t->add_column("c", "C", 100, 1, 0);
        t->insert_rows(0, 1);
      }
      const std::string before = text(*t, row, column);
      Column_editor_presenter p(e, *t, c.list);
      EXPECT_EQ(p.apply_choice(column, row, c.picked, c.target), c.taken) << c.what;
      if (c.name_after) {
        EXPECT_EQ(text(*t, row, 0), c.name_after) << c.what;
      }
      const int shown = c.list == List::properties ? 1 : column;
      EXPECT_EQ(text(*t, row, shown), c.taken || c.list != List::properties ? std::string(c.value_after) : before)
          << c.what;
      int kind = 0;
      const std::string type = e.column_property(1, "Type", -1, kind).to_string().c_str();
      const bool typed = c.taken && (c.list == List::columns || (c.column == 1 && c.target == 1));
      EXPECT_EQ(type == c.picked, typed) << c.what << ": " << type;
    });
  }
  // a yes/no name marks its row as one
  run([&](Column_editor& e) {
    Property_spreadsheet_knob knob;
    iTable_spreadsheet& t = knob.table();
    knob.fill_column_rows(t, e.listed_column(0), -1);
    t.insert_rows(0, 1);
    Column_editor_presenter p(e, t, List::properties);
    ASSERT_TRUE(p.apply_choice(0, 0, "Visible", 0));
    EXPECT_EQ(t.row(0)->kind, property_value_kind::yes_no);
  });
}

// The settings target: the property list writes the general settings, a
// yes/no one typed as it shows or toggled, and a picked setting's name
// brings its value.
TEST_F(Editor_cells, TheSettingsTargetWritesTheGeneralSettings) {
  constexpr int settings = Column_editor_presenter::settings_target;
  run([&](Column_editor& e) {
    ASSERT_TRUE(e.has_settings());
    Property_spreadsheet_knob knob;
    iTable_spreadsheet& t = knob.table();
    knob.fill_settings_rows(t, e.working_settings());
    Column_editor_presenter p(e, t, List::properties);
    int row = -1, yes_no = -1;
    for (int r = 0; r < t.row_count(); ++r) {
      if (text(t, r, 0) == "Options item source") row = r;
      if (text(t, r, 0) == "Disable sorting") yes_no = r;
    }
    ASSERT_GE(row, 0);
    ASSERT_GE(yes_no, 0);
    EXPECT_TRUE(p.apply_cell_value(1, row, variant("self.Options"), settings));
    int kind = 0;
    EXPECT_EQ(std::string(e.setting("Options item source", kind).to_string().c_str()), "self.Options");
    EXPECT_TRUE(p.apply_cell_value(1, yes_no, variant("Yes"), settings));
    EXPECT_EQ(e.setting("Disable sorting", kind).to_long(), 1);
    knob.fill_settings_rows(t, e.working_settings());  // as the window shows it after a write
    EXPECT_TRUE(p.apply_user_input(1, yes_no, settings));
    EXPECT_EQ(e.setting("Disable sorting", kind).to_long(), 0);
    // a name of no setting is refused
    (void)t.set_cell(row, 0, variant("No such setting"));
    EXPECT_FALSE(p.apply_cell_value(1, row, variant("x"), settings));
    // a picked name shows the setting's value
    ASSERT_TRUE(p.apply_choice(0, row, "Options item source", settings));
    EXPECT_EQ(text(t, row, 1), "self.Options");
  });
}

// Which drop-down a list cell opens, and what it offers.
TEST_F(Editor_cells, ACellDropsTheTypesTheNamesOrTheValuesItsPropertyTakes) {
  constexpr int settings = Column_editor_presenter::settings_target;
  struct Case {
    const char* what;
    List list;
    const char* cell;  // the property list's name cell, or the column list's column
    int column;        // the property list's cell
    int target;
    const char* list_drops;  // "types", "choices" or none
    const char* offered;     // a row the list offers
  };
  const Case cases[] = {
      {"a type cell", List::columns, "col_type", 0, 1, "types", "DATE"},
      {"a caption cell", List::columns, "col_caption", 0, 1, nullptr, nullptr},
      {"a column's names", List::properties, "Width", 0, 1, "choices", "Caption"},
      {"the settings' names", List::properties, "Width", 0, settings, "choices", "Options item source"},
      {"a named value", List::properties, "Type", 1, 1, "choices", "CHECKBOX"},
      {"a value without a list", List::properties, "Width", 1, 1, nullptr, nullptr},
      {"a template", List::templates, nullptr, 0, 1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    run([&](Column_editor& e) {
      Property_spreadsheet_knob knob;
      Column_spreadsheet_knob columns(e);
      iTable_spreadsheet* t = &knob.table();
      int row = 0, column = c.column;
      if (c.list == List::properties) {
        knob.fill_column_rows(*t, e.listed_column(1), -1);
        t->insert_rows(0, 1);
        (void)t->set_cell(0, 0, variant(c.cell));
      } else if (c.list == List::columns) {
        t = &columns.table();
        columns.fill_rows(*t, e.working_preset(), 0);
        row = 1;
        column = t->find_column(c.cell);
      } else {
        t->add_column("c", "C", 100, 1, 0);
        t->insert_rows(0, 1);
      }
      iTable_spreadsheet types, choices;
      Column_editor_presenter p(e, *t, c.list);
      iTable_spreadsheet* dropped = p.prepare_dropdown(column, row, c.target, -1, types, choices);
      const iTable_spreadsheet* expected = !c.list_drops                         ? nullptr
                                           : std::string(c.list_drops) == "types" ? &types
                                                                                  : &choices;
      EXPECT_EQ(dropped, expected) << c.what;
      // as the popup definition the drop-down opens from: a presenter's list of rows the editor keeps
      Combo_popup_definition definition;
      definition.list_flags = Combo_popup_definition::none_entry;
      EXPECT_TRUE(p.prepare_dropdown(definition, column, row, c.target, -1, types, choices));
      EXPECT_EQ(definition.list_table, expected) << c.what;
      EXPECT_EQ(definition.list_kind, 528) << c.what;
      EXPECT_EQ(definition.list_flags, Combo_popup_definition::none_entry | 0x3u) << c.what;
      if (!dropped || !c.offered) return;
      const std::vector<std::string> rows = list_texts(*dropped);
      EXPECT_NE(std::find(rows.begin(), rows.end(), c.offered), rows.end()) << c.what;
      // a taken row is one the list holds
      EXPECT_TRUE(Column_editor_presenter::row_kind(*dropped, 0)) << c.what;
      EXPECT_FALSE(Column_editor_presenter::row_kind(*dropped, -1)) << c.what;
      EXPECT_FALSE(Column_editor_presenter::row_kind(*dropped, dropped->row_count())) << c.what;
    });
  }
  // no cell there, no list
  run([&](Column_editor& e) {
    Property_spreadsheet_knob knob;
    iTable_spreadsheet types, choices;
    Column_editor_presenter p(e, knob.table(), List::properties);
    EXPECT_EQ(p.prepare_dropdown(0, 3, 1, -1, types, choices), nullptr);
  });
}
