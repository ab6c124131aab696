/*
 * Checks comparisons between plain values and variants, where the answer can be yes, no or an
 * error. A table pairs each comparison with its expected answer, and one loop runs the rows and
 * handles both outcomes. Separate tests cover the installed collation function, which is shared
 * state and must be restored, and the upper-case copy.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/containers/value_comparisons.h"

namespace {

// The order follows the lower-cased characters, and a shorter text sorts before a longer one that
// begins with it. The cast to unsigned char is needed because tolower is undefined for negative
// values other than EOF.
int ignore_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a)), cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// Takes its argument by value, so the flag is set on a copy.
variant flagged(variant v) {
  v.SetFlag(variant::null_flag, true);
  return v;
}

// Builds a variant from a type code without giving it a value, so the table can reach cases such
// as code 14 with no number behind it.
variant memory_with_code(unsigned code) {
  variant v;
  v.Reset(variant::type_word(code), 1);
  return v;
}

enum class Want { no, yes, error50 };

// One comparison, its two operands and its answer.
struct Case {
  const char* what;
  // Wrapped in a function so that the comparison runs inside the loop, where a throw can be
  // caught.
  std::function<bool()> compare;
  Want want;
};

// Inequality is not simply the negation of equality here. A flagged variant answers no to both,
// and a long against a date answers no to equality but raises error 50 for inequality. Code that
// replaces one call with the negated other would change results.
TEST(ValueComparisons, Matrix) {
  // The reference row points at this variable, so it must live until the loop has run.
  alignas(4) std::int32_t word = 8;
  const vq_date day(2020, 5, 1);
  // Missing values act as zero or as empty text for longs, numbers and strings, but a date against
  // one raises the error. Text is not converted, so 42 against "42" is an error and not a match.
  // Against true, 5 counts as equal. A number loses its fraction against a span, so 90.7 does not
  // differ from 90, while the long 3 does differ from 3.5. A number accepts code 21 but raises the
  // error for code 19.
  const Case cases[] = {
      // Flagged variants: neither equal nor different.
      {"long != flagged", [] { return long_differs_from_variant(1, flagged(variant(2))); }, Want::no},
      {"long == flagged", [] { return long_equals_variant(2, flagged(variant(2))); }, Want::no},
      {"string != flagged", [] { return string_differs_from_variant("a", flagged(variant("b"))); }, Want::no},
      {"string == flagged", [] { return string_equals_variant("a", flagged(variant("a"))); }, Want::no},
      {"number != flagged", [] { return number_differs_from_variant(vq_number(1), flagged(variant(2.0))); }, Want::no},
      {"date != null date", [&] { return date_differs_from_variant(day, variant::empty_date()); }, Want::no},
      // Codes 0 and 1.
      {"0 == no memory", [] { return long_equals_variant(0, variant()); }, Want::yes},
      {"5 != no memory", [] { return long_differs_from_variant(5, variant()); }, Want::yes},
      {"0 != code 0", [] { return variant_differs_from_long(memory_with_code(0), 0); }, Want::no},
      {"5 == code 1", [] { return variant_equals_long(memory_with_code(1), 5); }, Want::no},
      {"\"\" == no memory", [] { return string_equals_variant("", variant()); }, Want::yes},
      {"\"x\" != code 1", [] { return variant_differs_from_string(memory_with_code(1), "x"); }, Want::yes},
      {"number 0 != no memory", [] { return number_differs_from_variant(vq_number(0), variant()); }, Want::no},
      {"number 2 != no memory", [] { return number_differs_from_variant(vq_number(2), variant()); }, Want::yes},
      // Numbers.
      {"3 == 3.0", [] { return long_equals_variant(3, variant(3.0)); }, Want::yes},
      {"3 != 3.5 (22)", [] { return long_differs_from_variant(3, variant::from_number(vq_number(3.5), 22)); },
       Want::yes},
      {"3 == number code without number", [] { return long_equals_variant(3, memory_with_code(14)); }, Want::error50},
      {"number != number", [] { return number_differs_from_variant(vq_number(1.5), variant(1.5)); }, Want::no},
      {"number != code 22 without number",
       [] { return number_differs_from_variant(vq_number(1), memory_with_code(22)); }, Want::error50},
      {"number != 21", [] { return number_differs_from_variant(vq_number(4), variant::from_long(4, 21)); }, Want::no},
      {"number != span", [] { return number_differs_from_variant(vq_number(90.7), variant(date_time_span(90))); },
       Want::no},
      {"number != 19", [] { return number_differs_from_variant(vq_number(4), variant::from_long(4, 19)); },
       Want::error50},
      {"number != string", [] { return number_differs_from_variant(vq_number(4), variant("4")); }, Want::error50},
      // Integer kinds.
      {"7 == 7 (19)", [] { return long_equals_variant(7, variant::from_long(7, 19)); }, Want::yes},
      {"7 != 8 (21)", [] { return variant_differs_from_long(variant::from_long(8, 21), 7); }, Want::yes},
      {"8 == *ref", [&] { return long_equals_variant(8, variant::long_ref(&word)); }, Want::yes},
      {"0 == null ref", [] { return long_equals_variant(0, variant::long_ref(nullptr)); }, Want::yes},
      {"90 == span", [] { return long_equals_variant(90, variant(date_time_span(90))); }, Want::yes},
      // Booleans.
      {"5 == true", [] { return long_equals_variant(5, variant(true)); }, Want::yes},
      {"0 != true", [] { return long_differs_from_variant(0, variant(true)); }, Want::yes},
      {"0 == false", [] { return long_equals_variant(0, variant(false)); }, Want::yes},
      // Strings.
      {"42 == \"42\"", [] { return long_equals_variant(42, variant("42")); }, Want::error50},
      {"42 != \"42\"", [] { return long_differs_from_variant(42, variant("42")); }, Want::error50},
      {"ab != AB", [] { return string_differs_from_variant("ab", variant("AB")); }, Want::yes},
      {"ab == ab", [] { return variant_equals_string(variant("ab"), "ab"); }, Want::yes},
      {"ab != abc", [] { return string_differs_from_variant("ab", variant("abc")); }, Want::yes},
      {"string == long", [] { return string_equals_variant("1", variant(1)); }, Want::error50},
      {"string != date", [&] { return string_differs_from_variant("1", variant(day)); }, Want::error50},
      // Dates.
      {"long == date", [&] { return long_equals_variant(1, variant(day)); }, Want::no},
      {"long != date", [&] { return long_differs_from_variant(1, variant(day)); }, Want::error50},
      {"date != same date", [&] { return date_differs_from_variant(day, variant(day)); }, Want::no},
      {"date != next day", [&] { return date_differs_from_variant(day, variant(vq_date(2020, 5, 2))); }, Want::yes},
      {"date != long", [&] { return date_differs_from_variant(day, variant(1)); }, Want::error50},
      {"date != no memory", [&] { return date_differs_from_variant(day, variant()); }, Want::error50},
      // Other codes.
      {"long == memory", [] { return long_equals_variant(1, variant(vq_memory("a", 1))); }, Want::error50},
      {"long != item", [] { return long_differs_from_variant(1, variant::item(nullptr)); }, Want::error50},
  };
  for (const Case& c : cases) {
    if (c.want == Want::error50) {
      try {
        c.compare();
        // Reached when nothing was thrown. ADD_FAILURE does not stop the test, so the remaining
        // rows still run.
        ADD_FAILURE() << c.what << ": no error";
      } catch (const variant_error& e) {
        // The type of the exception is not enough; it must also carry code 50.
        EXPECT_EQ(e.code(), 50) << c.what;
      }
    } else {
      EXPECT_EQ(c.compare(), c.want == Want::yes) << c.what;
    }
  }
}

TEST(ValueComparisons, StringEqualityUsesTheCollationOnlyForEqualLengths) {
  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer. The reset on the next line matters when the test runs more than once in a process.
  static int calls;
  calls = 0;
  auto counting = [](const char* a, const char* b) {
    ++calls;
    return ignore_case(a, b);
  };
  const string_collate_function old = set_string_collate_fun(counting);
  // The lengths match, so the collation is asked once and finds "ab" and "AB" equal.
  EXPECT_FALSE(string_differs_from_variant("ab", variant("AB")));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(string_differs_from_variant("ab", variant("abc")));
  EXPECT_FALSE(vq_string_compare("ab", "abc"));
  // Still 1: in the two comparisons above, lengths 2 and 3 settle the answer without a call.
  EXPECT_EQ(calls, 1);
  // A null string and an empty one count as equal.
  EXPECT_TRUE(vq_string_compare(vq_string(), ""));
  set_string_collate_fun(old);
}

TEST(ValueComparisons, UpperCaseCopy) {
  // Starts with text so that the copy has something to replace; digits and spaces pass through
  // unchanged, and a null source leaves length 0.
  vq_string out("old");
  const vq_string source("Mixed 12 text");
  EXPECT_EQ(vq_string_to_upper(out, source), vq_string("MIXED 12 TEXT"));
  EXPECT_EQ(source, vq_string("Mixed 12 text"));
  EXPECT_EQ(vq_string_to_upper(out, vq_string()).GetLength(), 0);
}

}  // namespace
