// The main frame's panels as the system object's panel slots reach them.
#include "shell/app/win/zerivid_app.h"

#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "platform/vudure/ui_settings.h"
#include "script/system_objects/panel_slots.h"
#include "shell/frame/win/main_frame.h"

namespace {

CEntityPropertySheet* panel(int id) {
  CMainFrame* frame = get_main_frame();
  CEntityPropertySheet* sheet = frame && id != 0 ? frame->FindPropertySheetBar(id) : nullptr;
  return sheet && sheet->m_hWnd && ::IsWindow(sheet->m_hWnd) ? sheet : nullptr;
}

HWND panel_window(int id) {
  CEntityPropertySheet* sheet = panel(id);
  return sheet ? sheet->m_hWnd : nullptr;
}

bool is_inside(HWND window, HWND parent) { return window && parent && (window == parent || ::IsChild(parent, window)); }

// The child of a page with that control id, searched through the whole page.
HWND child_with_id(HWND page, int control) {
  struct Search {
    int control;
    HWND found = nullptr;
  } search{control};
  ::EnumChildWindows(
      page,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (::GetDlgCtrlID(w) != s->control) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void focus_page(int id, int control) {
  CEntityPropertySheet* sheet = panel(id);
  CDynPropertyPage* page = sheet ? sheet->GetPage(sheet->GetActivePageIndex()) : nullptr;
  if (!page || !page->m_hWnd) return;
  const HWND window = page->m_hWnd;
  if (control == 0 && is_inside(::GetFocus(), window)) return;
  HWND target = nullptr;
  if (control == -1)
    target = ::GetNextDlgTabItem(window, nullptr, FALSE);
  else if (control != 0)
    target = child_with_id(window, control);
  ::SetFocus(target ? target : window);
}

}  // namespace

Panel_slot_host program_panels() {
  Panel_slot_host host;
  host.main_frame = [] { return get_main_frame() != nullptr; };
  host.has_panel = [](int id) { return panel(id) != nullptr; };
  host.visible = [](int id) { return (::GetWindowLongA(panel_window(id), GWL_STYLE) & WS_VISIBLE) != 0; };
  host.focus_inside = [](int id) { return is_inside(::GetFocus(), panel_window(id)) && ::GetFocus() != panel_window(id); };
  host.pinned = [](int id) { return panel(id) && panel(id)->IsPinned(); };
  host.floating = [](int id) { return panel(id) && panel(id)->IsFloating(); };
  host.show = [](int id, bool show) {
    if (CMainFrame* frame = get_main_frame()) frame->ShowControlBar(panel(id), show ? TRUE : FALSE, FALSE);
  };
  host.remember_visibility = [](int id, bool visible) { set_toolbar_visibility_flag(id, visible); };
  host.hot_key_activate = [](int id) {
    if (CEntityPropertySheet* sheet = panel(id)) sheet->OnHotKeyActivation();
  };
  host.switch_panel = [](int id, int mode) {
    CMainFrame* frame = get_main_frame();
    CEntityPropertySheet* sheet = panel(id);
    return frame && sheet && frame->ToggleDockBar(sheet, mode);
  };
  host.focus_page = focus_page;
  host.focus_active_frame = [] {
    CMainFrame* frame = get_main_frame();
    if (CFrameWnd* child = frame ? frame->GetActiveFrame() : nullptr; child && child != frame) child->SetFocus();
  };
  host.focus_first_child = [](int id) {
    if (HWND child = ::GetWindow(panel_window(id), GW_CHILD)) ::SetFocus(child);
  };
  host.dock = [](int id, std::uint32_t alignment, int mode) {
    if (CMainFrame* frame = get_main_frame()) frame->PanelDock(id, alignment, mode);
  };
  host.hide = [](int id) {
    if (CMainFrame* frame = get_main_frame()) frame->PanelHide(id);
  };
  // out of the frame's user bars and destroyed for good: a property-sheet bar's
  // store item goes with it; the document's table keeps its record until the
  // bars are loaded again
  host.delete_panel = [](int id) {
    CMainFrame* frame = get_main_frame();
    if (CEntityPropertySheet* sheet = panel(id); frame && sheet) frame->CVQMDIFrame::DeleteUserBar(sheet, 1);
  };
  host.ui_mode = [] { return static_cast<std::uint32_t>(GetUIMode()); };
  host.set_ui_mode = [](std::uint32_t mode) { SetUIMode(mode); };
  host.dpi = [] {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi;
  };
  return host;
}
