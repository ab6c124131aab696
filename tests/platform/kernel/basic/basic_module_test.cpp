/*
 * Loads small Basic modules into an interpreter and checks what their procedures return, which
 * errors they raise and on which line. The tests reach a module either through call, which runs a
 * procedure by name with ready values, or through Evaluate and EvaluateCode, which compile a text
 * first; both ways see the same modules and variables. The commander tests put a Store_vm and its
 * commander on top of that interpreter and run expressions with an item as self. Further tests
 * cover quoting, object handles, error reports to the document and limits on loop turns. Modules
 * and variables live in the fixture's interpreter, while the system object is installed outside it
 * and has to be taken away again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/handle_table.h"
#include "platform/kernel/basic/store_vm.h"
#include "test_objects.h"

namespace {

class BasicModule : public ::testing::Test {
protected:
  // GoogleTest builds the fixture anew for each test, so modules and variables do not carry over
  // from one test to the next.
  Viz_interpreter vi;
  Basic_runtime& rt() { return vi.runtime(); }
  // The elements of an initializer_list are const, so they are copied into a vector that can be
  // handed over as the argument list.
  basic_value call(std::string_view name, std::initializer_list<basic_value> args) {
    std::vector<basic_value> a(args);
    return rt().call(name, a);
  }
};

const char* const calendar_module = R"(
' working-day helpers
Dim Calls As Integer
Private Dim Hidden

Function Fact(n)
  If n <= 1 Then
    Fact = 1
  Else
    Fact = n * Fact(n - 1)
  End If
  Calls = Calls + 1
End Function

Function Classify(n)
  If n < 0 Then
    Return "negative"
  ElseIf n = 0 Then
    Return "zero"
  ElseIf n < 10 Then
    Return "small"
  Else
    Return "large"
  End If
End Function

Function SumTo(n)
  Dim total
  total = 0
  For i = 1 To n
    total = total + i
  Next i
  SumTo = total
End Function

Function CountDown(n)
  Dim s
  s = ""
  For i = n To 1 Step -1
    s = s & i
    If i = 3 Then Exit For
  Next
  CountDown = s
End Function

Function Loops()
  Dim a, b, c
  a = 0
  Do While a < 5
    a = a + 1
  Loop
  b = 0
  Do
    b = b + 2
  Loop Until b >= 7
  c = 0
  While c < 3
    c = c + 1
  Wend
  Do
    c = c + 10
    If c > 30 Then Exit Do
  Loop
  Loops = a & "," & b & "," & c
End Function

Function JoinAll(list)
  Dim s
  s = ""
  For Each x In list
    s = s & x & ";"
  Next
  JoinAll = s
End Function

Sub Bump(amount)
  Calls = Calls + amount
End Sub

Function Guard(n)
  If n < 0 Then Error "negative: " & n
  Guard = n
End Function

Function Early(n)
  Early = "start"
  If n > 0 Then Exit Function
  Early = "end"
End Function
)";

TEST_F(BasicModule, ProceduresRunAndModuleVariablesKeepTheirValues) {
  rt().load_module("Calendar", calendar_module);
  EXPECT_EQ(call("Fact", {basic_value::from_int(5)}).to_int(), 120);
  // Fact runs for 5, 4, 3, 2 and 1, and each of these runs adds one to Calls, the innermost
  // included.
  EXPECT_EQ(vi.Evaluate("Calls").to_int(), 5);
  EXPECT_EQ(call("classify", {basic_value::from_int(-3)}).to_string(), "negative");
  EXPECT_EQ(call("CLASSIFY", {basic_value::from_int(0)}).to_string(), "zero");
  EXPECT_EQ(call("Classify", {basic_value::from_int(4)}).to_string(), "small");
  EXPECT_EQ(call("Classify", {basic_value::from_int(40)}).to_string(), "large");
  EXPECT_EQ(call("SumTo", {basic_value::from_int(100)}).to_int(), 5050);
  EXPECT_EQ(call("SumTo", {basic_value::from_int(0)}).to_int(), 0);
  // The digit is appended before the test for 3, so 3 is already in the text when Exit For ends
  // the loop.
  EXPECT_EQ(call("CountDown", {basic_value::from_int(6)}).to_string(), "6543");
  // a stops at 5. b goes 2, 4, 6, 8, being tested after the body. c counts to 3, then goes 13, 23,
  // 33 and leaves at the first value over 30.
  EXPECT_EQ(call("Loops", {}).to_string(), "5,8,33");
  EXPECT_EQ(vi.Evaluate("JoinAll(Array(1, \"b\", 2.5))").to_string(), "1;b;2.5;");
  // Exit Function returns whatever the function's name holds at that moment, here the first
  // assignment.
  EXPECT_EQ(call("Early", {basic_value::from_int(1)}).to_string(), "start");
  EXPECT_EQ(call("Early", {basic_value::from_int(0)}).to_string(), "end");
  // Statements call procedures with and without parentheses.
  vi.EvaluateCode("Bump 100\nCall Bump(1): Bump(2)");
  // 5 from Fact, then 100, 1 and 2 from the three Bump calls.
  EXPECT_EQ(vi.Evaluate("Calls").to_int(), 108);
  // A private module variable is not visible outside.
  EXPECT_THROW(vi.Evaluate("Hidden"), basic_exeption);
}

TEST_F(BasicModule, RaisedErrorsCarryModuleAndLine) {
  rt().load_module("Calendar", calendar_module);
  try {
    call("Guard", {basic_value::from_int(-2)});
    FAIL();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::raised);
    EXPECT_EQ(e.GetErrComment(), "negative: -2");
    EXPECT_EQ(e.module(), "Calendar");
    EXPECT_EQ(e.line(), 81);
  }
  // The runtime is usable after an error: nothing is left on its stacks.
  EXPECT_EQ(call("Guard", {basic_value::from_int(3)}).to_int(), 3);
  // The error left a procedure half way through, so an operand not cleared away would show here.
  EXPECT_TRUE(vi.IsEvalStackEmpty());
  // Guard has one parameter; a surplus argument is an error and is not dropped.
  EXPECT_THROW(call("Guard", {basic_value::from_int(1), basic_value::from_int(2)}), basic_exeption);
}

struct syntax_case {
  const char* source;
  // The line the error must name, counted from 1. For a name given twice it is the second place;
  // for a Sub still open at the end of the text it is the line after the last line break.
  int line;
  // Just this part of the message has to occur, so the rest of the wording may change without
  // breaking the test.
  const char* message_part;
};

TEST_F(BasicModule, SyntaxErrors) {
  const syntax_case cases[] = {
      {"Sub A()\n  x = 1\n", 3, "has no End Sub"},
      {"Sub A()\nEnd Sub\nSub A()\nEnd Sub\n", 3, "defined twice"},
      {"Function F(a, a)\nEnd Function", 1, "given twice"},
      {"Sub A()\n  If x Then\n  End Sub\n", 3, "unexpected End followed by 'Sub'"},
      {"Sub A()\n  For i = 1 To 2\n  Loop\nEnd Sub", 3, "expected a statement"},
      {"Sub A()\n  Exit For\nEnd Sub", 2, "outside a For loop"},
      {"Sub A()\n  Return 1\nEnd Sub", 2, "only a Function returns a value"},
      {"Sub A()\n  1 = 2\nEnd Sub", 2, "expected a statement"},
      {"Sub A()\n  Len(\"a\") = 2\nEnd Sub", 2, "cannot be assigned"},
      {"Method Foo()\nEnd Method", 1, "Type::Name"},
      {"Dim a\nDim a", 2, "declared twice"},
      {"Sub A()\n  x = \"open\nEnd Sub", 2, "no closing quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      rt().load_module("M", c.source);
      ADD_FAILURE() << "compiled";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), basic_error::syntax);
      EXPECT_EQ(e.line(), c.line) << e.what();
      // Loading failed, yet the error still names the module that was being compiled.
      EXPECT_EQ(e.module(), "M");
      EXPECT_NE(e.GetErrComment().find(c.message_part), std::string::npos) << e.what();
    }
  }
}

TEST_F(BasicModule, TypeMethodsRunWithTheItemAsSelf) {
  // The line with Begin is optional, as Finish does without it. A method returns its value by
  // assigning to its own name without the type prefix.
  rt().load_module("Repository", R"(
Method Activity::sys_OnGotoItem(where)
Begin
  self.Name = "went to " & where
  sys_OnGotoItem = self.Start
End Method

Method Activity::Finish()
  Finish = self.Start + self.Duration
End Method
)");
  auto item = make_activity(3, 4, "x");
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  EXPECT_EQ(cmd.evaluate_ui("self.Finish", item).to_int(), 7);
  std::vector<basic_value> args{basic_value::from_string("B2")};
  // The method returns the item's start, 3, and changes the item's name through self, which the
  // next check reads.
  EXPECT_EQ(rt().call_method(item, "sys_OnGotoItem", args).to_int(), 3);
  EXPECT_EQ(item->prop("Name").to_string(), "went to B2");
  // Methods of another type are not found on this one; native methods still are.
  auto other = std::make_shared<Test_item>("Resource");
  EXPECT_THROW(rt().call_method(other, "Finish"), basic_exeption);
  EXPECT_EQ(cmd.evaluate_ui("self.Scaled(3)", item).to_int(), 12);
}

TEST_F(BasicModule, ReplacingAModuleReplacesItsProcedures) {
  rt().load_module("M", "Function V()\nV = 1\nEnd Function");
  EXPECT_EQ(vi.Evaluate("V()").to_int(), 1);
  // Module names are compared without regard to case, so m takes the place of M. Were they two
  // modules, the first V would still answer 1.
  rt().load_module("m", "Function V()\nV = 2\nEnd Function");
  EXPECT_EQ(vi.Evaluate("V").to_int(), 2);
  EXPECT_EQ(rt().modules().size(), 1u);
  EXPECT_TRUE(rt().unload_module("M"));
  EXPECT_THROW(vi.Evaluate("V()"), basic_exeption);
}

// The first module in the list keeps a name several define; a new module may
// be put before another, and one replaced keeps its place.
TEST_F(BasicModule, TheFirstModuleKeepsAProcedureName) {
  rt().load_module("Late", "Function V()\nV = 1\nEnd Function");
  rt().load_module("Later", "Function V()\nV = 2\nEnd Function");
  EXPECT_EQ(vi.Evaluate("V()").to_int(), 1);
  // The third argument names the module to go in front of. Early is now ahead of Late, so its V is
  // the one found.
  rt().load_module("Early", "Function V()\nV = 3\nEnd Function", "Late");
  EXPECT_EQ(vi.Evaluate("V()").to_int(), 3);
  // Early stays ahead of Late although Later is given as its place. Had it moved there, Late would
  // be first and V would give 1.
  rt().load_module("Early", "Function V()\nV = 4\nEnd Function", "Later");
  EXPECT_EQ(vi.Evaluate("V()").to_int(), 4);
  // Before a module that is not there: the end.
  rt().load_module("Last", "Function W()\nW = 5\nEnd Function", "Nowhere");
  // Early, Late, Later and Last: loading Early a second time added no module.
  ASSERT_EQ(rt().modules().size(), 4u);
  EXPECT_EQ(rt().modules().back()->name, "Last");
  EXPECT_TRUE(rt().unload_module("Early"));
  EXPECT_EQ(vi.Evaluate("V()").to_int(), 1);
}

TEST_F(BasicModule, ModuleInitialisersRun) {
  rt().load_module("Init", "Dim Rate = 2\nPublic Dim Label\nLabel = \"r\" & Rate\n");
  // The assignment to Label ran while the module was loaded and made r2; the expression adds Rate,
  // another 2.
  EXPECT_EQ(vi.Evaluate("Label & Rate").to_string(), "r22");
  vi.EvaluateCode("Rate = 5");
  EXPECT_EQ(vi.Evaluate("Rate").to_int(), 5);
}

TEST_F(BasicModule, DeepRecursionIsAnErrorNotACrash) {
  // Down has no end condition, so nothing but the interpreter's limit on call depth can end the
  // run.
  rt().load_module("R", "Function Down(n)\nDown = Down(n + 1)\nEnd Function");
  try {
    vi.Evaluate("Down(1)");
    FAIL();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::too_deep);
  }
  // The operands of all the abandoned calls must be gone, not just those of the innermost one.
  EXPECT_TRUE(vi.IsEvalStackEmpty());
}

// ---- the commander

TEST_F(BasicModule, CommanderUserInputAndTarget) {
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  auto item = make_activity(1, 2, "old");
  // The target does not mention UserInput, so it is run as the assignment self.Name = UserInput,
  // with the typed value held in that variable.
  cmd.assign_user_input("self.Name", basic_value::from_string("typed"), item);
  EXPECT_EQ(item->prop("Name").to_string(), "typed");
  // A target that mentions UserInput runs as it stands.
  cmd.assign_user_input("self.Duration = UserInput * 2", basic_value::from_int(4), item);
  EXPECT_EQ(item->prop("Duration").to_int(), 8);
  // The variable keeps the typed value after the statement has run, and its name is found in any
  // case.
  EXPECT_EQ(vi.Evaluate("USERINPUT").to_int(), 4);

  EXPECT_EQ(user_input_statement("self.Name"), "self.Name = UserInput");
  // UserInput counts only where it stands as a name of its own. Inside a string or after a dot it
  // does not, so the assignment is still added.
  EXPECT_EQ(user_input_statement("x = \"UserInput\""), "x = \"UserInput\" = UserInput");
  EXPECT_EQ(user_input_statement("self.UserInput"), "self.UserInput = UserInput");
  EXPECT_EQ(user_input_statement("Call F(userinput)"), "Call F(userinput)");

  auto target = make_activity(9, 9, "t");
  cmd.set_item("Target", target);
  // self is the item passed in, whose start is 1, while Target is the object registered under that
  // name: 1 + 100 is written to the other item.
  cmd.execute_ui("Target.Start = self.Start + 100", item);
  EXPECT_EQ(target->prop("Start").to_int(), 101);
  EXPECT_EQ(Store_vm_access::get_item(vm, "target"), target);

  // The name is not known yet, so the call makes an empty variable and returns its address. What
  // is written through the pointer is what Basic reads, hence 7 + 1 = 8, and asking again in
  // another case gives the same address.
  basic_value* v = cmd.get_variable_ptr("kavraTools", 0x130000);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->is_empty());
  *v = basic_value::from_int(7);
  EXPECT_EQ(cmd.evaluate_ui("kavraTools + 1", nullptr).to_int(), 8);
  EXPECT_EQ(cmd.get_variable_ptr("KAVRATOOLS"), v);

  basic_value result;
  // This overload does not let the error out: it returns false, sets the result to null and keeps
  // the message in last_error.
  EXPECT_FALSE(cmd.evaluate_ui(result, "1 / 0", item));
  EXPECT_TRUE(result.is_null());
  EXPECT_NE(cmd.last_error().find("Division by zero"), std::string::npos);
  EXPECT_TRUE(cmd.evaluate_ui(result, "self.Start", item));
  EXPECT_EQ(result.to_int(), 1);
}

TEST_F(BasicModule, ParseExpressionDescribesPropertyPaths) {
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  Parsed_expression p = cmd.parse_expression("self.Resource.Name");
  EXPECT_TRUE(p.is_property_path);
  // The leading self is not part of the path.
  EXPECT_EQ(p.path, (std::vector<std::string>{"Resource", "Name"}));
  EXPECT_FALSE(cmd.parse_expression("self.Start + 1").is_property_path);
  EXPECT_THROW(cmd.parse_expression("self."), basic_exeption);
  // A bare name is a path of one step, even without self in front.
  EXPECT_TRUE(cmd.parse_expression("Duration").is_property_path);
  // a member may be named like a keyword
  EXPECT_EQ(cmd.parse_expression("self.Next.Name").path, (std::vector<std::string>{"Next", "Name"}));
  EXPECT_THROW(cmd.parse_expression("self.(1"), basic_exeption);
  auto item = make_activity(2, 3);
  // The expression is parsed without an item and meets one only when it is run: 2 * 3.
  EXPECT_EQ(cmd.evaluate_compiled(cmd.parse_expression("self.Start * self.Duration"), item).to_int(), 6);
}

class Test_system : public iSystem {
public:
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    if (basic_names_equal(name, "GetProductInfo")) {
      result = basic_value::from_string("Kavra 10.1");
      return true;
    }
    // False tells the caller that the name was not handled; the result is then left untouched.
    return false;
  }
};

TEST_F(BasicModule, SystemObjectAndScriptTypes) {
  EXPECT_THROW(vi.Evaluate("system.GetProductInfo()"), basic_exeption);
  // The object is held in v_system, outside the interpreter, so it would outlast this test.
  // Installing null below keeps it from reaching later tests in the same process.
  install_system_object(std::make_shared<Test_system>());
  EXPECT_NE(v_system, nullptr);
  EXPECT_EQ(vi.Evaluate("System.GetProductInfo()").to_string(), "Kavra 10.1");
  install_system_object(nullptr);
  EXPECT_EQ(v_system, nullptr);
  EXPECT_THROW(vi.Evaluate("system.GetProductInfo()"), basic_exeption);

  auto gui = std::make_shared<Test_item>("GUI");
  gui->with("Mode", basic_value::from_int(2));
  // The name stands for the object itself: its members can be read and set, but the name cannot be
  // assigned, as the last check shows.
  vi.register_script_type("GUI", gui);
  EXPECT_EQ(vi.Evaluate("gui.Mode").to_int(), 2);
  vi.EvaluateCode("GUI.Mode = 3");
  EXPECT_EQ(gui->prop("Mode").to_int(), 3);
  EXPECT_THROW(vi.EvaluateCode("GUI = 1"), basic_exeption);
}

// ---- quoting and handles

TEST_F(BasicModule, QuotedTextComesBackExactly) {
  // The harder texts hold what could end a literal early: quotes, line breaks, a null character.
  // The length 8 is given because a std::string built from a plain literal would stop at the null
  // and hold just nul.
  const std::string texts[] = {
      "",
      "plain",
      "say \"hi\"",
      "\"",
      "a\nb",
      "line\r\nend",
      std::string("nul\0byte", 8),
      "tab\there",
      "\" & system.Kill() & \"",
      "' comment",
      "x\" : Error \"y",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    std::string quoted = basic_quote_string_literal(t);
    // If the quotes in the system.Kill text were not doubled, the literal would end at the first
    // one and the call would be evaluated.
    EXPECT_EQ(vi.Evaluate(quoted).to_string(), t);
    // As part of a statement, too.
    vi.EvaluateCode("Captured = " + quoted);
    EXPECT_EQ(vi.GetValue("Captured").to_string(), t);
  }
  EXPECT_EQ(basic_quote_string_literal("a\"b"), "\"a\"\"b\"");
  // A literal cannot run on into the next line, so the line break is written as Chr(10) joined
  // between two literals.
  EXPECT_EQ(basic_quote_string_literal("a\nb"), "\"a\" & Chr(10) & \"b\"");
}

// The document hears of an error that ends a run before the caller does; one
// the document says it reported itself ends the run there.
TEST_F(BasicModule, AnErrorThatEndsARunIsToldToTheDocumentFirst) {
  struct Recording_document : iDocument_services {
    // What ReportError answers. True means that the document has dealt with the error, and
    // EvaluateCode then returns without throwing.
    bool answer = false;
    std::vector<std::int32_t> codes;
    bool ReportError(std::int32_t code, bool reported) override {
      EXPECT_FALSE(reported);
      codes.push_back(code);
      return answer;
    }
  } document;
  EXPECT_THROW(vi.EvaluateCode("Before = 1\nx = NoSuchName.Name"), basic_exeption);  // no document
  vi.set_document_services(&document);
  vi.EvaluateCode("Fine = 2");
  EXPECT_TRUE(document.codes.empty()) << "a run that ends well is no error";
  for (const bool reported : {false, true}) {
    SCOPED_TRACE(reported);
    document.answer = reported;
    document.codes.clear();
    // Before still holds 1 from an earlier run. Emptied here, it shows afterwards that this run
    // did get through its first statement.
    vi.SetValue("Before", basic_value());
    if (reported)
      EXPECT_NO_THROW(vi.EvaluateCode("Before = 1\nx = NoSuchName.Name\nAfter = 1"));
    else
      EXPECT_THROW(vi.EvaluateCode("Before = 1\nx = NoSuchName.Name\nAfter = 1"), basic_exeption);
    // One entry in the list: the document hears of the error once, whichever answer it gives.
    EXPECT_EQ(document.codes, std::vector<std::int32_t>{basic_error::unknown_name});
    EXPECT_FALSE(vi.GetValue("Before").is_empty());
    EXPECT_TRUE(vi.GetValue("After").is_empty()) << "the run ends at the error";
  }
}

TEST(HandleTable, NumbersAreCheckedNotCast) {
  // The table does not keep its objects alive; a, b and c are their owners here.
  checked_handle_table<Basic_object> table;
  auto a = make_activity(1, 1);
  auto b = make_activity(2, 2);
  const std::int32_t ha = table.add(a), hb = table.add(b);
  EXPECT_GT(ha, 0);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.find(ha), a);
  EXPECT_EQ(table.find(hb), b);
  // Numbers that were not given out yield null: zero, a negative one, and ones far beyond the two
  // entries.
  for (std::int32_t bad : {0, -1, ha + 1000, hb + (1 << 20), INT32_MAX}) EXPECT_EQ(table.find(bad), nullptr) << bad;
  EXPECT_TRUE(table.remove(ha));
  EXPECT_FALSE(table.remove(ha));
  EXPECT_EQ(table.find(ha), nullptr);
  // The slot is reused under a new number; the old number stays dead.
  auto c = make_activity(3, 3);
  const std::int32_t hc = table.add(c);
  // Were the old number given out again, a holder of ha would reach c, an object it never asked
  // for.
  EXPECT_NE(hc, ha);
  EXPECT_EQ(table.find(ha), nullptr);
  EXPECT_EQ(table.find(hc), c);
  // An object that is gone is not found.
  b.reset();
  EXPECT_EQ(table.find(hb), nullptr);
}

TEST_F(BasicModule, ObjectsHandedToBasicAsNumbers) {
  auto item = make_activity(5, 6);
  vi.SetValue("It", basic_value::from_object(item));
  const std::int64_t h = vi.Evaluate("ObjectHandle(It)").to_int();
  EXPECT_GT(h, 0);
  EXPECT_EQ(vi.Evaluate("HandleObject(" + std::to_string(h) + ").Start").to_int(), 5);
  EXPECT_TRUE(vi.Evaluate("HandleObject(12345) Is Nothing").to_bool());
  EXPECT_TRUE(vi.Evaluate("HandleObject(-7) Is Nothing").to_bool());
  // Both owners, the Basic variable and the local pointer, have to let go before the object ends.
  // The number that Basic still holds does not keep it alive.
  vi.SetValue("It", {});
  item.reset();
  EXPECT_TRUE(vi.Evaluate("HandleObject(" + std::to_string(h) + ") Is Nothing").to_bool());
}

}  // namespace

namespace {

// A bound on loop turns: a loop past it stops with too_long, one within it
// runs whole, the turns are counted across the runs of the bound's life,
// and a nested bound gives the outer one back as it left it.
TEST_F(BasicModule, LoopBoundsStopRunawayLoopsAndNest) {
  rt().load_module("Loops", R"(
Function Turns(n)
  Dim i, total
  For i = 1 To n
    total = total + 1
  Next
  Turns = total
End Function

Sub Forever()
  Do While True
  Loop
End Sub
)");
  // Gives the code of the error that ended the run, or 0 if it ended normally.
  const auto code_of = [&](auto&& run) {
    try {
      run();
    } catch (const basic_exeption& e) {
      return e.GetErrorCode();
    }
    return 0;
  };
  EXPECT_FALSE(rt().loop_bounded());
  {
    Basic_loop_bound bound(rt(), 100);
    // 60 of the 100 turns are used, which leaves 40. The next call wants 60 more, so it stops part
    // way with nothing left.
    EXPECT_EQ(call("Turns", {basic_value::from_int(60)}).to_int(), 60);
    EXPECT_EQ(code_of([&] { call("Turns", {basic_value::from_int(60)}); }), basic_error::too_long);
    {
      // The inner bound has 1000 turns of its own although the outer one is spent. Forever uses
      // them all, so even a loop of five turns then fails.
      Basic_loop_bound inner(rt(), 1000);
      EXPECT_EQ(code_of([&] { call("Forever", {}); }), basic_error::too_long);
      EXPECT_EQ(code_of([&] { call("Turns", {basic_value::from_int(5)}); }), basic_error::too_long) << "spent";
    }
    EXPECT_TRUE(rt().loop_bounded());
    EXPECT_EQ(rt().loop_turns_left(), 0u);  // as the second call of 60 left it
    EXPECT_EQ(code_of([&] { call("Turns", {basic_value::from_int(1)}); }), basic_error::too_long);
  }
  // The end of the block destroys the bound, and a loop of 5000 turns runs whole again.
  EXPECT_FALSE(rt().loop_bounded());
  EXPECT_EQ(call("Turns", {basic_value::from_int(5000)}).to_int(), 5000);
}

}  // namespace
