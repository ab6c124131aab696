/*
 * Checks that trimming strips a given set of characters from both ends and returns a view into the
 * caller's text, not a copy.
 */
#include "platform/viz_os/text_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text_trim, DropsTheGivenCharactersAtBothEndsOnly) {
  // Trimming stops at the first character outside the set: with only blank and tab given, the
  // carriage returns in "\r a \r" also shield the blanks behind them.
  struct Case {
    std::string_view text, chars, trimmed;
  } cases[] = {
      {"  a b\t", " \t", "a b"},        {"\t\t", " \t", ""},           {"", " \t", ""},
      {"x", " \t", "x"},                {"\r a \r", " \t", "\r a \r"}, {"\r a \r", " \t\r", "a"},
      {" \n a\n", " \t\r\n", "a"},      {"\t a ", " ", "\t a"},        {" a ", "", " a "},
      {"\v\fkey = 1\f", " \t\n\v\f\r", "key = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "|" + std::string(c.chars));
    EXPECT_EQ(viz_os::trimmed(c.text, c.chars), c.trimmed);
  }
}

TEST(Text_trim, TheResultViewsTheGivenText) {
  const std::string text = " \tname ";
  const std::string_view t = viz_os::trimmed(text);
  EXPECT_EQ(t, "name");
  // Two leading characters are dropped, so the view starts at offset 2 and is valid only as long
  // as text is.
  EXPECT_EQ(t.data(), text.data() + 2);
  static_assert(viz_os::trimmed(" \tx\t ") == "x");
}

}  // namespace
