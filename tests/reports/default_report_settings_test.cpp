/*
 * Checks how settings, fetched one at a time through a reader callback, choose between the text
 * and the graphic paper and fill in the text paper's character widths and fonts. The same two
 * papers go through four runs, each starting from what the run before left, so the order of the
 * runs matters.
 */
#include "reports/default_report_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The settings item's answers; what it has no value for reads as empty.
Report_setting_reader reader(std::map<std::string, std::string> values) {
  // The map is moved into the lambda because the reader is used after this function has returned.
  return [values = std::move(values)](std::string_view expression) {
    // The prefix is cut off by its length and not compared; substr throws if the expression is
    // shorter than that.
    const std::string name(expression.substr(std::string_view("settings.DefaultReportSettings.").size()));
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
  };
}

TEST(DefaultReportSettings, TextModeChoosesThePaperAndOnlyThenReadsTheCharacterSettings) {
  rp::CCrtPaper text(300, 300, 10);
  rp::CWmfPaper graphic;
  rp::CCustomPaper* active = nullptr;
  const std::map<std::string, std::string> all{
      {"CPI20", "14"}, {"CPI17", "17"},     {"CPI12", "24"},           {"CPI10", "29"},
      {"CPI6", "49"},  {"CPI5", "59"},      {"Bold", "1"},             {"Italic", "0"},
      {"Underline", "1"}, {"Strikeout", "0"}, {"PreviewFont", "Lucida Console"},
      {"PrinterFont", ""}, {"GraphFontToPrint", "3"}};

  auto graphic_mode = all;
  graphic_mode["TextMode"] = "0";
  apply_default_report_settings(reader(graphic_mode), text, graphic, active);
  EXPECT_EQ(active, &graphic);
  // The settings hold 29 for this width, so 30 shows that they were not applied.
  EXPECT_EQ(text.GetTextConversion().char_width(10), 30);  // untouched
  EXPECT_EQ(text.GetTextConversion().preview().name, "Courier New");

  auto text_mode = all;
  text_mode["TextMode"] = "1";
  apply_default_report_settings(reader(text_mode), text, graphic, active);
  EXPECT_EQ(active, &text);
  // A reference, so the checks after the later runs see what those runs changed.
  const rp::CTextConversion& c = text.GetTextConversion();
  // The widths run from CPI20 down to CPI5, not in the map's alphabetical order.
  EXPECT_EQ(c.char_widths(), (std::array<int, 6>{14, 17, 24, 29, 49, 59}));
  EXPECT_TRUE(c.preview().bold);
  EXPECT_TRUE(c.preview().underline);
  EXPECT_FALSE(c.preview().italic);
  EXPECT_EQ(c.preview().name, "Lucida Console");
  EXPECT_EQ(c.printer().name, "Courier New");  // an empty name keeps the font
  EXPECT_EQ(c.graph_font_to_print(), 3);

  // one width missing: the widths stay as they were, the rest is read
  auto one_missing = text_mode;
  one_missing.erase("CPI6");
  one_missing["CPI10"] = "40";
  one_missing["Bold"] = "0";
  apply_default_report_settings(reader(one_missing), text, graphic, active);
  // Widths are taken all together or not at all: without CPI6 the new 40 is ignored and 29 stays,
  // while Bold still changes.
  EXPECT_EQ(c.char_width(10), 29);
  EXPECT_FALSE(c.printer().bold);

  // an item without the settings (every expression failing) prints graphics
  apply_default_report_settings(reader({}), text, graphic, active);
  // An empty TextMode counts as off, so the choice moves back from the text paper of the run
  // before.
  EXPECT_EQ(active, &graphic);
}

}  // namespace
