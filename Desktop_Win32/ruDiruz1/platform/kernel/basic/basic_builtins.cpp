/*
 * Holds the built-in functions of the Basic and calls them by name. One table maps each name to
 * its function and the argument counts it accepts; call_basic_builtin checks the count first, so
 * the functions index their required arguments directly and test only for the optional ones. A bad
 * value is reported by throwing basic_exeption, an unknown name by returning false. The text
 * functions count in bytes, while Chr and Asc convert between code points and UTF-8. Only the two
 * object handle functions use the runtime that every function is passed.
 */
#include "platform/kernel/basic/basic_builtins.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <unordered_map>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_format.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/viz_os/utf8_text.h"

namespace {

using builtin_fn = basic_value (*)(std::span<basic_value>, Basic_runtime&);

// Both bounds are inclusive. Where they differ, the function itself must find out from the span's
// size which optional arguments were given.
struct builtin {
  builtin_fn fn;
  int min_args;
  int max_args;
};

// An argument that is Empty counts as left out, so Mid(s, 2, Empty) takes the rest of the text
// just as Mid(s, 2) does.
std::int64_t arg_int(std::span<basic_value> a, std::size_t i, std::int64_t fallback = 0) {
  return i < a.size() && !a[i].is_empty() ? a[i].to_int() : fallback;
}

// Turns a start counted from 1 into an index from 0. There is no upper check: the caller must
// compare the result with the text's size.
std::size_t text_position(std::int64_t start, const char* fn) {
  if (start < 1) throw basic_exeption(basic_error::bad_arguments, std::string(fn) + ": the start must be 1 or more");
  return static_cast<std::size_t>(start - 1);
}

// The length is in bytes of UTF-8: Len(Chr(233)) is 2.
basic_value b_len(std::span<basic_value> a, Basic_runtime&) {
  return basic_value::from_int(static_cast<std::int64_t>(a[0].to_string().size()));
}
basic_value b_left(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  std::int64_t n = a[1].to_int();
  if (n < 0) throw basic_exeption(basic_error::bad_arguments, "Left: the length must not be negative");
  // The smaller value is chosen as a signed 64-bit number before the cast, so Left("abc", 10)
  // gives the whole text.
  return basic_value::from_string(
      s.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(s.size())))));
}
basic_value b_right(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  std::int64_t n = a[1].to_int();
  if (n < 0) throw basic_exeption(basic_error::bad_arguments, "Right: the length must not be negative");
  // k is at most the size, so the subtraction below cannot wrap: Right("abc", 10) has k 3 and
  // starts at 0.
  std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(s.size())));
  return basic_value::from_string(s.substr(s.size() - k));
}
basic_value b_mid(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  std::size_t start = text_position(a[1].to_int(), "Mid");
  // Returns before the length is read, so past the end even a negative length raises no error.
  if (start >= s.size()) return basic_value::from_string({});
  std::int64_t n = arg_int(a, 2, static_cast<std::int64_t>(s.size()));
  if (n < 0) throw basic_exeption(basic_error::bad_arguments, "Mid: the length must not be negative");
  // substr cuts the count off at the end of the text. Mid("hello", 2, 3) starts at index 1 and
  // gives "ell".
  return basic_value::from_string(s.substr(start, static_cast<std::size_t>(n)));
}
basic_value b_ucase(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  // Only ASCII letters change; the bytes of longer UTF-8 characters are outside the range and stay
  // whole.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return basic_value::from_string(std::move(s));
}
basic_value b_lcase(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return basic_value::from_string(std::move(s));
}
basic_value b_trim(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  // Blanks and tabs alone are trimmed; line breaks at the ends stay.
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return basic_value::from_string({});
  std::size_t e = s.find_last_not_of(" \t");
  return basic_value::from_string(s.substr(b, e - b + 1));
}
basic_value b_instr(std::span<basic_value> a, Basic_runtime&) {
  // InStr(text, part) or InStr(start, text, part)
  std::size_t start = 0;
  std::size_t k = 0;
  // With three arguments the start comes first and the texts move up by one. InStr(3, "banana",
  // "an") searches from index 2, finds index 3 and returns 4.
  if (a.size() == 3) start = text_position(a[0].to_int(), "InStr"), k = 1;
  std::string s = a[k].to_string(), part = a[k + 1].to_string();
  // A start just behind the last byte is still searched, since an empty part is found there.
  if (start > s.size()) return basic_value::from_int(0);
  std::size_t p = s.find(part, start);
  return basic_value::from_int(p == std::string::npos ? 0 : static_cast<std::int64_t>(p + 1));
}
basic_value b_replace(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string(), what = a[1].to_string(), with = a[2].to_string();
  // An empty text would be found at every position without moving pos on, and the loop would not
  // end.
  if (what.empty()) return basic_value::from_string(std::move(s));
  std::string out;
  std::size_t pos = 0;
  // The search goes on behind the match in the source text, so inserted text is not searched
  // again: Replace("aaa", "aa", "a") gives "aa".
  for (std::size_t p; (p = s.find(what, pos)) != std::string::npos; pos = p + what.size())
    out += s.substr(pos, p - pos) + with;
  out += s.substr(pos);
  return basic_value::from_string(std::move(out));
}
// Chr and Asc speak of characters: the code point, as UTF-8 inside.
basic_value b_chr(std::span<basic_value> a, Basic_runtime&) {
  std::int64_t c = a[0].to_int();
  // The surrogates D800 to DFFF are not characters by themselves and have no valid UTF-8 form.
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    throw basic_exeption(basic_error::bad_arguments, "Chr: the code must be a character, 0 to 1114111 (&H10FFFF)");
  std::string s;
  viz_os::append_utf8(static_cast<char32_t>(c), s);
  return basic_value::from_string(std::move(s));
}
basic_value b_asc(std::span<basic_value> a, Basic_runtime&) {
  std::string s = a[0].to_string();
  if (s.empty()) throw basic_exeption(basic_error::bad_arguments, "Asc: the text is empty");
  // the first character's code point; a byte that starts none is its own value
  std::size_t at = 0;
  char32_t cp = 0;
  // Going through unsigned char keeps a byte such as E9 at 233 where char is signed.
  if (!viz_os::next_code_point(s, at, cp)) cp = static_cast<unsigned char>(s[0]);
  return basic_value::from_int(static_cast<std::int64_t>(cp));
}
basic_value b_cstr(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_string(a[0].to_string()); }
basic_value b_clng(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_int(a[0].to_long()); }
basic_value b_cint(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_int(a[0].to_int()); }
basic_value b_cdbl(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_number(a[0].to_double()); }
basic_value b_ccur(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_currency(a[0].to_double()); }
basic_value b_cbool(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_bool(a[0].to_bool()); }
basic_value b_cdate(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_date(a[0].to_date()); }
basic_value b_val(std::span<basic_value> a, Basic_runtime&) {
  // The leading number of a text; 0 when there is none.
  std::string s = a[0].to_string();
  std::size_t n = 0;
  // A sign counts only in first place and an exponent is not read: "-12abc" passes "-12" on, "1e5"
  // only "1".
  while (n < s.size() &&
         (std::isdigit(static_cast<unsigned char>(s[n])) || s[n] == '.' || (n == 0 && (s[n] == '-' || s[n] == '+'))))
    ++n;
  double d;
  bool integral;
  if (!basic_parse_number(s.substr(0, n), d, integral)) return basic_value::from_int(0);
  return integral ? basic_value::from_int(static_cast<std::int64_t>(d)) : basic_value::from_number(d);
}
basic_value b_abs(std::span<basic_value> a, Basic_runtime&) {
  if (a[0].kind() == value_kind::integer) {
    std::int64_t i = a[0].raw_int();
    // The smallest 64-bit integer has no positive counterpart in the type, so its absolute value
    // is returned as a double.
    return i == INT64_MIN ? basic_value::from_number(-static_cast<double>(i)) : basic_value::from_int(i < 0 ? -i : i);
  }
  return basic_value::from_number(std::fabs(a[0].to_double()));
}
basic_value b_int(std::span<basic_value> a, Basic_runtime&) {
  // An integer is returned as it is; through a double, values beyond 2^53 could lose digits.
  if (a[0].kind() == value_kind::integer) return a[0];
  // Rounds down, also below zero: Int(-2.5) is -3, where Fix gives -2.
  return basic_value::from_number(std::floor(a[0].to_double()));
}
basic_value b_fix(std::span<basic_value> a, Basic_runtime&) {
  if (a[0].kind() == value_kind::integer) return a[0];
  return basic_value::from_number(std::trunc(a[0].to_double()));
}
basic_value b_round(std::span<basic_value> a, Basic_runtime&) {
  double d = a[0].to_double();
  std::int64_t digits = arg_int(a, 1, 0);
  if (digits < 0 || digits > 15) throw basic_exeption(basic_error::bad_arguments, "Round: digits must be 0 to 15");
  double f = std::pow(10.0, static_cast<double>(digits));
  // nearbyint follows the current rounding mode, by default halves to the even neighbour:
  // Round(2.5) is 2 and Round(3.5) is 4.
  return basic_value::from_number(std::nearbyint(d * f) / f);
}
basic_value b_sqr(std::span<basic_value> a, Basic_runtime&) {
  double d = a[0].to_double();
  if (d < 0) throw basic_exeption(basic_error::bad_arguments, "Sqr: the number must not be negative");
  return basic_value::from_number(std::sqrt(d));
}
basic_value b_min(std::span<basic_value> a, Basic_runtime&) {
  // The values are compared as doubles but the argument itself is returned, so it keeps its kind;
  // when equal, the first one wins.
  return a[0].to_double() <= a[1].to_double() ? a[0] : a[1];
}
basic_value b_max(std::span<basic_value> a, Basic_runtime&) {
  return a[0].to_double() >= a[1].to_double() ? a[0] : a[1];
}
// Both results are already values in the span, so the condition only chooses between them.
basic_value b_iif(std::span<basic_value> a, Basic_runtime&) { return a[0].to_bool() ? a[1] : a[2]; }

// The local time as a day serial: whole days from the date, the time of day as a fraction, so
// 18:00 adds 0.75. tm counts years from 1900 and months from 0, hence the two corrections.
double now_days() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  // The two functions take their arguments in opposite order: the result comes first here, the
  // time first in localtime_r.
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return basic_date_serial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}
basic_value b_now(std::span<basic_value>, Basic_runtime&) { return basic_value::from_date(now_days()); }
basic_value b_date(std::span<basic_value>, Basic_runtime&) { return basic_value::from_date(std::floor(now_days())); }
basic_value b_dateserial(std::span<basic_value> a, Basic_runtime&) {
  std::int64_t y = a[0].to_int(), m = a[1].to_int(), d = a[2].to_int();
  // The limits are tested on the 64-bit values, before the casts to int could cut them. A month
  // such as 13 or a day such as 0 passes and is left to basic_date_serial.
  if (y < 100 || y > 9999 || m < -1200 || m > 1200 || d < -100000 || d > 100000)
    throw basic_exeption(basic_error::bad_arguments, "DateSerial: the date is out of range");
  return basic_value::from_date(basic_date_serial(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)));
}
basic_value b_timespan(std::span<basic_value> a, Basic_runtime&) {
  // TimeSpan(days[, hours[, minutes]])
  double d =
      a[0].to_double() + (a.size() > 1 ? a[1].to_double() / 24.0 : 0) + (a.size() > 2 ? a[2].to_double() / 1440.0 : 0);
  // The sum is in days: TimeSpan(1, 12, 30) is 1 + 0.5 + 30/1440, about 1.5208.
  return basic_value::from_span(d);
}
// part is an index into the six values in the order basic_date_parts fills them, which the table
// relies on: 0 for Year up to 5 for Second.
template <int part>
basic_value b_date_part(std::span<basic_value> a, Basic_runtime&) {
  int p[6];
  basic_date_parts(a[0].to_date(), p[0], p[1], p[2], p[3], p[4], p[5]);
  return basic_value::from_int(p[part]);
}
basic_value b_weekday(std::span<basic_value> a, Basic_runtime&) {
  // 1 Sunday to 7 Saturday; day 0 (1899-12-30) was a Saturday.
  long long d = static_cast<long long>(std::floor(a[0].to_date()));
  // The remainder is taken twice because % keeps the sign for days before day 0. Day 0 gives 6 and
  // so 7; day -8 gives -2, then 5, and so 6, a Friday.
  return basic_value::from_int(((d + 6) % 7 + 7) % 7 + 1);
}
basic_value b_isempty(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_bool(a[0].is_empty()); }
basic_value b_isnull(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_bool(a[0].is_null()); }
basic_value b_isobject(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_bool(a[0].is_object()); }
basic_value b_isnumeric(std::span<basic_value> a, Basic_runtime&) {
  if (a[0].is_numeric()) return basic_value::from_bool(true);
  double d;
  bool integral;
  // The whole text goes to the parser, unlike in Val, which first cuts off what follows the
  // number.
  return basic_value::from_bool(a[0].is_string() && basic_parse_number(a[0].raw_string(), d, integral));
}
basic_value b_typename(std::span<basic_value> a, Basic_runtime&) { return basic_value::from_string(a[0].type_name()); }
basic_value b_vartype(std::span<basic_value> a, Basic_runtime&) {
  return basic_value::from_int(a[0].variant_type_code());
}
basic_value b_formatnumber(std::span<basic_value> a, Basic_runtime&) {
  // Digits left out or Empty reach formatted_number as -1.
  std::int64_t digits = arg_int(a, 1, -1);
  if (digits > 15) throw basic_exeption(basic_error::bad_arguments, "FormatNumber: at most 15 digits");
  return basic_value::from_string(basic_format::formatted_number(a[0].to_double(), static_cast<int>(digits)));
}
basic_value b_formatcurrency(std::span<basic_value> a, Basic_runtime&) {
  return basic_value::from_string(basic_format::formatted_currency(a[0].to_double()));
}
basic_value b_formatdate(std::span<basic_value> a, Basic_runtime&) {
  double d = a[0].to_date();
  if (a.size() > 1) return basic_value::from_string(basic_format::date_by_pattern(d, a[1].to_string()));
  return basic_value::from_string(basic_format::date_text(d));
}
basic_value b_format(std::span<basic_value> a, Basic_runtime&) {
  // The kind of the value decides, not the pattern: a text that looks like a date is still
  // converted to a number.
  if (a[0].kind() == value_kind::date)
    return basic_value::from_string(basic_format::date_by_pattern(a[0].raw_double(), a[1].to_string()));
  return basic_value::from_string(basic_format::number_by_format(a[0].to_double(), a[1].to_string()));
}
basic_value b_array(std::span<basic_value> a, Basic_runtime&) {
  // The list gets its own copies of the arguments, since the span only refers to the caller's
  // values.
  return basic_value::from_object(std::make_shared<Basic_list>(std::vector<basic_value>(a.begin(), a.end())));
}
basic_value b_count(std::span<basic_value> a, Basic_runtime&) {
  basic_object_ref o = a[0].to_object();
  // Nothing is reported as a type mismatch too, and is tested first because is_collection needs an
  // object.
  if (!o || !o->is_collection())
    throw basic_exeption(basic_error::type_mismatch, "Type mismatch: Count needs a collection");
  return basic_value::from_int(static_cast<std::int64_t>(o->count()));
}
// The number under which an object can be handed out and taken back.
basic_value b_objecthandle(std::span<basic_value> a, Basic_runtime& rt) {
  basic_object_ref o = a[0].to_object();
  // 0 stands for no object; HandleObject turns it back into Nothing.
  if (!o) return basic_value::from_int(0);
  return basic_value::from_int(rt.handles().add(o));
}
basic_value b_handleobject(std::span<basic_value> a, Basic_runtime& rt) {
  const std::int64_t n = a[0].to_int();
  // The range is checked before the cast to 32 bits: 4294967297 would otherwise become 1 and could
  // find a different object.
  if (n <= 0 || n > INT32_MAX) return basic_value::nothing();
  return basic_value::from_object(rt.handles().find(static_cast<std::int32_t>(n)));
}

// Built on the first call and kept from then on. The keys must be written as basic_name_key
// returns them, or the lookup misses the function.
const std::unordered_map<std::string, builtin>& table() {
  static const std::unordered_map<std::string, builtin> t = {
      {"len", {b_len, 1, 1}},
      {"left", {b_left, 2, 2}},
      {"right", {b_right, 2, 2}},
      {"mid", {b_mid, 2, 3}},
      {"ucase", {b_ucase, 1, 1}},
      {"lcase", {b_lcase, 1, 1}},
      {"trim", {b_trim, 1, 1}},
      {"instr", {b_instr, 2, 3}},
      {"replace", {b_replace, 3, 3}},
      {"chr", {b_chr, 1, 1}},
      {"asc", {b_asc, 1, 1}},
      {"cstr", {b_cstr, 1, 1}},
      {"clng", {b_clng, 1, 1}},
      {"cint", {b_cint, 1, 1}},
      {"cdbl", {b_cdbl, 1, 1}},
      {"ccur", {b_ccur, 1, 1}},
      {"cbool", {b_cbool, 1, 1}},
      {"cdate", {b_cdate, 1, 1}},
      {"val", {b_val, 1, 1}},
      {"abs", {b_abs, 1, 1}},
      {"int", {b_int, 1, 1}},
      {"fix", {b_fix, 1, 1}},
      {"round", {b_round, 1, 2}},
      {"sqr", {b_sqr, 1, 1}},
      {"min", {b_min, 2, 2}},
      {"max", {b_max, 2, 2}},
      {"iif", {b_iif, 3, 3}},
      {"now", {b_now, 0, 0}},
      {"date", {b_date, 0, 0}},
      {"dateserial", {b_dateserial, 3, 3}},
      {"timespan", {b_timespan, 1, 3}},
      {"year", {b_date_part<0>, 1, 1}},
      {"month", {b_date_part<1>, 1, 1}},
      {"day", {b_date_part<2>, 1, 1}},
      {"hour", {b_date_part<3>, 1, 1}},
      {"minute", {b_date_part<4>, 1, 1}},
      {"second", {b_date_part<5>, 1, 1}},
      {"weekday", {b_weekday, 1, 1}},
      {"isempty", {b_isempty, 1, 1}},
      {"isnull", {b_isnull, 1, 1}},
      {"isobject", {b_isobject, 1, 1}},
      {"isnumeric", {b_isnumeric, 1, 1}},
      {"typename", {b_typename, 1, 1}},
      {"vartype", {b_vartype, 1, 1}},
      {"formatnumber", {b_formatnumber, 1, 2}},
      {"formatcurrency", {b_formatcurrency, 1, 1}},
      {"formatdate", {b_formatdate, 1, 2}},
      {"format", {b_format, 2, 2}},
      {"array", {b_array, 0, 1000}},
      {"count", {b_count, 1, 1}},
      {"objecthandle", {b_objecthandle, 1, 1}},
      {"handleobject", {b_handleobject, 1, 1}},
  };
  return t;
}

}  // namespace

bool is_basic_builtin(std::string_view name) { return table().count(basic_name_key(name)) != 0; }

// False means only that the name is not a built-in, and out is then left alone. A wrong argument
// count or a bad value throws instead.
bool call_basic_builtin(std::string_view name, std::span<basic_value> args, Basic_runtime& runtime, basic_value& out) {
  const auto& t = table();
  auto it = t.find(basic_name_key(name));
  if (it == t.end()) return false;
  const builtin& b = it->second;
  const auto n = static_cast<int>(args.size());
  if (n < b.min_args || n > b.max_args) {
    // Gives "Mid takes 2 to 3 argument(s), 1 given", or a single number when the bounds are equal.
    std::string expected = b.min_args == b.max_args ? std::to_string(b.min_args)
                                                    : std::to_string(b.min_args) + " to " + std::to_string(b.max_args);
    throw basic_exeption(basic_error::bad_arguments,
                         std::string(name) + " takes " + expected + " argument(s), " + std::to_string(n) + " given");
  }
  // Assigned only after the function has returned, so out keeps its old value when it throws.
  out = b.fn(args, runtime);
  return true;
}
