/*
 * Lays out two texts side by side and checks the result row by row. Each case gives both inputs,
 * the texts expected after filler lines are put in, and a kind for each row, so that shared lines
 * end up opposite each other. The results belong to the caller and go back through the tool's own
 * delete function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zoZE010/string_merge_tool.h"

namespace {

constexpr int S = Show_diff_result::same, D = Show_diff_result::differs, F = Show_diff_result::filler;

TEST(String_merge_tool, SharedLinesFaceEachOtherAndTheShorterSideOfABlockGetsFillers) {
  struct Case {
    const char* name;
    const char* left;
    const char* right;
    const char* shown_left;
    const char* shown_right;
    std::vector<int> left_kinds, right_kinds;
  };
  // With a, c against a, b1, b2, c the left side gets two empty fillers and reads a, empty, empty,
  // c. An empty text still counts as one line: against a, b it gives one differing row and then
  // one filler.
  const std::vector<Case> cases = {
      {"equal", "a\nb", "a\nb", "a\nb", "a\nb", {S, S}, {S, S}},
      {"a line changed", "a\nb\nc", "a\nB\nc", "a\nb\nc", "a\nB\nc", {S, D, S}, {S, D, S}},
      {"lines added on the right", "a\nc", "a\nb1\nb2\nc", "a\n\n\nc", "a\nb1\nb2\nc", {S, F, F, S}, {S, D, D, S}},
      {"a line removed on the right", "a\nb\nc", "a\nc", "a\nb\nc", "a\n\nc", {S, D, S}, {S, F, S}},
      {"two changed against one", "x\ny\nz", "q\nz", "x\ny\nz", "q\n\nz", {D, D, S}, {D, F, S}},
      {"the right empty", "a\nb", "", "a\nb", "\n", {D, D}, {D, F}},
      {"CR LF read as LF, a last line end kept", "a\r\nb\r\n", "a\nb", "a\nb\n", "a\nb", {S, S}, {S, S}},
      {"more at the end", "a", "a\nb", "a\n", "a\nb", {S, F}, {S, D}},
  };
  string_merge_tool tool;
  for (const Case& c : cases) {
    // The deleter hands the result back to the tool even when a failed ASSERT leaves the loop
    // early.
    std::unique_ptr<Show_diff_result, void (*)(Show_diff_result*)> result(
        tool.prepare_versions_for_show_diff(c.left, c.right), &string_merge_tool::delete_delta_diff);
    ASSERT_NE(result, nullptr) << c.name;
    EXPECT_EQ(result->left, c.shown_left) << c.name;
    EXPECT_EQ(result->right, c.shown_right) << c.name;
    EXPECT_EQ(result->left_kinds, c.left_kinds) << c.name;
    EXPECT_EQ(result->right_kinds, c.right_kinds) << c.name;
    // both laid-out texts have as many lines as an editor shows them (an
    // empty last line counts)
    const auto rows = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    // Line ends are counted, not lines, so the totals can be compared only if both texts end with
    // one or neither does. In the CR LF case the left has two and the right one, though both have
    // two rows.
    if (std::string_view(c.left).ends_with('\n') == std::string_view(c.right).ends_with('\n')) {
      EXPECT_EQ(rows(result->left), rows(result->right)) << c.name;
    }
    // the comparison is of the texts as given
    EXPECT_EQ(result->diff.identical(), std::string(c.name) == "equal" || std::string(c.name).rfind("CR", 0) == 0)
        << c.name;
  }
  // Counts the calls made; deleting the results does not lower it.
  EXPECT_EQ(tool.prepared(), static_cast<int>(cases.size()));
}

}  // namespace
