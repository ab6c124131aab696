// The debug session behind the debugger window: what its panes show at a
// stop, how watches and immediate lines behave, and what stopping does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

const char* const source = R"(Dim Bumps

Function Inner(x)
  Dim y
  y = x * 2
  Inner = y
End Function

Function Outer(a)
  Dim r
  r = Inner(a)
  r = r + 1
  Outer = r
End Function

Function Bump()
  Bumps = Bumps + 1
  Bump = Bumps
End Function

Function Spin()
  Dim k
  k = 0
  Do While k >= 0
    k = k + 1
  Loop
  Spin = k
End Function

Function Deep(n)
  If n <= 0 Then
    Deep = 0
  Else
    Deep = Deep(n - 1) + 1
  End If
End Function
)";

// Each stop runs the test's look at the session, then answers the next command.
struct Scripted_loop : Basic_break_loop {
  std::vector<debug_command> answers;
  std::function<void(Basic_debug_session&)> look;
  std::vector<std::string> stops;  // "module:line"
  std::vector<bool> locked;
  Viz_interpreter* vi = nullptr;
  debug_command wait_for_command(Basic_debug_session& s) override {
    stops.push_back(s.stopped_module() + ":" + std::to_string(s.stopped_line()));
    locked.push_back(vi->IsDebugModeLocked());
    if (look) look(s);
    if (answers.empty()) return debug_command::go;
    const debug_command c = answers.front();
    answers.erase(answers.begin());
    return c;
  }
};

class BasicDebugSession : public ::testing::Test {
protected:
  void SetUp() override {
    vi.runtime().load_module("Calc", source);
    loop.vi = &vi;
  }
  basic_value run(std::int64_t a = 5) {
    std::vector<basic_value> args{basic_value::from_int(a)};
    return vi.runtime().call("Outer", args);
  }
  Viz_interpreter vi;
  Scripted_loop loop;
  Basic_debug_session session{vi, loop};
};

TEST_F(BasicDebugSession, AStopShowsTheCallStackAndTheChosenFramesLocals) {
  vi.runtime().set_breakpoint("Calc", 6);
  std::vector<Debug_stack_entry> stack;
  std::vector<std::pair<std::string, std::string>> inner, outer;
  bool out_of_range_taken = true;
  loop.look = [&](Basic_debug_session& s) {
    stack = s.call_stack();
    inner = s.locals();
    EXPECT_TRUE(s.select_frame(1));
    outer = s.locals();
    out_of_range_taken = s.select_frame(2);
    EXPECT_EQ(s.selected_frame(), 1u);
  };
  EXPECT_EQ(run().to_int(), 11);
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0].procedure, "Inner");
  EXPECT_EQ(stack[0].line, 6);
  EXPECT_EQ(stack[1].procedure, "Outer");
  EXPECT_EQ(stack[1].line, 11);
  EXPECT_EQ(stack[1].module, "Calc");
  EXPECT_EQ(inner, (std::vector<std::pair<std::string, std::string>>{{"x", "5"}, {"y", "10"}}));
  EXPECT_EQ(outer, (std::vector<std::pair<std::string, std::string>>{{"a", "5"}, {"r", ""}}));
  EXPECT_FALSE(out_of_range_taken);
  // After the run the session holds nothing and the interpreter is free.
  EXPECT_FALSE(session.stopped());
  EXPECT_TRUE(session.call_stack().empty());
  EXPECT_FALSE(vi.IsDebugModeLocked());
  ASSERT_EQ(loop.locked.size(), 1u);
  EXPECT_TRUE(loop.locked[0]);
}

// Watches keep between stops and take the value of each step's frame; one
// that fails says why and the others still get their values.
TEST_F(BasicDebugSession, WatchesFollowTheStepsAndAFailingOneSaysWhy) {
  session.add_watch("y");
  session.add_watch("NoSuchName + 1");
  session.add_watch("x * 100");
  vi.runtime().set_breakpoint("Calc", 5);
  loop.answers = {debug_command::step_over, debug_command::go};
  std::vector<std::vector<Debug_watch>> seen;
  loop.look = [&](Basic_debug_session& s) { seen.push_back(s.watches()); };
  EXPECT_EQ(run(3).to_int(), 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(loop.stops, (std::vector<std::string>{"Calc:5", "Calc:6"}));
  EXPECT_EQ(seen[0][0].value, "");
  EXPECT_EQ(seen[1][0].value, "6");
  for (const auto& at : seen) {
    EXPECT_TRUE(at[1].failed);
    EXPECT_NE(at[1].value.find("NoSuchName"), std::string::npos) << at[1].value;
    EXPECT_FALSE(at[2].failed);
    EXPECT_EQ(at[2].value, "300");
  }
  // Edited and removed between runs.
  EXPECT_TRUE(session.edit_watch(1, "x + y"));
  EXPECT_TRUE(session.remove_watch(0));
  EXPECT_FALSE(session.remove_watch(5));
  EXPECT_FALSE(session.edit_watch(5, "x"));
  loop.answers = {debug_command::step_over, debug_command::go};
  seen.clear();
  run(3);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[1].size(), 2u);
  EXPECT_EQ(seen[1][0].expression, "x + y");
  EXPECT_EQ(seen[1][0].value, "9");
}

// A watch that never ends, or one whose text does not compile, is given up
// with a message; the stop and the run go on.
TEST_F(BasicDebugSession, AWatchThatRunsForeverOrDoesNotCompileIsGivenUp) {
  session.add_watch("Spin()");
  session.add_watch("x +* 2");
  vi.runtime().set_breakpoint("Calc", 6);
  std::vector<Debug_watch> seen;
  loop.look = [&](Basic_debug_session& s) { seen = s.watches(); };
  EXPECT_EQ(run().to_int(), 11);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].failed);
  EXPECT_FALSE(seen[0].value.empty());
  EXPECT_TRUE(seen[1].failed);
  EXPECT_FALSE(seen[1].value.empty());
  // The bound of the watch does not stay on the runtime.
  EXPECT_FALSE(vi.runtime().loop_bounded());
}

TEST_F(BasicDebugSession, StoppingTakesTheRunsChangesBack) {
  int rollbacks = 0;
  session.set_rollback([&] { ++rollbacks; });
  vi.runtime().set_breakpoint("Calc", 5);
  loop.answers = {debug_command::go};
  run();
  EXPECT_EQ(rollbacks, 0);
  loop.answers = {debug_command::step_over, debug_command::stop};
  try {
    run();
    FAIL() << "the run went on";
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::stopped);
  }
  EXPECT_EQ(rollbacks, 1);
  EXPECT_FALSE(vi.IsDebugModeLocked());
  EXPECT_TRUE(vi.runtime().call_stack().empty());
}

TEST_F(BasicDebugSession, ImmediateLines) {
  struct Case {
    const char* line;
    const char* out;
  };
  const Case cases[] = {
      {"?x + 1", "\n>6\n"},
      {"!x & \"a\"", "\n>\"5a\"\n"},
      {"?", "\n>\n"},
      {"@3Bump()", "\n>3\n"},
      {"@Bump()", "\n>4\n"},
      {"@0Bump()", "\n>\n"},
      {"x + 1", ""},
      {" ?x", ""},
  };
  vi.runtime().set_breakpoint("Calc", 5);
  std::vector<std::string> got;
  std::string failing;
  loop.look = [&](Basic_debug_session& s) {
    for (const auto& c : cases) got.push_back(s.run_immediate(c.line));
    failing = s.run_immediate("?Nowhere(1)");
  };
  run();
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].out) << cases[i].line;
  EXPECT_NE(failing.find("Nowhere"), std::string::npos) << failing;
  EXPECT_FALSE(session.output().empty());
  EXPECT_EQ(session.run_immediate("?1"), "\n>Not stopped\n");
}

// Recursion far past the call-depth bound under a session with many
// breakpoints set: a clear error, no crash; a stop at the deepest level
// lists every frame.
TEST_F(BasicDebugSession, DeepRecursionEndsWithAClearError) {
  for (int line = 100; line < 200; ++line) vi.runtime().set_breakpoint("Calc", line);
  std::vector<basic_value> args{basic_value::from_int(10000)};
  try {
    vi.runtime().call("Deep", args);
    FAIL() << "10,000 calls deep ran";
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::too_deep);
    EXPECT_NE(std::string(e.what()).find("Deep"), std::string::npos);
  }
  EXPECT_TRUE(vi.runtime().call_stack().empty());
  EXPECT_TRUE(loop.stops.empty());

  vi.runtime().set_breakpoint("Calc", 32);  // Deep = 0
  std::size_t depth = 0;
  loop.look = [&](Basic_debug_session& s) { depth = s.call_stack().size(); };
  args = {basic_value::from_int(Basic_runtime::max_call_depth - 1)};
  EXPECT_EQ(vi.runtime().call("Deep", args).to_int(), Basic_runtime::max_call_depth - 1);
  EXPECT_EQ(depth, static_cast<std::size_t>(Basic_runtime::max_call_depth));
}

// Breakpoints stop on their lines after edits move them, only while active,
// and a line far past any module's end stops nothing and breaks nothing.
TEST_F(BasicDebugSession, BreakpointLinesFollowEditsAndFarLinesAreHarmless) {
  Basic_runtime& rt = vi.runtime();
  rt.set_breakpoint("Calc", 2000000000);
  rt.set_breakpoint("Calc", 5, false);
  EXPECT_EQ(run().to_int(), 11);
  EXPECT_TRUE(loop.stops.empty());
  rt.set_breakpoint("Calc", 5, true);
  run();
  EXPECT_EQ(loop.stops, (std::vector<std::string>{"Calc:5"}));
  // A line inserted above moves it from 5 to 6 (the text that runs stays as it was).
  rt.move_breakpoint_lines("Calc", 3, 0, 1);
  loop.stops.clear();
  run();
  EXPECT_EQ(loop.stops, (std::vector<std::string>{"Calc:6"}));
  rt.remove_breakpoint("Calc", 6);
  loop.stops.clear();
  run();
  EXPECT_TRUE(loop.stops.empty());
  // The same line numbers in another module stop nothing here.
  for (int line = 1; line <= 40; ++line) rt.set_breakpoint("Other", line);
  run();
  EXPECT_TRUE(loop.stops.empty());
}

// A breakpoint set at a stop (F9 in the stopped editor) stops the frames
// already running; one removed there no longer does.
TEST_F(BasicDebugSession, BreakpointsChangedAtAStopApplyToTheRunningFrames) {
  Basic_runtime& rt = vi.runtime();
  rt.set_breakpoint("Calc", 11);
  rt.set_breakpoint("Calc", 13);
  loop.look = [&](Basic_debug_session& s) {
    if (s.stopped_line() == 11) {
      rt.set_breakpoint("Calc", 12);
      rt.remove_breakpoint("Calc", 13);
    }
  };
  EXPECT_EQ(run().to_int(), 11);
  EXPECT_EQ(loop.stops, (std::vector<std::string>{"Calc:11", "Calc:12"}));
}

}  // namespace

namespace {

// The session is found by its interpreter while it lives; at a stop its
// data tip is an expression's value in the chosen frame, empty for one that
// fails or never ends, and nothing when not stopped.
TEST_F(BasicDebugSession, ItsInterpreterFindsItAndItsDataTipIsTheChosenFramesValue) {
  EXPECT_EQ(Basic_debug_session::of(vi), &session);
  Viz_interpreter other;
  EXPECT_EQ(Basic_debug_session::of(other), nullptr);
  {
    Scripted_loop second_loop;
    Basic_debug_session second(other, second_loop);
    EXPECT_EQ(Basic_debug_session::of(other), &second);
    EXPECT_EQ(Basic_debug_session::of(vi), &session);
  }
  EXPECT_EQ(Basic_debug_session::of(other), nullptr);

  EXPECT_EQ(session.data_tip("1 + 1"), "") << "not stopped";
  vi.runtime().set_breakpoint("Calc", 6);
  std::vector<std::string> tips;
  loop.look = [&](Basic_debug_session& s) {
    tips.push_back(s.data_tip("y + 1"));
    tips.push_back(s.data_tip("NoSuchName"));
    tips.push_back(s.data_tip("Spin()"));
    EXPECT_TRUE(s.select_frame(1));
    tips.push_back(s.data_tip("a"));
  };
  EXPECT_EQ(run().to_int(), 11);
  EXPECT_EQ(tips, (std::vector<std::string>{"11", "", "", "5"}));
}

}  // namespace
