// The clipboard's Unicode text, as tests read back what a window copied.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace kavra_test {

// The clipboard is one for every test program of the run: a case that puts
// something there and reads it back, or has a window copy and reads what it
// copied, holds this turn so that another program's case does not come
// between. The mutex is the owning thread's to take again.
class Clipboard_turn {
public:
  Clipboard_turn() : m_mutex(::CreateMutexA(nullptr, FALSE, "Local\\kavra-test-clipboard")) {
    if (m_mutex) {
      const DWORD got = ::WaitForSingleObject(m_mutex, 120000);
      m_owned = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    }
  }
  ~Clipboard_turn() {
    if (m_owned) ::ReleaseMutex(m_mutex);
    if (m_mutex) ::CloseHandle(m_mutex);
  }
  Clipboard_turn(const Clipboard_turn&) = delete;
  Clipboard_turn& operator=(const Clipboard_turn&) = delete;

private:
  HANDLE m_mutex;
  bool m_owned = false;
};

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

// A window of another thread that owns the clipboard and promises a format
// it renders only on request: it either stops answering at once, or answers
// but never hands the data over, until released.
class Clipboard_promiser {
public:
  enum class hang { at_once, when_asked };
  Clipboard_promiser(UINT format, hang how) : m_how(how) {
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, format] {
      HWND w = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      ::SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      m_proc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&on_message)));
      if (w && ::OpenClipboard(w)) {
        m_promised = ::EmptyClipboard() && (::SetClipboardData(format, nullptr), ::GetClipboardOwner() == w);
        ::CloseClipboard();
      }
      ::SetEvent(m_ready);
      if (m_how == hang::at_once) {
        ::WaitForSingleObject(m_release, INFINITE);
      } else {
        for (MSG msg; ::MsgWaitForMultipleObjects(1, &m_release, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0;)
          while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      }
      if (w) ::DestroyWindow(w);
    });
    ::WaitForSingleObject(m_ready, INFINITE);
  }
  ~Clipboard_promiser() {
    ::SetEvent(m_release);
    m_thread.join();
    ::CloseHandle(m_ready);
    ::CloseHandle(m_release);
  }
  Clipboard_promiser(const Clipboard_promiser&) = delete;
  Clipboard_promiser& operator=(const Clipboard_promiser&) = delete;
  [[nodiscard]] bool promised() const { return m_promised; }

private:
  static LRESULT CALLBACK on_message(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Clipboard_promiser*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
    if (message == WM_RENDERFORMAT) {
      ::WaitForSingleObject(self->m_release, INFINITE);
      return 0;
    }
    if (message == WM_RENDERALLFORMATS || message == WM_DESTROYCLIPBOARD) return 0;
    return ::CallWindowProcA(self->m_proc, w, message, wp, lp);
  }
  hang m_how;
  HANDLE m_ready = nullptr;
  HANDLE m_release = nullptr;
  WNDPROC m_proc = nullptr;
  bool m_promised = false;
  std::thread m_thread;
};

// Bytes of a registered format alone on the clipboard; false when it could
// not be opened.
inline bool put_clipboard_bytes(UINT format, std::size_t size) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  bool put = false;
  if (HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size)) put = ::SetClipboardData(format, h) != nullptr;
  ::CloseClipboard();
  return put;
}

}  // namespace kavra_test
