#include <gtest/gtest.h>

#include "reports/report_helper.h"
#include "support/temp_folder.h"

namespace {

rp::CReport pages(int n) {
  rp::CReport r;
  std::string error;
  EXPECT_TRUE(rp::parse_report("KVREPORT 1\npage repeat " + std::to_string(n) + "\nend page\nend report\n", r, error));
  return r;
}

class Null_canvas final : public rp::Page_canvas {
public:
  int drawn = 0;
  void text(const rp::Rect&, std::string_view, std::int32_t, bool, rp::Align) override { ++drawn; }
  void frame(const rp::Rect&, std::int32_t) override { ++drawn; }
  void line(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { ++drawn; }
  void ellipse(const rp::Rect&) override { ++drawn; }
};

TEST(ReportHelper, WithoutAPaperHasNoPages) {
  CReportHelper helper;
  EXPECT_EQ(helper.GetPageCount(), 0);
  EXPECT_EQ(helper.GetPageState(0), -1);
  helper.GoToPage(3);
  EXPECT_EQ(helper.GetCurrentPage(), 0);
  Null_canvas canvas;
  EXPECT_EQ(helper.PrintPage(canvas, 0), 0);
  std::string error;
  EXPECT_FALSE(helper.RunReport(error));
  EXPECT_FALSE(error.empty());
}

TEST(ReportHelper, GoesOnlyToAvailablePages) {
  CReportHelper helper;
  helper.AssignReport(pages(5));
  EXPECT_EQ(helper.report_loaded(), 1);
  rp::CWmfPaper paper;
  helper.SetPreviewRangeBounds(1, 3);
  helper.AttachPaper(&paper);
  std::string error;
  ASSERT_TRUE(helper.RunReport(error)) << error;
  EXPECT_EQ(helper.GetPageCount(), 5);
  EXPECT_EQ(helper.GetCurrentPage(), 1);  // the preview range's first page
  struct Case {
    int go_to, current;
  } cases[] = {{2, 2}, {4, 2}, {3, 3}, {-5, 3}, {0, 3}, {1, 1}, {5, 1}};
  for (const Case& c : cases) {
    helper.GoToPage(c.go_to);
    EXPECT_EQ(helper.GetCurrentPage(), c.current) << "go to " << c.go_to;
  }
  // a negative page counts as page 0, available once the range starts there
  helper.SetPreviewRangeBounds(0, -1);
  helper.AttachPaper(&paper);
  helper.GoToPage(-5);
  EXPECT_EQ(helper.GetCurrentPage(), 0);
}

TEST(ReportHelper, AttachingTheSamePaperKeepsTheFlagButPassesTheRange) {
  CReportHelper helper;
  rp::CWmfPaper paper;
  helper.AssignReport(pages(4));
  helper.AttachPaper(&paper);
  EXPECT_TRUE(helper.paper_changed());
  std::string error;
  ASSERT_TRUE(helper.RunReport(error));
  helper.clear_paper_changed();
  helper.SetPreviewRangeBounds(2, -1);
  helper.AttachPaper(&paper);
  EXPECT_FALSE(helper.paper_changed());
  EXPECT_EQ(paper.GetPageState(1), 0);
  EXPECT_EQ(paper.GetPageState(2), 1);
  rp::CWmfPaper other;
  helper.AttachPaper(&other);
  EXPECT_TRUE(helper.paper_changed());
}

TEST(ReportHelper, AFailedLoadKeepsTheReport) {
  Temp_folder folder("report_helper");
  CReportHelper helper;
  helper.AssignReport(pages(2));
  write_file(folder.file("new.kvr"), "KVREPORT 9\nend report\n");
  std::string error;
  EXPECT_EQ(helper.LoadReport(folder.file("new.kvr"), error), 0);
  EXPECT_EQ(helper.report_loaded(), 0);
  EXPECT_EQ(helper.GetReport(), pages(2));
  EXPECT_NE(error.find("newer version"), std::string::npos);
}

}  // namespace

#include <map>

#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"

namespace {

// A German-like user locale by Windows code; `grouping` as the case gives it.
std::map<std::uint32_t, std::string> locale_texts(const std::string& grouping, const std::string& thousands) {
  std::map<std::uint32_t, std::string> t;
  const char* days[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  for (std::uint32_t i = 0; i < 7; ++i) {
    t[0x2A + i] = days[i];
    t[0x31 + i] = std::string(days[i]).substr(0, 2);
  }
  for (std::uint32_t m = 0; m < 12; ++m) {
    t[0x38 + m] = "Monat" + std::to_string(m + 1);
    t[0x44 + m] = "M" + std::to_string(m + 1);
  }
  t[0x28] = "vorm.";
  t[0x29] = "nachm.";
  t[0x0E] = ",";
  t[0x0F] = thousands;
  t[0x10] = grouping;
  t[0x11] = "3";
  t[0x16] = ",";
  t[0x17] = thousands;
  t[0x18] = grouping;
  t[0x19] = "2";
  return t;
}

struct Formats_reset {
  ~Formats_reset() {
    vq_date::ResetFormats();
    vq_number::ResetFormats();
  }
};

TEST(ReportHelper, InstallsTheUsersLocale) {
  struct Case {
    const char* grouping;
    const char* thousands;
    int group;
    char thousands_char;
  } cases[] = {{"3;0", ".", 3, '.'}, {"0", ".", 3, '.'}, {"", ".", 3, '.'}, {"4", "'x", 4, '\''}};
  for (const Case& c : cases) {
    Formats_reset reset;
    const auto texts = locale_texts(c.grouping, c.thousands);
    CReportHelper helper;
    EXPECT_EQ(helper.ApplyUserLocale([&](std::uint32_t code) {
      const auto it = texts.find(code);
      return it == texts.end() ? std::string() : it->second;
    }),
              1);
    EXPECT_STREQ(vq_date::GetDayName(0).c_str(), "Sonntag");
    EXPECT_STREQ(vq_date::GetDayName(1).c_str(), "Montag");
    EXPECT_STREQ(vq_date::GetAbbrevDayName(6).c_str(), "Sa");
    EXPECT_STREQ(vq_date::GetMonthName(11).c_str(), "Monat12");
    EXPECT_STREQ(vq_date::GetAbbrevMonthName(0).c_str(), "M1");
    const vq_number_formats f = vq_number::get_number_formats();
    EXPECT_EQ(f.number.decimal, ',') << c.grouping;
    EXPECT_EQ(f.number.thousands, c.thousands_char) << c.grouping;
    EXPECT_EQ(f.number.grouping, c.group) << c.grouping;
    EXPECT_EQ(f.number.digits, 3);
    EXPECT_EQ(f.currency.grouping, c.group) << c.grouping;
    EXPECT_EQ(f.currency.digits, 2);
  }
}

}  // namespace
