#pragma once
// The MDI child frame of a project: it hosts the property explorer that its
// view shows.

#include <memory>

#include "dialogs/win/property_explorer.h"
#include "platform/afx/afxwin.h"
#include "shell/document/win/document_frame.h"

class CZeriVidChildFrame : public CMDIChildWnd, public iDocument_child_frame {
  DECLARE_DYNCREATE(CZeriVidChildFrame)
public:
  CZeriVidChildFrame();
  ~CZeriVidChildFrame() override;
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  void SetDeferActivation(bool defer) override { m_bDeferActivation = defer; }
  [[nodiscard]] bool IsActivationDeferred() const override { return m_bDeferActivation; }
  void ApplyDeferredActivation() override { CMDIChildWnd::ActivateFrame(m_nDeferredShow); }
  void RestorePlacement() {}
  // While set the frame paints nothing (its window and frame are left as they are).
  void SetSuppressPaint(bool suppress) noexcept { m_bSuppressPaint = suppress; }
  [[nodiscard]] bool IsPaintSuppressed() const noexcept { return m_bSuppressPaint; }
  // Under the desktop list the frame has no caption bar nor its boxes.
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void BeginUpdate() {}
  void EndUpdate() {}
  // The active document's title (or the frame's) with the explorer's caption.
  [[nodiscard]] CString GetTitleText() const;
  // The explorer the frame hosts (its window lives in the frame's view).
  [[nodiscard]] CVQPropertyExplorer& explorer() noexcept { return *m_explorer; }
  [[nodiscard]] CExplorerServer* GetExplorerServer() const noexcept {
    return m_explorer && m_explorer->m_hWnd ? &m_explorer->GetServer() : nullptr;
  }

protected:
  // A frame shown for the first time lies inside the MDI client beside the panels.
  void FitIntoClient();
  // Closing the window of a project document closes the project with it.
  afx_msg void OnClose();
  afx_msg LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcPaintMessage(WPARAM wParam, LPARAM lParam);
  // Maximized under the desktop list it keeps the MDI client's size.
  afx_msg LRESULT OnWindowPosChangingMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

public:
  long m_nKey = 0;
  bool m_bPlacementRestored = false;

private:
  std::unique_ptr<CVQPropertyExplorer> m_explorer;
  bool m_bDeferActivation = false;
  bool m_bSuppressPaint = false;
  int m_nDeferredShow = -1;
};

// The explorer that a window belongs to (through its child frame), or null.
[[nodiscard]] CVQPropertyExplorer* get_property_explorer_of_window(CWnd* window);
