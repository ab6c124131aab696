// The window-free rules of the data-bound edit box and static text: the
// statement a commit runs, the editor's key rules, the styles a definition
// gives and the static's font, text and colour.
#include <gtest/gtest.h>

#include "controls/edit/text_control_rules.h"

namespace {

// The target comes first, then the default action, then the value. A target that names UserInput
// outside a string runs as it is, otherwise the assignment is appended; so the third row keeps its
// Trim call and ignores Other(). The action runs unchanged, and three empty texts give an empty
// statement.
TEST(EditBoxCommit, TheStatementComesFromTheTargetTheDefaultActionOrTheValue) {
  struct Case {
    const char* target;
    const char* action;
    const char* value;
    const char* statement;
  } cases[] = {
      {"Amount", "", "self.Amount", "Amount = UserInput"},
      {"self.SetName(userinput)", "", "self.Name", "self.SetName(userinput)"},
      {"self.Note = Trim(USERINPUT)", "Other()", "", "self.Note = Trim(USERINPUT)"},
      // a UserInput inside a string is no use of it
      {"self.Note = \"UserInput\"", "", "", "self.Note = \"UserInput\" = UserInput"},
      {"", "self.Rename()", "self.Name", "self.Rename()"},
      {"", "", "self.Name", "self.Name = UserInput"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(edit_box_rules::commit_statement(c.target, c.action, c.value), c.statement);
  }
}

// The text control names UserInput in any letter case, as Basic does; a
// target already taking it gets no second assignment.
TEST(EditTextCommit, UserInputIsAppendedOnlyWhenTheStatementDoesNotNameIt) {
  // The second text serves only when the first is empty. The assignment is appended as =UserInput
  // without blanks, unlike the edit box's rule, so the two results are not interchangeable.
  struct Case {
    const char* first;
    const char* second;
    const char* statement;
  } cases[] = {
      {"self.Description", "", "self.Description=UserInput"},
      {"self.Description = UserInput", "self.Other", "self.Description = UserInput"},
      {"self.Description = userinput", "", "self.Description = userinput"},
      {"self.SetText(USERINPUT)", "", "self.SetText(USERINPUT)"},
      // only the text of a string literal
      {"self.Note = \"UserInput\"", "", "self.Note = \"UserInput\"=UserInput"},
      {"", "self.Source", "self.Source=UserInput"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(edit_text_rules::commit_statement(c.first, c.second), c.statement);
  }
}

// A text control's font from its three expressions' values: nothing set
// keeps the editor's font; a value of the wrong kind keeps that part.
TEST(EditTextLook, TheFontAndColoursComeFromTheValuesOfTheSetExpressions) {
  EXPECT_FALSE(edit_text_rules::text_font(std::nullopt, std::nullopt, std::nullopt, 96));
  // An empty optional stands for an expression that is not set, which differs from a set one whose
  // value is of the wrong kind: that still gives a font, with the default for its part.
  const auto text = [](const char* t) { return std::optional<variant>(variant(vq_string(t))); };
  const auto number = [](long n) { return std::optional<variant>(variant::from_long(n)); };

  std::optional<edit_text_rules::Text_font> f = edit_text_rules::text_font(text("Arial"), std::nullopt, std::nullopt, 96);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->face, "Arial");
  EXPECT_EQ(f->height, 15);
  EXPECT_FALSE(f->bold);

  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels, negative because GDI then takes it
  // as the character height. 1 | 4 | 8 turns on bold, underline and strike-out and leaves italic
  // off.
  f = edit_text_rules::text_font(std::nullopt, number(12), number(1 | 4 | 8), 96);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->face, "Courier New CE");
  EXPECT_EQ(f->height, -16);
  EXPECT_TRUE(f->bold && f->underline && f->strike_out);
  EXPECT_FALSE(f->italic);
  // 10 * 120 / 72 is 16.67, so cutting off instead of rounding would give -16.
  EXPECT_EQ(edit_text_rules::text_font(std::nullopt, number(10), std::nullopt, 120)->height, -17);  // 16.67 rounded
  EXPECT_EQ(edit_text_rules::text_font(std::nullopt, text("12"), std::nullopt, 96)->height, 15) << "a text is no size";
  // Zero, negative and huge sizes are refused like a text and leave the default height of 15.
  EXPECT_EQ(edit_text_rules::text_font(std::nullopt, number(0), std::nullopt, 96)->height, 15);
  EXPECT_EQ(edit_text_rules::text_font(std::nullopt, number(-8), std::nullopt, 96)->height, 15);
  EXPECT_EQ(edit_text_rules::text_font(std::nullopt, number(100000), std::nullopt, 96)->height, 15);
  EXPECT_EQ(edit_text_rules::text_font(number(5), std::nullopt, std::nullopt, 96)->face, "Courier New CE")
      << "a number is no face";
  EXPECT_EQ(edit_text_rules::text_font(text(""), std::nullopt, std::nullopt, 96)->face, "Courier New CE");
  // GDI's LOGFONT has room for 32 characters with the closing null, so 40 cannot fit.
  EXPECT_EQ(edit_text_rules::text_font(text(std::string(40, 'x').c_str()), std::nullopt, std::nullopt, 96)->face,
            "Courier New CE")
      << "longer than a face name can be";
  EXPECT_FALSE(edit_text_rules::text_font(std::nullopt, std::nullopt, text("bold"), 96)->bold);

  // Colours run from 0 to 0xFFFFFF. Black is 0 and still a set colour, which is why the result is
  // an optional; -1 and 0x1000000 lie just outside.
  EXPECT_EQ(edit_text_rules::colour_value(variant::from_long(0x00FF00)), 0x00FF00u);
  EXPECT_EQ(edit_text_rules::colour_value(variant::from_long(0)), 0u);
  EXPECT_FALSE(edit_text_rules::colour_value(variant::from_long(-1)));
  EXPECT_FALSE(edit_text_rules::colour_value(variant::from_long(0x1000000)));
  EXPECT_FALSE(edit_text_rules::colour_value(variant(vq_string("red"))));
  EXPECT_FALSE(edit_text_rules::colour_value(variant()));
}

TEST(EditBoxKeys, TheEditorAsksForTheRightOnlyForKeysThatChangeText) {
  for (unsigned key : {0x21u, 0x24u, 0x25u, 0x28u, 0x09u, 0x0Du, 0x10u, 0x14u})
    EXPECT_TRUE(edit_box_rules::key_needs_no_edit_right(key, false, false)) << key;
  EXPECT_TRUE(edit_box_rules::key_needs_no_edit_right('C', true, false));
  EXPECT_TRUE(edit_box_rules::key_needs_no_edit_right(0x2D, false, true));
  for (unsigned key : {unsigned('A'), unsigned('1'), 0x2Eu, 0x08u, 0x2Du})
    EXPECT_FALSE(edit_box_rules::key_needs_no_edit_right(key, false, false)) << key;
  EXPECT_FALSE(edit_box_rules::key_needs_no_edit_right('V', true, false));

  // read-only: navigation and 33-47 pass, letters, digits, blanks and control codes do not
  for (unsigned code : {33u, 37u, 40u, 47u}) EXPECT_FALSE(edit_box_rules::ignored_when_read_only(code)) << code;
  // 32 and 48 sit just outside the range 33 to 47, so both of its ends are checked.
  for (unsigned code : {8u, 32u, 48u, 65u, 97u}) EXPECT_TRUE(edit_box_rules::ignored_when_read_only(code)) << code;
}

TEST(EditBoxLayout, LinesGrowthAndTheDefinitionsStyles) {
  // Several lines need more than twice the font height: 20 is not enough for a font of 10, 21 is.
  // A font height of 0 counts as one line.
  EXPECT_FALSE(edit_box_rules::is_multi_line(20, 10));
  EXPECT_TRUE(edit_box_rules::is_multi_line(21, 10));
  EXPECT_FALSE(edit_box_rules::is_multi_line(50, 0));
  EXPECT_EQ(edit_box_rules::editor_width(100, 50), 100);
  EXPECT_EQ(edit_box_rules::editor_width(100, 90), 110);
  // a dialog font 11 pixels high: 21 pixels is one line, 22 several
  EXPECT_EQ(edit_box_rules::box_window_style(0x10000, 21, 11), 0x10080u);
  // Here exactly twice the font height, 22 for 11, already gives the several-line style, unlike
  // is_multi_line above.
  EXPECT_EQ(edit_box_rules::box_window_style(0x10000, 22, -11), 0x10000u | 0x2010C4u);
  EXPECT_EQ(edit_box_rules::box_window_style(0, 1, 0), 0x80u);
  EXPECT_EQ(edit_box_rules::box_alignment_bits(0x18), 0x10u);
  EXPECT_EQ(edit_box_rules::box_alignment_bits(0x8), 0x20u);
  EXPECT_EQ(edit_box_rules::box_alignment_bits(0x4), 0u);
  // 0x18 contains the bit 0x8, so the field is compared whole; a test of 0x8 alone would take
  // right for centred.
  EXPECT_EQ(static_rules::style_code(0x18), static_rules::right);
  EXPECT_EQ(static_rules::style_code(0x8), static_rules::centred);
  EXPECT_EQ(static_rules::style_code(0), static_rules::left);
  // Only the message after the statement's position is for the user; a text without such a prefix
  // passes unchanged.
  EXPECT_EQ(edit_box_rules::user_message("<statement> 1:7: the value is not a date"), "the value is not a date");
  EXPECT_EQ(edit_box_rules::user_message("no evaluator"), "no evaluator");
}

TEST(StaticFont, EachAttributeComesFromItsSensorElseTheRecordElseTheDefault) {
  static_rules::Font_sources none;
  const static_rules::Font_choice plain = static_rules::choose_font(none);
  EXPECT_FALSE(plain.bold || plain.italic || plain.underline || plain.strike_out);
  EXPECT_EQ(plain.size, 8);
  EXPECT_EQ(plain.face, "Arial");
  EXPECT_EQ(plain.weight(), 400);

  static_rules::Font_record record{3, 0x0000FF, 10, ""};
  static_rules::Font_sources from_record;
  from_record.record = &record;
  const static_rules::Font_choice r = static_rules::choose_font(from_record);
  EXPECT_TRUE(r.bold);
  EXPECT_TRUE(r.italic);
  EXPECT_FALSE(r.underline);
  EXPECT_EQ(r.weight(), 800);
  EXPECT_EQ(r.size, 10);
  EXPECT_EQ(r.face, "");  // the record's face, also when empty

  static_rules::Font_sources mixed = from_record;
  // A sensor that holds false still counts as set and beats the record's bold; italic has no
  // sensor value here and stays with the record.
  mixed.bold = variant(false);
  mixed.underline = variant(1);
  // A text is converted to a number here, so "14" gives size 14, while the text control's font
  // refuses one.
  mixed.size = variant("14");
  mixed.face = variant("Courier New");
  const static_rules::Font_choice m = static_rules::choose_font(mixed);
  EXPECT_FALSE(m.bold);
  EXPECT_TRUE(m.italic);
  EXPECT_TRUE(m.underline);
  EXPECT_EQ(m.size, 14);
  EXPECT_EQ(m.face, "Courier New");

  EXPECT_EQ(static_rules::text_colour(std::nullopt, &record), 0x0000FFu);
  EXPECT_EQ(static_rules::text_colour(std::nullopt, nullptr), 0u);
  EXPECT_EQ(static_rules::text_colour(variant("255"), &record), 255u);
  // A value that cannot become a colour gives 0 and does not fall back to the record's 0x0000FF.
  EXPECT_EQ(static_rules::text_colour(variant(vq_date()), &record), 0u);
}

TEST(StaticFont, APreviewDescribesTheFont) {
  EXPECT_EQ(static_rules::font_preview_text("Arial", 12, true, false), "FontFace: Arial\nHeight: 12, Bold");
  EXPECT_EQ(static_rules::font_preview_text("Tahoma", 9, true, true), "FontFace: Tahoma\nHeight: 9, Bold & Italic");
  EXPECT_EQ(static_rules::font_preview_text("Tahoma", 9, false, true), "FontFace: Tahoma\nHeight: 9, Italic");
  // Normal stands only where neither style is set; an empty face and a height of 0 are printed as
  // they are.
  EXPECT_EQ(static_rules::font_preview_text("", 0, false, false), "FontFace: \nHeight: 0, Normal");
}

}  // namespace
