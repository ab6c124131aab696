#pragma once
// The MDI child frame of the explorer view.

#include "platform/afx/afxwin.h"

class CZeriVidChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CZeriVidChildFrame)
public:
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  void SetDeferActivation(bool defer) noexcept { m_bDeferActivation = defer; }
  void ApplyDeferredActivation() { CMDIChildWnd::ActivateFrame(m_nDeferredShow); }
  void BeginUpdate() {}
  void EndUpdate() {}
  [[nodiscard]] CString GetTitleText() const;

protected:
  // Closing the window of a project document closes the project with it.
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

public:
  long m_nKey = 0;
  bool m_bPlacementRestored = false;

private:
  bool m_bDeferActivation = false;
  int m_nDeferredShow = -1;
};
