#include "editor/window/win32_text_clipboard.h"

#include <cstring>

#include "platform/afx/afxwin.h"

namespace {
void clipboard_error(const char* text) { AfxMessageBox(text, MB_ICONERROR); }
}  // namespace

bool Win32_text_clipboard::put_text(const std::string& text) {
  if (!::OpenClipboard(nullptr)) {
    clipboard_error("Cannot open clipboard!");
    return false;
  }
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!memory) {
    clipboard_error("Cannot alloc global memory!");
    ::CloseClipboard();
    return false;
  }
  if (void* bytes = ::GlobalLock(memory)) {
    std::memcpy(bytes, text.data(), text.size());
    static_cast<char*>(bytes)[text.size()] = '\0';
    ::GlobalUnlock(memory);
  }
  if (!::EmptyClipboard()) {
    ::GlobalFree(memory);
    clipboard_error("Cannot empty the clipboard!");
    ::CloseClipboard();
    return false;
  }
  if (!::SetClipboardData(CF_TEXT, memory)) {
    // The clipboard did not take the block: it is still ours to free.
    ::GlobalFree(memory);
    clipboard_error("Cannot set clipboard data!");
    ::CloseClipboard();
    return false;
  }
  if (!::CloseClipboard()) {
    clipboard_error("Cannot close clipboard!");
    return false;
  }
  return true;
}

std::string Win32_text_clipboard::get_text() {
  std::string text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(::GlobalLock(data))) {
      std::size_t limit = ::GlobalSize(data);
      text.assign(bytes, strnlen(bytes, limit));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

void install_win32_text_clipboard() {
  static Win32_text_clipboard clipboard;
  set_text_clipboard(&clipboard);
}
