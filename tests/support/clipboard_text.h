// The clipboard's Unicode text, as tests read back what a window copied.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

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

// Puts the Unicode text (ASCII here) alone on the clipboard; false when it
// could not be opened.
inline bool put_clipboard_text(const std::string& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  bool put = false;
  if (HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    auto* w = static_cast<wchar_t*>(::GlobalLock(h));
    for (std::size_t i = 0; i < text.size(); ++i) w[i] = static_cast<unsigned char>(text[i]);
    w[text.size()] = L'\0';
    ::GlobalUnlock(h);
    put = ::SetClipboardData(CF_UNICODETEXT, h) != nullptr;
    if (!put) ::GlobalFree(h);
  }
  ::CloseClipboard();
  return put;
}

// Keeps the clipboard open from a window of another thread, as another
// program holding it does, until released or destroyed.
class Clipboard_holder {
public:
  Clipboard_holder() {
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this] {
      HWND w = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      m_holding = w && ::OpenClipboard(w);
      ::SetEvent(m_ready);
      ::WaitForSingleObject(m_release, INFINITE);
      if (m_holding) ::CloseClipboard();
      if (w) ::DestroyWindow(w);
    });
    ::WaitForSingleObject(m_ready, INFINITE);
  }
  ~Clipboard_holder() { release(); }
  Clipboard_holder(const Clipboard_holder&) = delete;
  Clipboard_holder& operator=(const Clipboard_holder&) = delete;
  [[nodiscard]] bool holding() const { return m_holding; }
  void release() {
    if (!m_thread.joinable()) return;
    ::SetEvent(m_release);
    m_thread.join();
    ::CloseHandle(m_ready);
    ::CloseHandle(m_release);
  }

private:
  HANDLE m_ready = nullptr;
  HANDLE m_release = nullptr;
  bool m_holding = false;
  std::thread m_thread;
};

}  // namespace kavra_test
