// Tab-separated export of the sample's activities: the columns written, the
// exact bytes of header and rows, group rows, and a row filter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/paint/sheet_text_export.h"
#include "support/sample_fixtures.h"

namespace {

// A hidden numbering column, a hidden text column and a colour column
// around the name and the duration.
constexpr const char* kExport =
    "columns\n"
    "column NUMBERING \"No\" 500\n"
    "hidden\n"
    "column TREE \"Name\" 4000\n"
    "expr 0 1 \"=group\"\n"
    "expr 1 1 \"self.Name\"\n"
    "column TEXT \"Code\" 1000\n"
    "expr 1 1 \"self.Code\"\n"
    "hidden\n"
    "column COLOR \"Colour\" 500\n"
    "expr 1 1 \"self.Code\"\n"
    "column TEXT \"Duration\" 1500\n"
    "expr 0 1 \"=acc 0\"\n"
    "expr 1 1 \"self.Duration\"\n"
    "collect Activity Activities\n"
    "group \"self.Location.Name\"\n"
    "sum \"Duration\"\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "the text ends with a line feed";
  return out;
}

std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1)
    out.push_back(line.substr(from, at - from));
  EXPECT_EQ(from, line.size()) << "every cell is followed by a tab: " << line;
  return out;
}

struct Export : sample_test::Road_resolver {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Road_resolver::SetUp());
    add("t", kExport);
    Presentation_resolver r = resolver();
    ASSERT_NE(r.get_data_set(), nullptr);
    r.get_data_set()->collect_data();
  }
  std::string run(const Sheet_text_exporter::Row_filter& rows = {}) {
    Sheet_text_exporter exporter(*contract.get(), library, *store, evaluator);
    return exporter.export_text(rows);
  }
};

TEST_F(Export, HeaderAndRowsInIndexOrderWithTheWrittenColumnsOnly) {
  const std::string text = run();
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 5u);
  // the hidden numbering column stays, the hidden text and the colour column go
  EXPECT_EQ(lines[0], "No\tName\tDuration\t");
  // the first group, its activities, then the next group
  EXPECT_EQ(lines[1].substr(0, 12), "1\tSection 1\t");
  EXPECT_EQ(lines[2], "2\tSite clearing, section 1\t3\t");
  // a group's duration is the sum over its activities
  double sum = 0, group = 0;
  std::size_t k = 2;
  for (; k < lines.size(); ++k) {
    const std::vector<std::string> cells = cells_of(lines[k]);
    ASSERT_EQ(cells.size(), 3u) << lines[k];
    EXPECT_EQ(cells[0], std::to_string(k));  // numbered from 1 on every row
    if (cells[1].rfind("Section ", 0) == 0) break;
    sum += std::stod(cells[2]);
  }
  ASSERT_LT(k, lines.size()) << "a second group";
  group = std::stod(cells_of(lines[1])[2]);
  EXPECT_DOUBLE_EQ(group, sum);
  // one line per row of the data set, and the header
  EXPECT_EQ(static_cast<long>(lines.size()), contract->data_set->get_active_set().count() + 1);
}

TEST_F(Export, AFilterTakesItsRowsNumberedFromOne) {
  const std::string text = run([](const kernel::Tree_data_item& t) {
    return t.item && t.item->get_property_str("Name").rfind("Asphalt", 0) == 0;
  });
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 7u);  // the header and one paving per section
  EXPECT_EQ(lines[1], "1\tAsphalt paving, section 1\t3\t");
  EXPECT_EQ(lines[6], "6\tAsphalt paving, section 6\t3\t");
}

TEST_F(Export, TabsAndLineBreaksInsideAValueBecomeSpaces) {
  kernel::qItem* a = store->GetQItem("A11");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->get_property_str("Name"), "Site clearing, section 1");
  store->set_property(*a, "Name", kernel::Property_value(std::string("Site\tclearing\r\n1")));
  const std::vector<std::string> lines = lines_of(run());
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[2], "2\tSite clearing  1\t3\t");
}

// A group's earliest start is a date: its row carries it as the table shows
// it, the text of its earliest activity's start, not the date's serial.
TEST_F(Export, AGroupsEarliestStartIsWrittenAsADate) {
  add("s",
      "columns\n"
      "column TREE \"Name\" 4000\n"
      "expr 0 1 \"=group\"\n"
      "expr 1 1 \"self.Name\"\n"
      "column TEXT \"Start\" 2000\n"
      "expr 0 1 \"=acc 1\"\n"
      "expr 1 1 \"self.Start\"\n"
      "collect Activity Activities\n"
      "group \"self.Location.Name\"\n"
      "sum \"Duration\"\n"
      "min \"Start\"\n");
  Contract_ptr starts(new Presentation_contract);
  starts->presentation_name = "s";
  starts->root = contract->root;
  Presentation_resolver r(*starts.get(), library, *store, evaluator);
  ASSERT_NE(r.get_data_set(), nullptr);
  r.get_data_set()->collect_data();
  const std::vector<std::string> lines =
      lines_of(Sheet_text_exporter(*starts.get(), library, *store, evaluator).export_text());
  ASSERT_GT(lines.size(), 3u);
  const std::vector<std::string> group = cells_of(lines[1]);
  ASSERT_EQ(group.size(), 2u);
  ASSERT_EQ(group[0].rfind("Section ", 0), 0u) << lines[1];
  // the group's activities up to the next group: the earliest start's text
  double earliest = 0;
  std::string earliest_text;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::vector<std::string> cells = cells_of(lines[k]);
    ASSERT_EQ(cells.size(), 2u) << lines[k];
    if (cells[0].rfind("Section ", 0) == 0) break;
    vq_date d;
    ASSERT_TRUE(vq_date::Parse(vq_string(cells[1]), d)) << cells[1];
    const double days = vq_date_to_serial(d);
    if (earliest_text.empty() || days < earliest) {
      earliest = days;
      earliest_text = cells[1];
    }
  }
  ASSERT_FALSE(earliest_text.empty());
  EXPECT_EQ(group[1], earliest_text);
}

TEST_F(Export, NothingWithoutAColumnsPresetAndHistogramsAreNotExportedHere) {
  Contract_ptr unknown(new Presentation_contract);
  unknown->presentation_name = "no such presentation";
  unknown->root = contract->root;
  EXPECT_EQ(Sheet_text_exporter(*unknown.get(), library, *store, evaluator).export_text(), "");
  Contract_ptr histogram(new Presentation_contract);
  add("h", std::string(kExport) + "settings\nsetting 43 \"1\"\n");
  histogram->presentation_name = "h";
  histogram->root = contract->root;
  Sheet_text_exporter exporter(*histogram.get(), library, *store, evaluator);
  EXPECT_EQ(exporter.export_text(), "");
}

}  // namespace
