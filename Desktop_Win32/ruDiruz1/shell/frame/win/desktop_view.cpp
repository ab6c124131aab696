// The desktop of the active document in the main window's MDI client.
#include "shell/frame/win/desktop_view.h"

#include "controls/pickers/win/basic_button.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/win/desktop_button.h"
#include "dialogs/win/property_explorer.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/zerivid_view.h"

namespace {

// Script errors are swallowed, so a document whose code rejects the value still gets its context
// menu.
void set_desktop_context(int on) {
  CMainFrame* frame = get_main_frame();
  CZeriVidDoc* doc = frame ? frame->GetActiveDoc() : nullptr;
  if (Viz_interpreter* basic = doc ? doc->basic_interpreter() : nullptr) {
    try {
      basic->SetValue("uoDesktopContext", basic_value::from_int(on));
    } catch (const std::exception&) {}
  }
}

void bar_button_clicked(CCalendarComponent&, int, int, void*) {
  CMainFrame* frame = get_main_frame();
  const long id = desktop_manager.GetBarSettings().sheet_bar_id;
  if (frame && frame->FindPropertySheetBar(static_cast<int>(id))) frame->ToggleDockBar(static_cast<int>(id), 1);
}

}  // namespace

// Read while the desktop's context menu is open.
int user_interface_context = 0;

LRESULT CMDIDesktopList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The base class sees the new size before OnSize runs, and the repaint is asked for without
    // erasing the background.
    case WM_SIZE: {
      const LRESULT r = CIconSetCtrl::WindowProc(message, wParam, lParam);
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return r;
    }
    case WM_MDIACTIVATE:
    case WM_MDIRESTORE:
    case WM_MDINEXT:
    case WM_MDIMAXIMIZE:
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE:
    case WM_MDISETMENU:
    case WM_MDIREFRESHMENU: {
      // The default handling comes first because it may put a child window's system commands into
      // the main menu bar, and these are what gets stripped.
      const LRESULT r = CIconSetCtrl::WindowProc(message, wParam, lParam);
      desktop_manager.StripChildMenuCommands();
      // One pass deletes at most one item per command, so a second pass takes a duplicate.
      desktop_manager.StripChildMenuCommands();
      // A wParam of 1 asks for the whole window frame to be repainted; posting it leaves that
      // until this message is done.
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_NCPAINT, 1, 0);
      return r;
    }
    case WM_CONTEXTMENU:
      set_desktop_context(1);
      user_interface_context = 1;
      // The casts to short keep the sign of screen coordinates: 0xFFF6 becomes -10, a point left
      // of the primary monitor, instead of 65526.
      ShowContextMenu(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      user_interface_context = 0;
      set_desktop_context(0);
      return 0;
    default:
      return CIconSetCtrl::WindowProc(message, wParam, lParam);
  }
}

void CDesktopManager::CreateDesktop() {
  CMainFrame* frame = get_main_frame();
  CZeriVidDoc* doc = frame ? frame->GetActiveDoc() : nullptr;
  // Either a source or a presentation is enough to enable the desktop. The flag is set even while
  // the views are initialising, when the list is not yet created and a later call has to do it.
  m_bEnabled = doc && (!doc->GetDesktopSource().empty() || !doc->GetDesktopPresentation().empty());
  menu_manager.set_desktop_flag(m_bEnabled);
  if (!doc || doc->IsInitialisingViews() || !m_bEnabled || m_pList) return;
  UpdateFrames(false);
  m_pList = std::make_unique<CMDIDesktopList>();
  // The list takes over the frame's existing MDI client window instead of creating one. If that
  // fails, the desktop is switched off again.
  if (!frame->m_hWndMDIClient || !m_pList->SubclassWindow(frame->m_hWndMDIClient)) {
    m_pList.reset();
    m_bEnabled = false;
    return;
  }
  // The active document is looked up at each activation, so the callback holds no pointer that
  // could outlive its document.
  m_pList->SetActivate([](kernel::qItem& item) {
    CMainFrame* f = get_main_frame();
    if (CZeriVidDoc* d = f ? f->GetActiveDoc() : nullptr) d->GotoStoreItem(item);
  });
  if (CWnd* first = CWnd::FromHandlePermanent(::GetWindow(frame->m_hWndMDIClient, GW_CHILD)))
    if (auto* child = DYNAMIC_DOWNCAST(CZeriVidChildFrame, first)) child->OnUpdateFrameTitle(TRUE);
  // The reset and the presentation have separate handlers: a failed reset does not stop the
  // presentation, and a failed presentation does not stop the settings from being read.
  if (Viz_interpreter* basic = doc->basic_interpreter()) {
    try {
      basic->EvaluateCode("_ppReset");
    } catch (const std::exception&) {}
    try {
      if (!doc->GetDesktopPresentation().empty()) basic->EvaluateCode(doc->GetDesktopPresentation());
    } catch (const std::exception&) {}
  }
  m_pList->ReadSettings(doc, doc->GetDesktopSource());
  m_pList->OnStateEvaluated();
  // the explorers get their context toolbars
  for (CVQPropertyExplorer* explorer : live_property_explorers()) explorer->UpdateTreeAvailability(explorer->IsTreeAvailable());
  if (GetUIMode() & ui_mode::panels) CreateBarButton();
  // Repeated because the first call ran before the list existed and so could not set its border.
  UpdateFrames(false);
}

void CDesktopManager::DestroyDesktop() {
  // The bar button goes before the m_bEnabled test, so it is removed even when the desktop is
  // already disabled.
  if (m_pBarButton) {
    if (m_pBarButton->m_hWnd) m_pBarButton->DestroyWindow();
    m_pBarButton.reset();
  }
  if (!m_bEnabled) return;
  CMainFrame* frame = get_main_frame();
  if (m_pList) {
    // The window belongs to the main frame and must outlive the list. It is detached first because
    // a CWnd destroyed while still attached would destroy the window with it.
    if (m_pList->m_hWnd) m_pList->UnsubclassWindow();
    m_pList.reset();
  }
  m_buttons.clear();
  if (frame) {
    if (frame->m_hWndMDIClient)
      if (CWnd* first = CWnd::FromHandlePermanent(::GetWindow(frame->m_hWndMDIClient, GW_CHILD)))
        if (auto* child = DYNAMIC_DOWNCAST(CZeriVidChildFrame, first)) child->SetCaptionText("");
    frame->OnUpdateFrameMenu(nullptr);
    frame->DrawMenuBar();
  }
  m_bEnabled = false;
  menu_manager.set_desktop_flag(false);
}

// The old list has to go first, since CreateDesktop returns early while one exists.
void CDesktopManager::refresh_and_notify_idle() {
  if (!m_bEnabled) return;
  DestroyDesktop();
  CreateDesktop();
}

// Hides each child frame whose explorer has nothing to show and activates the others; force hides
// them all.
void CDesktopManager::UpdateFrames(bool force) {
  CMainFrame* frame = get_main_frame();
  CZeriVidDoc* doc = frame ? frame->GetActiveDoc() : nullptr;
  if (!doc) return;
  bool hidden_any = false;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    auto* child = view ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, view->GetParentFrame()) : nullptr;
    auto* explorer_view = view ? DYNAMIC_DOWNCAST(CZeriVidView, view) : nullptr;
    if (!child || !child->m_hWnd) continue;
    CVQPropertyExplorer* explorer = explorer_view ? explorer_view->GetExplorer() : nullptr;
    // A history can hold entries and still count as empty: a position below 0 means none of them
    // is current.
    const bool empty = !explorer || explorer->GetHistory().GetCount() == 0 || explorer->GetHistory().GetPosition() < 0;
    if (empty || force) {
      child->m_bPlacementRestored = true;
      child->SetDeferActivation(true);
      child->BringWindowToTop();
      // Once the list has subclassed the client, this message passes through its WindowProc, which
      // strips the child commands from the menu bar.
      if (frame->m_hWndMDIClient) ::SendMessageA(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
      frame->DrawMenuBar();
      child->ShowWindow(SW_HIDE);
      hidden_any = true;
    } else {
      child->SetDeferActivation(false);
      child->ActivateFrame(-1);
    }
  }
  if (m_pList && m_pList->m_hWnd) {
    // The first argument is the style to remove and the second the one to add, so a single hidden
    // frame is enough to give the client its sunken edge. Windows applies the change only with the
    // SWP_FRAMECHANGED call that follows.
    m_pList->ModifyStyleEx(hidden_any ? 0 : WS_EX_CLIENTEDGE, hidden_any ? WS_EX_CLIENTEDGE : 0);
    ::SetWindowPos(m_pList->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    ::InvalidateRect(m_pList->m_hWnd, nullptr, TRUE);
  }
}

void CDesktopManager::StripChildMenuCommands() {
  CMainFrame* frame = get_main_frame();
  if (!frame || !frame->GetActiveDoc() || !m_bEnabled) return;
  HMENU bar = ::GetMenu(frame->m_hWnd);
  if (!bar) return;
  // DeleteMenu simply fails for a command that is not in the bar, so repeated calls do no harm.
  // The bar does not repaint by itself, hence the redraw.
  for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE}) ::DeleteMenu(bar, command, MF_BYCOMMAND);
  frame->DrawMenuBar();
}

void CDesktopManager::CreateBarButton() {
  CMainFrame* frame = get_main_frame();
  if (m_pBarButton || !frame || !frame->GetActiveDoc() || !frame->m_wndStatusBar.m_hWnd) return;
  m_pBarButton = std::make_unique<CBasicButton>();
  RECT rc{0, 0, 18, 18};
  // A failed creation leaves the pointer null, so a later call can try again.
  if (!m_pBarButton->Create("", 0x40010200, rc, &frame->m_wndStatusBar)) {
    m_pBarButton.reset();
    return;
  }
  m_pBarButton->SetStyleBits(0x200 | 0x100 | 0x8000);
  m_pBarButton->SetCaption("");
  m_pBarButton->AddClickCallback(&bar_button_clicked, nullptr);
  // Settings made before the button existed are applied now; unconfigured ones leave it as
  // created.
  if (m_barSettings.configured) ApplyBarSettings();
}

void CDesktopManager::ApplyBarSettings() {
  if (!m_pBarButton || !m_pBarButton->m_hWnd) return;
  m_pBarButton->ShowWindow(m_barSettings.visible ? SW_SHOW : SW_HIDE);
  m_pBarButton->SetCaption(m_barSettings.caption);
  m_pBarButton->SetIconResourceName(m_barSettings.icon_id);
  RECT rc;
  // The settings hold a width but no height, so the button keeps its current client height.
  m_pBarButton->GetClientRect(&rc);
  ::SetWindowPos(m_pBarButton->m_hWnd, nullptr, 0, 0, m_barSettings.width, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  m_pBarButton->Invalidate(TRUE);
}
