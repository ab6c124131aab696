/*
 * Evaluates BASIC expressions through an interpreter and checks the value and its type, or the
 * error raised. Two tables of source text cover operators, built-in functions and failures; the
 * remaining tests put objects, collections or variables into the interpreter first and then read
 * them back from an expression. Number formats, the thread's interpreter and the registered types
 * live outside any single interpreter, so tests that touch them have to allow for state shared
 * with other tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/zoZE010/vq_number.h"
#include "test_objects.h"

namespace {

// Both type and text are compared because the text alone is ambiguous: "5" could be an integer, a
// double or a string.
struct value_case {
  const char* expression;
  int type_code;     // variant type code of the result
  const char* text;  // the result as text
};

class BasicExpression : public ::testing::Test {
protected:
  // The formats are shared by the whole process and one test swaps the separators. Without a reset
  // on both sides, results such as "3.5" would depend on the order of the tests.
  void SetUp() override { vq_number::ResetFormats(); }
  void TearDown() override { vq_number::ResetFormats(); }
  Viz_interpreter vi;
};

// A thread's interpreter that goes away is no longer the thread's: code that
// asks for it later finds none instead of the freed one.
TEST(ThreadInterpreter, AnInterpreterThatGoesAwayStopsBeingTheThreads) {
  Viz_interpreter kept;
  {
    Viz_interpreter gone;
    // The slot holds a plain pointer, so the interpreter has to take itself out when it is
    // destroyed at the end of this block.
    set_thread_interpreter(&gone);
    EXPECT_EQ(thread_interpreter(), &gone);
  }
  EXPECT_EQ(thread_interpreter(), nullptr);
  // The converse: destroying an interpreter that is not the registered one must leave the slot
  // alone.
  set_thread_interpreter(&kept);
  { Viz_interpreter other; }
  EXPECT_EQ(thread_interpreter(), &kept);
  set_thread_interpreter(nullptr);
}

// Conversions worth knowing: + adds when a string reads as a number ("2" + 3 is 5) and joins two
// strings. CLng rounds halves to even, so 2.5 and 3.5 give 2 + 4 = 6. DateSerial rolls February
// 30, 2024 over to March 1. Len counts UTF-8 bytes, so Chr(233) has length 2.
TEST_F(BasicExpression, Results) {
  // Precedence cases: the power binds tighter than the minus sign, so -2 ^ 2 is -4. Comparisons
  // come before Not, and Not before Or, so "Not 1 = 1 Or 2 > 1" is False Or True. Joining with &
  // comes before =, so 1 & 2 = "12" compares "12" with "12". &HFFFFFFFF is taken as a signed
  // 32-bit value, -1, and adding 1 to the largest 64-bit integer goes over to a double.
  const value_case cases[] = {
      {"1 + 2 * 3", 3, "7"},
      {"(1 + 2) * 3", 3, "9"},
      {"7 / 2", 14, "3.5"},
      {"7 \\ 2", 3, "3"},
      {"-7 Mod 3", 3, "-1"},
      {"2 ^ 10", 14, "1024"},
      {"2 ^ -1", 14, "0.5"},
      {"-2 ^ 2", 14, "-4"},
      {"&H10 + &HFF", 3, "271"},
      {"&HFFFFFFFF", 3, "-1"},
      {"1.5 + 1", 14, "2.5"},
      {"9223372036854775807 + 1", 14, "9.22337203685478e+18"},
      {"\"ab\" & 1 & True", 13, "ab1True"},
      {"\"a\"\"b\"", 13, "a\"b"},
      {"\"2\" + 3", 3, "5"},
      {"\"x\" + \"y\"", 13, "xy"},
      {"1 < 2 And 2 < 3", 9, "True"},
      {"Not 1 = 1 Or 2 > 1", 9, "True"},
      {"1 = 1 Xor True", 9, "False"},
      {"6 And 3", 3, "2"},
      {"6 Or 3", 3, "7"},
      {"Not 0", 3, "-1"},
      {"\"abc\" < \"abd\"", 9, "True"},
      {"\"10\" = 10", 9, "True"},
      {"Empty = 0", 9, "True"},
      {"Empty = \"\"", 9, "True"},
      {"1 + 2 = 3", 9, "True"},
      {"1 & 2 = \"12\"", 9, "True"},
      {"Len(\"hello\")", 3, "5"},
      {"Mid(\"hello\", 2, 3)", 13, "ell"},
      {"Left(\"hello\", 10)", 13, "hello"},
      {"UCase(\"abC\") & LCase(\"X\")", 13, "ABCx"},
      {"InStr(\"banana\", \"na\")", 3, "3"},
      {"InStr(4, \"banana\", \"na\")", 3, "5"},
      {"Replace(\"a-b-c\", \"-\", \"+\")", 13, "a+b+c"},
      {"Trim(\"  x \")", 13, "x"},
      {"CLng(2.5) + CLng(3.5)", 3, "6"},
      {"Round(2.345, 2)", 14, "2.35"},
      {"IIf(1 > 2, \"a\", \"b\")", 13, "b"},
      {"Year(#2024-03-01#) * 100 + Month(#2024-03-01#)", 3, "202403"},
      {"FormatDate(#2024-03-01# + 1, \"yyyy-mm-dd\")", 13, "2024-03-02"},
      {"VarType(#2024-03-01# + 1)", 3, "15"},
      {"#2024-03-01# - #2024-02-01#", 14, "29"},
      {"Day(DateSerial(2024, 2, 30))", 3, "1"},
      {"Weekday(#2024-03-03#)", 3, "1"},
      {"Hour(#2024-03-01 10:30#)", 3, "10"},
      {"TypeName(1.5) & TypeName(\"\") & TypeName(Nothing)", 13, "NumberStringNothing"},
      {"VarType(True)", 3, "9"},
      {"Array(1, 2, 3)(2)", 3, "2"},
      {"Count(Array(1, 2))", 3, "2"},
      {"IsNumeric(\"12.5\") And Not IsNumeric(\"x\")", 9, "True"},
      {"IsEmpty(Empty)", 9, "True"},
      {"Chr(65) & Asc(\"B\")", 13, "A66"},
      // Chr is the code point as UTF-8; Asc reads the first character back
      {"Chr(128)", 13, "\xC2\x80"},
      {"Chr(233) & Chr(255)", 13, "\xC3\xA9\xC3\xBF"},
      {"Chr(&H65E5) & Chr(&H1F4C1)", 13, "\xE6\x97\xA5\xF0\x9F\x93\x81"},
      {"Asc(Chr(255)) & \",\" & Asc(Chr(&H65E5)) & \",\" & Asc(Chr(&H1F4C1))", 13, "255,26085,128193"},
      {"Len(Chr(233))", 3, "2"},
      {"Val(\"12abc\")", 3, "12"},
      {"Format(1234.5, \"#,##0.00\")", 13, "1,234.50"},
      {"FormatNumber(1234567.891)", 13, "1,234,567.89"},
      {"12.5@ * 2", 22, "25.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    basic_value v;
    // An error is caught for each row, so one bad expression is reported and the rest of the table
    // still runs.
    try {
      v = vi.Evaluate(c.expression);
    } catch (const basic_exeption& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(v.variant_type_code(), c.type_code);
    EXPECT_EQ(v.to_string(), c.text);
  }
}

// The message is matched by a part of it, so its wording may grow around that part without
// breaking the row.
struct error_case {
  const char* source;
  int code;
  const char* message_part;
};

TEST_F(BasicExpression, Errors) {
  // Several rows mark the edge of a case that works elsewhere: "abc" + 2 fails because the text is
  // no number, and CLng(3000000000) because the result must fit 32 bits. Chr refuses negative
  // codes, the surrogate &HD800 and anything above &H10FFFF, since none of these is a character.
  // Nothing cannot be compared with =, and the message points to Is.
  const error_case cases[] = {
      {"1 +", basic_error::syntax, "expected a value"},
      {"(1 + 2", basic_error::syntax, "expected ')'"},
      {"1 2", basic_error::syntax, "unexpected '2'"},
      {"\"abc", basic_error::syntax, "no closing quote"},
      {"a ? b", basic_error::syntax, "unexpected character '?'"},
      {"#2023-02-30#", basic_error::syntax, "bad date"},
      {"nosuchname + 1", basic_error::unknown_name, "Unknown name 'nosuchname'"},
      {"NoSuchFunction(1)", basic_error::unknown_name, "Unknown procedure 'NoSuchFunction'"},
      {"1 / 0", basic_error::division_by_zero, "Division by zero"},
      {"5 \\ 0", basic_error::division_by_zero, "Division by zero"},
      {"5 Mod 0", basic_error::division_by_zero, "Division by zero"},
      {"\"abc\" * 2", basic_error::type_mismatch, "Type mismatch"},
      {"\"abc\" + 2", basic_error::type_mismatch, "cannot apply '+' to String and Integer"},
      {"#2024-01-01# + #2024-01-01#", basic_error::type_mismatch, "Type mismatch"},
      {"1 < \"x\"", basic_error::type_mismatch, "cannot compare"},
      {"Nothing.Name", basic_error::type_mismatch, "Nothing"},
      {"(1).Name", basic_error::type_mismatch, "Integer has no member 'Name'"},
      {"Len()", basic_error::bad_arguments, "Len takes 1 argument(s), 0 given"},
      {"Mid(\"a\", 0)", basic_error::bad_arguments, "start must be 1 or more"},
      {"Chr(&HD800)", basic_error::bad_arguments, "Chr: the code must be a character"},
      {"Chr(&H110000)", basic_error::bad_arguments, "Chr: the code must be a character"},
      {"Chr(-1)", basic_error::bad_arguments, "Chr: the code must be a character"},
      {"Array(1)(5)", basic_error::bad_arguments, "outside the collection"},
      {"CLng(3000000000)", basic_error::overflow, "Overflow"},
      {"10 ^ 400", basic_error::overflow, "Overflow"},
      {"Nothing = Nothing", basic_error::type_mismatch, "Is"},
      {"New NoSuchScriptType", basic_error::unknown_name, "no script type named NoSuchScriptType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      vi.Evaluate(c.source);
      ADD_FAILURE() << "no error";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code) << e.what();
      EXPECT_NE(e.GetErrComment().find(c.message_part), std::string::npos) << e.what();
      // The sources are one line long, and errors found while running must carry the line just as
      // syntax errors do.
      EXPECT_EQ(e.line(), 1);
    }
  }
}

TEST_F(BasicExpression, FollowsThePlatformNumberFormats) {
  // The first character ends up between the thousands and the second before the decimals, as
  // 1.234,50 below shows.
  vq_number::SetNumberFormatChars('.', ',', 3, 2);
  vq_number::PrepareDefaultFormatStr();
  // The literal in the source keeps its point whatever the format; only the text made from the
  // number changes.
  EXPECT_EQ(vi.Evaluate("1.5 & \"\"").to_string(), "1,5");
  EXPECT_EQ(vi.Evaluate("FormatNumber(1234.5)").to_string(), "1.234,50");
  // Text read as a number takes the current decimal separator.
  EXPECT_EQ(vi.Evaluate("\"2,5\" * 2").to_string(), "5");
}

TEST_F(BasicExpression, SelfMembersAndReadsAreRecorded) {
  struct recorder : Read_recorder {
    std::vector<std::pair<const Basic_object*, std::string>> reads;
    void record_read(const Basic_object& item, std::string_view property) override {
      // The property name arrives as a view, so it is copied to outlive the call. The object is
      // kept by address, enough to tell which item was read.
      reads.emplace_back(&item, std::string(property));
    }
  } rec;
  auto item = make_activity(10, 5, "Dig");
  vi.runtime().set_read_recorder(&rec);
  EXPECT_EQ(vi.Evaluate("self.Start + self.Duration", basic_value::from_object(item)).to_int(), 15);
  // Calling a method with an argument gives 5 * 2 = 10 and is not recorded as a property read, so
  // the count below stays at two.
  EXPECT_EQ(vi.Evaluate("self.Scaled(2)", basic_value::from_object(item)).to_double(), 10.0);
  ASSERT_EQ(rec.reads.size(), 2u);
  EXPECT_EQ(rec.reads[0].first, item.get());
  EXPECT_EQ(rec.reads[0].second, "Start");
  EXPECT_EQ(rec.reads[1].second, "Duration");
  vi.runtime().set_read_recorder(nullptr);
  try {
    vi.Evaluate("self.Finish", basic_value::from_object(item));
    FAIL();
  } catch (const basic_exeption& e) {
    EXPECT_EQ(e.GetErrorCode(), basic_error::unknown_member);
    EXPECT_NE(e.GetErrComment().find("Unknown member 'Finish' of Activity"), std::string::npos);
  }
}

TEST_F(BasicExpression, CollectionsByPositionAndName) {
  auto coll = std::make_shared<Test_collection>();
  coll->items = {make_activity(1, 1, "a"), make_activity(2, 2, "b")};
  vi.SetValue("Acts", basic_value::from_object(coll));
  // Positions start at 1: Acts(2) is item "b" and Acts(0) is an error. A string index looks the
  // item up by name, and Acts!b is short for Acts("b").
  EXPECT_EQ(vi.Evaluate("Acts(2).Start").to_int(), 2);
  EXPECT_EQ(vi.Evaluate("Acts(\"a\").Duration").to_int(), 1);
  EXPECT_EQ(vi.Evaluate("Acts!b.Start").to_int(), 2);
  EXPECT_EQ(vi.Evaluate("Acts.Count").to_int(), 2);
  EXPECT_THROW(vi.Evaluate("Acts(\"zz\")"), basic_exeption);
  EXPECT_THROW(vi.Evaluate("Acts(0)"), basic_exeption);
}

}  // namespace

namespace {

class Made_by_new final : public Basic_object {
public:
  [[nodiscard]] std::string_view basic_type_name() const override { return "MadeByNew"; }
};

}  // namespace

// New makes an object of a registered kernel type, a fresh one each time;
// a name spelt New stays usable where no type name follows.
TEST_F(BasicExpression, NewMakesObjectsOfRegisteredTypes) {
  // The registration outlasts the test and a name is accepted only once, so it is done once and
  // its result kept; registering again on a repeated run would return false.
  static const bool registered =
      register_basic_creatable_type("MadeByNew", [] { return basic_object_ref(std::make_shared<Made_by_new>()); });
  EXPECT_TRUE(registered);
  // Type names are compared without regard to case, so this spelling counts as taken. The empty
  // name is refused as well.
  EXPECT_FALSE(register_basic_creatable_type("madebynew", [] { return basic_object_ref(); }));
  EXPECT_FALSE(register_basic_creatable_type("", [] { return basic_object_ref(); }));
  EXPECT_EQ(vi.Evaluate("TypeName(New MadeByNew)").to_string(), "MadeByNew");
  EXPECT_EQ(vi.Evaluate("TypeName(new madebynew)").to_string(), "MadeByNew");
  vi.SetValue("a", vi.Evaluate("New MadeByNew"));
  vi.SetValue("b", vi.Evaluate("New MadeByNew"));
  // Is compares identity: two results of New are different objects even though nothing tells their
  // contents apart.
  EXPECT_FALSE(vi.Evaluate("a Is b").to_bool());
  EXPECT_TRUE(vi.Evaluate("a Is a").to_bool());
  vi.SetValue("New", basic_value::from_int(5));
  // A plus sign follows, not a type name, so New is read as the variable and 5 + 1 gives 6.
  EXPECT_EQ(vi.Evaluate("New + 1").to_long(), 6);
}
