// The text export of the sample's histogram presentations: the exact lines of
// value histograms by week and by location and of a resource histogram, the
// export's date pattern, and the platform's date format kept.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "charts/histogram/histogram_text_export.h"
#include "spreadsheet/paint/sheet_text_export.h"
#include "support/sample_fixtures.h"
#include "support/tab_text.h"

namespace {

using tab_text::lines_of;
using tab_text::pieces_of;

class Histogram_export : public sample_test::Sample_project {
protected:
  std::string run(const char* presentation, int mode, const std::string& date_format = "yyyy-mm-dd") {
    Contract_ptr contract = sample_test::road_contract(*store, presentation);
    return histogram_text(*contract.get(), Histogram_services{&library, store.get(), &evaluator, {}}, mode,
                          date_format);
  }
  void add(const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(library.add_stored(name, text, error)) << error;
  }
  kernel::Property_path_evaluator evaluator;
};

// Nine weeks from Monday 2024-03-04; a line is labelled with the day its
// week ends on; the working days of all activities add up over the weeks.
TEST_F(Histogram_export, WorkingDaysByWeekGiveALinePerWeekWithItsValue) {
  const std::vector<std::string> l = lines_of(run("Working days by week", 1));
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "Date\tWorking days\t");
  EXPECT_EQ(l[1], "2024-03-11\t" +
                      std::string(
                          vq_number(3 + 5.0 * 88 / 153 + 3.0 * 88 / 105).GetFormattedNumber(vq_string("0.0")).c_str()) +
                      "\t");
  EXPECT_EQ(pieces_of(l[9]).front(), "2024-05-06");
  double total = 0;
  for (std::size_t i = 1; i < l.size(); ++i) {
    const std::vector<std::string> c = pieces_of(l[i]);
    ASSERT_EQ(c.size(), 3u) << l[i];
    EXPECT_EQ(c[2], "") << "every cell is followed by a tab";
    total += std::stod(c[1]);
  }
  double days = 0;
  kernel::qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  for (int i = 0; i < activities->GetItemsNo(); ++i) days += activities->GetItemAtPos(i)->get_property_num("Duration");
  EXPECT_NEAR(total, days, 0.05 * 9) << "each week's value is rounded to a tenth";
}

TEST_F(Histogram_export, WorkingDaysByLocationGiveALinePerStretchLabelledWithItsEnd) {
  const std::vector<std::string> l = lines_of(run("Working days by location", 2));
  ASSERT_EQ(l.size(), 37u);  // 3.6 km in 100 m stretches
  EXPECT_EQ(l[0], "Loc\tWorking days\t");
  EXPECT_EQ(l[1], "100\t" + std::string(vq_number(17.0 / 6).GetFormattedNumber(vq_string("0.0")).c_str()) + "\t");
  EXPECT_EQ(pieces_of(l[36]).front(), "3600");
}

// A bar per run of weeks with the same crew count: its first day and count.
TEST_F(Histogram_export, CrewsByWeekGiveABarPerRunOfWeeksWithTheSameCount) {
  const std::vector<std::string> l = lines_of(run("Crews by week", 4));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], "Date\tCrews");
  EXPECT_EQ(l[1], "2024-03-04\t3") << "clearing 1, excavation 1 and clearing 2 in the first week";
  std::string previous_date, previous_count;
  for (std::size_t i = 1; i < l.size(); ++i) {
    const std::vector<std::string> c = pieces_of(l[i]);
    ASSERT_EQ(c.size(), 2u) << l[i];
    EXPECT_LT(previous_date, c[0]) << "bars in time order";
    EXPECT_NE(previous_count, c[1]) << "weeks of one count make one bar";
    previous_date = c[0];
    previous_count = c[1];
  }
}

TEST_F(Histogram_export, ResourcesByLocationGiveTheBarsStartLocations) {
  add("crews by location",
      "columns\ncolumn TREE \"Name\" 4000\nexpr 1 1 \"self.Name\"\ncolumn TEXT \"Crews\" 2000\n"
      "expr 0 14 \"=load 1\"\nexpr 0 43 \"Crews\"\nexpr 0 45 \"0 0xFFFFFF; 1 0x00FF00; 2 0x0000FF; 3 0xFF0000\"\n"
      "settings\nsetting 43 \"8\"\ncollect Activity Activities\nperiods location 600\n");
  const std::vector<std::string> l = lines_of(run("crews by location", 8));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], "Loc\tCrews");
  EXPECT_EQ(pieces_of(l[1]).front(), "0");
  for (std::size_t i = 2; i < l.size(); ++i)
    EXPECT_EQ(std::fmod(std::stod(pieces_of(l[i]).front()), 600), 0) << "a bar starts where a stretch does: " << l[i];
}

// The export's pattern writes the dates; the program's own format, its number
// and its pattern 9, are what they were before.
TEST_F(Histogram_export, DatesFollowTheExportPatternAndTheProgramsFormatStays) {
  vq_date::SetCurrentFormat(1);
  const vq_string before = vq_date::GetFormatString(9);
  EXPECT_EQ(lines_of(run("Working days by week", 1, "dd.mm.yyyy"))[1].substr(0, 11), "11.03.2024\t");
  EXPECT_EQ(lines_of(run("Crews by week", 4, "d mmm yyyy"))[1].substr(0, 11), "4 Mar 2024\t");
  EXPECT_EQ(vq_date::GetFormatNumber(), 1);
  EXPECT_EQ(std::string(vq_date::GetFormatString(9).c_str()), std::string(before.c_str()));
  vq_date::ResetFormats();
}

TEST_F(Histogram_export, NothingForAnotherKindOrWithoutValues) {
  EXPECT_EQ(run("Working days by week", 3), "");
  EXPECT_EQ(run("Working days by week", 0), "");
  // a histogram whose column asks for no accumulator has no periods to write
  add("no values",
      "columns\ncolumn TREE \"Name\" 4000\ncolumn TEXT \"x\" 2000\nexpr 0 43 \"x\"\n"
      "settings\nsetting 43 \"1\"\ncollect Activity Activities\n");
  EXPECT_EQ(run("no values", 1), "");
  EXPECT_EQ(run("no values", 4), "");
}

// Installed, the writer answers the text export of a histogram presentation.
TEST_F(Histogram_export, TheInstalledWriterAnswersTheTextExport) {
  install_histogram_text_export();
  struct Writer_reset {
    ~Writer_reset() { Sheet_text_exporter::set_histogram_writer({}); }
  } reset;
  Contract_ptr contract = sample_test::road_contract(*store, "Crews by week");
  const std::string text = Sheet_text_exporter(*contract.get(), library, *store, evaluator).export_text();
  EXPECT_EQ(text, run("Crews by week", 4, vq_date::GetCurrentFormat().c_str()));
  EXPECT_EQ(lines_of(text).front(), "Date\tCrews");
}

}  // namespace
