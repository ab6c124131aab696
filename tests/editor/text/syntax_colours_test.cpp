/*
 * Checks how one row of Basic text is cut into coloured runs, and which rows get a symbol line
 * above them. runs_of copies each run's start, length and colour into a Span, so whole results can
 * be compared at once. Runs follow one another without gaps, and a blank after a token belongs to
 * that token's run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/syntax_colours.h"

namespace {

struct Span {
  int start, length;
  Edit_colour colour;
  bool operator==(const Span&) const = default;
};

std::vector<Span> runs_of(const std::string& text, bool colouring = true) {
  // Parenthesis depth is passed in by reference; each call here starts a fresh row at 0.
  int depth = 0;
  std::vector<Span> runs;
  for (const Colour_run& r : colour_runs(text.data(), static_cast<int>(text.size()), 0, depth, colouring))
    runs.push_back({r.start, r.length, r.colour});
  return runs;
}

TEST(SyntaxColours, RowsAreCutIntoRunsOfOneColour) {
  // "If " is 3 long with its blank, "x " begins at 3 and "Then" at 5.
  EXPECT_EQ(runs_of("If x Then"), (std::vector<Span>{{0, 3, edit_colour_keyword}, {3, 2, 0}, {5, 4, edit_colour_keyword}}));
  EXPECT_EQ(runs_of("s = \"a b\" ' note"),
            (std::vector<Span>{{0, 2, 0}, {2, 2, edit_colour_operator}, {4, 6, edit_colour_string}, {10, 6, edit_colour_comment}}));
  EXPECT_EQ(runs_of("x = 12"), (std::vector<Span>{{0, 2, 0}, {2, 2, edit_colour_operator}, {4, 2, edit_colour_number}}));
}

TEST(SyntaxColours, AKeywordAfterAMemberDotKeepsTheRunColour) {
  EXPECT_EQ(runs_of("a.End"), (std::vector<Span>{{0, 5, 0}}));
}

TEST(SyntaxColours, NestedParenthesesTakeTheirDepthColour) {
  auto runs = runs_of("f((x))");
  ASSERT_EQ(runs.size(), 6u);
  // Runs 1 and 5 are the outer pair, 2 and 4 the inner one; each closing parenthesis matches its
  // opener's colour.
  EXPECT_EQ(runs[1].colour, 0x000000u);
  EXPECT_EQ(runs[2].colour, 0xFF0000u);
  EXPECT_EQ(runs[4].colour, 0xFF0000u);
  EXPECT_EQ(runs[5].colour, 0x000000u);
}

TEST(SyntaxColours, BadBytesAndColouringOff) {
  EXPECT_EQ(runs_of("If x", false), (std::vector<Span>{{0, 4, 0}}));
  // The explicit length keeps the zero byte and the "If" after it; the runs must still reach
  // offset 4.
  std::string with_nul("x\0If", 4);
  auto runs = runs_of(with_nul);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().start + runs.back().length, 4);
  EXPECT_FALSE(runs_of("\xff\xfe\x80 x").empty());
  EXPECT_TRUE(runs_of("").empty());
}

}  // namespace

TEST(SyntaxColours, SymbolLinesStandAboveProcedureHeaders) {
  struct Case {
    const char* row;
    bool line;
  };
  // A header counts only at the start of the row: "End Sub: Sub B" gets no line despite its second
  // statement.
  for (Case c : {Case{"Sub Main()", true}, Case{"Private Function F(x)", true}, Case{"End Sub", false},
                 Case{"  Exit Function", false}, Case{"Property Get Name", true}, Case{"x = 1", false},
                 Case{"' Sub in a comment", false}, Case{"Method Road::Length()", true}, Case{"", false},
                 Case{"End Sub: Sub B", false}}) {
    const std::string row = c.row;
    EXPECT_EQ(row_has_symbol_line(row.data(), static_cast<int>(row.size())), c.line) << c.row;
  }
}
