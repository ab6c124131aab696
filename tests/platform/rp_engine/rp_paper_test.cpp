/*
 * Lays out parsed reports into numbered pages and checks what each page draws. A report text goes
 * through the parser into a reporter, the reporter runs it onto a paper, and single pages are then
 * played onto a canvas that records every primitive as a line of text. Graphic cells take another
 * way, through two installed functions that answer from and record into globals, so a test using
 * them sets those globals first and keeps the installation alive while it runs. The reporter is
 * given the report by pointer, hence the named reports that live through the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rp_engine/rp_paper.h"

namespace {

// What a page drew, one line a primitive.
class Log_canvas final : public rp::Page_canvas {
public:
  std::vector<std::string> log;
  // Only the left edge, the text, the size and the weight are recorded, as in "text 10 Title 50
  // bold". Alignment and the rest of the rectangle are not covered by comparisons of this log.
  void text(const rp::Rect& r, std::string_view text, std::int32_t size, bool bold, rp::Align) override {
    log.push_back("text " + std::to_string(r.left) + " " + std::string(text) + " " + std::to_string(size) +
                  (bold ? " bold" : ""));
  }
  void frame(const rp::Rect& r, std::int32_t pen) override {
    log.push_back("frame " + std::to_string(r.left) + " " + std::to_string(pen));
  }
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t) override {
    log.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                  std::to_string(y2));
  }
  void ellipse(const rp::Rect&) override { log.push_back("ellipse"); }
};

// A failed parse is reported but does not stop the test, because the fatal checks cannot be used
// in a function that returns a value.
rp::CReport report_of(const char* text) {
  rp::CReport r;
  std::string error;
  EXPECT_TRUE(rp::parse_report(text, r, error)) << error;
  return r;
}

// The installed functions receive no context argument, so the page count they answer and the
// record of their calls have to be global.
std::int32_t g_graphic_pages = 4;
std::vector<std::string> g_drawn;
// Draws nothing on the canvas and notes the call as number:sub_page@width, so a graphic cell shows
// up in g_drawn and never in a canvas log.
void drawer(rp::Page_canvas&, const rp::Rect& cell, std::int32_t number, std::int32_t sub_page) {
  g_drawn.push_back(std::to_string(number) + ":" + std::to_string(sub_page) + "@" + std::to_string(cell.width));
}
std::int32_t counter(std::int32_t number, const rp::Rect&) { return number == 7 ? g_graphic_pages : 1; }

// Removes both functions at the end of the scope, also when a fatal check leaves the test early,
// so that later tests do not run with them.
struct Drawer_installed {
  Drawer_installed() { rp::CCustomPaper::SetCustomCellDrawer(drawer, counter); }
  ~Drawer_installed() { rp::CCustomPaper::SetCustomCellDrawer(nullptr, nullptr); }
};

// With four graphic pages this gives 1 + 4 + 2 = 7 pages. The text on the graphic page names no
// size, which shows the default of 400 in the log.
const char* const plan =
    "KVREPORT 1\npaper 1000 2000\n"
    "page\n text 10 10 100 100 size 50 bold \"Title\"\n frame 5 5 990 1990 width 3\nend page\n"
    "page graphic 7\n graphic 0 0 800 900 number 7\n text 0 950 800 50 \"{page}/{pages}\"\nend page\n"
    "page repeat 2\n line 0 0 1000 2000\nend page\n"
    "end report\n";

TEST(ReportPaper, LaysOutRepeatedPagesAndDrawsThem) {
  Drawer_installed installed;
  g_graphic_pages = 4;
  g_drawn.clear();
  const rp::CReport r = report_of(plan);
  rp::CReporter reporter;
  reporter.SetReport(&r);
  rp::CWmfPaper paper;
  std::string error;
  ASSERT_TRUE(reporter.Run(paper, error)) << error;
  // the title page, four pages of the graphic, the page repeated twice
  ASSERT_EQ(paper.GetPageCount(), 7);
  EXPECT_EQ(paper.page_width(), 1000);
  EXPECT_EQ(paper.page_height(), 2000);

  Log_canvas first;
  ASSERT_TRUE(paper.output_page(0, first));
  EXPECT_EQ(first.log, (std::vector<std::string>{"text 10 Title 50 bold", "frame 5 3"}));
  Log_canvas third;
  // Page indexes start at 0 but {page} starts at 1, so index 2 prints "3/7". It is the second page
  // of the graphic, and the drawer is therefore given sub page 1.
  ASSERT_TRUE(paper.output_page(2, third));
  EXPECT_EQ(third.log, (std::vector<std::string>{"text 0 3/7 400"}));
  // The record holds this one call only: neither the layout run nor the title page has called the
  // drawer.
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"7:1@800"}));
  Log_canvas last;
  ASSERT_TRUE(paper.output_page(6, last));
  EXPECT_EQ(last.log, (std::vector<std::string>{"line 0,0 1000,2000"}));
  Log_canvas none;
  EXPECT_FALSE(paper.output_page(7, none));
  EXPECT_FALSE(paper.output_page(-1, none));
  EXPECT_TRUE(none.log.empty());
}

// Both ends of the range belong to it: with 2 to 4, pages 2 and 4 are available, 1 and 5 are not.
// A last page of -1 leaves the range open to the end, yet page 10 of a ten page report stays
// unavailable. The range is changed after the run, without a new layout.
TEST(ReportPaper, PreviewRangeDecidesWhichPagesAreAvailable) {
  const rp::CReport r = report_of("KVREPORT 1\npage repeat 10\nend page\nend report\n");
  rp::CReporter reporter;
  reporter.SetReport(&r);
  rp::CWmfPaper paper;
  std::string error;
  ASSERT_TRUE(reporter.Run(paper, error));
  struct Case {
    int first, last, page, state;
  } cases[] = {
      {0, -1, 0, 1}, {0, -1, 9, 1}, {0, -1, 10, 0}, {0, -1, -1, 0}, {2, 4, 1, 0},
      {2, 4, 2, 1},  {2, 4, 4, 1},  {2, 4, 5, 0},   {3, -1, 9, 1},  {3, -1, 2, 0},
  };
  for (const Case& c : cases) {
    paper.SetPreviewRange(c.first, c.last);
    EXPECT_EQ(paper.GetPageState(c.page), c.state) << c.first << ".." << c.last << " page " << c.page;
  }
}

TEST(ReportPaper, RefusesAReportOfTooManyPagesAndTakesLargeOnes) {
  Drawer_installed installed;
  rp::CReporter reporter;
  rp::CWmfPaper paper;
  std::string error;
  EXPECT_FALSE(reporter.Run(paper, error));
  EXPECT_EQ(error, "No report is loaded.");

  const rp::CReport big = report_of("KVREPORT 1\npage repeat 10000\n text 0 0 10 10 \"{page}\"\nend page\nend report\n");
  reporter.SetReport(&big);
  ASSERT_TRUE(reporter.Run(paper, error)) << error;
  EXPECT_EQ(paper.GetPageCount(), 10000);
  Log_canvas page;
  ASSERT_TRUE(paper.output_page(9999, page));
  EXPECT_EQ(page.log, (std::vector<std::string>{"text 0 10000 400"}));

  g_graphic_pages = rp::max_pages;  // the graphic's pages and one more page
  const rp::CReport too_many =
      report_of("KVREPORT 1\npage\nend page\npage graphic 7\n graphic 0 0 10 10 number 7\nend page\nend report\n");
  reporter.SetReport(&too_many);
  EXPECT_FALSE(reporter.Run(paper, error));
  EXPECT_NE(error.find("more than 100000 pages"), std::string::npos) << error;
  // The paper still held 10000 pages from the run before. A refused run must leave none of them,
  // and printing then does not begin.
  EXPECT_EQ(paper.GetPageCount(), 0);
  EXPECT_EQ(paper.BeginPrinting(1, 1, "printer"), 0);
}

// With page 3 of 12, "{pages}{page}" gives "12" and "3", hence "123". A brace that is not closed
// stays in the text as it is.
TEST(ReportPaper, PageTextsNumberThePages) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {{"Page {page} of {pages}", "Page 3 of 12"}, {"{pages}{page}", "123"}, {"{page", "{page"},
               {"no number", "no number"}};
  for (const Case& c : cases) EXPECT_EQ(rp::page_text(c.text, 3, 12), c.out) << c.text;
}

}  // namespace
