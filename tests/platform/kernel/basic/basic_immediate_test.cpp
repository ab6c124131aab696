// Immediate command lines: which lines are commands, what they run, how
// often, what they undo or redo, and the output written below them.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/basic/basic_immediate.h"

namespace {

// The first character decides whether a line is a command, so a space before ? makes it none. A !
// turns on debug, and @ takes the digits after it as the count, or 1 if there are none. With ?,
// leading ^ or # marks are counted as undo or redo but stay in the statement; after ! alone, ^ is
// not counted.
TEST(ImmediateLine, TheLinesStartSaysWhatRunsAndHowOften) {
  struct Case {
    const char* line;
    bool command, debug;
    // Nine digits at most are used and the rest are skipped, so 12345678901 gives 123456789 and
    // the statement still starts at x.
    int count;
    const char* statement;
    int undo, redo;
  } const cases[] = {
      {"?1+1", true, false, 1, "1+1", 0, 0},
      {"!?x", true, true, 1, "x", 0, 0},
      {"@3 Count = Count + 1", true, false, 3, " Count = Count + 1", 0, 0},
      {"@Go()", true, false, 1, "Go()", 0, 0},
      {"?@0x", true, false, 0, "x", 0, 0},
      {"@12345678901x", true, false, 123456789, "x", 0, 0},
      {"?^^", true, false, 1, "^^", 2, 0},
      {"?###", true, false, 1, "###", 0, 3},
      {"!^", true, true, 1, "^", 0, 0},
      {" ?1", false, false, 1, "", 0, 0},
      {"Dim x", false, false, 1, "", 0, 0},
      {"", false, false, 1, "", 0, 0},
  };
  for (const Case& c : cases) {
    const Immediate_line l = parse_immediate_line(c.line);
    EXPECT_EQ(l.command, c.command) << c.line;
    EXPECT_EQ(l.debug, c.debug) << c.line;
    EXPECT_EQ(l.count, c.count) << c.line;
    EXPECT_EQ(l.statement, c.statement) << c.line;
    EXPECT_EQ(l.undo, c.undo) << c.line;
    EXPECT_EQ(l.redo, c.redo) << c.line;
  }
}

TEST(ImmediateLine, TheOutputNamesTheTimesOnlyAboveFifteenMilliseconds) {
  // The total is the last tick less the first, the commit time the last less the middle one. With
  // 100, 110, 120 the total of 20 is shown and the commit time of 10 is not.
  EXPECT_EQ(immediate_output({"2", 100, 100, 115}), "\n>2");
  EXPECT_EQ(immediate_output({"2", 100, 110, 120}), "\n>2\n" + std::string(24, ' ') + "time: 20ms");
  EXPECT_EQ(immediate_output({"", 100, 100, 140}),
            "\n>\n" + std::string(24, ' ') + "time: 40ms commit time: 40ms");
  // the tick count wrapping round between start and end
  EXPECT_EQ(immediate_output({"x", 0xFFFFFFF0u, 0xFFFFFFF0u, 4}), "\n>x\n" + std::string(24, ' ') + "time: 20ms commit time: 20ms");
}

}  // namespace
