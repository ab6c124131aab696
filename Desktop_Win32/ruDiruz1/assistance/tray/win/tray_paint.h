#pragma once
// Painting of the tray windows: their font, WM_PAINT and WM_PRINTCLIENT.

#include <windows.h>

// Arial of the given point size on the screen.
inline HFONT make_tray_font(int points, int weight) {
  HDC screen = ::GetDC(nullptr);
  const int height = -::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  return ::CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

// WM_PAINT of the tray windows: begin, paint the DC, end.
template <class Paint>
void paint_tray_window(HWND window, Paint&& paint) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  paint(dc, ps.rcPaint);
  ::EndPaint(window, &ps);
}

// WM_PAINT and WM_PRINTCLIENT of a window that paints itself into a DC, the
// whole client for a print; true when the message was one of them.
template <class Paint>
bool paint_tray_message(HWND window, UINT message, WPARAM wParam, Paint&& paint) {
  if (message == WM_PAINT) {
    paint_tray_window(window, paint);
    return true;
  }
  if (message != WM_PRINTCLIENT) return false;
  RECT all;
  ::GetClientRect(window, &all);
  paint(reinterpret_cast<HDC>(wParam), all);
  return true;
}
