#pragma once
// WM_PAINT of the tray windows: begin, paint the DC, end.

#include <windows.h>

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
