/*
 * Splits an open table into printed pages in two ways and holds them against each other: a walk
 * that moves the frame's own table from page to page, and a count that works from row heights and
 * leaves the view alone. The fixture opens the sample project's activities in a small view, and
 * the tests read row extents through the same table the walk is moving. Measurements therefore
 * have to be taken while the walk stands on the page concerned. The later tests check that the
 * table gets its scroll position and current row back when the walk is destroyed, and what a frame
 * with no presentation yields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/window/table_print_pages.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

// The frame reports repaints and scroll bar changes to its host; no window exists here, so both
// calls are ignored.
struct Host : Spreadsheet_frame::iHost {
  void invalidate() override {}
  void scrollbars_changed() override {}
};

// The road's activity table in a frame whose view shows a few rows.
class Print_walk : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    ASSERT_GE(library.load_from_store(*store, nullptr), 1u);
    frame.set_view_rect({0, 0, 800, 200});
    ASSERT_TRUE(frame.open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    // With rows of the default height, more than 20 rows make at least five pages of five, so the
    // walk has several page breaks to get right.
    ASSERT_GT(frame.table().total_rows(), 20);
  }
  // `window_row` counts from the top of the rows the table currently holds, so the same number
  // means another row after the walk has moved on. A missing row counts as 0.
  std::int32_t extent(int window_row) {
    const Sheet_row* row = frame.table().rows().row_at(window_row);
    return row ? row->extent : 0;
  }

  // Members are destroyed in reverse order, so the frame goes before the host, library and store
  // it was opened with; keep it declared last.
  std::unique_ptr<qStore> store;
  Presentation_library library;
  Host host;
  Spreadsheet_frame frame{host};
};

TEST_F(Print_walk, PagesHoldWholeRowsAndCoverEveryRowOnce) {
  const int row = Data_set_spreadsheet_presenter_with_sensors::default_row_height;
  // The heights sit on both sides of a row boundary: `row * 5` must take five rows exactly, `row *
  // 6 - 1` still only five, and `row * 3 + 1` three. At `row / 3` no row fits, yet each must still
  // be printed.
  const struct Case {
    const char* what;
    int height;
  } cases[] = {{"exactly five rows", row * 5},
               {"five rows and almost a sixth", row * 6 - 1},
               {"three rows and a bit", row * 3 + 1},
               {"less than one row", row / 3},
               {"every row on one page", row * 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long rows = frame.table().total_rows();
    std::vector<Table_print_page> pages;
    std::vector<std::int32_t> used_extent, first_extent;
    {
      // The walk lives in its own block, and the extents are summed inside it because `extent`
      // sees only the page the walk is on. Window row 0 is then the page's first row.
      Table_page_walk walk(frame, c.height);
      do {
        const Table_print_page page = walk.page();
        ASSERT_GT(page.rows, 0);
        std::int32_t used = 0;
        for (int r = 0; r < page.rows; ++r) used += extent(r);
        // the rows fit, or a single row taller than the page stands alone
        if (page.rows > 1) {
          EXPECT_LE(used, c.height);
        }
        pages.push_back(page);
        used_extent.push_back(used);
        first_extent.push_back(extent(0));
        // Ends the test if `next` never reports the last page.
        ASSERT_LT(pages.size(), 1000u);
      } while (walk.next());
      EXPECT_FALSE(walk.next());  // past the last page it stays there
    }
    ASSERT_FALSE(pages.empty());
    // Starting at 0, each page beginning where the previous one ended, and the last ending at the
    // row total together prove that no row is skipped or repeated.
    EXPECT_EQ(pages.front().first_row, 0);
    for (std::size_t p = 1; p < pages.size(); ++p)
      EXPECT_EQ(pages[p].first_row, pages[p - 1].first_row + pages[p - 1].rows) << "page " << p;
    EXPECT_EQ(pages.back().first_row + pages.back().rows, rows);
    // a page is as full as it can be: the next page's first row did not fit
    for (std::size_t p = 0; p + 1 < pages.size(); ++p)
      EXPECT_GT(used_extent[p] + first_extent[p + 1], c.height) << "page " << p;
    if (c.height == row * 1000) {
      EXPECT_EQ(pages.size(), 1u);
    }
    if (c.height < row) {
      EXPECT_EQ(static_cast<long>(pages.size()), rows);
    }
  }
}

// The pages a walk lays out, as the print lists them.
std::vector<Table_print_page> walked_pages(Spreadsheet_frame& frame, int height) {
  // A walk already stands on its first page before `next` is called, hence the do loop. The cap
  // equals the limit the test passes to `count_table_pages`.
  std::vector<Table_print_page> pages;
  Table_page_walk walk(frame, height);
  do pages.push_back(walk.page());
  while (pages.size() < 100000 && walk.next());
  return pages;
}

// Gives every row of the table `row` and every `every`th row (from `from`) `tall`.
void give_heights(Spreadsheet_frame& frame, int row, int every, int from, int tall) {
  // Heights are written to the data set's index rather than to the window's rows, so rows outside
  // the view get theirs too.
  const Presentation_contract* contract = frame.table().contract();
  ASSERT_TRUE(contract && contract->data_set);
  Index_set& index = contract->data_set->get_active_set();
  for (long r = 0; r < index.count(); ++r) {
    Index_cursor at;
    ASSERT_TRUE(index.locate(r, at));
    // With `every` 3 and `from` 1, rows 1, 4, 7 and so on are tall. An `every` of 0 means none,
    // and testing it first keeps the remainder from dividing by zero.
    const bool is_tall = every > 0 && r >= from && (r - from) % every == 0;
    // `height10` is in units of ten and the division drops the rest: 255 would be stored as 25.
    at.item()->height10 = static_cast<std::int16_t>((is_tall ? tall : row) / 10);
  }
}

TEST_F(Print_walk, TheCountFromRowHeightsListsThePagesTheWalkLaysOut) {
  const int row = Data_set_spreadsheet_presenter_with_sensors::default_row_height;
  const long rows = frame.table().total_rows();
  const int page = row * 5;
  // An `every` of 1 makes all rows from `from` on tall, so `rows - 2` picks the last two and `rows
  // - 1` the last.
  const struct Case {
    const char* what;
    int height;            // the page's room for rows
    int every, from, tall;  // every `every`th row from `from` is `tall`
  } cases[] = {
      {"five rows a page", page, 0, 0, 0},
      {"five rows and almost a sixth", row * 6 - 1, 0, 0, 0},
      {"less than one row: every row on a page of its own", row / 3, 0, 0, 0},
      {"one page exactly full", static_cast<int>(row * rows), 0, 0, 0},
      {"one page with room to spare", row * 1000, 0, 0, 0},
      {"a row exactly a page every third row", page, 3, 1, page},
      {"rows one and a half pages tall", page, 4, 2, page * 3 / 2},
      {"rows three pages tall, two of them together", page, 7, 0, page * 3},
      {"two tall rows one after the other", page, 1, static_cast<int>(rows) - 2, page * 2},
      {"the last row taller than a page", page, 1, static_cast<int>(rows) - 1, page + row},
      {"the first row taller than a page", page, 1000, 0, page * 2},
  };
  Spreadsheet_table& table = frame.table();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewrites every row's height, which also clears the tall rows of the case before.
    give_heights(frame, row, c.every, c.from, c.tall);
    // Starts away from the first row, so a count that scrolled the table to its beginning would
    // show in `top_row`.
    table.scroll_to(3);
    const long top = table.top_row();
    const int shown = table.rows().row_count();
    const std::vector<Table_print_page> counted = count_table_pages(frame, c.height, 100000);
    // the count puts no row in the view
    EXPECT_EQ(table.top_row(), top);
    EXPECT_EQ(table.rows().row_count(), shown);
    // Comes after the view checks because the walk itself does move the table.
    EXPECT_EQ(counted, walked_pages(frame, c.height));
    // The last argument caps the list: a limit of 2 gives two pages, or one when the whole table
    // fits on one.
    EXPECT_EQ(count_table_pages(frame, c.height, 2).size(), std::min<std::size_t>(2, counted.size()));
  }
}

TEST_F(Print_walk, TheScreenGetsItsRowsTopRowAndCurrentRowBack) {
  Spreadsheet_table& table = frame.table();
  table.scroll_to(7);
  table.set_current_row(9);
  const long top = table.top_row(), current = table.current_row();
  const int shown = table.rows().row_count();
  const std::string text = table.cell_text(0, 2);
  {
    // The block's end destroys the walk, and that is what restores the table; the checks after it
    // depend on this.
    Table_page_walk walk(frame, Data_set_spreadsheet_presenter_with_sensors::default_row_height * 4);
    EXPECT_EQ(walk.page().first_row, 0);
    EXPECT_EQ(walk.page().rows, 4);
    while (walk.next()) {}
    // Still inside the walk, on its last page: shows that the table really was moved, so the
    // restore below has something to undo.
    EXPECT_NE(table.top_row(), top);
  }
  EXPECT_EQ(table.top_row(), top);
  EXPECT_EQ(table.current_row(), current);
  EXPECT_EQ(table.rows().row_count(), shown);
  EXPECT_EQ(table.cell_text(0, 2), text);
}

// Without rows the walk still has one page, of 0 rows, and the count returns that same page rather
// than an empty list.
TEST(Print_walk_empty, AFrameWithoutAPresentationPrintsOneEmptyPage) {
  Host host;
  Spreadsheet_frame frame{host};
  frame.set_view_rect({0, 0, 400, 300});
  Table_page_walk walk(frame, 2000);
  EXPECT_EQ(walk.page().rows, 0);
  EXPECT_FALSE(walk.next());
  EXPECT_EQ(count_table_pages(frame, 2000, 10), std::vector<Table_print_page>{walk.page()});
}

}  // namespace
