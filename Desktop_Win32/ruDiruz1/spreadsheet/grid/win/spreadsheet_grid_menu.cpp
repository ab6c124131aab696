// The sheet grid's context menu, its commands, Tab inside dialogs and the
// data entry request.
#include "spreadsheet/grid/win/spreadsheet_grid.h"

#include "platform/kernel/binding/fit_codes.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/menu_manager.h"

using kernel::iSpreadsheet;

namespace {
CSpreadsheetGrid::Properties_handler g_properties = nullptr;

void track_menu(HMENU menu, POINT screen, HWND owner) {
  if (::GetMenuItemCount(menu) > 0) {
    menu_manager.onInitSubMenu(menu, 0);  // owner-drawn from here on
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
  }
  ::DestroyMenu(menu);
}
}  // namespace

void CSpreadsheetGrid::SetPropertiesHandler(Properties_handler handler) noexcept { g_properties = handler; }

void CSpreadsheetGrid::OnPropertiesCommand() {
  if (g_properties) g_properties(m_hWnd);
}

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
  if (HMENU menu = BuildContextMenu()) track_menu(menu, screen, m_hWnd);
}

void CSpreadsheetGrid::OnEditorContextMenu(POINT screen) {
  if (!m_hWnd || !GetSpreadsheet() || m_edit_state != edit_text || !editor_window()) return;
  if (screen.x == -1 && screen.y == -1) {
    // under the caret; at the end of the text, after its last line
    DWORD caret = 0;
    ::SendMessageA(editor_window(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const LRESULT at = ::SendMessageA(editor_window(), EM_POSFROMCHAR, caret, 0);
    RECT client{};
    ::GetClientRect(editor_window(), &client);
    screen = at == -1 ? POINT{client.left, client.bottom}
                      : POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ::ClientToScreen(editor_window(), &screen);
  }
  // the grid owns the menu: its commands commit the edit before they run
  if (HMENU menu = BuildContextMenu()) track_menu(menu, screen, m_hWnd);
}

HMENU CSpreadsheetGrid::BuildContextMenu() {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return nullptr;
  menu_manager.ResetPopupContextMenus();
  Fit_call call = menu_entries_call(menu);
  const int before = ::GetMenuItemCount(menu);
  // the data server (the item the grid shows) first, then the servers the
  // control itself is linked to
  if (m_item_server) m_item_server->CallServer(call);
  if (::GetMenuItemCount(menu) == before) {
    Fit_call own = call;
    own.result = 0;
    CallServer(own);
  }
  if (User_interface_settings::instance().show_menu_properties_item() && (GetUIMode() & ui_mode::panels)) {
    const int count = ::GetMenuItemCount(menu);
    if (count <= 0 || !(::GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
      ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, properties_command, properties_text);
  }
  return menu;
}

BOOL CSpreadsheetGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
  // the editor's notifications are its own; menu commands commit the open edit first
  if (lParam == 0) {
    FlushCellEdit();
    if (menu_manager.ExecuteAction(LOWORD(wParam), 1)) return TRUE;
    if (LOWORD(wParam) == properties_command && HIWORD(wParam) == 0) {
      OnPropertiesCommand();
      return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CSpreadsheetGrid::PreTranslateMessage(MSG* msg) {
  // Escape, Enter and Tab of a running text edit are the edit's, before a
  // dialog would take them for its own buttons and tab order.
  if (msg && editor_window() && msg->hwnd == editor_window() && m_edit_state == edit_text && msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN || msg->wParam == VK_TAB)) {
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
    return TRUE;
  }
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
