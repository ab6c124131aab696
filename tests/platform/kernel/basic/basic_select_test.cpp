/*
 * Checks Select Case from its clauses to its syntax errors. The fixture loads one module whose
 * functions return a text naming the clause that ran, so comparing results shows which clause was
 * chosen. A counter in that module, raised by Subject, shows how often the value after Select Case
 * was worked out. The malformed texts are compiled in a runtime of their own instead, and only
 * their errors are looked at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

// Subject is a function with a side effect, so a second evaluation of the selected value can be
// seen in Evaluations. NoElse is written in small letters because keywords are accepted in any
// case.
const char* const select_module = R"(
Dim Evaluations

Function Subject(x)
  Evaluations = Evaluations + 1
  Subject = x
End Function

Function Band(x)
  Select Case Subject(x)
    Case 0
      Band = "zero"
    Case 1, 2, 3
      Band = "few"
    Case 4 To 9, 11
      Band = "some"
    Case Is < 0
      Band = "negative"
    Case Is >= 100: Band = "huge"
    Case Else
      Band = "many"
  End Select
End Function

Function Letter(x)
  Select Case x
    Case "a" To "m"
      Letter = "first half"
    Case "z", "y"
      Letter = "end"
    Case Else
      Letter = "other"
  End Select
End Function

Function NoElse(x)
  NoElse = "none"
  select case x
  case 1
    NoElse = "one"
  end select
End Function

Function FirstMatch(x)
  Select Case x
    Case 1 To 5
      FirstMatch = "low"
    Case 3
      FirstMatch = "three"
  End Select
End Function

Function Nested(a, b)
  Select Case a
    Case 1
      Select Case b
        Case 1
          Nested = "1/1"
        Case Else
          Nested = "1/other"
      End Select
    Case Else
      Nested = "other"
  End Select
End Function

Function InLoop()
  Dim s
  s = ""
  For i = 1 To 6
    Select Case i
      Case 2
        s = s & "two "
      Case 5
        Exit For
      Case Else
        s = s & i & " "
    End Select
  Next
  InLoop = s
End Function

Function Names()
  ' Select and Case stay usable as names.
  Dim Case, Select
  Case = 2
  Select = 3
  Names = Case * Select
End Function
)";

class SelectCase : public ::testing::Test {
protected:
  void SetUp() override { vi.runtime().load_module("Choices", select_module); }
  // The arguments come by value, so a test can write them as a braced list and the runtime gets a
  // vector of its own.
  basic_value call(std::string_view name, std::vector<basic_value> args) { return vi.runtime().call(name, args); }
  Viz_interpreter vi;
};

TEST_F(SelectCase, TheFirstMatchingClauseRuns) {
  struct Case {
    basic_value x;
    const char* band;
  } cases[] = {
      {basic_value::from_int(0), "zero"},      {basic_value::from_int(2), "few"},
      {basic_value::from_int(3), "few"},       {basic_value::from_int(4), "some"},
      {basic_value::from_number(9.0), "some"}, {basic_value::from_int(10), "many"},
      {basic_value::from_int(11), "some"},     {basic_value::from_int(-1), "negative"},
      {basic_value::from_int(100), "huge"},    {basic_value::from_int(99), "many"},
  };
  // Both ends of a range belong to it, so 4 and the number 9.0 fall in 4 To 9, while 10 lies
  // between that range and 11 and goes to Case Else. 99 just misses Is >= 100.
  for (const auto& c : cases) {
    vi.SetValue("Evaluations", basic_value::from_int(0));
    EXPECT_EQ(call("Band", {c.x}), basic_value::from_string(c.band)) << c.x.to_string();
  }
  EXPECT_EQ(call("Letter", {basic_value::from_string("c")}), basic_value::from_string("first half"));
  EXPECT_EQ(call("Letter", {basic_value::from_string("y")}), basic_value::from_string("end"));
  EXPECT_EQ(call("Letter", {basic_value::from_string("q")}), basic_value::from_string("other"));
  // With no match and no Case Else the run goes on after End Select, and the value assigned before
  // it stands.
  EXPECT_EQ(call("NoElse", {basic_value::from_int(2)}), basic_value::from_string("none"));
  EXPECT_EQ(call("NoElse", {basic_value::from_int(1)}), basic_value::from_string("one"));
  // 3 fits both clauses. The range 1 To 5 comes first, so the exact Case 3 is not reached.
  EXPECT_EQ(call("FirstMatch", {basic_value::from_int(3)}), basic_value::from_string("low"));
  EXPECT_EQ(call("Nested", {basic_value::from_int(1), basic_value::from_int(2)}), basic_value::from_string("1/other"));
  EXPECT_EQ(call("Nested", {basic_value::from_int(1), basic_value::from_int(1)}), basic_value::from_string("1/1"));
  EXPECT_EQ(call("Nested", {basic_value::from_int(2), basic_value::from_int(1)}), basic_value::from_string("other"));
  // Exit For inside a clause leaves the Select and the loop around it at 5, so neither 5 nor 6 is
  // added.
  EXPECT_EQ(call("InLoop", {}), basic_value::from_string("1 two 3 4 "));
  EXPECT_EQ(call("Names", {}), basic_value::from_int(6));
}

TEST_F(SelectCase, TheSubjectIsEvaluatedOnce) {
  // 0 matches at once, while 50 is compared with all the clauses before it gets to Case Else.
  // Evaluating Subject again for each comparison would count far more than one there.
  for (int x : {0, 7, 50, -3}) {
    // Loading the module again starts Evaluations afresh; otherwise the counts of the four turns
    // would add up.
    vi.runtime().load_module("Choices", select_module);
    (void)call("Band", {basic_value::from_int(x)});
    const basic_module_ref m = vi.runtime().find_module("Choices");
    EXPECT_EQ(m->variables[static_cast<std::size_t>(m->find_variable("Evaluations"))], basic_value::from_int(1)) << x;
  }
}

TEST_F(SelectCase, ErrorsInClausesCarryTheirLine) {
  vi.runtime().load_module("Bad",
                           "Function F(x)\n  Select Case x\n    Case 1\n      F = 1\n    Case 2\n      F = 1 / 0\n  "
                           "End Select\nEnd Function\n");
  try {
    (void)call("F", {basic_value::from_int(2)});
    FAIL();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::division_by_zero);
    EXPECT_EQ(e.line(), 6);
  }
}

TEST(SelectCaseSyntax, MalformedSelectsAreSyntaxErrors) {
  struct Case {
    const char* source;
    int line;
    // Looked for in the whole error text. An empty part is found in any text, so that case checks
    // the code and the line alone.
    const char* message_part;
  } cases[] = {
      {"Sub A(x)\n  Select Case x\n    Case 1\nEnd Sub\n", 4, "End"},
      {"Sub A(x)\n  Select Case x\n    y = 1\n  End Select\nEnd Sub\n", 3, "expected Case"},
      {"Sub A(x)\n  Select Case x\n    Case Else\n    Case 1\n  End Select\nEnd Sub\n", 4, "Case after Case Else"},
      {"Sub A(x)\n  Select Case x\n    Case Is\n  End Select\nEnd Sub\n", 3, "comparison"},
      {"Sub A(x)\n  Select Case x\n    Case 1 To\n  End Select\nEnd Sub\n", 3, ""},
  };
  for (const auto& c : cases) {
    // A new runtime for each text, so one failed load cannot influence the next.
    Basic_runtime rt;
    try {
      rt.load_module("M", c.source);
      ADD_FAILURE() << c.source;
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), basic_error::syntax) << c.source;
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

}  // namespace
