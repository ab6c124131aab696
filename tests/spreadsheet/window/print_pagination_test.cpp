/*
 * Drives Xy_cell_print_state against a fake host and checks which host calls it makes, in what
 * order, and what sizes it computes. Fake_cell holds a row counter that its layout methods move
 * forward, and it writes many of the calls into a text log that the tests compare with expected
 * sequences. Requests carry a job number and a page number, and the state object is kept over
 * several of them, so repeated pages and second prints can be checked. The last test needs no cell
 * and checks the unit conversions alone.
 */
#include "spreadsheet/window/print_pagination.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A cell over rows of 450 HIMETRIC, at 10 HIMETRIC per view pixel, whose
// presenter lays out the whole rows that fit a page.
struct Fake_cell final : Print_cell_host {
  int rows = 10;
  std::int32_t row_extent = 450;
  std::int16_t kind = sheet_kind::normal;
  Vu_rect grabbed{0, 0, 96, 288};  // 2540 x 7620 HIMETRIC
  bool opened = false;
  // Keeps last_page and no_rows false for good, so a caller that waits for either flag needs a
  // limit of its own.
  bool never_ends = false;
  bool throw_on_paint = false;
  // Entries in call order. The view setters and begin_page_layout add nothing here, so an expected
  // log says nothing about them.
  std::vector<std::string> log;

  int next_row = 0;  // first row not laid out yet
  Vu_rect view;      // last view rect set or placed

  Vu_rect grabbed_rect() const override { return grabbed; }
  Print_units units() const override {
    Print_units u;
    u.ratios = {100000, 100000};
    return u;
  }
  std::int16_t layout_kind() const override { return kind; }
  void set_view_rect(const Vu_rect& v) override { view = v; }
  void place_view_rect(const Vu_rect& v) override { view = v; }
  bool presentation_opened() const override { return opened; }
  int refresh_presentation() override {
    log.push_back("refresh");
    return 1;
  }
  int open_presentation() override {
    log.push_back("open");
    opened = true;
    // Opening counts as laying out the first page, so the view rect has to be set before. With 254
    // view pixels of height, 2540 / 450 leaves the counter at row 5.
    next_row = rows_in(view);
    return 1;
  }
  bool has_data_sheet() const override { return true; }
  void fit_graphics_columns() override { log.push_back("fit"); }
  std::int32_t column_header_height() const override { return 500; }
  std::vector<Sheet_column> sheet_columns() const override {
    // One column for each reason to be counted or skipped: plain, graphics and hidden. The widths
    // differ, so a wrong choice changes the total.
    Sheet_column hidden{700};
    hidden.visible = false;
    return {{1000}, {2000, Cell_type::graphics}, hidden, {1500}};
  }
  std::vector<double> container_sheet_widths() const override { return {1234.9}; }

  int rows_in(const Vu_rect& view_pixels) const {
    // Rows run along the width when the table is turned, so the page capacity then comes from the
    // view's width. The factor 10 turns view pixels into HIMETRIC.
    const std::int32_t extent =
        (kind == sheet_kind::three_quarter_turn ? view_pixels.width() : view_pixels.height()) * 10;
    return std::max(0, extent / row_extent);
  }
  // Moves the counter on by at most `fit` rows and reports the result in the cursor. With 10 rows
  // and 5 a page, the first call uses 2250 and ends at row 5, the second ends at row 10 and sets
  // last_page, and a third starts at row 10, uses 0 and sets no_rows as well.
  void lay_out(Page_cursor& c, int fit) {
    const int first = next_row;
    next_row = std::min(rows, next_row + fit);
    c.used_extent = (next_row - first) * row_extent;
    c.no_rows = !never_ends && first >= rows;
    c.last_page = !never_ends && next_row >= rows;
  }
  int begin_page_layout(Page_cursor& c) override {
    next_row = 0;
    lay_out(c, rows_in(view));
    return 1;
  }
  int lay_out_page(Page_cursor& c) override {
    log.push_back("page " + std::to_string(c.page.top) + ".." + std::to_string(c.page.bottom));
    // The cursor's page is already in HIMETRIC, so unlike rows_in there is no factor 10. A page of
    // 2040..5080 is 3040 high and takes 6 rows.
    lay_out(c, std::max(0, c.page.height() / row_extent));
    return 1;
  }
  int begin_scene_pagination(Page_cursor& c) override {
    log.push_back("scene begin");
    next_row = 0;
    lay_out(c, rows_in(view));
    return 1;
  }
  int next_scene_page(Page_cursor& c) override {
    log.push_back("scene next");
    lay_out(c, rows_in(view));
    return 1;
  }
  void begin_page_print(const Print_request& r) override { log.push_back("dc saved " + std::to_string(r.page_number)); }
  void set_containers_print_request(const Print_request* r) override {
    log.push_back(r ? "containers set" : "containers cleared");
  }
  void paint_page(const Print_request& r) override {
    // Thrown before the log entry, so a failed paint leaves no "paint" line.
    if (throw_on_paint) throw std::runtime_error("paint");
    log.push_back("paint " + std::to_string(r.page_number));
  }
  void end_page_print(const Print_request& r) override {
    log.push_back("dc restored " + std::to_string(r.page_number));
  }
};

// Page `n` (from 1) of a print of one-inch pages stacked down the grid.
Print_request page(std::uint64_t job, int n) {
  Print_request r;
  r.job = job;
  r.page_number = n;
  r.page_row = n - 1;
  // Pages touch without a gap: page 2 covers 2540..5080, and page 3 ends at 7620, the bottom of
  // the grabbed cell.
  r.page_rect = {0, (n - 1) * 2540, 5000, n * 2540};
  return r;
}

std::vector<std::string> print_pages(Xy_cell_print_state& state, Fake_cell& cell, std::uint64_t job, int pages) {
  cell.log.clear();
  for (int n = 1; n <= pages; ++n) state.print(page(job, n));
  return cell.log;
}

TEST(XyCellPrint, ASecondPrintGivesTheSamePagesAsTheFirst) {
  Fake_cell cell;
  Xy_cell_print_state state(cell);
  const auto first = print_pages(state, cell, 1, 3);
  // Page 1 has no "page" entry, as lay_out_page is first called for page 2. Later pages start 500
  // above their own top, the column header height: 2540 - 500 = 2040 and 5080 - 500 = 4580.
  const std::vector<std::string> expected = {
      "dc saved 1",         "open",       "fit",
      "containers set",     "paint 1",    "dc restored 1",
      "containers cleared", "dc saved 2", "page 2040..5080",
      "containers set",     "paint 2",    "dc restored 2",
      "containers cleared", "dc saved 3", "page 4580..7620",
      "containers set",     "paint 3",    "dc restored 3",
      "containers cleared",
  };
  EXPECT_EQ(first, expected);
  // A second print (or a preview) of the same cell: the open presentation is
  // refreshed, its graphics column fitted to the cell as it lies now, and
  // every page is laid out and painted again.
  std::vector<std::string> expected_again = expected;
  expected_again[1] = "refresh";
  EXPECT_EQ(print_pages(state, cell, 2, 3), expected_again);
}

TEST(XyCellPrint, APageNumberPrintsOnceWithinOnePrint) {
  Fake_cell cell;
  Xy_cell_print_state state(cell);
  EXPECT_TRUE(state.print(page(7, 1)));
  EXPECT_TRUE(state.print(page(7, 2)));
  cell.log.clear();
  EXPECT_FALSE(state.print(page(7, 2)));
  // Page 1 is refused even though page 2 came after it, so remembering just the latest number for
  // an equality check would not do.
  EXPECT_FALSE(state.print(page(7, 1)));
  EXPECT_TRUE(cell.log.empty());
  // An explicit new job starts over even with the same job number.
  state.begin_print_job();
  EXPECT_TRUE(state.print(page(7, 1)));
}

TEST(XyCellPrint, APageMissingTheCellPaintsNothingAndRestoresEverything) {
  Fake_cell cell;
  Xy_cell_print_state state(cell);
  Print_request r = page(1, 1);
  // The cell ends at 7620, so this page starts past it. The presentation is not even opened, and
  // laid_out_page stays at -1.
  r.page_rect = {0, 9000, 5000, 11540};  // below the cell
  EXPECT_FALSE(state.print(r));
  EXPECT_EQ(cell.log,
            (std::vector<std::string>{"dc saved 1", "containers set", "dc restored 1", "containers cleared"}));
  EXPECT_EQ(state.laid_out_page(), -1);
}

TEST(XyCellPrint, APaintThatThrowsStillRestoresTheDc) {
  Fake_cell cell;
  cell.throw_on_paint = true;
  Xy_cell_print_state state(cell);
  EXPECT_THROW(state.print(page(1, 1)), std::runtime_error);
  // Guards the index below: size() - 2 would wrap around on a shorter log.
  ASSERT_GE(cell.log.size(), 2u);
  EXPECT_EQ(cell.log[cell.log.size() - 2], "dc restored 1");
  EXPECT_EQ(cell.log.back(), "containers cleared");
}

TEST(XyCellPrint, PagesAlongATransposedTableFollowThePageColumn) {
  Fake_cell cell;
  cell.kind = sheet_kind::three_quarter_turn;
  Xy_cell_print_state state(cell);
  Print_request r = page(1, 1);
  // Row and column differ so that a mix-up shows: the column becomes the laid out page and the row
  // the cross page.
  r.page_row = 4;
  r.page_column = 0;
  r.page_rect = {0, 0, 2540, 2540};
  state.print(r);
  EXPECT_EQ(state.laid_out_page(), 0);
  EXPECT_EQ(state.laid_out_cross_page(), 4);
  // The first page's view spans the cell's full height.
  EXPECT_EQ(cell.view, (Vu_rect{0, 0, 254, 762}));
}

TEST(XyCellPrint, ScenePagesAdvanceOncePerSceneIndexInEveryPrint) {
  Fake_cell cell;
  Xy_cell_print_state state(cell);
  auto scene_print = [&](std::uint64_t job) {
    cell.log.clear();
    for (int n = 1; n <= 3; ++n) {
      Print_request r = page(job, n);
      r.scene_mode = true;
      r.scene_page = n - 1;
      EXPECT_TRUE(state.print(r)) << n;
    }
    std::vector<std::string> layout;
    for (const auto& e : cell.log)
      if (e.rfind("scene", 0) == 0 || e.rfind("paint", 0) == 0) layout.push_back(e);
    return layout;
  };
  const std::vector<std::string> expected = {"scene begin", "paint 1",    "scene next",
                                             "paint 2",     "scene next", "paint 3"};
  EXPECT_EQ(scene_print(1), expected);
  EXPECT_EQ(scene_print(2), expected);
}

struct Height_case {
  const char* name;
  int rows;
  std::int32_t height;
};

TEST(XyCellPrint, RequiredHeightSumsTheStripsAndTheHeader) {
  // The used extents add up to rows * 450 however the rows are split into strips, and the header's
  // 500 is added once, even with no rows.
  const Height_case cases[] = {
      {"less than one strip", 10, 4500 + 500},
      {"three strips", 100, 45000 + 500},
      {"no rows", 0, 500},
  };
  for (const auto& c : cases) {
    Fake_cell cell;
    cell.rows = c.rows;
    Xy_cell_print_state state(cell);
    EXPECT_EQ(state.calculate_print_required_height(), c.height) << c.name;
  }
}

TEST(XyCellPrint, ScenePageCountIsNeverZeroAndEnds) {
  struct Case {
    const char* name;
    int rows;
    bool never_ends;
    std::int32_t pages;
  };
  // A page 2000 high holds 2000 / 450 = 4 rows, so 10 rows go 4 + 4 + 2. An empty table still
  // counts as one page, and a presenter without an end stops at longest_pagination.
  const Case cases[] = {
      {"no rows", 0, false, 1},
      {"one page", 4, false, 1},
      {"four rows a page", 10, false, 3},
      {"a presenter that never says last", 10, true, longest_pagination},
  };
  for (const auto& c : cases) {
    Fake_cell cell;
    cell.rows = c.rows;
    cell.never_ends = c.never_ends;
    Xy_cell_print_state state(cell);
    EXPECT_EQ(state.calculate_paginated_scene_pages_no(2540, 2000), c.pages) << c.name;
  }
}

TEST(XyCellPrint, RequiredWidthCountsVisibleNonGraphicsColumnsAndContainerSheets) {
  Fake_cell cell;
  Xy_cell_print_state state(cell);
  // The graphics 2000 and the hidden 700 are left out, and 1234.9 is cut to 1234; rounding would
  // give 1235.
  EXPECT_EQ(state.calculate_print_required_width(), 1000 + 1500 + 1234);
  EXPECT_EQ(cell.log, (std::vector<std::string>{"open"}));
  EXPECT_EQ(state.calculate_print_required_width(), 3734);
  EXPECT_EQ(cell.log.back(), "refresh");
}

TEST(XyCellPrint, UnitsFollowTheFactory) {
  // Ratios are HIMETRIC per pixel times 10000: 2540 / 96 = 26.4583. On the same scale the fake
  // cell's 100000 means 10.
  const Screen_ratios r{264583, 264583};
  // With the first argument false, the zoom of 150 and the divider of 4 are ignored. The dpi
  // becomes 96 when both flags are true; otherwise the 120 passed in stays.
  const Print_units none = make_print_units(false, 150, 4, true, 120, r);
  EXPECT_EQ(none.zoom, 10000);
  EXPECT_EQ(none.scale_divider, 1);
  EXPECT_EQ(none.dpi, 120);
  const Print_units print_layout = make_print_units(true, 150, 4, true, 120, r);
  EXPECT_EQ(print_layout.zoom, 15000);
  EXPECT_EQ(print_layout.dpi, 96);
  EXPECT_EQ(make_print_units(true, 150, 4, false, 120, r).dpi, 120);

  // 96 grid pixels at divider 4 and 96 dpi: four inches.
  EXPECT_EQ(grid_to_himetric({0, 0, 96, 48}, print_layout), (Vu_rect{0, 0, 10160, 5080}));
  // 10160 HIMETRIC at 150 %: 15240, which is 576 pixels at 96 dpi.
  EXPECT_EQ(himetric_to_view({0, 0, 10160, 0}, print_layout).right, 576);
}

}  // namespace
