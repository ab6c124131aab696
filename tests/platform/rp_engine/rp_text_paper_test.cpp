/*
 * Lays a two-page report out on a text paper and checks the three ways its pages come out: as
 * strings on a character grid, as fixed-pitch lines on a canvas, and as bytes in a file. Each test
 * builds a fresh Laid, which parses the report text and runs it onto the paper, then reads pages
 * back by zero-based index. Fonts, widths, ending characters and the preview range are changed on
 * that same paper between outputs, so the order of steps within a test matters.
 */
#include "platform/rp_engine/rp_text_paper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A page 4 inches wide and 2 high: 40 columns and 12 lines at 10 to the inch.
constexpr const char* small_report =
    "KVREPORT 1\n"
    "paper 10160 5080\n"
    "page repeat 2\n"
    " frame 0 0 10160 2117 width 20\n"
    " text 254 423 5080 423 \"Left\"\n"
    " text 254 846 9652 423 right \"Page {page} of {pages}\"\n"
    " text 0 1270 10160 423 center \"Mid\"\n"
    " line 0 2540 10160 2540 width 10\n"
    " graphic 0 3000 10160 2000 number 1\n"
    "end page\nend report\n";

// The constructor uses EXPECT because gtest's ASSERT macros return from the function, which a
// constructor does not allow; after a failed parse it still goes on to Run. The reporter is gone
// once the constructor ends, while the paper keeps the finished pages.
struct Laid {
  rp::CReport report;
  rp::CCrtPaper paper{300, 300, 10};
  Laid() {
    std::string error;
    EXPECT_TRUE(rp::parse_report(small_report, report, error)) << error;
    rp::CReporter reporter;
    reporter.SetReport(&report);
    EXPECT_TRUE(reporter.Run(paper, error)) << error;
  }
};

TEST(CrtPaper, PutsTheCellsOnTheCharacterGrid) {
  Laid laid;
  EXPECT_EQ(laid.paper.columns(), 40);
  EXPECT_EQ(laid.paper.lines(), 12);
  const std::vector<std::string> lines = laid.paper.page_lines(1);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "+" + std::string(38, '-') + "+");
  EXPECT_EQ(lines[1], "|Left" + std::string(34, ' ') + "|");
  EXPECT_EQ(lines[2], "|" + std::string(27, ' ') + "Page 2 of 2|");  // right-aligned, the numbers filled in
  // Centred over 40 columns: (40 - 3) / 2 gives column 18, so 17 blanks follow the frame's bar and
  // 18 come after the word.
  EXPECT_EQ(lines[3], "|                 Mid                  |");
  EXPECT_EQ(lines[4], "+" + std::string(38, '-') + "+");
  EXPECT_EQ(lines[6], std::string(40, '-'));  // the line, to the paper's edge
  EXPECT_EQ(lines[8], "");                    // a graphic has no characters
  EXPECT_TRUE(laid.paper.page_lines(2).empty());
  EXPECT_TRUE(laid.paper.page_lines(-1).empty());
}

// What a text page drew through the canvas: its lines in a fixed-pitch font.
class Line_canvas final : public rp::Page_canvas {
public:
  std::vector<std::string> log;
  void text(const rp::Rect&, std::string_view, std::int32_t, bool, rp::Align) override { log.push_back("text"); }
  void frame(const rp::Rect&, std::int32_t) override { log.push_back("frame"); }
  void line(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { log.push_back("line"); }
  void ellipse(const rp::Rect&) override {}
  void fixed_text(std::int32_t left, std::int32_t top, std::string_view text, std::int32_t pitch, std::int32_t height,
                  const std::string& font, bool bold) override {
    // Logs left and top, pitch by height, the font, a bold mark if set, and the first six
    // characters, so one string comparison covers the whole call.
    log.push_back(std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(pitch) + "x" +
                  std::to_string(height) + " " + font + (bold ? " bold" : "") + " " + std::string(text.substr(0, 6)));
  }
};

TEST(CrtPaper, DrawsItsLinesInThePreviewOrPrinterFontWithTheSettingsWidths) {
  Laid laid;
  rp::CTextConversion& conversion = laid.paper.GetTextConversion();
  Line_canvas preview;
  ASSERT_TRUE(laid.paper.output_page(0, preview));
  ASSERT_EQ(preview.log.size(), 6u);  // the empty lines are not drawn
  EXPECT_EQ(preview.log[1], "0,423 254x423 Courier New |Left ");

  // widths only when all six are given; fonts by name, styles at InitFonts
  EXPECT_FALSE(conversion.SetCharWidths({10, 12, 20, 0, 40, 50}));
  // The zero among the six has the whole set refused, so the width stays at 300 / 10 = 30 dots.
  EXPECT_EQ(conversion.char_width(10), 30);
  EXPECT_TRUE(conversion.SetCharWidths({10, 12, 20, 36, 40, 50}));
  conversion.SetPrinterFont("Lucida Console");
  conversion.SetPreviewFont("");
  conversion.SetFontStyles(1, 0, 0, 0);
  conversion.InitFonts();
  Line_canvas printer;
  laid.paper.set_printing(true);
  ASSERT_TRUE(laid.paper.output_page(0, printer));
  // The fourth width serves 10 to the inch: 36 dots at 300 to the inch are 36 * 2540 / 300 = 304.8
  // units, cut to 304. The earlier 30 dots gave 254.
  EXPECT_EQ(printer.log[1], "0,423 304x423 Lucida Console bold |Left ");
  laid.paper.set_printing(false);
  Line_canvas again;
  ASSERT_TRUE(laid.paper.output_page(0, again));
  EXPECT_EQ(again.log[1], "0,423 304x423 Courier New bold |Left ");
  EXPECT_FALSE(laid.paper.output_page(5, again));
}

std::string read_all(const std::filesystem::path& p) {
  // Binary mode keeps the carriage returns that text mode on Windows would drop; the checks on the
  // endings compare exact bytes.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CrtPaper, WritesThePagesIntoTheFileWithTheEndingCharacters) {
  Laid laid;
  const auto file = std::filesystem::temp_directory_path() / "kavra_crt_paper_test.txt";
  struct Cases {
    std::string end_line, end_page, first_line_end, page_end;
  };
  for (const Cases& c : {Cases{"10", "1010", "\n", "\n\n"}, Cases{"1310", "12", "\r\n", "\f"},
                         Cases{"", "", "", ""}}) {
    SCOPED_TRACE(c.end_line + "/" + c.end_page);
    // The endings are written as two-digit decimal character codes: 1310 is carriage return and
    // line feed, 12 is a form feed.
    laid.paper.SetFilePrinting(file.string(), c.end_line, c.end_page);
    int written = 0;
    std::string error;
    ASSERT_TRUE(laid.paper.write_pages(0, 1, 2, written, error)) << error;
    EXPECT_EQ(written, 4);  // two pages, two copies
    const std::string text = read_all(file);
    const std::string first = laid.paper.page_lines(0)[0] + c.first_line_end;
    EXPECT_EQ(text.substr(0, first.size()), first);
    std::size_t pages = 0;
    // Each copy of the first page holds this text once, so two hits show that both copies were
    // written.
    for (std::size_t at = text.find("Page 1 of 2"); at != std::string::npos; at = text.find("Page 1 of 2", at + 1))
      ++pages;
    EXPECT_EQ(pages, 2u);
    if (!c.page_end.empty()) {
      EXPECT_EQ(text.substr(text.size() - c.page_end.size()), c.page_end);
    }
  }
  // the preview range holds: a page outside it is left out
  laid.paper.SetPreviewRange(1, -1);
  int written = 0;
  std::string error;
  ASSERT_TRUE(laid.paper.write_pages(0, 1, 1, written, error));
  EXPECT_EQ(written, 1);
  EXPECT_EQ(read_all(file).find("Page 1 of 2"), std::string::npos);
  std::filesystem::remove(file);

  // a folder that is not there, and no file at all
  laid.paper.SetFilePrinting((file.parent_path() / "no such folder" / "x.txt").string(), "10", "10");
  EXPECT_FALSE(laid.paper.write_pages(0, 1, 1, written, error));
  EXPECT_NE(error.find("could not be written"), std::string::npos);
  laid.paper.ResetFilePrinting();
  EXPECT_FALSE(laid.paper.write_pages(0, 1, 1, written, error));
}

}  // namespace
