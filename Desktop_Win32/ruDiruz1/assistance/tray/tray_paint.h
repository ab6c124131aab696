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
