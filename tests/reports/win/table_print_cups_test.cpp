// The sample's report over its activity table, every page printed to the
// PDF printer of the test's CUPS server (cups_print.sh names it in
// KAVRA_CUPS_PRINTER and checks that the PDF holds each page printed): the
// table's pages are recorded pictures with the header's gradient in them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/rp_engine/rp_paper.h"
#include "reports/report_graphics.h"
#include "reports/report_helper.h"
#include "reports/win/report_print.h"
#include "reports/win/table_report_graphic.h"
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

  CReportHelper helper;
  rp::CWmfPaper paper;
  std::string error;
  ASSERT_EQ(helper.LoadReport(KAVRA_SAMPLE_REPORT, error), 1) << error;
  helper.AttachPaper(&paper);
  ASSERT_TRUE(helper.RunReport(error)) << error;
  const int pages = helper.GetPageCount();
  ASSERT_GE(pages, 4) << "the title, two table pages and the histograms at least";

  HDC dc = ::CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const Report_print_result printed = print_report(helper, dc, Report_print_job{});
  ::DeleteDC(dc);
  CReportGraphicInterface::instance().UnregisterGraphic(activity_table_graphic);
  ASSERT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.pages_printed, pages);
  EXPECT_TRUE(graphic.error().empty()) << graphic.error();
  // read by cups_print.sh
  std::printf("pages printed: %d\n", printed.pages_printed);
}

}  // namespace
