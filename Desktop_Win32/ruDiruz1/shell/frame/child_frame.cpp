#include "shell/frame/child_frame.h"

#include "shell/frame/main_frame.h"

IMPLEMENT_DYNCREATE(CZeriVidChildFrame, CMDIChildWnd)

void CZeriVidChildFrame::ActivateFrame(int nCmdShow) {
  m_nDeferredShow = nCmdShow;
  if (m_bDeferActivation) return;
  CMDIChildWnd::ActivateFrame(nCmdShow);
}

void CZeriVidChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  if (pDoc) ::SetWindowTextA(m_hWnd, pDoc->GetTitle());
  if (CMainFrame* main = get_main_frame()) main->OnUpdateFrameTitle(bAddToTitle);
}

CString CZeriVidChildFrame::GetTitleText() const {
  char text[256] = {};
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  return CString(text);
}
