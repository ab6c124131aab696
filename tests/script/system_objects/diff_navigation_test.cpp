/*
 * Runs next_difference_line and previous_difference_line over one table of line kinds, where 0 is
 * an equal line and other kinds differ. Both give the first line of a neighbouring block, or the
 * current line when there is none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "script/system_objects/diff_navigation.h"

namespace {

struct Step {
  const char* what;
  std::vector<std::int32_t> kinds;
  int current;
  int next;
  int previous;
};

}  // namespace

TEST(Diff_navigation, StepsGoToTheNeighbouringBlocksOrStayOnTheCurrentLine) {
  const Step steps[] = {
      {"from an equal line both ways", {0, 1, 1, 0, 0, 2, 0}, 3, 5, 1},
      {"from inside a block past its ends", {0, 1, 1, 0, 2, 2, 0, 1}, 5, 7, 1},
      {"kinds 3 and 4 are one block", {0, 3, 4, 0, 1}, 1, 4, 1},
      {"the last block has nothing below it", {0, 1, 0, 2, 2}, 4, 4, 1},
      {"a block starting the text has nothing above it", {1, 1, 0, 2}, 1, 3, 1},
      {"the first block at line 0 is reached from below", {1, 1, 0, 0, 2}, 3, 4, 0},
      {"differing kinds in a row make one previous run", {0, 1, 2, 0, 0}, 4, 4, 1},
      {"no difference at all", {0, 0, 0}, 1, 1, 1},
      {"a line past the text", {0, 1, 0}, 9, 9, 1},
      {"not paired", {0, 1, 0}, -1, 1, -1},
      {"an empty text", {}, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(next_difference_line(s.kinds, s.current), s.next);
    EXPECT_EQ(previous_difference_line(s.kinds, s.current), s.previous);
  }
}
