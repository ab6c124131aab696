// The sample's report over its activity table, every page printed to the
// PDF printer of the test's CUPS server (cups_print.sh names it in
// KAVRA_CUPS_PRINTER and checks that the PDF holds each page printed): the
// table's pages are recorded pictures with the header's gradient in them,
// the last page the road's time-location chart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/rp_engine/rp_paper.h"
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

}  // namespace
