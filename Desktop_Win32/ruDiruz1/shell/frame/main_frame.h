#pragma once
// The program's MDI main window: title, toolbar and status bar, and the close
// sequence.

#include <string>

#include "platform/vqprp/vq_app.h"
#include "shell/document/document_frame.h"

class CZeriVidDoc;

// Other running instances find the main window by this class.
inline constexpr const char* kMainWindowClass = "ruDiruzMainWndClass";

class CMainFrame : public CVQMDIFrame, public iDocument_frame {
  DECLARE_DYNCREATE(CMainFrame)
public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  void SetActiveDocument(CZeriVidDoc* pDoc, bool bActivate = true);
  [[nodiscard]] CZeriVidDoc* GetActiveProjectDocument() const noexcept { return m_pActiveDoc; }
  // iDocument_frame
  void OnDocumentDestroyed(const CZeriVidDoc* pDoc) override;
  void SetStatusText(LPCSTR text) override;
  void ResetForDocumentClose(unsigned int closeFlags) override;
  int GetPendingHidePanel() const override { return m_nPendingHidePanel; }
  void SetPendingHidePanel(int panel) override { m_nPendingHidePanel = panel; }

  void OnDocumentOpened();
  // The active document's pending go-to requests, at idle.
  void RunDocumentGotoRequests();
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // The status-bar process monitor on pane 4; it stops with the frame's close.
  void StartProcessMonitor();
  void FitProcessMonitor();
  // Why LoadFrame failed: the system's error when the window was refused, or empty.
  [[nodiscard]] std::string CreationError() const;

  CZeriVidDoc* m_pActiveDoc = nullptr;
  CWnd* m_pDeveloperPanel = nullptr;
  CStatusBar m_wndStatusBar;
  CVQToolBar m_wndToolBar;
  bool m_bInMenuLoop = false;
  UINT m_nMenuSelectId = 0;
  int m_nPendingHidePanel = 0;
  bool m_bPaintEmpty = false;

protected:
  DWORD m_dwCreateError = ERROR_SUCCESS;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};

[[nodiscard]] CMainFrame* get_main_frame();
