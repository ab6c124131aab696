/*
 * Reads one value from an INI-style file, through the Win32 profile call on Windows and through
 * find_value elsewhere. The file is first read whole on both, so one that is missing, unreadable
 * or too large gives an empty optional, while a missing key gives an empty string.
 */
#include "platform/viz_os/profile_text.h"

#include <cstdio>
#include <memory>

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/text_trim.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace viz_os {

namespace {

#ifndef _WIN32
bool same_folded(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::string find_value(std::string_view text, std::string_view section, std::string_view key) {
  bool in_section = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = trimmed(text.substr(start, end - start), " \t\r");
    start = end + 1;
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      const std::size_t close = l.find(']');
      // A header without "]" ends the current section too, so the keys below it are skipped until
      // the next matching header.
      in_section = close != std::string_view::npos && same_folded(trimmed(l.substr(1, close - 1), " \t\r"), section);
      continue;
    }
    if (!in_section) continue;
    const std::size_t eq = l.find('=');
    // The first matching key wins, and a later section of the same name is searched as well if the
    // key was not found before.
    if (eq == std::string_view::npos || !same_folded(trimmed(l.substr(0, eq), " \t\r"), key)) continue;
    std::string_view v = trimmed(l.substr(eq + 1), " \t\r");
    // Needs two characters, so that a lone quote is not taken as both ends. Only one pair is
    // removed.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return {};
}
#endif

}  // namespace

std::optional<std::string> read_profile_text(const std::string& utf8_file, std::string_view section,
                                             std::string_view key, std::size_t max_chars) {
  // a file larger than a profile may be is not read, as one that cannot be opened
  std::string text;
  if (read_small_file(utf8_file, text) != Small_file::read) return std::nullopt;
#ifdef _WIN32
  // One more than max_chars leaves room for the terminating null, which the returned count leaves
  // out.
  std::wstring buffer(max_chars + 1, L'\0');
  const DWORD n = ::GetPrivateProfileStringW(wide_text(section).c_str(), wide_text(key).c_str(), L"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), wide_text(utf8_file).c_str());
  buffer.resize(n);
  std::string value = utf8_text(buffer);
#else
  std::string value = find_value(text, section, key);
#endif
  // The limit above counts wide units, this one bytes: ten "é" are 10 units but 20 bytes in UTF-8.
  if (value.size() > max_chars) value.resize(max_chars);
  return value;
}

}  // namespace viz_os
