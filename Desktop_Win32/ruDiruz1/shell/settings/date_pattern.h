#pragma once
// The short date pattern of the user's locale.

#include <functional>
#include <string>

// The sample date the locale is asked to format when it gives no pattern.
inline constexpr int sample_year = 1973;
inline constexpr int sample_month = 6;
inline constexpr int sample_day = 5;

// The pattern read off the date 5 June 1973 as the locale formats it, e.g.
// "05.06.1973" -> "dd.mm.yyyy", "6/5/73" -> "m/d/yy".
std::string date_pattern_from_sample_date(const std::string& formatted_sample);

// The locale's own pattern when it gave one, else the pattern read off the
// formatted sample date.
std::string choose_date_pattern(const std::string& locale_pattern,
                              const std::function<std::string()>& format_sample_date);
