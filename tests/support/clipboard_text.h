// The clipboard's Unicode text, as tests read back what a window copied.
#pragma once

#include <windows.h>

#include <string>

namespace kavra_test {

// The clipboard's Unicode text as UTF-8; empty when there is none.
inline std::string clipboard_text() {
  std::string out;
  if (!::OpenClipboard(nullptr)) return out;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* w = static_cast<const wchar_t*>(::GlobalLock(h))) {
      const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
      if (n > 1) {
        out.resize(static_cast<std::size_t>(n - 1));
        ::WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
      }
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  return out;
}

}  // namespace kavra_test
