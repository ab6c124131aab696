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

// The caret placed by a point: the boundary nearest the point's x, with
// edges 10 pixels a character from x = 100 (an "é" is one character of two
// bytes).
TEST(Cell_text_edit, APointPutsTheCaretAtTheNearestCharacterBoundary) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t x;
    std::size_t offset;
  } cases[] = {
      {"left of the text", "Road", 40, 0},
      {"on the text's start", "Road", 100, 0},
      {"the near half of a character", "Road", 113, 1},
      {"the far half of a character", "Road", 117, 2},
      {"a tie goes to the later boundary", "Road", 115, 2},
      {"inside the last character", "Road", 136, 4},
      {"past the end", "Road", 300, 4},
      {"after a two-byte character", "Méta", 117, 3},
      {"before a two-byte character", "Méta", 112, 1},
      {"an empty text", "", 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // one edge a character, not a byte
    const std::string text = c.text;
    std::vector<std::int32_t> edges{100};
    for (std::size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
        edges.push_back(edges.back() + 10);
    EXPECT_EQ(caret_offset_at(c.text, edges, c.x), c.offset);
    Cell_text_edit e;
    e.load(c.text, c.text, false, false);
    e.place_caret(caret_offset_at(c.text, edges, c.x));
    EXPECT_EQ(e.caret(), c.offset);
    EXPECT_FALSE(e.has_selection());
    // a letter typed lands there
    e.on_char('Z');
    EXPECT_EQ(e.text(), std::string(c.text).insert(c.offset, "Z"));
  }
}

// An offset inside a character's bytes goes back to the character's start.
TEST(Cell_text_edit, ThePlacedCaretKeepsToCharacterBoundaries) {
  Cell_text_edit e;
  e.load("aé", "aé", true, false);
  e.place_caret(2);
  EXPECT_EQ(e.caret(), 1u);
  EXPECT_FALSE(e.has_selection());
  e.place_caret(40);
  EXPECT_EQ(e.caret(), 3u);
}

// A selection made to a boundary keeps its anchor, goes back to a
// character's start inside its bytes, and is replaced by a typed letter.
TEST(Cell_text_edit, ASelectionToABoundaryKeepsItsAnchor) {
  Cell_text_edit e;
  e.load("aébc", "aébc", false, false);
  e.place_caret(1);
  e.select_to(3);
  EXPECT_EQ(e.anchor(), 1u);
  EXPECT_EQ(e.caret(), 3u);
  e.select_to(2);  // inside the two bytes of the "é"
  EXPECT_EQ(e.caret(), 1u);
  EXPECT_FALSE(e.has_selection());
  e.select_to(40);
  EXPECT_EQ(e.caret(), 5u);
  e.select_to(0);  // back before the anchor
  EXPECT_EQ(e.anchor(), 1u);
  e.on_char('Z');
  EXPECT_EQ(e.text(), "Zébc");
  EXPECT_EQ(e.caret(), 1u);
}

}  // namespace
