// The sample's report over its activity table, every page printed to the
// PDF printer of the test's CUPS server (cups_print.sh names it in
// KAVRA_CUPS_PRINTER and checks that the PDF holds each page printed): the
// table's pages are recorded pictures with the header's gradient in them,
// the last page the road's time-location chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "reports/report_graphics.h"
#include "reports/report_helper.h"
#include "reports/win/report_print.h"
#include "reports/win/table_report_graphic.h"
#include "reports/win/time_loc_report_graphic.h"
#include "spreadsheet/window/win/table_print.h"
#include "support/grown_gantt.h"
#include "support/message_pump.h"
#include "support/window_pixels.h"

namespace {

TEST(ReportPrintCupsTable, EveryPageOfTheTablesReportReachesThePrinter) {
  const char* printer = std::getenv("KAVRA_CUPS_PRINTER");
  if (!printer || !*printer) GTEST_SKIP() << "no printer of the test's CUPS server";
  gantt_timing::Screen screen;
  ASSERT_TRUE(screen.open(120, 1280, 800));
  win_test::pump();
  Table_report_graphic graphic(*screen.control, "Ring road");
  CReportGraphicInfo entry;
  entry.source = &graphic;
  CReportGraphicInterface::instance().RegisterGraphic(activity_table_graphic, entry);
  Time_loc_report_graphic chart(screen.store->GetQItem("RoadChart"));
  CReportGraphicInfo chart_entry;
  chart_entry.source = &chart;
  CReportGraphicInterface::instance().RegisterGraphic(time_location_chart_graphic, chart_entry);

  CReportHelper helper;
  rp::CWmfPaper paper;
  std::string error;
  ASSERT_EQ(helper.LoadReport(KAVRA_SAMPLE_REPORT, error), 1) << error;
  helper.AttachPaper(&paper);
  ASSERT_TRUE(helper.RunReport(error)) << error;
  const int pages = helper.GetPageCount();
  ASSERT_GE(pages, 5) << "the title, two table pages, the histograms and the chart at least";

  HDC dc = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const Report_print_result printed = print_report(helper, dc, Report_print_job{});
  ::DeleteDC(dc);
  CReportGraphicInterface::instance().UnregisterGraphic(activity_table_graphic);
  CReportGraphicInterface::instance().UnregisterGraphic(time_location_chart_graphic);
  ASSERT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.pages_printed, pages);
  EXPECT_TRUE(graphic.error().empty()) << graphic.error();
  EXPECT_TRUE(chart.error().empty()) << chart.error();
  EXPECT_GT(chart.rows_drawn(), 0u);
  // read by cups_print.sh
  std::printf("pages printed: %d\n", printed.pages_printed);
}

// A page of the table drawn into a bitmap of 300 x 120 pixels.
std::vector<std::uint32_t> picture(Table_report_graphic& graphic, const rp::Rect& cell, int page) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 300;
  info.bmiHeader.biHeight = -120;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const RECT all{0, 0, 300, 120};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  rp::Gdi_canvas canvas(memory, 300.0 / cell.width, 120.0 / cell.height, POINT{0, 0});
  graphic.draw(canvas, cell, page);
  ::GdiFlush();
  std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits), static_cast<const std::uint32_t*>(bits) + 300 * 120);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return pixels;
}

// The table's pages are recorded when first drawn, a run at a time: pages
// drawn out of turn (the last first, jumps back and forth) are the pages
// drawn in turn, and the count is the same.
TEST(ReportTableGraphic, PagesDrawnOutOfTurnAreThePagesDrawnInTurn) {
  gantt_timing::Screen screen;
  ASSERT_TRUE(screen.open(120, 1280, 800));
  win_test::pump();
  const rp::Rect cell{0, 0, 17000, 5000};
  Table_report_graphic in_turn(*screen.control, "Ring road"), jumping(*screen.control, "Ring road");
  const int pages = in_turn.page_count(cell);
  ASSERT_GE(pages, 8);
  EXPECT_EQ(jumping.page_count(cell), pages);
  std::vector<std::vector<std::uint32_t>> drawn;
  for (int page = 0; page < pages; ++page) drawn.push_back(picture(in_turn, cell, page));
  EXPECT_TRUE(in_turn.error().empty()) << in_turn.error();
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
  for (const int page : {pages - 1, 0, pages / 2, 1, pages / 2 + 1, pages / 2 - 1, 2}) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    EXPECT_EQ(picture(jumping, cell, page), drawn[static_cast<std::size_t>(page)]);
  }
  EXPECT_TRUE(jumping.error().empty()) << jumping.error();
}

// Pages of a report cell's size (HIMETRIC) over the screen's pixels; a walk
// that skips every page draws on none.
class Cell_sized_pages final : public iPrint_target {
public:
  Cell_sized_pages(int width, int height) : m_reference(::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    m_page = {0, 0, ::MulDiv(width, ::GetDeviceCaps(m_reference, LOGPIXELSX), 2540),
              ::MulDiv(height, ::GetDeviceCaps(m_reference, LOGPIXELSY), 2540)};
  }
  ~Cell_sized_pages() override { ::DeleteDC(m_reference); }
  Cell_sized_pages(const Cell_sized_pages&) = delete;
  Cell_sized_pages& operator=(const Cell_sized_pages&) = delete;
  [[nodiscard]] HDC reference_dc() const override { return m_reference; }
  [[nodiscard]] RECT page_rect() const override { return m_page; }
  bool begin_document(const std::string&) override { return true; }
  HDC begin_page() override { return nullptr; }
  bool end_page() override { return false; }
  bool end_document() override { return true; }
  void abort_document() override {}

private:
  HDC m_reference;
  RECT m_page{};
};

// The report's count of the table's pages, found from the rows' heights, is
// the list the print's walk gives when it skips every page: the same rows on
// each page and the same pages across, over tables and cells of many shapes
// (the sample report's table cell over 8,000 activities: about 1,000 pages).
TEST(ReportTableGraphic, TheCountFromRowHeightsIsThePrintsWalk) {
  const struct Case {
    const char* what;
    int activities;
    int width, height;  // the cell, HIMETRIC
  } cases[] = {
      {"a few rows a page", 120, 17000, 5000},
      {"pages across the columns", 120, 6000, 5000},
      {"the whole table on one page", 120, 17000, 200000},
      {"a page with room for the header only", 120, 17000, 1300},
      {"the report's table cell", 120, 27700, 18200},
      {"the report's table cell over 8,000 activities", 8000, 27700, 18200},
  };
  using clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gantt_timing::Screen screen;
    ASSERT_TRUE(screen.open(c.activities, 1280, 800));
    win_test::pump();
    const long top = screen.frame().table().top_row();
    const int shown = screen.frame().table().rows().row_count();
    Cell_sized_pages target(c.width, c.height);
    const auto walking = clock::now();
    const Table_print_result walked =
        print_table(*screen.control, target, "Ring road", [](int) { return Page_choice::skip; });
    const double walk_ms = std::chrono::duration<double, std::milli>(clock::now() - walking).count();
    const auto counting = clock::now();
    const Table_print_result counted = count_table_print(*screen.control, target);
    const double count_ms = std::chrono::duration<double, std::milli>(clock::now() - counting).count();
    EXPECT_EQ(counted.ok, walked.ok);
    EXPECT_EQ(counted.error, walked.error);
    EXPECT_EQ(counted.pages, walked.pages);
    EXPECT_EQ(screen.frame().table().top_row(), top);
    EXPECT_EQ(screen.frame().table().rows().row_count(), shown);
    std::printf("%s: %ld rows, %zu pages; walked in %.1f ms, counted in %.1f ms\n", c.what, screen.rows,
                counted.pages.size(), walk_ms, count_ms);
    Table_report_graphic graphic(*screen.control, "Ring road");
    EXPECT_EQ(graphic.page_count({0, 0, c.width, c.height}), static_cast<int>(walked.pages.size()));
  }
}

// What the table's control shows on the screen, painted anew.
std::unique_ptr<Memory_dc> shown(Spreadsheet_control& control) {
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  win_test::pump();
  return pixel_test::screen_pixels(control.m_hWnd);
}

// Counting the pages measures every row of the table, which builds each
// row's bars and links in the chart: a row no window holds keeps none shown
// (else its bars stay in the chart where the count measured them, drawn on
// the screen and on other rows' pages), and the view's own rows keep theirs.
// At the top and scrolled down, with pages of a few rows and of the report's
// cell, the screen shows after the count what it shows after the print's
// walk over the same pages.
TEST(ReportTableGraphic, TheCountLeavesTheChartAsTheWalkLeavesIt) {
  const struct Case {
    const char* what;
    long top;
    int width, height;  // the cell, HIMETRIC
  } cases[] = {
      {"the view at the top, pages of a few rows", 0, 17000, 5000},
      {"the view scrolled down, pages of a few rows", 37, 17000, 5000},
      {"the view scrolled down, the report's table cell", 61, 27700, 18200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gantt_timing::Screen screen;
    ASSERT_TRUE(screen.open(120, 900, 600));
    ::ShowWindow(screen.parent, SW_SHOWNOACTIVATE);
    screen.frame().table().scroll_to(c.top);
    win_test::pump();
    Cell_sized_pages target(c.width, c.height);
    const Table_print_result counted = count_table_print(*screen.control, target);
    ASSERT_TRUE(counted.ok) << counted.error;
    ASSERT_GE(counted.pages.size(), 3u);
    EXPECT_EQ(screen.frame().table().top_row(), c.top);
    const std::unique_ptr<Memory_dc> after_count = shown(*screen.control);
    const Table_print_result walked =
        print_table(*screen.control, target, "Ring road", [](int) { return Page_choice::skip; });
    ASSERT_EQ(walked.pages, counted.pages);
    const std::unique_ptr<Memory_dc> after_walk = shown(*screen.control);
    ASSERT_GT(pixel_test::count_dark(*after_walk, {0, 0, after_walk->width(), after_walk->height()}), 0);
    EXPECT_EQ(pixel_test::count_differing(*after_count, *after_walk, {0, 0, after_walk->width(), after_walk->height()}),
              0);
  }
}

}  // namespace
