/*
 * Builds the program's application object, dockable panels and MDI main frame on MFC, and keeps
 * the register of servers logged in for data entry. The application offers key messages to the
 * frame before MFC's own handling, and creates its server on first request. The frame docks,
 * floats, shows and deletes panels through MFC's dock bars, and can hold back layout work while
 * locked, making up for it in one pass. The register clears out entries of destroyed windows
 * before it uses its list, so a window that goes away need not log out.
 */
#include "platform/vqprp/win/vq_app.h"

#include "platform/vqprp/win/vq_sheets.h"

IMPLEMENT_DYNAMIC(CVQApp, CWinApp)
IMPLEMENT_DYNAMIC(CVQBar, CControlBar)
IMPLEMENT_DYNAMIC(CVQToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CVQMDIFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CVQApp, CWinApp)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

void CUIServer::drop_gone() const {
  // Entries logged in without a window are kept; they go only when their server logs out.
  std::erase_if(m_entries, [](const Entry& e) { return e.window && !::IsWindow(e.window); });
}

BOOL CUIServer::LoginDataEntry(CFitServer* server, int mode, bool, HWND window) {
  // Mode 0 is refused because GetEntryMode answers 0 for a server that has no entry.
  if (!server || mode == 0) return FALSE;
  drop_gone();
  // A server has one entry: logging in again replaces its mode and window.
  for (Entry& e : m_entries)
    if (e.server == server) {
      e.mode = mode;
      e.window = window;
      return TRUE;
    }
  m_entries.push_back({server, mode, window});
  return TRUE;
}

bool CUIServer::LogoutDataEntry(const CFitServer* server, bool) {
  drop_gone();
  return std::erase_if(m_entries, [server](const Entry& e) { return server && e.server == server; }) > 0;
}

int CUIServer::LogoutDataEntriesFromWnd(HWND parent, HWND keep, bool) {
  drop_gone();
  if (!parent) return 0;
  // Counts the window itself and its descendants at any depth. A null window is inside nothing, so
  // a null keep spares no entry and entries without a window stay.
  const auto inside = [](HWND outer, HWND w) { return w && outer && (w == outer || ::IsChild(outer, w)); };
  return static_cast<int>(
      std::erase_if(m_entries, [&](const Entry& e) { return inside(parent, e.window) && !inside(keep, e.window); }));
}

bool CUIServer::HasEntry(const CFitServer* server) const { return GetEntryMode(server) != 0; }

int CUIServer::GetEntryMode(const CFitServer* server) const {
  drop_gone();
  for (const Entry& e : m_entries)
    if (server && e.server == server) return e.mode;
  return 0;
}

std::size_t CUIServer::GetEntryCount() const {
  drop_gone();
  return m_entries.size();
}

CVQApp::CVQApp(LPCSTR lpszAppName) : CWinApp(lpszAppName) {}
CVQApp::~CVQApp() = default;

CVQApp* CVQApp::GetVQApp() { return DYNAMIC_DOWNCAST(CVQApp, AfxGetApp()); }

BOOL CVQApp::InitInstance() { return TRUE; }

int CVQApp::ExitInstance() {
  // Released before the base class shuts down. Until then the reference GetApplicationServer gave
  // out stays valid.
  m_pAppServer.reset();
  return CWinApp::ExitInstance();
}

CFitServer& CVQApp::GetApplicationServer() {
  if (!m_pAppServer) m_pAppServer = std::make_unique<CApplicationServer>();
  return *m_pAppServer;
}

BOOL CVQApp::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    // Null when there is no main window or it is of another class; the key then takes the usual
    // way.
    auto* pFrame = DYNAMIC_DOWNCAST(CVQMDIFrame, m_pMainWnd);
    if (pFrame && pFrame->WantKeyMessage(pMsg)) return TRUE;
  }
  return CWinApp::PreTranslateMessage(pMsg);
}

void CVQApp::ProcessDocumentsOnIdle(LONG) {
  // GetNextDocTemplate moves the position on, which is why the loop has no step of its own.
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->OnIdle();
}

CString CVQApp::GetProgramPath() const {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  CString path(exe, static_cast<int>(n));
  // The folder without its closing backslash: C:\App\tool.exe gives C:\App.
  return path.Left(path.ReverseFind('\\'));
}

CString CVQApp::GetUserName() const {
  char name[256];
  DWORD n = sizeof name;
  return ::GetUserNameA(name, &n) ? CString(name) : CString();
}

CString CVQApp::GetComputerName() const {
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof name;
  return ::GetComputerNameA(name, &n) ? CString(name) : CString();
}

// The default printer's whole sheet in tenths of a millimetre, 254 to the inch. At 600 dpi a width
// of 4960 dots gives 4960 * 254 / 600, rounded to 2100. Without a default printer the size is 0 by
// 0.
CSize CVQApp::GetPageSize() {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  if (!GetPrinterDeviceDefaults(&pd) || !pd.hDevNames) return CSize(0, 0);
  CSize size(0, 0);
  const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(pd.hDevNames));
  const auto* mode = pd.hDevMode ? static_cast<const DEVMODEA*>(::GlobalLock(pd.hDevMode)) : nullptr;
  if (names) {
    const char* base = reinterpret_cast<const char*>(names);
    // An information context is enough to ask for measures without starting to print. The names
    // lie at offsets from the start of the block, so it must stay locked during the call.
    if (HDC ic = ::CreateICA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset,
                             mode)) {
      const int dpi_x = ::GetDeviceCaps(ic, LOGPIXELSX), dpi_y = ::GetDeviceCaps(ic, LOGPIXELSY);
      if (dpi_x > 0 && dpi_y > 0)
        size = CSize(::MulDiv(::GetDeviceCaps(ic, PHYSICALWIDTH), 254, dpi_x),
                     ::MulDiv(::GetDeviceCaps(ic, PHYSICALHEIGHT), 254, dpi_y));
      ::DeleteDC(ic);
    }
  }
  // Unlocked but not freed, since the handles belong to the application object.
  if (mode) ::GlobalUnlock(pd.hDevMode);
  ::GlobalUnlock(pd.hDevNames);
  return size;
}

void CVQBar::OnHotKeyActivation() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // Shown through the frame where there is one, so that the layout makes room, and before the
  // focus is set, since a hidden window is no place for it.
  if (!(GetStyle() & WS_VISIBLE)) {
    if (CFrameWnd* frame = GetDockingFrameWnd() ? GetDockingFrameWnd() : GetParentFrame())
      frame->ShowControlBar(this, TRUE, FALSE);
    else
      ShowWindow(SW_SHOW);
  }
  HWND child = ::GetWindow(m_hWnd, GW_CHILD);
  ::SetFocus(child ? child : m_hWnd);
}

CSize CVQBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // A floating panel has the size the frame chose for it.
  if (IsFloating()) return m_sizeFloat;
  CSize size =
      bHorz ? CSize(m_sizeDockedHorz.cx, m_sizeDockedHorz.cy) : CSize(m_sizeDockedVert.cx, m_sizeDockedVert.cy);
  // MFC's way of asking for the full length of the row or column: 200 by 150, stretched
  // horizontally, becomes 32767 by 150.
  if (bStretch) (bHorz ? size.cx : size.cy) = 32767;
  return size;
}

BEGIN_MESSAGE_MAP(CVQMDIFrame, CMDIFrameWnd)
END_MESSAGE_MAP()

int CVQMDIFrame::GetDockBarID(DWORD dwStyle) {
  switch (dwStyle & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_LEFT:
      return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_TOP:
      return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_RIGHT:
      return AFX_IDW_DOCKBAR_RIGHT;
    case CBRS_ALIGN_BOTTOM:
      return AFX_IDW_DOCKBAR_BOTTOM;
    default:
      // No single side was named; callers test for an id above 0.
      return -1;
  }
}

CDockBar* CVQMDIFrame::NewDockBar() { return new CVQDockBar; }

void CVQMDIFrame::DockControlBar(DWORD dwStyle, CControlBar* pBar, int, int bSecondHalf) {
  int id = GetDockBarID(dwStyle);
  // Records the half of the side the panel sits in, 1 or 2, which GetPanel later looks for. Other
  // bars have none.
  if (auto* panel = DYNAMIC_DOWNCAST(CVQBar, pBar)) panel->SetDockArea(bSecondHalf ? 2 : 1);
  if (id > 0) CFrameWnd::DockControlBar(pBar, static_cast<UINT>(id));
}

void CVQMDIFrame::DeleteUserBar(CVQBar* pBar, int nFlags) {
  if (!pBar) return;
  pBar->DeleteBar(nFlags != 0);
  // Goes through the whole map, as the bar is looked for by pointer and not by its id.
  for (auto it = m_userBars.begin(); it != m_userBars.end();) {
    if (it->second == pBar)
      it = m_userBars.erase(it);
    else
      ++it;
  }
  // Read before DestroyWindow, after which an auto-delete bar may no longer be touched. Only a bar
  // that outlives its window is taken off the frame's list by hand.
  bool autoDelete = pBar->m_bAutoDelete;
  pBar->DestroyWindow();  // an auto-delete bar is gone after this
  if (!autoDelete) RemoveControlBar(pBar);
  RecalcLayout();
}

void CVQMDIFrame::DeleteUserBar(int nID, int nFlags) {
  auto* pBar = DYNAMIC_DOWNCAST(CVQBar, GetControlBar(static_cast<UINT>(nID)));
  // Erased even when no such bar exists, so that no stale id remains.
  m_userBars.erase(nID);
  if (pBar) DeleteUserBar(pBar, nFlags);
}

void CVQMDIFrame::LockRecalcBarsLayout(bool bLock) {
  // A flag and not a count: one unlock ends any number of locks. It is changed before
  // RecalcLayout, which would otherwise only be put off again.
  m_bLayoutLocked = bLock;
  if (!bLock && m_bLayoutPending) {
    m_bLayoutPending = false;
    RecalcLayout();
  }
}

void CVQMDIFrame::RecalcLayout(BOOL bNotify) {
  if (m_bLayoutLocked) {
    m_bLayoutPending = true;  // done once the lock is released
    return;
  }
  CMDIFrameWnd::RecalcLayout(bNotify);
}

bool CVQMDIFrame::ToggleDockBar(CVQBar* pBar, int nToggle) {
  if (!pBar) return false;
  pBar->SetToggleBarState(nToggle);
  ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
  return true;
}

void CVQMDIFrame::PanelDock(CVQBar* pBar, DWORD dwStyle, int nArea) {
  pBar->SetDockingStyle(dwStyle);
  pBar->SetDockArea(nArea);
  // Area 0 sets the allowed sides without docking; 2 is the second half.
  if (nArea != 0) DockControlBar(dwStyle, pBar, 0, nArea == 2);
}

void CVQMDIFrame::PanelFloat(CVQBar* pBar, int) {
  pBar->SetBarStyleEx(pBar->GetBarStyleEx() | 0x1000);
  CRect rc;
  GetWindowRect(&rc);
  // The point is where the floating bar's top left corner goes, here the middle of the main
  // window.
  FloatControlBar(pBar, rc.CenterPoint(), CBRS_ALIGN_TOP, true);
}

void CVQMDIFrame::PanelShow(CVQBar* pBar) {
  // Asked only for a hidden panel, because ToggleDockBar would hide a visible one.
  if (!pBar->IsVisible()) ToggleDockBar(pBar, 1);
  if (HWND hChild = ::GetWindow(pBar->m_hWnd, GW_CHILD)) ::SetFocus(hChild);
}

CControlBar* CVQMDIFrame::GetPanel(DWORD dwStyle, int nArea) {
  int id = GetDockBarID(dwStyle);
  auto* pDock = id > 0 ? DYNAMIC_DOWNCAST(CDockBar, GetControlBar(static_cast<UINT>(id))) : nullptr;
  if (!pDock) return nullptr;
  for (INT_PTR i = 0; i < pDock->m_arrBars.GetSize(); ++i) {
    auto* pBar = static_cast<CControlBar*>(pDock->m_arrBars[i]);
    auto* pVQ = DYNAMIC_DOWNCAST(CVQBar, pBar);
    // The first match wins; hidden panels and bars of other classes are passed over.
    if (pVQ && pVQ->IsVisible() && pVQ->m_nDockArea == nArea) return pVQ;
  }
  return nullptr;
}
