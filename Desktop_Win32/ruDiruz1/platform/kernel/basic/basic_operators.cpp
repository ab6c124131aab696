/*
 * Computes Basic's unary and binary operators and comparisons by the kinds of the operands.
 * basic_binary picks a helper per operator: add and subtract settle texts, dates and spans first
 * and leave the rest to arith, while the comparison operators all reduce to the sign that
 * basic_compare returns. Operands pass through numeric(), which turns number-like texts into
 * numbers and refuses dates, spans and objects. Nothing here keeps state; failures leave as
 * exceptions.
 */
#include "platform/kernel/basic/basic_operators.h"

#include <cmath>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_object.h"

namespace {

[[noreturn]] void mismatch(const char* op, const basic_value& a, const basic_value& b) {
  throw basic_exeption(basic_error::type_mismatch, std::string("Type mismatch: cannot apply '") + op + "' to " +
                                                       a.type_name() + " and " + b.type_name());
}

[[noreturn]] void division_by_zero() { throw basic_exeption(basic_error::division_by_zero, "Division by zero"); }

bool is_text(const basic_value& v) { return v.kind() == value_kind::string; }
// Empty and null count as numbers here, dates and spans do not. That is why add and subtract must
// deal with dates and spans before they call arith.
bool is_plain_number(const basic_value& v) {
  switch (v.kind()) {
    case value_kind::empty:
    case value_kind::null:
    case value_kind::boolean:
    case value_kind::integer:
    case value_kind::number:
    case value_kind::currency:
      return true;
    default:
      return false;
  }
}
bool is_int_like(const basic_value& v) {
  return v.kind() == value_kind::integer || v.kind() == value_kind::boolean || v.kind() == value_kind::empty ||
         v.kind() == value_kind::null;
}

// A numeric operand: numbers as they are, texts that read as numbers.
bool numeric(const basic_value& v, basic_value& out) {
  if (is_plain_number(v)) {
    out = v;
    return true;
  }
  if (is_text(v)) {
    double d;
    bool integral;
    if (!basic_parse_number(v.raw_string(), d, integral)) return false;
    // Keeping whole texts as integers lets them take the exact path in arith: "2" * 3 is the
    // integer 6, not a floating number.
    out = integral ? basic_value::from_int(static_cast<std::int64_t>(d)) : basic_value::from_number(d);
    return true;
  }
  return false;
}

// Works in 64-bit integers while both operands allow it and falls back to double otherwise.
// Division and power go straight to double, so 7 / 2 gives 3.5.
basic_value arith(vm_op op, const char* sym, const basic_value& a0, const basic_value& b0) {
  basic_value a, b;
  // The message gets the untouched operands, so it names the types the script used.
  if (!numeric(a0, a) || !numeric(b0, b)) mismatch(sym, a0, b0);
  if (is_int_like(a) && is_int_like(b) && op != vm_op::div && op != vm_op::pow) {
    const std::int64_t x = a.to_int(), y = b.to_int();
    std::int64_t r = 0;
    bool over = false;
    switch (op) {
      case vm_op::add:
        // The builtin reports overflow instead of leaving it undefined. The wrapped r is then
        // dropped: 9223372036854775807 + 1 is computed again as a double, about 9.22e18.
        over = __builtin_add_overflow(x, y, &r);
        break;
      case vm_op::sub:
        over = __builtin_sub_overflow(x, y, &r);
        break;
      case vm_op::mul:
        over = __builtin_mul_overflow(x, y, &r);
        break;
      default:
        break;
    }
    if (!over) return basic_value::from_int(r);
    // Too large for an integer: the result becomes a number.
  }
  const double x = a.to_double(), y = b.to_double();
  double r = 0;
  switch (op) {
    case vm_op::add:
      r = x + y;
      break;
    case vm_op::sub:
      r = x - y;
      break;
    case vm_op::mul:
      r = x * y;
      break;
    case vm_op::div:
      // Tested before dividing, because x / 0 gives infinity or NaN and would be reported further
      // down as an overflow.
      if (y == 0.0) division_by_zero();
      r = x / y;
      break;
    case vm_op::pow:
      r = std::pow(x, y);
      // A negative base with a fractional exponent, such as (-8) ^ 0.5, gives NaN. It is caught
      // ahead of the finite test so that it is reported as a bad argument, not as an overflow.
      if (std::isnan(r))
        throw basic_exeption(basic_error::bad_arguments, "Invalid argument: " + a.to_string() + " ^ " + b.to_string());
      break;
    default:
      break;
  }
  if (!std::isfinite(r)) throw basic_exeption(basic_error::overflow, std::string("Overflow in '") + sym + "'");
  // One currency operand is enough to make the result currency, for division and power too.
  const bool money = a.kind() == value_kind::currency || b.kind() == value_kind::currency;
  return money ? basic_value::from_currency(r) : basic_value::from_number(r);
}

basic_value add(const basic_value& a, const basic_value& b) {
  // Two texts are joined even when both read as numbers: "1" + "2" is "12", while "1" + 2 goes on
  // to arith and gives 3.
  if (is_text(a) && is_text(b)) return basic_value::from_string(a.raw_string() + b.raw_string());
  const bool da = a.kind() == value_kind::date, db = b.kind() == value_kind::date;
  if (da || db) {
    if (da && db) mismatch("+", a, b);
    const basic_value& d = da ? a : b;
    const basic_value& n = da ? b : a;
    basic_value num;
    // Spans are taken ahead of numeric(), which would refuse them.
    if (n.kind() == value_kind::span) return basic_value::from_date(d.raw_double() + n.raw_double());
    if (!numeric(n, num)) mismatch("+", a, b);
    return basic_value::from_date(d.raw_double() + num.to_double());
  }
  if (a.kind() == value_kind::span && b.kind() == value_kind::span)
    return basic_value::from_span(a.raw_double() + b.raw_double());
  return arith(vm_op::add, "+", a, b);
}

basic_value subtract(const basic_value& a, const basic_value& b) {
  if (a.kind() == value_kind::date) {
    // The distance between two dates is a plain number, not a span.
    if (b.kind() == value_kind::date) return basic_value::from_number(a.raw_double() - b.raw_double());
    if (b.kind() == value_kind::span) return basic_value::from_date(a.raw_double() - b.raw_double());
    basic_value num;
    if (!numeric(b, num)) mismatch("-", a, b);
    return basic_value::from_date(a.raw_double() - num.to_double());
  }
  // A date can be subtracted from a date only; 5 minus a date has no meaning here.
  if (b.kind() == value_kind::date) mismatch("-", a, b);
  if (a.kind() == value_kind::span && b.kind() == value_kind::span)
    return basic_value::from_span(a.raw_double() - b.raw_double());
  return arith(vm_op::sub, "-", a, b);
}

// Converts v alone; a and b are the whole pair, passed for the error message.
std::int64_t int_operand(const char* sym, const basic_value& v, const basic_value& a, const basic_value& b) {
  basic_value n;
  if (!numeric(v, n)) mismatch(sym, a, b);
  return n.to_int();
}

// One boolean operand makes the operation logical; otherwise it works on the bits of two integers.
// 6 And 3 gives 2, 6 Eqv 3 gives -6.
basic_value logical(vm_op op, const char* sym, const basic_value& a, const basic_value& b) {
  if (a.is_object() || b.is_object()) mismatch(sym, a, b);
  if (a.kind() == value_kind::boolean || b.kind() == value_kind::boolean) {
    const bool x = a.to_bool(), y = b.to_bool();
    switch (op) {
      case vm_op::op_and:
        return basic_value::from_bool(x && y);
      case vm_op::op_or:
        return basic_value::from_bool(x || y);
      case vm_op::op_xor:
        return basic_value::from_bool(x != y);
      case vm_op::op_eqv:
        return basic_value::from_bool(x == y);
      // The default stands for Imp, which is false only when x is true and y is false. The bitwise
      // form below follows the same pattern: 6 Imp 3 gives -5.
      default:
        return basic_value::from_bool(!x || y);
    }
  }
  const std::int64_t x = int_operand(sym, a, a, b), y = int_operand(sym, b, a, b);
  switch (op) {
    case vm_op::op_and:
      return basic_value::from_int(x & y);
    case vm_op::op_or:
      return basic_value::from_int(x | y);
    case vm_op::op_xor:
      return basic_value::from_int(x ^ y);
    case vm_op::op_eqv:
      return basic_value::from_int(~(x ^ y));
    default:
      return basic_value::from_int(~x | y);
  }
}

}  // namespace

int basic_compare(const basic_value& a, const basic_value& b) {
  if (a.is_object() || b.is_object())
    throw basic_exeption(basic_error::type_mismatch,
                         "Type mismatch: compare objects with 'Is', not with comparison operators");
  if (is_text(a) && is_text(b)) {
    // Texts compare byte by byte with case respected, unlike Basic names: "B" sorts before "a".
    // The result is cut down to -1, 0 or 1.
    int c = a.raw_string().compare(b.raw_string());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Empty compares as "" against text.
  if (is_text(a) && (b.is_empty() || b.is_null())) return a.raw_string().empty() ? 0 : 1;
  if (is_text(b) && (a.is_empty() || a.is_null())) return b.raw_string().empty() ? 0 : -1;
  double x, y;
  const bool da = a.kind() == value_kind::date || a.kind() == value_kind::span;
  const bool db = b.kind() == value_kind::date || b.kind() == value_kind::span;
  if (da || db) {
    // A text next to a date or span is read as a date; without a text both sides are compared as
    // plain doubles.
    if (a.kind() == value_kind::string || b.kind() == value_kind::string) {
      x = a.to_date();
      y = b.to_date();
    } else {
      x = a.to_double();
      y = b.to_double();
    }
  } else {
    basic_value na, nb;
    if (!numeric(a, na) || !numeric(b, nb))
      throw basic_exeption(basic_error::type_mismatch,
                           "Type mismatch: cannot compare " + a.type_name() + " and " + b.type_name());
    // Integers are compared without going through double, which would make 9007199254740993 equal
    // to 9007199254740992.
    if (is_int_like(na) && is_int_like(nb)) {
      const std::int64_t i = na.to_int(), j = nb.to_int();
      return i < j ? -1 : (i > j ? 1 : 0);
    }
    x = na.to_double();
    y = nb.to_double();
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

basic_value basic_binary(vm_op op, const basic_value& a, const basic_value& b) {
  switch (op) {
    case vm_op::add:
      return add(a, b);
    case vm_op::sub:
      return subtract(a, b);
    case vm_op::mul:
      return arith(op, "*", a, b);
    case vm_op::div:
      return arith(op, "/", a, b);
    case vm_op::pow:
      return arith(op, "^", a, b);
    case vm_op::idiv:
    case vm_op::mod: {
      const char* sym = op == vm_op::idiv ? "\\" : "Mod";
      const std::int64_t x = int_operand(sym, a, a, b), y = int_operand(sym, b, a, b);
      if (y == 0) division_by_zero();
      // INT64_MIN divided by -1 overflows in C++, and so does the remainder, so the divisor -1 is
      // answered without dividing.
      if (y == -1) return basic_value::from_int(op == vm_op::idiv ? (x == INT64_MIN ? x : -x) : 0);
      return basic_value::from_int(op == vm_op::idiv ? x / y : x % y);
    }
    case vm_op::concat: {
      if (a.is_object() || b.is_object()) mismatch("&", a, b);
      return basic_value::from_string(a.to_string() + b.to_string());
    }
    case vm_op::eq:
      return basic_value::from_bool(basic_compare(a, b) == 0);
    case vm_op::ne:
      return basic_value::from_bool(basic_compare(a, b) != 0);
    case vm_op::lt:
      return basic_value::from_bool(basic_compare(a, b) < 0);
    case vm_op::gt:
      return basic_value::from_bool(basic_compare(a, b) > 0);
    case vm_op::le:
      return basic_value::from_bool(basic_compare(a, b) <= 0);
    case vm_op::ge:
      return basic_value::from_bool(basic_compare(a, b) >= 0);
    case vm_op::is: {
      if (!a.is_object() || !b.is_object()) mismatch("Is", a, b);
      return basic_value::from_bool(basic_same_object(a.object(), b.object()));
    }
    case vm_op::op_and:
      return logical(op, "And", a, b);
    case vm_op::op_or:
      return logical(op, "Or", a, b);
    case vm_op::op_xor:
      return logical(op, "Xor", a, b);
    case vm_op::op_eqv:
      return logical(op, "Eqv", a, b);
    case vm_op::op_imp:
      return logical(op, "Imp", a, b);
    default:
      basic_internal_fault("not a binary operator");
  }
}

basic_value basic_negate(const basic_value& a) {
  switch (a.kind()) {
    case value_kind::empty:
      return basic_value::from_int(0);
    case value_kind::boolean:
    case value_kind::integer: {
      const std::int64_t i = a.to_int();
      // INT64_MIN has no positive counterpart in 64 bits, so the result is widened to a number.
      if (i == INT64_MIN) return basic_value::from_number(-static_cast<double>(i));
      return basic_value::from_int(-i);
    }
    case value_kind::number:
      return basic_value::from_number(-a.raw_double());
    case value_kind::currency:
      return basic_value::from_currency(-a.raw_double());
    case value_kind::span:
      return basic_value::from_span(-a.raw_double());
    case value_kind::string: {
      basic_value n;
      if (!numeric(a, n)) break;
      // Recurses once at most, since numeric() turns a text into an integer or a number.
      return basic_negate(n);
    }
    default:
      break;
  }
  throw basic_exeption(basic_error::type_mismatch, "Type mismatch: cannot negate " + a.type_name());
}

basic_value basic_not(const basic_value& a) {
  // Booleans flip; everything else is inverted bit by bit, so Not 5 is -6 and Not 0 is -1.
  if (a.kind() == value_kind::boolean) return basic_value::from_bool(!a.to_bool());
  basic_value n;
  if (a.is_object() || !numeric(a, n))
    throw basic_exeption(basic_error::type_mismatch, "Type mismatch: cannot apply 'Not' to " + a.type_name());
  return basic_value::from_int(~n.to_int());
}
