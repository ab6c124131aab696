#include "dialogs/dialog_entry_points.h"

#include <cstring>

#include "controls/edit/edit_text_ctrl.h"
#include "dialogs/entity_property_sheet.h"

int flush_edited_data(int code) {
  // An edit box commits its text when it loses the focus: let the focus go.
  HWND focus = ::GetFocus();
  if (focus && is_text_edit_control(CWnd::FromHandle(focus))) ::SendMessageA(focus, WM_KILLFOCUS, 0, 0);
  // A multi-line text control commits what it collects without giving up the focus.
  CVQEditTextCtrl::EndActiveUserInput();
  return code;
}

void refresh_entity_property_sheets(const void*) {
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  if (!frame) return;
  for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
    if (auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, bar)) {
      sheet->LeaveActivePage(0x10000);
      sheet->RefreshDynamicPages();
    }
  }
}

void clear_toolbar_visibility_flags() {}

bool is_text_edit_control(const CWnd* window) {
  if (!window || !window->m_hWnd) return false;
  char name[32] = {};
  ::GetClassNameA(window->m_hWnd, name, sizeof name);
  return ::lstrcmpiA(name, "Edit") == 0 || ::lstrcmpiA(name, kVQEditTextCtrlClass) == 0;
}
