// The sample's report over its activity table, every page printed to the
// PDF printer of the test's CUPS server (cups_print.sh names it in
// KAVRA_CUPS_PRINTER and checks that the PDF holds each page printed): the
// table's pages are recorded pictures with the header's gradient in them,
// the last page the road's time-location chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "reports/report_graphics.h"
#include "reports/report_helper.h"
#include "reports/win/report_print.h"
#include "reports/win/table_report_graphic.h"
#include "reports/win/time_loc_report_graphic.h"
#include "support/grown_gantt.h"
#include "support/message_pump.h"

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

}  // namespace
