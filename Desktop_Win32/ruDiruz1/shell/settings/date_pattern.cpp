/*
 * Finds a short date pattern, taking the locale's own when there is one and otherwise decoding a
 * formatted 5 June 1973. The day, month and year of that date begin with different digits, so one
 * pass from left to right tells the fields apart in whatever order they come.
 */
#include "shell/settings/date_pattern.h"

#include <cctype>

namespace {
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::string date_pattern_from_sample_date(const std::string& text) {
  std::string pattern;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (!is_digit(c)) {
      pattern += c;
      ++i;
      continue;
    }
    const char next = i + 1 < n ? text[i + 1] : '\0';
    // A leading zero belongs to a padded field: "05" gives dd, "06" gives mm, and a lone zero adds
    // nothing.
    if (c == '0') {
      if (next == '5')
        pattern += "dd";
      else if (next == '6')
        pattern += "mm";
      i += is_digit(next) ? 2 : 1;  // any other pair is dropped
    } else if (c == '1') {
      // Up to four digits are consumed here, so "1973" adds one yyyy and its later digits are not
      // decoded again.
      pattern += "yyyy";
      std::size_t taken = 0;
      while (taken < 4 && i < n && is_digit(text[i])) {
        ++i;
        ++taken;
      }
    } else if (c == '5') {
      pattern += 'd';
      ++i;
    } else if (c == '6') {
      pattern += 'm';
      ++i;
    } else if (c == '7' && next == '3') {
      pattern += "yy";
      i += 2;
    } else {
      ++i;  // a digit the sample date does not produce
    }
  }
  return pattern;
}

std::string choose_date_pattern(const std::string& locale_pattern,
                              const std::function<std::string()>& format_sample_date) {
  // The formatter is called only when the locale gave no pattern.
  if (!locale_pattern.empty()) return locale_pattern;
  return format_sample_date ? date_pattern_from_sample_date(format_sample_date()) : std::string();
}
