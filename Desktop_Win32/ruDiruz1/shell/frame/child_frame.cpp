#include "shell/frame/child_frame.h"

#include "shell/document/zerivid_doc.h"
#include "shell/frame/main_frame.h"

IMPLEMENT_DYNCREATE(CZeriVidChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CZeriVidChildFrame, CMDIChildWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

void CZeriVidChildFrame::OnClose() {
  if (auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetActiveDocument())) {
    doc->CloseFrame(this);
    return;
  }
  CMDIChildWnd::OnClose();
}

void CZeriVidChildFrame::ActivateFrame(int nCmdShow) {
  m_nDeferredShow = nCmdShow;
  if (m_bDeferActivation) return;
  CMDIChildWnd::ActivateFrame(nCmdShow);
}

void CZeriVidChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  if (pDoc) SetCaptionText(pDoc->GetTitle());
  if (CMainFrame* main = get_main_frame()) main->OnUpdateFrameTitle(bAddToTitle);
}

CString CZeriVidChildFrame::GetTitleText() const { return GetCaptionText(); }
