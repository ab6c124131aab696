#include "platform/afx/afx_frame.h"

#include "platform/viz_os/file_names.h"

#include "platform/afx/afx_app.h"
#include "platform/afx/afx_bars.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {
CFrameWnd* AsFrame(HWND h) {
  CWnd* p = CWnd::FromHandlePermanent(h);
  return p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(p) : nullptr;
}
}  // namespace

CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
    if (CFrameWnd* f = AsFrame(h)) return f;
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  CFrameWnd* pFrame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                                                         : GetParentFrame();
  while (pFrame) {
    CFrameWnd* next = pFrame->GetParentFrame();
    if (!next) break;
    pFrame = next;
  }
  return pFrame;
}

CPushRoutingFrame::CPushRoutingFrame(CFrameWnd* pNewFrame) {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  m_pOldRoutingFrame = st->m_pRoutingFrame;
  st->m_pRoutingFrame = pNewFrame;
}

CPushRoutingFrame::~CPushRoutingFrame() { AfxGetThreadState()->m_pRoutingFrame = m_pOldRoutingFrame; }

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_ENTERIDLE()
ON_WM_QUERYENDSESSION()
ON_WM_ENDSESSION()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_KANA, OnUpdateKeyIndicator)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() {
  // Bars still listed are not ours to delete; forget them.
  m_listControlBars.RemoveAll();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxEnsureWndClasses();
    cs.lpszClass = AFX_FRAME_CLASS;
  }
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  m_strTitle = lpszWindowName;
  HMENU hMenu = nullptr;
  if (lpszMenuName) {
    hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (!hMenu) {
      PostNcDestroy();
      return FALSE;
    }
  }
  int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (rect.left == CW_USEDEFAULT) x = y = cx = cy = CW_USEDEFAULT;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, AfxGetSafeHwnd(pParentWnd), hMenu,
                pContext)) {
    if (hMenu && ::IsMenu(hMenu)) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

namespace {
// A frame class that shows the resource icon; null when the default class will do.
LPCSTR IconWndClass(CFrameWnd* pFrame, DWORD dwDefaultStyle, UINT nIDResource) {
  HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
  if (!hIcon) return nullptr;
  CREATESTRUCTA cs{};
  cs.style = static_cast<LONG>(dwDefaultStyle);
  pFrame->PreCreateWindow(cs);
  WNDCLASSA wc{};
  if (!cs.lpszClass || !::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc) || wc.hIcon == hIcon) return nullptr;
  return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, hIcon);
}
}  // namespace

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  if (full.LoadString(nIDResource)) AfxExtractSubString(m_strTitle, full, 0);
  LPCSTR cls = IconWndClass(this, dwDefaultStyle, nIDResource);
  if (!Create(cls, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0, pContext))
    return FALSE;  // the object is gone
  m_hMenuDefault = ::GetMenu(m_hWnd);
  m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!OnCreateClient(lpcs, pContext)) return -1;
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* pOb = pContext->m_pNewViewClass->CreateObject();
  if (!pOb) return nullptr;
  if (!pOb->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete pOb;
    return nullptr;
  }
  CWnd* pView = static_cast<CWnd*>(pOb);
  // A failed Create has already deleted the view (PostNcDestroy).
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
    return nullptr;
  return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  m_pViewActive = nullptr;
  if (pViewOld && bNotify) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* pView = GetActiveView();
  return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA &&
      nCmdShow != SW_SHOWNOACTIVATE)
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = nullptr;
  if (!GetActiveView()) {
    CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pWnd);
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (pView) pView->OnActivateFrame(WA_INACTIVE, this);
    ActivateFrame(-1);
    if (pView) pView->OnActivateView(TRUE, pView, pView);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* pDoc = GetActiveDocument();
  UpdateFrameTitleForDocument(bAddToTitle && pDoc ? static_cast<LPCSTR>(pDoc->GetTitle()) : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) {
  CString title;
  CString doc(lpszDocName);
  if (lpszDocName && m_nWindow > 0) doc.AppendFormat(":%d", m_nWindow);
  if (GetStyle() & FWS_PREFIXTITLE) {
    if (lpszDocName) title = doc + " - ";
    title += m_strTitle;
  } else {
    title = m_strTitle;
    if (lpszDocName) title += " - " + doc;
  }
  if (GetCaptionText() != title) SetCaptionText(title);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (!hMenuAlt) {
    if (CDocument* pDoc = GetActiveDocument()) hMenuAlt = pDoc->GetDefaultMenu();
    if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
  }
  ::SetMenu(m_hWnd, hMenuAlt);
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
  if (CDocument* pDoc = GetActiveDocument())
    if (HACCEL h = pDoc->GetDefaultAccel()) return h;
  return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = GetDefaultAccelerator();
    return hAccel && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg);
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CPushRoutingFrame push(this);
  // The active view (and through it the document) first, then the frame, then the application.
  CView* pView = GetActiveView();
  if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  CFrameWnd* pTop = GetTopLevelFrame();
  if (pTop && pTop->m_bHelpMode && lParam == 0 && nID != ID_HELP && nID != ID_DEFAULT_HELP && nID != ID_CONTEXT_HELP) {
    pTop->m_bHelpMode = FALSE;
    if (!SendMessage(WM_COMMANDHELP, 0, 0x10000 + nID)) SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CWnd::OnNotify(wParam, lParam, pResult);
}

void CFrameWnd::OnClose() {
  if (m_lpfnCloseProc && !m_lpfnCloseProc(this)) return;
  CDocument* pDocument = GetActiveDocument();
  if (pDocument && !pDocument->CanCloseFrame(this)) return;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pMainWnd == this) {
    if (!pDocument && !pApp->SaveAllModified()) return;
    pApp->HideApplication();
    pApp->CloseAllDocuments(FALSE);
    // Closing the documents may have destroyed the main window already.
    if (!pApp->m_pMainWnd) {
      ::PostQuitMessage(0);
      return;
    }
    // Objects still locked keep the application, hidden, until their last lock goes.
    if (!AfxOleCanExitApp()) {
      AfxOleSetUserCtrl(FALSE);
      return;
    }
    pDocument = nullptr;  // closed with all the others
  }
  if (pDocument && pDocument->m_bAutoDelete) {
    bool otherFrame = false;
    for (POSITION pos = pDocument->GetFirstViewPosition(); pos;) {
      CView* pView = pDocument->GetNextView(pos);
      if (pView->GetParentFrame() != this) {
        otherFrame = true;
        break;
      }
    }
    if (!otherFrame) {
      pDocument->OnCloseDocument();  // destroys this frame too
      return;
    }
    pDocument->PreCloseFrame(this);
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // The default menu stays with the frame; a shared document menu must not be destroyed with it.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  if (m_pViewActive) return TRUE;  // the view covers the client area
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = static_cast<UINT>(pMenu->GetMenuItemCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == static_cast<UINT>(-1)) {
      // A popup: its state follows its first item.
      state.m_pSubMenu = pMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
      state.DoUpdate(this, TRUE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(this, state.m_nID < 0xF000 && m_bAutoMenuEnable);
    }
    // An update handler may have added or removed items (the recent-file list does).
    UINT nCount = static_cast<UINT>(pMenu->GetMenuItemCount());
    if (nCount < state.m_nIndexMax) {
      UINT removed = state.m_nIndexMax - nCount;
      state.m_nIndex = state.m_nIndex >= removed ? state.m_nIndex - removed : 0;
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
        ++state.m_nIndex;
    }
    state.m_nIndexMax = nCount;
  }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  UINT nMessage;
  if (nFlags == 0xFFFF && !hSysMenu)
    nMessage = m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
  else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
    nMessage = 0;
  else
    nMessage = nItemID;
  m_nLastMessageId = nMessage;
  SendMessage(WM_SETMESSAGESTRING, nMessage);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) { CWnd::OnEnterIdle(nWhy, pWho); }

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CString full;
  rMessage.Empty();
  if (nID == AFX_IDS_IDLEMESSAGE && !full.LoadString(nID)) {
    rMessage = "Ready";
    return;
  }
  if (full.LoadString(nID)) AfxExtractSubString(rMessage, full, 0);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  if (CWnd* pBar = GetMessageBar()) {
    CString message;
    LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
    if (!text) {
      if (wParam) GetMessageString(static_cast<UINT>(wParam), message);
      text = message;
    }
    pBar->SetWindowText(text);
  }
  return 0;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  UINT flags = m_nIdleFlags;
  m_nIdleFlags = 0;
  if (flags & idleMenu) OnUpdateFrameMenu(nullptr);
  if (flags & idleTitle) OnUpdateFrameTitle(TRUE);
  if (flags & idleLayout) RecalcLayout((flags & idleNotify) != 0);
  return 0;
}

BOOL CFrameWnd::OnQueryEndSession() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_pMainWnd == this ? pApp->SaveAllModified() : TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
  if (!bEnding) return;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pMainWnd == this) {
    pApp->CloseAllDocuments(TRUE);
    pApp->ExitInstance();
  }
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (!m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID) return pBar;
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->m_hWnd) return;
  pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  // a floating bar's own mini frame is shown and hidden with it
  CFrameWnd* pFloatingFrame = pBar->IsFloating() ? pBar->GetParentFrame() : nullptr;
  if (pFloatingFrame && pFloatingFrame != this) {
    if (bShow) pFloatingFrame->RecalcLayout(FALSE);
    pFloatingFrame->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  if (bDelay)
    DelayRecalcLayout();
  else
    RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (!pBar) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  if (!pBar) return FALSE;
  ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  int vk = pCmdUI->m_nID == ID_INDICATOR_CAPS   ? VK_CAPITAL
           : pCmdUI->m_nID == ID_INDICATOR_NUM  ? VK_NUMLOCK
           : pCmdUI->m_nID == ID_INDICATOR_SCRL ? VK_SCROLL
                                                : VK_KANA;
  pCmdUI->Enable(::GetKeyState(vk) & 1);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  UINT_PTR nID = pNMHDR->idFrom;
  bool wide = pNMHDR->code == TTN_NEEDTEXTW;
  UINT flags = wide ? reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR)->uFlags : reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR)->uFlags;
  if (flags & TTF_IDISHWND) nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
  CString tip;
  if (nID) {
    CString full;
    if (full.LoadString(static_cast<UINT>(nID)) && !AfxExtractSubString(tip, full, 1)) tip = full;
  }
  if (wide) {
    auto* p = reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR);
    lstrcpynW(p->szText, viz_os::wide_text(static_cast<LPCSTR>(tip)).c_str(), static_cast<int>(std::size(p->szText)));
  } else {
    auto* p = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    lstrcpynA(p->szText, tip, static_cast<int>(std::size(p->szText)));
  }
  *pResult = 0;
  ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
  return TRUE;
}

void CFrameWnd::OnHelp() {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(0x20000 + m_nIDHelp, HELP_CONTEXT);
}

void CFrameWnd::OnContextHelp() {
  // Help mode: the next command is shown as help instead of being run (see OnCommand).
  CFrameWnd* pTop = GetTopLevelFrame();
  if (pTop) pTop->m_bHelpMode = TRUE;
}
