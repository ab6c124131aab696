// The run-time page's context menu and its commands.
#include "dialogs/win/dyn_property_page.h"

#include "dialogs/win/ext_tab_ctrl.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/vqprp/win/vq_sheets.h"
#include "platform/vudure/win/menu_manager.h"

namespace {

// Commands of the bar a page's tab control sits in.
bool is_bar_command(UINT id) noexcept {
  return (id >= 9000 && id <= 9900) || id == 8100 || id == 8101 || id == 33001 || id == 33003;
}

// Takes off at most one separator, and only when it is the last entry. The count is tested first
// because count - 1 on an empty menu would turn into a huge unsigned position.
void drop_trailing_separator(HMENU menu) {
  const int count = ::GetMenuItemCount(menu);
  if (count > 0 && (::GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
    ::DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}

}  // namespace

// Tells whether the server put in entries by comparing the entry count before and after the call;
// the call's own result is not used. On true the menu ends with a separator, so a caller with
// nothing to append drops it.
bool CDynPropertyPage::makeContextMenu(int, int, int, HMENU menu) {
  if (!menu || dynamic_cast<CExtTabCtrl*>(GetTabCtrl())) return false;
  const int before = ::GetMenuItemCount(menu);
  Fit_call call = menu_entries_call(menu);
  (void)m_server.CallServer(call);
  if (::GetMenuItemCount(menu) == before) return false;
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  return true;
}

void CDynPropertyPage::resetContextMenu() { menu_manager.ResetPopupContextMenus(); }

BOOL CDynPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Bar commands are decided here either way: they go to the bar, or FALSE is returned without
  // asking menu_manager or the base class.
  if (is_bar_command(id)) {
    CWnd* parent = GetParent();
    CWnd* bar = parent ? parent->GetParent() : nullptr;
    if (parent && bar && dynamic_cast<CVQDlgTabCtrl*>(parent) && dynamic_cast<CVQMultiDlgBar*>(bar)) {
      bar->SendMessage(WM_COMMAND, wParam, lParam);
      return TRUE;
    }
    return FALSE;
  }
  // A menu command carries a zero lParam, while a control's notification carries its window
  // handle, so a control whose id equals an action's id does not run that action.
  if (lParam == 0 && menu_manager.ExecuteAction(id, 1)) return TRUE;
  return CVQPage::OnCommand(wParam, lParam);
}

void CDynPropertyPage::OnContextMenu(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) {
    // from the keyboard: the focused control's corner, else the page's
    HWND focus = ::GetFocus();
    RECT rc{};
    ::GetWindowRect(focus && ::IsChild(m_hWnd, focus) ? focus : m_hWnd, &rc);
    point = CPoint(rc.left, rc.top);
  }
  HMENU menu = ::CreatePopupMenu();
  resetContextMenu();
  if (!menu || !makeContextMenu(point.x, point.y, 0, menu)) {
    if (menu) ::DestroyMenu(menu);
    Default();  // the parent's menu, if it has one
    return;
  }
  drop_trailing_separator(menu);  // nothing of the platform's follows it here
  // The handle is kept in a local because messages are dispatched while the menu is open and the
  // page may be destroyed meanwhile.
  const HWND self = m_hWnd;
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                          point.x, point.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);  // with its sub-menus
  // With TPM_RETURNCMD no WM_COMMAND is sent, so the choice is handed on here; 0 means the menu
  // was dismissed.
  if (chosen && ::IsWindow(self)) OnCommand(chosen, 0);
}
