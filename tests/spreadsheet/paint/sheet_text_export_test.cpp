// Tab-separated export of the sample's activities: the columns written, the
// exact bytes of header and rows, group rows, and a row filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/paint/sheet_text_export.h"
#include "support/sample_fixtures.h"
#include "support/tab_text.h"

namespace {

// A hidden numbering column, a hidden text column and a colour column
// around the name and the duration.
constexpr const char* export_value =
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

using tab_text::cells_of;
using tab_text::lines_of;

// Registers the preset under "t" and collects its data before each test, so that run only has to
// export. Tests that need other columns add a preset of their own and build a separate contract on
// the same root.
struct Export : sample_test::Road_resolver {
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns only from that function. The wrapper stops this
    // one as well, before it uses members that were not set up.
    ASSERT_NO_FATAL_FAILURE(Road_resolver::SetUp());
    add("t", export_value);
    Presentation_resolver r = resolver();
    ASSERT_NE(r.get_data_set(), nullptr);
    r.get_data_set()->collect_data();
  }
  // An empty filter, the default, lets every row through. The exporter is made anew for each call
  // and reads the store then, so a property changed after SetUp appears in the text.
  std::string run(const Sheet_text_exporter::Row_filter& rows = {}) {
    Sheet_text_exporter exporter(*contract.get(), library, *store, evaluator);
    return exporter.export_text(rows);
  }
};

TEST_F(Export, HeaderAndRowsInIndexOrderWithTheWrittenColumnsOnly) {
  const std::string text = run();
  const std::vector<std::string> lines = lines_of(text);
  // Stops the test before lines[0] to lines[2] are read from a text that is too short.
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
    // Each written cell ends with a tab, the last one too, yet a line splits into three cells and
    // not four.
    ASSERT_EQ(cells.size(), 3u) << lines[k];
    EXPECT_EQ(cells[0], std::to_string(k));  // numbered from 1 on every row
    if (cells[1].rfind("Section ", 0) == 0) break;
    sum += std::stod(cells[2]);
  }
  // If no second group was found, k has run to the end and the sum might cover rows that are not
  // all known to belong to the first group.
  ASSERT_LT(k, lines.size()) << "a second group";
  group = std::stod(cells_of(lines[1])[2]);
  EXPECT_DOUBLE_EQ(group, sum);
  // one line per row of the data set, and the header
  EXPECT_EQ(static_cast<long>(lines.size()), contract->data_set->get_active_set().count() + 1);
}

TEST_F(Export, AFilterTakesItsRowsNumberedFromOne) {
  const std::string text = run([](const kernel::Tree_data_item& t) {
    // Rows without an item are refused before the name is read. rfind with position 0 matches only
    // at the start of the name.
    return t.item && t.item->get_property_str("Name").rfind("Asphalt", 0) == 0;
  });
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 7u);  // the header and one paving per section
  // Numbers count the rows written, not their places in the full table: the sixth match is 6,
  // although activities and group rows in between were left out.
  EXPECT_EQ(lines[1], "1\tAsphalt paving, section 1\t3\t");
  EXPECT_EQ(lines[6], "6\tAsphalt paving, section 6\t3\t");
}

TEST_F(Export, TabsAndLineBreaksInsideAValueBecomeSpaces) {
  kernel::qItem* a = store->GetQItem("A11");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->get_property_str("Name"), "Site clearing, section 1");
  // Each of the three characters turns into one space: the tab gives one between the words, and
  // the carriage return with the line feed gives two before the 1. A tab kept as it is would split
  // the name into two cells.
  store->set_property(*a, "Name", kernel::Property_value(std::string("Site\tclearing\r\n1")));
  const std::vector<std::string> lines = lines_of(run());
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[2], "2\tSite clearing  1\t3\t");
}

// A group's earliest start is a date: its row carries it as the table shows
// it, the text of its earliest activity's start, not the date's serial.
TEST_F(Export, AGroupsEarliestStartIsWrittenAsADate) {
  // The accumulators are numbered from 0 in the order of their lines: sum "Duration" is 0 and min
  // "Start" is 1, hence "=acc 1" in the group row's expression.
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
  // This contract has its own data set, which SetUp did not fill, so it is collected here before
  // the exporter runs.
  r.get_data_set()->collect_data();
  const std::vector<std::string> lines =
      lines_of(Sheet_text_exporter(*starts.get(), library, *store, evaluator).export_text());
  ASSERT_GT(lines.size(), 3u);
  const std::vector<std::string> group = cells_of(lines[1]);
  ASSERT_EQ(group.size(), 2u);
  ASSERT_EQ(group[0].rfind("Section ", 0), 0u) << lines[1];
  // the group's activities up to the next group: the earliest start's text
  double earliest = 0;
  // While this is empty no activity has been seen, so the 0 in earliest is never compared with a
  // real date.
  std::string earliest_text;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    const std::vector<std::string> cells = cells_of(lines[k]);
    ASSERT_EQ(cells.size(), 2u) << lines[k];
    if (cells[0].rfind("Section ", 0) == 0) break;
    vq_date d;
    ASSERT_TRUE(vq_date::Parse(vq_string(cells[1]), d)) << cells[1];
    // The dates are compared as serial numbers, because the order of their texts need not be the
    // order of the days.
    const double days = vq_date_to_serial(d);
    if (earliest_text.empty() || days < earliest) {
      earliest = days;
      earliest_text = cells[1];
    }
  }
  // A first group without activities would leave nothing to compare the group's text with.
  ASSERT_FALSE(earliest_text.empty());
  EXPECT_EQ(group[1], earliest_text);
}

TEST_F(Export, NothingWithoutAColumnsPreset) {
  Contract_ptr unknown(new Presentation_contract);
  unknown->presentation_name = "no such presentation";
  unknown->root = contract->root;
  // The result is wholly empty, without even a header line.
  EXPECT_EQ(Sheet_text_exporter(*unknown.get(), library, *store, evaluator).export_text(), "");
}

// A histogram presentation goes to the histograms' writer with its kind and
// the export's date format; an unknown kind, or no writer, exports nothing.
TEST_F(Export, AHistogramPresentationIsWrittenByTheHistogramWriterWithItsKind) {
  // The writer is set through a static function and so outlives the exporters. It also captures
  // local variables by reference, so it has to be removed however the test is left.
  struct Writer_reset {
    ~Writer_reset() { Sheet_text_exporter::set_histogram_writer({}); }
  } reset;
  std::vector<int> modes;
  std::string format;
  Sheet_text_exporter::set_histogram_writer([&](Presentation_contract& c, kernel::Presentation_library&,
                                                kernel::qStore&, kernel::iRow_evaluator&, int mode,
                                                const std::string& date_format) {
    modes.push_back(mode);
    format = date_format;
    return "histogram of " + c.presentation_name + "\n";
  });
  // 1, 2, 4 and 8 are the known kinds. 3 is not taken as 1 and 2 together, and like 0 it exports
  // nothing.
  for (const char* kind : {"1", "2", "4", "8", "3", "0"}) {
    const std::string name = std::string("h") + kind;
    add(name, std::string(export_value) + "settings\nsetting 43 \"" + kind + "\"\n");
    Contract_ptr histogram(new Presentation_contract);
    histogram->presentation_name = name;
    histogram->root = contract->root;
    const std::string text = Sheet_text_exporter(*histogram.get(), library, *store, evaluator).export_text();
    const bool known = std::string_view("1248").find(kind[0]) != std::string_view::npos;
    EXPECT_EQ(text, known ? "histogram of " + name + "\n" : "") << "kind " << kind;
  }
  // The writer ran once for each known kind, in the order of the loop, and was not called for 3 or
  // 0.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 4, 8}));
  EXPECT_EQ(format, vq_date::GetCurrentFormat().c_str()) << "no user configuration folder is known here";

  Sheet_text_exporter::set_histogram_writer({});
  Contract_ptr histogram(new Presentation_contract);
  // The preset "h1" from the loop is still registered and its kind is known, so only the absent
  // writer can make the text empty.
  histogram->presentation_name = "h1";
  histogram->root = contract->root;
  EXPECT_EQ(Sheet_text_exporter(*histogram.get(), library, *store, evaluator).export_text(), "");
}

TEST(Export_date_format, TheUserConfigurationsExchangeDefaultsGiveItElseTheCurrentFormat) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavra_export_date_format";
  std::filesystem::create_directories(folder);
  const std::string current = vq_date::GetCurrentFormat().c_str();
  // Besides plain values the cases cover section and key names in another case, spaces and quotes
  // around the value, an empty value, the key in a different section and a key behind a comment
  // sign.
  const struct {
    const char* file;  // null: no file
    std::string expected;
  } cases[] = {
      {nullptr, current},
      {"[ExchangeDefaults]\nDateFormat=yyyy-MM-dd\n", "yyyy-MM-dd"},
      {"[exchangedefaults]\r\n  dateformat = \"dd.MM.yyyy\" \r\n", "dd.MM.yyyy"},
      {"[ExchangeDefaults]\nDateFormat=\n", current},
      {"[Other]\nDateFormat=yyyy\n[ExchangeDefaults]\nTimeFormat=HH\n", current},
      {"; a comment\n[ExchangeDefaults]\n;DateFormat=yy\nDateFormat=MM/dd/yyyy\n", "MM/dd/yyyy"},
  };
  for (const auto& c : cases) {
    // Takes away the file of the case before, or one left by an interrupted run, so that a case
    // without a file really has none.
    std::filesystem::remove(folder / "KAVRAUserConfig.ini");
    if (c.file) {
      // Binary mode writes the line ends exactly as given, so the case with \r\n and those with \n
      // stay different on Windows. The stream closes at the end of this block, before the file is
      // read.
      std::ofstream out(folder / "KAVRAUserConfig.ini", std::ios::binary);
      out << c.file;
    }
    EXPECT_EQ(Sheet_text_exporter::export_date_format(folder.string() + "/"), c.expected) << (c.file ? c.file : "none");
  }
  {
    // 120 characters are written and the first 100 come back: a value that is too long is cut, not
    // refused.
    std::ofstream out(folder / "KAVRAUserConfig.ini", std::ios::binary);
    out << "[ExchangeDefaults]\nDateFormat=" << std::string(120, 'd') << "\n";
  }
  EXPECT_EQ(Sheet_text_exporter::export_date_format(folder.string() + "/"), std::string(100, 'd'))
      << "at most 100 characters are read";
  EXPECT_EQ(Sheet_text_exporter::export_date_format(""), current);
  std::filesystem::remove_all(folder);
}

}  // namespace
