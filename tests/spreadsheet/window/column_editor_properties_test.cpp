/*
 * Checks reading and writing of column properties and general settings by name, first on bare
 * records and then through the editor. The record tests write with value_to_column_definition or
 * value_to_column_settings, read back with the matching to-value call, and look at both the value
 * and the kind it reports. The set argument chooses which definition is meant, with -1 standing
 * for every set. The fixture tests run a modal editor over a presentation header with a scripted
 * window, whose result decides between OK and cancel, and then look in the header for what was
 * kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/window/column_editor.h"
#include "spreadsheet/window/column_editor_properties.h"

using namespace kernel;
using namespace column_editor_names;

namespace {

std::string text(const variant& v) { return v.HasMemory() ? v.to_string().str() : std::string("<none>"); }

// The source expression is stored under set -1, the definition that sets without one of their own
// fall back to. The width is left at the record's default, which CancelChangesNothing expects to
// be 2000.
Column_definition_record text_column() {
  Column_definition_record c;
  c.name = "Name";
  c.type = Cell_type::text;
  c.expressions[{-1, column_expr::source}] = "self.Name";
  return c;
}

// The column properties whose values are names, with every name they take.
struct Named_case {
  // Compared by text with an entry of column_property_names, so a misspelt property here would
  // send that property down the number branch instead.
  std::string_view property;
  std::vector<std::string> values;
};

// Copies the names from index from to the end. With from 1 the first name is left out, as the
// "Type" case needs, while "Cell type" goes through all of them.
std::vector<std::string> all(std::span<const std::string_view> names, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < names.size(); ++i) out.emplace_back(names[i]);
  return out;
}

}  // namespace

// The display orders hold indexes into the name tables, so a name added to a table without its
// place in the order fails here.
TEST(Property_names, DisplayOrdersNameEveryEntryOnceAndLookupsFallBack) {
  // n distinct numbers whose smallest is 0 and largest n - 1 must be every index once. With n = 3,
  // {2, 0, 1} passes, while {0, 2, 2} leaves two numbers in the set and fails on its size. The
  // sizes are compared before the ends of the set are read.
  const auto is_permutation = [](auto order, std::size_t n) {
    std::set<int> seen(order.begin(), order.end());
    return order.size() == n && seen.size() == n && *seen.begin() == 0 && *seen.rbegin() == static_cast<int>(n - 1);
  };
  EXPECT_TRUE(is_permutation(column_property_display_order, column_property_names.size()));
  EXPECT_TRUE(is_permutation(spreadsheet_setting_display_order, spreadsheet_setting_names.size()));
  // Goes through the order to the name: position 0 of the list holds an index, and that index
  // holds the text.
  EXPECT_EQ(column_property_names[static_cast<std::size_t>(column_property_display_order[0])], "Accumulator expression");
  EXPECT_EQ(spreadsheet_setting_names[static_cast<std::size_t>(spreadsheet_setting_display_order[2])],
            "Bold summary lines");
  // No text and an unknown text are different cases for a cell type: the empty one gives 0, the
  // unknown one 1. Roles and forcings give 0 for an unknown name.
  EXPECT_EQ(cell_type_code(""), 0);
  EXPECT_EQ(cell_type_code("CONDITIONAL CIRCLE"), 21);
  EXPECT_EQ(cell_type_code("NO SUCH"), 1);
  EXPECT_EQ(coordinate_role_from_name("x"), 0);
  EXPECT_EQ(none_forcing_from_name("x"), 0);
  // each table is searched on its own
  EXPECT_EQ(find_name(column_property_names, "Disable F3"), -1);
  // The same name stands at 68 in one table and at 97 in the other, so an index has a meaning only
  // together with the table it was found in.
  EXPECT_EQ(find_name(column_property_names, "Don't draw not editable mark"), 68);
  EXPECT_EQ(find_name(spreadsheet_setting_names, "Don't draw not editable mark"), 97);
  // a stored index that names nothing reads as the first name, never past the table
  EXPECT_EQ(name_at(period_names, 7), "None");
  EXPECT_EQ(name_at(none_forcing_names, -3), "Default");
}

// Every column property reads back what was written: texts and numbers by a
// value of their own, names by every name they take.
TEST(Column_properties, EveryPropertyReadsBackWhatWasWritten) {
  const std::vector<Named_case> named = {
      {"Type", all(cell_type_names, 1)},
      {"Cell type", all(cell_type_names, 0)},
      {"Placement", {"Left margin", "Right margin", "Center"}},
      {"iSearch", {"0", "1", ""}},
      {"Gantt summary column", all(coordinate_role_names)},
      {"Combo force none", all(none_forcing_names)},
  };
  // -1 writes for every set, 0 and 2 for one set, so each property has to read back both through
  // the shared definition and through a set's own.
  for (int set : {-1, 0, 2}) {
    for (std::size_t i = 0; i < column_property_names.size(); ++i) {
      const std::string_view name = column_property_names[i];
      SCOPED_TRACE(std::string(name) + " on set " + std::to_string(set));
      // A new column for each property and set, so that no earlier write can be what is read back.
      Column_definition_record c = text_column();
      int kind = -1;
      // The first read tells the rest of the loop what it deals with: its kind picks the yes/no
      // branch, and its type code tells whether to write a text or an integer.
      const variant before = column_definition_to_value(c, name, set, kind);
      // These two are in the name table but have no value to edit: the read gives nothing and the
      // write is refused with false.
      if (name == "Numbering" || name == "Column id") {
        EXPECT_FALSE(before.HasMemory());
        EXPECT_FALSE(value_to_column_definition(c, name, variant(5), set));
        continue;
      }
      // Named properties are taken out before the number branch, because a made-up number is no
      // name they know and would read back as a fallback.
      if (const auto n = std::ranges::find(named, name, &Named_case::property); n != named.end()) {
        for (const std::string& v : n->values) {
          ASSERT_TRUE(value_to_column_definition(c, name, variant(v.c_str()), set));
          EXPECT_EQ(text(column_definition_to_value(c, name, set, kind)), v);
        }
        continue;
      }
      if (kind == property_value_kind::yes_no) {
        // Any number but zero switches on, so 5 is compared as a truth value and not as 5. The
        // last 0 shows that the switch also goes off again.
        for (int v : {0, 5, 0}) {
          ASSERT_TRUE(value_to_column_definition(c, name, variant(v), set));
          EXPECT_EQ(column_definition_to_value(c, name, set, kind).to_long() != 0, v != 0);
          EXPECT_EQ(kind, property_value_kind::yes_no);
        }
        continue;
      }
      // a number of its own, as a text or an integer as the property reads
      const int v = 1000 + static_cast<int>(i);
      // The value written has the type the property reads: at index 68 a text property gets "1068"
      // and a number property 1068. The type code has to survive the round trip as well as the
      // digits.
      const bool reads_text = before.GetTypeCode() == variant::vt_string;
      ASSERT_TRUE(value_to_column_definition(c, name, reads_text ? variant(std::to_string(v).c_str()) : variant(v),
                                             set));
      const variant after = column_definition_to_value(c, name, set, kind);
      EXPECT_EQ(after.GetTypeCode(), before.GetTypeCode());
      EXPECT_EQ(text(after), std::to_string(v));
    }
  }
}

TEST(Column_properties, CellTypesOfSetsMarkTheColumnAndTypeResetsThem) {
  Column_definition_record c = text_column();
  int kind = 0;
  // Only set 2 gets the new type; the column itself stays TEXT. That difference is what "Type"
  // then shows as a star, "TEXT*".
  ASSERT_TRUE(value_to_column_definition(c, "Cell type", variant("CHECKBOX"), 2));
  EXPECT_EQ(text(column_definition_to_value(c, "Cell type", 2, kind)), "CHECKBOX");
  EXPECT_EQ(kind, property_value_kind::named);
  EXPECT_EQ(text(column_definition_to_value(c, "Type", 2, kind)), "TEXT*");
  EXPECT_EQ(c.get_set_cell_type(2), Cell_type::check_box);
  // the column's own type again: no set differs
  ASSERT_TRUE(value_to_column_definition(c, "Cell type", variant("TEXT"), 2));
  EXPECT_EQ(text(column_definition_to_value(c, "Type", 2, kind)), "TEXT");
  ASSERT_TRUE(value_to_column_definition(c, "Cell type", variant("DATE"), 3));
  // a set without a source expression gets one, empty
  ASSERT_NE(c.get_expression_def(3, column_expr::source), nullptr);
  // "Type" gives every set the column's type; what it read (with the star) writes back
  ASSERT_TRUE(value_to_column_definition(c, "Type", variant("COMBOBOX*"), -1));
  // The star was dropped on writing and does not come back, since set 3, which had DATE, now has
  // the column's type too.
  EXPECT_EQ(text(column_definition_to_value(c, "Type", -1, kind)), "COMBOBOX");
  EXPECT_EQ(text(column_definition_to_value(c, "Cell type", 3, kind)), "COMBOBOX");
  // unknown names fall back: TEXT, Center, the default search
  ASSERT_TRUE(value_to_column_definition(c, "Type", variant("NO SUCH"), -1));
  EXPECT_EQ(c.type, Cell_type::text);
  // "Left margin" goes in first so that the Center read afterwards must come from the unknown name
  // and not from an earlier state.
  ASSERT_TRUE(value_to_column_definition(c, "Placement", variant("Left margin"), -1));
  ASSERT_TRUE(value_to_column_definition(c, "Placement", variant("sideways"), -1));
  EXPECT_EQ(text(column_definition_to_value(c, "Placement", -1, kind)), "Center");
  // The texts "0" and "1" are kept; another one such as "2" reads back as the empty text.
  ASSERT_TRUE(value_to_column_definition(c, "iSearch", variant("2"), -1));
  EXPECT_EQ(text(column_definition_to_value(c, "iSearch", -1, kind)), "");
  // a text to "Width" gives its leading number, no number 0
  ASSERT_TRUE(value_to_column_definition(c, "Width", variant("2500mm"), -1));
  EXPECT_EQ(c.width, 2500);
  // A variant without a value still counts as a write: it is taken and replaces the 2500 with 0.
  ASSERT_TRUE(value_to_column_definition(c, "Width", variant(), -1));
  EXPECT_EQ(c.width, 0);
}

TEST(Column_properties, ExpressionsOfOneSetLeaveTheOthersAndStoredIndexesAreChecked) {
  Column_definition_record c = text_column();
  int kind = 0;
  // This adds a definition for set 1 beside the shared one of set -1. A read looks for the set's
  // own definition first, so set 1 gives "self.Start" and set 0 falls back to "self.Name".
  ASSERT_TRUE(value_to_column_definition(c, "Source expression", variant("self.Start"), 1));
  // set 1 has its own now; the others keep the definition of every set
  EXPECT_EQ(text(column_definition_to_value(c, "Source expression", 1, kind)), "self.Start");
  EXPECT_EQ(text(column_definition_to_value(c, "Source expression", 0, kind)), "self.Name");
  // written for every set: every set's definition takes it
  ASSERT_TRUE(value_to_column_definition(c, "Source expression", variant("self.Code"), -1));
  // Set 4 was never written by itself and reads the shared definition; set 1 had its own, which
  // the write for every set replaced as well.
  EXPECT_EQ(text(column_definition_to_value(c, "Source expression", 4, kind)), "self.Code");
  EXPECT_EQ(text(column_definition_to_value(c, "Source expression", 1, kind)), "self.Code");
  // a column whose sets have their own definitions only reads the first on every set
  Column_definition_record own;
  own.expressions[{1, column_expr::state}] = "self.Locked";
  // There is no shared definition here, so a read for -1 takes the one of set 1. A read for set 0
  // does not borrow from set 1 and gives an empty text.
  EXPECT_EQ(text(column_definition_to_value(own, "State expression", -1, kind)), "self.Locked");
  EXPECT_EQ(text(column_definition_to_value(own, "State expression", 0, kind)), "");
  // a stored forcing or role that names nothing (a damaged file) reads as the first name
  c.expressions[{-1, column_expr::combo_force_none}] = "9";
  // Put straight into the record, past the writing function, so that it is the read that has to
  // cope with 77 and with the "9" above.
  c.properties.push_back({column_property::coordinate_role, 77});
  EXPECT_EQ(text(column_definition_to_value(c, "Combo force none", 0, kind)), "Default");
  EXPECT_EQ(text(column_definition_to_value(c, "Gantt summary column", 0, kind)), "None");
  // no column property
  EXPECT_FALSE(column_definition_to_value(c, "Disable F3", 0, kind).HasMemory());
  // "Disable F3" is a name from the settings table, so for a column it is unknown to the read and
  // to the write alike.
  EXPECT_FALSE(value_to_column_definition(c, "Disable F3", variant(1), 0));
}

// Every handled setting reads back what was written.
TEST(Settings_properties, EverySettingReadsBackWhatWasWritten) {
  // These names are in the settings table, but they read no value and refuse a write. The refused
  // write must also leave no expression behind.
  const std::set<std::string_view> not_handled = {
      "Accumulator interval", "Histogram balance second color", "Has group attributes handler",
      "Histogram balance bar not summary label", "Histogram balance bar summary label",
      "Histogram balance line not summary label", "Histogram balance line summary label"};
  for (std::size_t i = 0; i < spreadsheet_setting_names.size(); ++i) {
    const std::string_view name = spreadsheet_setting_names[i];
    SCOPED_TRACE(std::string(name));
    General_spreadsheet_presentation_settings s;
    int kind = -1;
    const variant before = column_settings_to_value(s, name, kind);
    if (not_handled.contains(name)) {
      EXPECT_FALSE(before.HasMemory());
      EXPECT_FALSE(value_to_column_settings(s, name, variant(3)));
      EXPECT_TRUE(s.expressions.empty());
      continue;
    }
    if (name == "Time accumulator interval") {
      // The period is written by name and read as a flag: the first name gives 0, and name p gives
      // one bit, 1 << (p - 1), so the third after it gives 4. The write takes either form, so a
      // value read can be written back unchanged.
      for (std::size_t p = 0; p < period_names.size(); ++p) {
        ASSERT_TRUE(value_to_column_settings(s, name, variant(std::string(period_names[p]).c_str())));
        const long flag = column_settings_to_value(s, name, kind).to_long();
        EXPECT_EQ(flag, p == 0 ? 0 : 1L << (p - 1));
        // the flag value read writes the same period back
        ASSERT_TRUE(value_to_column_settings(s, name, variant(static_cast<int>(flag))));
        EXPECT_EQ(column_settings_to_value(s, name, kind).to_long(), flag);
      }
      continue;
    }
    // switches shown as plain values
    if (kind == property_value_kind::yes_no || name == "Floating right margin" || name == "Exclusive server") {
      for (int v : {1, 0, 1}) {
        ASSERT_TRUE(value_to_column_settings(s, name, variant(v)));
        EXPECT_EQ(column_settings_to_value(s, name, kind).to_long(), v);
      }
      continue;
    }
    const int v = 1000 + static_cast<int>(i);
    // A setting may read no value until it is first written, as "Histogram add group label" does.
    // Those are written as texts too, and comparing the texts afterwards fits both types.
    const bool reads_text = before.GetTypeCode() == variant::vt_string || !before.HasMemory();
    ASSERT_TRUE(value_to_column_settings(s, name, reads_text ? variant(std::to_string(v).c_str()) : variant(v)));
    EXPECT_EQ(text(column_settings_to_value(s, name, kind)), std::to_string(v));
  }
}

TEST(Settings_properties, EdgesOfStorage) {
  General_spreadsheet_presentation_settings s;
  int kind = 0;
  // Untouched settings do not all read alike: one gives a default of 1, one no value, one an empty
  // text and one an integer. Callers that check for a value must expect each of these.
  EXPECT_EQ(column_settings_to_value(s, "Time accumulator multiplier", kind).to_long(), 1);
  EXPECT_FALSE(column_settings_to_value(s, "Histogram add group label", kind).HasMemory());
  EXPECT_EQ(text(column_settings_to_value(s, "Histogram custom summary Y axis max value", kind)), "");
  EXPECT_EQ(column_settings_to_value(s, "Insert tool: Create first row expr", kind).GetTypeCode(), variant::vt_long);
  // no thread chosen reads 0 and the settings keep it
  s.expressions[setting_expr::collector_thread] = "-1";
  // The read turns the stored "-1" into 0 without writing it back, so merely showing the setting
  // does not change it.
  EXPECT_EQ(column_settings_to_value(s, "Collector thread", kind).to_long(), 0);
  EXPECT_EQ(s.expressions[setting_expr::collector_thread], "-1");
  // bytes and 16-bit values keep their low bits
  ASSERT_TRUE(value_to_column_settings(s, "Use others group", variant(300)));
  // 300 is 256 + 44, so 44 is left. The byte is signed: 200 below reads as 200 - 256 = -56. The
  // 16-bit level keeps 70000 - 65536 = 4464.
  EXPECT_EQ(column_settings_to_value(s, "Use others group", kind).to_long(), 44);
  ASSERT_TRUE(value_to_column_settings(s, "Use others group", variant(200)));
  EXPECT_EQ(column_settings_to_value(s, "Use others group", kind).to_long(), -56);
  ASSERT_TRUE(value_to_column_settings(s, "Auto expand level", variant(70000)));
  EXPECT_EQ(column_settings_to_value(s, "Auto expand level", kind).to_long(), 4464);
  // inverted switch
  ASSERT_TRUE(value_to_column_settings(s, "Do not save scroll position", variant(0)));
  // The name says "do not", the field says "save", so writing 0 sets the field to true. A 7 clears
  // it and reads back as 1, not as 7.
  EXPECT_TRUE(s.save_scroll_position);
  ASSERT_TRUE(value_to_column_settings(s, "Do not save scroll position", variant(7)));
  EXPECT_FALSE(s.save_scroll_position);
  EXPECT_EQ(column_settings_to_value(s, "Do not save scroll position", kind).to_long(), 1);
  EXPECT_EQ(kind, property_value_kind::yes_no);
  ASSERT_TRUE(value_to_column_settings(s, "Exclusive server", variant(3)));
  EXPECT_EQ(column_settings_to_value(s, "Exclusive server", kind).to_long(), 1);
  EXPECT_EQ(kind, property_value_kind::plain);
  // an unknown period is None
  ASSERT_TRUE(value_to_column_settings(s, "Time accumulator interval", variant("Hourly")));
  // "Hourly" is taken and not refused, so a true result from the write does not prove that the
  // name was known.
  EXPECT_EQ(column_settings_to_value(s, "Time accumulator interval", kind).to_long(), 0);
}

namespace {

// Runs a test's function in place of a dialog. Its result is the user's answer: true accepts the
// edits, false cancels them.
struct Window : iColumn_editor_window {
  std::function<bool(Column_editor&)> act;
  bool run(Column_editor& editor) override { return act(editor); }
};

// Holds a presentation with three columns and general settings. The contract points at the
// header's own objects, and working and settings keep the same addresses, so a test can tell an
// object changed in place from one replaced.
struct Property_editor : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Presentation_contract contract;
  Window window;
  Column_preset_definition* working = nullptr;
  General_spreadsheet_presentation_settings* settings = nullptr;
  void SetUp() override {
    Column_preset_definition preset;
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c = text_column();
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    // header_put hands back the header's object, not the local preset, which is gone when SetUp
    // returns. The contract must therefore get this pointer. The cast relies on the kind of
    // component passed in.
    working = static_cast<Column_preset_definition*>(header_put(header, preset));
    General_spreadsheet_presentation_settings s;
    s.flags = component_flags::present;
    settings = static_cast<General_spreadsheet_presentation_settings*>(header_put(header, s));
    contract.preset = working;
    contract.settings = settings;
  }
  // Each call builds a new editor on the same header, so a second call in one test starts from
  // what the first left. act is set before run_modal because the window calls it from there, and
  // calling an empty std::function throws.
  int run(std::function<bool(Column_editor&)> act) {
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  // Looks the preset up again at each call, since OK may leave another object there than working.
  // A missing component gives null through the cast, so tests check before they read.
  const Column_preset_definition* current() const {
    return static_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  }
  const General_spreadsheet_presentation_settings* current_settings() const {
    return static_cast<const General_spreadsheet_presentation_settings*>(header.find(component_kind::general_settings));
  }
};

// The chain stops at the first refused write and returns false, which the window passes on as a
// cancel. In the OK test a refused edit therefore shows as a wrong outcome.
bool edit(Column_editor& e) {
  return e.set_column_property(1, "Width", variant(3300)) &&
         e.set_column_property(1, "Source expression", variant("self.Start + 1")) &&
         e.set_column_property(2, "Caption", variant("End")) && e.set_setting("Disable F3", variant(1)) &&
         e.set_setting("None group name", variant("(none)"));
}

}  // namespace

TEST_F(Property_editor, CancelChangesNothing) {
  EXPECT_EQ(run([](Column_editor& e) {
              EXPECT_TRUE(edit(e));
              int kind = 0;
              // Inside the editor the new values can already be read, although the header is
              // untouched: edits go to working copies until OK.
              EXPECT_EQ(e.column_property(1, "Width", -1, kind).to_long(), 3300);
              EXPECT_EQ(text(e.setting("Disable F3", kind)), "1");
              return false;
            }),
            column_editor_outcome::none);
  // The same address as before and the old values behind it: the preset was neither replaced nor
  // edited in place.
  EXPECT_EQ(current(), working);
  EXPECT_EQ(working->columns[1].width, 2000);
  EXPECT_EQ(working->columns[2].name, "Finish");
  EXPECT_EQ(current_settings(), settings);
  EXPECT_FALSE(settings->f3_disabled);
  EXPECT_EQ(settings->get_expression_def(setting_expr::none_group_name), nullptr);
  // Accepting would also store the widths as a component of their own, so a cancel must leave none
  // behind.
  EXPECT_EQ(header.find(component_kind::column_width), nullptr);
}

TEST_F(Property_editor, OkPutsTheEditedPresetAndSettingsIntoThePresentation) {
  EXPECT_EQ(run(edit), column_editor_outcome::columns);
  const Column_preset_definition* p = current();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->columns.size(), 3u);
  EXPECT_EQ(p->columns[1].width, 3300);
  // The edit named no set, and set 0 reads the result.
  EXPECT_EQ(*p->columns[1].get_expression_def(0, column_expr::source), "self.Start + 1");
  EXPECT_EQ(p->columns[2].name, "End");
  // the widths go with the view state too, over widths dragged before
  const auto* widths = static_cast<const Column_width_component*>(header.find(component_kind::column_width));
  // Width entries are pairs of column name and width, so the column at index 1 is looked for as
  // "Start" with 3300.
  ASSERT_NE(widths, nullptr);
  EXPECT_NE(std::ranges::find(widths->columns, std::pair<std::string, std::int32_t>{"Start", 3300}),
            widths->columns.end());
  // the settings the table holds take them in place; the stored content keeps a copy
  const General_spreadsheet_presentation_settings* s = current_settings();
  ASSERT_EQ(s, settings);
  EXPECT_TRUE(s->f3_disabled);
  // The stored content is searched by kind and key. The result is checked for a negative number
  // first, because the cast to std::size_t would turn one into a huge index.
  const int stored = find_present_index(header.stored(), component_kind::general_settings, s->key);
  ASSERT_GE(stored, 0);
  const auto* kept =
      static_cast<const General_spreadsheet_presentation_settings*>(header.stored()[static_cast<std::size_t>(stored)].get());
  EXPECT_NE(kept, s);
  EXPECT_TRUE(kept->f3_disabled);
  EXPECT_EQ(*s->get_expression_def(setting_expr::none_group_name), "(none)");
  // a column not there, a property not written
  EXPECT_EQ(run([](Column_editor& e) {
              EXPECT_FALSE(e.set_column_property(9, "Width", variant(1)));
              EXPECT_FALSE(e.set_column_property(0, "Numbering", variant(1)));
              EXPECT_FALSE(e.set_setting("Accumulator interval", variant(1)));
              return false;
            }),
            column_editor_outcome::none);
}

TEST_F(Property_editor, APresentationWithoutSettingsGetsThemOnlyWhenOneIsWritten) {
  Presentation_header bare{Presentation_signature_string("bare")};
  Column_preset_definition preset;
  preset.columns.push_back(text_column());
  preset.flags = component_flags::present;
  // The contract is turned from the fixture's header to this one; with the old preset pointer the
  // editor would work on columns of another presentation.
  contract.preset = static_cast<Column_preset_definition*>(header_put(bare, preset));
  contract.settings = nullptr;
  const auto open = [&](std::function<bool(Column_editor&)> act) {
    Column_editor editor(&bare, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  };
  // The editor offers settings even though the contract has none. This run ends with OK, so the
  // missing component afterwards is due to no setting having been written, not to a cancel.
  open([](Column_editor& e) {
    EXPECT_TRUE(e.has_settings());
    return true;
  });
  EXPECT_EQ(bare.find(component_kind::general_settings), nullptr);
  // The write's own result is the answer to the window, so a refused setting would cancel and the
  // component looked for next would be missing.
  open([](Column_editor& e) { return e.set_setting("Custom row height", variant(600)); });
  const auto* s = static_cast<const General_spreadsheet_presentation_settings*>(
      bare.find(component_kind::general_settings));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->custom_row_height, 600);
}
