// vq_string: the platform's string, a length and a text.
//
// The text is shared between copies and never changed in place while shared;
// a string may have no text at all (IsNull), which reads as the empty text.
#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class vq_string {
public:
  constexpr vq_string() noexcept = default;
  vq_string(const char* text);  // null: a string without text
  vq_string(const char* text, int length);
  vq_string(std::string_view text);
  vq_string(const std::string& text);

  // Decimal text of a signed 32-bit value.
  static vq_string FromLong(long value);

  int GetLength() const noexcept { return m_text ? static_cast<int>(m_text->size()) : 0; }
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  // True when the string has no text at all.
  bool IsNull() const noexcept { return !m_text; }

  // The text, or null for a string without text.
  const char* GetText() const noexcept { return m_text ? m_text->c_str() : nullptr; }
  // The text, "" for a string without text.
  const char* c_str() const noexcept { return m_text ? m_text->c_str() : ""; }
  std::string_view view() const noexcept { return m_text ? std::string_view(*m_text) : std::string_view(); }
  std::string str() const { return std::string(view()); }

  // Character at index, '\0' outside the text.
  char operator[](int index) const noexcept;

  // Up to count characters from start (count < 0: to the end); out-of-range
  // parts are cut off.
  vq_string SubStr(int start, int count = -1) const;

  // Resizes to length characters; new characters are blanks.
  void SetLen(int length);
  // Writable text of GetLength() characters (unshares the text first).
  char* GetBuffer();

  // Removes leading and trailing blanks, tabs and line breaks.
  void Trim();
  // Replaces every occurrence of what by with, left to right.
  void Replace(const vq_string& what, const vq_string& with);
  // Upper-cases the ASCII letters in place.
  void MakeUpper();

  vq_string& operator+=(const vq_string& other);
  vq_string& operator+=(char c);
  friend vq_string operator+(const vq_string& a, const vq_string& b) {
    vq_string r(a);
    r += b;
    return r;
  }

  // Byte-wise comparisons; a string without text equals the empty text.
  friend bool operator==(const vq_string& a, const vq_string& b) noexcept { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const vq_string& a, const vq_string& b) noexcept {
    return a.view() <=> b.view();
  }

private:
  std::string& writable();

  std::shared_ptr<std::string> m_text;
};

// The collation of the platform: -1, 0 or 1 for a before, equal to or after b.
// A null text counts as the empty text. The default collates with the C
// library's current collation locale.
using string_collate_function = int (*)(const char* a, const char* b);
int string_collate_fun(const char* a, const char* b);
// Installs another collation (null restores the default); returns the old one.
string_collate_function set_string_collate_fun(string_collate_function fun) noexcept;

// The platform's empty string.
extern constinit const vq_string g_aEmptyStr;
