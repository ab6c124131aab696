// A sheet's context menu shown as a Windows pop-up menu.
//
// The sheet menus as Windows pop-ups (`track_sheet_menu`, shared with the grid cell).
#pragma once

#include <windows.h>

#include <vector>

#include "spreadsheet/window/spreadsheet_frame.h"

// Shows the entries at a client point of `owner` (id -1 opens a sub-menu, -2
// closes it); the chosen command comes back to `owner` as WM_COMMAND. With
// `owner_drawn` the items are the menu manager's to measure and draw, through
// the WM_MEASUREITEM and WM_DRAWITEM that `owner` hands it.
void track_sheet_menu(const std::vector<Sheet_menu_entry>& entries, HWND owner, POINT client_point,
                      bool owner_drawn = false);
