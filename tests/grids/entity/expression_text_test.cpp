#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "grids/entity/expression_text.h"

namespace {

TEST(Expression_text, ListCellTextsCutIntoTheirParts) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> type;
    const char* value;
    const char* collection;
    const char* select_action;
    const char* main_column;
    std::optional<std::int32_t> context;
    const char* new_data;
  };
  const Case cases[] = {
      // no marker: the whole text is the value
      {"self.Name", {}, "self.Name", "", "", "", {}, ""},
      {"  self.Name", {}, "self.Name", "", "", "", {}, ""},
      {"", {}, "", "", "", "", {}, ""},
      // a keyword before the marker draws the value
      {"COL| self.Color", 1, " self.Color", "", "", "", {}, ""},
      {"PAT|self.Hatch", 8, "self.Hatch", "", "", "", {}, ""},
      {"WINLINE |self.Pen", 12, "self.Pen", "", "", "", {}, ""},
      {"SLF|x", 20, "x", "", "", "", {}, ""},
      // another word before the marker sets no drawing, the value still follows it
      {"Fancy|self.Name", {}, "self.Name", "", "", "", {}, ""},
      // a word not followed by the marker belongs to the value
      {"COL + 1", {}, "COL + 1", "", "", "", {}, ""},
      // the parts, trimmed where they name something
      {"self.Calendar:Road.Calendars:Mark(Choice): Name : 7 xyz: NewCalendar(UserInput)", {}, "self.Calendar",
       "Road.Calendars", "Mark(Choice)", "Name", 7, "NewCalendar(UserInput)"},
      // the sixth part keeps its separators
      {"v:c:s:m:4:a: b: c", {}, "v", "c", "s", "m", 4, "a: b: c"},
      // a separator inside a string is text
      {"self.Name & \":\":c", {}, "self.Name & \":\"", "c", "", "", {}, ""},
      // empty parts leave their settings unset
      {"v: : :Name", {}, "v", "", "", "Name", {}, ""},
      {"v: : :  :", {}, "v", "", "", "", {}, ""},
      // a marker after the value is no marker
      {"self.X |", {}, "self.X |", "", "", "", {}, ""},
      {"v:c:s:m:abc", {}, "v", "c", "s", "m", 0, ""},
  };
  for (const Case& c : cases) {
    const List_expression_text p = parse_list_expression_text(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.presentation_type, c.type);
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.collection, c.collection);
    EXPECT_EQ(p.select_action, c.select_action);
    EXPECT_EQ(p.main_column, c.main_column);
    EXPECT_EQ(p.combo_context, c.context);
    EXPECT_EQ(p.new_data_action, c.new_data);
  }
}

TEST(Expression_text, TreeCellTextsAndWhatTheirEditsRun) {
  struct Case {
    const char* text;
    const char* value;
    const char* second;
    const char* third;
    const char* full;
  };
  const Case cases[] = {
      {"self.Name", "self.Name", "", "", "self.Name = UserInput"},
      // the keyword is taken off and changes nothing
      {"TXT|self.Name", "self.Name", "", "", "self.Name = UserInput"},
      {"self.Name:self.Touch()", "self.Name", "self.Touch()", "", "self.Name = UserInput:self.Touch()"},
      {"self.Name:a = 1:b = 2:c = 3", "self.Name", "a = 1", "b = 2:c = 3", "self.Name = UserInput:a = 1:b = 2:c = 3"},
      // a line end also ends the second part
      {"self.Name:a = 1\nb = 2", "self.Name", "a = 1", "b = 2", "self.Name = UserInput:a = 1:b = 2"},
      // a value that takes UserInput itself stays as written
      {"self.SetName(UserInput)", "self.SetName(UserInput)", "", "", "self.SetName(UserInput)"},
      {"\"a:b\":x", "\"a:b\"", "x", "", "\"a:b\" = UserInput:x"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const Tree_expression_text p = parse_tree_expression_text(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.second, c.second);
    EXPECT_EQ(p.third, c.third);
    EXPECT_EQ(p.full(), c.full);
  }
  // leading blanks stay with the value of a tree text
  EXPECT_EQ(parse_tree_expression_text("  self.Name").value, "  self.Name");
}

TEST(Expression_text, BrokenTextsStillGiveTheirParts) {
  // an unterminated string ends at the line; a NUL ends the text
  EXPECT_EQ(parse_list_expression_text("\"open:c").value, "\"open:c");
  EXPECT_EQ(parse_list_expression_text("\"open\n:c").collection, "c");
  EXPECT_EQ(parse_list_expression_text(std::string("v:c\0:s", 6)).select_action, "");
  EXPECT_EQ(parse_list_expression_text(": : : : : : :").value, "");
  EXPECT_EQ(parse_list_expression_text(": : : : : : :").new_data_action, ": :");
  EXPECT_EQ(value_expression_of("COL|self.Color:Road.Colours"), "self.Color");
}

}  // namespace

// A value expression put into a text keeps the text's drawing keyword and
// its other parts as they were written.
TEST(Expression_text, AValueExpressionReplacedKeepsTheKeywordAndTheOtherParts) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"self.Unit", "self.Rate", "self.Rate"},
      {"COL| self.Color", "self.Shade", "COL| self.Shade"},
      {"self.Account:self.Project.CostAccounts:Beep():Name", "self.Other", "self.Other:self.Project.CostAccounts:Beep():Name"},
      {"self.Note & \":\":x", "self.Code", "self.Code:x"},
      {"", "self.Name", "self.Name"},
  };
  for (const auto& [text, value, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(with_value_expression(text, value), expected);
    const List_expression_text before = parse_list_expression_text(text);
    const List_expression_text after = parse_list_expression_text(with_value_expression(text, value));
    EXPECT_EQ(after.presentation_type, before.presentation_type);
    EXPECT_EQ(after.collection, before.collection);
    EXPECT_EQ(after.select_action, before.select_action);
    EXPECT_EQ(after.main_column, before.main_column);
  }
}
