/*
 * Turns Basic's doubles into text by way of vq_number and vq_date, which hold the platform's
 * current formats, and reads dates back. Dates first pass through to_vq_date; those it refuses are
 * written by iso instead.
 */
#include "platform/kernel/basic/basic_format.h"

#include <cmath>
#include <cstdio>

#include "platform/kernel/basic/basic_value.h"
#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"

namespace {

// The year is checked before a vq_date is built from it. Seconds are not handed on, so a date
// written in the platform's patterns is exact to the minute.
bool to_vq_date(double days, vq_date& out) {
  int y, m, d, h, mi, s;
  basic_date_parts(days, y, m, d, h, mi, s);
  if (y < vq_date::min_year || y > vq_date::max_year) return false;
  out = vq_date(y, m, d, h, mi);
  return !out.IsNull();
}

std::string iso(double days) {
  int y, m, d, h, mi, s;
  basic_date_parts(days, y, m, d, h, mi, s);
  char buf[40];
  // A time of exactly midnight is left out, so a whole day gives the date alone.
  if (h == 0 && mi == 0 && s == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
  return buf;
}

}  // namespace

namespace basic_format {

std::string number_text(double value) { return vq_number(value).GetString().str(); }

std::string formatted_number(double value, int digits) {
  vq_number_formats f = vq_number::get_number_formats();
  if (digits < 0) digits = f.number.digits;
  // The fraction is added as zeros, which fixes its length: 2 digits give "#,##0.00", 0 digits
  // leave "#,##0" without a point.
  std::string format = "#,##0";
  if (digits > 0) {
    format += '.';
    format.append(static_cast<std::size_t>(digits), '0');
  }
  return vq_number(value).GetFormattedNumber(vq_string(format), false).str();
}

std::string formatted_currency(double value) { return vq_number(value).GetFormattedCurrency().str(); }

std::string number_by_format(double value, std::string_view format) {
  return vq_number(value).GetFormattedNumber(vq_string(format), false).str();
}

std::string date_text(double days) {
  vq_date d;
  if (!to_vq_date(days, d)) return iso(days);
  return d.GetString().str();
}

std::string date_by_pattern(double days, std::string_view pattern) {
  vq_date d;
  if (!to_vq_date(days, d)) return iso(days);
  return d.GetFormattedDate(vq_string(pattern)).str();
}

bool parse_date_text(std::string_view text, double& days) {
  vq_date d;
  if (text.empty() || !vq_date::Parse(vq_string(text), d) || d.IsNull()) return false;
  // The time becomes a fraction of the 1440 minutes in a day: 18:30 is 1110 / 1440, about 0.7708.
  // On failure days is left untouched.
  days = basic_date_serial(d.GetYear(), d.GetMonth(), d.GetDay()) + (d.GetHour() * 60 + d.GetMinute()) / 1440.0;
  return true;
}

char decimal_separator() { return vq_number::get_number_formats().number.decimal; }

}  // namespace basic_format
