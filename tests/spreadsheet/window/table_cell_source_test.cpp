// What the painter reads of a table: typed values, the column levels' fonts,
// sort marks, summary values and SAMPLE children, over the sample project.
#include "spreadsheet/window/table_cell_source.h"

#include <gtest/gtest.h>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

TEST(Table_cell_values, CheckBoxTextsBecomeBooleans) {
  struct Case {
    Cell_type type;
    const char* text;
    Cell_value::Kind kind;
    std::int64_t whole;
  };
  const Case cases[] = {
      {Cell_type::check_box, "True", Cell_value::Kind::boolean, 1},
      {Cell_type::check_box, "true", Cell_value::Kind::boolean, 1},
      {Cell_type::check_box, "-1", Cell_value::Kind::boolean, 1},
      {Cell_type::check_box, "0", Cell_value::Kind::boolean, 0},
      {Cell_type::check_box, "False", Cell_value::Kind::boolean, 0},
      {Cell_type::check_box, "2", Cell_value::Kind::boolean, 1},
      {Cell_type::check_box, "", Cell_value::Kind::empty, 0},
      {Cell_type::text, "True", Cell_value::Kind::string, 0},
      {Cell_type::color, "255", Cell_value::Kind::string, 255},
      {Cell_type::pattern, "6", Cell_value::Kind::string, 6},
  };
  for (const Case& c : cases) {
    const Cell_value v = typed_cell_value(c.type, c.text);
    EXPECT_EQ(v.kind, c.kind) << static_cast<int>(c.type) << " " << c.text;
    EXPECT_EQ(whole_number(v), c.whole) << static_cast<int>(c.type) << " " << c.text;
  }
}

TEST(Table_cell_values, TotalsOverTopLevelGroupsOnly) {
  auto group = [](int parent, double v, bool has = true) {
    Group_record g;
    g.parent = parent;
    g.values = {v};
    g.has_value = {has};
    return g;
  };
  const std::vector<Group_record> groups = {group(-1, 3), group(0, 100), group(-1, 5), group(-1, 1, false),
                                            group(-1, -2)};
  struct Case {
    Accumulation kind;
    double want;
  };
  for (const Case& c : {Case{Accumulation::sum, 6}, Case{Accumulation::count, 6}, Case{Accumulation::minimum, -2},
                        Case{Accumulation::maximum, 5}}) {
    double out = 0;
    ASSERT_TRUE(total_of_groups(groups, c.kind, 0, out));
    EXPECT_EQ(out, c.want) << static_cast<int>(c.kind);
  }
  double out = 0;
  EXPECT_FALSE(total_of_groups(groups, Accumulation::sum, 1, out));  // no such accumulator
  EXPECT_FALSE(total_of_groups({}, Accumulation::sum, 0, out));
}

struct Quiet_holder : Spreadsheet_holder {
  void invalidate_view() override {}
  int data_height() const override { return 20000; }
};

class Sample_table : public sample_test::Sample_project {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store), library, *store), 1);
  }
  void TearDown() override { table.detach(); }
  Column_definition_record& column(int c) { return table.contract()->preset->columns[static_cast<std::size_t>(c)]; }
  int first_group_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (table.rows().row_at(r)->node_flags & sheet_node_flag::group_row) return r;
    return -1;
  }

  Quiet_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Sample_table, SortMarksComeFromTheColumnFlags) {
  Table_cell_source cells(table, store.get());
  EXPECT_EQ(cells.column_sort_flags(0), 0u);
  column(1).flags = 0x1000 | 0x4;
  column(2).flags = 0x3000;
  EXPECT_EQ(cells.column_sort_flags(1), 0x1000u);
  EXPECT_EQ(cells.column_sort_flags(2), 0x3000u);
  EXPECT_EQ(cells.column_sort_flags(99), 0u);
}

TEST_F(Sample_table, SummaryShowsTheAccumulatorOverAllGroups) {
  Table_cell_source cells(table, store.get());
  // the expected total: every activity row's duration
  double want = 0;
  Property_path_evaluator evaluator;
  Index_set& index = table.contract()->data_set->get_active_set();
  {
    Tree_data_read_lock hold(nullptr, &index.lock());
    for (long r = 0; r < index.count(); ++r) {
      Index_cursor at;
      ASSERT_TRUE(index.locate(r, at));
      Property_value v;
      double d = 0;
      if (!at.item()->is_group_entry() && at.item()->item && evaluator.evaluate(*at.item()->item, "self.Duration", v) &&
          accumulable_number(v, d))
        want += d;
    }
  }
  ASSERT_GT(want, 0);
  const auto shown = cells.summary_value(3);
  ASSERT_TRUE(shown.has_value());
  EXPECT_DOUBLE_EQ(std::atof(shown->c_str()), want);
  EXPECT_FALSE(cells.summary_value(1).has_value());  // no accumulator bound
  // a binding to an accumulator the collector does not have shows nothing
  column(1).expressions[{0, 1}] = "=acc 7";
  EXPECT_FALSE(cells.summary_value(1).has_value());
}

TEST_F(Sample_table, FontsOfALevelAndOfGroupRows) {
  Table_cell_source cells(table, store.get());
  Column_font_settings f;
  EXPECT_FALSE(cells.column_font(1, 1, false, f));
  column(1).expressions[{1, 8}] = "1";     // bold on level 1
  column(1).expressions[{-1, 7}] = "12";   // size on every level
  column(1).expressions[{0, 58}] = "255";  // group text colour on level 0
  ASSERT_TRUE(cells.column_font(1, 1, false, f));
  EXPECT_EQ(f.bold, "1");
  EXPECT_EQ(f.size, "12");
  EXPECT_TRUE(f.italic.empty());
  f = {};
  ASSERT_TRUE(cells.column_font(1, 0, false, f));
  EXPECT_TRUE(f.bold.empty());
  f = {};
  ASSERT_TRUE(cells.column_font(1, 0, true, f));
  EXPECT_EQ(f.text_color, "255");
  EXPECT_TRUE(f.size.empty());
  // the ticket follows the store's changes
  const std::int32_t before = cells.store_ticket();
  store->set_property(*store->GetQItem("Road"), "Name", Property_value(std::string("Road, renamed")));
  EXPECT_NE(cells.store_ticket(), before);
  EXPECT_EQ(Table_cell_source(table).store_ticket(), 0);
}

TEST_F(Sample_table, CheckBoxColumnsGiveBooleansAndHashMarksFollowTheLevel) {
  Table_cell_source cells(table, store.get());
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const int activity = group + 1;
  ASSERT_FALSE(table.rows().row_at(activity)->node_flags & sheet_node_flag::group_row);
  column(3).type = Cell_type::check_box;
  column(3).expressions[{1, 67}] = "1";
  Sheet_cell_content c;
  cells.cell(3, activity, c);
  EXPECT_EQ(c.value.kind, Cell_value::Kind::boolean);
  EXPECT_TRUE(c.marks & cell_content_mark::hash_when_long);
  Sheet_cell_content g;
  cells.cell(3, group, g);
  EXPECT_FALSE(g.marks & cell_content_mark::hash_when_long);
}

TEST_F(Sample_table, StateExpressionMarksNotEditableCells) {
  Table_cell_source cells(table, store.get());
  Property_path_evaluator evaluator;
  column(1).expressions[{1, 19}] = "self.Kind";  // milestones (kind 1) are not editable
  int marked = 0, plain = 0;
  for (int r = 0; r < table.rows().row_count(); ++r) {
    Sheet_cell_content c;
    cells.cell(1, r, c);
    const Tree_data_item& item = table.presenter()->row(r).item;
    Property_value kind;
    const bool milestone = !item.is_group_entry() && item.item && evaluator.evaluate(*item.item, "self.Kind", kind) &&
                           kind.as_i32() && *kind.as_i32() != 0;
    EXPECT_EQ((c.marks & cell_content_mark::not_editable) != 0, milestone) << r;
    (milestone ? marked : plain) += 1;
  }
  EXPECT_GT(marked, 0);
  EXPECT_GT(plain, 0);
  // a text that is not a whole number marks nothing, and the column's
  // "Don't draw not editable mark" wins over the state
  column(2).expressions[{1, 19}] = "self.Name";
  column(3).expressions[{1, 19}] = "self.Kind";
  column(3).expressions[{1, 65}] = "1";
  for (int r = 0; r < table.rows().row_count(); ++r) {
    for (int col : {2, 3}) {
      Sheet_cell_content c;
      cells.cell(col, r, c);
      EXPECT_FALSE(c.marks & cell_content_mark::not_editable) << col << " " << r;
    }
  }
}

TEST_F(Sample_table, ConditionalCellsTakeTheirIntervalColour) {
  Table_cell_source cells(table, store.get());
  const int activity = first_group_row() + 1;
  column(3).type = Cell_type::conditional_circle;
  Sheet_cell_content plain;
  cells.cell(3, activity, plain);
  EXPECT_FALSE(plain.text_color.has_value());  // no intervals: the text colour
  const std::int64_t days = whole_number(plain.value);
  column(3).expressions[{1, 45}] = std::to_string(days + 1) + " 100000 65280; -100000 " + std::to_string(days) + " 255";
  Sheet_cell_content c;
  cells.cell(3, activity, c);
  ASSERT_TRUE(c.text_color.has_value());
  EXPECT_EQ(*c.text_color, 255u);
  column(3).type = Cell_type::conditional_text;
  column(3).expressions[{1, 45}] = std::to_string(days + 1) + " 100000 65280";
  Sheet_cell_content none;
  cells.cell(3, activity, none);
  EXPECT_FALSE(none.text_color.has_value());
  column(3).expressions[{1, 45}] = "damaged";
  cells.cell(3, activity, none);
  EXPECT_FALSE(none.text_color.has_value());
}

TEST_F(Sample_table, SampleValuesAreTheChildrensValues) {
  Table_cell_source cells(table, store.get());
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const std::vector<std::string> values = cells.sample_values(0, group);
  ASSERT_FALSE(values.empty());
  // the rows under the group, in order, as column 0 shows them
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(values[i], table.cell_text(0, group + 1 + static_cast<int>(i)));
  // a leaf row has none
  EXPECT_TRUE(cells.sample_values(0, group + 1).empty());
  EXPECT_TRUE(cells.sample_values(0, -1).empty());
  EXPECT_TRUE(cells.sample_values(42, group).empty());
}

TEST_F(Sample_table, RowsCarryTheirExpressionSetAndGetThatLevelsFonts) {
  // one grouping level: group rows use set 0, the activities set 1
  int groups = 0, activities = 0;
  for (int r = 0; r < table.rows().row_count(); ++r) {
    const Sheet_row* row = table.rows().row_at(r);
    ASSERT_NE(row, nullptr);
    const bool group = row->node_flags & sheet_node_flag::group_row;
    EXPECT_EQ(row->expression_set, table.presenter()->row(r).item.definition_level) << r;
    EXPECT_EQ(row->expression_set, group ? 0 : 1) << r;
    (group ? groups : activities) += 1;
  }
  ASSERT_GT(groups, 0);
  ASSERT_GT(activities, 0);

  // the painter's font lookup by the row's set: each level its own colour
  column(1).expressions[{0, 12}] = "255";
  column(1).expressions[{1, 12}] = "16711680";
  column(1).expressions[{1, 8}] = "1";
  Table_cell_source cells(table, store.get());
  std::vector<CLogFont> fonts;
  Column_font_indices indices;
  indices.prepare(fonts, default_cell_font({}, 96, 10000));
  const auto font_of = [&](int r) -> const CLogFont& {
    const Sheet_row* row = table.rows().row_at(r);
    const bool group = row->node_flags & sheet_node_flag::group_row;
    return fonts[static_cast<std::size_t>(indices.index(cells, fonts, 1, row->expression_set, group, 96, 10000))];
  };
  const int group = first_group_row();
  EXPECT_EQ(font_of(group).text_color, 255u);
  EXPECT_EQ(font_of(group).weight, 400);
  EXPECT_EQ(font_of(group + 1).text_color, 16711680u);
  EXPECT_EQ(font_of(group + 1).weight, 700);
}

TEST_F(Sample_table, ARowSetsOwnCellTypeServesColumnsThatAllowIt) {
  Table_cell_source cells(table, store.get());
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const int activity = group + 1;
  column(3).set_cell_types[1] = Cell_type::check_box;  // activities
  Sheet_cell_content plain;
  cells.cell(3, activity, plain);
  EXPECT_EQ(plain.cell_type, std::nullopt);  // the column does not allow per-set types
  EXPECT_EQ(plain.value.kind, Cell_value::Kind::string);

  column(3).flags |= column_flag_per_row_types;
  Sheet_cell_content a, g;
  cells.cell(3, activity, a);
  cells.cell(3, group, g);
  EXPECT_EQ(a.cell_type, Cell_type::check_box);
  EXPECT_EQ(a.value.kind, Cell_value::Kind::boolean);
  EXPECT_EQ(g.cell_type, std::nullopt);
  // the geometry's hit test reads the same through the rows
  EXPECT_EQ(table.rows().row_cell_type(activity, 3), Cell_type::check_box);
  EXPECT_EQ(table.rows().row_cell_type(group, 3), Cell_type::automatic);
  EXPECT_EQ(table.rows().row_cell_type(activity, 2), Cell_type::automatic);
  EXPECT_EQ(table.rows().row_cell_type(activity, 99), Cell_type::automatic);
  EXPECT_EQ(table.rows().row_cell_type(-1, 3), Cell_type::automatic);
}

// A prefix of the text of column 0 in the first activity row.
std::string activity_prefix(Spreadsheet_table& table, int row, std::size_t length) {
  const std::string text = table.cell_text(0, row);
  return text.substr(0, std::min(length, text.size()));
}

TEST_F(Sample_table, TypeToSearchStateIsWhatThePainterShows) {
  Table_cell_source cells(table, store.get());
  std::string text;
  std::int32_t row = -1;
  EXPECT_FALSE(table.searching());
  EXPECT_FALSE(any(table.painter_flags() & Painter_flag::type_to_search));
  EXPECT_FALSE(cells.search_state(text, row));
  EXPECT_FALSE(table.search_char('a', false));  // no search runs: not taken

  const int activity = first_group_row() + 1;
  const std::string full = table.cell_text(0, activity);
  ASSERT_GE(full.size(), 3u);
  // lower case finds it too, from the current row on
  std::string typed = activity_prefix(table, activity, 2);
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  ASSERT_TRUE(table.type_to_search(typed, 0));
  EXPECT_TRUE(table.searching());
  EXPECT_TRUE(any(table.painter_flags() & Painter_flag::type_to_search));
  EXPECT_EQ(table.search_column(), 0);
  ASSERT_TRUE(cells.search_state(text, row));
  EXPECT_EQ(text, typed);
  EXPECT_EQ(table.top_row() + row, table.current_row());  // the match is the current row
  EXPECT_EQ(table.search_found_row(), table.current_row());
  const std::string found = table.cell_text(0, row);
  ASSERT_GT(found.size(), typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i)
    EXPECT_EQ(std::toupper(static_cast<unsigned char>(found[i])), std::toupper(static_cast<unsigned char>(typed[i])));

  // a character that matches no row is dropped; the row stays
  const long current = table.current_row();
  EXPECT_TRUE(table.search_char(0x7E, false));  // "~"
  ASSERT_TRUE(cells.search_state(text, row));
  EXPECT_EQ(text, typed);
  EXPECT_EQ(table.current_row(), current);
  // Ctrl held: nothing; Backspace drops the last one without searching
  EXPECT_FALSE(table.search_char('x', true));
  EXPECT_TRUE(table.search_char(8, false));
  EXPECT_EQ(table.current_search_text(), typed.substr(0, typed.size() - 1));
  EXPECT_EQ(table.current_row(), current);
  // the row's next character extends the text
  EXPECT_TRUE(table.search_char(static_cast<unsigned char>(found[typed.size() - 1]), false));
  EXPECT_TRUE(table.search_char(static_cast<unsigned char>(found[typed.size()]), false));
  EXPECT_EQ(table.current_search_text().size(), typed.size() + 1);
  EXPECT_EQ(table.current_row(), current);

  table.end_type_to_search();
  EXPECT_FALSE(table.searching());
  EXPECT_FALSE(any(table.painter_flags() & Painter_flag::type_to_search));
  EXPECT_TRUE(table.current_search_text().empty());
  EXPECT_FALSE(cells.search_state(text, row));
  EXPECT_EQ(table.search_column(), -1);
}

TEST_F(Sample_table, ASearchThatFindsNothingStartsWithoutARow) {
  Table_cell_source cells(table, store.get());
  EXPECT_FALSE(table.type_to_search("~~ no such row", 0));
  EXPECT_TRUE(table.searching());  // the search runs, with nothing found yet
  std::string text;
  std::int32_t row = -1;
  EXPECT_FALSE(cells.search_state(text, row));
  EXPECT_FALSE(table.type_to_search("x", 99));  // no such column
  table.detach();
  EXPECT_FALSE(table.searching());
  EXPECT_FALSE(table.type_to_search("a", 0));
}

}  // namespace
