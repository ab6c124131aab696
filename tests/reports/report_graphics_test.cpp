#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_graphics.h"

namespace {

class Log_canvas final : public rp::Page_canvas {
public:
  std::vector<std::string> log;
  static std::string rect(const rp::Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.left + r.width) +
           ", " + std::to_string(r.top + r.height) + ")";
  }
  void text(const rp::Rect& r, std::string_view text, std::int32_t, bool, rp::Align) override {
    log.push_back("text at (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::string(text));
  }
  void frame(const rp::Rect& r, std::int32_t) override { log.push_back("frame " + rect(r)); }
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t) override {
    log.push_back("line " + rect({x1, y1, x2 - x1, y2 - y1}));
  }
  void ellipse(const rp::Rect& r) override { log.push_back("ellipse " + rect(r)); }
};

class Pages_source final : public Report_graphic_source {
public:
  std::int32_t page_count(const rp::Rect& cell) override { return 1000 / cell.height + 1; }
  void draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) override {
    canvas.frame({cell.left, cell.top, cell.width, page}, 0);
  }
};

TEST(ReportGraphics, AnUnknownNumberDrawsThePlaceholder) {
  Log_canvas canvas;
  draw_report_graphic_cell(canvas, {10, 20, 100, 40}, 4711, 0);
  EXPECT_EQ(canvas.log, (std::vector<std::string>{"line (10, 20, 110, 60)", "ellipse (10, 20, 60, 40)",
                                                  "ellipse (60, 40, 110, 60)",
                                                  "text at (10, 20) Specified graphic doesn't exist"}));
  EXPECT_EQ(report_graphic_page_count(4711, {0, 0, 10, 10}), 1);
}

TEST(ReportGraphics, RegisteredSourcesDrawTheirPagesAndDisabledOnesNothing) {
  Pages_source source;
  CReportGraphicInfo entry;
  entry.source = &source;
  auto& graphics = CReportGraphicInterface::instance();
  graphics.RegisterGraphic(12, entry);
  EXPECT_EQ(report_graphic_page_count(12, {0, 0, 10, 300}), 4);
  // the engine reaches the drawer through its papers
  ASSERT_EQ(rp::CCustomPaper::custom_cell_drawer(), &draw_report_graphic_cell);
  Log_canvas canvas;
  rp::CCustomPaper::custom_cell_drawer()(canvas, {1, 2, 3, 4}, 12, 2);
  EXPECT_EQ(canvas.log, (std::vector<std::string>{"frame (1, 2, 4, 4)"}));

  entry.enabled = false;
  graphics.RegisterGraphic(12, entry);
  Log_canvas blank;
  draw_report_graphic_cell(blank, {1, 2, 3, 4}, 12, 0);
  EXPECT_TRUE(blank.log.empty());
  EXPECT_EQ(report_graphic_page_count(12, {0, 0, 10, 300}), 1);

  EXPECT_TRUE(graphics.UnregisterGraphic(12));
  EXPECT_FALSE(graphics.UnregisterGraphic(12));
  CReportGraphicInfo found;
  EXPECT_FALSE(graphics.FindGraphic(12, found));
}

}  // namespace
