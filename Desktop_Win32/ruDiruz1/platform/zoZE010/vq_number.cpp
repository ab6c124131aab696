/*
 * Converts numbers to text and back using process-wide separators, currency settings and patterns,
 * all guarded by one mutex. For output, a pattern is split by sign, parsed into literals and digit
 * counts, and filled with digits from snprintf. For input, the text is first rewritten into the
 * plain form strtod reads. Setters change only the raw settings; the default patterns derived from
 * them are rebuilt in a separate step.
 */
#include "platform/zoZE010/vq_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

#include "platform/zoZE010/variant.h"

namespace {

// Not recursive. Functions here hold it only long enough to copy or store settings, and
// formats_unlocked may be called only while it is held.
std::mutex g_formats_lock;

vq_number_formats built_in_formats() {
  vq_number_formats f;
  // 3 takes the default branch in prepare_defaults: number, space, symbol.
  f.currency_placement = 3;
  f.format_mode = -1;
  return f;
}

vq_number_formats& formats_unlocked() {
  static vq_number_formats formats = built_in_formats();
  return formats;
}

// Grouping 3 with 2 digits gives "#,##0.00"; no grouping and no digits gives "0". The comma and
// point are pattern signs only: format_with puts in the configured characters and group size.
std::string digits_pattern(const vq_number_format_chars& c) {
  std::string s = c.grouping > 0 ? "#,##0" : "0";
  if (c.digits > 0) {
    s += '.';
    s.append(static_cast<std::size_t>(c.digits), '0');
  }
  return s;
}

// Rebuilds the derived patterns inside f. Pass the shared settings only under the lock, or a
// private copy as GetFormattedCurrency does.
void prepare_defaults(vq_number_formats& f) {
  f.default_format = vq_string(std::string_view());
  f.default_number_format = vq_string(digits_pattern(f.number));
  std::string cur = digits_pattern(f.currency);
  if (!f.currency_symbol.IsEmpty()) {
    // Quoted so that parse_section takes the symbol as literal text, even if it contains a point
    // or another pattern sign.
    std::string sym = "\"";
    sym += f.currency_symbol.str();
    sym += '"';
    switch (f.currency_placement) {
      case 0:
        cur = sym + cur;
        break;
      case 1:
        cur = cur + sym;
        break;
      case 2:
        cur = sym + " " + cur;
        break;
      default:
        cur = cur + " " + sym;
        break;
    }
  }
  f.default_currency_format = vq_string(cur);
}

// Decimal text of |value| with exactly decimals fraction digits.
std::string fixed_text(double value, int decimals) {
  // The first call only measures the length; the second writes the text, with its terminator in
  // the extra byte.
  const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, value);
  return s;
}

// Adds a separator wherever the count of digits still to come is a multiple of the group size.
// "1234567" by 3 breaks with 6 and 3 digits left, giving 1,234,567.
std::string group(const std::string& int_digits, char sep, int grouping) {
  if (grouping <= 0 || sep == '\0') return int_digits;
  std::string out;
  const std::size_t n = int_digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += int_digits[i];
    const std::size_t left = n - i - 1;
    if (left > 0 && left % static_cast<std::size_t>(grouping) == 0) out += sep;
  }
  return out;
}

// A '#' before the point is not counted, because it asks for no digit; only zeros set a minimum
// length.
struct format_section {
  std::string prefix, suffix;
  int int_zeros = 0;    // '0' before the point
  int frac_zeros = 0;   // '0' after the point
  int frac_hashes = 0;  // '#' after the point
  bool has_point = false;
  bool grouping = false;
  bool percent = false;
  bool has_digits = false;
};

// The first run of 0, #, comma and point is the number; text before it becomes the prefix and
// everything after it the suffix, later placeholders included. "#,##0.00 kg" gives one integer
// zero, two fraction zeros, grouping and the suffix " kg". A comma counts only once the run has
// begun.
format_section parse_section(std::string_view f) {
  format_section s;
  bool in_number = false, after_number = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    std::string& lit = after_number || in_number ? s.suffix : s.prefix;
    if (c == '"') {
      std::size_t e = f.find('"', i + 1);
      if (e == std::string_view::npos) e = f.size();
      if (in_number) {
        in_number = false;
        after_number = true;
      }
      (after_number ? s.suffix : s.prefix).append(f.substr(i + 1, e - i - 1));
      i = e;
    } else if (c == '\\' && i + 1 < f.size()) {
      if (in_number) {
        in_number = false;
        after_number = true;
      }
      (after_number ? s.suffix : s.prefix) += f[++i];
    } else if (!after_number && (c == '0' || c == '#' || c == '.' || (c == ',' && in_number))) {
      in_number = true;
      s.has_digits = true;
      if (c == '.')
        s.has_point = true;
      else if (c == ',')
        s.grouping = true;
      else if (s.has_point)
        (c == '0' ? s.frac_zeros : s.frac_hashes)++;
      else if (c == '0')
        s.int_zeros++;
    } else {
      if (in_number) {
        in_number = false;
        after_number = true;
      }
      // The sign also stays in the text as a literal, so 0.25 under "0%" shows as "25%".
      if (c == '%') s.percent = true;
      (after_number ? s.suffix : lit) += c;
    }
  }
  return s;
}

std::string format_with(double value, std::string_view format, const vq_number_format_chars& chars,
                        bool allow_sections) {
  const std::size_t semi = allow_sections ? format.find(';') : std::string_view::npos;
  bool sign = value < 0;
  std::string_view part = format;
  // The part after the semicolon serves negative values and replaces the minus: -5 under "0;(0)"
  // gives "(5)". If that part is empty, the first one is used and the minus returns.
  if (semi != std::string_view::npos) {
    part = sign ? format.substr(semi + 1) : format.substr(0, semi);
    sign = false;
    if (part.empty()) part = format.substr(0, semi), sign = value < 0;
  }
  const format_section s = parse_section(part);
  double v = std::fabs(value);
  if (s.percent) v *= 100.0;
  // A pattern without placeholders yields only its literal text, whatever the value.
  if (!s.has_digits) return s.prefix + s.suffix;
  const int decimals = std::min(s.frac_zeros + s.frac_hashes, 15);
  std::string text = fixed_text(v, decimals);
  std::string int_part = text, frac;
  if (const std::size_t p = text.find('.'); p != std::string::npos) {
    int_part = text.substr(0, p);
    frac = text.substr(p + 1);
  }
  while (static_cast<int>(frac.size()) > s.frac_zeros && !frac.empty() && frac.back() == '0') frac.pop_back();
  // With only '#' before the point a lone zero is dropped, so 0.5 under "#.##" gives ".5".
  if (int_part == "0" && s.int_zeros == 0) int_part.clear();
  while (static_cast<int>(int_part.size()) < s.int_zeros) int_part.insert(int_part.begin(), '0');
  // Comes after the zero padding so that padded zeros are grouped too: 7 under "0,000" gives
  // "0,007".
  if (s.grouping) int_part = group(int_part, chars.thousands, chars.grouping);
  std::string out = s.prefix;
  // The minus is left out when every digit shown is zero, so -0.001 under "0.00" is "0.00" and not
  // "-0.00". It goes in front of the prefix.
  if (sign &&
      (int_part.find_first_not_of("0") != std::string::npos || frac.find_first_not_of('0') != std::string::npos))
    out.insert(out.begin(), '-');
  out += int_part;
  if (!frac.empty()) out += chars.decimal, out += frac;
  out += s.suffix;
  return out;
}

}  // namespace

// Cuts toward zero, -2.7 giving -2, and clamps to the 32-bit range. NaN is handled first because
// it would slip past both limits into the cast.
long vq_number::GetLong() const noexcept {
  if (std::isnan(m_dValue)) return 0;
  const double t = std::trunc(m_dValue);
  if (t >= 2147483647.0) return 2147483647L;
  if (t <= -2147483648.0) return -2147483647L - 1;
  return static_cast<long>(t);
}

bool vq_number::Parse(const vq_string& text, vq_number& out) {
  vq_number_format_chars c;
  {
    std::lock_guard lock(g_formats_lock);
    c = formats_unlocked().number;
  }
  const std::string_view v = text.view();
  // Holds the number with '.' as its point and no group separators. With '.' for thousands and ','
  // as decimal, "1.234,5" becomes "1234.5".
  std::string clean;
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  std::size_t e = v.size();
  while (e > i && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
  if (i == e) return false;
  bool seen_point = false, seen_digit = false;
  for (std::size_t k = i; k < e; ++k) {
    const char ch = v[k];
    // A sign may stand only at the start or right after the exponent letter.
    if ((ch == '+' || ch == '-') && (k == i || v[k - 1] == 'e' || v[k - 1] == 'E')) {
      clean += ch;
    } else if (ch >= '0' && ch <= '9') {
      clean += ch;
      seen_digit = true;
    } else if (!seen_point && (ch == c.decimal || (ch == '.' && c.thousands != '.' && c.decimal != '.'))) {
      clean += '.';
      seen_point = true;
    } else if (ch == c.thousands && c.thousands != c.decimal && !seen_point && seen_digit) {
      // group separator
    } else if ((ch == 'e' || ch == 'E') && seen_digit) {
      clean += 'e';
      // No point or group separator may follow an exponent.
      seen_point = true;
    } else {
      return false;
    }
  }
  if (!seen_digit) return false;
  char* end = nullptr;
  const double d = std::strtod(clean.c_str(), &end);
  // Catches what the character checks let through, such as "1e" or a second exponent, where strtod
  // stops early.
  if (end != clean.c_str() + clean.size()) return false;
  out = vq_number(d);
  return true;
}

vq_string vq_number::GetString() const {
  char decimal;
  {
    std::lock_guard lock(g_formats_lock);
    decimal = formats_unlocked().number.decimal;
  }
  char buf[40];
  // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3. The zero test turns
  // negative zero into plain "0".
  std::snprintf(buf, sizeof buf, "%.15g", m_dValue == 0.0 ? 0.0 : m_dValue);
  for (char* p = buf; *p; ++p)
    if (*p == '.') *p = decimal;
  return vq_string(buf);
}

vq_string vq_number::GetFormattedNumber(const vq_string& format, bool currency) const {
  return GetFormattedNumber(format, get_number_formats(), currency);
}

vq_string vq_number::GetFormattedNumber(const vq_string& format, const vq_number_formats& formats,
                                        bool currency) const {
  // An empty pattern means the plain text, without grouping. The currency flag selects the
  // separator set, not the pattern.
  if (format.IsEmpty()) {
    std::string s = GetString().str();
    return vq_string(s);
  }
  return vq_string(format_with(m_dValue, format.view(), currency ? formats.currency : formats.number, true));
}

vq_string vq_number::GetFormattedCurrency() const {
  // Derives the currency pattern on a private copy, so it matches the current settings even if
  // PrepareDefaultFormatStr was not called, and the shared table is not changed.
  const vq_number_formats f = get_number_formats();
  vq_number_formats tmp = f;
  prepare_defaults(tmp);
  return GetFormattedNumber(tmp.default_currency_format, f, true);
}

vq_number operator/(vq_number a, vq_number b) {
  // The test also catches negative zero.
  if (b.m_dValue == 0.0) variant::_Throw(variant_error::division_by_zero);
  return vq_number(a.m_dValue / b.m_dValue);
}

void vq_number::SetNumberFormatChars(char thousands, char decimal, int grouping, int digits) {
  std::lock_guard lock(g_formats_lock);
  // Negative digit counts are stored as 0. The default patterns keep their old form until
  // PrepareDefaultFormatStr runs.
  formats_unlocked().number = {thousands, decimal, grouping, digits < 0 ? 0 : digits};
}

void vq_number::SetCurrencyFormatChars(char thousands, char decimal, int grouping, int digits) {
  std::lock_guard lock(g_formats_lock);
  formats_unlocked().currency = {thousands, decimal, grouping, digits < 0 ? 0 : digits};
}

void vq_number::SetCurrencySymbol(const vq_string& symbol) {
  std::lock_guard lock(g_formats_lock);
  formats_unlocked().currency_symbol = symbol;
}

void vq_number::SetCurrencyPlacement(int placement) {
  std::lock_guard lock(g_formats_lock);
  formats_unlocked().currency_placement = placement;
}

void vq_number::SetFormatMode(int mode) {
  std::lock_guard lock(g_formats_lock);
  formats_unlocked().format_mode = mode;
}

int vq_number::GetFormatMode() {
  std::lock_guard lock(g_formats_lock);
  return formats_unlocked().format_mode;
}

// Call it after changing separators, symbol or placement if the stored default patterns are to
// follow.
void vq_number::PrepareDefaultFormatStr() {
  std::lock_guard lock(g_formats_lock);
  prepare_defaults(formats_unlocked());
}

vq_number_formats vq_number::get_number_formats() {
  std::lock_guard lock(g_formats_lock);
  return formats_unlocked();
}

void vq_number::ResetFormats() {
  std::lock_guard lock(g_formats_lock);
  formats_unlocked() = built_in_formats();
}

// Reads only the leading digits, so "3;2;0" gives 3. Text without leading digits, a zero, or more
// than six digits falls back to 3; the length limit also keeps atoi from overflowing.
int group_digits_from_locale(const std::string& grouping) {
  std::string digits;
  for (char c : grouping) {
    if (c < '0' || c > '9') break;
    digits += c;
  }
  const int value = digits.empty() || digits.size() > 6 ? 0 : std::atoi(digits.c_str());
  return value < 1 ? 3 : value;
}
