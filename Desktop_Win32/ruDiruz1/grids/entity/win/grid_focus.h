// The focus tracking of grids on pages: where the focus came from when a
// control of a page takes it.
#pragma once

#include <windows.h>

// A control of a page took the focus from `lost`; the window a grid host or
// a text editor remembered replaces `lost` and is forgotten. Answers the
// window the focus came from (null when none).
HWND track_page_control_focus(HWND control, HWND page, HWND lost);
