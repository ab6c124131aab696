/*
 * Shows one bitmap in a centred popup window, with a single process-wide state shared by the
 * window procedure and the static methods. EnableSplashScreen sets the bitmap and must come before
 * ShowSplashScreen, which does nothing without one. The window goes away through HideSplashScreen,
 * a key or mouse press seen by PreTranslateAppMessage, or its own destruction.
 */
#include "platform/vqprp/win/splash_wnd.h"

#include "platform/afx/afx_guard.h"

namespace {

struct Splash_state {
  HBITMAP bitmap = nullptr;
  bool owned = false;
  HWND window = nullptr;
  ~Splash_state() {
    if (owned && bitmap) ::DeleteObject(bitmap);
  }
};

Splash_state& state() {
  static Splash_state s;
  return s;
}

// Gives 0 by 0 for a null or unreadable bitmap, which ShowSplashScreen takes as nothing to show.
SIZE bitmap_size(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

LRESULT CALLBACK splash_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (HBITMAP bitmap = state().bitmap) {
        HDC memory = ::CreateCompatibleDC(dc);
        // The previous object is kept to be selected back before the memory DC is deleted, leaving
        // the bitmap free of any DC.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        const SIZE size = bitmap_size(bitmap);
        ::BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
      }
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // Also covers destruction from outside, such as with the owner window, so no stale handle
      // stays in the state.
      if (state().window == hwnd) state().window = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

bool register_class() {
  // Runs once; a failure is remembered too and not retried.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AfxGuardedWndProc<splash_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = CSplashWnd::window_class;
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

void CSplashWnd::EnableSplashScreen(HBITMAP bitmap, BOOL bOwn) {
  Splash_state& s = state();
  // The same handle only changes ownership; going on would delete the very bitmap being kept.
  if (s.bitmap == bitmap) {
    s.owned = bOwn != FALSE;
    return;
  }
  if (s.owned && s.bitmap) ::DeleteObject(s.bitmap);
  s.bitmap = bitmap;
  s.owned = bOwn != FALSE;
  // Only repaints: the window takes the new bitmap's size at the next ShowSplashScreen.
  if (s.window) ::InvalidateRect(s.window, nullptr, FALSE);
}

void CSplashWnd::ShowSplashScreen(HWND parent) {
  Splash_state& s = state();
  const SIZE size = bitmap_size(s.bitmap);
  if (size.cx <= 0 || size.cy <= 0 || !register_class()) return;
  RECT over{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (parent && ::IsWindow(parent)) ::GetWindowRect(parent, &over);
  // Centres over the parent, or the primary screen without one: a parent from 100 to 900 and a
  // bitmap 300 wide give 100 + (800 - 300) / 2 = 350.
  const int x = over.left + ((over.right - over.left) - size.cx) / 2;
  const int y = over.top + ((over.bottom - over.top) - size.cy) / 2;
  // A window already up is reused and moved, keeping the owner it was created with.
  if (!s.window) {
    s.window = ::CreateWindowExA(WS_EX_TOOLWINDOW, window_class, "", WS_POPUP, x, y, size.cx, size.cy,
                                 parent && ::IsWindow(parent) ? parent : nullptr, nullptr, ::GetModuleHandleA(nullptr),
                                 nullptr);
    if (!s.window) return;
  }
  ::SetWindowPos(s.window, HWND_TOP, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(s.window, nullptr, FALSE);
  ::UpdateWindow(s.window);
}

void CSplashWnd::HideSplashScreen() {
  Splash_state& s = state();
  // DestroyWindow sends WM_NCDESTROY before it returns, so the procedure has normally cleared the
  // handle already.
  if (s.window) ::DestroyWindow(s.window);
  s.window = nullptr;
}

BOOL CSplashWnd::PreTranslateAppMessage(const MSG* pMsg) {
  // With no splash up, input passes through untouched; otherwise a press aimed at any window
  // closes it and is reported as handled.
  if (!pMsg || !state().window) return FALSE;
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      HideSplashScreen();
      return TRUE;
    default:
      return FALSE;
  }
}

HWND CSplashWnd::GetSplashWindow() noexcept { return state().window; }

HBITMAP CSplashWnd::GetSplashBitmap() noexcept { return state().bitmap; }
