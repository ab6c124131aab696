/*
 * Converts values between Basic and the platform's variant and checks that kind, content and
 * object identity survive. A parameterised test sends one value of each listed kind out and back;
 * separate tests take the cases where the two sides differ, such as wide integers, dates, memory
 * blocks and objects. Platform objects are counted by reference, so their tests watch the count
 * and the notice given when it falls to zero. The last test goes through the commander, which
 * applies the same conversion to results and typed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "test_objects.h"

namespace {

// Only records that the last reference has gone. The tests keep these objects on the stack, so the
// override must not delete them.
struct Counted : h_target {
  void last_reference_removed() override { removed = true; }
  bool removed = false;
};

struct Round_trip_case {
  const char* what;
  basic_value value;
  unsigned code;
};

// GoogleTest finds this function by the argument's type and prints the case by its name; without
// it a failure would show the bytes of the struct.
void PrintTo(const Round_trip_case& c, std::ostream* os) { *os << c.what; }

class Round_trip : public ::testing::TestWithParam<Round_trip_case> {};

TEST_P(Round_trip, KeepsKindValueAndTypeCode) {
  const auto& c = GetParam();
  const variant v = basic_to_variant(c.value);
  // The type code is checked as well as the value coming back, because a value could return equal
  // after travelling under another code.
  EXPECT_EQ(v.GetTypeCode(), c.code);
  EXPECT_EQ(basic_from_variant(v), c.value);
}

// The limits of 32 bits are included because an integer outside them leaves as a number. The
// smallest is written as a subtraction since 2147483648 does not fit in a 32-bit int. The dates
// fall on whole minutes, so rounding does not alter them.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Round_trip,
    ::testing::Values(Round_trip_case{"empty", basic_value(), variant::vt_empty},
                      Round_trip_case{"null", basic_value::null(), variant::vt_null},
                      Round_trip_case{"true", basic_value::from_bool(true), variant::vt_bool},
                      Round_trip_case{"false", basic_value::from_bool(false), variant::vt_bool},
                      Round_trip_case{"integer", basic_value::from_int(-42), variant::vt_long},
                      Round_trip_case{"int32 max", basic_value::from_int(2147483647), variant::vt_long},
                      Round_trip_case{"int32 min", basic_value::from_int(-2147483647 - 1), variant::vt_long},
                      Round_trip_case{"number", basic_value::from_number(2.5), variant::vt_number},
                      Round_trip_case{"currency", basic_value::from_currency(12.5), variant::vt_number_22},
                      Round_trip_case{"string", basic_value::from_string("say \"hi\""), variant::vt_string},
                      Round_trip_case{"empty string", basic_value::from_string(""), variant::vt_string},
                      Round_trip_case{"date", basic_value::from_date(basic_date_serial(2024, 3, 1) + 0.5),
                                      variant::vt_date},
                      Round_trip_case{"first date", basic_value::from_date(2.0), variant::vt_date},
                      Round_trip_case{"span", basic_value::from_span(1.25), variant::vt_span},
                      Round_trip_case{"negative span", basic_value::from_span(-0.5), variant::vt_span},
                      Round_trip_case{"nothing", basic_value::nothing(), variant::vt_item}),
    [](const auto& info) {
      // A test name may hold only letters, digits and underscores, so spaces are replaced: int32
      // max becomes int32_max.
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(BasicVariant, IntegersBeyond32BitsLeaveAsNumbers) {
  // 5000000000 is more than 2147483647, the most that vt_long takes, and a double still holds it
  // exactly.
  const variant v = basic_to_variant(basic_value::from_int(5000000000LL));
  EXPECT_EQ(v.GetTypeCode(), variant::vt_number);
  EXPECT_DOUBLE_EQ(v.to_double(), 5e9);
}

TEST(BasicVariant, DatesCountFromThePlatformEpochAndRoundToTheMinute) {
  // 1900-01-01 00:00 is the platform's 0 and serial 2 in Basic.
  EXPECT_EQ(basic_to_variant(basic_value::from_date(2.0)).GetDate()->GetData(), 0u);
  const vq_date d(2024, 3, 1, 10, 30);
  // Half past ten is 10.5 hours, so 10.5 / 24 of a day is added to the serial of the date.
  EXPECT_EQ(basic_from_variant(variant(d)), basic_value::from_date(basic_date_serial(2024, 3, 1) + 10.5 / 24));
  // 10:30:29 becomes 10:30, 10:30:31 becomes 10:31.
  const double day = basic_date_serial(2024, 3, 1);
  EXPECT_EQ(basic_to_variant(basic_value::from_date(day + (10 * 3600 + 30 * 60 + 29) / 86400.0)).GetDate()->GetMinute(),
            30);
  // This second check tells rounding from cutting off: dropping the seconds would give 30 in both.
  EXPECT_EQ(basic_to_variant(basic_value::from_date(day + (10 * 3600 + 30 * 60 + 31) / 86400.0)).GetDate()->GetMinute(),
            31);
}

TEST(BasicVariant, ValuesThePlatformCannotHoldAreErrors) {
  struct Case {
    basic_value value;
    // Values out of range give overflow, and objects with no platform counterpart give
    // type_mismatch.
    int code;
  } cases[] = {
      {basic_value::from_date(1.0), basic_error::overflow},  // 1899-12-31
      {basic_value::from_date(basic_date_serial(5984, 1, 1)), basic_error::overflow},
      {basic_value::from_span(1e9), basic_error::overflow},
      {basic_value::from_object(std::make_shared<Test_item>()), basic_error::type_mismatch},
      {basic_value::from_object(std::make_shared<Basic_list>(std::vector<basic_value>{})), basic_error::type_mismatch},
  };
  for (const auto& c : cases) {
    try {
      (void)basic_to_variant(c.value);
      ADD_FAILURE() << c.value.type_name() << " was converted";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code) << e.what();
    }
  }
}

TEST(BasicVariant, PlatformKindsWithoutTheirOwnBasicKind) {
  std::int32_t word = 77;
  variant no_number;
  // Sets the type code alone, which makes a variant that claims to be a number but has none. It
  // must read as null, not as 0.
  no_number.Reset(variant::type_word(variant::vt_number));
  struct Case {
    const char* what;
    variant value;
    basic_value expected;
  } cases[] = {
      {"code 19", variant::from_long(19, variant::vt_long_19), basic_value::from_int(19)},
      {"code 21", variant::from_long(-21, variant::vt_long_21), basic_value::from_int(-21)},
      {"integer by reference", variant::long_ref(&word), basic_value::from_int(77)},
      {"no memory", variant(), basic_value::null()},
      {"null date", variant::empty_date(), basic_value::null()},
      {"number code without a number", no_number, basic_value::null()},
  };
  for (const auto& c : cases) EXPECT_EQ(basic_from_variant(c.value), c.expected) << c.what;
}

TEST(BasicVariant, MemoryBlocksBecomeByteCollectionsAndGoBack) {
  // The block starts with a zero byte, so a copy that treated it as text would come out empty.
  const std::uint8_t bytes[] = {0, 255, 7};
  const basic_value b = basic_from_variant(variant(vq_memory(bytes, 3)));
  ASSERT_TRUE(b.is_object());
  EXPECT_EQ(b.type_name(), "Binary");
  Viz_interpreter vi;
  vi.SetValue("b", b);
  // Items are counted from 1, so b(2) is the middle byte, 255, and Count is 3.
  EXPECT_EQ(vi.Evaluate("b.Count & \":\" & b(2)"), basic_value::from_string("3:255"));
  const variant back = basic_to_variant(b);
  ASSERT_EQ(back.GetTypeCode(), variant::vt_memory);
  EXPECT_EQ(*back.GetMemory(), vq_memory(bytes, 3));
}

TEST(BasicVariant, UnknownPlatformObjectsKeepTheirReferenceAndIdentity) {
  // Declared outside the block so that it outlives the variants and the Basic value that refer to
  // it.
  Counted target;
  {
    const variant v = variant::item(&target);
    const basic_value o = basic_from_variant(v);
    // One reference is held by the variant and one by the Basic value.
    EXPECT_EQ(target.reference_count.load(), 2);
    EXPECT_EQ(o.type_name(), "Object");
    const variant back = basic_to_variant(o);
    EXPECT_EQ(back.GetItem(), &target);
    // Two readings of one object are the same object.
    EXPECT_EQ(basic_from_variant(v), o);
  }
  // All holders ended with the block. A count above 0 would mean that a conversion took a
  // reference and did not give it back.
  EXPECT_EQ(target.reference_count.load(), 0);
  EXPECT_TRUE(target.removed);
}

struct Binder : Basic_object_binder {
  basic_object_ref bind(h_target& t) override {
    ++calls;
    // Null says that the binder does not know the object; the conversion then falls back to the
    // general Object wrapper.
    return &t == known ? item : nullptr;
  }
  h_target* known = nullptr;
  basic_object_ref item = std::make_shared<Test_item>("Known");
  int calls = 0;
};

TEST(BasicVariant, TheBinderMakesTheObjectsItKnows) {
  Counted known, other;
  Binder binder;
  binder.known = &known;
  EXPECT_EQ(basic_from_variant(variant::item(&known), &binder).type_name(), "Known");
  EXPECT_EQ(basic_from_variant(variant::item(&other), &binder).type_name(), "Object");
  // The binder is asked once per conversion, also for the object it turns down.
  EXPECT_EQ(binder.calls, 2);
}

TEST(BasicVariant, EvaluationServicesHandVariantsToTheDesktop) {
  Viz_interpreter vi;
  Store_vm vm(vi);
  Store_vm_commander cmd(vm);
  auto item = make_activity(10, 5);
  variant result;
  ASSERT_TRUE(cmd.evaluate_ui(result, "self.Start + self.Duration", item));
  EXPECT_EQ(result.GetTypeCode(), variant::vt_long);
  EXPECT_EQ(result.to_long(), 15);
  ASSERT_TRUE(cmd.evaluate_ui(result, "\"a\" & self.Start", item));
  EXPECT_EQ(result.to_string().str(), "a10");

  // A value with no platform form fails like an error of the expression.
  EXPECT_FALSE(cmd.evaluate_ui(result, "self", item));
  EXPECT_EQ(result.GetTypeCode(), variant::vt_null);
  EXPECT_NE(cmd.last_error().find("Type mismatch"), std::string::npos);
  EXPECT_FALSE(cmd.evaluate_ui(result, "1 / 0", item));

  // Variants in: variables and typed input.
  cmd.set_value("x", variant(2.5));
  EXPECT_EQ(vi.GetValue("x"), basic_value::from_number(2.5));
  cmd.assign_user_input("self.Duration", variant("7"), item);
  // Typed text stays a string; it is not turned into the number 7 on its way to the property.
  EXPECT_EQ(item->prop("Duration"), basic_value::from_string("7"));
}

}  // namespace
