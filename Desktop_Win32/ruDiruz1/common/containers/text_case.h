// Texts compared without the case of their ASCII letters (other bytes as
// they are): the typed searches of lists and grids.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

[[nodiscard]] inline bool same_letter_ignoring_case(char a, char b) noexcept {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

[[nodiscard]] inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) noexcept {
  return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), same_letter_ignoring_case);
}

[[nodiscard]] inline bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && starts_with_ignoring_case(a, b);
}
