/*
 * Checks which rows, columns and pixel rectangles build_sheet_paint_list yields for a row list, a
 * view and a scroll position, without a window or canvas. Two helpers supply a small sheet with
 * round extents, so expected pixels can be worked out by hand. The tests then vary scroll, first
 * row, empty slots, view size and zoom.
 */
#include <gtest/gtest.h>

#include "spreadsheet/window/sheet_paint_pass.h"

namespace {

// 10 HIMETRIC per pixel at zoom 100%
Sheet_paint_geometry geometry(int width, int height) {
  Sheet_paint_geometry g;
  g.zoom = Sheet_zoom(Screen_ratios{100000, 100000});
  g.view = {0, 0, width, height};
  // In pixels at 100%: a header 20 high, columns 100, 200 and 50 wide, and 10 for a row without an
  // extent of its own.
  g.header_extent = 200;
  g.column_widths = {1000, 2000, 500};
  g.default_row_extent = 100;
  return g;
}

Sheet_row_list rows(int n, int extent) {
  Sheet_row_list list;
  list.rows.resize(static_cast<std::size_t>(n));
  for (auto& r : list.rows) r.extent = extent;
  return list;
}

TEST(SheetPaintPass, VisibleColumnsAndRows) {
  struct Case {
    const char* name;
    int width, height, scroll_x, first_row;
    int first_column, end_column, first_left, row_count, first_row_shown;
  } cases[] = {
      {"all columns", 400, 100, 0, 0, 0, 3, 0, 4, 0},        // 20 header + 4 rows of 20
      {"cut at the right", 150, 100, 0, 0, 0, 2, 0, 4, 0},   // 100 + 200 starts at 100 < 150
      {"scrolled past the first", 400, 100, 120, 0, 1, 3, -20, 4, 0},
      {"scrolled to the edge", 400, 100, 100, 0, 1, 3, 0, 4, 0},
      {"from row 8", 400, 100, 0, 8, 0, 3, 0, 2, 8},          // rows 8 and 9 only
      {"past the last row", 400, 100, 0, 12, 0, 3, 0, 0, 0},
      {"partial last row", 400, 101, 0, 0, 0, 3, 0, 5, 0},
  };
  // Rows are 20 pixels high, so at height 101 a fifth one starts at 100 and counts with one pixel
  // showing. Scrolled by 100, column 0 ends exactly at the view's edge and is left out.
  Sheet_row_list list = rows(10, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet_paint_geometry g = geometry(c.width, c.height);
    g.scroll_x = c.scroll_x;
    g.first_row = c.first_row;
    Sheet_paint_list out;
    build_sheet_paint_list(list, g, out);
    EXPECT_EQ(out.first_column, c.first_column);
    EXPECT_EQ(out.end_column, c.end_column);
    ASSERT_EQ(out.captions.size(), static_cast<std::size_t>(c.end_column - c.first_column));
    EXPECT_EQ(out.captions.front().rect.left, c.first_left);
    EXPECT_EQ(out.data_top, 20);
    ASSERT_EQ(out.rows.size(), static_cast<std::size_t>(c.row_count));
    EXPECT_EQ(out.cells.size(), out.rows.size() * out.captions.size());
    // Past the last row there are captions but no rows, and front() needs an element.
    if (c.row_count) {
      EXPECT_EQ(out.rows.front().row, c.first_row_shown);
      EXPECT_EQ(out.rows.front().rect.top, 20);
    }
  }
}

TEST(SheetPaintPass, EmptySlotsTakeTheDefaultExtentAndGetNoCells) {
  Sheet_row_list list = rows(4, 300);
  // Slot 1 gives no row yet takes up the default 10 pixels, not its own 30: row 0 spans 20 to 50,
  // the gap 50 to 60, row 2 60 to 70.
  list.empty = {false, true, false, false};
  list.rows[2].extent = 0;  // no extent: the default
  Sheet_paint_list out;
  build_sheet_paint_list(list, geometry(400, 200), out);
  ASSERT_EQ(out.rows.size(), 3u);
  EXPECT_EQ(out.rows[0].rect.top, 20);
  EXPECT_EQ(out.rows[1].row, 2);
  EXPECT_EQ(out.rows[1].rect.top, 20 + 30 + 10);
  EXPECT_EQ(out.rows[1].rect.height(), 10);
  EXPECT_EQ(out.rows[2].rect.top, 70);
}

TEST(SheetPaintPass, NothingForAnEmptyView) {
  Sheet_row_list list = rows(4, 300);
  Sheet_paint_list out;
  // A leftover row shows that the caller's list is cleared even when the view has no width.
  out.rows.push_back({});
  build_sheet_paint_list(list, geometry(0, 200), out);
  EXPECT_TRUE(out.rows.empty());
  EXPECT_TRUE(out.captions.empty());
}

TEST(SheetPaintPass, ZoomScalesRowsAndColumns) {
  Sheet_row_list list = rows(50, 200);
  Sheet_paint_geometry g = geometry(1000, 100);
  g.zoom.zoom = 20000;  // 200%
  Sheet_paint_list out;
  build_sheet_paint_list(list, g, out);
  EXPECT_EQ(out.captions[0].rect.width(), 200);
  EXPECT_EQ(out.data_top, 40);
  EXPECT_EQ(out.rows.size(), 2u);  // 40 + 2 x 40 = 120 > 100
  // The sum covers all three columns, 350 pixels doubled, whatever the view shows.
  EXPECT_EQ(sheet_columns_width(g), 700);
}

}  // namespace
