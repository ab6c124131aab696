#include "dialogs/win/dialog_entry_points.h"

#include <cstring>
#include <map>
#include <vector>

#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/binding/store_document.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

int flush_edited_data(int code) {
  // A sheet grid's cell edit commits and goes on where it was.
  const CSpreadsheetGrid* sheet = CSpreadsheetGrid::FlushCellEdit();
  // An edit box commits its text when it loses the focus: let the focus go.
  HWND focus = ::GetFocus();
  if (focus && (!sheet || focus != sheet->editor()) && is_text_edit_control(CWnd::FromHandle(focus)))
    ::SendMessageA(focus, WM_KILLFOCUS, 0, 0);
  // A multi-line text control commits what it collects without giving up the focus.
  CVQEditTextCtrl::EndActiveUserInput();
  return code;
}

void refresh_entity_property_sheets(const iStore_document* document) {
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()))
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
      auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
      if (auto* sheet = DYNAMIC_DOWNCAST(CEntityPropertySheet, bar)) {
        sheet->LeaveActivePage(0x10000);
        for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->GetPage(i)->Deactualize();
        sheet->RefreshDynamicPages();
      }
    }
  // a copy: a rebuild may run code that opens or closes a window
  const std::vector<CVQPropertyExplorer*> explorers = live_property_explorers();
  for (CVQPropertyExplorer* explorer : explorers)
    if (explorer->m_hWnd && (!document || explorer->document() == document)) explorer->RefreshPages();
}

namespace {

// On the user-interface thread only.
std::map<long, bool>& toolbar_visibility_flags() {
  static std::map<long, bool> flags;
  return flags;
}

}  // namespace

void set_toolbar_visibility_flag(long key, bool visible) { toolbar_visibility_flags()[key] = visible; }

std::optional<bool> toolbar_visibility_flag(long key) {
  const auto found = toolbar_visibility_flags().find(key);
  if (found == toolbar_visibility_flags().end()) return std::nullopt;
  return found->second;
}

void clear_toolbar_visibility_flags() { toolbar_visibility_flags().clear(); }

bool is_text_edit_control(const CWnd* window) {
  if (!window || !window->m_hWnd) return false;
  char name[32] = {};
  ::GetClassNameA(window->m_hWnd, name, sizeof name);
  return ::lstrcmpiA(name, "Edit") == 0 || ::lstrcmpiA(name, vq_edit_text_ctrl_class) == 0;
}
