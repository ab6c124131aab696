// What the painter reads of a table: typed values, the column levels' fonts,
// sort marks, summary values and SAMPLE children, over the sample project.
#include "spreadsheet/window/table_cell_source.h"

#include <gtest/gtest.h>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/kernel/tree_data/index_set.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/sample_fixtures.h"

using namespace kernel;

namespace {

// A 1 x 1 packed DIB of 24 bits: one red pixel.
std::vector<std::uint8_t> cell_bitmap_packed_red() {
  // The buffer is a 40-byte header with the pixels right behind it, with no file header and no
  // palette. A bitmap row is padded to four bytes, so one pixel of three bytes takes four, which
  // makes 44 in total. Header numbers are little-endian and small here, so setting the low byte is
  // enough; the zeros left over mean uncompressed data.
  std::vector<std::uint8_t> b(40 + 4, 0);
  b[0] = 40;
  b[4] = 1;   // width
  b[8] = 1;   // height
  b[12] = 1;  // planes
  b[14] = 24;
  b[40] = 0x00, b[41] = 0x00, b[42] = 0xFF;  // blue, green, red
  return b;
}

// A check box column reads its text as a boolean, whatever the letter case and for any of the
// non-zero numbers tried: "-1" and "2" both count as 1. An empty text stays empty instead of
// becoming False, so a cell without a value can be told from an unticked one. The last three rows
// show that other types keep the string.
TEST(Table_cell_values, CheckBoxTextsBecomeBooleans) {
  struct Case {
    Cell_type type;
    const char* text;
    Cell_value::Kind kind;
    // Expected result of whole_number, which reads a string by its digits: the text "255" gives
    // 255 although its kind is string, and the text "True" gives 0 outside a check box column.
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

TEST(Table_cell_values, PlatformValuesKeepTheirKinds) {
  // Lives outside the case table because variant::long_ref below keeps its address; it has to stay
  // alive until the loop has read through it.
  std::int32_t pointed = 41;
  struct Case {
    variant value;
    Cell_value::Kind kind;
    std::int64_t whole;
    bool is_null;
  };
  // Fractions are cut off and not rounded: 2.75 gives 2 and 4.5 gives 4. A string gives its
  // leading digits, so "12 apples" is 12. A date has no whole number and gives 0, while a span
  // gives its count, 90. The empty date keeps the date kind and is told apart by is_null; a block
  // of memory has no cell value and comes out empty.
  const Case cases[] = {
      {variant(), Cell_value::Kind::empty, 0, false},
      {variant(7), Cell_value::Kind::integer, 7, false},
      {variant::from_long(9, variant::vt_long_21), Cell_value::Kind::integer, 9, false},
      {variant(true), Cell_value::Kind::boolean, 1, false},
      {variant(2.75), Cell_value::Kind::number, 2, false},
      {variant::from_number(vq_number(4.5), variant::vt_number_22), Cell_value::Kind::number, 4, false},
      {variant("12 apples"), Cell_value::Kind::string, 12, false},
      {variant(vq_date(2024, 5, 6)), Cell_value::Kind::date, 0, false},
      {variant::empty_date(), Cell_value::Kind::date, 0, true},
      {variant(date_time_span(90)), Cell_value::Kind::span, 90, false},
      // read as the integer it points to, never kept as an address
      {variant::long_ref(&pointed), Cell_value::Kind::integer, 41, false},
      {variant(vq_memory("ab", 2)), Cell_value::Kind::empty, 0, false},
  };
  for (const Case& c : cases) {
    const Cell_value v = cell_value_of(c.value);
    EXPECT_EQ(v.kind, c.kind) << c.value.GetTypeCode();
    EXPECT_EQ(whole_number(v), c.whole) << c.value.GetTypeCode();
    EXPECT_EQ(v.is_null, c.is_null) << c.value.GetTypeCode();
  }
  // only integers and numbers are numeric: they stand right
  EXPECT_TRUE(is_numeric_kind(cell_value_of(variant(7))));
  EXPECT_TRUE(is_numeric_kind(cell_value_of(variant(2.75))));
  // The kind decides, not the content: the string "7" would read as a number and still does not
  // count as numeric.
  EXPECT_FALSE(is_numeric_kind(cell_value_of(variant("7"))));
  EXPECT_FALSE(is_numeric_kind(cell_value_of(variant(vq_date(2024, 5, 6)))));
  EXPECT_EQ(value_text(cell_value_of(variant(date_time_span(90)))), date_time_span(90).GetText().str());
}

// A tree of levels in display order: A(1) B(2) C(3) D(2) E(1) and a deep row.
TEST(Table_tree_lines, ContinuationMasksAndFollowingDepthsFromTheIndex) {
  Index_set index;
  for (int level : {1, 2, 3, 2, 1}) {
    // Just the level is filled in and the rest keeps its defaults, so the expected masks follow
    // from the levels and their order alone.
    Tree_data_item item;
    item.level = static_cast<std::int16_t>(level);
    index.push_back(item);
  }
  std::vector<Sheet_row_paint> lines;
  // The arguments are the first row and the number of rows; lines is resized to that number on
  // each call here, so one vector can be used again for windows of 5, 2 and 1 rows.
  index_tree_lines(index, 0, 5, lines);
  ASSERT_EQ(lines.size(), 5u);
  // Level 1 is the top bit and deeper levels go down from there: level 2 is bit 30, level 3 is bit
  // 29. The formula serves the first mask, which ends before level 32.
  const auto bit = [](int level) { return 1u << (32 - level); };
  // B has a later sibling (D): its level-2 line goes on
  EXPECT_EQ(lines[1].continuation[0], bit(2));
  // C: the level-2 line passes it (D follows), its own level 3 stops there
  EXPECT_EQ(lines[2].continuation[0], bit(2));
  // next_depth is the level of the row directly below: C stands at level 3 and D, at level 2,
  // comes next.
  EXPECT_EQ(lines[2].next_depth, 2);
  // D is the last of its level before E
  EXPECT_EQ(lines[3].continuation[0], 0u);
  // E follows at level 1, yet the masks of B, C and D have no bit for that level: a later
  // top-level row does not make a line run past the rows before it.
  EXPECT_EQ(lines[3].next_depth, 1);
  EXPECT_EQ(lines[4].next_depth, -1);  // nothing follows the last row
  EXPECT_EQ(lines[0].next_depth, 2);
  // a window of B and C sees what follows it in the index
  index_tree_lines(index, 1, 2, lines);
  // Entries are numbered from the window's start, so lines[0] is now B and lines[1] is C. D lies
  // outside the window but still gives B its level-2 line and C its next depth.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].continuation[0], bit(2));
  EXPECT_EQ(lines[1].continuation[0], bit(2));
  EXPECT_EQ(lines[1].next_depth, 2);

  // levels from 32 on use the second mask
  Index_set deep;
  for (int level : {33, 33}) {
    Tree_data_item item;
    item.level = static_cast<std::int16_t>(level);
    deep.push_back(item);
  }
  index_tree_lines(deep, 0, 2, lines);
  // The second mask counts down from 63 in the same way, so level 33 is bit 30. The first of the
  // two rows has a sibling below it and gets the bit; the second is the last and gets none.
  EXPECT_EQ(lines[0].continuation[1], 1u << (63 - 33));
  EXPECT_EQ(lines[0].continuation[0], 0u);
  EXPECT_EQ(lines[1].continuation[1], 0u);
  // The index has two rows and the window starts at 5. The caller still gets the one entry asked
  // for, with nothing following it, so it can index the result by its own row count.
  index_tree_lines(deep, 5, 1, lines);  // a window past the end
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].next_depth, -1);
}

// A style's key is its level shifted left by 8 bits, plus its expression set. The definitions have
// the keys 512, 259 and 512, so three definitions give two styles, with 259 first. The third
// definition replaces the first one, as both are for level 2 and set 0.
TEST(Table_row_styles, SortedByKeyAndALaterStyleOfAKeyWins) {
  std::vector<Row_style_definition> defs(3);
  defs[0].level = 2, defs[0].background = 1, defs[0].has_background = true;
  defs[1].level = 1, defs[1].expression_set = 3, defs[1].has_pen = true, defs[1].pen_color = 5;
  defs[2].level = 2, defs[2].background = 2, defs[2].has_background = true, defs[2].has_font = true,
  defs[2].face = "Tahoma";
  const Row_style_table t = row_style_table(defs);
  ASSERT_EQ(t.styles.size(), 2u);
  EXPECT_EQ(t.styles[0].key, (1 << 8) | 3);
  EXPECT_EQ(t.styles[0].flags, row_style_flag::pen);
  EXPECT_EQ(t.styles[0].pen_color, 5u);
  // A background has no flag in the finished style: a transparent colour says there is none. That
  // is why styles[1] below has a background of 2 and still carries the font flag alone.
  EXPECT_TRUE(IsTransparent(t.styles[0].background));  // a style without a colour of its own
  // find returns the position in the sorted styles, not the position of the definition, and -1 for
  // a key that has no style.
  EXPECT_EQ(t.find((2 << 8) | 0), 1);
  EXPECT_EQ(t.styles[1].background, 2u);
  EXPECT_EQ(t.styles[1].flags, row_style_flag::font);
  EXPECT_EQ(t.styles[1].face, "Tahoma");
  EXPECT_EQ(t.find(7), -1);
}

TEST(Table_cell_values, TotalsOverTopLevelGroupsOnly) {
  // Builds a group with one accumulator, at index 0. A parent of -1 makes it a top-level group;
  // has tells whether the accumulator ever got a value.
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
  // The groups that take part hold 3, 5 and -2. The 100 sits under group 0 and would be counted
  // twice, and the 1 is marked as having no value. Count gives 6, not 3, because the stored values
  // of a count are themselves counts and have to be added up like a sum.
  for (const Case& c : {Case{Accumulation::sum, 6}, Case{Accumulation::count, 6}, Case{Accumulation::minimum, -2},
                        Case{Accumulation::maximum, 5}}) {
    double out = 0;
    ASSERT_TRUE(total_of_groups(groups, c.kind, 0, out));
    EXPECT_EQ(out, c.want) << static_cast<int>(c.kind);
  }
  double out = 0;
  EXPECT_FALSE(total_of_groups(groups, Accumulation::sum, 1, out));  // no such accumulator
  // Without any groups there is no total, which the false result reports; a zero would look like a
  // real sum.
  EXPECT_FALSE(total_of_groups({}, Accumulation::sum, 0, out));
}

// Lets a table run without a window: requests to repaint are dropped and the height of the data
// area is a constant.
struct Quiet_holder : Spreadsheet_holder {
  void invalidate_view() override {}
  int data_height() const override { return 20000; }
};

// Shows the sample presentation straight from the store, with no store server, sensor controller
// or interpreter. Served_table further down sets those up, and the same cells then give typed
// values where this fixture gives strings.
class Sample_table : public sample_test::Sample_project {
protected:
  void SetUp() override {
    // A fatal assertion inside the base SetUp returns from that function alone. The macro passes
    // the failure on, so the table is not attached to a sample that was not built.
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store), library, *store), 1);
  }
  void TearDown() override { table.detach(); }
  // Gives a reference into the live preset, so a test can change a column and see the effect at
  // the next read without attaching again. The presentation must be attached and c must be a valid
  // column, as nothing here checks either.
  Column_definition_record& column(int c) { return table.contract()->preset->columns[static_cast<std::size_t>(c)]; }
  // Returns -1 when there is no group row. Tests take the row after the result as the group's
  // first activity, which holds because the presentation has a single grouping level.
  int first_group_row() {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (table.rows().row_at(r)->node_flags & sheet_node_flag::group_row) return r;
    return -1;
  }

  // Declared before the table, which keeps a reference to it, so it is built first and destroyed
  // last.
  Quiet_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Sample_table, SortMarksComeFromTheColumnFlags) {
  Table_cell_source cells(table, store.get());
  EXPECT_EQ(cells.column_sort_flags(0), 0u);
  // Extra bits such as 0x4 must not come through: column_sort_flags hands on just the bits of
  // 0x3000. A column that does not exist has no mark.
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
  // The total is worked out from the items themselves and not from the groups' accumulators, so
  // that the summary is compared with an independent result.
  Property_path_evaluator evaluator;
  Index_set& index = table.contract()->data_set->get_active_set();
  {
    // The cursor points into the index, so the read lock is held for the whole walk. The block
    // ends before summary_value is called, and the lock is released by then.
    Tree_data_read_lock hold(nullptr, &index.lock());
    for (long r = 0; r < index.count(); ++r) {
      Index_cursor at;
      ASSERT_TRUE(index.locate(r, at));
      Property_value v;
      double d = 0;
      // Group entries are left out because they stand for the activities below them and have no
      // duration of their own to add. A value that accumulable_number does not take as a number is
      // passed over.
      if (!at.item()->is_group_entry() && at.item()->item && evaluator.evaluate(*at.item()->item, "self.Duration", v) &&
          accumulable_number(v, d))
        want += d;
    }
  }
  // With a total of zero the comparison below could succeed without any duration having been
  // added.
  ASSERT_GT(want, 0);
  const auto shown = cells.summary_value(3);
  ASSERT_TRUE(shown.has_value());
  EXPECT_DOUBLE_EQ(std::atof(shown->c_str()), want);
  EXPECT_FALSE(cells.summary_value(1).has_value());  // no accumulator bound
  // a binding to an accumulator the collector does not have shows nothing
  column(1).expressions[{0, 1}] = "=acc 7";
  // The binding names an accumulator by its number, and one that is out of range is treated like a
  // column with no binding: no value instead of a zero or an error.
  EXPECT_FALSE(cells.summary_value(1).has_value());
}

TEST_F(Sample_table, FontsOfALevelAndOfGroupRows) {
  Table_cell_source cells(table, store.get());
  Column_font_settings f;
  EXPECT_FALSE(cells.column_font(1, 1, false, f));
  // The keys are an expression set, or level, and an expression number. Set -1 holds for the
  // levels as a whole, so the size is found on level 1 next to the bold that was set there, and on
  // level 0 without it.
  column(1).expressions[{1, 8}] = "1";     // bold on level 1
  column(1).expressions[{-1, 7}] = "12";   // size on every level
  column(1).expressions[{0, 58}] = "255";  // group text colour on level 0
  ASSERT_TRUE(cells.column_font(1, 1, false, f));
  EXPECT_EQ(f.bold, "1");
  EXPECT_EQ(f.size, "12");
  EXPECT_TRUE(f.italic.empty());
  // Cleared before the next lookup, so that a value left from the last one cannot pass for a new
  // result.
  f = {};
  ASSERT_TRUE(cells.column_font(1, 0, false, f));
  EXPECT_TRUE(f.bold.empty());
  f = {};
  // Asked for a group row, the lookup takes the text colour from the group's own expression
  // number, 58, and does not bring in the size that was set for the levels.
  ASSERT_TRUE(cells.column_font(1, 0, true, f));
  EXPECT_EQ(f.text_color, "255");
  EXPECT_TRUE(f.size.empty());
  // the ticket follows the store's changes
  const std::int32_t before = cells.store_ticket();
  store->set_property(*store->GetQItem("Road"), "Name", Property_value(std::string("Road, renamed")));
  EXPECT_NE(cells.store_ticket(), before);
  // A source built without a store has no changes to follow, and its ticket stays at 0.
  EXPECT_EQ(Table_cell_source(table).store_ticket(), 0);
}

TEST_F(Sample_table, CheckBoxColumnsGiveBooleansAndHashMarksFollowTheLevel) {
  Table_cell_source cells(table, store.get());
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const int activity = group + 1;
  ASSERT_FALSE(table.rows().row_at(activity)->node_flags & sheet_node_flag::group_row);
  column(3).type = Cell_type::check_box;
  // Set on expression set 1, which the activities use. The group row belongs to set 0, so it does
  // not get the mark although it is in the same column.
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
  // The expression is evaluated for the row's item, and a whole number other than zero marks the
  // cell. It is bound to set 1, so group rows are expected to stay unmarked.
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
  // Both sorts of row have to occur, or the comparison in the loop would hold just as well for a
  // source that marks nothing or everything.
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
  // An interval is a lower bound, an upper bound and a colour, and semicolons separate them. For a
  // duration of 30 the text is "31 100000 65280; -100000 30 255": 30 misses the first interval and
  // meets the second at its upper bound, which belongs to it, so the colour is 255.
  column(3).expressions[{1, 45}] = std::to_string(days + 1) + " 100000 65280; -100000 " + std::to_string(days) + " 255";
  Sheet_cell_content c;
  cells.cell(3, activity, c);
  ASSERT_TRUE(c.text_color.has_value());
  EXPECT_EQ(*c.text_color, 255u);
  column(3).type = Cell_type::conditional_text;
  // With the second interval gone, a value of 30 lies below 31 and matches nothing, so the cell
  // keeps the ordinary text colour. A text that cannot be read as intervals has the same result.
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
  // A row or column out of range gives an empty list, the same answer as a row that has no
  // children.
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
    // The set in the row comes from the presenter's definition level. The painter looks up fonts
    // by the row's set, so a difference between the two would give a row the fonts of another
    // level.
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
  // Does the painter's lookup for column 1 at 96 dpi and normal zoom. The result refers into
  // fonts, which the lookup is also given to work on, so it is read at once and not kept.
  const auto font_of = [&](int r) -> const CLogFont& {
    const Sheet_row* row = table.rows().row_at(r);
    const bool group = row->node_flags & sheet_node_flag::group_row;
    return fonts[static_cast<std::size_t>(indices.index(cells, fonts, 1, row->expression_set, group, 96, 10000))];
  };
  const int group = first_group_row();
  EXPECT_EQ(font_of(group).text_color, 255u);
  // Bold was set for set 1 alone: the group stays at the normal weight of 400 and the activity
  // gets 700.
  EXPECT_EQ(font_of(group).weight, 400);
  EXPECT_EQ(font_of(group + 1).text_color, 16711680u);
  EXPECT_EQ(font_of(group + 1).weight, 700);
}

TEST_F(Sample_table, ARowSetsOwnCellTypeServesColumnsThatAllowIt) {
  Table_cell_source cells(table, store.get());
  const int group = first_group_row();
  ASSERT_GE(group, 0);
  const int activity = group + 1;
  // The map is keyed by expression set. An entry has no effect until the column's flags allow
  // types per set, which is why the first read still gives the plain string.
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
  // Set 0 has no entry, so the group row falls back to the column's type: the cell reports no type
  // of its own, and row_cell_type says automatic for the same case. Rows and columns out of range
  // also give automatic.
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
  // Two characters are typed first and the third is added near the end, so the text must have at
  // least three.
  ASSERT_GE(full.size(), 3u);
  // lower case finds it too, from the current row on
  std::string typed = activity_prefix(table, activity, 2);
  // tolower takes an int that must be in the range of unsigned char, and a plain char above 127
  // may be negative; hence the cast before the call.
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  ASSERT_TRUE(table.type_to_search(typed, 0));
  EXPECT_TRUE(table.searching());
  EXPECT_TRUE(any(table.painter_flags() & Painter_flag::type_to_search));
  EXPECT_EQ(table.search_column(), 0);
  // The row returned here is counted from the first visible row, so the top row has to be added
  // before it is compared with the table's current row.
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
  // True means that the search took the key, not that it found something. The character is
  // swallowed and the text and the row stay as they were.
  EXPECT_TRUE(table.search_char(0x7E, false));  // "~"
  ASSERT_TRUE(cells.search_state(text, row));
  EXPECT_EQ(text, typed);
  EXPECT_EQ(table.current_row(), current);
  // Ctrl held: nothing; Backspace drops the last one without searching
  EXPECT_FALSE(table.search_char('x', true));
  // 8 is the code of Backspace. A shorter text still fits the current row, so there is nothing to
  // look for and the row stays.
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
  // False tells that no row matched, yet the search stays open so that the user can go on typing.
  // search_state then returns false, and the painter has no search text to show.
  EXPECT_FALSE(table.type_to_search("~~ no such row", 0));
  EXPECT_TRUE(table.searching());  // the search runs, with nothing found yet
  std::string text;
  std::int32_t row = -1;
  EXPECT_FALSE(cells.search_state(text, row));
  EXPECT_FALSE(table.type_to_search("x", 99));  // no such column
  // Detaching ends a running search, and without a presentation a new one is refused.
  table.detach();
  EXPECT_FALSE(table.searching());
  EXPECT_FALSE(table.type_to_search("a", 0));
}

// The table as the program shows it: Basic cell sensors followed by the
// sensor controller, and Basic for the table's own expressions.
class Served_table : public sample_test::Served_sample {
protected:
  // The evaluator is set before the controller follows the server, and the table is given both
  // before a test calls open, so its cells are built as sensors of the controller. The table's
  // interpreter is the evaluator's own, so column expressions and cell sensors share one Basic.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    table.set_store_server(&server, &viz_sensor_controller);
    table.set_interpreter(&basic->interpreter());
  }
  void TearDown() override {
    // The order matters: the table first takes its sensors off the controller, then the controller
    // lets go of the server and the evaluator. The controller belongs to the process and outlives
    // the test, while the server, the evaluator and the table do not, so no pointer to them may
    // stay in it.
    table.detach();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    Served_sample::TearDown();
  }
  // Kept out of SetUp so that a test can choose the presentation, or first add one of its own to
  // the library.
  void open(const char* presentation = "Activities by location") {
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store, presentation), library, *store), 1);
  }
  Column_definition_record& column(int c) { return table.contract()->preset->columns[static_cast<std::size_t>(c)]; }
  int first_row(bool group) {
    for (int r = 0; r < table.rows().row_count(); ++r)
      if (table.presenter()->row(r).item.is_group_entry() == group) return r;
    return -1;
  }
  // Makes a new source for each read, so a change to a column between two calls is seen and
  // nothing is carried over from the earlier read.
  Sheet_cell_content content(int c, int r) {
    Table_cell_source cells(table, store.get());
    Sheet_cell_content out;
    cells.cell(c, r, out);
    return out;
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Quiet_holder holder;
  Spreadsheet_table table{holder};
};

TEST_F(Served_table, CellsHandOverTheSensorsTypedValues) {
  open();
  const int activity = first_row(false), group = first_row(true);
  ASSERT_GE(activity, 0);
  ASSERT_GE(group, 0);
  const qItem& item = *table.presenter()->row(activity).item.item;
  const Sheet_cell_content name = content(0, activity), start = content(1, activity), duration = content(3, activity);
  EXPECT_EQ(name.value.kind, Cell_value::Kind::string);
  EXPECT_EQ(name.value.text, item.get_property_str("Name"));
  EXPECT_EQ(start.value.kind, Cell_value::Kind::date);
  ASSERT_TRUE(start.display.has_value());
  EXPECT_EQ(*start.display, table.cell_text(1, activity));  // the date in the platform's pattern
  EXPECT_EQ(duration.value.kind, Cell_value::Kind::number);
  // With the sensors in place the duration arrives as a number. The same column gives a string in
  // Sample_table, where no server is set.
  EXPECT_DOUBLE_EQ(duration.value.number, item.get_property_num("Duration"));
  // a group row's accumulated duration is a number too
  const Sheet_cell_content total = content(3, group);
  EXPECT_EQ(total.value.kind, Cell_value::Kind::number);
  double sum = 0;
  // Accumulator 0 is the summed duration that column 3 shows on group rows; the cell has to agree
  // with what the data set holds for that row.
  ASSERT_TRUE(table.contract()->data_set->get_accumulated_value(table.presenter()->row(group).item, 0, sum));
  EXPECT_DOUBLE_EQ(total.value.number, sum);
  // beyond the columns there is no value
  EXPECT_EQ(content(9, activity).value.kind, Cell_value::Kind::empty);
}

TEST_F(Served_table, AGroupRowsEarliestStartAndLatestFinishAreDates) {
  open("Activities Gantt");
  const int group = first_row(true);
  ASSERT_GE(group, 0);
  const Tree_data_item& row = table.presenter()->row(group).item;
  // columns 1 and 2 bind the group's minimum start and maximum finish
  for (int c : {1, 2}) {
    const Sheet_cell_content cell = content(c, group);
    EXPECT_EQ(cell.value.kind, Cell_value::Kind::date) << c;
    double days = 0;
    // In this presentation the accumulators for the start and the finish have the same numbers as
    // their columns, so c serves as both. The data set keeps a date as a serial day number, and it
    // has to be turned back into a date before its text can be compared.
    ASSERT_TRUE(table.contract()->data_set->get_accumulated_value(row, static_cast<std::size_t>(c), days));
    vq_date d;
    ASSERT_TRUE(vq_date_from_serial(days, d));
    ASSERT_TRUE(cell.display.has_value()) << c;
    EXPECT_EQ(*cell.display, d.GetString().str()) << c;
  }
  // the summed duration stays a number
  EXPECT_FALSE(table.contract()->data_set->accumulator_is_date(0));
}

TEST_F(Served_table, MarksAndIconsFollowTheColumnsSwitches) {
  open();
  const int activity = first_row(false), group = first_row(true);
  const qItem& item = *table.presenter()->row(activity).item.item;
  // the tree column always has the row's icon: the type's icon expression
  ASSERT_TRUE(content(0, activity).icon.has_value());
  EXPECT_EQ(*content(0, activity).icon, item.get_property_i32("Kind"));
  ASSERT_TRUE(content(0, group).icon.has_value());
  EXPECT_EQ(*content(0, group).icon, group_row_icon);
  // a text column only when it shows icons; its icon expression wins
  EXPECT_FALSE(content(1, activity).icon.has_value());
  EXPECT_EQ(content(1, activity).marks & cell_content_mark::show_icon, 0u);
  // The switch and the expression are both set: the switch makes the column show icons, and the
  // expression then takes the place of the type's icon. A row of kind 0 gets icon 5, and one of
  // kind 1 gets icon 6.
  column(1).icon_shown = true;
  column(1).expressions[{1, paint_column_expr::icon}] = "self.Kind + 5";
  ASSERT_TRUE(content(1, activity).icon.has_value());
  EXPECT_EQ(*content(1, activity).icon, item.get_property_i32("Kind") + 5);
  EXPECT_NE(content(1, activity).marks & cell_content_mark::show_icon, 0u);
  // the column switches become the cell's marks
  EXPECT_EQ(content(3, activity).marks & (cell_content_mark::suppress_zero | cell_content_mark::hide_on_summary), 0u);
  column(3).suppress_zero = true;
  column(3).hidden_on_summary = true;
  EXPECT_EQ(content(3, activity).marks & (cell_content_mark::suppress_zero | cell_content_mark::hide_on_summary),
            cell_content_mark::suppress_zero | cell_content_mark::hide_on_summary);
}

TEST_F(Served_table, FormatAccumulatorAndCaptionExpressionsAreBasic) {
  open();
  const int activity = first_row(false), group = first_row(true);
  const double duration = table.presenter()->row(activity).item.item->get_property_num("Duration");
  // The inner quotes are part of the expression. It is evaluated as Basic, where a quoted literal
  // gives the text 0.00, and that text is then used as the format.
  column(3).expressions[{1, paint_column_expr::format}] = "\"0.00\"";
  const Sheet_cell_content formatted = content(3, activity);
  ASSERT_TRUE(formatted.display.has_value());
  EXPECT_EQ(*formatted.display, vq_number(duration).GetFormattedNumber("0.00").str());
  EXPECT_EQ(formatted.value.kind, Cell_value::Kind::number);  // still a number: it stands right
  // a group row's accumulated value goes through "Acc format expression"
  column(3).expressions[{0, paint_column_expr::accumulator_format}] = "accumulator_value & \" days\"";
  const Sheet_cell_content total = content(3, group);
  ASSERT_TRUE(total.display.has_value());
  EXPECT_EQ(*total.display, cell_value_text(variant(total.value.number)) + " days");
  // a format that is no text leaves the value's own text
  column(3).expressions[{1, paint_column_expr::format}] = "42";
  EXPECT_EQ(*content(3, activity).display, table.cell_text(3, activity));
  // a caption that starts with "@" is shown as the value of what follows
  Table_cell_source cells(table, store.get());
  // In Basic, + binds tighter than &, so 1 + 1 is added first and the caption is "Finish2". The
  // doubled escapes belong to C++; the expression itself has plain quotes.
  table.contract()->preset->columns[2].name = "@\"Fin\" & \"ish\" & 1 + 1";
  EXPECT_EQ(cells.column_title(2), "Finish2");
  table.contract()->preset->columns[2].name = "@no such thing(";
  // A caption whose expression cannot be evaluated is shown empty, not as its source text. One
  // without "@" is not evaluated at all.
  EXPECT_EQ(cells.column_title(2), "");
  EXPECT_EQ(cells.column_title(1), "Start");
}

TEST_F(Served_table, TheAutomaticTypeIsKeptByTheColumn) {
  open();
  Table_cell_source cells(table, store.get());
  column(2).type = Cell_type::automatic;
  // The type is written back into the preset's column, so later reads find it there. Column
  // numbers out of range, negative ones included, are ignored.
  cells.set_column_cell_type(2, Cell_type::date);
  EXPECT_EQ(column(2).type, Cell_type::date);
  cells.set_column_cell_type(99, Cell_type::date);  // no such column: nothing
  cells.set_column_cell_type(-1, Cell_type::date);
}

TEST_F(Served_table, RowFontsOfTheRowStylesAreBuiltOncePerTicketAndZoom) {
  std::string error;
  // Added before open, which looks the presentation up by name. The rowstyle line is for level 1
  // and set 0, with background 255 and a bold font of 10 points.
  ASSERT_TRUE(library.add_stored("styled",
                                 "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                                 "settings\nsetting 101 \"1\"\ncollect Activity Activities\n"
                                 "group \"self.Location.Name\"\nrowstyle 1 0 back 255 font \"Arial\" 10 1 0\n",
                                 error))
      << error;
  open("styled");
  const int activity = first_row(false), group = first_row(true);
  Cell_font_cache cache;
  Table_cell_source cells(table, store.get());
  cells.set_row_fonts(&cache);
  const Row_font_record* f = cells.row_font(group, 1, 96, 10000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->background, 255u);
  EXPECT_EQ(f->flags & row_font_flag::font, row_font_flag::font);
  EXPECT_EQ(f->font.weight, 700);
  // 10 points at 96 dpi are 13.33 pixels, kept as 13; the minus sign means character height
  // instead of cell height. A zoom of 10000 is the normal size, so 20000 doubles it to -26.
  EXPECT_EQ(f->font.height, -13);
  // The style is for set 0 and activities use set 1, so they get no record and the caller falls
  // back to the ordinary font.
  EXPECT_EQ(cells.row_font(activity, 1, 96, 10000), nullptr);
  EXPECT_EQ(cache.row_fonts.count(), 1);
  // the same ticket and zoom: the same record
  EXPECT_EQ(cells.row_font(group, 1, 96, 10000), f);
  // another zoom builds the records anew
  const Row_font_record* zoomed = cells.row_font(group, 1, 96, 20000);
  ASSERT_NE(zoomed, nullptr);
  EXPECT_EQ(zoomed->font.height, -26);
  EXPECT_EQ(cache.row_fonts.count(), 1);
  // a new store ticket rebuilds the style's own record in its place
  edit([&] { store->set_property(*store->GetQItem("Road"), "Name", Property_value(std::string("Road 2"))); });
  ASSERT_NE(cells.row_font(group, 1, 96, 20000), nullptr);
  EXPECT_EQ(cache.row_fonts.count(), 1);
}

TEST_F(Served_table, TheProjectsPicturesAreDecodedOnceUntilTheStoreChanges) {
  Project_pictures pictures;
  const Cell_bitmap* task = pictures.find(*store, 0);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->width, 16);
  EXPECT_EQ(task->height, 16);
  EXPECT_FALSE(task->premultiplied.empty());  // it has transparent parts
  // A number without a picture gives null instead of a placeholder, so callers have to check the
  // result.
  EXPECT_EQ(pictures.find(*store, 424242), nullptr);
  const std::size_t decoded = pictures.decoded();
  // Comparing the pointers shows that the second lookup hands out the stored bitmap, and the
  // decode count confirms that no work was done again.
  EXPECT_EQ(pictures.find(*store, 0), task);
  EXPECT_EQ(pictures.decoded(), decoded);
  // a project picture of its own, and one whose bytes are no picture
  qType* type = store->GetEntityType(Project_pictures::type_name);
  ASSERT_NE(type, nullptr);
  edit([&] {
    qItem* good = store->create_item(*type);
    store->set_property(*good, "Number", Property_value(std::int32_t{500}));
    store->set_property(*good, "Content", Property_value(q_binary{cell_bitmap_packed_red()}));
    qItem* bad = store->create_item(*type);
    store->set_property(*bad, "Number", Property_value(std::int32_t{501}));
    // Three bytes cannot hold even the 40-byte header, so decoding fails and the lookup returns
    // null, just as for a number that does not exist.
    store->set_property(*bad, "Content", Property_value(q_binary{{1, 2, 3}}));
  });
  const Cell_bitmap* own = pictures.find(*store, 500);
  ASSERT_NE(own, nullptr);
  // The bytes are stored as blue, green, red, and the decoded pixel has red in the high part: 00
  // 00 FF becomes 0xFF0000.
  EXPECT_EQ(own->pixels.front(), 0xFF0000u);
  EXPECT_EQ(pictures.find(*store, 501), nullptr);
  // A change in the store makes the earlier bitmaps out of date. Pointers such as task belong to
  // the time before the edit and are not used after it.
  EXPECT_GT(pictures.decoded(), decoded);  // the store changed: decoded again
}

TEST_F(Served_table, PaintSettingsComeFromThePresentation) {
  std::string error;
  // Settings 59, 60 and 61 give the font's face, size and bold, and 108 the bold summary lines.
  // The first presentation has none of these, so the two reads below show the defaults and the
  // settings side by side.
  ASSERT_TRUE(library.add_stored("look",
                                 "columns\ncolumn TREE \"Name\" 4000\nexpr 1 \"self.Name\"\n"
                                 "settings\nsetting 59 \"Tahoma\"\nsetting 60 \"10\"\nsetting 61 \"1\"\n"
                                 "setting 108 \"1\"\nsetting 116 \"1\"\ncollect Activity Activities\n",
                                 error))
      << error;
  struct Host : Spreadsheet_frame::iHost {
    void invalidate() override {}
    void scrollbars_changed() override {}
  } host;
  Spreadsheet_frame frame(host);
  // Set before a presentation is opened. No sensor controller is given, because the settings come
  // from the presentation and not from its cells.
  frame.table().set_store_server(&server);
  frame.set_view_rect({0, 0, 400, 300});
  ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  Sheet_paint_settings plain;
  frame_paint_settings(frame, plain);
  EXPECT_EQ(plain.flags & (paint_setting::tree_lines | paint_setting::tree_icons | paint_setting::not_editable_marks),
            paint_setting::tree_lines | paint_setting::tree_icons | paint_setting::not_editable_marks);
  EXPECT_EQ(plain.flags & (paint_setting::custom_row_lines | paint_setting::custom_column_lines), 0u);
  // font_given tells which of the font fields hold a value from the presentation. With no bit set,
  // the face, size and style fields carry nothing to apply.
  EXPECT_EQ(plain.font_given, 0u);
  EXPECT_FALSE(plain.bold_summary_lines);
  EXPECT_EQ(plain.numbering_base, 0);
  frame.scroll_rows(2);
  frame_paint_settings(frame, plain);
  // The same struct is filled again after scrolling by two rows, so the base follows the frame's
  // position and is not fixed when the presentation opens.
  EXPECT_EQ(plain.numbering_base, 2);  // the number of the first row shown

  ASSERT_TRUE(frame.open_presentation(library, *store, "look", store->GetQItem("Road")));
  // A new struct, so that nothing read from the first presentation can show up in the checks for
  // the second.
  Sheet_paint_settings look;
  frame_paint_settings(frame, look);
  EXPECT_EQ(look.flags & paint_setting::tree_icons, 0u);  // setting 116 hides the tree icons
  EXPECT_EQ(look.font_given & (font_given::face | font_given::size | font_given::bold),
            font_given::face | font_given::size | font_given::bold);
  EXPECT_EQ(look.font_face, "Tahoma");
  EXPECT_EQ(look.font_points, 10);
  // Bit 0 of the style is bold; the other bits are masked out of the check.
  EXPECT_EQ(look.font_style & 1, 1);
  EXPECT_TRUE(look.bold_summary_lines);
  frame.close_presentation();
}

}  // namespace
