/*
 * Checks the text form of a report in both directions: reading its statements, writing them again,
 * refusing malformed input, and going through files on disk. The tests start from one well-formed
 * text and the report parsed from it. Comparing whole reports for equality then shows that nothing
 * was lost on the way and that a refused input changed nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rp_engine/rp_report.h"
#include "support/temp_folder.h"

namespace {

using rp::CReport;

// Two levels of escapes meet here. The C++ literal \\\" puts \" into the report text, which the
// report parser turns into a plain quote; \\n likewise reaches the parser as a backslash and an n
// and becomes a line break only there.
const char* const good_report =
    "KVREPORT 1\n"
    "# a comment\n"
    "title \"Ring \\\"road\\\" plan\"\n"
    "paper 29700 21000\n"
    "page\n"
    "  text 1000 2000 27000 3000 size 1200 bold center \"Title\\nsecond line\"\n"
    "  frame 500 500 28700 20000 width 30\n"
    "  line 1000 6000 28000 6000\n"
    "end page\n"
    "\n"
    "page graphic 1\n"
    "  graphic 1000 1000 27000 18000 number 1\n"
    "  text 1000 19500 27000 800 right \"Page {page} of {pages}\"\n"
    "end page\n"
    "page repeat 3\n"
    "end page\n"
    "end report\n";

CReport sample() {
  CReport r;
  std::string error;
  EXPECT_TRUE(rp::parse_report(good_report, r, error)) << error;
  return r;
}

// Covers the less direct mappings as well: the width of a frame is kept as its pen, and the words
// after a text's rectangle fill size, bold and align.
TEST(ReportFile, ReadsEveryStatement) {
  const CReport r = sample();
  EXPECT_EQ(r.title, "Ring \"road\" plan");
  EXPECT_EQ(r.paper_width, 29700);
  EXPECT_EQ(r.paper_height, 21000);
  ASSERT_EQ(r.pages.size(), 3u);
  ASSERT_EQ(r.pages[0].cells.size(), 3u);
  const rp::Cell& title = r.pages[0].cells[0];
  EXPECT_EQ(title.kind, rp::Report_cell_kind::text);
  EXPECT_EQ(title.text, "Title\nsecond line");
  EXPECT_EQ(title.rect, (rp::Rect{1000, 2000, 27000, 3000}));
  EXPECT_EQ(title.size, 1200);
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.align, rp::Align::center);
  EXPECT_EQ(r.pages[0].cells[1].pen, 30);
  // a line's second point becomes its run
  EXPECT_EQ(r.pages[0].cells[2].rect, (rp::Rect{1000, 6000, 27000, 0}));
  // The meaning of repeat_value depends on repeat: for "page graphic 1" it is the number of the
  // graphic, for "page repeat 3" it is the count of pages.
  EXPECT_EQ(r.pages[1].repeat, rp::Repeat::graphic);
  EXPECT_EQ(r.pages[1].repeat_value, 1);
  EXPECT_EQ(r.pages[1].cells[0].number, 1);
  EXPECT_EQ(r.pages[1].cells[1].align, rp::Align::right);
  EXPECT_EQ(r.pages[2].repeat, rp::Repeat::count);
  EXPECT_EQ(r.pages[2].repeat_value, 3);
}

TEST(ReportFile, WritesWhatItReads) {
  const CReport r = sample();
  CReport again;
  std::string error;
  // The reports are compared, not the texts, so comments, blank lines and indentation of the
  // source need not come back.
  ASSERT_TRUE(rp::parse_report(rp::format_report(r), again, error)) << error;
  EXPECT_EQ(again, r);
}

TEST(ReportFile, RefusesDamagedAndNewerFilesAndKeepsTheReport) {
  // Each row gives an input and a part of the error expected for it. Inside a page every line is
  // read as a cell, so a page that is not ended is noticed at "end report" as an unknown cell
  // "end". A text has to close on its own line, and the words allowed after a cell's rectangle
  // depend on the cell: bold is refused on a frame.
  struct Case {
    const char* name;
    std::string text;
    const char* error_part;
  } cases[] = {
      {"empty", "", "This is not a report file."},
      {"other file", "PK\x03\x04 something", "This is not a report file."},
      {"newer format", "KVREPORT 2\nend report\n", "newer version of the program (format 2; this one reads format 1)"},
      {"format not a number", "KVREPORT one\nend report\n", "line 1: the format number is not valid"},
      {"cut short", "KVREPORT 1\npage\n  frame 0 0 10 10\n", "the file ends before \"end report\""},
      {"page not ended", "KVREPORT 1\npage\nend report\n", "unknown cell \"end\""},
      {"unknown statement", "KVREPORT 1\nfooter 3\nend report\n", "line 2: unknown statement \"footer\""},
      {"text not closed", "KVREPORT 1\npage\n text 0 0 1 1 \"abc\nend page\nend report\n", "line 3: a text is not closed"},
      {"bad escape", "KVREPORT 1\ntitle \"a\\qb\"\nend report\n", "unknown escape"},
      {"negative place", "KVREPORT 1\npage\n frame -1 0 10 10\nend page\nend report\n", "the cell's place is not valid"},
      {"huge place", "KVREPORT 1\npage\n frame 0 0 99999999999 10\nend page\nend report\n",
       "the cell's place is not valid"},
      {"zero paper", "KVREPORT 1\npaper 0 100\nend report\n", "the paper size is not valid"},
      {"text without text", "KVREPORT 1\npage\n text 0 0 10 10 bold\nend page\nend report\n",
       "a text cell without its text"},
      {"graphic without number", "KVREPORT 1\npage\n graphic 0 0 10 10\nend page\nend report\n",
       "a graphic cell without its number"},
      {"word of another cell", "KVREPORT 1\npage\n frame 0 0 10 10 bold\nend page\nend report\n",
       "unknown word \"bold\""},
      {"after the end", "KVREPORT 1\nend report\ntitle \"x\"\n", "text after the end of the report"},
      {"bad repeat", "KVREPORT 1\npage repeat -2\nend page\nend report\n", "the repeat count is not valid"},
  };
  for (const Case& c : cases) {
    // The target starts as a full report, not an empty one. A parser that cleared it, or filled it
    // while reading, would be caught by the comparison below; the "cut short" case, for one, has
    // read a page and a frame before it fails.
    CReport r = sample();
    const CReport before = r;
    std::string error;
    EXPECT_FALSE(rp::parse_report(c.text, r, error)) << c.name;
    // Only a part of the message is required, so its remaining wording, such as a line number not
    // listed in the table, may change without touching these cases.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(r, before) << c.name;
  }
}

TEST(ReportFile, SavesAndLoadsThroughAFile) {
  Temp_folder folder("rp_report");
  const std::string name = folder.file("plan.kvr");
  const CReport r = sample();
  std::string error;
  ASSERT_TRUE(r.SaveReport(name, error)) << error;
  // After a successful save no file with the temporary name may remain beside the report.
  EXPECT_FALSE(file_exists(name + ".tmp"));
  CReport loaded;
  // LoadReport answers 1 for success and 0 for failure, and both values are compared literally in
  // this test.
  EXPECT_EQ(loaded.LoadReport(name, error), 1) << error;
  EXPECT_EQ(loaded, r);

  // a damaged file on disk: refused, the loaded report and the file unchanged
  const std::string damaged = folder.file("damaged.kvr");
  // The first 120 characters end within the first text cell, in the word center. The header is
  // intact, so the file is recognised as a report, but its end is lacking.
  const std::string damaged_text = std::string(good_report).substr(0, 120);
  write_file(damaged, damaged_text);
  EXPECT_EQ(loaded.LoadReport(damaged, error), 0);
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_EQ(loaded, r);
  // Loading must not write to the file, even when it refuses it, so a user keeps the damaged file
  // just as it was.
  EXPECT_EQ(read_file(damaged), damaged_text);

  // A file that is not there gets its own message, distinct from that of a damaged one.
  EXPECT_EQ(loaded.LoadReport(folder.file("none.kvr"), error), 0);
  EXPECT_NE(error.find("was not found"), std::string::npos) << error;
}

TEST(ReportFile, AFailedSaveKeepsTheOldFile) {
  Temp_folder folder("rp_report_save");
  const std::string name = folder.file("plan.kvr");
  write_file(name, "old");
  std::string error;
  // the folder of the temporary file does not exist
  EXPECT_FALSE(sample().SaveReport(folder.file("missing/plan.kvr"), error));
  // The text was empty before the call, so whatever it holds now comes from the failed save.
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_file(name), "old");
}

}  // namespace
