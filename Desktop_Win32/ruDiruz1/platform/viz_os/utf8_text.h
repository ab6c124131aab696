#pragma once
// Text inside the program is UTF-8: checks and repairs of it, and the joining of
// the UTF-16 units that typed characters arrive in.

#include <string>
#include <string_view>

namespace viz_os {

// Appends the UTF-8 bytes of a code point (one of 0 to 0x10FFFF).
void append_utf8(char32_t cp, std::string& out);
// The code point at `at`, moving past it; false (and `at` kept) where no valid
// sequence starts.
[[nodiscard]] bool next_code_point(std::string_view text, std::size_t& at, char32_t& cp) noexcept;
// True for valid UTF-8: no stray byte, cut sequence, overlong form or surrogate.
[[nodiscard]] bool is_utf8(std::string_view text) noexcept;
// The text with every invalid byte replaced by U+FFFD; valid text unchanged.
[[nodiscard]] std::string utf8_repaired(std::string_view text);

// Joins the UTF-16 units of typed characters (WM_CHAR) into code points: a high
// surrogate waits for its low half; a half without its partner is U+FFFD.
class Utf16_joiner {
public:
  // The code points `unit` completes: none, one, or a dropped half and one.
  [[nodiscard]] std::u32string take(char16_t unit);

private:
  char16_t m_high = 0;
};

}  // namespace viz_os
