#pragma once
// Trimming of text read from lines of settings, templates and definitions.

#include <string_view>

namespace viz_os {

// The text without any of `chars` at its start and at its end.
[[nodiscard]] constexpr std::string_view trimmed(std::string_view text, std::string_view chars = " \t") noexcept {
  const std::size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

}  // namespace viz_os
