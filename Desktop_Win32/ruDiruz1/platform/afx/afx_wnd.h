// CWnd: a C++ object bound to a window through the one window-procedure thunk.
//
// Every window made by CWnd::CreateEx (and every dialog) is subclassed to AfxWndProc
// while it is created; the handle-to-object link is made at WM_NCCREATE and released
// at WM_NCDESTROY, after which PostNcDestroy runs. No C++ exception leaves the thunk.
#ifndef KAVRA_AFX_WND_H
#define KAVRA_AFX_WND_H

#include <windows.h>

#include <string>
#include <shellapi.h>

#include <unordered_map>
#include <vector>

#include "platform/afx/afx_coll.h"
#include "platform/afx/afx_gdi.h"
#include "platform/afx/afx_msg.h"

class CFrameWnd;
class CView;
class CWinThread;
class CWinApp;
class CDataExchange;
class CScrollBar;
struct CCreateContext;

// Flags of CWnd::m_nFlags.
#define WF_TOOLTIPS 0x0001
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100

// Flags of RunModalLoop.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// RepositionBars modes.
#define reposDefault 0
#define reposQuery 1
#define reposExtra 2

// WM_SIZEPARENT: what each bar takes from the rest of the parent's client area.
struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP;
  RECT rect;
  SIZE sizeTotal;
  BOOL bStretch;
};

// Per-thread framework state: made at the thread's first use, freed when it ends
// (with the temporary wrappers it still holds).
struct AFX_THREAD_STATE {
  AFX_THREAD_STATE() = default;
  AFX_THREAD_STATE(const AFX_THREAD_STATE&) = delete;
  AFX_THREAD_STATE& operator=(const AFX_THREAD_STATE&) = delete;
  ~AFX_THREAD_STATE();

  CWnd* m_pWndInit = nullptr;        // object waiting for the window being created
  HWND m_hWndInit = nullptr;         // that window, once the creation hook saw it
  WNDPROC m_pfnInitSuper = nullptr;  // its window procedure before subclassing
  HHOOK m_hHookCbt = nullptr;
  MSG m_lastSentMsg{};  // the message being handled (for Default)
  CFrameWnd* m_pRoutingFrame = nullptr;
  CView* m_pRoutingView = nullptr;
  HWND m_hLockoutNotifyWindow = nullptr;
  CWinThread* m_pCurrentWinThread = nullptr;
  std::unordered_map<HWND, CWnd*> m_permanentWnd;
  std::unordered_map<HWND, CWnd*> m_temporaryWnd;
  std::unordered_map<HMENU, CMenu*> m_temporaryMenu;
  std::unordered_map<HDC, CDC*> m_temporaryDC;
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
  int m_nExceptionsCaught = 0;  // exceptions stopped at the window-procedure boundary
};

AFX_THREAD_STATE* AfxGetThreadState();

// Announces the object whose window the next CreateWindowEx on this thread makes;
// AfxUnhookWindowCreate tells whether it was bound and clears the announcement.
void AfxHookWindowCreate(CWnd* pWnd);
bool AfxUnhookWindowCreate(CWnd* pWnd);

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Window classes registered on demand, all with AfxWndProc.
extern const char AFX_WND_CLASS[];         // "AfxWnd"
extern const char AFX_FRAME_CLASS[];       // "AfxFrameOrView"
extern const char AFX_MDIFRAME_CLASS[];    // "AfxMDIFrame"
extern const char AFX_CONTROLBAR_CLASS[];  // "AfxControlBar"
BOOL AfxEnsureWndClasses();
// Registers a window class wide, so that its windows take UTF-16 text and typed
// characters; DefWindowProcA as the procedure stands for DefWindowProcW. TRUE when
// it is registered, now or before.
BOOL AfxRegisterClass(const WNDCLASSA& wc);
// A global class of the program's own controls, with DefWindowProc as procedure (the
// control's object subclasses each window); TRUE when it is registered, now or before.
BOOL AfxRegisterControlClass(LPCSTR lpszName, UINT nStyle, HBRUSH hbrBackground, HCURSOR hCursor);
// A class with DefWindowProc as window procedure; the name is made from the arguments.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInst);
// Frees the temporary window, menu and DC wrappers of the calling thread.
void AfxDeleteTempMaps();

class CWnd;
// The handle of a window object that may be null.
HWND AfxGetSafeHwnd(const CWnd* pWnd);

// Captions in UTF-8 (see CWnd::SetCaptionText).
void AfxSetCaptionText(HWND hWnd, LPCSTR lpszText);
class CString;
CString AfxGetCaptionText(HWND hWnd);
// A window's text in UTF-8, read and set wide.
std::string AfxGetWindowText(HWND hWnd);
void AfxSetWindowText(HWND hWnd, LPCSTR lpszText);
// A message whose lParam is a text (LB_ADDSTRING, CB_ADDSTRING, ...), the UTF-8 text sent wide.
LRESULT AfxSendTextMessage(HWND hWnd, UINT message, WPARAM wParam, const std::string& text);
// Entry `index` of a list box or of a combo box's list in UTF-8; empty past the end.
std::string AfxGetListBoxText(HWND hWnd, WPARAM index);
std::string AfxGetComboBoxText(HWND hWnd, WPARAM index);

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object of a handle; a temporary wrapper (freed at idle) when none is bound.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd);
  // Called by SubclassWindow once the object holds the window, before its
  // messages come through the object.
  virtual void PreSubclassWindow() {}
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, CCreateContext* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { return FALSE; }
  virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const { return -1; }
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  virtual BOOL ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }
  virtual void EndModalLoop(int nResult);
  int RunModalLoop(DWORD dwFlags = 0);

  // Calls the default procedure with the message being handled.
  LRESULT Default();
  // Offers the message to the objects from its window up to hWndStop.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  // Window tree
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* pNew) { return FromHandle(::SetParent(m_hWnd, AfxGetSafeHwnd(pNew))); }
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
  void SetOwner(CWnd* pOwner) { m_hWndOwner = AfxGetSafeHwnd(pOwner); }
  CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, AfxGetSafeHwnd(pWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

  // State and geometry
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL bRepaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, bRepaint); }
  void MoveWindow(LPCRECT r, BOOL bRepaint = TRUE) {
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
  }
  BOOL SetWindowPos(const CWnd* pAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(pAfter), x, y, cx, cy, nFlags);
  }
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const {
    p->length = sizeof *p;
    return ::GetWindowPlacement(m_hWnd, p);
  }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(LPCRECT r, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, r, bErase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT r = nullptr, HRGN rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, rgn, flags);
  }
  void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }

  // Text, fonts, menus
  void SetWindowText(LPCSTR lpsz);
  // Captions of frames, in UTF-8: names outside the ANSI code page show whole.
  void SetCaptionText(LPCSTR lpsz);
  [[nodiscard]] CString GetCaptionText() const;
  int GetWindowText(LPSTR lpsz, int nMax) const;
  void GetWindowText(CString& s) const;
  int GetWindowTextLength() const;
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
  }
  HFONT GetFontHandle() const { return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
  CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
  BOOL SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  void SetDlgItemText(int nID, LPCSTR lpsz);
  int GetDlgItemText(int nID, CString& s) const;
  void SetDlgItemInt(int nID, UINT n, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, n, bSigned); }
  UINT GetDlgItemInt(int nID, BOOL* pTrans = nullptr, BOOL bSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, nID, pTrans, bSigned);
  }
  void CheckDlgButton(int nID, UINT nCheck) { ::CheckDlgButton(m_hWnd, nID, nCheck); }
  UINT IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // Messages and timers
  LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
  BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, m, w, l); }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfn = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfn);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

  // Dialog data and layout
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX) {}
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  // Lays out the bars with ids nIDFirst..nIDLast (WM_SIZEPARENT) and gives the rest to nIDLeftOver.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                      LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

  UINT m_nFlags = 0;
  WNDPROC m_pfnSuper = nullptr;  // the procedure that Default and DefWindowProc call
  HWND m_hWndOwner = nullptr;
  int m_nModalResult = 0;

protected:
  // Message handlers: each does the default processing.
  afx_msg int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy() { Default(); }
  afx_msg void OnClose() { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  afx_msg void OnSysColorChange() { Default(); }
  afx_msg void OnInitMenu(CMenu*) { Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  afx_msg LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  afx_msg void OnEnterIdle(UINT, CWnd*) { Default(); }
  afx_msg void OnRenderFormat(UINT) { Default(); }
  afx_msg void OnRenderAllFormats() { Default(); }
  afx_msg void OnDestroyClipboard() { Default(); }
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
  afx_msg BOOL OnQueryEndSession() { return static_cast<BOOL>(Default()); }
  afx_msg void OnEndSession(BOOL) { Default(); }
  afx_msg void OnDropFiles(HDROP) { Default(); }
  afx_msg void OnEnterMenuLoop(BOOL) { Default(); }
  afx_msg void OnExitMenuLoop(BOOL) { Default(); }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }

public:
  // Framework bookkeeping: the object is being destroyed / is a temporary wrapper.
  bool m_bInDestructor = false;
  bool m_bTemporary = false;

  DECLARE_MESSAGE_MAP()
};

inline HWND AfxGetSafeHwnd(const CWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }

// The calling thread's window that takes the WM_KICKIDLE posted to it (the
// wake-up of its queue of update commands); null for none.
void AfxSetKickIdleReceiver(HWND hWnd);
// True for a WM_KICKIDLE that the message pumps drop without dispatch: every
// one but those posted to the thread's receiver.
BOOL AfxIsDroppedKickIdle(const MSG* pMsg);

// Waits up to dwTimeout ms for messages; for tests and tools that must never hang.
BOOL AfxPumpMessagesUntil(DWORD dwTimeout, BOOL (*pfnDone)(void*) = nullptr, void* pData = nullptr);

#endif
