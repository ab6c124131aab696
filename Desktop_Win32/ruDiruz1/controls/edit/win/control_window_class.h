#pragma once
// The window class the edit controls register for themselves: global, an
// arrow cursor, the window colour behind, redrawn whole when resized.

#include "platform/afx/afxwin.h"

inline bool register_control_window_class(const char* name) {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return AfxRegisterClass(wc) != FALSE;
}
