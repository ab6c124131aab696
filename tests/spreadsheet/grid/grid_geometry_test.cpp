/*
 * Checks the functions that turn a sheet's sizes, frozen area and scroll position into pixel
 * rectangles, hit cells and scroll bar settings. Tests build a model and, where needed, a View
 * that holds the window size and scroll position, then compare results with numbers worked out by
 * hand. Most of those numbers rest on a 30-pixel row header, a 20-pixel column header, columns of
 * 80 and rows of 18. Scrolling functions report through the View passed in, so its first row and
 * pixel offset are read back after the call.
 */
#include "spreadsheet/grid/grid_geometry.h"

#include <gtest/gtest.h>

#include <climits>

using kernel::iSpreadsheet;
using namespace sheet_grid;

namespace {

// Columns 80 wide and rows 18 high unless set.
struct Sheet : iSpreadsheet {
  // Rows count from 1 here, so 0 matches no data row and validation fails until a test names one.
  int validated_row = 0;
  bool run_on_validate_row(int y) override { return y == validated_row; }
};

// A model that reports whatever width and height it is given.
struct Bad_sizes : iSpreadsheet {
  // The same pair answers for every column and row, so out-of-range sizes reach the geometry
  // functions directly from the model.
  int width, height;
  Bad_sizes(int w, int h) : width(w), height(h) {}
  int GetColumnWidth(int) const override { return width; }
  int GetRowHeight(int) const override { return height; }
};

// The scroll position keeps the View's defaults, which show column 1 and row 1 first with no pixel
// offset. The default size leaves 370 by 180 pixels for cells once visible headers are taken off.
View view(int w = 400, int h = 200) {
  View v;
  v.client_width = w;
  v.client_height = h;
  return v;
}

}  // namespace

// Index 0 stands for the header in both size functions, and a null sheet still gets header sizes.
// The steps build on one sheet, so their order matters: row 6 must be marked invalid before the
// validation hook can make a difference.
TEST(GridGeometry, HeadersAndSizesFollowTheModel) {
  Sheet s;
  EXPECT_EQ(row_header_width(nullptr), 30);
  EXPECT_EQ(column_header_height(nullptr), 20);
  EXPECT_EQ(column_width(s, 0), 30);
  EXPECT_EQ(row_height(s, 0, false), 20);
  s.GetColumnAttribs(3, true)->SetCollapsed(true);
  s.GetRowAttribs(2, true)->SetCollapsed(true);
  EXPECT_EQ(column_width(s, 3), 0);
  EXPECT_EQ(row_height(s, 2, false), 0);
  s.SetDynRowHeight(4, 40);
  EXPECT_EQ(row_height(s, 4, false), 40);  // the text's height wins when larger
  // A negative dynamic height no longer counts, so the row falls back to its plain 18.
  s.SetDynRowHeight(4, -1);
  EXPECT_EQ(row_height(s, 4, false), 18);
  s.SetRowDataValid(5, false);  // 0-based: row 6
  EXPECT_EQ(row_height(s, 6, false), 16);
  EXPECT_EQ(row_height(s, 6, true), 16);
  // An invalid row measures 16 until it validates. The hook is consulted only when the last
  // argument is true, which is why the same call now gives 18.
  s.validated_row = 6;
  EXPECT_EQ(row_height(s, 6, true), 18);
  s.sheet_attribs.SetHeadersVisible(false);
  EXPECT_EQ(column_width(s, 0), 0);
  EXPECT_EQ(row_height(s, 0, false), 0);
  EXPECT_EQ(cell_rect(s, view(), 1, 1), (Rect{0, 0, 80, 18}));  // hidden headers: first cell at the corner
}

// Sizes below zero count as 0 and huge ones are cut to max_cell_pixels, so sums of sizes stay
// usable.
TEST(GridGeometry, BadSizesAreTakenWithinBounds) {
  const struct {
    int reported, taken;
  } cases[] = {{-5, 0}, {INT_MIN, 0}, {0, 0}, {57, 57}, {INT_MAX, max_cell_pixels}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    Bad_sizes s(c.reported, c.reported);
    EXPECT_EQ(column_width(s, 2), c.taken);
    EXPECT_EQ(row_height(s, 2, true), c.taken);
    const Rect r = cell_rect(s, view(), 3, 3);
    // Two columns lie to the left of column 3: with a reported 57 the left edge is 30 + 2 * 57 =
    // 144.
    EXPECT_EQ(r.left, 30 + 2 * c.taken);
    EXPECT_EQ(r.right - r.left, c.taken);
    // Walks over an open range end even when nothing has width.
    const Cell hit = cell_from_point(&s, view(), 200, 100);
    // With zero-width columns a walk never uses up the 200 pixels, so this also shows that the
    // search comes to an end.
    EXPECT_GE(hit.x, 0);
    EXPECT_GE(visible_column_count(s, view()), 0);
    View v = view();
    scroll_by_pixels_vert(s, v, 1000, false);
    EXPECT_GE(v.first_visible_row, 1);
  }
  Bad_sizes huge(INT_MAX, INT_MAX);
  const Rect far = cell_rect(huge, view(), INT_MAX, INT_MAX);  // no overflow
  EXPECT_GT(far.left, 0);
  EXPECT_GE(far.right, far.left);
}

// The frozen position names the first column that is not frozen: 3 freezes columns 1 and 2. The
// first visible column counts without the frozen ones, so a value of 4 puts column 4 + 2 = 6 right
// after them, at 30 + 2 * 80 = 190. With a value of 1 column 3 follows column 2 without a gap.
TEST(GridGeometry, CellRectsWithAndWithoutFrozenColumns) {
  struct Case {
    const char* name;
    int frozen_x, first_column, column_offset, x;
    int left, right;
  };
  const Case cases[] = {
      {"first", 0, 1, 0, 1, 30, 110},
      {"third", 0, 1, 0, 3, 190, 270},
      {"scrolled", 0, 3, 0, 4, 110, 190},
      {"pixel offset", 0, 1, 25, 2, 85, 165},
      {"frozen 1", 3, 4, 0, 1, 30, 110},
      {"frozen 2", 3, 4, 0, 2, 110, 190},
      {"first scrolling", 3, 4, 0, 6, 190, 270},
      {"next scrolling", 3, 4, 0, 7, 270, 350},
      {"frozen unscrolled", 3, 1, 0, 3, 190, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.SetFrozenAreaPos(c.frozen_x, 0);
    View v = view();
    v.first_visible_column = c.first_column;
    // The offset shifts scrolled cells to the left: column 2 starts at 110 unscrolled and at 110 -
    // 25 = 85 here.
    v.column_pixel_offset = c.column_offset;
    const Rect r = cell_rect(s, v, c.x, 1);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 38);
  }
}

// A cell owns its top edge but not its bottom one: row 1 covers 20 to 37, so y = 38 is already row
// 2. A point in the row header gives column 0, while one in the column header gives the row before
// the first visible one, 5 - 1 = 4. With two frozen rows, y = 57 falls in the third row shown,
// which is 10 + 2 = 12.
TEST(GridGeometry, CellFromPoint) {
  struct Case {
    const char* name;
    int frozen_y, first_row, active_bottom, px, py;
    Cell cell;
  };
  const Case cases[] = {
      {"first cell", 0, 1, INT_MAX, 31, 21, {1, 1}},
      {"second row", 0, 1, INT_MAX, 120, 38, {2, 2}},
      {"row header of a scrolled grid", 0, 5, INT_MAX, 10, 21, {0, 5}},
      {"column header", 0, 5, INT_MAX, 31, 10, {1, 4}},
      {"past the last row", 0, 1, 3, 31, 190, {1, 3}},
      {"frozen row", 3, 10, INT_MAX, 31, 40, {1, 2}},
      {"first scrolling row", 3, 10, INT_MAX, 31, 57, {1, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.SetFrozenAreaPos(0, c.frozen_y);
    // The bottom of the active range limits the hit: y = 190 would be row 10, but a range ending
    // at row 3 gives row 3.
    s.SetActiveRange(1, 1, INT_MAX, c.active_bottom);
    View v = view();
    v.first_visible_row = c.first_row;
    EXPECT_EQ(cell_from_point(&s, v, c.px, c.py), c.cell);
  }
  // Without a sheet there is no cell to hit, and the result is the zero cell.
  EXPECT_EQ(cell_from_point(nullptr, view(), 50, 50), (Cell{0, 0}));
}

// Both directions must agree on a collapsed column: column 3 starts at 30 + 80 = 110, directly
// after column 1.
TEST(GridGeometry, CollapsedColumnsAreSkippedByTheHitTest) {
  Sheet s;
  s.GetColumnAttribs(2, true)->SetCollapsed(true);
  EXPECT_EQ(cell_from_point(&s, view(), 120, 25).x, 3);  // column 2 takes no width
  EXPECT_EQ(cell_rect(s, view(), 3, 1).left, 110);
}

// A hit names the column or row whose far border is near and leaves the other coordinate 0; {0, 0}
// means no border. Column 1 ends at 110, so x = 109 hits while 106 and 112 miss. With hidden
// headers the borders move to 80 and 36, and a strip along the window's edge takes the header's
// place: y = 10 still counts, 11 does not.
TEST(GridGeometry, ResizeBorders) {
  struct Case {
    const char* name;
    bool headers;
    int px, py;
    Cell hit;
  };
  const Case cases[] = {
      {"right border of column 1", true, 109, 5, {1, 0}},
      {"just left of the zone", true, 106, 5, {0, 0}},
      {"just right of the zone", true, 112, 5, {0, 0}},
      {"over the cells", true, 109, 30, {0, 0}},
      {"bottom border of row 1", true, 5, 38, {0, 1}},
      {"hidden headers near the top", false, 79, 10, {1, 0}},
      {"hidden headers below 10", false, 79, 11, {0, 0}},
      {"hidden headers near the left", false, 5, 35, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.sheet_attribs.SetHeadersVisible(c.headers);
    EXPECT_EQ(hit_test_resize_border(s, view(), c.px, c.py), c.hit);
  }
}

// Partly shown rows are left out: a height of 210 leaves 190 pixels, which is 10 rows and 10 spare
// pixels. A window smaller than its header gives 0 and not a negative count.
TEST(GridGeometry, WholeRowsAndColumnsInView) {
  struct Case {
    const char* name;
    int frozen, height;
    int rows;
  };
  // Available height 180 below the header: 10 rows of 18 exactly, 11 partly.
  const Case cases[] = {
      {"exact fit", 0, 200, 10},
      {"one partly", 0, 210, 10},
      {"frozen rows count too", 4, 200, 10},
      {"only the header", 0, 20, 0},
      {"nothing", 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.SetFrozenAreaPos(0, c.frozen);
    EXPECT_EQ(visible_row_count(s, view(400, c.height)), c.rows);
  }
  Sheet s;
  EXPECT_EQ(visible_column_count(s, view(350, 100)), 4);  // 320 across: 4 whole columns
  // The 20 pixels are less than the row header's 30, so no column fits.
  EXPECT_EQ(visible_column_count(s, view(20, 100)), 0);
}

// The last number of the expected bar is the position, a percentage of the rows passed: row 51 of
// 100 gives (51 - 1) * 100 / 100 = 50. A focus beyond the filled rows keeps the bar in use even
// when those rows would fit.
TEST(GridGeometry, VerticalScrollBar) {
  struct Case {
    const char* name;
    int rows, first_row, focus_y;
    bool bar_shown;
    Bar_setting bar;
  };
  const Case cases[] = {
      {"all rows fit at the top", 5, 1, 1, true, {true, false, 20000, 0}},
      {"bar hidden by the sheet", 50, 1, 1, false, {true, false, 20000, 0}},
      {"focus below the rows keeps it", 5, 1, 12, true, {false, true, 33, 0}},
      {"scrolled half", 100, 51, 51, true, {false, true, 9, 50}},
      {"top of many", 100, 1, 1, true, {false, true, 9, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    // One filled cell in the last row is enough to set how far the sheet reaches.
    s.SetCellValue(1, c.rows, 1);
    s.sheet_attribs.SetScrollbarsVisible(c.bar_shown, true);
    s.SetSelectionFocusedPoint(1, c.focus_y, 0);
    View v = view(400, 200);
    v.first_visible_row = c.first_row;
    EXPECT_EQ(vertical_bar(s, v), c.bar);
  }
}

TEST(GridGeometry, EmptySheetScrollBarDividesByAThousand) {
  Sheet s;  // no cells: last = 0
  View v = view(400, 10);  // no whole row
  v.first_visible_row = 11;
  s.SetSelectionFocusedPoint(1, 1, 0);
  Bar_setting bar = vertical_bar(s, v);
  EXPECT_FALSE(bar.page_only);
  EXPECT_EQ(bar.position, 1u);  // 10 * 100 / 1000
  EXPECT_EQ(bar.page, 20000u);  // the focus at the top
  // Only the focus moves off the first row here; the page drops from its largest value to its
  // smallest.
  s.SetSelectionFocusedPoint(1, 2, 0);
  bar = vertical_bar(s, v);
  EXPECT_EQ(bar.page, 1u);  // nothing to divide: the least page
}

// The view moves no further than needed. A row above becomes the first scrolling row, and a row
// below becomes the last whole one: 15 - 10 + 1 = 6. With three frozen rows seven are left to
// scroll, so for row 20 the first shown after them is 14, stored as 14 - 3 = 11.
TEST(GridGeometry, KeepingACellInView) {
  struct Case {
    const char* name;
    int frozen, first_row, y;
    int first_after;
    bool changed;
  };
  // 200 high: 10 whole rows below the header.
  const Case cases[] = {
      {"already in view", 0, 1, 5, 1, false},
      {"above", 0, 20, 7, 7, true},
      {"below", 0, 1, 15, 6, true},
      {"far below", 0, 1, 100000, 99991, true},
      {"frozen row stays", 4, 30, 2, 30, false},
      {"above with frozen rows", 4, 30, 10, 7, true},
      {"below with frozen rows", 4, 1, 20, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.SetFrozenAreaPos(0, c.frozen);
    View v = view(400, 200);
    v.first_visible_row = c.first_row;
    // The return value tells whether the view moved, so a frozen or already visible cell must give
    // false.
    EXPECT_EQ(ensure_cell_visible(s, v, 1, c.y), c.changed);
    EXPECT_EQ(v.first_visible_row, c.first_after);
    // The target must not lie above the row at the first position of the view.
    EXPECT_GE(c.y, row_at_position(s, v, 1));
  }
}

// Whole rows are moved into the first visible row, and the rest stays as the offset. From offset
// 0, 25 pixels pass one row of 18 and leave 7. Going back 10 from offset 5 borrows the previous
// row's height: 5 - 10 + 18 = 13. At row 1 nothing is left to borrow, so the offset stops at 0.
TEST(GridGeometry, PixelScrolling) {
  struct Case {
    const char* name;
    int frozen, first_row, offset, by;
    int first_after, offset_after;
  };
  const Case cases[] = {
      {"within a row", 0, 1, 0, 10, 1, 10},
      {"past a row", 0, 1, 0, 25, 2, 7},
      {"back within", 0, 3, 10, -4, 3, 6},
      {"back over a row", 0, 3, 5, -10, 2, 13},
      {"back at the top", 0, 1, 5, -50, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s;
    s.SetFrozenAreaPos(0, c.frozen);
    View v = view();
    v.first_visible_row = c.first_row;
    v.row_pixel_offset = c.offset;
    scroll_by_pixels_vert(s, v, c.by, true);
    EXPECT_EQ(v.first_visible_row, c.first_after);
    EXPECT_EQ(v.row_pixel_offset, c.offset_after);
  }
}

// First visible row 1 means row 4 on screen here, so the height to step by is row 4's 50 and not
// row 1's 18. Going down, 30 + 30 - 50 leaves 10; going back, 10 - 20 + 50 gives 40.
TEST(GridGeometry, PixelScrollingWithFrozenRowsStepsByTheRowShownFirst) {
  Sheet s;
  s.SetFrozenAreaPos(0, 4);  // rows 1..3 frozen: row 4 is shown first
  s.SetRowHeight(4, 50);
  View v = view();
  scroll_by_pixels_vert(s, v, 30, true);
  EXPECT_EQ(v.first_visible_row, 1);  // still within row 4
  EXPECT_EQ(v.row_pixel_offset, 30);
  scroll_by_pixels_vert(s, v, 30, true);
  EXPECT_EQ(v.first_visible_row, 2);
  EXPECT_EQ(v.row_pixel_offset, 10);
  scroll_by_pixels_vert(s, v, -20, true);  // back into row 4 by its own height
  EXPECT_EQ(v.first_visible_row, 1);
  EXPECT_EQ(v.row_pixel_offset, 40);
}

// Corners may come in any order. They are sorted first and then cut to the active range, so even
// INT_MAX ends at the range's own edge.
TEST(GridGeometry, SelectionCornersAreOrderedAndClamped) {
  Sheet s;
  s.SetActiveRange(2, 2, 8, 9);
  EXPECT_EQ(ordered_in_range(s, 5, 5, 2, 2), (kernel::Sheet_area{2, 2, 5, 5}));
  EXPECT_EQ(ordered_in_range(s, -4, 0, 100, INT_MAX), (kernel::Sheet_area{2, 2, 8, 9}));
}

// The nearest record that sets a value wins: cell, then column, then the sheet's defaults.
// Attribute records are fetched with 1-based positions, while the merge takes 0-based ones, so
// GetCellAttribs(2, 2) is the case {1, 1}.
TEST(GridGeometry, AttributesMergeFromTheCellToTheSheet) {
  Sheet s;
  s.sheet_attribs.SetBackColor(0x111111);
  s.sheet_attribs.SetCellKind(1);
  s.odd_row_attribs.SetBackColor(0x222222);  // 0-based row 1
  s.even_col_attribs.SetReadOnly(true);      // 0-based column 0
  s.GetColumnAttribs(2, true)->SetCellKind(2);
  s.GetCellAttribs(2, 2, true)->SetBackColor(0x333333);
  struct Case {
    int x, y;  // 0-based
    std::uint32_t back;
    int kind;
    bool read_only;
  };
  const Case cases[] = {
      {0, 0, 0x111111, 1, true},   // even column default, sheet colour
      {0, 1, 0x222222, 1, true},   // odd row default
      {1, 1, 0x333333, 2, false},  // cell over column over row default
      {1, 0, 0x111111, 2, false},  // column record: no even/odd default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    kernel::iSpreadsheet_attr_data r;
    // The record is reset before each merge so that nothing carries over from the case before.
    r.MakeDefault();
    merge_cell_attributes(s, r, c.x, c.y);
    EXPECT_EQ(r.GetBackColor(), c.back);
    EXPECT_EQ(r.GetCellKind(), c.kind);
    EXPECT_EQ(r.IsReadOnly(), c.read_only);
  }
}
