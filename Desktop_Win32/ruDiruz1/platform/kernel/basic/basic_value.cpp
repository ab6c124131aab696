#include "platform/kernel/basic/basic_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_format.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/zoZE010/civil_date.h"

namespace {

[[noreturn]] void mismatch(const basic_value& v, const char* target) {
  throw basic_exeption(basic_error::type_mismatch, "Type mismatch: " + v.type_name() + " cannot be used as " + target);
}

std::int64_t round_to_int(double d, const basic_value& v) {
  if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
    throw basic_exeption(basic_error::overflow, "Overflow: " + v.to_string() + " is too large for an integer");
  return static_cast<std::int64_t>(std::nearbyint(d));
}

bool read_int(std::string_view& s, int digits_min, int digits_max, int& out) noexcept {
  int n = 0, v = 0;
  while (n < static_cast<int>(s.size()) && n < digits_max && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
  if (n < digits_min) return false;
  s.remove_prefix(n);
  out = v;
  return true;
}

bool read_char(std::string_view& s, char c) noexcept {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

bool read_time(std::string_view& s, double& fraction) noexcept {
  int h = 0, mi = 0, se = 0;
  if (!read_int(s, 1, 2, h) || !read_char(s, ':') || !read_int(s, 2, 2, mi)) return false;
  if (read_char(s, ':') && !read_int(s, 2, 2, se)) return false;
  if (h > 23 || mi > 59 || se > 59) return false;
  fraction = (h * 3600 + mi * 60 + se) / 86400.0;
  return true;
}

std::string_view trim(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

double basic_date_serial(int year, int month, int day) noexcept {
  // Months outside 1..12 and days outside the month roll over, as DateSerial does.
  long long y = year + (month - 1) / 12;
  int m = (month - 1) % 12;
  if (m < 0) m += 12, --y;
  return static_cast<double>(days_from_civil(y, static_cast<unsigned>(m + 1), 1) + serial_days_1970 + (day - 1));
}

void basic_date_parts(double days, int& year, int& month, int& day, int& hour, int& minute, int& second) noexcept {
  if (!std::isfinite(days) || std::fabs(days) > 1e8) days = 0;
  double whole = std::floor(days);
  long long secs = std::llround((days - whole) * 86400.0);
  if (secs >= 86400) secs -= 86400, whole += 1;
  const Civil_date c = civil_from_days(static_cast<std::int64_t>(whole) - serial_days_1970);
  year = c.year;
  month = c.month;
  day = c.day;
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

bool basic_parse_date(std::string_view text, double& days) noexcept {
  std::string_view s = trim(text);
  std::string_view t = s;
  double fraction = 0;
  if (read_time(t, fraction) && t.empty()) {
    days = fraction;
    return true;
  }
  int y = 0, m = 0, d = 0;
  if (!read_int(s, 4, 4, y) || !read_char(s, '-') || !read_int(s, 1, 2, m) || !read_char(s, '-') ||
      !read_int(s, 1, 2, d))
    return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  double serial = basic_date_serial(y, m, d);
  int cy, cm, cd, h, mi, se;
  basic_date_parts(serial, cy, cm, cd, h, mi, se);
  if (cm != m) return false;  // 2023-02-30
  if (!s.empty()) {
    if (!read_char(s, ' ') && !read_char(s, 'T')) return false;
    if (!read_time(s, fraction) || !s.empty()) return false;
  }
  days = serial + fraction;
  return true;
}

bool basic_parse_number(std::string_view text, double& value, bool& integral) noexcept {
  std::string_view s = trim(text);
  if (s.empty() || s.size() > 300) return false;
  const char dec = basic_format::decimal_separator();
  std::string buf;
  buf.reserve(s.size());
  integral = true;
  bool digit = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      buf += c;
    } else if ((c == '-' || c == '+') && (i == 0 || s[i - 1] == 'e' || s[i - 1] == 'E')) {
      buf += c;
    } else if (c == '.' || c == dec) {
      integral = false;
      buf += '.';
    } else if ((c == 'e' || c == 'E') && digit) {
      integral = false;
      buf += 'e';
    } else {
      return false;
    }
  }
  if (!digit) return false;
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(buf.c_str(), &end);
  if (end != buf.c_str() + buf.size() || !std::isfinite(d)) return false;
  if (integral && std::fabs(d) >= 9.2e18) integral = false;
  value = d;
  return true;
}

int basic_value::variant_type_code() const noexcept {
  switch (m_kind) {
    case value_kind::empty:
      return variant_code::empty;
    case value_kind::null:
      return variant_code::null;
    case value_kind::boolean:
      return variant_code::boolean;
    case value_kind::integer:
      return (m_i >= std::numeric_limits<std::int32_t>::min() && m_i <= std::numeric_limits<std::int32_t>::max())
                 ? variant_code::integer
                 : variant_code::integer64;
    case value_kind::number:
      return variant_code::number;
    case value_kind::currency:
      return variant_code::currency;
    case value_kind::string:
      return variant_code::string;
    case value_kind::date:
      return variant_code::date;
    case value_kind::span:
      return variant_code::span;
    case value_kind::object:
      return variant_code::object;
  }
  return variant_code::empty;
}

std::string basic_value::type_name() const {
  switch (m_kind) {
    case value_kind::empty:
      return "Empty";
    case value_kind::null:
      return "Null";
    case value_kind::boolean:
      return "Boolean";
    case value_kind::integer:
      return "Integer";
    case value_kind::number:
      return "Number";
    case value_kind::currency:
      return "Currency";
    case value_kind::string:
      return "String";
    case value_kind::date:
      return "Date";
    case value_kind::span:
      return "TimeSpan";
    case value_kind::object:
      return m_o ? std::string(m_o->basic_type_name()) : std::string("Nothing");
  }
  return "Empty";
}

bool basic_value::to_bool() const {
  switch (m_kind) {
    case value_kind::empty:
      return false;
    case value_kind::boolean:
    case value_kind::integer:
      return m_i != 0;
    case value_kind::number:
    case value_kind::currency:
    case value_kind::span:
      return m_d != 0.0;
    case value_kind::string: {
      if (m_s.size() == 4 && (m_s == "True" || m_s == "TRUE" || m_s == "true")) return true;
      if (m_s.size() == 5 && (m_s == "False" || m_s == "FALSE" || m_s == "false")) return false;
      double d;
      bool integral;
      if (basic_parse_number(m_s, d, integral)) return d != 0.0;
      mismatch(*this, "Boolean");
    }
    default:
      mismatch(*this, "Boolean");
  }
}

std::int64_t basic_value::to_int() const {
  switch (m_kind) {
    case value_kind::empty:
      return 0;
    case value_kind::boolean:
      return m_i ? -1 : 0;
    case value_kind::integer:
      return m_i;
    case value_kind::number:
    case value_kind::currency:
    case value_kind::span:
      return round_to_int(m_d, *this);
    case value_kind::string: {
      double d;
      bool integral;
      if (!basic_parse_number(m_s, d, integral)) mismatch(*this, "Integer");
      return round_to_int(d, *this);
    }
    default:
      mismatch(*this, "Integer");
  }
}

std::int32_t basic_value::to_long() const {
  std::int64_t i = to_int();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
    throw basic_exeption(basic_error::overflow, "Overflow: " + std::to_string(i) + " is too large for a Long");
  return static_cast<std::int32_t>(i);
}

double basic_value::to_double() const {
  switch (m_kind) {
    case value_kind::empty:
      return 0.0;
    case value_kind::boolean:
      return m_i ? -1.0 : 0.0;
    case value_kind::integer:
      return static_cast<double>(m_i);
    case value_kind::number:
    case value_kind::currency:
    case value_kind::span:
    case value_kind::date:
      return m_d;
    case value_kind::string: {
      double d;
      bool integral;
      if (!basic_parse_number(m_s, d, integral)) mismatch(*this, "Number");
      return d;
    }
    default:
      mismatch(*this, "Number");
  }
}

double basic_value::to_date() const {
  switch (m_kind) {
    case value_kind::empty:
      return 0.0;
    case value_kind::date:
      return m_d;
    case value_kind::integer:
    case value_kind::number:
      return to_double();
    case value_kind::string: {
      double d;
      if (!basic_parse_date(m_s, d) && !basic_format::parse_date_text(m_s, d)) mismatch(*this, "Date");
      return d;
    }
    default:
      mismatch(*this, "Date");
  }
}

std::string basic_value::to_string() const {
  switch (m_kind) {
    case value_kind::empty:
    case value_kind::null:
      return {};
    case value_kind::boolean:
      return m_i ? "True" : "False";
    case value_kind::integer:
      return std::to_string(m_i);
    case value_kind::number:
      return basic_format::number_text(m_d);
    case value_kind::currency:
      return basic_format::formatted_currency(m_d);
    case value_kind::span:
      return basic_format::number_text(m_d);
    case value_kind::string:
      return m_s;
    case value_kind::date:
      return basic_format::date_text(m_d);
    case value_kind::object:
      mismatch(*this, "String");
  }
  return {};
}

basic_object_ref basic_value::to_object() const {
  if (m_kind != value_kind::object) mismatch(*this, "an object");
  return m_o;
}

bool operator==(const basic_value& a, const basic_value& b) noexcept {
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case value_kind::empty:
    case value_kind::null:
      return true;
    case value_kind::boolean:
    case value_kind::integer:
      return a.m_i == b.m_i;
    case value_kind::string:
      return a.m_s == b.m_s;
    case value_kind::object:
      return basic_same_object(a.m_o, b.m_o);
    default:
      return a.m_d == b.m_d;
  }
}

void basic_value::copy_payload(const basic_value& other) {
  if (m_kind == value_kind::string)
    new (&m_s) std::string(other.m_s);
  else
    new (&m_o) basic_object_ref(other.m_o);
}

void basic_value::move_payload(basic_value& other) noexcept {
  if (m_kind == value_kind::string)
    new (&m_s) std::string(std::move(other.m_s));
  else
    new (&m_o) basic_object_ref(std::move(other.m_o));
}

void basic_value::drop_payload() noexcept {
  if (m_kind == value_kind::string)
    m_s.~basic_string();
  else
    m_o.~basic_object_ref();
}

const std::string& basic_value::no_string() noexcept {
  static const std::string empty;
  return empty;
}

const basic_object_ref& basic_value::no_object() noexcept {
  static const basic_object_ref none;
  return none;
}
static_assert(sizeof(basic_value) == 64, "the interpreter stack counts values by a shift");
