// The window that lost the focus last, kept while a grid host hands the focus
// on to its grid (so the grid sees where the focus came from, not the host)
// and when a text editor loses the focus to another window. One handle for
// the process; user-interface thread only.
#pragma once

#include <windows.h>

// Null forgets it.
void remember_focus_window(HWND window) noexcept;
// The remembered window; null when none or when it is no longer a window.
[[nodiscard]] HWND remembered_focus_window() noexcept;
// The remembered window, forgotten from now on.
[[nodiscard]] HWND take_remembered_focus_window() noexcept;

// A window of a main view loses the focus to `new_focus`: it is the one the
// framework gives the focus back to when the main view is active again.
void save_main_view_focus_state(HWND window, HWND new_focus) noexcept;
