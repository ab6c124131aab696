/*
 * Shows the pages of a sheet as tabs according to usage statistics, and draws and handles a
 * page-menu tab, a close button and tab dragging on top of the base tab control. PutPages is the
 * centre: it chooses the visible pages, restores the remembered one, rebuilds the tabs and starts
 * the visit timer. The close button and the page menu both end in SetPageShown, which changes the
 * statistics and calls PutPages again. Mouse handling shares m_bPressed for the button and
 * m_nPressedTab for a possible drag, with the mouse capture deciding when either ends. Without
 * statistics nothing is recorded or remembered.
 */
#include "dialogs/win/ext_tab_ctrl.h"

#include <windowsx.h>

#include <cstdlib>

#include <algorithm>

#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/ui_settings.h"

namespace {

ext_tab::Box box_of(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }
RECT rect_of(const ext_tab::Box& b) { return RECT{b.left, b.top, b.right, b.bottom}; }

// LineTo leaves out the end point: from x 0 to x 5 the pixels 0 to 4 are set. The coordinates in
// DrawExtras count on this.
void line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

}  // namespace

BEGIN_MESSAGE_MAP(CExtTabCtrl, CVQDlgTabCtrl)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
ON_WM_PAINT()
ON_COMMAND(1000, OnPageCommand)
END_MESSAGE_MAP()

CExtTabCtrl::~CExtTabCtrl() = default;

// The timers stop before the change because a pending tick would be counted in the new statistics.
// The pointer is borrowed: the control does not delete it, so it must outlive its use here or be
// replaced first.
void CExtTabCtrl::SetStatistics(kernel::SToolbarStatistics* stats) {
  if (stats == m_pStatistics) return;
  if (m_hWnd) {
    KillTimer(ext_tab::use_timer);
    KillTimer(ext_tab::visit_timer);
  }
  m_pStatistics = stats;
}

CDynPropertyPage* CExtTabCtrl::DynPage(int index) const { return dynamic_cast<CDynPropertyPage*>(GetPage(index)); }

// Null when the active page is hidden or is not a CDynPropertyPage, so callers need no separate
// check before they record or hide it.
CDynPropertyPage* CExtTabCtrl::ActiveDynPage() const {
  return IsPageShown(GetActiveIndex()) ? DynPage(GetActiveIndex()) : nullptr;
}

std::int32_t CExtTabCtrl::PageIdOf(int index) const {
  const CDynPropertyPage* page = DynPage(index);
  // The id is the low half of the 64-bit identifier: 0x0000000500000007 gives 7. A page of another
  // class gives 0.
  return page ? static_cast<std::int32_t>(page->GetPageIdentifier() & 0xFFFFFFFF) : 0;
}

int CExtTabCtrl::PageIndexOfId(std::int32_t page_id) const {
  // 0 is what PageIdOf gives for pages of another class, so a search for it must not find one of
  // them.
  if (page_id == 0) return -1;
  for (int i = 0; i < GetPageCount(); ++i)
    if (PageIdOf(i) == page_id) return i;
  return -1;
}

std::int32_t CExtTabCtrl::CurrentItemType() const {
  // The first page's item stands for the whole sheet; if that page shows none, the type is 0
  // whatever the others show.
  const CDynPropertyPage* first = DynPage(0);
  const kernel::qItem* item = first ? first->ShownItem() : nullptr;
  return item ? item->GetType().GetId() : 0;
}

bool CExtTabCtrl::CheckAdvancedVisibility(int index) const {
  const CDynPropertyPage* page = DynPage(index);
  // a page not of the store's (its owner put it in) always shows
  if (!page && GetPage(index)) return true;
  return ext_tab::page_visible(m_pStatistics, PageIdOf(index), page && page->ShownItem());
}

bool CExtTabCtrl::ShouldPageMaximize(const CVQPage* page) const {
  return CVQDlgTabCtrl::ShouldPageMaximize(page) ||
         (GetVisiblePageCount() == 1 && !m_bHiddenPages && page && page->MaximizeWhenOnlyActive());
}

// The order matters: the rule decides for each page, then the remembered page and, if still
// nothing shows, page 0 are forced visible. The hidden flag is computed last so that a page forced
// back does not count as hidden.
void CExtTabCtrl::ChooseVisiblePages() {
  const int count = GetPageCount();
  for (int i = 0; i < count; ++i) ShowPage(i, CheckAdvancedVisibility(i));
  if (!m_pStatistics) {
    m_bHiddenPages = false;
    return;
  }
  // the page last chosen for the type shows whatever the statistics say
  const int remembered = PageIndexOfId(m_pStatistics->GetActivePageForType(CurrentItemType()));
  if (remembered >= 0) ShowPage(remembered, true);
  if (GetVisiblePageCount() == 0 && count > 0) ShowPage(0, true);
  m_bHiddenPages = false;
  for (int i = 0; i < count; ++i)
    if (!IsPageShown(i)) m_bHiddenPages = true;
}

// With keep false, the ids visible before the choice are handed to page_after_put beside those
// visible after it, which lets it tell a page that has just appeared. The first argument is not
// used.
void CExtTabCtrl::PutPages(std::int64_t, bool keep) {
  if (m_hWnd) {
    KillTimer(ext_tab::use_timer);
    KillTimer(ext_tab::visit_timer);
  }
  SetExtraTab("");
  std::vector<std::int32_t> noted;
  // Must be gathered before ChooseVisiblePages, which overwrites the shown state.
  if (!keep)
    for (int i = 0; i < GetPageCount(); ++i)
      if (IsPageShown(i) && PageIdOf(i) != 0) noted.push_back(PageIdOf(i));
  ChooseVisiblePages();
  if (m_bHiddenPages && !(GetUIMode() & ui_mode::panels)) SetExtraTab(ext_tab::menu_tab_caption);
  if (m_pStatistics) {
    std::vector<std::int32_t> tab_pages;
    // Pages with id 0 are kept in this list, unlike in the noted one, so it has one entry for each
    // shown page.
    for (int i = 0; i < GetPageCount(); ++i)
      if (IsPageShown(i)) tab_pages.push_back(PageIdOf(i));
    const std::int32_t page =
        ext_tab::page_after_put(m_pStatistics->GetActivePageForType(CurrentItemType()), keep, noted, tab_pages);
    // An id of 0 or of an absent page gives -1, and the active tab is left as it is.
    if (const int index = PageIndexOfId(page); index >= 0) ActivateTab(index);
  }
  // the active page went: the first shown one
  if (!IsPageShown(GetActiveIndex()) && Tab2Page(0) >= 0) ActivateTab(Tab2Page(0));
  // the active tab's room for its close button follows the statistics
  RebuildTabs();
  LayoutPages();
  // The delay is in seconds, so 3 becomes 3000 ms, and a negative one counts as 0. Putting the
  // pages again starts the wait afresh.
  if (m_pStatistics && m_hWnd)
    SetTimer(ext_tab::visit_timer, static_cast<UINT>(std::max(0, m_pStatistics->visit_delay)) * 1000, nullptr);
}

bool CExtTabCtrl::ActivateTab(int index, int a, int flags, void* p) {
  const bool done = CVQDlgTabCtrl::ActivateTab(index, a, flags, p);
  if (!done || !m_pStatistics) return done;
  // Setting a timer under an id in use replaces it, so quick steps through several tabs count a
  // use just for the page where the user stays.
  if (m_hWnd) SetTimer(ext_tab::use_timer, static_cast<UINT>(std::max(0, m_pStatistics->use_delay)) * 1000, nullptr);
  // Bit 1 of flags asks for the choice to be remembered. PutPages activates with flags 0, so
  // restoring a page does not overwrite what is stored for the type.
  if ((flags & 1) && ActiveDynPage())
    m_pStatistics->SetActivePageForType(PageIdOf(GetActiveIndex()), CurrentItemType());
  return done;
}

void CExtTabCtrl::SetPageShown(std::int32_t page_id, bool show) {
  if (!m_pStatistics) return;
  ext_tab::set_page_shown(*m_pStatistics, page_id, show);
  std::int32_t activate = page_id;
  if (!show) {
    std::vector<std::int32_t> tab_pages;
    for (int i = 0; i < GetPageCount(); ++i)
      if (IsPageShown(i)) tab_pages.push_back(PageIdOf(i));
    // The successor is worked out before PutPages, while the page being hidden still has its tab
    // and the tab numbers match the list. With no active dynamic page, 0 is stored, which names no
    // page.
    activate = ActiveDynPage() ? ext_tab::page_after_hide(tab_pages, Page2Tab(GetActiveIndex()), page_id) : 0;
  }
  m_pStatistics->SetActivePageForType(activate, CurrentItemType());
  // The page to activate has just been stored for the type, so keep is true and no newly appeared
  // page is looked for.
  PutPages(0, true);
}

bool CExtTabCtrl::IsPageCommand(unsigned id) const { return ext_tab::page_command_index(id, GetPageCount()) >= 0; }

void CExtTabCtrl::TogglePageByCommand(unsigned id) {
  const int index = ext_tab::page_command_index(id, GetPageCount());
  if (index < 0) return;
  SetPageShown(PageIdOf(index), !IsPageShown(index));
}

void CExtTabCtrl::FillPageMenu(HMENU menu) const {
  // without statistics the page commands do nothing: none is offered
  if (!m_pStatistics) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    const CDynPropertyPage* page = DynPage(i);
    std::string caption = page ? page->GetTitle() : std::string();
    // A caption of blanks alone makes find_first_not_of return npos; the minimum turns that into
    // the full length and the caption becomes empty. "  Log" loses two characters and becomes
    // "Log".
    caption.erase(0, std::min(caption.size(), caption.find_first_not_of(' ')));
    ::AppendMenuA(menu, MF_STRING | (IsPageShown(i) ? MF_CHECKED : MF_UNCHECKED), ext_tab::first_page_command + i,
                  caption.c_str());
  }
}

HMENU CExtTabCtrl::BuildPageMenu() const {
  HMENU menu = ::CreatePopupMenu();
  FillPageMenu(menu);
  return menu;
}

int CExtTabCtrl::ExtraTabWidth(int index) const {
  // The extra 10 goes to the active tab alone, so the tabs have to be rebuilt when the statistics
  // change whether it applies.
  return index == GetActiveIndex() && ext_tab::personalised(m_pStatistics) ? 10 : 0;
}

RECT CExtTabCtrl::GetTabRect(int tab) const {
  RECT rc = CVQDlgTabCtrl::GetTabRect(tab);
  // A tab 18 high becomes 6 wider, which leaves room for the chevron beside the caption. Painting
  // and the placing of the menu both use this rectangle.
  if (tab >= 0 && tab == GetExtraTab()) rc.right += (rc.bottom - rc.top) / 3;
  return rc;
}

void CExtTabCtrl::OnExtraTab(int tab) {
  HMENU menu = BuildPageMenu();
  const RECT rc = GetTabRect(tab);
  POINT at{rc.left, rc.top};
  ClientToScreen(&at);
  // TPM_RETURNCMD returns the chosen id instead of sending a command, so the toggle is called
  // here. A dismissed menu returns 0.
  const UINT id = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (IsPageCommand(id)) TogglePageByCommand(id);
}

void CExtTabCtrl::GetPagesConfig(std::vector<SConfigInfo>& list) const {
  list.clear();
  if (!m_pStatistics) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    const CDynPropertyPage* page = DynPage(i);
    if (!page) continue;
    SConfigInfo entry;
    entry.identifier = page->GetPageIdentifier();
    entry.caption = page->GetTitle();
    const auto first = entry.caption.find_first_not_of(' ');
    // Blanks go at both ends: " Main page " becomes "Main page". The test for npos keeps substr
    // from being called with a start past the end, which would throw.
    entry.caption = first == std::string::npos
                        ? std::string()
                        : entry.caption.substr(first, entry.caption.find_last_not_of(' ') - first + 1);
    kernel::SPageStat stat;
    entry.state = m_pStatistics->GetPageInfo(PageIdOf(i), 0, stat) ? stat.state : 0;
    list.push_back(std::move(entry));
  }
}

// Writes states to the statistics but does not put the pages again; the tabs follow at the next
// PutPages.
void CExtTabCtrl::SetPagesConfig(const std::vector<SConfigInfo>& list) {
  if (!m_pStatistics) return;
  for (const SConfigInfo& entry : list) {
    const auto page = static_cast<std::int32_t>(entry.identifier & 0xFFFFFFFF);
    kernel::SPageStat stat;
    m_pStatistics->GetPageInfo(page, 0, stat);
    if (ext_tab::merge_config_state(stat.state, entry.state)) m_pStatistics->SetPageInfo(page, 0, stat);
  }
}

void CExtTabCtrl::OnPageCommand() {}

// Windows timers repeat, so each is killed on its first tick to fire once. Without autodetection
// the tick is used up and nothing is recorded.
void CExtTabCtrl::OnTimer(UINT_PTR id) {
  if (id == ext_tab::use_timer) {
    KillTimer(id);
    if (m_pStatistics && m_pStatistics->autodetection)
      if (ActiveDynPage()) m_pStatistics->AddPageActive(PageIdOf(GetActiveIndex()));
    return;
  }
  if (id == ext_tab::visit_timer) {
    KillTimer(id);
    // Counts hidden pages too, as long as they have an item: this records that a page was
    // available, while the other timer records that it was used.
    if (m_pStatistics && m_pStatistics->autodetection)
      for (int i = 0; i < GetPageCount(); ++i)
        if (const CDynPropertyPage* page = DynPage(i); page && page->ShownItem())
          m_pStatistics->AddPageAccessible(PageIdOf(i));
    return;
  }
  Default();
}

// An empty rectangle means no button, and callers test for that. It is computed afresh on each
// call, so it follows the active tab and the mode.
RECT CExtTabCtrl::CloseButtonRect() const {
  if (!ext_tab::personalised(m_pStatistics)) return RECT{};
  const int tab = Page2Tab(GetActiveIndex());
  if (tab < 0) return RECT{};
  return rect_of(ext_tab::close_button_box(box_of(GetTabRect(tab)), static_cast<int>(GetUIMode())));
}

void CExtTabCtrl::OnLButtonDown(UINT, CPoint point) {
  const RECT button = CloseButtonRect();
  // The press only arms the button; the page is hidden on release, so the user can still move off
  // it. The capture brings that release here even from outside the window.
  if (!::IsRectEmpty(&button) && ::PtInRect(&button, point)) {
    ::SetCapture(m_hWnd);
    m_bPressed = true;
    InvalidateRect(&button, FALSE);
    return;
  }
  m_nPressedTab = m_pDragContext ? PageTabAt(POINT{point.x, point.y}) : -1;
  m_ptPress = POINT{point.x, point.y};
  Default();
}

void CExtTabCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (m_bPressed) {
    const RECT button = CloseButtonRect();
    // Repainted on each move because DrawExtras draws the button sunk or raised by where the
    // cursor is now.
    InvalidateRect(&button, FALSE);
    return;
  }
  if (m_nPressedTab >= 0 && (flags & MK_LBUTTON) &&
      (std::abs(point.x - m_ptPress.x) >= ::GetSystemMetrics(SM_CXDRAG) ||
       std::abs(point.y - m_ptPress.y) >= ::GetSystemMetrics(SM_CYDRAG))) {
    const int tab = m_nPressedTab;
    // Cleared before the drag, whose loop dispatches messages, so that a move handled meanwhile
    // cannot start a second one.
    m_nPressedTab = -1;
    DragTab(tab);
    return;
  }
  // The button may have gone up outside the window without a message here; a later move without it
  // forgets the press.
  if (!(flags & MK_LBUTTON)) m_nPressedTab = -1;
  Default();
}

int CExtTabCtrl::PageTabAt(POINT client) const {
  TCHITTESTINFO hit{};
  hit.pt = client;
  const int tab = static_cast<int>(::SendMessageA(m_hWnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A tab without a page behind it counts as no tab, so it can be neither dragged nor dropped on.
  return tab >= 0 && Tab2Page(tab) >= 0 ? tab : -1;
}

// With page tabs 0 to 2, a point on tab 1 gives 1 and a point to the right of tab 2 in its row
// gives 3, the place after the last. Below that row the answer is -1. A control with no page tabs
// takes a drop anywhere, as place 0.
int CExtTabCtrl::DropTabAt(POINT client) const {
  if (const int tab = PageTabAt(client); tab >= 0) return tab;
  const int tabs = GetVisiblePageCount();
  if (tabs == 0) return 0;
  // right of the last page's tab, in the row of tabs
  const RECT last = GetTabRect(tabs - 1);
  return client.x >= last.right && client.y >= last.top && client.y < last.bottom ? tabs : -1;
}

void CExtTabCtrl::DragTab(int tab) {
  // the tab control under a screen point and the tab the drop lands before
  const auto target_at = [](POINT screen, int& target_tab) -> CExtTabCtrl* {
    HWND window = ::WindowFromPoint(screen);
    // a tab control lets the point through to its parent where no tab is
    if (window && !dynamic_cast<CExtTabCtrl*>(CWnd::FromHandlePermanent(window))) {
      POINT inside = screen;
      ::ScreenToClient(window, &inside);
      // When no child lies under the point this returns the parent itself, which is not a
      // CExtTabCtrl, so the cast below gives null and the point is no target.
      window = ::ChildWindowFromPointEx(window, inside, CWP_SKIPINVISIBLE);
    }
    auto* target = window ? dynamic_cast<CExtTabCtrl*>(CWnd::FromHandlePermanent(window)) : nullptr;
    if (!target) return nullptr;
    POINT client = screen;
    ::ScreenToClient(window, &client);
    target_tab = target->DropTabAt(client);
    return target_tab >= 0 ? target : nullptr;
  };
  ::SetCapture(m_hWnd);
  MSG msg;
  // Runs until the button goes up, Escape is pressed or another window takes the capture. Other
  // messages are dispatched, so painting and timers go on during the drag.
  while (::GetCapture() == m_hWnd && ::GetMessageA(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // Under capture the coordinates can be negative, left of or above the window. These macros
      // keep the sign, where LOWORD would turn -5 into 65531.
      POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ::ClientToScreen(msg.hwnd, &screen);
      int target_tab = -1;
      CExtTabCtrl* target = target_at(screen, target_tab);
      const bool takes = target && m_pDragContext && m_pDragContext->CanDrop(*target);
      if (msg.message == WM_MOUSEMOVE) {
        ::SetCursor(::LoadCursor(nullptr, takes ? IDC_ARROW : IDC_NO));
        continue;
      }
      ::ReleaseCapture();
      // The capture is already released here, so the context's handler runs with the mouse free. A
      // drop on a place that is not taken just ends the drag.
      if (takes) m_pDragContext->OnDrop(Tab_drop{this, target, tab, target_tab});
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // After a loss of capture another window may own it, so it is released only if it is still this
  // control's.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CExtTabCtrl::OnLButtonUp(UINT, CPoint point) {
  m_nPressedTab = -1;
  if (!m_bPressed) {
    Default();
    return;
  }
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; otherwise
  // OnCaptureChanged would take the normal release for a cancelled press.
  m_bPressed = false;
  ::ReleaseCapture();
  const RECT button = CloseButtonRect();
  if (!::IsRectEmpty(&button) && ::PtInRect(&button, point) && ActiveDynPage())
    SetPageShown(PageIdOf(GetActiveIndex()), false);
}

// Another window took the capture during a press: the button is drawn raised again and the page
// stays shown.
LRESULT CExtTabCtrl::OnCaptureChanged(WPARAM, LPARAM) {
  if (m_bPressed) {
    m_bPressed = false;
    const RECT button = CloseButtonRect();
    InvalidateRect(&button, FALSE);
    return 0;
  }
  return Default();
}

void CExtTabCtrl::OnPaint() {
  // The base control paints first and validates the window, so the extras go over it through a DC
  // of their own instead of a second BeginPaint.
  Default();
  HDC dc = ::GetDC(m_hWnd);
  DrawExtras(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtTabCtrl::DrawExtras(HDC dc) {
  HPEN highlight = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  // Kept so that it can be selected again at the end: a pen must not be deleted while it is
  // selected into a DC.
  HGDIOBJ entry = ::GetCurrentObject(dc, OBJ_PEN);
  const int mode = static_cast<int>(GetUIMode());
  const bool own_marks = (GetTabStyle() & 1) != 0;
  if (const int menu_tab = GetExtraTab(); menu_tab >= 0 && own_marks) {
    const RECT rc = GetTabRect(menu_tab);
    if (!::IsRectEmpty(&rc)) {
      const ext_tab::Box tab = box_of(rc);
      // FillRect leaves out the right and bottom edges, so one more pixel each way covers the
      // border the control drew.
      RECT fill{tab.left, tab.top, tab.right + 1, tab.bottom + 1};
      ::FillRect(dc, &fill, ::GetSysColorBrush(COLOR_BTNFACE));
      // Three points are needed. The current position carries on from the last one, so the next
      // line, in the highlight pen, runs from the chevron to the tab's top left corner.
      const std::vector<ext_tab::Point> chevron = ext_tab::menu_chevron(tab);
      ::MoveToEx(dc, chevron[0].x, chevron[0].y, nullptr);
      ::LineTo(dc, chevron[1].x, chevron[1].y);
      ::LineTo(dc, chevron[2].x, chevron[2].y);
      ::SelectObject(dc, highlight);
      ::LineTo(dc, tab.left, tab.top);
      const bool current = ::SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0) == menu_tab;
      ::LineTo(dc, tab.left, current ? tab.bottom + 1 : tab.bottom);
      // the caption in a heavy small font
      LOGFONTA lf{};
      // A negative height asks for the height of the characters themselves, without the internal
      // leading.
      lf.lfHeight = -11;
      lf.lfWeight = 900;
      lstrcpyA(lf.lfFaceName, "Arial");
      HFONT font = ::CreateFontIndirectA(&lf);
      HGDIOBJ old_font = ::SelectObject(dc, font);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
      // Half the tab's height stays free on the right for the chevron: a tab 60 wide and 18 high
      // leaves 51 for the text.
      RECT text{tab.left, tab.top, tab.right - (tab.bottom - tab.top) / 2, tab.bottom};
      ::DrawTextA(dc, ext_tab::menu_tab_caption, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      ::SelectObject(dc, old_font);
      ::DeleteObject(font);
    }
  }
  const RECT button = CloseButtonRect();
  if (!::IsRectEmpty(&button) && own_marks) {
    const int left = button.left, top = button.top, right = button.right;
    ::FillRect(dc, &button, ::GetSysColorBrush(COLOR_BTNFACE));
    // The flat mode is tested first and wins if both bits are set; with neither, the full raised
    // edge is drawn.
    if (mode & ui_mode::flat) {
      ::SelectObject(dc, shadow);
      line(dc, left, top, right - 1, top);
      line(dc, right - 2, top + 1, right - 2, top + 10);
    } else if (mode & ui_mode::panels) {
      ::SelectObject(dc, highlight);
      line(dc, left, top, right - 1, top);
      ::SelectObject(dc, shadow);
      line(dc, right - 2, top + 1, right - 2, top + 10);
      ::SelectObject(dc, black);
      line(dc, right - 1, top, right - 1, top + 10);
    } else {
      ::SelectObject(dc, highlight);
      line(dc, left - 1, top + 1, left + 1, top + 1);
      line(dc, left, top, right - 1, top);
      ::SelectObject(dc, shadow);
      line(dc, right - 2, top + 1, right - 2, top + 9);
      line(dc, right - 3, top + 8, right - 3, top + 10);
      ::SelectObject(dc, black);
      line(dc, right - 1, top, right - 1, top + 10);
      line(dc, right - 2, top + 9, right - 2, top + 11);
    }
    const ext_tab::Box glyph = ext_tab::close_glyph_box(box_of(button));
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Sunk only while the cursor is over the button, so moving off shows that a release there will
    // do nothing.
    if (m_bPressed && ::PtInRect(&button, cursor)) {
      // pressed: sunk
      const int l = glyph.left - 2, t = glyph.top - 1, r = glyph.right + 1, b = glyph.bottom + 2;
      const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
      // ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour, so
      // no brush has to be made for each bar.
      const auto bar = [dc](int x, int y, int cx, int cy, COLORREF colour) {
        ::SetBkColor(dc, colour);
        RECT r{x, y, x + cx, y + cy};
        ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
      };
      bar(l, t, r - l - 1, 1, dark);
      bar(l, t, 1, b - t - 1, dark);
      bar(r - 1, t, 1, b - t, light);
      bar(l, b - 1, r - l, 1, light);
    }
    // the cross with the last pen
    if (mode & ui_mode::flat) ::SelectObject(dc, shadow);
    // Each stroke is drawn twice, one pixel apart, to be two wide. With l 10 and t 4, the first
    // runs from (10,4) to (14,8) and the third from (10,8) up to (14,4); the end points (15,9) and
    // (15,3) are left out.
    const int l = glyph.left, t = glyph.top;
    line(dc, l, t, l + 5, t + 5);
    line(dc, l + 1, t, l + 6, t + 5);
    line(dc, l, t + 4, l + 5, t - 1);
    line(dc, l + 1, t + 4, l + 6, t - 1);
  }
  ::SelectObject(dc, entry);
  ::DeleteObject(highlight);
  ::DeleteObject(shadow);
  ::DeleteObject(black);
}
