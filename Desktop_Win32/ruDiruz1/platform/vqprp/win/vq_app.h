// The platform's application and docking MDI frame over the framework.
#ifndef KAVRA_VQPRP_VQ_APP_H
#define KAVRA_VQPRP_VQ_APP_H

#include <map>
#include <memory>
#include <vector>

#include "platform/afx/afxwin.h"
#include "platform/kernel/binding/fit_client.h"

class CMFCPrintingDevice;
class CVQMultiDlgBar;
class CVQDockBar;
struct Multi_tab_ctrl_info;

// The user-interface server: the data entries logged in (the servers of
// focused controls that take the user's operations, each with its mode and
// the window it came from) and the release of a frame's user interface.
// Entries are compared by address only, never used; an entry whose window
// has gone counts as logged out.
class CUIServer {
public:
  virtual ~CUIServer() = default;
  // Logs the server in with its mode (again: the mode and window replaced).
  // FALSE, and nothing logged, for no server or mode 0. The flag is passed
  // on unread.
  virtual BOOL LoginDataEntry(CFitServer* server, int mode, bool flag, HWND window = nullptr);
  // false when the server was not logged in.
  virtual bool LogoutDataEntry(const CFitServer* server, bool flag);
  // Logs out the entries whose window is `parent` or inside it, except
  // `keep` and the windows inside it; answers how many went.
  virtual int LogoutDataEntriesFromWnd(HWND parent, HWND keep, bool flag);
  [[nodiscard]] bool HasEntry(const CFitServer* server) const;
  // The mode the server logged in with; 0 when it is not logged in.
  [[nodiscard]] int GetEntryMode(const CFitServer* server) const;
  [[nodiscard]] std::size_t GetEntryCount() const;
  virtual void RejectUI(CFrameWnd* pFrame) { m_pLastRejected = pFrame; }
  CFrameWnd* m_pLastRejected = nullptr;

private:
  struct Entry {
    const CFitServer* server;
    int mode;
    HWND window;
  };
  // Entries whose window is no window now.
  void drop_gone() const;
  mutable std::vector<Entry> m_entries;
};

// The application's data-binding member: its data server is the document of the
// active view. Part of the application; no reference count ends it.
class CApplicationServer final : public CFitServer {
public:
  // The active document is linked in as a data server (kinds 0 and 1).
  CApplicationServer() { SetMultiDataServers(0, 1); }
  void last_reference_removed() override {}
};

class CVQApp : public CWinApp {
  DECLARE_DYNAMIC(CVQApp)
public:
  explicit CVQApp(LPCSTR lpszAppName = nullptr);
  ~CVQApp() override;

  static CVQApp* GetVQApp();
  CUIServer* GetUIServer() { return &m_uiServer; }
  // Made on first use, dropped when the application ends.
  [[nodiscard]] CFitServer& GetApplicationServer();
  void SetActiveVQView(CView* pView) { m_pActiveVQView = pView; }
  CView* GetActiveVQView() const { return m_pActiveVQView; }
  // Gives every document its idle step.
  void ProcessDocumentsOnIdle(LONG lCount);
  // Whether run-time pages without a definition get controls made from
  // their item type's properties (off unless the program turns it on).
  void SetGenerateControls(bool on) noexcept { m_bGenerateControls = on; }
  [[nodiscard]] bool GetGenerateControls() const noexcept { return m_bGenerateControls; }

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Slots the program fills in, in this order.
  virtual UINT GetProductId() const { return 0; }
  virtual CString GetProductVersion() const { return CString("10.1"); }
  virtual CMFCPrintingDevice* GetPrintingDevice(const CString& printerName) { return nullptr; }
  virtual HGLOBAL GetDevModeHandle() { return m_hDevMode; }
  virtual void StartOnlineSupport() {}
  virtual void RunFrameIdleStep() {}
  virtual void LoadStdProfileSettings(UINT nMaxMRU) { CWinApp::LoadStdProfileSettings(nMaxMRU); }

  // Folders: the program's own and the defaults for repositories, projects and templates.
  CString GetProgramPath() const;
  CString GetDefaultRepositoryPath() const {
    return m_strRepositoryPath.IsEmpty() ? GetProgramPath() : m_strRepositoryPath;
  }
  CString GetDefaultProjectPath() const { return m_strProjectPath.IsEmpty() ? GetProgramPath() : m_strProjectPath; }
  CString GetDefaultTemplatePath() const { return m_strTemplatePath.IsEmpty() ? GetProgramPath() : m_strTemplatePath; }
  void SetDefaultRepositoryPath(LPCSTR p) { m_strRepositoryPath = p; }
  void SetDefaultProjectPath(LPCSTR p) { m_strProjectPath = p; }
  void SetDefaultTemplatePath(LPCSTR p) { m_strTemplatePath = p; }
  // The Basic modules and upgrade repositories folders, and the updater's path.
  CString GetBasicModulesPath() const { return m_strBasicModulesPath; }
  void SetBasicModulesPath(LPCSTR p) { m_strBasicModulesPath = p; }
  CString GetUpgradeRepositoryPath() const { return m_strUpgradeRepositoryPath; }
  void SetUpgradeRepositoryPath(LPCSTR p) { m_strUpgradeRepositoryPath = p; }
  CString GetUpdateExePath() const { return m_strUpdateExePath; }
  void SetUpdateExePath(LPCSTR p) { m_strUpdateExePath = p; }
  CString GetUserName() const;
  CString GetComputerName() const;
  // A named semaphore of the session; null when it does not exist.
  HANDLE OpenSemaphoreA(LPCSTR lpszName) const { return ::OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, lpszName); }
  // The printer page in tenths of a millimetre: the chosen printer's, else the
  // default printer's; zero without a printer.
  CSize GetPageSize();

  BOOL m_bInIdle = FALSE;

protected:
  afx_msg void OnFilePrintSetup() { CWinApp::OnFilePrintSetup(); }
  afx_msg void OnStartOnlineSupport() { StartOnlineSupport(); }
  CUIServer m_uiServer;
  std::unique_ptr<CApplicationServer> m_pAppServer;
  CView* m_pActiveVQView = nullptr;
  bool m_bGenerateControls = false;
  CString m_strRepositoryPath, m_strProjectPath, m_strTemplatePath;
  CString m_strBasicModulesPath, m_strUpgradeRepositoryPath, m_strUpdateExePath;
  DECLARE_MESSAGE_MAP()
};

// A docking bar with the panel properties the frame's panel model reads.
class CVQBar : public CControlBar {
  DECLARE_DYNAMIC(CVQBar)
public:
  static void SetBarsLoading(bool b) { s_bBarsLoading = b; }
  static bool GetBarsLoading() { return s_bBarsLoading; }

  DWORD GetDockingStyle() const { return m_dwDockingStyle; }
  void SetDockingStyle(DWORD s) { m_dwDockingStyle = s & CBRS_ALIGN_ANY; }
  void SetDockArea(int n) { m_nDockArea = n; }
  DWORD GetBarStyleEx() const { return m_dwStyleEx; }
  void SetBarStyleEx(DWORD s) { m_dwStyleEx = s; }
  bool IsPinned() const { return m_bPinned; }
  void SetPinned(bool b) { m_bPinned = b; }
  int GetToggleBarState() const { return m_nToggleState; }
  void SetToggleBarState(int n) { m_nToggleState = n; }
  CSize GetDockedSize(bool bHorz) const { return bHorz ? m_sizeDockedHorz : m_sizeDockedVert; }
  void SetDockedSize(bool bHorz, CSize size, CSize, int = 1) { (bHorz ? m_sizeDockedHorz : m_sizeDockedVert) = size; }
  bool WasDocked(int orient) const { return m_bWasDocked[orient & 1]; }
  void SetDocked(int orient, bool b) { m_bWasDocked[orient & 1] = b; }
  bool WasDockedWithNeighbour(int orient) const { return m_bWasDockedWithNeighbour[orient & 1]; }
  void SetDockedWithNeighbour(int orient, bool b) { m_bWasDockedWithNeighbour[orient & 1] = b; }
  CSize GetLastFloatingSize() const { return m_sizeLastFloating; }
  void SetLastFloatingSize(CSize s) { m_sizeLastFloating = s; }
  void SetFloatSize(CSize s) { m_sizeFloat = s; }
  CPoint GetLastFloatingPt() const { return m_ptLastFloating; }
  CPoint GetAbsoluteFloatingPos() const { return m_ptLastFloating; }
  void SetAbsoluteFloatingPos(CPoint p) { m_ptLastFloating = p; }
  void SetFloatingBarFocusTrace(bool b) { m_bFocusTrace = b; }
  void DisableFloatingBarFocusTrace() { m_bFocusTrace = false; }
  void SetActivationKey(long key, long sub) {
    m_nActivationKey = key;
    m_nActivationSub = sub;
  }
  long GetActivationKey() const { return m_nActivationKey; }
  // What the bar's activation key does: a hidden bar is shown by its frame and
  // the focus goes to the bar's first child window (the bar itself without one).
  virtual void OnHotKeyActivation();
  virtual void ActualizeBar() {}
  virtual void Restore() {}
  // Told by the frame before it destroys the bar; `remove`: the bar goes for good.
  virtual void DeleteBar(bool remove) {}
  // A thin gripper: a bar that shows no caption strip of its own.
  [[nodiscard]] bool IsThinGripper() const noexcept { return m_bThinGripper; }
  void SetThinGripper(bool on) noexcept { m_bThinGripper = on; }
  // Whether the bar shows its gripper (the caption strip with its marks);
  // a bar without one is dragged by its frame alone.
  [[nodiscard]] virtual bool IsGripperVisible() const { return !m_bThinGripper; }
  // Whether the gripper lies across the bar's top (the strip always does here).
  [[nodiscard]] virtual bool IsGripperHorz() const { return true; }
  // The colour of the bar's body under its children.
  [[nodiscard]] virtual COLORREF GetBackgroudColor() const { return ::GetSysColor(COLOR_BTNFACE); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {}

  int m_nDockArea = 0;
  int m_nDefDockedWidth = 200;
  int m_nDefDockedHeight = 150;
  bool m_bFloatSizeSet = false;
  DWORD m_dwBarState = 0;  // bit 0x200: a neighbour keeps its own size

protected:
  static inline bool s_bBarsLoading = false;
  DWORD m_dwDockingStyle = CBRS_ALIGN_LEFT;
  DWORD m_dwStyleEx = 0;
  bool m_bPinned = true;
  bool m_bThinGripper = false;
  int m_nToggleState = 0;
  CSize m_sizeDockedHorz{200, 150}, m_sizeDockedVert{200, 150}, m_sizeFloat{200, 150};
  CSize m_sizeLastFloating;  // none until the bar has floated
  CPoint m_ptLastFloating;
  bool m_bWasDocked[2]{}, m_bWasDockedWithNeighbour[2]{};
  bool m_bFocusTrace = false;
  long m_nActivationKey = 0, m_nActivationSub = 0;
};

class CVQToolBar : public CToolBar {
  DECLARE_DYNAMIC(CVQToolBar)
public:
  void EnableDocking(DWORD dwDockStyle) { CControlBar::EnableDocking(dwDockStyle); }
};

class CVQMDIFrame : public CMDIFrameWnd {
  DECLARE_DYNAMIC(CVQMDIFrame)
public:
  // While set, a window taking the focus leaves the item the program works
  // on as it is (a grid-cell tool is open over its cell).
  static inline bool s_bLockFocusPropagating = false;
  // The sides' dock bars stack panels in two halves.
  CDockBar* NewDockBar() override;
  void EnableDocking(DWORD dwDockStyle) { CFrameWnd::EnableDocking(dwDockStyle); }
  // Docks on the side of dwStyle (nDockBarID 0) or on a dock bar id.
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr) {
    CFrameWnd::DockControlBar(pBar, nDockBarID, lpRect);
  }
  void DockControlBar(DWORD dwStyle, CControlBar* pBar, int, int bSecondHalf);
  virtual void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle, bool) {
    CFrameWnd::FloatControlBar(pBar, point, dwStyle);
  }
  virtual CVQMultiDlgBar* CreateUserSheet(Multi_tab_ctrl_info&) { return nullptr; }
  // Forgets a user bar and destroys it.
  virtual void DeleteUserBar(CVQBar* pBar, int);
  virtual void DeleteUserBar(int nID, int nFlags);
  void RegisterUserBar(int nID, CVQBar* pBar) { m_userBars[nID] = pBar; }
  void ForgetAllUserBars() { m_userBars.clear(); }
  void LockRecalcBarsLayout(bool bLock);
  bool IsRecalcBarsLayoutLocked() const { return m_bLayoutLocked; }
  virtual BOOL WantKeyMessage(MSG*) { return FALSE; }
  virtual int IncModalCounter() { return ++m_nModalCounter; }
  virtual int DecModalCounter() { return m_nModalCounter > 0 ? --m_nModalCounter : 0; }
  virtual int GetModalCounter() { return m_nModalCounter; }
  virtual int GetDockBarID(DWORD dwStyle);
  virtual CPoint AdjustBarPosition(CControlBar*) { return CPoint(); }
  virtual void ToggleDockBar(int, int) {}
  virtual bool ToggleDockBar(CVQBar* pBar, int);
  virtual void PanelDock(CVQBar* pBar, DWORD dwStyle, int nArea);
  virtual void PanelDock(int, DWORD, int) {}
  virtual void PanelFloat(CVQBar* pBar, int);
  virtual void PanelFloat(int, int) {}
  virtual void PanelHide(CVQBar* pBar) { ShowControlBar(pBar, FALSE, FALSE); }
  virtual void PanelHide(int) {}
  virtual void PanelPin(CVQBar* pBar, bool b) {
    pBar->DisableFloatingBarFocusTrace();
    pBar->SetPinned(b);
  }
  virtual void PanelPin(int, bool) {}
  virtual void PanelRedock(CVQBar* pBar) { PanelDock(pBar, pBar->GetDockingStyle(), pBar->m_nDockArea); }
  virtual void PanelShow(CVQBar* pBar);
  virtual void PanelShow(int) {}
  virtual bool HasNeighbourPanel(CVQBar*) { return false; }
  virtual void AdjustVerticalBarsSizes(int, bool) {}
  virtual CControlBar* GetPanel(DWORD dwStyle, int nArea);
  virtual CSize GetDockingAreaSize(CVQDockBar*) { return CSize(); }
  virtual int GetNeighbourDockingArea(int, int nArea) { return nArea == 1 ? 2 : nArea == 2 ? 1 : 0; }
  virtual CControlBar* GetPanelToReplace(CVQBar* pBar) { return GetPanel(pBar->GetDockingStyle(), pBar->m_nDockArea); }
  virtual CControlBar* GetPanelToReplace(CVQBar*, DWORD dwStyle, int nArea) { return GetPanel(dwStyle, nArea); }

  void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) { return CMDIFrameWnd::OnCreate(lpcs); }
  afx_msg void OnClose() { CMDIFrameWnd::OnClose(); }
  int m_nModalCounter = 0;
  bool m_bLayoutLocked = false;
  bool m_bLayoutPending = false;
  std::map<int, CVQBar*> m_userBars;
  DECLARE_MESSAGE_MAP()
};

#endif
