/*
 * Builds a pop-up menu from a flat list of entries, tracks it at a client point of the owner and
 * then empties the owner's queue of left presses.
 */
#include "spreadsheet/window/win/sheet_menu_popup.h"

#include "platform/vudure/win/menu_manager.h"

void track_sheet_menu(const std::vector<Sheet_menu_entry>& entries, HWND owner, POINT client_point, bool owner_drawn) {
  HMENU menu = ::CreatePopupMenu();
  HMENU popup = nullptr;
  std::vector<HMENU> popups;
  for (const Sheet_menu_entry& e : entries) {
    // An open sub-menu takes the entries that follow it. A -1 entry itself hangs on the top menu
    // even while another sub-menu is open, so sub-menus never nest.
    HMENU into = popup ? popup : menu;
    if (e.id == -1) {
      popup = ::CreatePopupMenu();
      popups.push_back(popup);
      ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), e.text.c_str());
    } else if (e.id == -2) {
      popup = nullptr;
    } else if (e.id == sheet_command::separator) {
      ::AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuA(into, MF_STRING | (e.checked ? MF_CHECKED : 0u), static_cast<UINT_PTR>(e.id), e.text.c_str());
    }
  }
  if (owner_drawn) {
    menu_manager.ResetPopupContextMenus();
    // The manager sees the top menu and each sub-menu before tracking starts.
    menu_manager.onInitSubMenu(menu, 0);
    for (HMENU p : popups) menu_manager.onInitSubMenu(p, 0);
  }
  ::ClientToScreen(owner, &client_point);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, client_point.x, client_point.y, 0, owner, nullptr);
  ::DestroyMenu(menu);  // with its sub-menus
  // a press that closed the menu stays queued: it is the menu's, not a tool's
  MSG press;
  while (::PeekMessageA(&press, owner, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
  }
}
