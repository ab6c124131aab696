/*
 * Each case walks a text with next_word_lexeme and compares every returned code, and the offset
 * reached, with a listed sequence that ends in -1. Word_cursor drives the same kind of scanner
 * through set_text and next, and must give the stops of the case that takes blanks as names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/word_scanner.h"

namespace {

struct Stop {
  int code;
  int end;  // offset of the position after the call
};

struct Scan_case {
  const char* name;
  const char* text;
  bool blanks_as_names;
  std::vector<Stop> stops;
};

class WordScanner : public ::testing::TestWithParam<Scan_case> {};

TEST_P(WordScanner, StopsAfterEachWordAndLexeme) {
  const Scan_case& c = GetParam();
  Word_scanner scanner;
  scanner.position = c.text;
  std::vector<std::pair<int, long>> got;
  // One call more than the expected stops is allowed, so a scanner that misses its -1 gives a
  // longer list and fails instead of looping on.
  for (std::size_t i = 0; i < c.stops.size() + 1 && got.size() < 50; ++i) {
    int code = next_word_lexeme(scanner, c.blanks_as_names);
    got.emplace_back(code, scanner.position - c.text);
    if (code == -1) break;
  }
  std::vector<std::pair<int, long>> expected;
  for (Stop s : c.stops) expected.emplace_back(s.code, s.end);
  EXPECT_EQ(got, expected);
}

// A word's stop carries the code of what follows it: "a.b" gives 171 at offset 1 and again at 2,
// after the dot. A word at the end returns -1 at once, while the number 3.5 gets its own 102
// before the -1 at the same offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordScanner,
    ::testing::Values(Scan_case{"WordsAroundABlank", "abc def", false, {{888, 3}, {888, 4}, {-1, 7}}},
                      Scan_case{"BlanksAsNames", "abc def", true, {{50, 3}, {888, 4}, {-1, 7}}},
                      Scan_case{"ADotFollowsAName", "a.b", false, {{171, 1}, {171, 2}, {-1, 3}}},
                      Scan_case{"AKeywordIsAWord", "If x", false, {{888, 2}, {888, 3}, {-1, 4}}},
                      Scan_case{"Empty", "", false, {{-1, 0}}},
                      Scan_case{"DigitsJoinTheWord", "x12 = 3.5", false,
                                {{888, 3}, {888, 4}, {140, 5}, {888, 6}, {102, 9}, {-1, 9}}},
                      Scan_case{"QuotesStartNoLexeme", "\"ab cd\"", false, {{888, 3}, {888, 4}, {-1, 7}}},
                      Scan_case{"InvalidUtf8IsPartOfAWord", "\xff\xfe" "ab(", false, {{162, 4}, {162, 5}, {-1, 5}}},
                      Scan_case{"LineEnd", "a\nb", false, {{800, 1}, {800, 2}, {-1, 3}}}),
    [](const ::testing::TestParamInfo<Scan_case>& info) { return std::string(info.param.name); });

TEST(WordCursor, RecordsTheEndsOfEachCall) {
  Word_scanner scanner;
  Word_cursor cursor(scanner);
  const char* text = "abc def";
  cursor.set_text(text);
  EXPECT_EQ(cursor.next(), 50);
  EXPECT_EQ(cursor.end() - text, 3);
  EXPECT_EQ(cursor.next(), 888);
  EXPECT_EQ(cursor.end() - text, 4);
  EXPECT_EQ(cursor.next(), -1);
  EXPECT_EQ(cursor.end() - text, 7);
}

}  // namespace
