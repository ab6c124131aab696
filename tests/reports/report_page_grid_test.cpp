#include <gtest/gtest.h>

#include "reports/layout_editor.h"
#include "reports/report_page_grid.h"

namespace {

using Box = Report_page_grid::Box;
using Zone = Report_page_grid::Zone;

// Five pages of 10000 x 20000 two to a row in a view of 424 x 224 pixels:
// the view's height bounds a fitted page to 100 x 200 pixels, so every cell
// is 124 x 224 with the margins.
Report_page_grid five_pages() {
  Report_page_grid g;
  g.set_shape(5, 2, 10000, 20000);
  g.fit(424, 224);
  return g;
}

TEST(ReportPageGrid, CellsAreFittedToTheViewPageByPageRowByRow) {
  const Report_page_grid g = five_pages();
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.column_width(0), 124);
  EXPECT_EQ(g.row_height(2), 224);
  EXPECT_EQ(g.width(), 248);
  EXPECT_EQ(g.height(), 672);
  struct Case {
    int page;
    Box cell;
  } cases[] = {{0, {0, 0, 124, 224}}, {1, {124, 0, 248, 224}}, {4, {0, 448, 124, 672}}, {5, {}}, {-1, {}}};
  for (const Case& c : cases) EXPECT_EQ(g.cell(c.page), c.cell) << c.page;
  // the last row's second cell holds no page
  struct Point_case {
    int x, y, page;
  } points[] = {{0, 0, 0}, {123, 223, 0}, {124, 0, 1}, {130, 300, 3}, {10, 500, 4}, {200, 500, -1}, {-1, 5, -1},
                {5, 672, -1}};
  for (const Point_case& c : points) EXPECT_EQ(g.page_at(c.x, c.y), c.page) << c.x << "," << c.y;
}

TEST(ReportPageGrid, ACellsAreaFitsItsPageCentredAndMapsBothWays) {
  Report_page_grid g = five_pages();
  const Report_page_grid::Area a = g.area(3);
  EXPECT_DOUBLE_EQ(a.scale, 0.01);
  EXPECT_DOUBLE_EQ(a.x_of(0), 124 + 12);
  EXPECT_DOUBLE_EQ(a.y_of(20000), 224 + 12 + 200);
  EXPECT_EQ(a.page_x(a.x_of(5000)), 5000);
  EXPECT_EQ(a.page_y(224 + 12 + 50), 5000);
  // a column made wider shows its pages larger, centred across; its row
  // still bounds them, so the scale stays and they move to the middle
  g.set_column_width(1, 324);
  const Report_page_grid::Area wide = g.area(3);
  EXPECT_DOUBLE_EQ(wide.scale, 0.01);
  EXPECT_DOUBLE_EQ(wide.x_of(0), 124 + (324 - 100) / 2.0);
  // a taller row as well: both bound it now
  g.set_row_height(1, 424);
  EXPECT_DOUBLE_EQ(g.area(3).scale, 0.02);
  EXPECT_DOUBLE_EQ(g.area(2).scale, 0.01);  // the first column is as narrow as before
  EXPECT_EQ(g.cell(4), (Box{0, 648, 124, 872}));
}

TEST(ReportPageGrid, BordersBetweenColumnsAndRowsAreResizeZones) {
  const Report_page_grid g = five_pages();
  struct Case {
    int x, y;
    Zone zone;
  } cases[] = {
      {124, 100, {0, -1}}, {121, 100, {0, -1}}, {127, 100, {0, -1}}, {128, 100, {-1, -1}},
      {248, 100, {1, -1}},                        // the grid's right edge
      {60, 224, {-1, 0}},  {60, 450, {-1, 1}},  {60, 672, {-1, 2}},
      {124, 224, {0, 0}},                         // a corner: both
      {60, 100, {-1, -1}}, {-10, 224, {-1, -1}},  // inside a cell, outside the grid
  };
  for (const Case& c : cases) EXPECT_EQ(g.resize_zone(c.x, c.y), c.zone) << c.x << "," << c.y;
  Report_page_grid empty;
  empty.set_shape(0, 1, 21000, 29700);
  EXPECT_FALSE(empty.resize_zone(0, 0).any());
}

TEST(ReportPageGrid, GivenSizesStayWithinLimitsAndThroughANewFit) {
  Report_page_grid g = five_pages();
  g.set_column_width(0, 5);
  EXPECT_EQ(g.column_width(0), Report_page_grid::min_cell);
  g.set_row_height(0, 1 << 30);
  EXPECT_EQ(g.row_height(0), Report_page_grid::max_cell);
  g.set_column_width(7, 500);  // no such column: nothing
  g.set_row_height(-1, 500);
  EXPECT_EQ(g.column_width(1), 124);
  // a narrower view fits the other columns and rows anew; given sizes stay
  g.fit(148, 424);
  EXPECT_EQ(g.column_width(0), Report_page_grid::min_cell);
  EXPECT_EQ(g.row_height(0), Report_page_grid::max_cell);
  EXPECT_EQ(g.column_width(1), 74);  // 50 wide and the margins
  EXPECT_EQ(g.row_height(1), 124);
  EXPECT_EQ(g.page_at(40, Report_page_grid::max_cell + 10), 3);
  g.reset_sizes();
  EXPECT_EQ(g.column_width(0), 74);
  EXPECT_EQ(g.row_height(0), 124);
  // a view too small for a page still leaves cells of the least size
  g.fit(0, 0);
  EXPECT_EQ(g.column_width(0), Report_page_grid::min_cell);
}

// The sizes the user gave, as the text kept for the report, read back into
// a grid of the same shape; a text of another shape gives what fits, and a
// damaged one changes nothing.
TEST(ReportPageGrid, GivenSizesGoToTextAndComeBack) {
  Report_page_grid g = five_pages();
  EXPECT_EQ(g.sizes_text(), "columns; rows");
  g.set_column_width(1, 300);
  g.set_row_height(0, 250);
  g.set_row_height(2, 5);
  const std::string kept = g.sizes_text();
  EXPECT_EQ(kept, "columns 0 300; rows 250 0 36");
  Report_page_grid back = five_pages();
  ASSERT_TRUE(back.read_sizes(kept));
  for (int c = 0; c < 2; ++c) EXPECT_EQ(back.column_width(c), g.column_width(c)) << "column " << c;
  for (int r = 0; r < 3; ++r) EXPECT_EQ(back.row_height(r), g.row_height(r)) << "row " << r;

  const struct Case {
    const char* text;
    bool read;
    int column0, column1, row0, row2;
  } cases[] = {
      {"columns 200; rows", true, 200, 124, 224, 224},
      {"columns 0 0 0 900; rows 0 0 0 0 0 0 80", true, 124, 124, 224, 224},  // no such columns or rows
      {"columns 1; rows 99999999", true, Report_page_grid::min_cell, 124, Report_page_grid::max_cell, 224},
      {"columns 200 rows 300", false, 124, 300, 250, 36},
      {"columns -5; rows", false, 124, 300, 250, 36},
      {"columns 2x; rows", false, 124, 300, 250, 36},
      {"columns 99999999999999; rows", false, 124, 300, 250, 36},
      {"rows 1; columns 2", false, 124, 300, 250, 36},
      {"", false, 124, 300, 250, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Report_page_grid t = five_pages();
    ASSERT_TRUE(t.read_sizes(kept));
    EXPECT_EQ(t.read_sizes(c.text), c.read);
    EXPECT_EQ(t.column_width(0), c.column0);
    EXPECT_EQ(t.column_width(1), c.column1);
    EXPECT_EQ(t.row_height(0), c.row0);
    EXPECT_EQ(t.row_height(2), c.row2);
  }
}

// A band of the window over a page's cell selects that page's cells wholly
// inside it, in the page's own points, whatever the page's scale.
TEST(ReportPageGrid, ABandOverAPageSelectsItsCellsInsideIt) {
  rp::CReport r;
  std::string error;
  ASSERT_TRUE(rp::parse_report("KVREPORT 1\npaper 10000 10000\n"
                               "page\n frame 1000 1000 2000 2000\n frame 6000 6000 2000 2000\nend page\n"
                               "page\n frame 1000 1000 2000 2000\nend page\nend report\n",
                               r, error))
      << error;
  Report_layout_editor e(r);
  struct Case {
    int page;
    rp::Rect band;
    bool added;
    std::vector<int> selected;
  } cases[] = {
      {0, {0, 0, 4000, 4000}, true, {0}},
      {0, {4000, 4000, -4000, -4000}, true, {0}},  // dragged up and left
      {0, {0, 0, 7000, 7000}, true, {0}},          // the second only partly inside
      {0, {0, 0, 9000, 9000}, true, {0, 1}},
      {1, {0, 0, 9000, 9000}, true, {0}},
      {0, {1500, 0, 9000, 9000}, true, {1}},
      {2, {0, 0, 9000, 9000}, false, {}},  // no such page
  };
  for (const Case& c : cases) {
    e.clear_selection();
    EXPECT_EQ(e.select_inside(c.page, c.band), c.added) << c.page << " " << c.band.left;
    if (c.page < e.page_count()) {
      EXPECT_EQ(e.selection_on(c.page), c.selected) << c.band.left;
    }
  }
  // added to what is selected, never twice
  e.clear_selection();
  EXPECT_TRUE(e.select_inside(0, {0, 0, 4000, 4000}));
  EXPECT_FALSE(e.select_inside(0, {0, 0, 4000, 4000}));
  EXPECT_TRUE(e.select_inside(1, {0, 0, 4000, 4000}));
  EXPECT_EQ(e.selected_count(), 2);
  // the hovered cell of a page's own points, none off the pages
  EXPECT_TRUE(e.hover_on(1, 1500, 1500));
  EXPECT_EQ(e.hovered(), 0);
  EXPECT_EQ(e.hovered_page(), 1);
  EXPECT_FALSE(e.hover_on(1, 1600, 1600));
  EXPECT_TRUE(e.hover_on(-1, 1500, 1500));
  EXPECT_EQ(e.hovered(), -1);
}

}  // namespace
