/*
 * Remembers layout sizes for each report file as string values under one registry key of the
 * current user. Reading and writing both build the value's name with value_name, so a relative and
 * a full path to the same file lead to the same value. The sizes are treated as plain text, and a
 * missing key or value reads as an empty string.
 */
#include "reports/win/layout_sizes_store.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/viz_os/file_names.h"

namespace {

// The value's name: the file's full name, as Windows spells it.
std::wstring value_name(const std::string& utf8_file) {
  const std::optional<std::filesystem::path> file = viz_os::path_from_utf8(utf8_file);
  // A name that cannot become a path is used as it stands. Otherwise, with the current directory
  // C:\work, "a/../r.txt" becomes "C:\work\r.txt".
  if (!file) return viz_os::wide_text(utf8_file);
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(*file, error);
  return (error ? *file : full).lexically_normal().make_preferred().wstring();
}

const std::wstring& key_name() {
  static const std::wstring key = viz_os::wide_text(layout_sizes_key);
  return key;
}

}  // namespace

std::string stored_layout_sizes(const std::string& utf8_file) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key_name().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const std::wstring name = value_name(utf8_file);
  DWORD type = 0, size = 0;
  std::string sizes;
  // The first query has no buffer and only fetches type and byte count; another type or more than
  // 64 KB counts as nothing stored.
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size <= 64 * 1024) {
    // The extra character leaves room for an odd byte count: 7 bytes give 3 + 1 characters, which
    // hold 8.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
        ERROR_SUCCESS) {
      // The stored length normally includes the closing zero, which must not become part of the
      // text.
      text.resize(std::min<std::size_t>(size / sizeof(wchar_t), text.size()));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      sizes = viz_os::utf8_text(text);
    }
  }
  ::RegCloseKey(key);
  return sizes;
}

bool store_layout_sizes(const std::string& utf8_file, const std::string& sizes) {
  const std::wstring name = value_name(utf8_file);
  // "columns; rows" is what sizes_text answers when every size is fitted, so the value is removed
  // instead of stored.
  if (sizes.empty() || sizes == "columns; rows") {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key_name().c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return true;
    const LONG removed = ::RegDeleteValueW(key, name.c_str());
    ::RegCloseKey(key);
    // A value that was never there counts as removed.
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
  }
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key_name().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring text = viz_os::wide_text(sizes);
  // The length is in bytes and includes the closing zero: 20 characters are passed as 42 bytes.
  const LONG set = ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
  return set == ERROR_SUCCESS;
}
