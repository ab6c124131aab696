// The grouping that a table gives its painter, over the sample project: the
// presentation's headline options, the key values and count bytes of each
// shown row, the ribbon settings of the columns and the group attributes.
#include "spreadsheet/window/table_grouping.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>

#include "platform/kernel/basic/store/basic_store.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "spreadsheet/window/table_cell_source.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// Stands in for the window around a table: a request to repaint does nothing and the data height
// is a fixed 40000, so these tests need no real window.
struct Quiet_holder : Spreadsheet_holder {
  void invalidate_view() override {}
  int data_height() const override { return 40000; }
};

// Location, then kind: two grouping levels.
const char* two_levels = R"(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "=group"
expr 2 1 "self.Name"
column TEXT "Start" 2000
expr 2 1 "self.Start"
settings
setting 9 "<none>"
setting 99 "1"
setting 101 "2"
collect Activity Activities
group "self.Location.Name"
group "self.Kind"
)";

// Shared set-up of the tests. SetUp adds the two-level presentation to the library, open()
// attaches a presentation to the table, and the helpers turn keys and property values into text so
// that both can be compared. The table starts without a presentation, which one test relies on.
class Grouped_table : public sample_test::Sample_project {
protected:
  // A fatal assertion inside the base SetUp only leaves that function, so the macro is needed to
  // stop here as well before the library is used.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    std::string error;
    ASSERT_TRUE(library.add_stored("two levels", two_levels, error)) << error;
  }
  // Runs before the fixture's members are destroyed, so the table lets go of its presentation
  // while the store and library it was attached with still exist.
  void TearDown() override { table.detach(); }
  void open(const char* name) {
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store, name), library, *store), 1);
  }
  const Tree_data_item& item(int row) { return table.presenter()->row(row).item; }
  std::string text(const std::string& expression, int row) {
    Property_value v;
    if (!item(row).item || !evaluator.evaluate(*item(row).item, expression, v)) return "<none>";
    const std::string t = group_text(v);
    return t.empty() ? "<none>" : t;
  }
  // A null key becomes "(missing)", so a gap fails as a readable mismatch in the comparison
  // instead of being dereferenced.
  static std::vector<std::string> key_texts(const Row_grouping& g) {
    std::vector<std::string> out;
    for (const auto& k : g.keys) out.push_back(k ? value_text(*k) : "(missing)");
    return out;
  }
  // Copies the counts into ints, so they compare with plain int lists and are printed as numbers
  // when a check fails.
  static std::vector<int> counts(const Row_grouping& g) { return {g.counts.begin(), g.counts.end()}; }
  // Changes the store so that records made for its earlier generation are out of date. The counter
  // is static and goes on over all tests in the process, so each call writes a name that no
  // earlier call wrote: "Road 1", then "Road 2".
  void touch_store() {
    static int n = 0;
    store->set_property(*store->GetQItem("Road"), "Name", Property_value("Road " + std::to_string(++n)));
  }

  Property_path_evaluator evaluator;
  // Must stay above the table: members are built in this order and the table is constructed with
  // the holder. Destruction runs in reverse, so the holder also outlives the table.
  Quiet_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Grouped_table, HeadlineOptionsComeFromThePresentationSettings) {
  struct Case {
    const char* presentation;
    bool headlines;
    std::int32_t levels;
  };
  for (const Case& c : {Case{"Activities with location headlines", true, 1}, Case{"Activities by location", false, 0},
                        Case{"two levels", true, 2}}) {
    open(c.presentation);
    Table_grouping grouping(table, store.get());
    Sheet_grouping_settings s;
    // A value no case expects. The presentation without headlines must therefore have its 0
    // written by the call; a field left alone would still read 99.
    s.levels = 99;
    EXPECT_TRUE(grouping.grouping_settings(s)) << c.presentation;
    EXPECT_TRUE(s.grouping_active) << c.presentation;
    EXPECT_EQ(s.show_headlines, c.headlines) << c.presentation;
    EXPECT_FALSE(s.show_tree_on_headlines) << c.presentation;
    EXPECT_EQ(s.levels, c.levels) << c.presentation;
    EXPECT_TRUE(s.exceptions.list.empty()) << c.presentation;
    // Frees the table for the next case, which attaches another presentation to the same table.
    table.detach();
  }
}

TEST_F(Grouped_table, RowsCarryTheirLocationAsTheKeyOfLevelOne) {
  open("Activities with location headlines");
  Table_cell_source cells(table, store.get());
  const int rows = table.presenter()->visible_rows();
  ASSERT_GT(rows, 4);
  std::set<std::string> headlines, locations;
  std::string location;  // of the last group row
  // Relies on row order: a group row comes before its activities, so when an activity is reached,
  // location still holds the key of the group it is listed under.
  for (int r = 0; r < rows; ++r) {
    Row_grouping g;
    ASSERT_TRUE(cells.row_grouping(r, g)) << r;
    EXPECT_EQ(counts(g), std::vector<int>{1}) << r;
    ASSERT_EQ(g.keys.size(), 1u) << r;
    if (item(r).is_group_entry()) {
      location = key_texts(g)[0];
      EXPECT_TRUE(headlines.insert(location).second) << r;  // one headline per location
      // the headline's key is what its tree cell shows
      EXPECT_EQ(location, table.cell_text(0, r)) << r;
      EXPECT_EQ(key_value_count(g, 1), 1) << r;
    } else {
      EXPECT_EQ(key_texts(g)[0], text("self.Location.Name", r)) << r;
      EXPECT_EQ(key_texts(g)[0], location) << r;  // the group above it
      locations.insert(location);
    }
  }
  // Equal sets mean that each headline has at least one activity shown below it and that no
  // activity has a location without a headline.
  EXPECT_EQ(headlines, locations);
  EXPECT_TRUE(headlines.contains("Section 1"));
  // the painter's collection of a cell loop lists exactly the group rows
  Sheet_grouping_settings s;
  ASSERT_TRUE(cells.grouping_settings(s));
  Group_collection collected;
  std::vector<int> group_rows;
  for (int r = 0; r < rows; ++r) {
    Row_grouping g;
    ASSERT_TRUE(cells.row_grouping(r, g));
    if (!item(r).is_group_entry()) continue;
    group_rows.push_back(r);
    // Adds the same row once per column, as a loop over cells does. The list must still hold it
    // once: group rows 0 and 5 give eight calls but the entries 0 and 5.
    for (int column = 0; column < 4; ++column) collected.add_headline_row(r, g, s.levels);
  }
  std::vector<int> listed;
  for (const Group_row_entry& e : collected.group_rows()) {
    listed.push_back(e.row);
    EXPECT_EQ(e.key_count, 1);
  }
  EXPECT_EQ(listed, group_rows);
  Row_grouping none;
  // Row numbers start at 0, so the row count itself is the first number past the end; it and -1
  // must both be refused.
  EXPECT_FALSE(cells.row_grouping(rows, none));
  EXPECT_FALSE(cells.row_grouping(-1, none));
}

TEST_F(Grouped_table, NestedGroupsGiveOneKeyPerLevel) {
  open("two levels");
  Table_grouping grouping(table, store.get());
  const int rows = table.presenter()->visible_rows();
  int level_two = 0;
  for (int r = 0; r < rows; ++r) {
    Row_grouping g;
    ASSERT_TRUE(grouping.row_grouping(r, g)) << r;
    const std::vector<std::string> keys = key_texts(g);
    // Level 1 is the outer group, the location. It has a single key, so even when two levels are
    // asked for, key_value_count gives 1.
    if (item(r).is_group_entry() && item(r).level == 1) {
      EXPECT_EQ(counts(g), std::vector<int>{1}) << r;
      EXPECT_EQ(keys[0], table.cell_text(0, r)) << r;
      EXPECT_EQ(key_value_count(g, 2), 1) << r;
    } else {
      // a kind group and the activities in it: location, then kind
      EXPECT_EQ(counts(g), (std::vector<int>{1, 2})) << r;
      ASSERT_EQ(keys.size(), 2u) << r;
      if (item(r).is_group_entry()) {
        ++level_two;
        EXPECT_EQ(keys[1], table.cell_text(0, r)) << r;
        EXPECT_EQ(key_value_count(g, 2), 2) << r;
        EXPECT_EQ(key_value_count(g, 1), 1) << r;  // only as many levels as the setting counts
        EXPECT_EQ(group_level_difference(g, 2), 1) << r;
      } else {
        EXPECT_EQ(keys[0], text("self.Location.Name", r)) << r;
        EXPECT_EQ(keys[1], text("self.Kind", r)) << r;
      }
    }
  }
  // Makes sure the loop really met inner groups; without any, the checks for the second level
  // would pass without having run.
  EXPECT_GE(level_two, 3);
}

TEST_F(Grouped_table, ColumnLongsAreLevelZeroExpressions) {
  open("Activities with location headlines");
  Table_grouping grouping(table, store.get());
  // A reference, so the edits below reach the table's own columns. The grouping exists already and
  // must see them, which shows that it reads the expressions at each call: column 0 gives 0 first
  // and 2 after the edit.
  auto& columns = table.contract()->preset->columns;
  EXPECT_EQ(grouping.column_long(0, 63), 0);
  columns[0].expressions[{0, 63}] = "2";
  columns[1].expressions[{-1, 71}] = "350";  // every level, so level 0 too
  columns[2].expressions[{1, 63}] = "4";     // another level only
  // Text that is not a number counts as 0, the same result as for a missing expression or a column
  // outside the table.
  columns[3].expressions[{0, 63}] = "two";
  EXPECT_EQ(grouping.column_long(0, 63), 2);
  EXPECT_EQ(grouping.column_long(1, 71), 350);
  EXPECT_EQ(grouping.column_long(2, 63), 0);
  EXPECT_EQ(grouping.column_long(3, 63), 0);
  EXPECT_EQ(grouping.column_long(-1, 63), 0);
  EXPECT_EQ(grouping.column_long(99, 63), 0);
}

TEST_F(Grouped_table, GroupRowsGetLightColoursThatLastFromPaintToPaint) {
  open("Activities with location headlines");
  const int rows = table.presenter()->visible_rows();
  std::vector<std::uint32_t> colours;
  {
    // Two separate sources over the same table. The colours must agree between them, so a group's
    // colour cannot depend on which source is asked.
    Table_cell_source first(table, store.get());
    Table_cell_source second(table, store.get());  // the next paint's source
    for (int r = 0; r < rows; ++r) {
      const Group_attributes* a = first.group_attributes(r);
      if (!item(r).is_group_entry()) {
        EXPECT_EQ(a, nullptr) << r;
        continue;
      }
      ASSERT_NE(a, nullptr) << r;
      const std::uint32_t c = a->back_color;
      // Each byte has its own range: the lowest 100 to 249, the middle 150 to 249, the third 200
      // to 254. The darkest colour accepted is thus 0xC89664, which keeps the groups light.
      EXPECT_GE(c & 0xFF, 100u);
      EXPECT_LE(c & 0xFF, 249u);
      EXPECT_GE((c >> 8) & 0xFF, 150u);
      EXPECT_LE((c >> 8) & 0xFF, 249u);
      EXPECT_GE((c >> 16) & 0xFF, 200u);
      EXPECT_LE((c >> 16) & 0xFF, 254u);
      EXPECT_EQ(a->label, "");
      EXPECT_EQ(first.group_attributes(r), a);  // kept, not made again
      ASSERT_NE(second.group_attributes(r), nullptr);
      EXPECT_EQ(second.group_attributes(r)->back_color, c) << r;
      colours.push_back(c);
    }
  }
  ASSERT_GE(colours.size(), 3u);
  // Two neighbouring groups may share a colour by chance, so only three equal ones in a row count
  // as a failure.
  EXPECT_FALSE(colours[0] == colours[1] && colours[1] == colours[2]);
  // a longer-lived grouping keeps its records over the sources that use it
  Table_grouping kept(table, store.get());
  const Group_attributes* before = nullptr;
  {
    Table_cell_source cells(table, store.get());
    cells.set_grouping(&kept);
    before = cells.group_attributes(0);
  }
  Table_cell_source cells(table, store.get());
  cells.set_grouping(&kept);
  // Compares addresses, not contents: the second source must hand out the very record that the
  // first one got from the shared grouping, though the first source is gone by now.
  EXPECT_EQ(cells.group_attributes(0), before);
  cells.set_grouping(nullptr);  // back to its own
  // The shared grouping still holds its record, so a record made by the source itself must have a
  // different address.
  EXPECT_NE(cells.group_attributes(0), before);
  // a new store generation makes them again, still light
  touch_store();
  // Asks again instead of reading through the earlier pointer, since the change to the store may
  // have replaced the record. Only the ranges are checked, as the colour itself need not be the
  // same.
  const Group_attributes* again = kept.group_attributes(0);
  ASSERT_NE(again, nullptr);
  EXPECT_GE(again->back_color & 0xFF, 100u);
  EXPECT_GE((again->back_color >> 16) & 0xFF, 200u);
}

// A presentation's painter item whose type answers "AskForGroupAttributes"
// decides how its groups look: the repository's Gantt content labels each
// group with its key and colours it by its number, once per generation.
TEST_F(Grouped_table, ThePainterItemsBasicHandlerGivesTheGroupsTheirLook) {
  Viz_interpreter interpreter;
  Basic_store basic(*store, interpreter);
  table.set_interpreter(&interpreter);
  // Kept in a variable instead of going through open(), because the resolver below needs the
  // contract itself.
  Contract_ptr contract = sample_test::road_contract(*store, "Activities with location headlines");
  ASSERT_GT(table.attach_presentation(contract, library, *store), 1);
  qItem* content = store->GetQItem("DefaultGanttContent");
  ASSERT_NE(content, nullptr);
  {
    // The resolver lives only in this block. The painter item it sets has to last in the contract,
    // as the rows are read after the resolver is gone.
    Presentation_resolver resolver(*contract.get(), library, *store, evaluator);
    resolver.set_painter_item(content);
  }
  Table_cell_source cells(table, store.get());
  int number = 0;
  for (int r = 0; r < table.presenter()->visible_rows(); ++r) {
    if (!item(r).is_group_entry()) continue;
    // Counts group rows from 1 in the order they are asked for, to match the number the handler
    // colours by.
    ++number;
    Row_grouping grouping;
    ASSERT_TRUE(cells.row_grouping(r, grouping));
    const Group_attributes* a = cells.group_attributes(r);
    ASSERT_NE(a, nullptr) << r;
    EXPECT_EQ(a->label, value_text(*grouping.keys[0])) << r;
    // 15790320 is 0xF0F0F0 and 2056 is 0x0808, so each step takes 8 from the two lower bytes.
    // Group 1 gets 0xF0E8E8, group 2 0xF0E0E0, group 3 0xF0D8D8, and group 4 is back at 0xF0F0F0.
    EXPECT_EQ(a->back_color, static_cast<std::uint32_t>(15790320 - 2056 * (number % 4))) << r;
    EXPECT_EQ(a->headline_top_margin, 60);
    EXPECT_EQ(a->headline_height, 250);
    EXPECT_EQ(cells.group_attributes(r), a);  // asked once
  }
  EXPECT_GE(number, 2);
  // without Basic the groups fall back to light colours and no label
  table.set_interpreter(nullptr);
  // A new source, because the earlier one still keeps the labelled records it was given while
  // Basic was there.
  Table_cell_source plain(table, store.get());
  for (int r = 0; r < table.presenter()->visible_rows(); ++r)
    if (item(r).is_group_entry()) {
      const Group_attributes* a = plain.group_attributes(r);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->label, "");
      EXPECT_GE((a->back_color >> 16) & 0xFF, 200u);
    }
  // The interpreter is local to this test, so the thread must not go on pointing to it after the
  // test returns.
  set_thread_interpreter(nullptr);
}

// A script gives the presentation its painter item through the Basic
// "Presentation"; taking it away again changes nothing until the script
// invalidates the group attributes, after which the groups fall back.
TEST_F(Grouped_table, AScriptSetsThePainterItemAndInvalidatesTheGroupsLook) {
  Viz_interpreter interpreter;
  Basic_store basic(*store, interpreter);
  table.set_interpreter(&interpreter);
  Contract_ptr contract = sample_test::road_contract(*store, "Activities with location headlines");
  ASSERT_GT(table.attach_presentation(contract, library, *store), 1);
  // Gives the script a name for the table's presentation object; the calls below reach it as p.
  interpreter.SetValue("p", basic_value::from_object(table.presentation_object()));
  interpreter.Evaluate("p.SetGroupsAttributesHandler(DefaultGanttContent)");
  EXPECT_EQ(contract->painter_item.get(), store->GetQItem("DefaultGanttContent"));
  EXPECT_TRUE(interpreter.Evaluate("p.GetGroupsAttributesHandler() Is DefaultGanttContent").to_bool());
  Table_cell_source cells(table, store.get());
  std::vector<int> groups;
  for (int r = 0; r < table.presenter()->visible_rows(); ++r)
    if (item(r).is_group_entry()) groups.push_back(r);
  ASSERT_GE(groups.size(), 2u);
  // Asks the source anew at each call, so the same groups can be compared before and after a
  // script step. A missing record shows as "?", which differs from the empty label of a group that
  // fell back.
  const auto labels = [&] {
    std::vector<std::string> out;
    for (int r : groups) {
      const Group_attributes* a = cells.group_attributes(r);
      out.push_back(a ? a->label : "?");
    }
    return out;
  };
  // Has to come before the handler is taken away: this first request makes the records that are
  // then expected to stand.
  const std::vector<std::string> labelled = labels();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    Row_grouping grouping;
    ASSERT_TRUE(cells.row_grouping(groups[i], grouping));
    EXPECT_EQ(labelled[i], value_text(*grouping.keys[0]));
  }
  interpreter.Evaluate("p.SetGroupsAttributesHandler(Nothing)");
  EXPECT_EQ(labels(), labelled);  // the attributes of this generation stand
  interpreter.Evaluate("p.InvalidateGroupsAttributes()");
  EXPECT_EQ(labels(), std::vector<std::string>(groups.size(), ""));
  // The fixture detaches the table only after the test body has ended and its local interpreter is
  // destroyed, so the table has to drop its pointer here.
  table.set_interpreter(nullptr);
  set_thread_interpreter(nullptr);
}

TEST_F(Grouped_table, AGroupKeepsItsColourWhenTheGroupAboveItCollapses) {
  open("Activities with location headlines");
  auto group_rows = [&] {
    std::vector<int> out;
    for (int r = 0; r < table.presenter()->visible_rows(); ++r)
      if (item(r).is_group_entry()) out.push_back(r);
    return out;
  };
  Table_grouping kept(table, store.get());
  const std::vector<int> before = group_rows();
  ASSERT_GE(before.size(), 2u);
  ASSERT_NE(kept.group_attributes(before[0]), nullptr);
  // Both groups are asked for before the collapse, so the grouping already holds a record for each
  // when the rows move.
  ASSERT_NE(kept.group_attributes(before[1]), nullptr);
  const std::uint32_t second = kept.group_attributes(before[1])->back_color;
  const std::string second_name = table.cell_text(0, before[1]);
  {
    Index_set& index = table.contract()->data_set->get_active_set();
    Index_cursor first;
    // Presenter rows count from the top of the view while the index counts from the start of the
    // data, hence the sum: with a top row of 10, shown row 2 is position 12.
    ASSERT_TRUE(index.locate(table.presenter()->top_row() + before[0], first));
    ASSERT_TRUE(table.contract()->data_set->collapse(first));
  }
  // The collapse was made on the data set directly, so the table is refreshed before its rows are
  // read again.
  table.refresh();
  const std::vector<int> after = group_rows();
  ASSERT_GE(after.size(), 2u);
  // Proves that the collapse hid rows. With groups at rows 0 and 5, the second moves to row 1,
  // which belonged to an activity of the first group before.
  ASSERT_LT(after[1], before[1]);  // moved up into the rows of the collapsed group
  ASSERT_EQ(table.cell_text(0, after[1]), second_name);
  const Group_attributes* a = kept.group_attributes(after[1]);
  ASSERT_NE(a, nullptr);
  // The colour must follow the group and not the row number: the row it now stands on had no group
  // record before.
  EXPECT_EQ(a->back_color, second);
}

TEST_F(Grouped_table, WithoutAPresentationNothingIsGrouped) {
  // No open() here: the table is asked while nothing is attached, and each call must answer with
  // false, 0 or null instead of failing.
  Table_grouping grouping(table, store.get());
  Sheet_grouping_settings s;
  EXPECT_FALSE(grouping.grouping_settings(s));
  EXPECT_FALSE(s.grouping_active);
  Row_grouping g;
  EXPECT_FALSE(grouping.row_grouping(0, g));
  EXPECT_EQ(grouping.column_long(0, 63), 0);
  EXPECT_EQ(grouping.group_attributes(0), nullptr);
}

TEST_F(Grouped_table, RibbonOriginsSetOnTheCriterionsReachThePainter) {
  open("Activities with location headlines");
  // contract() gives a pointer to const, so the cast is needed to put criterions into the attached
  // contract.
  Presentation_contract* c = const_cast<Presentation_contract*>(table.contract());
  ASSERT_NE(c, nullptr);
  c->grouping_criterions = kernel::iGantt_grouping_criterions::create_default();
  c->grouping_criterions->set_ribbon_column_origin(2, 3);
  c->grouping_criterions->set_ribbon_column_origin(1, 4);
  // Three calls leave two records: column 2 ends with origin 5 in place of 3, and column 1 has
  // origin 4.
  c->grouping_criterions->set_ribbon_column_origin(2, 5);  // changes the record of 2, adds none
  Table_grouping grouping(table, store.get());
  Sheet_grouping_settings s;
  ASSERT_TRUE(grouping.grouping_settings(s));
  ASSERT_EQ(s.exceptions.list.size(), 2u);
  EXPECT_EQ(s.exceptions.find(2), 5);
  EXPECT_EQ(s.exceptions.find(1), 4);
  // 3 was only ever an origin, never a column, so looking it up as a column must give an empty
  // result.
  EXPECT_FALSE(s.exceptions.find(3).has_value());
}

// A script asks for the depth of any criterion number: those outside the
// block get 0, never a word beyond it.
TEST(Grouping_criterions, ACriterionsDepthIsReadOnlyInsideTheBlock) {
  counted_ptr<iGantt_grouping_criterions> c(iGantt_grouping_criterions::create_default());
  std::array<std::int32_t, iGantt_grouping_criterions::depth_count> depths{};
  // Each depth differs and none is 0: criterion 12 reads 22, for example. A wrong index therefore
  // shows at once, and a 0 can only mean that the number was refused.
  for (std::size_t i = 0; i < depths.size(); ++i) depths[i] = static_cast<std::int32_t>(10 + i);
  c->set_depths(depths);
  struct Case {
    std::int32_t criterion;
    std::int32_t depth;
  };
  // 12 is the last criterion inside the block and 13 the first outside. The negative numbers, down
  // to the smallest int, check the lower bound as well as the upper one.
  for (const Case& k : {Case{0, 10}, Case{1, 11}, Case{12, 22}, Case{13, 0}, Case{-1, 0}, Case{1000, 0},
                        Case{std::numeric_limits<std::int32_t>::min(), 0}})
    EXPECT_EQ(c->criterion_depth(k.criterion), k.depth) << k.criterion;
  // The tree's depth is the one stored for criterion 0.
  EXPECT_EQ(c->tree_depth(), 10);
}

}  // namespace
