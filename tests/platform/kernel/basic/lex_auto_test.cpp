/*
 * Checks the Basic lexer by its numeric token codes, its cursor positions and the text it hands
 * back. The codes helper drives a fresh lexer over one string until the end code and collects what
 * it returns, so most cases are a string beside its expected codes. The remaining tests step a
 * lexer by hand, because line, position and text accessors describe the latest lexem and must be
 * read before the next call.
 */
#include "platform/kernel/basic/lex_auto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> codes(const char* text, bool keep_blanks = false) {
  Lex_auto lx;
  lx.set_source(text);
  std::vector<int> out;
  for (int c = lx.lexem_ex(keep_blanks); c != lex::end_of_text; c = lx.lexem_ex(keep_blanks)) {
    out.push_back(c);
    // Keeps a lexer that never reports the end from hanging the run: it stops at 101 codes and the
    // comparison then fails.
    if (out.size() > 100) break;
  }
  return out;
}

struct lex_case {
  const char* text;
  std::vector<int> expected;
};

TEST(LexAuto, TokenCodes) {
  const lex_case cases[] = {
      {"abc _x1 a$", {50, 50, 50}},
      {"&H1F &hff& 12 1.5 .5 2E3 1e-2", {100, 100, 101, 102, 102, 102, 102}},
      {"#2024-03-01# 12.5@", {105, 106}},
      {"= <> < > <= >=", {140, 141, 142, 143, 144, 145}},
      {"+ - * / \\ ^", {150, 151, 152, 153, 159, 178}},
      {"( ) . , ! &", {162, 163, 171, 170, 180, 173}},
      {"Activity::Method", {50, 181, 1016}},
      {"a\nb:c", {50, 800, 50, 801, 50}},
      {"x ' note\ny", {50, 997, 800, 50}},
      {"x Rem note", {50, 997}},
      {"\"a\"\"b\" \"open\nx", {999, 998, 800, 50}},
      {"Property End Sub Function Event Method", {1008, 1009, 1010, 1011, 1012, 1016}},
      {"Private Declare Static Public Dim", {1017, 1018, 1019, 1020, 1021}},
      {"Begin Var Exit", {1080, 1081, 2021}},
      {"Not Or Xor Mod Eqv And Imp Is", {2051, 2052, 2053, 2055, 2056, 2057, 2058, 2059}},
      {"end SUB eNd", {1009, 1010, 1009}},
      {"? $", {0, 0}},
      {"# 1", {0, 101}},
  };
  for (const auto& c : cases) EXPECT_EQ(codes(c.text), c.expected) << c.text;
}

TEST(LexAuto, BlanksOnlyWhenAskedCommentsAlways) {
  EXPECT_EQ(codes("a  b 'c", true), (std::vector<int>{50, 888, 50, 888, 997}));
  EXPECT_EQ(codes("a  b 'c", false), (std::vector<int>{50, 50, 997}));
  // Carriage returns are skipped entirely.
  EXPECT_EQ(codes("a\r\nb", true), (std::vector<int>{50, 800, 50}));
}

TEST(LexAuto, EndOfTextStaysEnd) {
  Lex_auto lx;
  lx.set_source("x");
  EXPECT_EQ(lx.lexem(), 50);
  EXPECT_EQ(lx.lexem(), -1);
  EXPECT_EQ(lx.lexem(), -1);
  Lex_auto none;
  none.set_source(nullptr);
  EXPECT_EQ(none.lexem(), -1);
}

TEST(LexAuto, LinesAndPositions) {
  const char* text = "a\n  b\nc";
  Lex_auto lx;
  lx.set_source(text);
  lx.lexem();
  EXPECT_EQ(lx.lexem(), 800);
  EXPECT_EQ(lx.line_count(), 1);
  // The line starts right after the break, at offset 2, with its two blanks still ahead; the token
  // b itself starts at offset 4.
  EXPECT_EQ(lx.line_start(), text + 2);
  EXPECT_EQ(lx.lexem(), 50);
  EXPECT_STREQ(lx.lexem_string(), "b");
  EXPECT_EQ(lx.token_start(), text + 4);
}

TEST(LexAuto, UnterminatedStringStopsAtTheBreak) {
  const char* text = "\"abc\nd";
  Lex_auto lx;
  lx.set_source(text);
  EXPECT_EQ(lx.lexem(), 998);
  // Offset 4 is the break itself. It is not consumed with the string, so the next call still
  // returns 800 and the line is counted.
  EXPECT_EQ(lx.position(), text + 4);
  EXPECT_EQ(lx.lexem(), 800);
}

TEST(LexAuto, StringContent) {
  Lex_auto lx;
  lx.set_source("\"say \"\"hi\"\"\"");
  ASSERT_EQ(lx.lexem(), 999);
  EXPECT_STREQ(lx.lexem_string(), "\"say \"\"hi\"\"\"");
  // With argument 0 the outer quotes go and each doubled quote becomes one.
  EXPECT_STREQ(lx.lexem_string(0), "say \"hi\"");
}

TEST(LexAuto, LongTokenIsCutToTheBuffer) {
  std::string text(10000, 'x');
  Lex_auto lx;
  lx.set_source(text.c_str());
  EXPECT_EQ(lx.lexem(), 50);
  EXPECT_EQ(std::string(lx.lexem_string()).size(), Lex_auto::token_buffer_size - 1);
  // Only the copied text is cut; token() still spans all 10000 characters.
  EXPECT_EQ(lx.token().size(), text.size());
  std::string quoted = "\"" + std::string(9000, 'q') + "\"";
  lx.set_source(quoted.c_str());
  EXPECT_EQ(lx.lexem(), 999);
  EXPECT_EQ(std::string(lx.lexem_string(0)).size(), Lex_auto::token_buffer_size - 1);
}

}  // namespace
