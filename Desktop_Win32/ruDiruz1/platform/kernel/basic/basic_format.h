// Texts of Basic numbers, currency and dates in the platform's current formats.
#pragma once

#include <string>
#include <string_view>

namespace basic_format {

// Plain text of a number: up to 15 significant digits, current decimal separator.
[[nodiscard]] std::string number_text(double value);
// Grouped number with the number fraction digits (digits < 0: the current default).
[[nodiscard]] std::string formatted_number(double value, int digits = -1);
// Grouped currency with the currency fraction digits and symbol.
[[nodiscard]] std::string formatted_currency(double value);
// Number by a format text ('0', '#', '.', ',', '%').
[[nodiscard]] std::string number_by_format(double value, std::string_view format);
// Date in the platform's current date pattern, or by a pattern of the platform's
// letters (d, dd, ddd, m, mm, mmm, yy, yyyy, h, hh, n, nn, tt). A date outside the
// platform's range (1900 to 5983) is written "yyyy-mm-dd hh:nn:ss".
[[nodiscard]] std::string date_text(double days);
[[nodiscard]] std::string date_by_pattern(double days, std::string_view pattern);
// Reads a date written in the platform's current pattern.
[[nodiscard]] bool parse_date_text(std::string_view text, double& days);
// The current decimal separator.
[[nodiscard]] char decimal_separator();

}  // namespace basic_format
