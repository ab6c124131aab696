// The simple dialog combos without a window: the box's size rules, the
// selection rules, and the list's sheet: its rows with and without the
// "<none>" row, the rows whose text the box paints, removed values, and the row the
// pointer lights.
#include <gtest/gtest.h>

#include <string>

#include "controls/pickers/dialog_combo_list.h"

namespace {

using namespace dialog_combo;

// The left and top edges stay put and the other two move: a 30-wide box at left 10 gets its right
// edge at 60. Reversed sides count as too narrow, so left 30 gives right 80.
TEST(Dialog_combo_rules, TheBoxIsTwentyHighAndAtLeastFiftyWide) {
  struct Case {
    Box defined, made;
  };
  const Case cases[] = {
      {{10, 10, 40, 22}, {10, 10, 60, 30}},     // 12 high, 30 wide
      {{0, 0, 120, 60}, {0, 0, 120, 20}},       // taller: cut to 20
      {{5, 7, 55, 7}, {5, 7, 55, 27}},          // exactly 50 wide stays
      {{30, 0, 10, 5}, {30, 0, 80, 20}},        // reversed sides widen from the left
  };
  for (const Case& c : cases) EXPECT_EQ(box_rect(c.defined), c.made) << c.defined.left << "," << c.defined.top;
}

TEST(Dialog_combo_rules, ModesChooseTheItemCellKind) {
  // Modes without a kind of their own, such as 0 and 7, fall back to text.
  const std::pair<int, int> cases[] = {{1, kernel::sheet_kind_text}, {2, kernel::sheet_kind_picture},
                                       {3, kernel::sheet_kind_icon}, {0, kernel::sheet_kind_text},
                                       {7, kernel::sheet_kind_text}};
  for (auto [mode, kind] : cases) EXPECT_EQ(cell_kind_of_mode(mode), kind) << mode;
}

TEST(Dialog_combo_rules, RowsAndItemsMapBothWaysAroundTheNoneRow) {
  struct Case {
    int index;
    bool none;
    int row;
  };
  const Case cases[] = {{-1, true, 1}, {0, true, 2}, {4, true, 6}, {0, false, 1}, {4, false, 5}, {-1, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(row_of_item(c.index, c.none), c.row) << c.index << c.none;
    EXPECT_EQ(item_of_row(c.row, c.none), c.index) << c.row << c.none;
  }
}

TEST(Dialog_combo_rules, SelectionFollowsTheRules) {
  Choice c;
  EXPECT_EQ(c.selection(), no_selection);
  EXPECT_TRUE(c.allow_none());
  EXPECT_FALSE(c.select(keep_selection));
  EXPECT_EQ(c.selection(), no_selection);
  // without "<none>" and nothing chosen, the first item is
  EXPECT_TRUE(c.set_allow_none(false));
  EXPECT_EQ(c.selection(), 0);
  EXPECT_TRUE(c.select(3));
  EXPECT_FALSE(c.set_allow_none(false));
  EXPECT_EQ(c.selection(), 3);
  c.set_open(true);
  c.close(keep_selection);
  EXPECT_FALSE(c.is_open());
  EXPECT_EQ(c.selection(), 3);
  c.set_open(true);
  c.close(1);
  EXPECT_EQ(c.selection(), 1);
  EXPECT_FALSE(c.set_allow_none(true));
  EXPECT_EQ(c.selection(), 1);
}

struct Dialog_combo_list : testing::Test {
  // Must be declared before the list, which is constructed from it and follows later changes to
  // it, such as set_allow_none.
  Choice choice;
  List_sheet list{choice};
  void add_three() {
    list.add(variant("Alpha"), 0);
    list.add(variant(42), 1);
    list.add(variant("Gamma"), 99);  // past the end: appended
  }
  std::string cell(int row) { return list.sheet().GetCellValue(1, row).to_string().c_str(); }
};

TEST_F(Dialog_combo_list, TheNewSheetHidesHeadersAndHasAWideColumn) {
  const kernel::iSpreadsheet& s = list.sheet();
  EXPECT_FALSE(s.GetSheetAttribs()->AreHeadersVisible());
  EXPECT_FALSE(s.GetSheetAttribs()->IsInInterfaceMode());
  EXPECT_EQ(s.GetColumnWidth(1), list_column_width);
  EXPECT_TRUE(list.empty());
}

TEST_F(Dialog_combo_list, WithNoneTheFirstRowIsNoneAndItemsFollow) {
  add_three();
  EXPECT_EQ(list.sheet().GetActiveRangeBottom(), 4);
  EXPECT_EQ(cell(1), none_text);
  EXPECT_EQ(cell(2), "Alpha");
  EXPECT_EQ(cell(3), "42");
  EXPECT_EQ(cell(4), "Gamma");
  EXPECT_EQ(list.text_row(no_selection), 1);
  EXPECT_EQ(list.text_row(1), 3);
  // Row 0 tells the box that there is no text to paint.
  EXPECT_EQ(list.text_row(3), 0);  // outside the values
  EXPECT_FALSE(list.value(no_selection));
  EXPECT_FALSE(list.value(3));
  ASSERT_TRUE(list.value(2));
  EXPECT_EQ(std::string(list.value(2)->to_string().c_str()), "Gamma");
  for (int row = 1; row <= 4; ++row) {
    const kernel::iSpreadsheet_attr_data* a = list.sheet().GetCellAttribs(1, row, false);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsReadOnly()) << row;
  }
  EXPECT_EQ(list.focus_row(no_selection), 1);
  EXPECT_EQ(list.focus_row(0), 2);
}

TEST_F(Dialog_combo_list, WithoutNoneItemsStartAtTheFirstRow) {
  choice.set_allow_none(false);
  add_three();
  EXPECT_EQ(list.sheet().GetActiveRangeBottom(), 3);
  EXPECT_EQ(cell(1), "Alpha");
  EXPECT_EQ(list.text_row(0), 1);
  EXPECT_EQ(list.text_row(no_selection), 0);
  // Focus still needs a real row when nothing is chosen, so it falls back to 1 where text_row
  // gives 0.
  EXPECT_EQ(list.focus_row(no_selection), 1);
  EXPECT_EQ(list.focus_row(2), 3);
}

TEST_F(Dialog_combo_list, ARemovedValueLeavesNoCellBehind) {
  add_three();
  EXPECT_FALSE(list.remove(3));
  EXPECT_FALSE(list.remove(-1));
  EXPECT_TRUE(list.remove(0));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(cell(2), "42");
  EXPECT_EQ(cell(3), "Gamma");
  // Removing "Alpha" moves the others up a row, so the old last row must be emptied and the active
  // range shortened; otherwise "Gamma" would show twice.
  EXPECT_TRUE(list.sheet().GetCellValue(1, 4).IsEmpty());
  EXPECT_EQ(list.sheet().GetActiveRangeBottom(), 3);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.sheet().GetCellValue(1, 2).IsEmpty());
  EXPECT_EQ(cell(1), none_text);
}

TEST_F(Dialog_combo_list, OtherModesPaintNoTextAndMarkTheirCellKind) {
  // Set before the values are added, because a cell takes its kind when it is filled. That is why
  // text_row, which goes by the cell, changes only after refill.
  list.set_mode(2);
  add_three();
  EXPECT_EQ(list.text_row(0), 0);
  EXPECT_EQ(list.sheet().GetCellAttribs(1, 2, false)->GetCellKind(), kernel::sheet_kind_picture);
  list.set_mode(1);
  EXPECT_EQ(list.text_row(0), 0);  // the cell is still a picture until refilled
  list.refill();
  EXPECT_EQ(list.text_row(0), 2);
}

// hover returns true when a repaint is needed. Lighting row 3 first puts row 2 back to the plain
// colour; a point outside the rows or the column returns false and leaves the last lit row as it
// was.
TEST_F(Dialog_combo_list, ThePointerLightsOneRowAtATimeInsideTheRange) {
  add_three();
  auto back = [&](int row) { return list.sheet().GetCellAttribs(1, row, true)->GetBackColor(); };
  EXPECT_TRUE(list.hover(1, 2));
  EXPECT_EQ(back(2), hot_colour);
  EXPECT_FALSE(list.hover(1, 2));  // the same cell: nothing to repaint
  EXPECT_TRUE(list.hover(1, 3));
  EXPECT_EQ(back(2), plain_colour);
  EXPECT_EQ(back(3), hot_colour);
  EXPECT_FALSE(list.hover(1, 9));  // below the rows
  EXPECT_FALSE(list.hover(2, 3));  // beside the column
  EXPECT_EQ(back(3), hot_colour);
  EXPECT_EQ(list.lit_cell(), std::make_pair(1, 3));
}

}  // namespace
