#pragma once
// The program's MDI main window: toolbar and status bar, the active
// document's menus, title and icon, docking panels, owner-drawn menus and
// keys, inter-instance messages, timers, delayed clipboard rendering and the
// close sequence.
//
// Split by concern:
//   main_frame.cpp        creation, title, document tracking, status bar, paint, routing, close
//   frame_panels.cpp      docking panels and user bars
//   frame_menus.cpp       menus, the Window menu, keys, tips, help mode, frame commands
//   frame_instances.cpp   WM_COPYDATA of other instances, timers, idle hooks
//
// `CMainFrame` with its panels, menus, keys, status bar and clipboard rendering, and its close
// sequence (while OLE objects hold the application it stays, hidden, until the last lock goes);
// child frames, the explorer view hosting the activity table (on an item with activities, a tree
// definition or a collector item, over the document's presentation library; the document's
// user-interface refresh re-lists every view's explorer), the desktop manager with its window
// buttons and switcher; the explorer's page for a page layout item (`PageLayout` with its
// `PageCell` items: a grid view whose cells are spreadsheet cells, their sensors fed from the cell
// items' properties, their tables over the document's presentation library).

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <string>

#include "common/controls/win/vq_status_bar.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vqprp/win/vq_sheets.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/shell_services.h"
#include "shell/frame/instance_messages.h"

class CZeriVidDoc;
class CZeriVidChildFrame;
class CZeriVidView;
class CEntityPropertySheet;
class CVQPropertyExplorer;
namespace kernel {
struct Toolbar_record;
}
using Toolbar_record = kernel::Toolbar_record;

// What the frame asks of the application for help (the application implements it).
class iHelp_application {
public:
  virtual ~iHelp_application() = default;
  virtual bool ShowHelpTopic(int topic, int x, int y, const std::string& text_file) = 0;
  virtual int GetHelpTopicOfWindow(CWnd* window, std::string& text_file) = 0;
};

// Other running instances find the main window by this class.
inline constexpr const char* main_window_class = "ruDiruzMainWndClass";

class iDrag_target;
struct Vu_point;
// The window of another running instance under a screen point as the target
// of dragged items (the main frame installs it for the drag tools); null
// where the point lies on none.
[[nodiscard]] iDrag_target* remote_instance_target_at(Vu_point screen);

namespace frame_timer {
inline constexpr UINT_PTR idle_wake = 130;
inline constexpr UINT_PTR t131 = 131, t132 = 132, t133 = 133, t134 = 134;
inline constexpr UINT_PTR database_ping = t133, erase_old_locks = t134;
}  // namespace frame_timer
inline constexpr UINT idle_wake_ack = WM_APP + 5;
inline constexpr UINT tray_icon_message = WM_APP + 100;
inline constexpr int status_control_extent = 150;

class CMainFrame : public CVQMDIFrame, public iDocument_frame {
  DECLARE_DYNAMIC(CMainFrame)
public:
  // The application's services: the close asks whether a store is open.
  explicit CMainFrame(Shell_services& services);
  ~CMainFrame() override;

  // --- creation and framework overrides ---
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override { return CVQMDIFrame::PreTranslateMessage(pMsg); }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  HMENU GetWindowMenuPopup(HMENU hMenuBar) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // --- access ---
  [[nodiscard]] CZeriVidChildFrame* GetActiveChildFrame() const;
  [[nodiscard]] CZeriVidView* GetActiveExplorerView() const;
  [[nodiscard]] CZeriVidDoc* GetActiveDoc() const noexcept { return m_pActiveDoc; }
  [[nodiscard]] CZeriVidDoc* GetActiveProjectDocument() const noexcept { return m_pActiveDoc; }
  [[nodiscard]] CStatusBar* GetStatusBar() { return &m_wndStatusBar; }

  // --- document tracking ---
  void SetActiveDocument(CZeriVidDoc* pDoc, bool bActivate = true);
  void OnDocumentDestroyed(const CZeriVidDoc* pDoc) override;
  void ResetForDocumentClose(unsigned int closeFlags) override;
  void OnDocumentOpened();
  void InstallDocumentMenu(CDocument* pDoc);
  void InstallStoreDocumentMenu();
  void InstallDefaultMenu();
  void RefreshFrame() override;
  void RefreshDesktopList() override;
  void HideToolBar(bool viewTreeAvailable) override;
  void ActivateChildFrameByKey(long key);
  void ActivateDocumentFrame(const CZeriVidDoc& doc) override;
  void RunDocumentGotoRequests();
  // Renews the document window's caption when the project's changes were saved
  // or made since it was last shown.
  void RefreshModifiedMark();
  int GetPendingHidePanel() const override { return m_nPendingHidePanel; }
  void SetPendingHidePanel(int panel) override { m_nPendingHidePanel = panel; }

  // --- status bar ---
  void SetStatusText(LPCSTR text) override;
  void StartStatusProgress(const CString& text, int lower, int upper, int step);
  void StepStatusProgress(int step, const std::string& text);
  void EndStatusProgress();
  [[nodiscard]] CProgressCtrl* status_progress() const noexcept { return m_progress.get(); }
  void SetPositionText(const std::string& text) override;
  bool ResetStatusIndicators() override;
  void OnStatusControlResized(int extent);
  [[nodiscard]] int ResetStatusControlExtent() const { return status_control_extent; }
  void StartProcessMonitor();
  void FitProcessMonitor();
  // Why LoadFrame failed: the system's error when the window was refused, or empty.
  [[nodiscard]] std::string CreationError() const;

  // --- painting ---
  void SetPaintEmpty(bool empty);

  // --- modal counter ---
  int IncModalCounter() override { return ++m_nModalCounter; }
  int DecModalCounter() override { return m_nModalCounter > 0 ? --m_nModalCounter : 0; }
  int GetModalCounter() override { return m_nModalCounter; }

  // --- docking panels (frame_panels.cpp) ---
  CControlBar* GetPanelToReplace(CVQBar* pBar, DWORD dwStyle, int nArea) override;
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle, bool b) override;
  CVQMultiDlgBar* CreateUserSheet(Multi_tab_ctrl_info& info) override;
  void DeleteUserBar(CVQBar* pBar, int n) override;
  void DeleteUserBar(int nID, int nFlags) override;
  CPoint AdjustBarPosition(CControlBar* pBar) override;
  void ToggleDockBar(int id, int style) override;
  bool ToggleDockBar(CVQBar* pBar, int style) override;
  void PanelDock(CVQBar* pBar, DWORD dwStyle, int nArea) override;
  void PanelDock(int id, DWORD dwStyle, int nArea) override;
  void PanelFloat(CVQBar* pBar, int options) override;
  void PanelFloat(int id, int options) override;
  void PanelHide(CVQBar* pBar) override;
  void PanelHide(int id) override;
  void PanelPin(CVQBar* pBar, bool pinned) override;
  void PanelPin(int id, bool pinned) override;
  void PanelRedock(CVQBar* pBar) override;
  void PanelShow(CVQBar* pBar) override;
  void PanelShow(int id) override;
  bool HasNeighbourPanel(CVQBar* pBar) override;
  void AdjustVerticalBarsSizes(int activity, bool redock) override;
  CControlBar* GetPanel(DWORD dwStyle, int nArea) override;
  CSize GetDockingAreaSize(CVQDockBar* pDockBar) override;
  int GetNeighbourDockingArea(int, int nArea) override;
  [[nodiscard]] CEntityPropertySheet* FindPropertySheetBar(int serverType) const;
  void SetDockedSizeWithNeighbour(CVQBar* pBar, DWORD dwStyle, int nArea, int width, int height);
  int GetDefaultFloatExtent(CVQBar* pBar, int x, int y, bool vertical, int which);
  void DeleteAllUserBars();
  void ResetUserBars();
  void RemoveUserBarsOutsidePreset();
  void ReloadUserBars() override;
  void ReloadPropertySheetPages(const CZeriVidDoc& doc) override;
  void ReleasePropertySheetPages() override;
  [[nodiscard]] bool DesktopRestoresWindows() const override;
  void KillDatabaseTimers(int a, int b, int c) override { KillFrameTimers(a, b, c); }
  void StartDatabaseTimers(int ping_ms, int erase_locks_ms) override;
  void StartDocumentProgress(const std::string& text, int low, int high, int step) override {
    StartStatusProgress(CString(text.c_str()), low, high, step);
  }
  void StepDocumentProgress() override { StepStatusProgress(-1, ""); }
  void EndDocumentProgress() override { EndStatusProgress(); }
  void HidePanel(int serverType) override { PanelHide(serverType); }
  void SaveUserBars(CZeriVidDoc* pDoc);
  [[nodiscard]] std::vector<CEntityPropertySheet*> PropertySheetBars() const;

  // --- menus and keys (frame_menus.cpp) ---
  BOOL WantKeyMessage(MSG* pMsg) override;
  void BuildWindowMenu();
  void ShowDeveloperPanel(bool show);
  bool ProcessHelpMsg(MSG& msg, DWORD* context, std::string* text);
  [[nodiscard]] const std::vector<HWND>& WindowMenuWindows() const noexcept { return m_hWindowMenuWnds; }

  // --- other instances, timers, idle (frame_instances.cpp) ---
  bool IsProjectOpenHere(const Project_query& query);
  bool HoldsDatabaseSession(const Login_query& query);
  bool CanDropRemoteItems(const Drop_query& query);
  bool DropRemoteItems(const Drop_items& drop);
  void SetIdleWakeTimer(bool on, int period_ms) override;
  CVQPropertyExplorer* ShowActiveExplorer() override;
  void KillFrameTimers(int a, int b, int c);
  [[nodiscard]] std::size_t RefusedCopyData() const noexcept { return m_nRefusedCopyData; }

  CZeriVidDoc* m_pActiveDoc = nullptr;
  CWnd* m_pDeveloperPanel = nullptr;
  CVQStatusBar m_wndStatusBar;
  CVQToolBar m_wndToolBar;
  bool m_bToolBarChosen = false;  // View > Toolbar as the user left it
  bool m_bInMenuLoop = false;
  UINT m_nMenuSelectId = 0;
  int m_nPendingHidePanel = 0;
  std::vector<HWND> m_hWindowMenuWnds;
  std::vector<long> m_windowMenuKeys;
  std::unique_ptr<CProgressCtrl> m_progress;
  bool m_bPaintEmpty = false;
  bool m_bShownModified = false;  // the document window's caption marks changes
  Shell_services& m_services;

protected:
  // main_frame.cpp
  DWORD m_dwCreateError = ERROR_SUCCESS;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysColorChange();
  afx_msg void OnRenderFormat(UINT nFormat);
  afx_msg void OnRenderAllFormats();
  afx_msg void OnDestroyClipboard();
  afx_msg void OnNothing() {}
  afx_msg void OnUpdateNothing(CCmdUI*) {}
  // frame_panels.cpp
  afx_msg BOOL OnUserBarCommand(UINT nID);
  afx_msg BOOL OnViewToolBar(UINT nID);
  // frame_menus.cpp
  afx_msg LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
  afx_msg void OnContextHelp();
  afx_msg void OnToggleDeveloperPanel();
  afx_msg void OnUpdateToggleDeveloperPanel(CCmdUI* pCmdUI);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnErrorIndicator();
  afx_msg void OnUpdateErrorIndicator(CCmdUI* pCmdUI);
  afx_msg void OnShowSymbolLines();
  afx_msg void OnUpdateShowSymbolLines(CCmdUI* pCmdUI);
  afx_msg void OnUpdateMenuAction(CCmdUI*) {}
  afx_msg BOOL OnMenuAction(UINT nID);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
  afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
  afx_msg void OnShowTooltips();
  afx_msg void OnUpdateShowTooltips(CCmdUI* pCmdUI);
  afx_msg BOOL OnWindowMenuEntry(UINT nID);
  afx_msg void OnUpdateWindowMenuEntry(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAddUserBar(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg void OnSwitchTxtReports();
  afx_msg void OnUpdateSwitchTxtReports(CCmdUI* pCmdUI);
  afx_msg void OnCloseAllWindows();
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasure);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDraw);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnFrameHelp();
  // frame_instances.cpp
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  afx_msg LRESULT OnIdleWakeAck(WPARAM, LPARAM);
  afx_msg LRESULT OnTrayIconMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDesktopButtonClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCloseDesktopGroup();
  afx_msg void OnCloseDesktopItem();
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void ApplyIndicators();
  void ShowRecentFileTip();
  HWND m_hRecentTip = nullptr;
  std::size_t m_nRefusedCopyData = 0;
};

[[nodiscard]] CMainFrame* get_main_frame();
void status_progress_start(const CString& text, int lower, int upper, int step);
void status_progress_step(int step, const std::string& text);
void status_progress_end();
void set_main_message_text(const CString& text);
// The explorer view among the children of a frame (first child, then its siblings).
[[nodiscard]] CZeriVidView* find_property_explorer_view(CWnd* frame);

// Program flags of the frame's commands.
extern bool g_bButtonToolTips;
extern bool g_bTxtReports;
// Set while a WM_APP + 5 of the idle wake-up timer is not acknowledged.
extern bool idle_wake_pending;
