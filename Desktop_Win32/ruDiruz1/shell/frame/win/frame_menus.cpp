// The main frame's menus, keys and small commands: owner-drawn menus through
// the menu manager, the Window menu, undo and redo and accelerators from the
// keyboard, tips of recent files while a menu is open, and the help mode.
#include <algorithm>

#include "assistance/user_informer.h"
#include "dialogs/win/dialog_entry_points.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/store_service.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/menu_rules.h"
#include "shell/frame/win/zerivid_view.h"
#include "shell/resources/resource.h"

#include <commctrl.h>

// Connects the frame's menu, command and key messages to the menu manager, the active document and
// the desktop manager. The menu handlers share the last selected command id and the in-menu-loop
// flag, which together decide whether the recent-file tip shows. BuildWindowMenu refills the lists
// that the Window menu's command and update handlers index by the low byte of the command id.
// WantKeyMessage gathers facts about a key and lets route_key choose who gets it. The help mode
// runs its own message loop, and ProcessHelpMsg decides after each message whether the loop goes
// on.
bool g_bButtonToolTips = true;
bool g_bTxtReports = false;

namespace {

// GetKeyState is negative while a key is held and reflects the moment of the message being
// handled, not the moment of the call. Ctrl+Shift gives ctrl | shift.
int key_modifiers() {
  int m = 0;
  if (::GetKeyState(VK_CONTROL) < 0) m |= key_modifier::ctrl;
  if (::GetKeyState(VK_MENU) < 0) m |= key_modifier::alt;
  if (::GetKeyState(VK_SHIFT) < 0) m |= key_modifier::shift;
  return m;
}

// A popup handle carries no id of its own, so the Window menu is recognised by the cascade command
// inside it. On an invalid handle GetMenuItemCount returns -1, the loop does not run and the
// answer is false.
bool is_window_popup(HMENU popup) {
  const int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i)
    if (::GetMenuItemID(popup, i) == ID_WINDOW_CASCADE) return true;
  return false;
}

}  // namespace

void CMainFrame::OnInitMenu(CMenu* pMenu) {
  Default();
  // The recent files are read again from the profile each time the menu starts, so the menu shows
  // what is stored now.
  if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) app->m_pRecentFileList->ReadList();
  menu_manager.onInitMenu(pMenu ? pMenu->m_hMenu : nullptr, 1);
}

void CMainFrame::OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu) {
  CVQMDIFrame::OnInitMenuPopup(pMenu, nIndex, bSysMenu);
  if (bSysMenu || !pMenu) return;
  // The Window list is rebuilt at every opening, and before the popup is filled, so that the
  // entries match the windows that exist at this moment.
  if (is_window_popup(pMenu->m_hMenu)) {
    BuildWindowMenu();
    menu_manager.fillWindowPopup(pMenu->m_hMenu);
  }
  menu_manager.onInitSubMenu(pMenu->m_hMenu, 1);
}

void CMainFrame::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  m_nMenuSelectId = nItemID;
  CVQMDIFrame::OnMenuSelect(nItemID, nFlags, hSysMenu);
  // Windows sends a null menu handle when a menu closes. There is no item to describe then;
  // OnExitMenuLoop takes the tip down.
  if (!hSysMenu) return;
  UINT id = nItemID;
  if (id >= 1 && id <= 254) {
    const std::string hint =
        (nFlags & 0xFFFF) == (MF_POPUP | MF_MOUSESELECT) ? std::string() : menu_manager.GetHintString(id);
    SetMessageText(hint.c_str());
    // A maximized MDI child puts its system-menu icon at position 0 of the menu bar and moves the
    // popups one place right. The position is moved back for the menu manager: 3 becomes 2. The
    // hint above has already been fetched with the unshifted value.
    if (menu_manager.isMainMenu(hSysMenu) && m_pActiveDoc)
      if (CView* view = GetActiveView();
          view && (::GetWindowLongPtrA(::GetParent(view->m_hWnd), GWL_STYLE) & WS_MAXIMIZE))
        --id;
  }
  menu_manager.onInitMenuAssocjatedWith(id, hSysMenu, (nFlags & MF_POPUP) != 0);
  ShowRecentFileTip();
}

void CMainFrame::OnEnterMenuLoop(BOOL) {
  menu_manager.OnEnterMenuLoop(true);
  Default();
  // While this is set, OnToolHitTest answers for menu items instead of controls, and recent-file
  // tips may appear.
  m_bInMenuLoop = true;
}

void CMainFrame::OnExitMenuLoop(BOOL bIsTrackPopupMenu) {
  menu_manager.OnExitMenuLoop(!bIsTrackPopupMenu);
  // Must be cleared before ShowRecentFileTip: the call then finds no recent file selected and
  // hides the tip instead of showing it.
  m_bInMenuLoop = false;
  ShowRecentFileTip();
}

// Ends here only for menu items that the menu manager measures itself. Controls, and items it
// declines, go to the default handler; OnDrawItem splits the work the same way.
void CMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasure) {
  if (lpMeasure && lpMeasure->CtlType == ODT_MENU && menu_manager.MeasureItem(lpMeasure)) return;
  Default();
}

void CMainFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDraw) {
  if (lpDraw && lpDraw->CtlType == ODT_MENU && menu_manager.DrawItem(lpDraw)) return;
  Default();
}

LRESULT CMainFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  int item = 0;
  const LRESULT answer = menu_manager.OnMenuChar(nChar, nFlags, pMenu ? pMenu->m_hMenu : nullptr, 1, item);
  if (answer == MNC_IGNORE) return Default();
  // WM_MENUCHAR expects the item position in the low word and the action in the high word: item 3
  // with MNC_EXECUTE (2) gives 0x00020003.
  return MAKELRESULT(item, answer);
}

LRESULT CMainFrame::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
  if (menu_manager.ExecuteAction(static_cast<UINT>(wParam), 1)) return TRUE;
  // The qualified call goes straight to CWnd, so the OnCommand overrides of the frame classes in
  // between do not run.
  return CWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnFrameHelp() {
  // the framework's frame help: the help of the command last selected
  if (CWinApp* app = AfxGetApp()) app->WinHelp(m_nMenuSelectId ? m_nMenuSelectId : m_nIDHelp, HELP_CONTEXT);
}

// Returns TRUE even without a document, so the command counts as handled and is not routed
// further.
BOOL CMainFrame::OnMenuAction(UINT nID) {
  if (m_pActiveDoc) m_pActiveDoc->ExecuteMenuAction(nID);
  return TRUE;
}

HMENU CMainFrame::GetWindowMenuPopup(HMENU hMenuBar) {
  // the Window menu is the menu manager's: the framework adds no list of its own
  (void)hMenuBar;
  return nullptr;
}

// Both lists are emptied first and only one is refilled: keys when desktops are enabled, window
// handles otherwise. The entry handlers make the same choice, so a list left over from the other
// mode is not used.
void CMainFrame::BuildWindowMenu() {
  menu_manager.clearWindowMenu();
  m_hWindowMenuWnds.clear();
  m_windowMenuKeys.clear();
  if (desktop_manager.IsEnabled()) {
    desktop_manager.FillWindowMenu(menu_manager, m_windowMenuKeys);
    return;
  }
  if (!m_hWndMDIClient) return;
  std::vector<std::uintptr_t> children;
  // GetWindow walks the MDI children in z-order from the top, so the frontmost child comes first.
  for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(reinterpret_cast<std::uintptr_t>(child));
  const Window_menu_list list = window_menu_list(children);
  for (std::size_t i = 0; i < list.windows.size(); ++i) {
    HWND window = reinterpret_cast<HWND>(list.windows[i]);
    // The number given to the menu entry is the position at which the handle is stored on the next
    // line. The two must stay in step, because OnWindowMenuEntry gets only that number back.
    menu_manager.addWindow2WindowMenu(AfxGetWindowText(window).c_str(), static_cast<int>(i), 0, 0);
    m_hWindowMenuWnds.push_back(window);
  }
  if (list.more) menu_manager.addMoreeWindowsPos();
}

BOOL CMainFrame::OnWindowMenuEntry(UINT nID) {
  // The low byte of the command id is the list index: an id ending in hexadecimal 02 means entry
  // 2. Both branches check it against the list size.
  const std::size_t i = nID & 0xFF;
  if (desktop_manager.IsEnabled()) {
    desktop_manager.ActivateItem(i < m_windowMenuKeys.size() ? m_windowMenuKeys[i] : 0, true);
    return TRUE;
  }
  // The window may have been destroyed since the menu was built, hence IsWindow. The null second
  // argument is HWND_TOP and SWP_NOZORDER is absent, so the call raises the window without moving
  // or resizing it.
  if (i < m_hWindowMenuWnds.size() && ::IsWindow(m_hWindowMenuWnds[i]))
    ::SetWindowPos(m_hWindowMenuWnds[i], nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void CMainFrame::OnUpdateWindowMenuEntry(CCmdUI* pCmdUI) {
  const std::size_t i = pCmdUI->m_nID & 0xFF;
  if (desktop_manager.IsEnabled()) {
    CHistory* history = desktop_manager.GetActiveHistory();
    // Key 0 stands for no entry, so an index beyond the list is never checked.
    const long key = i < m_windowMenuKeys.size() ? m_windowMenuKeys[i] : 0;
    pCmdUI->SetCheck(history && key && history->GetCurrentEntryId() == key);
    return;
  }
  // Without desktops, the child at the top of the z-order counts as the current window.
  const HWND first = m_hWndMDIClient ? ::GetWindow(m_hWndMDIClient, GW_CHILD) : nullptr;
  pCmdUI->SetCheck(i < m_hWindowMenuWnds.size() && m_hWindowMenuWnds[i] == first);
}

void CMainFrame::OnCloseAllWindows() {
  if (!desktop_manager.IsEnabled() && m_pActiveDoc) {
    CZeriVidChildFrame* active = GetActiveChildFrame();
    // Frames are collected before any is destroyed, because destroying one removes its views from
    // the list being walked. A frame with several views is entered once, otherwise it would be
    // destroyed twice.
    std::vector<CFrameWnd*> others;
    for (POSITION pos = m_pActiveDoc->GetFirstViewPosition(); pos;) {
      CView* view = m_pActiveDoc->GetNextView(pos);
      CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
      if (frame && frame != active && std::find(others.begin(), others.end(), frame) == others.end())
        others.push_back(frame);
    }
    for (CFrameWnd* frame : others) frame->DestroyWindow();
  }
  desktop_manager.ResetHistory(0);
}

// Returning TRUE consumes the message. Anything but a key press goes straight to the base class,
// as do keys that no route below takes.
BOOL CMainFrame::WantKeyMessage(MSG* pMsg) {
  if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
    return CVQMDIFrame::WantKeyMessage(pMsg);
  Key_press key;
  key.virtual_key = static_cast<unsigned>(pMsg->wParam);
  key.modifiers = key_modifiers();
  key.has_document = m_pActiveDoc != nullptr;
  CWnd* target = CWnd::FromHandle(pMsg->hwnd);
  key.target_is_text_edit = is_text_edit_control(target);
  key.target_is_edit = key.target_is_text_edit;
  key.frame_enabled = IsWindowEnabled() != FALSE;
  const bool undo_key =
      (key.virtual_key == 'Z' || key.virtual_key == 'Y') &&
      (key.modifiers == key_modifier::ctrl || key.modifiers == (key_modifier::ctrl | key_modifier::shift));
  // In a text control, Ctrl+Z and Ctrl+Y, with or without Shift, are sent to the control at once,
  // and a result of 0 counts as handled. The control has therefore already acted when route_key
  // runs.
  if (key.has_document && undo_key && key.target_is_text_edit)
    key.edit_handles_key = ::SendMessageA(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam) == 0;
  // The menu manager sees the key here and nowhere else in this method; its case below merely
  // consumes the message.
  if (m_pActiveDoc) {
    key.document_shortcut = m_pActiveDoc->ShortcutIsDefined(key.virtual_key, key.modifiers);
    key.menu_manager_wants = menu_manager.whantMessageKey(pMsg);
  }
  switch (route_key(key)) {
    case Key_route::to_edit_control:
      // TRUE stops normal dispatch, so an undo key already sent to the control above does not
      // reach it twice.
      return TRUE;
    case Key_route::undo:
      // Without an edit thread nothing is undone, but the key is still consumed.
      if (qThread* thread = m_services.store.edit_thread()) thread->undo();
      return TRUE;
    case Key_route::redo:
      if (qThread* thread = m_services.store.edit_thread()) thread->redo();
      return TRUE;
    case Key_route::document_shortcut:
      // m_pActiveDoc is not checked here. This relies on route_key choosing the route only when
      // document_shortcut is set, which happens above only with a document.
      m_pActiveDoc->RunShortcut(key.virtual_key, key.modifiers);
      return TRUE;
    case Key_route::menu_manager:
      return TRUE;
    case Key_route::accelerator:
      if (HACCEL accel = GetDefaultAccelerator(); accel && ::TranslateAcceleratorW(m_hWnd, accel, pMsg)) return TRUE;
      break;
    case Key_route::pass:
      break;
  }
  return CVQMDIFrame::WantKeyMessage(pMsg);
}

// WM_HOTKEY carries the modifiers in the low word and the virtual key in the high word, so Ctrl+B
// arrives as 0x00420002. The comparison is exact: Ctrl+Shift+B is ignored.
LRESULT CMainFrame::OnHotKey(WPARAM, LPARAM lParam) {
  if (LOWORD(lParam) != MOD_CONTROL) return 0;
  const UINT key = HIWORD(lParam);
  if (key == 'B') {
    SendMessage(WM_COMMAND, ID_HISTORY_BACK);
    return 1;
  }
  if (key == 'F') {
    SendMessage(WM_COMMAND, ID_HISTORY_FORWARD);
    return 1;
  }
  return 0;
}

// In a menu loop only the 16 recent-file commands count as hits. LPSTR_TEXTCALLBACKA makes the
// tool tip ask for its text later, and -1 means no tool.
INT_PTR CMainFrame::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const {
  if (!m_bInMenuLoop) return CVQMDIFrame::OnToolHitTest(point, pTI);
  if (m_nMenuSelectId >= ID_FILE_MRU_FIRST && m_nMenuSelectId <= ID_FILE_MRU_FIRST + 15) {
    if (pTI) {
      pTI->hwnd = m_hWnd;
      pTI->uId = m_nMenuSelectId;
      pTI->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return 0;
  }
  return -1;
}

void CMainFrame::ShowRecentFileTip() {
  CWinApp* app = AfxGetApp();
  // All conditions must hold before the list is indexed at the end of the method. The command
  // ID_FILE_MRU_FIRST + 2, for example, needs a list size of at least 3.
  const bool recent = m_bInMenuLoop && m_nMenuSelectId >= ID_FILE_MRU_FIRST &&
                      m_nMenuSelectId <= ID_FILE_MRU_FIRST + 15 && app && app->m_pRecentFileList &&
                      static_cast<int>(m_nMenuSelectId - ID_FILE_MRU_FIRST) < app->m_pRecentFileList->GetSize();
  // The tip window is created at the first recent file selected and reused afterwards.
  if (!m_hRecentTip) {
    if (!recent) return;
    m_hRecentTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     0, 0, 0, 0, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    if (!m_hRecentTip) return;
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    // A tracking tip appears and moves only by message, not by hovering, and TTF_ABSOLUTE puts it
    // exactly at the given point.
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = m_hWnd;
    info.uId = 1;
    info.lpszText = const_cast<char*>("");
    ::SendMessageA(m_hRecentTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageA(m_hRecentTip, TTM_SETMAXTIPWIDTH, 0, 200);
  }
  // The window handle and uId 1 identify the tool registered above; a different pair would address
  // no tool.
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = m_hWnd;
  info.uId = 1;
  if (!recent) {
    ::SendMessageA(m_hRecentTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    return;
  }
  // Kept in a named string because lpszText points into it while the messages below are sent.
  const std::string tip =
      recent_file_tip(std::string((*app->m_pRecentFileList)[static_cast<int>(m_nMenuSelectId - ID_FILE_MRU_FIRST)]));
  info.lpszText = const_cast<char*>(tip.c_str());
  ::SendMessageA(m_hRecentTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
  // Text and position are set before activation, so the tip does not flash up with old content.
  // The offset of 30 and 20 pixels keeps it clear of the pointer.
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::SendMessageA(m_hRecentTip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 30, cursor.y + 20));
  ::SendMessageA(m_hRecentTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

// --- the help mode (Shift+F1) ---

void CMainFrame::OnContextHelp() {
  if (m_bHelpMode == 1) return;
  MSG pending;
  if (::PeekMessageW(&pending, m_hWnd, WM_EXITHELPMODE, WM_EXITHELPMODE, PM_REMOVE)) return;
  // The mode starts in two steps: the first call moves from 0 to 2 and posts the command again,
  // and the second finds 2 and enters the loop. The message that asked for help is thus finished
  // before the loop begins.
  if (m_bHelpMode == 0) {
    m_bHelpMode = 2;
    PostMessage(WM_COMMAND, ID_CONTEXT_HELP);
    return;
  }
  m_bHelpMode = 1;
  SetMessageText(AFX_IDS_HELPMODEMESSAGE);
  ::SetCapture(m_hWnd);
  ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
  DWORD context = 0;
  std::string text;
  POINT click{0, 0};
  LONG idle = 0;
  while (m_bHelpMode == 1) {
    MSG msg;
    // The message is only peeked at; ProcessHelpMsg must take it off the queue. With an empty
    // queue OnIdle runs until it has no more work, then WaitMessage sleeps.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!AfxGetApp()->OnIdle(idle++)) ::WaitMessage();
      continue;
    }
    click = msg.pt;
    if (!ProcessHelpMsg(msg, &context, &text)) break;
  }
  m_bHelpMode = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  // The context tells how the mode ended: 0 means cancelled, -1 means no specific topic and opens
  // the default help, and any other value is a topic shown at the last message's position.
  if (context == static_cast<DWORD>(-1))
    SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
  else if (context != 0)
    if (auto* app = dynamic_cast<iHelp_application*>(AfxGetApp()))
      app->ShowHelpTopic(static_cast<int>(context), click.x, click.y, text);
  PostMessage(WM_KICKIDLE);
}

// Returns true while the help mode goes on. Each branch has to remove the peeked message itself,
// or the loop in OnContextHelp would meet the same one forever.
bool CMainFrame::ProcessHelpMsg(MSG& msg, DWORD* context, std::string* text) {
  if (msg.message == WM_EXITHELPMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
    ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    *context = 0;
    return false;
  }
  if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
      (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
    // The frame holds the mouse capture, so the message's own window says nothing about what was
    // clicked; the point decides.
    HWND under = ::WindowFromPoint(msg.pt);
    if (!under) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      return true;
    }
    if (under != m_hWnd && !::IsChild(m_hWnd, under)) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      ::DispatchMessageW(&msg);
      return true;
    }
    // Moves, right clicks and releases over the frame are swallowed so that controls do not react.
    // Only a left press picks a topic.
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_NCLBUTTONDOWN) {
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      return true;
    }
    const LRESULT hit = ::SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(msg.pt.x, msg.pt.y));
    // A client hit asks the application for a topic, and 0 becomes -1. The system menu and menu
    // bar get their click with the capture released, and the mode continues. Other hits from 0 to
    // 21 are added to 0x40000, so the caption (2) gives 0x40002.
    if (hit == HTCLIENT) {
      auto* app = dynamic_cast<iHelp_application*>(AfxGetApp());
      std::string file;
      const int topic = app ? app->GetHelpTopicOfWindow(CWnd::FromHandle(under), file) : 0;
      *context = topic == 0 ? static_cast<DWORD>(-1) : static_cast<DWORD>(topic);
      *text = file;
    } else if (hit == HTSYSMENU || hit == HTMENU) {
      ::ReleaseCapture();
      ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      ::DispatchMessageW(&msg);
      ::SetCapture(m_hWnd);
      return true;
    } else {
      *context = hit >= 0 && hit <= 21 ? static_cast<DWORD>(0x40000 + hit) : static_cast<DWORD>(-1);
    }
    ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    return false;
  }
  if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_SYSCOMMAND) {
    ::ReleaseCapture();
    ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      // Plain key messages stop here, so typing does not reach a control. System keys and commands
      // are dispatched, which lets the keyboard open menus.
      if (msg.message == WM_SYSCOMMAND || msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP ||
          msg.message == WM_SYSCHAR)
        ::DispatchMessageW(&msg);
    }
    ::SetCapture(m_hWnd);
    return true;
  }
  ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
  ::DispatchMessageW(&msg);
  // Painting, timers and the like were dispatched as usual, so windows keep refreshing during the
  // mode.
  return true;
}

// --- frame commands ---

void CMainFrame::OnToggleDeveloperPanel() {
  if (!m_pActiveDoc || !m_pDeveloperPanel || !m_pDeveloperPanel->m_hWnd) return;
  const bool hide = m_pDeveloperPanel->IsWindowVisible() && m_pActiveDoc->IsDeveloperPanelEnabled();
  m_pDeveloperPanel->ShowWindow(hide ? SW_HIDE : SW_SHOWNORMAL);
}

void CMainFrame::OnUpdateToggleDeveloperPanel(CCmdUI* pCmdUI) {
  if (!m_pActiveDoc) {
    pCmdUI->Enable(FALSE);
    return;
  }
  const bool panel = m_pDeveloperPanel && m_pDeveloperPanel->m_hWnd;
  pCmdUI->Enable(panel && m_pActiveDoc->IsDeveloperPanelEnabled());
  pCmdUI->SetCheck(panel && m_pDeveloperPanel->IsWindowVisible());
}

// The panel appears only with an active document; without one it is hidden even when show is true.
void CMainFrame::ShowDeveloperPanel(bool show) {
  if (!m_pDeveloperPanel || !m_pDeveloperPanel->m_hWnd) return;
  m_pDeveloperPanel->ShowWindow(m_pActiveDoc && show ? SW_SHOWNORMAL : SW_HIDE);
}

void CMainFrame::OnErrorIndicator() {
  std::string text;
  for (const std::string& line : informer.notifications()) text += line + "\n";
  if (!text.empty()) AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
  // Runs even when there was no text and no box was opened.
  informer.clear_pending_errors();
}

void CMainFrame::OnUpdateErrorIndicator(CCmdUI* pCmdUI) {
  const bool pending = informer.pending_errors() != 0;
  pCmdUI->Enable(pending);
  pCmdUI->SetCheck(pending);
}

// The profile value is the only copy of this setting, and the update handler reads it back. A
// missing value counts as 0, so the first use stores 1.
void CMainFrame::OnShowSymbolLines() {
  CWinApp* app = AfxGetApp();
  const UINT shown = app->GetProfileInt("Developer settings", "Show symbol lines", 0);
  app->WriteProfileInt("Developer settings", "Show symbol lines", shown ? 0 : 1);
}

void CMainFrame::OnUpdateShowSymbolLines(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(AfxGetApp()->GetProfileInt("Developer settings", "Show symbol lines", 0) != 0);
}

// One switch is held in several places: the global, the interface settings, two profile values and
// the toolbar style. They have to change together, or buttons and grids would disagree.
void CMainFrame::OnShowTooltips() {
  g_bButtonToolTips = !g_bButtonToolTips;
  User_interface_settings::instance().set_button_tool_tips(g_bButtonToolTips);
  AfxGetApp()->WriteProfileInt("Settings", "ButtonToolTips", g_bButtonToolTips ? 1 : 0);
  AfxGetApp()->WriteProfileInt("Settings", "GridToolTips", g_bButtonToolTips ? 1 : 0);
  if (m_wndToolBar.m_hWnd)
    m_wndToolBar.SetBarStyle(g_bButtonToolTips ? (m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS)
                                               : (m_wndToolBar.GetBarStyle() & ~CBRS_TOOLTIPS));
}

void CMainFrame::OnUpdateShowTooltips(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bButtonToolTips); }

void CMainFrame::OnSwitchTxtReports() {
  g_bTxtReports = !g_bTxtReports;
  AfxGetApp()->WriteProfileInt("Settings", "TxtReports", g_bTxtReports ? 1 : 0);
}

void CMainFrame::OnUpdateSwitchTxtReports(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bTxtReports); }
