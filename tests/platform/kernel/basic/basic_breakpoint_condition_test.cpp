/*
 * Checks conditional breakpoints and watches by running a small Basic loop and recording every
 * stop. The fixture loads the module, registers the break handler and puts one breakpoint on the
 * loop body; a test then sets a condition or a watch and calls Sum. The handler notes the line and
 * the value of i, evaluates the watch in the stopped frame and lets the run continue, so the lists
 * are compared once the call has returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_runtime.h"

namespace {

const char* const loop_source = R"(Dim Limit
Limit = 3

Private Function Twice(v)
  Twice = v * 2
End Function

Function Sum(n)
  Dim s
  For i = 1 To n
    s = s + i
  Next
  Sum = s
End Function
)";

struct Stops : Basic_break_handler {
  std::vector<std::string> seen;
  std::string watch;  // evaluated at each stop when set
  std::vector<basic_value> watched;
  debug_command on_break(Basic_runtime& rt, const Basic_frame& frame) override {
    basic_value i;
    for (const auto& [name, value] : Basic_runtime::frame_locals(frame))
      if (name == "i") i = value;
    seen.push_back(std::to_string(frame.line) + "@" + i.to_string());
    if (!watch.empty()) watched.push_back(rt.evaluate_in_frame(watch, frame));
    return debug_command::go;
  }
};

class BreakpointCondition : public ::testing::Test {
protected:
  void SetUp() override {
    rt.load_module("Loop", loop_source);
    rt.set_break_handler(&stops);
    rt.set_breakpoint("Loop", 11);
  }
  basic_value sum(int n) {
    const basic_value args[] = {basic_value::from_int(n)};
    return rt.call("Sum", args);
  }
  Basic_runtime rt;
  Stops stops;
};

TEST_F(BreakpointCondition, StopsOnlyWhereTheConditionHolds) {
  struct Case {
    const char* condition;
    std::vector<std::string> seen;
  } cases[] = {
      {"", {"11@1", "11@2", "11@3", "11@4"}},
      {"i = 3", {"11@3"}},
      {"i Mod 2 = 0", {"11@2", "11@4"}},
      {"i > Limit", {"11@4"}},     // a module variable of the stopped frame
      {"Twice(i) = 4", {"11@2"}},  // a private procedure called from the condition
      {"s >= 3 And n = 4", {"11@3", "11@4"}},
      {"False", {}},
      {"i.Name", {"11@1", "11@2", "11@3", "11@4"}},  // cannot be evaluated: stops
  };
  for (const auto& c : cases) {
    stops.seen.clear();
    // The module was loaded as "Loop"; the lower-case name must find the same breakpoint.
    ASSERT_TRUE(rt.set_breakpoint_condition("loop", 11, c.condition));
    EXPECT_EQ(sum(4), basic_value::from_int(10)) << c.condition;
    EXPECT_EQ(stops.seen, c.seen) << c.condition;
  }
}

TEST_F(BreakpointCondition, ConditionsAreCheckedWhenSet) {
  EXPECT_FALSE(rt.set_breakpoint_condition("Loop", 12, "i = 1"));
  EXPECT_THROW(rt.set_breakpoint_condition("Loop", 11, "i = ("), basic_exeption);
  // The breakpoint keeps its condition when it is switched off and on.
  ASSERT_TRUE(rt.set_breakpoint_condition("Loop", 11, "i = 2"));
  rt.set_breakpoint("Loop", 11, false);
  rt.set_breakpoint("Loop", 11, true);
  (void)sum(3);
  EXPECT_EQ(stops.seen, (std::vector<std::string>{"11@2"}));
  EXPECT_EQ(rt.breakpoints().front().condition, "i = 2");
}

TEST_F(BreakpointCondition, WatchesSeeTheFrameAndOnlyIt) {
  stops.watch = "s & \"/\" & i & \"/\" & Limit";
  (void)sum(2);
  // At the first stop s has no value yet and joins as empty text, giving "/1/3"; at the second it
  // holds 1.
  EXPECT_EQ(stops.watched,
            (std::vector<basic_value>{basic_value::from_string("/1/3"), basic_value::from_string("1/2/3")}));
  // The frame's names did not become globals.
  EXPECT_EQ(rt.variable("i"), nullptr);
  EXPECT_THROW((void)rt.call("Twice"), basic_exeption);  // private outside watches
}

}  // namespace
