/*
 * Compares two texts line by line and checks the status that DeltaDiff gives each line on both
 * sides, 0 for a shared line and 1 for a line that its text has alone. Small cases run from a
 * table; others cover the identical check and a large block with nothing in common.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zoZE010/delta_diff.h"

namespace {

TEST(DeltaDiff, LinesEachTextHasAloneAreMarked) {
  struct Case {
    const char* old_text;
    const char* new_text;
    std::vector<int> old_status, new_status;
  };
  for (const Case& c : {
           // In the last case x y x and y x y share the run y x, which leaves the first x of the
           // old text and the last y of the new one marked.
           Case{"a\nb\nc", "a\nb\nc", {0, 0, 0}, {0, 0, 0}},
           Case{"a\nb\nc", "a\nx\nc", {0, 1, 0}, {0, 1, 0}},
           Case{"a\nc", "a\nb\nc", {0, 0}, {0, 1, 0}},
           Case{"a\nb\nc\n", "b\nc\nd\n", {1, 0, 0}, {0, 0, 1}},
           Case{"a\r\nb", "a\nb", {0, 0}, {0, 0}},  // CR LF and LF lines are the same
           Case{"", "x", {1}, {1}},
           Case{"x\ny\nx", "y\nx\ny", {1, 0, 0}, {0, 0, 1}},
       }) {
    DeltaDiff diff(c.old_text, c.new_text);
    EXPECT_EQ(diff.old_statuses(), c.old_status) << c.old_text << " | " << c.new_text;
    EXPECT_EQ(diff.new_statuses(), c.new_status) << c.old_text << " | " << c.new_text;
    // An index before the first line or past the last gives 0 rather than failing.
    EXPECT_EQ(diff.GetOldLineStatus(-1), 0);
    EXPECT_EQ(diff.GetOldLineStatus(99), 0);
  }
}

TEST(DeltaDiff, ATextWithOneMoreLineIsNotIdentical) {
  // every line of the first text is in the second: the second's extra line still differs
  DeltaDiff diff("a", "a\nb");
  // The old side alone looks unchanged, so identical must take the new side's lines into account
  // too.
  EXPECT_EQ(diff.old_statuses(), (std::vector<int>{0}));
  EXPECT_FALSE(diff.identical());
  EXPECT_TRUE(DeltaDiff("a\nb\n", "a\nb").identical());
}

TEST(DeltaDiff, AHugeChangedMiddleIsMarkedWholeWithinBounds) {
  std::string a = "head\n";
  std::string b = "head\n";
  for (int i = 0; i < 3000; ++i) {
    a += "a" + std::to_string(i) + "\n";
    b += "b" + std::to_string(i) + "\n";
  }
  a += "tail\n";
  b += "tail\n";
  DeltaDiff diff(a, b);
  // Head, 3000 changed lines and tail; the indices checked below are the two shared ends and the
  // first and last line of the changed block.
  ASSERT_EQ(diff.GetOldLineCount(), 3002);
  EXPECT_EQ(diff.GetOldLineStatus(0), 0);
  EXPECT_EQ(diff.GetOldLineStatus(1), 1);
  EXPECT_EQ(diff.GetOldLineStatus(3000), 1);
  EXPECT_EQ(diff.GetOldLineStatus(3001), 0);
}

}  // namespace
