/*
 * Checks the rules that settle how a sheet cell looks before it is drawn: where its text starts,
 * which text, font and colour it gets, and where marks, buttons and tree lines go. Many rules are
 * plain functions, run over tables of cases with coordinates worked out by hand. The unnumbered
 * counter, the update list and the font indices keep state between calls, so the order of calls in
 * their tests matters. In the font tests entry 0 of the table is the default font, column fonts
 * are appended behind it, and the editor looks its font up in the same table.
 */
#include "spreadsheet/paint/paint_rules.h"

#include <gtest/gtest.h>

namespace {

// Kind 2 runs to the right, 3 to the left, 4 down and 5 up. The origin is the corner where the
// text begins, so for kind 3 without alignment it is the lower right corner of the cell.
TEST(Place_text, FollowsTheKindTable) {
  const Vu_rect r{10, 20, 110, 60};  // W 100, H 40
  struct Row {
    std::int16_t kind;
    // 0x01 centres and 0x02 ends the text along its own direction; 0x04 and 0x08 do the same
    // across it.
    std::uint32_t align;
    Vu_point origin;
  } rows[] = {
      {2, 0, {10, 20}},           {2, 0x02, {80, 20}},        {2, 0x01 | 0x04, {45, 35}}, {2, 0x08, {10, 50}},
      {3, 0, {110, 60}},          {3, 0x02, {40, 60}},        {3, 0x01 | 0x08, {75, 30}}, {4, 0, {110, 20}},
      {4, 0x08, {20, 20}},        {4, 0x02 | 0x04, {65, 30}}, {5, 0, {10, 60}},           {5, 0x08, {100, 60}},
      {5, 0x01 | 0x04, {55, 55}},
  };
  for (const auto& row : rows) {
    // The text is 30 long and 10 high. For kind 4 with 0x02 | 0x04, y is 60 - 30 = 30 and x is 10
    // + (100 - 10) / 2 + 10 = 65, as the text's height extends to the left of its origin.
    const Vu_point p = place_text(row.kind, 30, 10, r, row.align);
    EXPECT_EQ(p, row.origin) << "kind " << row.kind << " align " << row.align;
  }
}

// Automatic alignment goes by the kind of the value, not by its text: the string "1234" stays at
// the start.
TEST(Text_cell, NumbersGoRightStringsLeft) {
  auto n = text_cell_decision(Cell_value::of_long(1234), std::nullopt, cell_flag::align_automatic);
  EXPECT_EQ(n.align, cell_flag::align_end);
  EXPECT_TRUE(n.numeric);
  auto s = text_cell_decision(Cell_value::of_string("1234"), std::nullopt, cell_flag::align_automatic);
  EXPECT_EQ(s.align, 0u);
  EXPECT_FALSE(s.numeric);
}

// Only the whole part is compared with zero, so 0.4 disappears too, while a string "0" is kept.
TEST(Text_cell, SuppressZeroHidesWholeNumberZeroOnly) {
  EXPECT_EQ(text_cell_decision(Cell_value::of_number(0.4), std::nullopt, cell_flag::suppress_zero).text, "");
  EXPECT_EQ(text_cell_decision(Cell_value::of_long(0), std::nullopt, cell_flag::suppress_zero).text, "");
  EXPECT_EQ(text_cell_decision(Cell_value::of_string("0"), std::nullopt, cell_flag::suppress_zero).text, "0");
}

TEST(Text_cell, HideOnSummaryEmptiesButValueStaysNotBlank) {
  const Cell_value v = Cell_value::of_string("x");
  EXPECT_EQ(text_cell_decision(v, std::nullopt, cell_flag::hide_on_summary).text, "");
  EXPECT_FALSE(cell_value_is_blank(&v));
}

TEST(Cell_value, BlankAndWholeNumber) {
  const Cell_value zero = Cell_value::of_string("0"), empty = Cell_value::of_string("");
  EXPECT_FALSE(cell_value_is_blank(&zero));
  EXPECT_TRUE(cell_value_is_blank(&empty));
  EXPECT_TRUE(cell_value_is_blank(nullptr));
  Cell_value null_long = Cell_value::of_long(5);
  // The null flag outranks the stored 5: the value is blank and its whole number is 0.
  null_long.is_null = true;
  EXPECT_TRUE(cell_value_is_blank(&null_long));
  EXPECT_EQ(whole_number(null_long), 0);
  // Leading digits are enough for a string, fractions are cut towards zero, and a date has no
  // whole number, whatever it holds.
  EXPECT_EQ(whole_number(Cell_value::of_string("12abc")), 12);
  EXPECT_EQ(whole_number(Cell_value::of_number(-3.9)), -3);
  EXPECT_EQ(whole_number(Cell_value::of_date(5.0)), 0);
}

// "abx" as a whole is not found, but its prefix "ab" is, at positions 1 up to but not including 3.
TEST(Search_range, LongestPrefixCaseBlind) {
  std::int32_t s = -1, e = -1;
  search_match_range("abx", "Xabc", s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 3);
  // s and e still hold 1 and 3 here, so a failed search has to write both to 0 itself.
  search_match_range("zz", "Xabc", s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  search_match_range("", "Xabc", s, e);
  EXPECT_EQ(e, 0);
}

TEST(Automatic_type, FromValueKind) {
  EXPECT_EQ(static_cast<int>(automatic_cell_type(Cell_value::of_bool(true))), 3);
  EXPECT_EQ(static_cast<int>(automatic_cell_type(Cell_value::of_date(1))), 10);
  Cell_value ref;
  ref.kind = Cell_value::Kind::item_reference;
  EXPECT_EQ(static_cast<int>(automatic_cell_type(ref)), 2);
  EXPECT_EQ(static_cast<int>(automatic_cell_type(Cell_value{})), 1);
}

TEST(Check_box, HalfSideFromCellSize) {
  EXPECT_EQ(check_box_half(40, 20), 5);
  EXPECT_EQ(check_box_half(8, 40), 2);
  // A width of 8 alone gives 2 and a height of 8 alone gives 3, which makes 8 by 8 the size where
  // the order of the two rules shows.
  EXPECT_EQ(check_box_half(40, 8), 3);
  EXPECT_EQ(check_box_half(8, 8), 2);  // the width rule wins
}

TEST(Numbering, PlaceholderBaseAndUnnumbered) {
  EXPECT_EQ(numbering_text(1, 0, 4, 0), "...");
  EXPECT_EQ(numbering_text(0, -1, 4, 0), "1");
  // Index 0 plus base 4 plus 1, less one unnumbered row, is 4. An index of -1, as above, gives 1
  // whatever the base of 4 would add.
  EXPECT_EQ(numbering_text(0, 0, 4, 1), "4");
  EXPECT_EQ(numbering_text(0, 10, 0, 0), "11");
}

TEST(Unnumbered_counter, LowerRowRecountsFromZero) {
  std::vector<bool> un{false, true, false, true, false, true, false, false, false, false, true};
  int calls = 0;
  Unnumbered_counter c;
  auto f = [&](std::int32_t r) {
    ++calls;
    return static_cast<bool>(un[r]);
  };
  // Rows 1, 3, 5 and 10 are unnumbered, and the asked row counts itself. Rows 0 to 10 cost 11
  // calls, and asking for row 10 again costs none. Row 5 lies below the stored position, so rows 0
  // to 5 are read anew: 6 more calls, 17 in total.
  EXPECT_EQ(c.count(10, f), 4);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(c.count(10, f), 4);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(c.count(5, f), 3);
  EXPECT_EQ(calls, 17);
}

TEST(Selection_colour, WhiteBecomesLightGrey) {
  EXPECT_EQ(selection_colour(0xFFFFFF), 0xEFEFEFu);
  // a saturated colour keeps its hue, half saturated and darker
  const std::uint32_t c = selection_colour(0x0000FF);
  // Red is the low byte. It stays the largest while green and blue remain equal, so the hue has
  // not moved.
  EXPECT_GT(c & 0xFF, (c >> 8) & 0xFF);
  EXPECT_EQ((c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TEST(Update_list, SixthRectangleCollapsesIntoCurrentWithAllLayers) {
  Update_list u;
  const Vu_rect current{0, 0, 500, 400};
  // These rectangles overlap and are still kept as five entries; nothing is merged until the sixth
  // arrives.
  for (int i = 0; i < 5; ++i) u.add({i, i, i + 10, i + 10}, Paint_layer::background, current);
  EXPECT_EQ(u.entries().size(), 5u);
  u.add({50, 50, 60, 60}, Paint_layer::grid_lines, current);
  ASSERT_EQ(u.entries().size(), 1u);
  EXPECT_EQ(u.entries()[0].rect, current);
  EXPECT_EQ(u.entries()[0].layers, Paint_layer::all);
  // The remaining entry already covers this rectangle and its layer, so the list does not start to
  // grow again.
  u.add({1, 1, 2, 2}, Paint_layer::grid_lines, current);
  EXPECT_EQ(u.entries().size(), 1u);
}

TEST(Fonts, DefaultAndRotation) {
  Sheet_paint_settings s;
  CLogFont f = default_cell_font(s, 96, 10000);
  EXPECT_EQ(f.height, -11);
  EXPECT_EQ(f.face(), "Arial");
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(font_alignment(f), 0xFu);
  s.font_given = font_given::bold | font_given::size | font_given::face;
  s.font_style = 1;
  s.font_points = 12;
  s.font_face = "Tahoma";
  f = default_cell_font(s, 96, 20000);
  EXPECT_EQ(f.weight, 700);
  // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels, doubled by the zoom of 20000 against 10000.
  // The negative sign asks for character height rather than cell height.
  EXPECT_EQ(f.height, -32);
  EXPECT_EQ(f.face(), "Tahoma");
  // Angles are tenths of a degree, counted counterclockwise: kind 4 reads downwards at -900, kind
  // 5 upwards at 900.
  set_font_rotation(f, 4);
  EXPECT_EQ(f.escapement, -900);
  set_font_rotation(f, 5);
  EXPECT_EQ(f.orientation, 900);
  set_font_rotation(f, 3);
  EXPECT_EQ(f.escapement, 1800);
}

TEST(Fonts, ColumnFontSizeTextZeroKeepsHeight) {
  const CLogFont base = default_cell_font({}, 96, 10000);
  CLogFont out;
  Column_font_settings c;
  c.size = "0";
  // False means the column adds nothing to the base font, yet out still receives a usable copy of
  // the base height.
  EXPECT_FALSE(column_font(out, base, c, 96, 10000));
  EXPECT_EQ(out.height, base.height);
  c.size = "abc";
  EXPECT_FALSE(column_font(out, base, c, 96, 10000));
}

// Fonts exist at level 0 only: column 1 has a normal one, column 2 a group one, column 3 both.
// Other requests return false, which makes the index look for a replacement.
class Font_source : public iSheet_cell_source {
public:
  void cell(std::int32_t, std::int32_t, Sheet_cell_content&) override {}
  bool column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) override {
    if (column == 1 && level == 0 && !group) return out.bold = "1", out.size = size, true;
    if (column == 2 && level == 0 && group) return out.italic = "1", true;
    if (column == 3 && level == 0 && group) return out.bold = "0", true;  // the default's weight, set explicitly
    if (column == 3 && level == 0 && !group) return out.bold = "1", true;
    return false;
  }
  std::int32_t store_ticket() override { return ticket; }
  // Raised by hand in the tests to stand for a change in the store; without a new ticket, earlier
  // answers may be reused.
  std::int32_t ticket = 1;
  std::string size;
};

TEST(Fonts, LevelWithoutOwnFontTakesLevelZero) {
  Font_source src;
  std::vector<CLogFont> table{default_cell_font({}, 96, 10000)};
  Column_font_indices ix;
  EXPECT_EQ(ix.index(src, table, 0, 0, false, 96, 10000), 0);
  EXPECT_EQ(ix.index(src, table, 0, 3, true, 96, 10000), 0);
  // Column 1 has no font at level 2, so the bold one of level 0 is taken.
  const std::int32_t i = ix.index(src, table, 1, 2, false, 96, 10000);
  ASSERT_GT(i, 0);
  EXPECT_EQ(table[i].weight, 700);
  // a group row without a group font uses the normal one
  EXPECT_EQ(ix.index(src, table, 1, 2, true, 96, 10000), i);
  const auto size = table.size();
  EXPECT_EQ(ix.index(src, table, 1, 2, false, 96, 10000), i);
  EXPECT_EQ(table.size(), size);
}

TEST(Fonts, TheEditorTakesTheLevelsFontOfTheCurrentTicketElseTheDefault) {
  Font_source src;
  Cell_font_table fonts;
  // no font table yet: Arial of weight 400, black on white
  Editor_font e = resolve_editor_font(fonts, 1, 0, 1);
  EXPECT_EQ(e.font.face(), "Arial");
  EXPECT_EQ(e.font.weight, 400);
  EXPECT_EQ(e.text_color, 0u);
  EXPECT_EQ(e.background, 0xFFFFFFu);
  // Puts the default font in as entry 0, which the lookups below fall back to.
  fonts.indices.prepare(fonts.fonts, default_cell_font({}, 96, 10000));
  const std::int32_t bold = fonts.indices.index(src, fonts.fonts, 1, 0, false, 96, 10000);
  ASSERT_GT(bold, 0);
  // Written straight into the record, to show that the editor takes its text colour from the
  // table.
  fonts.fonts[static_cast<std::size_t>(bold)].text_color = 0xFF;
  e = resolve_editor_font(fonts, 1, 0, 1);
  EXPECT_EQ(e.font.weight, 700);
  EXPECT_EQ(e.text_color, 0xFFu);
  EXPECT_EQ(e.background, 0xFFFFFFu);  // never the cell's own background
  // built with another ticket: the default cell font, entry 0
  e = resolve_editor_font(fonts, 1, 0, 2);
  EXPECT_EQ(e.font.weight, 400);
  EXPECT_EQ(e.font.height, fonts.fonts[0].height);
  // a level the painter has not met: entry 0 as well
  EXPECT_EQ(resolve_editor_font(fonts, 7, 3, 1).font.weight, 400);
}

TEST(Fonts, GroupFontOnlyForGroupRowsAndOnlyAboveZero) {
  Font_source src;
  std::vector<CLogFont> table{default_cell_font({}, 96, 10000)};
  Column_font_indices ix;
  const std::int32_t g = ix.index(src, table, 2, 0, true, 96, 10000);
  ASSERT_GT(g, 0);
  EXPECT_EQ(table[g].italic, 1);
  EXPECT_EQ(ix.index(src, table, 2, 0, false, 96, 10000), 0);
  // level 1 has nothing of its own: level 0's group font
  EXPECT_EQ(ix.index(src, table, 2, 1, true, 96, 10000), g);
  // a group font equal to the default still wins over the bold normal font
  const std::int32_t n3 = ix.index(src, table, 3, 0, false, 96, 10000);
  const std::int32_t g3 = ix.index(src, table, 3, 0, true, 96, 10000);
  // Index 0 stands for no font of its own. A group font equal to the default therefore needs a
  // separate record; with index 0 the group row would fall through to the bold normal font.
  ASSERT_GT(g3, 0);
  EXPECT_NE(g3, n3);
  EXPECT_EQ(table[g3].weight, 400);
  EXPECT_EQ(table[n3].weight, 700);
}

// Every saved change of the store is a new ticket; the table must not grow
// with them while the fonts stay the same, and stays bounded when they do not.
TEST(Fonts, NewTicketsReuseEqualRecordsAndTheTableStaysBounded) {
  Font_source src;
  std::vector<CLogFont> table;
  Column_font_indices ix;
  ix.prepare(table, default_cell_font({}, 96, 10000));
  ASSERT_EQ(table.size(), 1u);
  const std::int32_t first = ix.index(src, table, 1, 2, false, 96, 10000);
  const auto size = table.size();
  for (int t = 2; t < 2000; ++t) {
    src.ticket = t;
    // Each new ticket makes the fonts be asked for again, but an equal record is found and its
    // index returned.
    ASSERT_EQ(ix.index(src, table, 1, 2, false, 96, 10000), first);
  }
  EXPECT_EQ(table.size(), size);
  // a changed font after a new ticket gets its record
  src.ticket = 5000;
  src.size = "14";
  const std::int32_t bigger = ix.index(src, table, 1, 0, false, 96, 10000);
  EXPECT_NE(bigger, first);
  EXPECT_EQ(table[bigger].height, -19);
  // a font changed with every ticket: bounded, and every answer is right
  for (int t = 0; t < 3000; ++t) {
    src.ticket = 6000 + t;
    // Sizes run from 6 to 905 and then repeat. Levels 1 and 2 fall back to level 0, so t % 3 does
    // not change the expected font.
    src.size = std::to_string(6 + t % 900);
    const std::int32_t i = ix.index(src, table, 1, t % 3, false, 96, 10000);
    ASSERT_GE(i, 1);
    ASSERT_LT(static_cast<std::size_t>(i), table.size());
    // Read right after the call that returned i, since a bounded table cannot keep every earlier
    // index valid. mul_div rounds: 14 points give 18.67, so 19.
    ASSERT_EQ(table[i].height, -static_cast<std::int32_t>(mul_div(6 + t % 900, 96, 72)));
    ASSERT_LE(table.size(), Column_font_indices::max_fonts + 4);
  }
  EXPECT_EQ(table.front(), default_cell_font({}, 96, 10000));
}

TEST(Fonts, PrepareStartsAnewForAnotherDefault) {
  Font_source src;
  std::vector<CLogFont> table;
  Column_font_indices ix;
  ix.prepare(table, default_cell_font({}, 96, 10000));
  const std::int32_t i = ix.index(src, table, 1, 0, false, 96, 10000);
  ASSERT_EQ(table.size(), 2u);
  ix.prepare(table, default_cell_font({}, 96, 10000));  // same default: kept
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(ix.index(src, table, 1, 0, false, 96, 10000), i);
  ix.prepare(table, default_cell_font({}, 96, 20000));  // another zoom: rebuilt at it
  EXPECT_EQ(table.size(), 1u);
  const std::int32_t j = ix.index(src, table, 1, 0, false, 96, 20000);
  // Column 1 sets no size here, so its height follows the new default: -22, against -11 at half
  // the zoom.
  EXPECT_EQ(table[j].height, -22);
  EXPECT_EQ(table[j].weight, 700);
}

TEST(Colour_intervals, ParsedEntriesAndTheFirstThatHoldsTheValue) {
  std::vector<Colour_interval> v;
  // Each entry is start, end and colour, with both ends included. 9 and 10 also lie within 5 to
  // 30, but the earlier entries win; 25 is held by the third alone.
  ASSERT_TRUE(parse_colour_intervals("0 9 255; 10 19 65280;5 30 16711680 ;", v));
  ASSERT_EQ(v.size(), 3u);
  struct Case {
    std::int64_t value;
    std::int64_t colour;  // -1: none
  };
  for (const Case& c : {Case{-1, -1}, Case{0, 255}, Case{9, 255}, Case{10, 65280}, Case{25, 16711680}, Case{31, -1}}) {
    const Colour_interval* i = find_colour_interval(v, c.value);
    if (c.colour < 0) {
      EXPECT_EQ(i, nullptr) << c.value;
    } else {
      ASSERT_NE(i, nullptr) << c.value;
      EXPECT_EQ(i->colour, static_cast<std::uint32_t>(c.colour)) << c.value;
    }
  }
  ASSERT_TRUE(parse_colour_intervals("", v));
  EXPECT_TRUE(v.empty());
  // In turn: a missing colour, a colour that is no number, a start above its end, a fourth number,
  // a colour above 0xFFFFFF, a negative colour, and a number too large for 64 bits.
  for (const char* bad : {"1 2", "1 2 x", "5 1 255", "1 2 3 4", "0 1 16777216", "0 1 -5", "99999999999999999999 1 1"}) {
    // Starts with one entry, so that a failed parse is seen to empty the list.
    v.assign(1, {});
    EXPECT_FALSE(parse_colour_intervals(bad, v)) << bad;
    EXPECT_TRUE(v.empty()) << bad;
  }
}

TEST(Sample_cell, EveryValueFollowedByASeparator) {
  EXPECT_EQ(sample_text({}), "");
  // The separator follows the last value too, so a single empty value still gives ", ".
  EXPECT_EQ(sample_text({"A", "B"}), "A, B, ");
  EXPECT_EQ(sample_text({""}), ", ");
}

TEST(Super_line, PartsFromText) {
  struct Case {
    const char* text;
    Super_line_parts want;
  };
  // Anything but digits and a sign separates numbers. Absent parts are 0, a fourth number is
  // ignored, a lone sign counts as nothing, and a number too large stops at INT32_MAX.
  const Case cases[] = {
      {"", {0, 0, 0}},
      {"2", {2, 0, 0}},
      {"0;1;2", {0, 1, 2}},
      {"1 3 1 9", {1, 3, 1}},
      {"a-1,+2", {-1, 2, 0}},
      {"-", {0, 0, 0}},
      {"99999999999;1", {INT32_MAX, 1, 0}},
      {"<none>", {0, 0, 0}},
      {"-4, -5, 6", {-4, -5, 6}},
  };
  for (const Case& c : cases) {
    const Super_line_parts p = parse_super_line(c.text);
    EXPECT_EQ(p.start, c.want.start) << c.text;
    EXPECT_EQ(p.line, c.want.line) << c.text;
    EXPECT_EQ(p.end, c.want.end) << c.text;
  }
}

TEST(Marks, NotEditableTriangleAndSortMark) {
  Triangle t;
  ASSERT_TRUE(not_editable_mark({100, 20}, 2, t));
  EXPECT_EQ(t[0], (Vu_point{95, 21}));
  EXPECT_EQ(t[2], (Vu_point{99, 25}));
  EXPECT_FALSE(not_editable_mark({100, 20}, 0, t));
  // cy 14: s = 11 -> 10; fits only when 10 + 10 pixels remain after the text
  EXPECT_TRUE(sort_mark(2, {0, 0, 100, 20}, {10, 3}, 60, 14, false, t));
  // The text ends at 10 + 60 = 70, and the mark spans 80 to 90 after a gap of 10.
  EXPECT_EQ(t, (Triangle{Vu_point{85, 7}, Vu_point{90, 12}, Vu_point{80, 12}}));
  EXPECT_TRUE(sort_mark(2, {0, 0, 100, 20}, {10, 3}, 60, 14, true, t));
  EXPECT_EQ(t, (Triangle{Vu_point{80, 7}, Vu_point{90, 7}, Vu_point{85, 12}}));
  // With the right edge at 89 the mark, which reaches 90, no longer fits.
  EXPECT_FALSE(sort_mark(2, {0, 0, 89, 20}, {10, 3}, 60, 14, false, t));
}

// The mark follows the text in the turned kinds and is turned with it.
TEST(Sort_mark, TurnedKindsPlaceTheMarkAlongTheText) {
  struct Case {
    std::int16_t kind;
    Vu_rect cell;
    Vu_point origin;
    Triangle up;
    // One pixel short at the end the text runs towards. For kind 3 the text ends at 90 - 60 = 30
    // and the mark reaches down to x 10, so a cell starting at 11 refuses it.
    Vu_rect too_small;
  };
  const Case cases[] = {
      // half turn: the text runs to the left from its origin at the right
      {3, {0, 0, 100, 20}, {90, 17}, {Vu_point{15, 13}, Vu_point{10, 8}, Vu_point{20, 8}}, {11, 0, 100, 20}},
      // transposed: downwards, centred across x
      {4, {0, 0, 20, 100}, {17, 10}, {Vu_point{13, 85}, Vu_point{8, 90}, Vu_point{8, 80}}, {0, 0, 20, 89}},
      // transposed and reversed: upwards
      {5, {0, 0, 20, 100}, {3, 90}, {Vu_point{7, 15}, Vu_point{12, 10}, Vu_point{12, 20}}, {0, 11, 20, 100}},
  };
  for (const Case& c : cases) {
    Triangle t;
    ASSERT_TRUE(sort_mark(c.kind, c.cell, c.origin, 60, 14, false, t)) << c.kind;
    EXPECT_EQ(t, c.up) << c.kind;
    EXPECT_FALSE(sort_mark(c.kind, c.too_small, c.origin, 60, 14, false, t)) << c.kind;
  }
}

TEST(Drop_button, NormalAndGripAndTransposed) {
  const Drop_button b = drop_button(2, {0, 0, 100, 20}, false);
  EXPECT_EQ(b.box, (Vu_rect{85, 2, 98, 15}));
  const Drop_button g = drop_button(2, {0, 0, 100, 20}, true);
  // The grip moves the button 12 pixels to the left, from 85 to 73.
  EXPECT_EQ(g.box.left, 73);
  const Drop_button t = drop_button(4, {0, 0, 20, 100}, false);
  // at the bottom of the cell
  EXPECT_GT(t.box.top, 80);
}

TEST(Tree_lines, LeafAtDepthThreeWithoutSibling) {
  Tree_row row;
  row.depth = 3;
  // Level 2 is bit 32 - 2 = 30 of the first word. Level 1 has no bit set and so gets no line.
  row.continuation[0] = 1u << (32 - 2);
  row.has_next = true;
  // The next row is less deep, so the line of level 3 ends at this row's connector instead of
  // running through.
  row.next_depth = 2;
  const auto lines = tree_lines(kind_axes(2), {0, 0}, 10, 20, row);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Vu_rect{15, 0, 16, 20}));  // full line at level 2
  EXPECT_EQ(lines[1], (Vu_rect{25, 0, 26, 5}));   // half line at level 3
  EXPECT_EQ(lines[2], (Vu_rect{25, 5, 35, 6}));   // connector
}

TEST(Tree_lines, ExpandedSummaryLineDownToChildren) {
  Tree_row row;
  row.depth = 1;
  row.summary = true;
  const auto lines = tree_lines(kind_axes(2), {0, 0}, 10, 20, row);
  ASSERT_EQ(lines.size(), 2u);
  // Starts at the connector's height, in the column where the children at depth 2 have their line;
  // a collapsed row drops it.
  EXPECT_EQ(lines[1], (Vu_rect{15, 5, 16, 20}));
  row.collapsed = true;
  EXPECT_EQ(tree_lines(kind_axes(2), {0, 0}, 10, 20, row).size(), 1u);
  // Level 33 is read from the second word, at bit 63 - 33 = 30.
  EXPECT_TRUE(continues_at_level(Tree_row{33, false, false, {0, 1u << (63 - 33)}}, 33));
}

TEST(Tree_text, OffsetBySwitches) {
  EXPECT_EQ(tree_text_offset(10, 2, false, false), 23);
  EXPECT_EQ(tree_text_offset(10, 2, false, true), 28);
  // The icon adds 7 to the 28 without it. Taking its room away with the last argument gives 28
  // again.
  EXPECT_EQ(tree_text_offset(10, 2, true, true), 35);
  // without room for an item icon as with tree icons off
  EXPECT_EQ(tree_text_offset(10, 2, true, true, false), 28);
  EXPECT_EQ(tree_text_offset(10, 2, true, false, false), 23);
}

TEST(Tree_text, IconRoomWithLimitedIcons) {
  // Without the limit there is always room. With it, either a drawn icon or the column's flag is
  // enough, and the case with the flag's complement shows that no other bit counts.
  const struct {
    bool limit;
    std::uint32_t flags;
    bool drawn, room;
  } cases[] = {{false, 0, false, true},
               {true, 0, false, false},
               {true, 0, true, true},
               {true, column_flag_icon_room, false, true},
               {true, ~column_flag_icon_room, false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(tree_icon_room(c.limit, c.flags, c.drawn), c.room) << c.limit << " " << c.flags << " " << c.drawn;
}

}  // namespace
