/*
 * Runs a small two-procedure BASIC module under the runtime's debugger and checks where it stops,
 * what can be seen there and how each answer moves it on. The fixture loads the module and
 * installs a handler; a run calls Outer, the runtime calls the handler at a stop, and the command
 * returned decides where the next stop falls. The handler records what it sees for the test to
 * compare after the run, so breakpoints and answers have to be in place before it. The last two
 * tests read the compiled code as text without running it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

const char* const source = R"(Function Inner(x)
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
)";

// Records each stop and answers from a script of commands.
struct scripted_handler : Basic_break_handler {
  // Used up from the front, one per stop. When none are left the answer is go, so an unscripted
  // run still finishes.
  std::vector<debug_command> answers;
  std::vector<std::string> stops;  // "procedure:line"
  std::vector<std::size_t> depths;
  // One list per stop, at the same index as stops and depths.
  std::vector<std::vector<std::pair<std::string, basic_value>>> locals;
  debug_command on_break(Basic_runtime& rt, const Basic_frame& frame) override {
    stops.push_back(frame.procedure->name + ":" + std::to_string(frame.line));
    depths.push_back(rt.call_stack().size());
    locals.push_back(Basic_runtime::frame_locals(frame));
    if (answers.empty()) return debug_command::go;
    debug_command c = answers.front();
    answers.erase(answers.begin());
    return c;
  }
};

class BasicDebugger : public ::testing::Test {
protected:
  void SetUp() override {
    rt.load_module("Calc", source);
    rt.set_break_handler(&handler);
  }
  basic_value run(std::int64_t a = 5) {
    std::vector<basic_value> args{basic_value::from_int(a)};
    return rt.call("Outer", args);
  }
  Basic_runtime rt;
  scripted_handler handler;
};

TEST_F(BasicDebugger, BreakpointStopsWithTheCallStackAndLocals) {
  rt.set_breakpoint("calc", 4);
  EXPECT_EQ(run().to_int(), 11);
  ASSERT_EQ(handler.stops, (std::vector<std::string>{"Inner:4"}));
  // Outer and the Inner it called.
  EXPECT_EQ(handler.depths[0], 2u);
  // The parameter and the Dim variable; the function's own return value is not listed.
  ASSERT_EQ(handler.locals[0].size(), 2u);
  EXPECT_EQ(handler.locals[0][0].first, "x");
  EXPECT_EQ(handler.locals[0][0].second.to_int(), 5);
  EXPECT_EQ(handler.locals[0][1].first, "y");
  EXPECT_EQ(handler.locals[0][1].second.to_int(), 10);
  EXPECT_TRUE(rt.call_stack().empty());
}

TEST_F(BasicDebugger, InactiveAndRemovedBreakpointsDoNotStop) {
  rt.set_breakpoint("Calc", 3, false);
  // A breakpoint may name a module that is not loaded; it simply never matches.
  rt.set_breakpoint("Other", 3);
  run();
  EXPECT_TRUE(handler.stops.empty());
  // Setting the same line again changes the existing breakpoint instead of adding another, which
  // is why a single removal below is enough and a second one returns false.
  rt.set_breakpoint("Calc", 3, true);
  run();
  EXPECT_EQ(handler.stops.size(), 1u);
  EXPECT_TRUE(rt.remove_breakpoint("Calc", 3));
  EXPECT_FALSE(rt.remove_breakpoint("Calc", 3));
  run();
  EXPECT_EQ(handler.stops.size(), 1u);
}

struct step_case {
  const char* name;
  std::vector<debug_command> answers;
  std::vector<std::string> stops;
};

TEST_F(BasicDebugger, Stepping) {
  const step_case cases[] = {
      {"into",
       {debug_command::step_into, debug_command::step_into, debug_command::step_into},
       {"Outer:9", "Inner:2", "Inner:3", "Inner:4"}},
      {"over",
       {debug_command::step_over, debug_command::step_over, debug_command::step_over},
       {"Outer:9", "Outer:10", "Outer:11"}},
      {"out", {debug_command::step_into, debug_command::step_out}, {"Outer:9", "Inner:2", "Outer:10"}},
      {"go", {debug_command::go}, {"Outer:9"}},
      {"none is go", {debug_command::none}, {"Outer:9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the records and answers in place. The runtime keeps pointing at this same object, so
    // it need not be installed again.
    handler = {};
    handler.answers = c.answers;
    handler.answers.push_back(debug_command::go);
    rt.clear_breakpoints();
    rt.set_breakpoint("Calc", 9);
    EXPECT_EQ(run().to_int(), 11);
    EXPECT_EQ(handler.stops, c.stops);
  }
}

TEST_F(BasicDebugger, StopEndsTheRunWithAnError) {
  rt.set_breakpoint("Calc", 3);
  handler.answers = {debug_command::stop};
  try {
    run();
    FAIL();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::stopped);
    // The error carries the line where the run was stopped, not the line of the call in Outer.
    EXPECT_EQ(e.line(), 3);
  }
  // The error must unwind both frames, and the single answer is now used up, so the next stop gets
  // go.
  EXPECT_TRUE(rt.call_stack().empty());
  // The next run stops at the breakpoint again and finishes.
  EXPECT_EQ(run().to_int(), 11);
}

TEST_F(BasicDebugger, BasicRunFromTheBreakLoopDoesNotStopAgain) {
  struct watching : Basic_break_handler {
    int stops = 0;
    std::int64_t watched = 0;
    debug_command on_break(Basic_runtime& rt, const Basic_frame&) override {
      ++stops;
      std::vector<basic_value> args{basic_value::from_int(1)};
      watched = rt.call("Inner", args).to_int();  // a watch that itself hits the breakpoint line
      return debug_command::go;
    }
  } w;
  rt.set_break_handler(&w);
  rt.set_breakpoint("Calc", 3);
  run();
  EXPECT_EQ(w.stops, 1);
  EXPECT_EQ(w.watched, 2);
}

TEST_F(BasicDebugger, RequestBreakStopsAtTheNextLine) {
  rt.request_break();
  run();
  EXPECT_EQ(handler.stops, (std::vector<std::string>{"Outer:8"}));
  // Without a handler nothing stops.
  rt.set_break_handler(nullptr);
  rt.set_breakpoint("Calc", 3);
  EXPECT_EQ(run().to_int(), 11);
}

TEST_F(BasicDebugger, DisassemblyNamesTheInstructions) {
  auto m = rt.find_module("Calc");
  ASSERT_NE(m, nullptr);
  std::string text = basic_disassemble(*m, *m->find_procedure("Outer"));
  EXPECT_NE(text.find("call_proc"), std::string::npos);
  EXPECT_NE(text.find("line 9"), std::string::npos);
}

// The compiled form a statement at a time: each statement's instructions
// under its source line, two statements of one line apart, in code order.
TEST_F(BasicDebugger, StatementCodeGivesEachStatementsInstructionsUnderItsLine) {
  rt.load_module("Steps", "Sub Two(a)\n  a = a + 1 : a = a * 2\n  If a > 3 Then a = 0\nEnd Sub\n");
  auto m = rt.find_module("Steps");
  ASSERT_NE(m, nullptr);
  const auto statements = basic_statement_code(*m, *m->find_procedure("Two"));
  std::vector<int> lines;
  for (const auto& st : statements) lines.push_back(st.line);
  ASSERT_GE(statements.size(), 3u);
  EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 3), (std::vector<int>{2, 2, 3}));
  for (int line : lines) EXPECT_TRUE(line == 2 || line == 3) << line;
  struct Case {
    std::size_t statement;
    const char* holds;
    const char* not_held;
  } cases[] = {{0, "add", "mul"}, {1, "mul", "add"}, {2, "gt", "mul"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(statements[c.statement].code);
    EXPECT_NE(statements[c.statement].code.find(c.holds), std::string::npos);
    EXPECT_EQ(statements[c.statement].code.find(c.not_held), std::string::npos);
    EXPECT_EQ(statements[c.statement].code.find("line"), std::string::npos) << "the line markers are the rows";
  }
  // every instruction but the markers is in one statement
  std::size_t instructions = 0, markers = 0;
  // The conditional picks which counter to increment.
  for (const auto& in : m->find_procedure("Two")->code) (in.op == vm_op::line ? markers : instructions)++;
  std::size_t listed = 0;
  // Instructions in a statement's text are separated by semicolons, so their number is the
  // semicolons plus one; an empty text has none.
  for (const auto& st : statements)
    if (!st.code.empty()) listed += 1 + static_cast<std::size_t>(std::count(st.code.begin(), st.code.end(), ';'));
  EXPECT_EQ(listed, instructions);
  // Each line marker opens one statement, including one that holds no instructions.
  EXPECT_EQ(statements.size(), markers);
}

}  // namespace
