// The sample's histograms as report graphics: drawn through the report
// engine's paper into a cell of a page, on the screen and at a printer's
// scale, with the same bars in their colours; a presentation that cannot be
// shown says so in its cell. The road's time-location chart fills its cell
// from the store's rows with no window of its own. The preview pages are
// kept as PNG files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"
#include "reports/report_graphics.h"
#include "reports/report_helper.h"
#include "reports/win/histogram_report_graphic.h"
#include "reports/win/time_loc_report_graphic.h"
#include "support/sample_fixtures.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/window_png.h"

namespace {

const char* const histogram_page =
    "KVREPORT 1\ntitle \"Histograms\"\npaper 29700 21000\n"
    "page\n text 1000 700 20000 700 size 500 bold \"Working days\"\n"
    " graphic 1000 1800 27700 8600 number 2\n graphic 1000 10800 27700 8600 number 3\nend page\nend report\n";

// Pixels of a colour that is neither white, black nor grey.
int coloured(const Memory_dc& dc, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = dc.pixel(x, y);
      const int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
      if (std::max({red, green, blue}) - std::min({red, green, blue}) > 40) ++n;
    }
  return n;
}

class Histogram_report_graphic_test : public sample_test::Sample_project {
protected:
  void SetUp() override {
    sample_test::Sample_project::SetUp();
    ASSERT_NE(store->GetQItem("Road"), nullptr);
  }
  void TearDown() override {
    CReportGraphicInterface::instance().UnregisterGraphic(working_days_histogram_graphic);
    CReportGraphicInterface::instance().UnregisterGraphic(crews_histogram_graphic);
    CReportGraphicInterface::instance().UnregisterGraphic(time_location_chart_graphic);
  }
  Histogram_services services() { return Histogram_services{&library, store.get(), &evaluator, {}}; }
  // The page laid out and drawn at a scale of pixels per HIMETRIC unit.
  void draw_page(Memory_dc& dc, double scale, const char* text = histogram_page) {
    CReportHelper helper;
    rp::CWmfPaper paper;
    rp::CReport report;
    std::string error;
    ASSERT_TRUE(rp::parse_report(text, report, error)) << error;
    helper.AssignReport(report);
    helper.AttachPaper(&paper);
    ASSERT_TRUE(helper.RunReport(error)) << error;
    ASSERT_EQ(helper.GetPageCount(), 1);
    dc.fill(RGB(255, 255, 255));
    rp::Gdi_canvas canvas(dc.dc(), scale, scale, POINT{0, 0});
    EXPECT_EQ(helper.PrintPage(canvas, 0), 1);
  }
  kernel::Property_path_evaluator evaluator;
};

TEST_F(Histogram_report_graphic_test, TheSamplesHistogramsShowTheirBarsOnScreenAndOnPaper) {
  Histogram_report_graphic days(services(), "Working days by week", store->GetQItem("Road"));
  Histogram_report_graphic crews(services(), "Crews by week", store->GetQItem("Road"));
  for (auto* g : {&days, &crews}) {
    CReportGraphicInfo entry;
    entry.source = g;
    CReportGraphicInterface::instance().RegisterGraphic(g == &days ? working_days_histogram_graphic
                                                                   : crews_histogram_graphic,
                                                        entry);
  }
  // the screen: 96 pixels an inch
  const double screen = 96.0 / 2540.0;
  Memory_dc page(1123, 794);
  ASSERT_NO_FATAL_FAILURE(draw_page(page, screen));
  EXPECT_TRUE(days.error().empty()) << days.error();
  EXPECT_TRUE(crews.error().empty()) << crews.error();
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/report-histograms.png";
  EXPECT_TRUE(png_test::save_png(page.dc(), page.width(), page.height(), file));
  // each cell holds coloured bars, and nothing is drawn between the cells
  const RECT top{38, 68, 38 + 1047, 68 + 325}, bottom{38, 408, 38 + 1047, 408 + 325};
  const int on_screen_top = coloured(page, top), on_screen_bottom = coloured(page, bottom);
  EXPECT_GT(on_screen_top, 500);
  EXPECT_GT(on_screen_bottom, 500);
  EXPECT_EQ(coloured(page, RECT{38, 397, 1085, 406}), 0);

  // a printer's scale (twice the pixels each way): the same picture, larger
  Memory_dc paper(2246, 1588);
  ASSERT_NO_FATAL_FAILURE(draw_page(paper, 2 * screen));
  const RECT top2{76, 136, 76 + 2094, 136 + 650};
  EXPECT_GT(coloured(paper, top2), 3 * on_screen_top);
}

TEST_F(Histogram_report_graphic_test, APresentationThatCannotBeShownSaysSoInItsCell) {
  Histogram_report_graphic missing(services(), "No such histogram", store->GetQItem("Road"));
  CReportGraphicInfo entry;
  entry.source = &missing;
  CReportGraphicInterface::instance().RegisterGraphic(working_days_histogram_graphic, entry);
  Memory_dc page(1123, 794);
  ASSERT_NO_FATAL_FAILURE(draw_page(page, 96.0 / 2540.0));
  EXPECT_EQ(missing.error(), "The histogram \"No such histogram\" cannot be shown.");
  // the text and no bars in the first cell
  const RECT top{38, 68, 38 + 1047, 68 + 325};
  EXPECT_EQ(coloured(page, top), 0);
  int dark = 0;
  for (int y = top.top; y < top.top + 30; ++y)
    for (int x = top.left; x < top.left + 400; ++x) {
      const COLORREF c = page.pixel(x, y);
      dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100 ? 1 : 0;
    }
  EXPECT_GT(dark, 20) << missing.error();
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  EXPECT_TRUE(png_test::save_png(page.dc(), page.width(), page.height(),
                                 std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/report-histogram-missing.png"));
}

const char* const chart_page =
    "KVREPORT 1\ntitle \"Chart\"\npaper 29700 21000\n"
    "page\n graphic 1000 1800 27700 18200 number 4\nend page\nend report\n";

// The chart's activity lines (blue) inside its cell at the screen's scale and
// a printer's, one drawn for each of the chart's 37 rows; an item that is no
// chart says so in the cell.
TEST_F(Histogram_report_graphic_test, TheRoadsTimeLocationChartFillsItsCellWithoutAWindow) {
  Time_loc_report_graphic chart(store->GetQItem("RoadChart"));
  CReportGraphicInfo entry;
  entry.source = &chart;
  CReportGraphicInterface::instance().RegisterGraphic(time_location_chart_graphic, entry);
  const double screen = 96.0 / 2540.0;
  Memory_dc page(1123, 794);
  ASSERT_NO_FATAL_FAILURE(draw_page(page, screen, chart_page));
  EXPECT_TRUE(chart.error().empty()) << chart.error();
  EXPECT_EQ(chart.rows_drawn(), 37u);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  EXPECT_TRUE(png_test::save_png(page.dc(), page.width(), page.height(),
                                 std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/report-time-location.png"));
  const RECT cell{38, 68, 38 + 1047, 68 + 688};
  const int on_screen = coloured(page, cell);
  EXPECT_GT(on_screen, 300);
  EXPECT_EQ(coloured(page, RECT{0, 0, 1123, 60}), 0) << "nothing above the cell";
  Memory_dc paper(2246, 1588);
  ASSERT_NO_FATAL_FAILURE(draw_page(paper, 2 * screen, chart_page));
  EXPECT_GT(coloured(paper, RECT{76, 136, 76 + 2094, 136 + 1376}), on_screen);

  Time_loc_report_graphic not_a_chart(store->GetQItem("Road"));
  entry.source = &not_a_chart;
  CReportGraphicInterface::instance().RegisterGraphic(time_location_chart_graphic, entry);
  Memory_dc other(1123, 794);
  ASSERT_NO_FATAL_FAILURE(draw_page(other, screen, chart_page));
  EXPECT_EQ(not_a_chart.error(), "The time-location chart cannot be shown.");
  EXPECT_EQ(coloured(other, cell), 0);
}

}  // namespace
