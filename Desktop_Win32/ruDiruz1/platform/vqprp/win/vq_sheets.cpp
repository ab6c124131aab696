/*
 * Lays out docked bars on one side of a frame, and gives a panel its caption strip, tab pages and
 * "Properties" sheet. The dock bar stacks ordinary bars first, then puts up to two panels end to
 * end in one shared band behind them; its size calculation and its placing pass must follow the
 * same split. A panel draws its own caption and keeps its tab control fitted to the space left on
 * each resize. Its setup runs a modal sheet whose pages write their values straight back to the
 * bar on OK.
 */
#include "platform/vqprp/win/vq_sheets.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CVQDockBar, CDockBar)
IMPLEMENT_DYNAMIC(CVQMultiDlgBar, CVQBar)
IMPLEMENT_DYNAMIC(CVQPropertySheet, CVQMultiDlgBar)

namespace {

// Tests the bar's own WS_VISIBLE bit, so a bar still counts while a parent window is hidden. Null
// entries of m_arrBars are rejected here, which lets the callers pass them unchecked.
bool visible(CControlBar* bar) { return bar && bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE); }

// A bar is a panel only if it is a CVQBar with a dock area above 0; null otherwise.
CVQBar* panel_of(CControlBar* bar) {
  auto* vq = DYNAMIC_DOWNCAST(CVQBar, bar);
  return vq && vq->m_nDockArea > 0 ? vq : nullptr;
}

}  // namespace

// Ordinary bars add up across the side, while panels share one band as thick as the thickest of
// them. On a horizontal side, bars 20 and 25 high with panels 100 and 120 high give 20 + 25 + 120
// = 165.
CSize CVQDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize total;
  int panel_across = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    if (!visible(bar)) continue;
    CSize s = bar->CalcFixedLayout(FALSE, bHorz);
    if (panel_of(bar)) {
      panel_across = std::max<int>(panel_across, bHorz ? s.cy : s.cx);
      continue;
    }
    if (bHorz) {
      total.cx = std::max(total.cx, s.cx);
      total.cy += s.cy;
    } else {
      total.cy = std::max(total.cy, s.cy);
      total.cx += s.cx;
    }
  }
  (bHorz ? total.cy : total.cx) += panel_across;
  if (bStretch) (bHorz ? total.cx : total.cy) = 32767;
  return total;
}

// Two passes: the first places ordinary bars and leaves in offset where the panels' band begins,
// the second picks the panels and splits the band's length between them. A floating bar keeps the
// base layout.
void CVQDockBar::LayoutBars() {
  if (!m_hWnd || m_bFloating) {
    CDockBar::LayoutBars();
    return;
  }
  const bool horz = IsHorz();
  RECT client;
  GetClientRect(&client);
  const int along = horz ? client.right : client.bottom;
  int offset = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    if (!visible(bar) || panel_of(bar)) continue;
    CSize s = bar->CalcFixedLayout(FALSE, horz);
    if (horz)
      ::SetWindowPos(bar->m_hWnd, nullptr, 0, offset, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    else
      ::SetWindowPos(bar->m_hWnd, nullptr, offset, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    offset += horz ? s.cy : s.cx;
  }
  // The panels' column (row): the first half, then the second half with the rest.
  CVQBar* halves[2] = {nullptr, nullptr};
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    CVQBar* panel = visible(bar) ? panel_of(bar) : nullptr;
    // The first visible panel in bar order takes its half. Areas above 2 are clamped to the second
    // half, so the index stays within the array.
    if (panel && !halves[std::clamp(panel->m_nDockArea, 1, 2) - 1])
      halves[std::clamp(panel->m_nDockArea, 1, 2) - 1] = panel;
  }
  int across = 0;
  for (CVQBar* p : halves)
    if (p) across = std::max<int>(across, horz ? p->GetDockedSize(true).cy : p->GetDockedSize(false).cx);
  if (!halves[0] && !halves[1]) return;
  int first = along;
  if (halves[0] && halves[1]) {
    const CSize s = halves[0]->GetDockedSize(horz);
    first = horz ? s.cx : s.cy;
    // A first panel that has no length, or would leave none for the second, gets half: with along
    // 600 and a docked length of 700, each gets 300.
    if (first <= 0 || first >= along) first = along / 2;
  }
  int start = 0;
  for (int h = 0; h < 2; ++h) {
    CVQBar* p = halves[h];
    if (!p) continue;
    // A panel without a partner takes the whole length, whichever half it belongs to.
    const int length = (halves[0] && halves[1]) ? (h == 0 ? first : along - first) : along;
    if (horz)
      ::SetWindowPos(p->m_hWnd, nullptr, start, offset, length, across, SWP_NOZORDER | SWP_NOACTIVATE);
    else
      ::SetWindowPos(p->m_hWnd, nullptr, offset, start, across, length, SWP_NOZORDER | SWP_NOACTIVATE);
    start += length;
  }
}

// Panels all answer row 0; another bar answers its index plus 1, so 0 stays free for the panels. A
// bar not docked here gives -1.
int CVQDockBar::GetBarPos(CControlBar* pBar) const {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (m_arrBars[i] == pBar) return panel_of(pBar) ? 0 : static_cast<int>(i) + 1;
  return -1;
}

CControlBar* CVQDockBar::GetVisibleBar(int row, CControlBar* except) const {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
    if (bar != except && visible(bar) && GetBarPos(bar) == row) return bar;
  }
  return nullptr;
}

// ---- CVQMultiDlgBar ----

BEGIN_MESSAGE_MAP(CVQMultiDlgBar, CVQBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CVQMultiDlgBar::Create(CFrameWnd* frame, UINT id, const std::string& title) {
  m_strTitle = title;
  InitBar(frame, WS_CHILD | CBRS_LEFT);
  AfxEnsureWndClasses();
  // Created without WS_VISIBLE, so the bar stays hidden until it is shown.
  if (!CWnd::CreateEx(0, AFX_CONTROLBAR_CLASS, title.c_str(), WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 200,
                      200, frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  m_hWndOwner = frame->m_hWnd;
  // Only a starting rectangle; OnSize fits the tab control to the bar afterwards.
  RECT rc{0, caption_height, 200, 200};
  m_tab.Create(this, rc, 0x3021);
  m_tab.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return TRUE;
}

void CVQMultiDlgBar::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (m_hWnd) {
    AfxSetWindowText(m_hWnd, title.c_str());
    Invalidate();
  }
}

// A square inside the caption's right end: in a bar 200 wide it spans 184 to 198 across and 2 to
// 16 down.
RECT CVQMultiDlgBar::CloseMarkRect() const {
  RECT rc;
  GetClientRect(const_cast<RECT*>(&rc));
  return RECT{rc.right - caption_height + 2, 2, rc.right - 2, caption_height - 2};
}

void CVQMultiDlgBar::OnCloseMark() {
  if (CFrameWnd* frame = GetDockingFrameWnd()) frame->ShowControlBar(this, FALSE, FALSE);
}

// For a 200 x 200 bar this is (2, 20, 198, 198) with the gripper and (2, 2, 198, 198) without. The
// max calls make a tiny bar give an empty rectangle instead of an inverted one.
RECT CVQMultiDlgBar::GetBarClientRect() const {
  RECT rc{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  const int top = IsGripperVisible() ? caption_height : 0;
  return RECT{2, top + 2, std::max(rc.right - 2, 2L), std::max(rc.bottom - 2, static_cast<LONG>(top + 2))};
}

void CVQMultiDlgBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  HBRUSH body_brush = ::CreateSolidBrush(GetBackgroudColor());
  // Without a gripper there is no caption, so the body colour covers everything. This early exit
  // must free the brush and call EndPaint itself.
  if (!IsGripperVisible()) {
    ::FillRect(dc, &rc, body_brush);
    ::DeleteObject(body_brush);
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  RECT caption{0, 0, rc.right, caption_height};
  ::FillRect(dc, &caption, ::GetSysColorBrush(COLOR_ACTIVECAPTION));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  RECT text = caption;
  text.left += 4;
  // Keeps a long title, cut with an ellipsis, clear of the close mark.
  text.right -= caption_height;
  ::DrawTextA(dc, m_strTitle.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  RECT mark = CloseMarkRect();
  ::DrawTextA(dc, "x", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  ::SelectObject(dc, old);
  RECT body{0, caption_height, rc.right, rc.bottom};
  ::FillRect(dc, &body, body_brush);
  ::DeleteObject(body_brush);
  ::EndPaint(m_hWnd, &ps);
}

void CVQMultiDlgBar::OnSize(UINT, int, int) {
  // The bar's window exists before its tab control does, so a size message can arrive during
  // Create with nothing to move yet.
  if (m_tab.m_hWnd) {
    const RECT r = GetBarClientRect();
    ::MoveWindow(m_tab.m_hWnd, r.left, r.top, std::max(r.right - r.left, 0L), std::max(r.bottom - r.top, 0L), TRUE);
  }
  m_tab.LayoutPages();
  // No background erase is needed, since OnPaint fills the whole client area.
  Invalidate(FALSE);
}

void CVQMultiDlgBar::OnLButtonDown(UINT, CPoint point) {
  const RECT mark = CloseMarkRect();
  // The mark is drawn only with the gripper, so without it a click at that spot does nothing.
  if (IsGripperVisible() && ::PtInRect(&mark, point)) OnCloseMark();
}

void CVQPropertySheet::LayoutPages() { m_tab.LayoutPages(); }

void CVQPropertySheet::DoContextMenu(HMENU menu) {
  m_tab.FillPageMenu(menu);
  // The separator is added only when commands already precede it, so the menu cannot open with
  // one.
  if (::GetMenuItemCount(menu) > 0) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING, setup_command, "Properties...");
}

void CVQPropertySheet::AddSetupPages(CModalSheet*) {}

void CVQPropertySheet::EditProperties() {
  Multi_tab_ctrl_info info;
  CBarSetupSheet sheet(info);
  // The sheet does not own its pages, so what AddSetupPages adds must outlive DoModal.
  // OnAcceptNewSetup runs after the pages' OnOK calls and finds their values already applied.
  AddSetupPages(&sheet);
  if (sheet.DoModal() == IDOK) OnAcceptNewSetup();
}

// ---- the setup ----

void CBarSetupSheet::OnOK() {
  // Pages without a window are skipped, as they have no controls to read.
  for (int i = 0; i < m_tab.GetPageCount(); ++i)
    if (CVQPage* page = m_tab.GetPage(i); page && page->m_hWnd) page->OnOK();
  EndDialog(IDOK);
}

CBarPropPg::CBarPropPg() : CVQPage(0) {}
CBarPropPg::~CBarPropPg() = default;

BOOL CBarPropPg::CreatePage(CWnd* parent) {
  // DS_CONTROL lets the page work as a child inside the sheet, with its controls in the sheet's
  // tab order.
  m_template = std::make_unique<Dialog_template>("", 250, 120, WS_CHILD | DS_CONTROL);
  m_template->add("STATIC", "Title:", 0xFFFF, 7, 9, 40, 8, SS_LEFT);
  m_template->add("EDIT", "", title_edit, 50, 7, 190, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  return CreateIndirect(m_template->get(), parent);
}

BOOL CBarPropPg::OnInitDialog() {
  CVQPage::OnInitDialog();
  // The bar must be set before the page's window is created, or the edit field starts empty.
  if (m_pBar) AfxSetWindowText(::GetDlgItem(m_hWnd, title_edit), m_pBar->GetTitle().c_str());
  return TRUE;
}

void CBarPropPg::OnOK() {
  // SetTitle also updates the window text and repaints the caption, so the new title shows at
  // once.
  if (m_pBar) m_pBar->SetTitle(AfxGetWindowText(::GetDlgItem(m_hWnd, title_edit)));
}
