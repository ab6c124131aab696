/*
 * Control bars on top of Win32 windows and common controls: a status bar, a toolbar, the dock bars
 * that hold such bars along a frame's edges, and the small popup frame that holds a bar while it
 * floats. Layout runs from the frame downwards: WM_SIZEPARENT carries a shrinking rectangle, a bar
 * cuts its strip from it using CalcFixedLayout, and a dock bar then places its own bars. Commands
 * run the other way, from a bar to its owner window, and idle updates set panes and buttons
 * through CCmdUI objects. A bar enters its frame's list before its window exists, so a failed
 * creation or a destroyed window has to take it out again.
 */
#include "platform/afx/afx_bars.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afx_app.h"
#include "platform/viz_os/file_names.h"

// RUNTIME_CLASS and DYNAMIC_DOWNCAST, used below to recognise frames and dock bars, depend on this
// class information.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

namespace {
// Runs parallel to dock_bar_sides: index i names the same side in both, so the two must keep one
// order. That order is also the preference when a bar may dock on several sides.
const UINT dock_bar_ids[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
const DWORD dock_bar_sides[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

// Gives the parent itself when it is a frame, otherwise the frame above it. A null parent gives
// null, so a bar can be set up without a dock site.
CFrameWnd* FrameOf(CWnd* pParent) {
  if (!pParent) return nullptr;
  if (pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(pParent);
  return pParent->GetParentFrame();
}
// Windows of the control-bar class paint their own ground in the button face:
// the class may have been given no background brush.
bool erase_control_bar_ground(HWND wnd, HDC dc) {
  // Zeroed so that the name stays empty, and matches nothing, if the class cannot be read.
  char name[64] = {};
  ::GetClassNameA(wnd, name, sizeof name);
  // False tells the caller to go on with its default erasing. The status bar and toolbar end here,
  // as their windows have common control classes.
  if (std::strcmp(name, AFX_CONTROLBAR_CLASS) != 0 || !dc) return false;
  RECT rc;
  ::GetClientRect(wnd, &rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}
}  // namespace

// ---- CControlBar ----

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::~CControlBar() {
  // OnDestroy normally clears m_pDockSite first; this covers a bar that still has one, so the
  // frame does not keep a pointer to a dead object.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
}

// Must run before the window is created, because creation can already send messages that use the
// owner and the dock site. A Create that fails afterwards has to undo the registration.
void CControlBar::InitBar(CWnd* pParentWnd, DWORD dwStyle) {
  // Only the CBRS bits are kept here; the Create methods pass the remaining bits on as the window
  // style.
  m_dwStyle = dwStyle & CBRS_ALL;
  m_pDockSite = FrameOf(pParentWnd);
  // The owner is stored apart from the window parent, since docking changes the parent while
  // commands must still reach the same frame.
  m_hWndOwner = AfxGetSafeHwnd(pParentWnd);
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
}

// Records the permitted sides only. CFrameWnd::DockControlBar reads them when it is given no dock
// bar id, and takes 0 to mean that any side will do.
void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

// A stretched bar asks for 32767 along its length, meaning as much as there is; OnSizeParent cuts
// that down to the room available. Derived bars supply the other dimension.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size;
  if (bStretch) size = bHorz ? CSize(32767, 0) : CSize(0, 32767);
  return size;
}

void CControlBar::OnDestroy() {
  // The dock bar goes first: its RemoveControlBar clears m_pDockBar and closes the gap among the
  // bars that stay.
  if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy() {
  // For bars created on the heap, such as the dock bars made in CFrameWnd::EnableDocking. The
  // object is gone afterwards, so nothing may follow that touches a member.
  if (m_bAutoDelete) delete this;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      if (erase_control_bar_ground(m_hWnd, reinterpret_cast<HDC>(wParam))) return TRUE;
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
      // What the bar does not handle goes to its owner (the frame): commands from buttons.
      LRESULT lResult = 0;
      // The bar's own message map gets the first chance; a handled message does not travel
      // further.
      if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
      HWND hOwner = m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
      // The comparison with m_hWnd keeps a bar that is its own owner from sending itself the
      // message without end.
      if (hOwner && hOwner != m_hWnd) return ::SendMessageA(hOwner, message, wParam, lParam);
      return DefWindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// Takes this bar's strip from layout->rect and leaves the rest for the bars that come later, so
// the order of the calls decides which bar lies further out. With a rectangle of 0,0,800,600 a top
// bar 28 high is placed at 0,0,800,28 and the next bar finds top at 28. A hidden bar, or one with
// no alignment, takes nothing.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
  if (!align) return 0;
  bool horz = (align & CBRS_ORIENT_HORZ) != 0;
  CSize size = CalcFixedLayout(layout->bStretch, horz);
  // A copy: layout->rect is changed below while rect still holds the space as it was before this
  // bar.
  CRect rect(layout->rect);
  CSize avail = rect.Size();
  if (horz) {
    size.cx = std::min<LONG>(size.cx, avail.cx);
    // The lower limit of 0 matters once earlier bars have used up the height; a negative rest
    // would otherwise become a negative bar height and make the rectangle grow.
    size.cy = std::min<LONG>(size.cy, std::max<LONG>(avail.cy, 0));
    if (align & CBRS_ALIGN_TOP) {
      layout->rect.top += size.cy;
    } else {
      // A bottom bar hangs from the lower edge: with bottom at 600 and a height of 20 it starts at
      // 580, and the remaining space ends there too.
      rect.top = rect.bottom - size.cy;
      layout->rect.bottom -= size.cy;
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // Thickness adds up over the bars, while the length is that of the longest one.
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, size.cx);
  } else {
    size.cy = std::min<LONG>(size.cy, avail.cy);
    size.cx = std::min<LONG>(size.cx, std::max<LONG>(avail.cx, 0));
    if (align & CBRS_ALIGN_LEFT) {
      layout->rect.left += size.cx;
    } else {
      rect.left = rect.right - size.cx;
      layout->rect.right -= size.cx;
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max<LONG>(layout->sizeTotal.cy, size.cy);
  }
  // With no handle the pass only measures: the rectangle and totals are updated but no window
  // moves. DeferWindowPos returns null when it fails, so storing its result also stops the later
  // bars from using a dead handle.
  if (layout->hDWP)
    layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                    SWP_NOACTIVATE | SWP_NOZORDER);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  // The owner decides whose handlers are asked, so a floating bar still follows the frame it was
  // created for and not the mini frame around it.
  CFrameWnd* pTarget = m_hWndOwner ? FrameOf(CWnd::FromHandle(m_hWndOwner)) : GetParentFrame();
  if (pTarget) OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
  return 0;
}

// ---- CStatusBar ----

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  InitBar(pParentWnd, dwStyle);
  // The CCS flags switch off the common control's own placement at the parent's edge, which would
  // fight with the position set in OnSizeParent.
  DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, style | WS_CHILD, 0, 0, 0, 0, AfxGetSafeHwnd(pParentWnd),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    // Undoes InitBar, so the frame does not lay out a bar that has no window.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Replaces all panes. The width of a pane comes from its string resource, measured in the
// control's font, so the window must exist. A string that cannot be loaded makes the result FALSE,
// yet its pane is kept with empty text and the indexes still match the array.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_panes.clear();
  BOOL ok = TRUE;
  HDC hdc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  for (int i = 0; i < nIDCount; ++i) {
    Pane p{lpIDArray ? lpIDArray[i] : 0, SBPS_NORMAL, 0, CString()};
    if (p.nID != ID_SEPARATOR) {
      if (!p.strText.LoadString(p.nID)) ok = FALSE;
      SIZE sz{};
      const std::wstring wide = viz_os::wide_text(static_cast<LPCSTR>(p.strText));
      ::GetTextExtentPoint32W(hdc, wide.c_str(), static_cast<int>(wide.size()), &sz);
      p.cxText = sz.cx;
    } else {
      // Only a separator in first place becomes the stretching message pane; a later one stays a
      // pane of text width 0.
      p.nStyle |= (i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : 0);
    }
    m_panes.push_back(p);
  }
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  UpdateAllPanes(TRUE, TRUE);
  return ok;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].nID == nIDFind) return static_cast<int>(i);
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  // at() throws std::out_of_range for a bad index, here and in the other pane info and style
  // methods, whereas GetItemID and GetPaneText answer with 0 or an empty string.
  const Pane& p = m_panes.at(static_cast<size_t>(nIndex));
  nID = p.nID;
  nStyle = p.nStyle;
  cxWidth = p.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  Pane& p = m_panes.at(static_cast<size_t>(nIndex));
  // The disabled bit decides whether text or a blank is shown, so the texts are sent again only
  // when that bit differs between old and new style.
  bool disabledChanged = ((p.nStyle ^ nStyle) & SBPS_DISABLED) != 0;
  p.nID = nID;
  p.nStyle = nStyle;
  p.cxText = cxWidth;
  UpdateAllPanes(TRUE, disabledChanged);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const { return m_panes.at(static_cast<size_t>(nIndex)).nStyle; }

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  Pane& p = m_panes.at(static_cast<size_t>(nIndex));
  // Idle updates set the same style again and again; leaving early spares the control a needless
  // redraw.
  if (p.nStyle == nStyle) return;
  p.nStyle = nStyle;
  UpdateAllPanes(FALSE, TRUE);
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(nIndex)];
  CString text(lpszNewText);
  // Unchanged text counts as success and sends nothing, which keeps repeated idle updates from
  // flickering.
  if (p.strText == text) return TRUE;
  p.strText = text;
  if (bUpdate && m_hWnd) {
    // The control takes the pane number and the drawing flags combined in one parameter.
    UINT flags = (p.nStyle & SBPS_NOBORDERS ? SBT_NOBORDERS : 0) | (p.nStyle & SBPS_POPOUT ? SBT_POPOUT : 0);
    // A disabled pane shows a blank, but strText keeps the text, so enabling the pane brings it
    // back.
    const std::wstring shown = viz_os::wide_text((p.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.strText));
    ::SendMessageW(m_hWnd, SB_SETTEXTW, static_cast<WPARAM>(nIndex) | flags, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  return TRUE;
}

// Sends widths, texts or both to the control. Example with an edge of 2, so a gap of 8: in a
// client width of 500, a stretching pane and two of text width 40 and 30 give fixed = 48 + 38 =
// 86, stretch = 414 and right edges 414, 462 and 500.
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  if (!m_hWnd || m_panes.empty()) return;
  if (bUpdateRects) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    const int gap = 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    int fixed = 0;
    for (const Pane& p : m_panes)
      if (!(p.nStyle & SBPS_STRETCH)) fixed += p.cxText + gap;
    // Never below 0, so in a window too narrow for the fixed panes the stretching pane disappears
    // and the edges still do not run backwards.
    int stretch = std::max(0, static_cast<int>(rc.right - rc.left) - fixed);
    std::vector<int> edges;
    int x = 0;
    for (const Pane& p : m_panes) {
      x += (p.nStyle & SBPS_STRETCH) ? stretch : p.cxText + gap;
      // The control wants the right edge of a part, not its width, hence the running sum.
      edges.push_back(x);
    }
    ::SendMessageA(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  }
  if (bUpdateText) {
    for (size_t i = 0; i < m_panes.size(); ++i) {
      const Pane& p = m_panes[i];
      UINT flags = (p.nStyle & SBPS_NOBORDERS ? SBT_NOBORDERS : 0) | (p.nStyle & SBPS_POPOUT ? SBT_POPOUT : 0) |
                   (p.nStyle & SBPS_OWNERDRAW ? SBT_OWNERDRAW : 0);
      const std::wstring shown = viz_os::wide_text((p.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.strText));
      ::SendMessageW(m_hWnd, SB_SETTEXTW, i | flags, reinterpret_cast<LPARAM>(shown.c_str()));
    }
  }
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  TEXTMETRICA tm{};
  HDC hdc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  ::GetTextMetricsA(hdc, &tm);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  // For example, a font height of 16 with internal leading 3 and a border of 1 gives 16 - 3 + 2 +
  // 8 = 23.
  size.cy = tm.tmHeight - tm.tmInternalLeading + 2 * ::GetSystemMetrics(SM_CYBORDER) + 8;
  return size;
}

// The window is a wide one: WM_SETTEXT and WM_GETTEXT carry UTF-16.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the text of the pane with id 0, the separator id. A bar without such a pane
  // refuses the text.
  int nIndex = CommandToIndex(0);
  if (nIndex < 0) return FALSE;
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  return SetPaneText(nIndex, viz_os::utf8_text(text ? text : L"").c_str());
}

// Copies at most wParam - 1 characters and a terminator, and returns the number copied: "Ready"
// into a buffer of 4 yields "Rea" and 3. Without a pane of id 0 the index is -1, which GetPaneText
// turns into empty text.
LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  const std::wstring text = viz_os::wide_text(static_cast<LPCSTR>(GetPaneText(CommandToIndex(0))));
  if (wParam == 0 || !lParam) return 0;
  lstrcpynW(reinterpret_cast<LPWSTR>(lParam), text.c_str(), static_cast<int>(wParam));
  return std::min<LRESULT>(static_cast<LRESULT>(text.size()), static_cast<LRESULT>(wParam) - 1);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  // Counted after the conversion to UTF-16, so that the length agrees with what OnGetText
  // delivers.
  return static_cast<LRESULT>(viz_os::wide_text(static_cast<LPCSTR>(GetPaneText(CommandToIndex(0)))).size());
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  // A new width moves the pane edges, but the control keeps its texts, so they are not sent again.
  UpdateAllPanes(TRUE, FALSE);
}

namespace {
// Turns the calls of an update handler into pane styles and text. m_nIndex selects the pane, and
// the loop in OnUpdateCmdUI advances it.
class CStatusCmdUI : public CCmdUI {
public:
  CStatusBar* m_pBar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    // The other style bits are carried over, since SetPaneStyle replaces the whole value.
    UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
    if (!bOn) style |= SBPS_DISABLED;
    m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), style);
  }
  void SetCheck(int nCheck) override {
    UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
    // A pane has no check mark, so the checked state is shown as a raised border.
    if (nCheck) style |= SBPS_POPOUT;
    m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), style);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn); }
  void SetText(LPCSTR lpszText) override { m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};
}  // namespace

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pBar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
    // The bar's own handlers come first; the frame is asked only if they leave the command alone.
    if (CWnd::OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr)) continue;
    // FALSE rather than bDisableIfNoHndler: a pane without a handler would otherwise be disabled,
    // and a disabled pane loses its visible text.
    state.DoUpdate(pTarget, FALSE);
  }
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// ---- CToolBar ----

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
  InitBar(pParentWnd, dwStyle);
  DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  if (m_dwStyle & CBRS_TOOLTIPS) style |= TBSTYLE_TOOLTIPS;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, style | WS_CHILD, 0, 0, 0, 0, AfxGetSafeHwnd(pParentWnd),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    return FALSE;
  }
  // The control needs the structure size before it is given any buttons, so this belongs directly
  // after creation.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return TRUE;
}

void CToolBar::SetBarStyle(DWORD dwStyle) {
  // The base class stores the bar style; the tooltip bit must also reach the window, as the
  // control looks at its own style.
  CControlBar::SetBarStyle(dwStyle);
  if (m_hWnd) ModifyStyle(TBSTYLE_TOOLTIPS, (dwStyle & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // The image size has to be known before a bitmap is added, which is why LoadToolBar calls this
  // ahead of SetButtons.
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
}

// Checks that the bitmap resource exists and remembers its id. The pictures are loaded later by
// SetButtons, so buttons set before this call get none from it.
BOOL CToolBar::LoadBitmap(UINT nIDResource) {
  HINSTANCE hInst = AfxGetResourceHandle();
  if (!::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(2))) return FALSE;  // RT_BITMAP
  m_nIDBitmap = nIDResource;
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
  // Toolbar resource (type 241): version, width, height, count, then the ids (0 = separator).
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(241));
  if (!hRes) return FALSE;
  HGLOBAL hGlob = ::LoadResource(hInst, hRes);
  const WORD* p = hGlob ? static_cast<const WORD*>(::LockResource(hGlob)) : nullptr;
  DWORD cb = ::SizeofResource(hInst, hRes);
  // The header is four 16-bit words, 8 bytes, and only version 1 is understood.
  if (!p || cb < 8 || p[0] != 1) return FALSE;
  WORD width = p[1], height = p[2], count = p[3];
  // Keeps the copy of the ids inside the resource: a count of 5 needs 8 + 10 = 18 bytes.
  if (cb < 8u + 2u * count) return FALSE;
  std::vector<UINT> ids(p + 4, p + 4 + count);
  if (!LoadBitmap(nIDResource)) return FALSE;
  // A button is 7 pixels larger than its image both ways, so an image of 16 by 15 gives a button
  // of 23 by 22.
  SetSizes(CSize(width + 7, height + 7), CSize(width, height));
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

// Replaces the buttons of the bar. A null array yields nIDCount separators. The old buttons are
// removed first, so a failure further down leaves the bar without them.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  // The bitmap strip holds pictures for real buttons only, so separators are not counted.
  int images = 0;
  for (int i = 0; i < nIDCount; ++i)
    if (lpIDArray && lpIDArray[i] != ID_SEPARATOR) ++images;
  int first = 0;
  if (m_nIDBitmap && images > 0) {
    TBADDBITMAP ab{AfxGetResourceHandle(), m_nIDBitmap};
    // The result is the index of the first new image. It need not be 0, because deleting buttons
    // does not remove images added earlier.
    first = static_cast<int>(SendMessage(TB_ADDBITMAP, images, reinterpret_cast<LPARAM>(&ab)));
    if (first < 0) return FALSE;
  }
  std::vector<TBBUTTON> buttons;
  int image = first;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON b{};
    UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
    if (id == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator the control reads this field as a width in pixels, not as an image index.
      b.iBitmap = 6;
    } else {
      b.idCommand = static_cast<int>(id);
      // Image numbers advance on real buttons only: for the ids 100, 0, 101 and first = 0 the
      // buttons get images 0 and 1.
      b.iBitmap = image++;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    }
    buttons.push_back(b);
  }
  if (!buttons.empty() && !SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())))
    return FALSE;
  // The length of the bar depends on its buttons, so the frame has to lay out again.
  if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
  return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

int CToolBar::CommandToIndex(UINT nIDFind) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind)); }

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b{};
  // 0 is also the separator id, so callers treat an index the control rejects like a separator and
  // leave it alone.
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b{};
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  // The separator test comes first, then the check style; a plain button is what remains.
  UINT style = (b.fsStyle & TBSTYLE_SEP) ? TBBS_SEPARATOR : (b.fsStyle & TBSTYLE_CHECK) ? TBBS_CHECKBOX : TBBS_BUTTON;
  if (b.fsStyle & TBSTYLE_GROUP) style |= TBBS_GROUP;
  if (b.fsState & TBSTATE_CHECKED) style |= TBBS_CHECKED;
  if (b.fsState & TBSTATE_PRESSED) style |= TBBS_PRESSED;
  if (!(b.fsState & TBSTATE_ENABLED)) style |= TBBS_DISABLED;
  if (b.fsState & TBSTATE_HIDDEN) style |= TBBS_HIDDEN;
  return style;
}

// Sets type and state together: a state not named in nStyle is cleared, and a button is enabled
// unless TBBS_DISABLED is given. The control is addressed by command id, which separators lack.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  UINT id = GetItemID(nIndex);
  if (id == ID_SEPARATOR) return;
  TBBUTTONINFOA bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_STATE | TBIF_STYLE;
  bi.fsStyle = static_cast<BYTE>((nStyle & TBBS_CHECKBOX ? TBSTYLE_CHECK : TBSTYLE_BUTTON) |
                                 (nStyle & TBBS_GROUP ? TBSTYLE_GROUP : 0));
  bi.fsState =
      static_cast<BYTE>((nStyle & TBBS_DISABLED ? 0 : TBSTATE_ENABLED) | (nStyle & TBBS_CHECKED ? TBSTATE_CHECKED : 0) |
                        (nStyle & TBBS_PRESSED ? TBSTATE_PRESSED : 0) | (nStyle & TBBS_HIDDEN ? TBSTATE_HIDDEN : 0));
  SendMessage(TB_SETBUTTONINFOA, id, reinterpret_cast<LPARAM>(&bi));
}

// Adds up the real button rectangles along the bar, then the borders. Across, the size is one
// button plus 4, so buttons 22 high make a horizontal bar of 26.
CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  int along = 0;
  int n = GetCount();
  for (int i = 0; i < n; ++i) {
    // Zeroed for each button, so one whose rectangle the control does not report, such as a hidden
    // button, adds no length.
    RECT r{};
    GetItemRect(i, &r);
    along += bHorz ? r.right - r.left : r.bottom - r.top;
  }
  along += bHorz ? m_cxLeftBorder + m_cxRightBorder : m_cyTopBorder + m_cyBottomBorder;
  int across = (bHorz ? m_sizeButton.cy : m_sizeButton.cx) + 4;
  CSize size = bHorz ? CSize(along, across) : CSize(across, along);
  if (bStretch) (bHorz ? size.cx : size.cy) = 32767;
  return size;
}

namespace {
// Passes the state of a command on to its button. Unlike the status bar's version it works by
// command id, as these toolbar messages expect one.
class CToolCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELONG(bOn ? TRUE : FALSE, 0));
  }
  void SetCheck(int nCheck) override {
    m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELONG(nCheck ? TRUE : FALSE, 0));
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn); }
  // The buttons show images only, so a handler that sets a text has no effect here.
  void SetText(LPCSTR) override {}
};
}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == ID_SEPARATOR) continue;
    if (CWnd::OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr)) continue;
    // Here the flag is passed through, so buttons that nobody handles can be greyed.
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// ---- CDockBar ----

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  InitBar(pParentWnd, dwStyle);
  // The window class must be registered before CreateEx can name it.
  AfxEnsureWndClasses();
  if (!CWnd::CreateEx(0, AFX_CONTROLBAR_CLASS, nullptr,
                      (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                      AfxGetSafeHwnd(pParentWnd), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Moves a bar into this dock bar: out of the old one, into the list, new alignment, new window
// parent, then layout. Docking it again in the same dock bar adds no second entry.
void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT) {
  if (pBar->m_pDockBar && pBar->m_pDockBar != this) pBar->m_pDockBar->RemoveControlBar(pBar);
  if (pBar->m_pDockBar != this) m_arrBars.Add(pBar);
  pBar->m_pDockBar = this;
  // Read before the next statement clears these bits. In a fixed dock bar the bar takes over that
  // side; in a floating one only its direction survives, so a bottom bar becomes top and a right
  // bar becomes left.
  DWORD align = m_bFloating ? (pBar->m_dwStyle & CBRS_ALIGN_ANY ? pBar->m_dwStyle & CBRS_ALIGN_ANY : CBRS_ALIGN_TOP)
                            : (m_dwStyle & CBRS_ALIGN_ANY);
  pBar->m_dwStyle = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_bFloating ? CBRS_FLOATING : 0);
  pBar->m_dwStyle |= m_bFloating ? (align & CBRS_ORIENT_HORZ ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) : align;
  if (::GetParent(pBar->m_hWnd) != m_hWnd) ::SetParent(pBar->m_hWnd, m_hWnd);
  // Commands of the bar keep going to the frame that owns it.
  if (!pBar->m_hWndOwner) pBar->m_hWndOwner = m_hWndOwner;
  LayoutBars();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar) {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    if (m_arrBars[i] == pBar) {
      m_arrBars.RemoveAt(i);
      // The bar's window keeps its present parent; a later DockControlBar gives it a new one.
      pBar->m_pDockBar = nullptr;
      LayoutBars();
      return TRUE;
    }
  }
  return FALSE;
}

// Every visible bar gets a row of its own, or a column when vertical. Two bars of 200 by 26 and
// 150 by 26 make 200 by 52.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize total;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* pBar = static_cast<CControlBar*>(m_arrBars[i]);
    // LayoutBars skips bars by the same test; the two must agree, or the space reserved would not
    // fit the bars placed in it.
    if (!pBar->m_hWnd || !(pBar->GetStyle() & WS_VISIBLE)) continue;
    CSize s = pBar->CalcFixedLayout(FALSE, bHorz);
    if (bHorz) {
      total.cx = std::max(total.cx, s.cx);
      total.cy += s.cy;
    } else {
      total.cy = std::max(total.cy, s.cy);
      total.cx += s.cx;
    }
  }
  if (bStretch) (bHorz ? total.cx : total.cy) = 32767;
  return total;
}

void CDockBar::LayoutBars() {
  if (!m_hWnd) return;
  if (m_bFloating && m_arrBars.GetSize() == 1) {
    // The one bar of a floating window fills it, also as the window is resized.
    auto* pBar = static_cast<CControlBar*>(m_arrBars[0]);
    RECT rc;
    GetClientRect(&rc);
    if (pBar->m_hWnd && (pBar->GetStyle() & WS_VISIBLE))
      ::SetWindowPos(pBar->m_hWnd, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Several bars in one floating window are stacked as rows whatever their own alignment.
  bool horz = m_bFloating ? true : (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  int offset = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* pBar = static_cast<CControlBar*>(m_arrBars[i]);
    if (!pBar->m_hWnd || !(pBar->GetStyle() & WS_VISIBLE)) continue;
    CSize s = pBar->CalcFixedLayout(FALSE, horz);
    if (horz)
      ::SetWindowPos(pBar->m_hWnd, nullptr, 0, offset, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    else
      ::SetWindowPos(pBar->m_hWnd, nullptr, offset, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    offset += horz ? s.cy : s.cx;
  }
}

// Shows or hides the dock bar according to its content and then takes its strip, so an empty dock
// bar uses no room in the frame.
LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  bool any = false;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* pBar = static_cast<CControlBar*>(m_arrBars[i]);
    // This reads the bar's own style bit, which stays set while the dock bar around it is hidden,
    // so the dock bar can reappear.
    if (pBar->m_hWnd && (pBar->GetStyle() & WS_VISIBLE)) any = true;
  }
  // Has to come before the base class call, which takes no space for a window that is not visible.
  ShowWindow(any ? SW_SHOWNOACTIVATE : SW_HIDE);
  LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
  // Needed even if the dock bar keeps its size and so gets no WM_SIZE, for example when a bar
  // inside it was shown or hidden.
  LayoutBars();
  return r;
}

void CDockBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  LayoutBars();
}

// ---- CMiniDockFrameWnd ----

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMiniDockFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // This window has the control-bar class but is a frame, so CControlBar::WindowProc does not
  // paint its ground.
  if (pDC && erase_control_bar_ground(m_hWnd, pDC->m_hDC)) return TRUE;
  return CFrameWnd::OnEraseBkgnd(pDC);
}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  AfxEnsureWndClasses();
  // The 100 by 50 size is provisional; FloatControlBar fits the window to its bar afterwards.
  if (!CWnd::CreateEx(WS_EX_TOOLWINDOW, AFX_CONTROLBAR_CLASS, nullptr,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 100, 50,
                      AfxGetSafeHwnd(pParent), nullptr))
    return FALSE;
  m_wndDockBar.m_hWndOwner = AfxGetSafeHwnd(pParent);
  if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY), AFX_IDW_DOCKBAR_FLOAT))
    return FALSE;
  // The float dock bar belongs to the main frame's bar list only through its bars.
  RemoveControlBar(&m_wndDockBar);
  return TRUE;
}

// The dock bar gets the whole client area; no strips are cut off here as in an ordinary frame.
void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  if (!m_wndDockBar.m_hWnd) return;
  RECT rc;
  GetClientRect(&rc);
  m_wndDockBar.MoveWindow(&rc);
  m_wndDockBar.LayoutBars();  // also when the size stayed and no WM_SIZE came
}

void CMiniDockFrameWnd::OnClose() {
  // Closing the floating window hides its bars.
  for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
    static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i])->ShowWindow(SW_HIDE);
  // The window is hidden, not destroyed, so the bars stay docked in it and can be shown again.
  ShowWindow(SW_HIDE);
}

// ---- docking operations of the frame ----

CDockBar* CFrameWnd::NewDockBar() { return new CDockBar; }

// Creates the dock bars for the requested sides. A side that already has one is skipped, so
// repeated calls do not create duplicates.
void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
  for (int i = 0; i < 4; ++i) {
    if (!(m_dwDockStyle & dock_bar_sides[i]) || GetControlBar(dock_bar_ids[i])) continue;
    CDockBar* pDock = NewDockBar();
    // No pointer is kept here to free it later, so the dock bar deletes itself once its window is
    // gone.
    pDock->m_bAutoDelete = TRUE;
    if (!pDock->Create(this, WS_CHILD | WS_VISIBLE | dock_bar_sides[i], dock_bar_ids[i])) delete pDock;
  }
}

// With an id the bar goes to that dock bar, whatever sides it allows. With 0 the first allowed
// side that has a dock bar wins, in the order top, bottom, left, right: a bar for left and right
// goes left if that exists. If none is found the bar stays where it is.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  CDockBar* pDock = nullptr;
  if (nDockBarID) {
    pDock = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(nDockBarID));
  } else {
    for (int i = 0; i < 4 && !pDock; ++i)
      if ((pBar->m_dwDockStyle & dock_bar_sides[i]) || !pBar->m_dwDockStyle)
        pDock = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(dock_bar_ids[i]));
  }
  if (!pDock) return;
  // The floating window must be found before docking, because docking overwrites m_pDockBar, the
  // only link to it.
  CMiniDockFrameWnd* pOldMini = nullptr;
  if (pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating)
    pOldMini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, pBar->m_pDockBar->GetParent());
  pDock->DockControlBar(pBar, lpRect);
  // By now the bar's window has a new parent; destroying the mini frame any earlier would destroy
  // the bar along with it.
  if (pOldMini && pOldMini->m_wndDockBar.GetDockedCount() == 0) pOldMini->DestroyWindow();
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
  // A bar that already floats is only moved; its size stays and dwStyle is not looked at.
  if (pBar->IsFloating()) {
    CWnd* pMini = pBar->m_pDockBar->GetParent();
    pMini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  auto* pMini = new CMiniDockFrameWnd;
  if (!pMini->Create(this, dwStyle)) return;  // deleted by PostNcDestroy
  // Set before docking, since DockControlBar works out the floating direction from these bits.
  pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY);
  pMini->m_wndDockBar.DockControlBar(pBar);
  CSize s = pBar->CalcFixedLayout(FALSE, (dwStyle & CBRS_ORIENT_VERT) == 0);
  RECT rc{0, 0, s.cx, s.cy};
  ::AdjustWindowRectEx(&rc, pMini->GetStyle(), FALSE, pMini->GetExStyle());
  // Adjusting for caption and borders moves left and top below zero, so sizes are taken as
  // differences: with 8 pixels on either side, 0 to 200 becomes -8 to 208, a width of 216.
  pMini->SetWindowPos(nullptr, point.x, point.y, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // A hidden bar keeps its floating window hidden too, so no empty frame appears.
  pMini->ShowWindow((pBar->GetStyle() & WS_VISIBLE) ? SW_SHOWNOACTIVATE : SW_HIDE);
  // The main frame takes back the room the bar used while docked.
  RecalcLayout();
}
