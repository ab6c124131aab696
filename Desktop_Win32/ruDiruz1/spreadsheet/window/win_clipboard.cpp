/*
 * Moves named byte formats and Unicode text between the program and the Windows clipboard, all on
 * the calling thread. Each transfer opens the clipboard for itself, with a short retry, and closes
 * it on return. set_data empties the clipboard first, so text that is to stand beside the formats
 * has to be added after it, by add_text without `replace`.
 */
#include "spreadsheet/window/win_clipboard.h"

#include <cstring>

namespace {

// Opens the clipboard for a while, retrying briefly when another window has it.
class Open_clipboard {
public:
  explicit Open_clipboard(HWND owner) {
    // Up to ten tries with a nominal 5 ms pause after each failure, so a clipboard that stays held
    // blocks the caller for some 50 ms.
    for (int i = 0; i < 10 && !m_open; ++i) {
      m_open = ::OpenClipboard(owner) != FALSE;
      if (!m_open) ::Sleep(5);
    }
  }
  ~Open_clipboard() {
    if (m_open) ::CloseClipboard();
  }
  Open_clipboard(const Open_clipboard&) = delete;
  Open_clipboard& operator=(const Open_clipboard&) = delete;
  explicit operator bool() const noexcept { return m_open; }

private:
  bool m_open = false;
};

// Moveable global memory holding the bytes; null when none could be had.
HGLOBAL global_copy(const void* data, std::size_t size) {
  // One byte at least, because a moveable block of size zero cannot be locked.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!memory) return nullptr;
  void* p = ::GlobalLock(memory);
  if (!p) {
    ::GlobalFree(memory);
    return nullptr;
  }
  if (size) std::memcpy(p, data, size);
  ::GlobalUnlock(memory);
  return memory;
}

// The clipboard takes the memory only when it accepts it.
bool put(UINT format, HGLOBAL memory) {
  if (!memory) return false;
  if (::SetClipboardData(format, memory)) return true;
  ::GlobalFree(memory);
  return false;
}

}  // namespace

Win_clipboard_medium& Win_clipboard_medium::instance() {
  static Win_clipboard_medium medium;
  return medium;
}

bool Win_clipboard_medium::set_data(const std::map<std::string, std::vector<std::uint8_t>>& formats) {
  const Open_clipboard open(m_owner);
  if (!open || !::EmptyClipboard()) return false;
  bool all = true;
  for (const auto& [name, bytes] : formats) {
    const UINT format = ::RegisterClipboardFormatA(name.c_str());
    // `all` is tested last, so the remaining formats are still put after one has failed.
    all = format != 0 && put(format, global_copy(bytes.data(), bytes.size())) && all;
  }
  return all;
}

bool Win_clipboard_medium::get_data(const std::string& name, std::vector<std::uint8_t>& out) const {
  out.clear();
  const UINT format = ::RegisterClipboardFormatA(name.c_str());
  if (!format || !::IsClipboardFormatAvailable(format)) return false;
  const Open_clipboard open(m_owner);
  if (!open) return false;
  HANDLE memory = ::GetClipboardData(format);
  if (!memory) return false;
  const SIZE_T size = ::GlobalSize(memory);
  const void* p = ::GlobalLock(memory);
  if (!p) return false;
  // Takes the whole block, which the system may have made larger than the writer asked for.
  out.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
  ::GlobalUnlock(memory);
  return true;
}

bool Win_clipboard_medium::add_text(const std::string& utf8, bool replace) {
  const int n =
      utf8.empty() ? 0 : ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  // Opened only after the conversion, which keeps the time other programs are shut out short.
  const Open_clipboard open(m_owner);
  if (!open) return false;
  // Without `replace` the formats already there stay and only the Unicode text is set.
  if (replace && !::EmptyClipboard()) return false;
  // the system makes the ANSI text of other programs from the Unicode one
  return put(CF_UNICODETEXT, global_copy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
}
