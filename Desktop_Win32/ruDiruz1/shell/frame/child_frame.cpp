#include "shell/frame/child_frame.h"

#include "shell/frame/desktop_manager.h"
#include "shell/frame/frame_title.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/main_frame.h"

IMPLEMENT_DYNCREATE(CZeriVidChildFrame, CMDIChildWnd)

namespace {
long g_next_key = 1;
}

CZeriVidChildFrame::CZeriVidChildFrame() : m_nKey(g_next_key++), m_explorer(std::make_unique<CVQPropertyExplorer>()) {}

CZeriVidChildFrame::~CZeriVidChildFrame() = default;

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
  if (desktop_manager.IsEnabled())
    SetCaptionText("");
  else if (pDoc)
    SetCaptionText(DocumentCaption(std::string(pDoc->GetTitle()), pDoc->IsModified() != FALSE).c_str());
  if (CMainFrame* main = get_main_frame()) main->OnUpdateFrameTitle(bAddToTitle);
}

CString CZeriVidChildFrame::GetTitleText() const {
  CString text;
  if (CDocument* pDoc = const_cast<CZeriVidChildFrame*>(this)->GetActiveDocument())
    text = pDoc->GetTitle();
  else
    text = GetCaptionText();
  const std::string caption = m_explorer ? m_explorer->GetCaption() : std::string();
  if (!caption.empty()) {
    if (!text.IsEmpty()) text += " - ";
    text += caption.c_str();
  }
  return text;
}

CVQPropertyExplorer* get_property_explorer_of_window(CWnd* window) {
  CFrameWnd* frame = window ? DYNAMIC_DOWNCAST(CFrameWnd, window) : nullptr;
  if (!frame && window) frame = window->GetParentFrame();
  auto* child = frame ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, frame) : nullptr;
  return child && child->GetExplorerServer() ? &child->explorer() : nullptr;
}
