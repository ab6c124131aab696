/*
 * Implements the multiple-document window layer: a main frame around an MDICLIENT window, child
 * frames inside that client, and views that draw a document. Commands go to the active child
 * before the frame's own handlers, and a view hands what it does not handle to its document. When
 * activation changes, the child notifies its active view, switches the menu bar if needed and has
 * the frame refresh its title. The client window must exist before a child can be created, and the
 * creation context reaches the child through the MDICREATESTRUCT.
 */
#include "platform/afx/afx_app.h"
#include "platform/afx/afx_bars.h"
#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)

// ---- CMDIFrameWnd ----

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxEnsureWndClasses();
    cs.lpszClass = AFX_MDIFRAME_CLASS;
  }
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  // The MDI frame keeps the menu it was loaded with as its default.
  m_hMenuDefault = ::GetMenu(m_hWnd);
  return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* pMenu = nullptr;
  // LoadFrame stores the default menu after its base call returns, so a client created during that
  // call has to read the menu from the window itself.
  if (!m_hMenuDefault) m_hMenuDefault = ::GetMenu(m_hWnd);
  if (HMENU hWindow = GetWindowMenuPopup(m_hMenuDefault)) pMenu = CMenu::FromHandle(hWindow);
  return CreateClient(lpcs, pMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  // The client appends its list of open children to this popup and numbers the children from
  // AFX_IDM_FIRST_MDICHILD, the bound that OnCommand tests against.
  CLIENTCREATESTRUCT ccs{pWindowMenu ? pWindowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
  // With all child styles a child frame stays hidden until it is activated: a
  // document whose open fails never shows its window.
  m_hWndMDIClient = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES, 0, 0,
      0, 0, m_hWnd,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(), &ccs);
  return m_hWndMDIClient != nullptr;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  int n = ::GetMenuItemCount(hMenuBar);
  // Finds the popup by its command ids, not its caption, so translated menus work too. The search
  // runs from the right and the first popup holding an id between ID_WINDOW_NEW and
  // ID_WINDOW_SPLIT wins. Nested submenus report the id 0xFFFFFFFF and do not match.
  for (int i = n - 1; i >= 0; --i) {
    HMENU hPopup = ::GetSubMenu(hMenuBar, i);
    if (!hPopup) continue;
    int m = ::GetMenuItemCount(hPopup);
    for (int j = 0; j < m; ++j) {
      UINT id = ::GetMenuItemID(hPopup, j);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) return hPopup;
    }
  }
  return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  if (!m_hWndMDIClient) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  BOOL maximized = FALSE;
  HWND h =
      reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  if (pbMaximized) *pbMaximized = maximized;
  // The permanent map yields an object just for windows already bound to one. A child of another
  // kind gives null here, although *pbMaximized has been filled in from it.
  CWnd* p = FromHandlePermanent(h);
  return p && p->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(p) : nullptr;
}

// Does not redraw the menu bar, so a caller has to follow with DrawMenuBar. The returned old menu
// may be a temporary wrapper, which AfxDeleteTempGdiMaps deletes; do not store it.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = reinterpret_cast<HMENU>(::SendMessageA(
      m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
      reinterpret_cast<LPARAM>(pWindowMenu ? pWindowMenu->m_hMenu : nullptr)));
  return CMenu::FromHandle(old);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* pActive = MDIGetActive();
  return pActive ? static_cast<CFrameWnd*>(pActive) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CMDIChildWnd* pActive = MDIGetActive()) {
    // The routing frame is set just while the child handles the command and is restored before the
    // frame's own handlers run.
    CPushRoutingFrame push(this);
    if (pActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Returning FALSE leaves the message unhandled, so it falls through to DefFrameProcW, which
// activates the chosen child. A nonzero lParam marks a control notification, which takes the base
// path whatever its id.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Window-menu entries of the children belong to the MDI client (DefFrameProc).
  if (lParam == 0 && LOWORD(wParam) >= AFX_IDM_FIRST_MDICHILD) return FALSE;
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    CMDIChildWnd* pActive = MDIGetActive();
    // The active child's accelerators (its document type's table) win over the frame's.
    if (pActive) {
      // The accelerator comes from the child but is translated against the frame window, so the
      // resulting command arrives at the frame and OnCmdMsg routes it back to the child.
      HACCEL hChild = pActive->GetDefaultAccelerator();
      if (hChild && ::TranslateAcceleratorW(m_hWnd, hChild, pMsg)) return TRUE;
    }
    if (m_hAccelTable && ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
    // MDI system keys such as Ctrl+F4 and Ctrl+F6 come last, so either accelerator table can
    // redefine them.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hWndMDIClient &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
      return TRUE;
  }
  return FALSE;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // MDI frames need DefFrameProcW in place of DefWindowProcW: it forwards child-list commands,
  // focus and menu keys to the client.
  return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int) {
  // DefFrameProc would size the client over the bars: lay out ourselves.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

void CMDIFrameWnd::OnDestroy() { CFrameWnd::OnDestroy(); }

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CMDIChildWnd* pActive = MDIGetActive();
  CDocument* pDoc = pActive ? pActive->GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(bAddToTitle && pDoc ? static_cast<LPCSTR>(pDoc->GetTitle()) : nullptr);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (CMDIChildWnd* pActive = MDIGetActive()) {
    // The child picks between its document's menu, the shared menu and the frame default, with
    // hMenuAlt taking precedence.
    pActive->OnUpdateFrameMenu(TRUE, pActive, hMenuAlt);
  } else {
    // The window popup is looked up in the very menu being installed, since the client adds its
    // child list to that popup.
    HMENU hMenu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
    ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
                   reinterpret_cast<LPARAM>(GetWindowMenuPopup(hMenu)));
  }
  ::DrawMenuBar(m_hWnd);
}

// Handlers mapped with ON_COMMAND_EX report whether the command is finished; FALSE lets routing go
// on to other handlers.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE:
      MDIIconArrange();
      return TRUE;
    case ID_WINDOW_CASCADE:
      MDICascade();
      return TRUE;
    case ID_WINDOW_TILE_HORZ:
      MDITile(MDITILE_HORIZONTAL);
      return TRUE;
    case ID_WINDOW_TILE_VERT:
      MDITile(MDITILE_VERTICAL);
      return TRUE;
    default:
      return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* pActive = MDIGetActive();
  CDocument* pDoc = pActive ? pActive->GetActiveDocument() : nullptr;
  if (!pDoc || !pDoc->GetDocTemplate()) return;
  CDocTemplate* pTemplate = pDoc->GetDocTemplate();
  // Opens another frame on the same document, with the active child passed as the model. The frame
  // must exist before InitialUpdateFrame can give its views their first update.
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, pActive);
  if (pFrame) pTemplate->InitialUpdateFrame(pFrame, pDoc);
}

// ---- CMDIChildWnd ----

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_MDIACTIVATE()
ON_WM_MOUSEACTIVATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // DestroyWindow also tests WS_CHILD to decide whether the window must be closed through the MDI
  // client.
  cs.style |= WS_CHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  if (!pParentWnd) {
    CWnd* pMain = AfxGetMainWnd();
    // Without an explicit parent the application's main window serves, provided it is an MDI
    // frame.
    pParentWnd = pMain && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pMain) : nullptr;
  }
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName;
  CREATESTRUCTA cs{};
  // The window is built hidden and unmaximized; the requested show state is read from dwStyle
  // again at the end. The mask is repeated on mcs.style because PreCreateWindow may have put these
  // bits back.
  cs.style = static_cast<LONG>(dwStyle & ~(WS_MAXIMIZE | WS_VISIBLE));
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.hwndParent = pParentWnd->m_hWnd;
  cs.lpCreateParams = pContext;
  cs.hInstance = AfxGetInstanceHandle();
  // CW_USEDEFAULT in rect.left alone makes all four values default. Otherwise the corners become
  // an origin and a size: left 10, top 20, right 310, bottom 220 gives 300 by 200 at (10, 20).
  bool useDefault = rect.left == CW_USEDEFAULT;
  cs.x = useDefault ? CW_USEDEFAULT : rect.left;
  cs.y = useDefault ? CW_USEDEFAULT : rect.top;
  cs.cx = useDefault ? CW_USEDEFAULT : rect.right - rect.left;
  cs.cy = useDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // mcs stores bare pointers into these two strings, so they must stay alive until WM_MDICREATE
  // returns.
  const std::wstring wideClass = viz_os::wide_text(cs.lpszClass ? cs.lpszClass : "");
  const std::wstring wideTitle = viz_os::wide_text(cs.lpszName ? cs.lpszName : "");
  MDICREATESTRUCTW mcs{};
  mcs.szClass = wideClass.c_str();
  mcs.szTitle = wideTitle.c_str();
  mcs.hOwner = cs.hInstance;
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  mcs.style = static_cast<DWORD>(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
  mcs.lParam = reinterpret_cast<LPARAM>(pContext);
  // The hook ties the new window to this object while WM_MDICREATE is still running, so that
  // creation messages such as WM_CREATE reach its handlers.
  AfxHookWindowCreate(this);
  HWND hWnd = reinterpret_cast<HWND>(
      ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  bool bound = AfxUnhookWindowCreate(this);
  if (!hWnd) {
    // If the object was bound, a window existed and its destruction has already run PostNcDestroy;
    // a second call would clean up twice. If not, the cleanup has to happen here. In either case
    // the caller should not use the object after FALSE.
    if (!bound) PostNcDestroy();
    return FALSE;
  }
  // If both bits are set, WS_MINIMIZE wins over WS_MAXIMIZE. The refresh message then makes the
  // client rebuild its window list, now that the child is visible.
  if (dwStyle & WS_VISIBLE) {
    ::BringWindowToTop(hWnd);
    if (dwStyle & WS_MINIMIZE)
      ::ShowWindow(hWnd, SW_SHOWMINIMIZED);
    else if (dwStyle & WS_MAXIMIZE)
      ::ShowWindow(hWnd, SW_SHOWMAXIMIZED);
    else
      ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::SendMessageA(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  // The first newline-separated part of the resource string becomes the title: "Sheet\nDoc" gives
  // "Sheet".
  if (full.LoadString(nIDResource)) AfxExtractSubString(m_strTitle, full, 0);
  // The document type's menu and accelerators are the template's.
  if (pContext && pContext->m_pNewDocTemplate) {
    m_hMenuShared = pContext->m_pNewDocTemplate->m_hMenuShared;
    m_hAccelTable = pContext->m_pNewDocTemplate->m_hAccelTable;
  }
  // A parent that is not an MDI frame turns into null, which sends Create to its main window
  // fallback.
  CMDIFrameWnd* pParent = pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))
                              ? static_cast<CMDIFrameWnd*>(pParentWnd)
                              : nullptr;
  HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
  // A null class leaves the choice to PreCreateWindow; a class of its own is registered just when
  // the resource id has an icon.
  LPCSTR cls = nullptr;
  if (hIcon) {
    AfxEnsureWndClasses();
    cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                              hIcon);
  }
  return Create(cls, m_strTitle, dwDefaultStyle, rectDefault, pParent, pContext);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // For MDI children lpCreateParams points to the MDICREATESTRUCT, and the context sits in its
  // lParam. Create filled in the wide variant, but the two differ just in string pointer types, so
  // lParam has the same offset.
  auto* mcs = static_cast<MDICREATESTRUCTA*>(lpcs->lpCreateParams);
  return OnCreateHelper(lpcs, mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // An MDI child has to be destroyed by the client, which then activates another child and updates
  // its window list.
  if (::GetParent(m_hWnd) && (GetStyle() & WS_CHILD)) {
    MDIDestroy();
    return TRUE;
  }
  return CWnd::DestroyWindow();
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  // Accelerators are translated by the MDI frame (active child's table first).
  return FALSE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A class with its own window procedure keeps it. Plain DefWindowProcW is replaced by
  // DefMDIChildProcW, which MDI children need for maximizing, activation and child system keys.
  if (m_pfnSuper && m_pfnSuper != reinterpret_cast<WNDPROC>(::DefWindowProcW) &&
      m_pfnSuper != reinterpret_cast<WNDPROC>(::DefMDIChildProcW))
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  // Read before ShowWindow, because the test at the end needs to know whether the child was hidden
  // on entry.
  BOOL bVisible = IsWindowVisible();
  if (nCmdShow == -1) {
    CMDIFrameWnd* pFrame = GetMDIFrame();
    BOOL bMax = FALSE;
    if (pFrame) pFrame->MDIGetActive(&bMax);
    // -1 means pick a state: if the active child is maximized this one is too, a visible child is
    // left as it is, and a hidden one is shown normally. An iconic child is restored whatever was
    // picked.
    nCmdShow = bMax ? SW_SHOWMAXIMIZED : (bVisible ? -1 : SW_SHOWNORMAL);
    if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  MDIActivate();
  if (!bVisible) {
    if (CMDIFrameWnd* pFrame = GetMDIFrame()) ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  // The frame is two levels up: the child's parent is the MDICLIENT window, whose parent is the
  // frame.
  HWND hClient = ::GetParent(m_hWnd);
  CWnd* p = FromHandlePermanent(hClient ? ::GetParent(hClient) : nullptr);
  return p && p->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(p) : nullptr;
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  if (bAddToTitle && pDoc) {
    CString title = pDoc->GetTitle();
    // Numbers the windows of one document: title "Report" with m_nWindow 2 shows "Report:2". The
    // comparison below avoids resetting, and so repainting, an unchanged caption.
    if (m_nWindow > 0) title.AppendFormat(":%d", m_nWindow);
    if (GetCaptionText() != title) SetCaptionText(title);
  }
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(bAddToTitle);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd*, HMENU hMenuAlt) {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (!pFrame) return;
  // Order of choice: the caller's menu, the document's default, the shared menu, then the frame's
  // default. On deactivation without a caller's menu, the two middle choices are skipped.
  if (!hMenuAlt && bActivate) {
    if (CDocument* pDoc = GetActiveDocument()) hMenuAlt = pDoc->GetDefaultMenu();
  }
  if (!hMenuAlt) hMenuAlt = bActivate && m_hMenuShared ? m_hMenuShared : pFrame->m_hMenuDefault;
  ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
                 reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenuAlt)));
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  CView* pActiveView = GetActiveView();
  // The old view is told before the menu changes and the new one after it. When focus moves
  // between two children, the losing one leaves the menu alone, as the other sets it on its own
  // activation.
  if (!bActivate && pActiveView) pActiveView->OnActivateView(FALSE, pActiveView, pActiveView);
  CMDIFrameWnd* pFrame = GetMDIFrame();
  // Menu: this child's when it activates; the frame's default when the last child goes.
  if (bActivate || !pActivateWnd) {
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    if (pFrame) ::DrawMenuBar(pFrame->m_hWnd);
  }
  if (bActivate && pActiveView) pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
  if (pFrame) pFrame->OnUpdateFrameTitle(TRUE);
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int r = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // The base class may refuse activation for this click; the child must then not be brought
  // forward.
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  MDIActivate();
  return r;
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // Maximizing or restoring a child can change the frame's caption, so the title is flagged for an
  // update at idle time rather than on each size message.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->m_nIdleFlags |= CFrameWnd::idleTitle;
}

// ---- CView ----

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  // Unlinks the view so that the document does not keep a pointer to a deleted object.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxEnsureWndClasses();
    cs.lpszClass = AFX_FRAME_CLASS;
  }
  cs.style |= WS_CLIPSIBLINGS;
  // A plain border is traded for the sunken client edge, so the view does not get both.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  // Joining the document during WM_CREATE means it is attached by the time WM_INITIALUPDATE
  // arrives.
  if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* pFrame = GetParentFrame();
  // Must happen while the parent frame can still be found, or the frame would keep a dying view as
  // its active one.
  if (pFrame && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // Runs before OnDraw so that overrides can set the mapping mode or origin that drawing relies
  // on.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int r = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  if (CFrameWnd* pFrame = GetParentFrame()) {
    const HWND focus = ::GetFocus();
    if (pFrame->GetActiveView() != this)
      pFrame->SetActiveView(this);
    else if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
      SetFocus();  // a press on a window inside the view that holds the focus leaves it there
  }
  return r;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The sender is taken to have updated itself already. A null sender, as passed by
  // OnInitialUpdate, repaints every view it reaches.
  if (pSender != this) Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this) {
    CFrameWnd* pFrame = GetParentFrame();
    // Takes the focus just when the top-level window is in the foreground, so activating a view in
    // the background does not pull focus from another application.
    if (pFrame && ::GetForegroundWindow() == pFrame->GetTopLevelParent()->m_hWnd) SetFocus();
  }
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view's own handlers come first, so they can override the document's. A view without a
  // document returns FALSE and routing continues elsewhere.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
