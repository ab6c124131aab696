/*
 * Paints, places, titles and closes the MDI child window of a document, with two ways of working
 * chosen by whether the desktop list is enabled. With the list on, the caption stays blank, a
 * maximized frame fills the MDI client, and closing goes to the desktop manager instead of the
 * document. Activation can be held back: ActivateFrame then stores the show command, and
 * ApplyDeferredActivation carries it out later. Title changes are passed on to the main frame.
 */
#include "shell/frame/win/child_frame.h"

#include <algorithm>

#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/frame_title.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/main_frame.h"
#include "shell/resources/resource.h"

IMPLEMENT_DYNCREATE(CZeriVidChildFrame, CMDIChildWnd)

namespace {
// Counts up with each frame constructed, so a key is not handed out again while the program runs,
// even after its frame is gone.
long g_next_key = 1;
}

CZeriVidChildFrame::CZeriVidChildFrame() : m_nKey(g_next_key++), m_explorer(std::make_unique<CVQPropertyExplorer>()) {}

CZeriVidChildFrame::~CZeriVidChildFrame() = default;

BEGIN_MESSAGE_MAP(CZeriVidChildFrame, CMDIChildWnd)
ON_WM_CLOSE()
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_NCPAINT, OnNcPaintMessage)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChangingMessage)
END_MESSAGE_MAP()

BOOL CZeriVidChildFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  const BOOL result = CMDIChildWnd::PreCreateWindow(cs);
  // Adjusted after the base class has run, since it may fill in the style that child_frame_style
  // starts from.
  cs.style = static_cast<LONG>(child_frame_style(static_cast<unsigned long>(cs.style), desktop_manager.IsEnabled()));
  return result;
}

LRESULT CZeriVidChildFrame::OnPaintMessage(WPARAM wParam, LPARAM lParam) {
  if (!m_bSuppressPaint) return Default();
  // validated, so that the paint does not come back at once
  ::ValidateRect(m_hWnd, nullptr);
  return 0;
}

LRESULT CZeriVidChildFrame::OnNcPaintMessage(WPARAM wParam, LPARAM lParam) {
  return m_bSuppressPaint ? 0 : Default();
}

LRESULT CZeriVidChildFrame::OnWindowPosChangingMessage(WPARAM wParam, LPARAM lParam) {
  auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
  HWND client = ::GetParent(m_hWnd);
  // Moves without a size change pass through untouched. For a maximized frame the proposal is
  // rewritten before Default() sees it: with a client of 800 by 600, 4-pixel borders and no
  // caption, the window becomes x -4, y -4, 808 by 608, so its borders fall outside the client.
  if (desktop_manager.IsEnabled() && position && client && !(position->flags & SWP_NOSIZE) &&
      (GetStyle() & WS_MAXIMIZE)) {
    RECT r{};
    ::GetClientRect(client, &r);
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
    position->x = r.left;
    position->y = r.top;
    position->cx = r.right - r.left;
    position->cy = r.bottom - r.top;
  }
  return Default();
}

void CZeriVidChildFrame::OnClose() {
  // the desktop list closes its current entry; the frame stays
  if (desktop_manager.IsEnabled()) {
    desktop_manager.CloseEntry(-1);
    return;
  }
  // Without an active document of this class the base class closes the frame in the usual MDI way.
  if (auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, GetActiveDocument())) {
    doc->CloseFrame(this);
    return;
  }
  CMDIChildWnd::OnClose();
}

void CZeriVidChildFrame::ActivateFrame(int nCmdShow) {
  // the title is current even while the activation waits
  OnUpdateFrameTitle(TRUE);
  // Stored before the deferral check, so that after several deferred calls the last show command
  // is the one applied.
  m_nDeferredShow = nCmdShow;
  if (m_bDeferActivation) return;
  // Only a hidden frame is fitted; one already on screen stays where the user put it.
  if (!IsWindowVisible()) FitIntoClient();
  CMDIChildWnd::ActivateFrame(nCmdShow);
}

void CZeriVidChildFrame::FitIntoClient() {
  HWND client = ::GetParent(m_hWnd);
  RECT room{}, placed{};
  // A client without an area, such as that of a minimized main window, gives nothing to fit into,
  // so the placement is kept.
  if (!client || !::GetClientRect(client, &room) || room.right <= 0 || room.bottom <= 0) return;
  if (!::GetWindowRect(m_hWnd, &placed)) return;
  ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&placed), 2);
  // what lies past the client's right or bottom edge moves in, then is cut at the edge
  RECT fit = placed;
  // The larger of the two offsets wins, so the shift stops at the client's left edge. In a client
  // 800 wide, a frame from 700 to 1000 moves by -200 to 500..800; one from 100 to 1100 moves by
  // only -100 to 0..1000 and is then cut at 800.
  if (fit.right > room.right) ::OffsetRect(&fit, std::max(room.left - fit.left, room.right - fit.right), 0);
  if (fit.bottom > room.bottom) ::OffsetRect(&fit, 0, std::max(room.top - fit.top, room.bottom - fit.bottom));
  fit.right = std::min(fit.right, room.right);
  fit.bottom = std::min(fit.bottom, room.bottom);
  if (::EqualRect(&fit, &placed)) return;
  ::SetWindowPos(m_hWnd, nullptr, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZeriVidChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDoc = GetActiveDocument();
  // With the list off and no document, the caption keeps its present text.
  if (desktop_manager.IsEnabled())
    SetCaptionText("");
  else if (pDoc)
    SetCaptionText(document_caption(std::string(pDoc->GetTitle()), pDoc->IsModified() != FALSE).c_str());
  // the document's icon, else the program's for a window without one
  auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, pDoc);
  HICON icon = doc && doc->GetAppIcon() ? doc->GetAppIcon()
                                        : ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_NO_DOCUMENT));
  if (icon && m_hWnd) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  if (CMainFrame* main = get_main_frame()) main->OnUpdateFrameTitle(bAddToTitle);
}

CString CZeriVidChildFrame::GetTitleText() const {
  CString text;
  if (CDocument* pDoc = const_cast<CZeriVidChildFrame*>(this)->GetActiveDocument())
    text = pDoc->GetTitle();
  else
    text = GetCaptionText();
  const std::string caption = m_explorer ? m_explorer->GetCaption() : std::string();
  return child_title_text(std::string(text), caption).c_str();
}

CVQPropertyExplorer* get_property_explorer_of_window(CWnd* window) {
  CFrameWnd* frame = window ? DYNAMIC_DOWNCAST(CFrameWnd, window) : nullptr;
  // A control or view is traced to its enclosing frame, while a frame passed in directly is used
  // as it is.
  if (!frame && window) frame = window->GetParentFrame();
  auto* child = frame ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, frame) : nullptr;
  // GetExplorerServer is null until the explorer has a window, so callers never get an explorer
  // that has not been created yet.
  return child && child->GetExplorerServer() ? &child->explorer() : nullptr;
}
