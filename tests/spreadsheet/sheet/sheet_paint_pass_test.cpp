/*
 * Checks the paint pass, which turns a row list and a geometry into the captions, rows and cells
 * to draw, and then the printing helpers built around it. The paint tests share two small builders
 * and compare pixel positions at ten HIMETRIC per pixel. The printing tests cover the clip
 * rectangle, the page layout derived from a screen's settings, and the cutting of wide tables into
 * strips, one per page across. The page test sets the screen density for the whole program and
 * then checks that laying out a printer page leaves it unchanged.
 */
#include <gtest/gtest.h>

#include "spreadsheet/sheet/sheet_paint_pass.h"
#include "spreadsheet/sheet/sheet_print.h"

namespace {

// 10 HIMETRIC per pixel at zoom 100%
Sheet_paint_geometry geometry(int width, int height) {
  // In pixels at 100 % this is a header of 20, columns of 100, 200 and 50, and a default row of
  // 10.
  Sheet_paint_geometry g;
  g.zoom = Sheet_zoom(Screen_ratios{100000, 100000});
  g.view = {0, 0, width, height};
  g.header_extent = 200;
  g.column_widths = {1000, 2000, 500};
  g.default_row_extent = 100;
  return g;
}

// The empty flags are left unset, which the pass reads as every row being filled.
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
    // end_column is one past the last visible column, so the difference of the two is the number
    // of captions.
    int first_column, end_column, first_left, row_count, first_row_shown;
  } cases[] = {
      {"all columns", 400, 100, 0, 0, 0, 3, 0, 4, 0},       // 20 header + 4 rows of 20
      {"cut at the right", 150, 100, 0, 0, 0, 2, 0, 4, 0},  // 100 + 200 starts at 100 < 150
      {"scrolled past the first", 400, 100, 120, 0, 1, 3, -20, 4, 0},
      {"scrolled to the edge", 400, 100, 100, 0, 1, 3, 0, 4, 0},
      {"from row 8", 400, 100, 0, 8, 0, 3, 0, 2, 8},  // rows 8 and 9 only
      {"past the last row", 400, 100, 0, 12, 0, 3, 0, 0, 0},
      {"partial last row", 400, 101, 0, 0, 0, 3, 0, 5, 0},
  };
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
    // The assertion has to stop the test here, since front() on an empty list is undefined.
    ASSERT_EQ(out.captions.size(), static_cast<std::size_t>(c.end_column - c.first_column));
    EXPECT_EQ(out.captions.front().rect.left, c.first_left);
    EXPECT_EQ(out.data_top, 20);
    ASSERT_EQ(out.rows.size(), static_cast<std::size_t>(c.row_count));
    // There is one cell for each pair of listed row and listed column, so a view past the last row
    // has captions but no cells.
    EXPECT_EQ(out.cells.size(), out.rows.size() * out.captions.size());
    if (c.row_count) {
      EXPECT_EQ(out.rows.front().row, c.first_row_shown);
      EXPECT_EQ(out.rows.front().rect.top, 20);
    }
  }
}

TEST(SheetPaintPass, EmptySlotsTakeTheDefaultExtentAndGetNoCells) {
  Sheet_row_list list = rows(4, 300);
  // The slot of row 1 still takes up the default 10 pixels but gets no entry. Row 0 covers 20 to
  // 50, the gap 50 to 60, row 2 60 to 70, and row 3 starts at 70. From there on an index into
  // out.rows is no longer the row number, so use the entry's row field.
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
  // A leftover entry shows that the pass clears the list even when it has nothing to place;
  // callers can therefore reuse one list between paints.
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
  // The total is zoomed too: 3500 HIMETRIC are 350 pixels at 100 % and 700 here.
  EXPECT_EQ(sheet_columns_width(g), 700);
}

// --- the printing entry ---

TEST(PrintClip, PartsAreTakenIndependentlyAndAnEqualPairIsOff) {
  Vu_rect clip{1, 2, 3, 4};
  const Vu_rect r{10, 20, 110, 220};
  // The rectangle comes back unchanged whatever parts are chosen; the clip alone depends on them,
  // and with no part it is reset to zeros.
  EXPECT_EQ(set_print_clip(clip, 0, r), r);
  EXPECT_EQ(clip, (Vu_rect{0, 0, 0, 0}));
  set_print_clip(clip, print_clip_part::horizontal, r);
  EXPECT_EQ(clip, (Vu_rect{10, 0, 110, 0}));
  // Each call replaces the whole clip, so the horizontal pair set just before is zeroed. To clip
  // both ways, both parts must be passed in one call.
  set_print_clip(clip, print_clip_part::vertical, r);
  EXPECT_EQ(clip, (Vu_rect{0, 20, 0, 220}));

  struct Case {
    const char* name;
    Vu_rect clip;
    bool printing;
    Vu_rect expected;
  } cases[] = {
      {"no clip", {0, 0, 0, 0}, false, {5, 6, 50, 60}},
      {"equal left and right keep the cell's width", {30, 0, 30, 0}, false, {5, 6, 50, 60}},
      {"horizontal on screen", {10, 0, 40, 0}, false, {10, 6, 40, 60}},
      {"vertical on screen, reversed", {0, 90, 0, 70}, false, {5, 70, 50, 90}},
      {"horizontal on a 600 dpi printer", {96, 0, 192, 0}, true, {600, 6, 1200, 60}},
      {"both on a printer, 300 dpi down", {96, 96, 192, 96 * 2}, true, {600, 300, 1200, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply_print_clip({5, 6, 50, 60}, c.clip, c.printing, 600, 300), c.expected);
  }
}

TEST(CombineRects, IntersectionUnionOrTheSecond) {
  Vu_rect out;
  combine_rects(out, {0, 0, 10, 10}, {5, 5, 20, 20}, 1);
  EXPECT_EQ(out, (Vu_rect{5, 5, 10, 10}));
  combine_rects(out, {0, 0, 10, 10}, {20, 20, 30, 30}, 1);
  EXPECT_TRUE(out.is_empty());
  combine_rects(out, {0, 0, 10, 10}, {5, 5, 20, 20}, 2);
  EXPECT_EQ(out, (Vu_rect{0, 0, 20, 20}));
  // An empty rectangle adds nothing to a union. Taking plain minimums would pull the result to the
  // origin and give {0, 0, 20, 20}.
  combine_rects(out, {}, {5, 5, 20, 20}, 2);
  EXPECT_EQ(out, (Vu_rect{5, 5, 20, 20}));
  combine_rects(out, {0, 0, 10, 10}, {5, 5, 20, 20}, 0);
  EXPECT_EQ(out, (Vu_rect{5, 5, 20, 20}));
}

TEST(PageLayout, UsesTheDevicesRatiosAndLeavesTheScreensAlone) {
  // The screen needs a density before its ratios can be compared below. Setting the same one again
  // is accepted, so the order of tests does not matter as long as they agree on 96.
  setup_screen_density(himetric_ratio_for_dpi(96), himetric_ratio_for_dpi(96));
  const Screen_ratios screen_before = screen_ratios();
  Sheet_layout_settings screen;
  screen.zoom = 20000;  // 200 %
  screen.header_extent = 450;
  screen.view_width = 5000;
  screen.view_height = 3000;
  screen.data_width = 9000;
  screen.column_offset = 700;
  const Screen_ratios printer{himetric_ratio_for_dpi(600), himetric_ratio_for_dpi(600)};
  // a page of 4800 x 2400 printer pixels: 8 x 4 inches = 20320 x 10160 HIMETRIC, halved by the zoom
  const Sheet_layout_settings page = page_layout_settings(screen, {100, 200, 4900, 2600}, printer);
  // The ratio for 600 dots per inch is cut to 42333, so 4800 pixels come to slightly under 20320
  // HIMETRIC; hence the tolerance of 2.
  EXPECT_NEAR(page.view_width, 10160, 2);
  EXPECT_NEAR(page.view_height, 5080, 2);
  // The data area is never narrower than the page: here the page's 10160 or so exceeds the
  // screen's 9000.
  EXPECT_EQ(page.data_width, std::max(9000, page.view_width));
  EXPECT_EQ(page.data_height, page.view_height - 450);
  EXPECT_EQ(page.device_origin_x, 100);
  EXPECT_EQ(page.device_origin_y, 200);
  EXPECT_EQ(page.column_offset, 0);  // a page starts at the first column
  EXPECT_EQ(page.zoom, 20000);
  EXPECT_EQ(screen_ratios().x, screen_before.x);
  EXPECT_EQ(screen_ratios().y, screen_before.y);
  // a device that reports no ratios is taken as 96 dots per inch
  const Sheet_layout_settings plain = page_layout_settings(screen, {0, 0, 96, 96}, Screen_ratios{0, 0});
  // 96 pixels at 96 per inch are 2540 HIMETRIC, halved by the 200 % zoom.
  EXPECT_NEAR(plain.view_width, 1270, 2);
}

}  // namespace

// Pages across: whole columns while they fit, a column wider than a page cut
// where the page ends; the strips join without a gap and end at the last column.
TEST(ColumnPageStrips, WholeColumnsPerPageAndWideColumnsSplit) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> widths;
    std::int32_t room;
    std::vector<Column_strip> expected;
  };
  // Only a column wider than the room is split, and it begins in what is left of the current page.
  // After 300 + 200, a 2500 column fills 500 to 1000 and goes on, while a 900 column fits a page
  // by itself and waits for the next one. The last piece of a split column shares its page: 2000
  // to 2500 leaves space for one more 300. No columns still give one empty strip, and a room of 0
  // counts as 1 so that the cutting ends.
  const Case cases[] = {
      {"all on one page", {100, 200, 300}, 1000, {{0, 600}}},
      {"exactly a page", {400, 600}, 1000, {{0, 1000}}},
      {"breaks between columns", {400, 400, 400}, 1000, {{0, 800}, {800, 1200}}},
      {"one column a page", {700, 700, 700}, 1000, {{0, 700}, {700, 1400}, {1400, 2100}}},
      {"a chart wider than a page starts beside the table", {300, 200, 2500}, 1000, {{0, 1000}, {1000, 2000}, {2000, 3000}}},
      {"a narrower column moves to the next page whole", {300, 200, 900}, 1000, {{0, 500}, {500, 1400}}},
      {"columns after a split chart", {2500, 300, 300}, 1000, {{0, 1000}, {1000, 2000}, {2000, 2800}, {2800, 3100}}},
      {"hidden columns take no room", {300, 0, 0, 300}, 500, {{0, 300}, {300, 600}}},
      {"no columns", {}, 1000, {{0, 0}}},
      {"no room still moves on", {3, 2}, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Column_strip> strips = column_page_strips(c.widths, c.room);
    EXPECT_EQ(strips, c.expected);
  }
}

// A Gantt chart eight weeks wide on pages that hold about one and a half:
// every week of it is on some page, none on two.
TEST(ColumnPageStrips, EveryWeekOfALongChartIsOnOnePage) {
  constexpr std::int32_t week = 5600;  // HIMETRIC a week takes at the table's zoom
  const std::vector<std::int32_t> widths{4500, 2500, 3000, 8 * week};
  // The table takes 10000, so the chart starts on the first page with 9000 left. The cuts fall at
  // 19000 and 38000, and the third strip ends at 54800.
  const std::int32_t room = 19000;
  const std::vector<Column_strip> strips = column_page_strips(widths, room);
  ASSERT_GE(strips.size(), 3u);
  EXPECT_EQ(strips.front().start, 0);
  for (std::size_t i = 1; i < strips.size(); ++i) EXPECT_EQ(strips[i].start, strips[i - 1].end);
  const std::int32_t chart = 4500 + 2500 + 3000;
  for (int w = 0; w < 8; ++w) {
    SCOPED_TRACE("week " + std::to_string(w + 1));
    // A cut may pass through a week, so its middle decides the page: week 2 runs from 15600 to
    // 21200 across the cut at 19000, and its middle, 18400, is on the first page.
    const std::int32_t middle = chart + w * week + week / 2;
    int pages = 0;
    // The start counts and the end does not, so a point exactly on a cut belongs to the later
    // strip alone.
    for (const Column_strip& s : strips) pages += s.start <= middle && middle < s.end ? 1 : 0;
    EXPECT_EQ(pages, 1);
  }
  for (const Column_strip& s : strips) EXPECT_LE(s.end - s.start, room);
  EXPECT_EQ(strips.back().end, chart + 8 * week);
}
