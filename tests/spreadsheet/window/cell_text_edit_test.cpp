// The text model of the in-place editor: caret keys, selection, typing and
// deletion over UTF-8, and what counts as the user's change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/window/cell_text_edit.h"

namespace {

struct Step {
  enum Kind { key, shift_key, chr } kind;
  std::uint32_t code;
};

TEST(Cell_text_edit, StepsOverTheText) {
  struct Case {
    const char* name;
    const char* start;
    bool select_all;
    std::vector<Step> steps;
    const char* text;
    std::size_t caret;
    bool changed;
  } cases[] = {
      {"typing replaces the whole selected text", "Site", true, {{Step::chr, 'X'}}, "X", 1, true},
      {"caret keys alone change nothing",
       "Site",
       false,
       {{Step::key, edit_key::home}, {Step::key, edit_key::right}},
       "Site",
       1,
       false},
      {"backspace at the start does nothing",
       "ab",
       false,
       {{Step::key, edit_key::home}, {Step::chr, edit_key::back}},
       "ab",
       0,
       false},
      {"delete takes the character after the caret",
       "abc",
       false,
       {{Step::key, edit_key::home}, {Step::key, edit_key::del}},
       "bc",
       0,
       true},
      {"shift extends, typing replaces the extent",
       "abcd",
       false,
       {{Step::key, edit_key::home},
        {Step::shift_key, edit_key::right},
        {Step::shift_key, edit_key::right},
        {Step::chr, 'Z'}},
       "Zcd",
       1,
       true},
      {"a two-byte character is stepped over whole",
       "a\xC3\xA9z",
       false,
       {{Step::key, edit_key::left}, {Step::key, edit_key::left}, {Step::chr, edit_key::back}},
       "\xC3\xA9z",
       0,
       true},
      {"typed code points become UTF-8",
       "",
       false,
       {{Step::chr, 0xE9}, {Step::chr, 0x20AC}},
       "\xC3\xA9\xE2\x82\xAC",
       5,
       true},
      {"control characters are not taken",
       "a",
       false,
       {{Step::chr, edit_key::enter}, {Step::chr, 0x7F}},
       "a",
       1,
       false},
      {"left ends a selection at its start", "abc", true, {{Step::key, edit_key::left}}, "abc", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cell_text_edit e;
    e.load(c.start, c.start, c.select_all, false);
    for (const Step& s : c.steps) {
      if (s.kind == Step::chr)
        e.on_char(s.code);
      else
        e.on_key(s.code, s.kind == Step::shift_key, false);
    }
    EXPECT_EQ(e.text(), c.text);
    EXPECT_EQ(e.caret(), c.caret);
    EXPECT_EQ(e.in_user_input(), c.changed);
  }
}

TEST(Cell_text_edit, ATypedStartIsAChangeAndReloadGoesBackToTheSource) {
  Cell_text_edit e;
  e.load("old", "a", false, true);
  EXPECT_TRUE(e.in_user_input());
  EXPECT_EQ(e.text(), "a");
  e.on_char('b');
  e.reload();
  EXPECT_EQ(e.text(), "old");
  EXPECT_FALSE(e.in_user_input());
  EXPECT_EQ(e.caret(), 3u);
}

}  // namespace
