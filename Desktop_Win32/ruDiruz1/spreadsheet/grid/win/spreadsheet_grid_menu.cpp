// The sheet grid's context menu, its commands, Tab inside dialogs and the
// data entry request.
#include "spreadsheet/grid/win/spreadsheet_grid.h"

#include "platform/kernel/binding/fit_codes.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/win/menu_manager.h"

using kernel::iSpreadsheet;

void CSpreadsheetGrid::OnContextMenu(HWND, POINT screen) {
  if (!m_hWnd || !GetSpreadsheet()) return;
  if (screen.x == -1 && screen.y == -1) ::GetCursorPos(&screen);
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  // the point is pressed first: the menu is for the cell under it
  HandleLButtonDown(0, client.x, client.y, keep_selection_option | menu_press_option);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_capturing = false;
  m_resize_column = m_resize_row = m_drag_x = m_drag_y = 0;
  iSpreadsheet* s = GetSpreadsheet();
  if (!s) return;
  const int x = s->GetSelectionFocusedX(0), y = s->GetSelectionFocusedY(0);
  s->SetCursorPos(x - 1, y - 1);
  s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnPreSelectAction(*s, x, y); },
              [&] { return s->OnPreSelectAction(x, y); });
  s->dispatch(x, y, [&](kernel::iSpreadsheet_cell& c) { return c.OnSelectAction(*s, x, y); },
              [&] { return s->OnSelectAction(x, y); });
  refresh_view();
  HMENU menu = BuildContextMenu();
  if (!menu) return;
  if (::GetMenuItemCount(menu) > 0) {
    menu_manager.onInitSubMenu(menu, 0);  // owner-drawn from here on
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
}

HMENU CSpreadsheetGrid::BuildContextMenu() {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return nullptr;
  menu_manager.ResetPopupContextMenus();
  Fit_call call;
  call.code = fit_code::call_build_menu;
  call.a = 1;
  call.menu = menu;
  const int before = ::GetMenuItemCount(menu);
  // the data server (the item the grid shows) first, then the servers the
  // control itself is linked to
  if (m_item_server) m_item_server->CallServer(call);
  if (::GetMenuItemCount(menu) == before) {
    Fit_call own = call;
    own.result = 0;
    CallServer(own);
  }
  return menu;
}

BOOL CSpreadsheetGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
  // the editor's notifications are its own; menu commands commit the open edit first
  if (lParam == 0) {
    FlushCellEdit();
    if (menu_manager.ExecuteAction(LOWORD(wParam), 1)) return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CSpreadsheetGrid::PreTranslateMessage(MSG* msg) {
  if (msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    HandleKeyDown(VK_TAB, 1, 0);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

bool CSpreadsheetGrid::in_modal_dialog() const {
  if (!m_hWnd) return false;
  // a user dialog, or a page of a modal sheet
  HWND parent = ::GetParent(m_hWnd);
  CWnd* holder = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
  if (dynamic_cast<CUserDialog*>(holder)) return true;
  if (!dynamic_cast<CVQPage*>(holder)) return false;
  HWND sheet = ::GetParent(parent) ? ::GetParent(::GetParent(parent)) : nullptr;
  return sheet && dynamic_cast<CModalSheet*>(CWnd::FromHandlePermanent(sheet));
}

bool CSpreadsheetGrid::GetLongData(std::int32_t id, Fit_long_data& out) {
  if (id != fit_code::data_entry) return CFitDlgControl::GetLongData(id, out);
  out.server = m_item_server.get();
  out.number = in_modal_dialog() ? 0 : m_user_operations;
  return true;
}
