/*
 * Builds a popup menu from the flat entry list, shows it at a client point and destroys it; the
 * choice reaches the owner as WM_COMMAND.
 */
#include "spreadsheet/window/sheet_menu_popup.h"

void track_sheet_menu(const std::vector<Sheet_menu_entry>& entries, HWND owner, POINT client_point) {
  HMENU menu = ::CreatePopupMenu();
  HMENU popup = nullptr;
  for (const Sheet_menu_entry& e : entries) {
    // Sub-menus go one level deep: for the ids -1, 5, -2, 7, entry 5 lands in the sub-menu and 7
    // in the main menu.
    HMENU into = popup ? popup : menu;
    if (e.id == -1) {
      popup = ::CreatePopupMenu();
      ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), e.text.c_str());
    } else if (e.id == -2) {
      popup = nullptr;
    } else if (e.id == sheet_command::separator) {
      ::AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuA(into, MF_STRING | (e.checked ? MF_CHECKED : 0u), static_cast<UINT_PTR>(e.id), e.text.c_str());
    }
  }
  ::ClientToScreen(owner, &client_point);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, client_point.x, client_point.y, 0, owner, nullptr);
  ::DestroyMenu(menu);  // with its sub-menus
}
