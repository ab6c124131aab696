/*
 * Runs a date picker made of a container window, three child views and a modal dialog that shows
 * them beside a cell. The container owns the one date: a view turns a key or press into a
 * ShiftDate call, which changes the date and redraws the views it affects. The day view caches the
 * day number, so a date change must be followed by RefreshCurrentDay. Measuring sets the day cell
 * size, so it must come before drawing and hit testing. To close, the container stores a result
 * and sends WM_CLOSE to its parent, and the dialog turns that into IDOK or IDCANCEL.
 */
#include "controls/pickers/win/calendar_view.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/vqprp/win/vq_dialogs.h"

using namespace calendar_view;

namespace {

bool register_view_class(const char* name) {
  return AfxRegisterControlClass(name, CS_HREDRAW | CS_VREDRAW,
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                                 ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
}

SIZE text_size(HDC dc, const std::string& text) {
  SIZE s{0, 0};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
  return s;
}

// LineTo leaves out its end pixel, so the two pens never overlap. For a 10 by 10 rectangle at 0,0
// the shadow covers column 0 and row 0, and the light pen covers column 9 from row 1 and row 9
// from column 1.
void sunken_border(HDC dc, const RECT& r) {
  HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = ::SelectObject(dc, shadow);
  ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  ::LineTo(dc, r.left, r.top);
  ::LineTo(dc, r.right, r.top);
  ::SelectObject(dc, light);
  ::MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
  ::LineTo(dc, r.right - 1, r.bottom - 1);
  ::LineTo(dc, r.left, r.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(shadow);
  ::DeleteObject(light);
}

void clipped_text(HDC dc, int x, int y, const RECT& clip, const std::string& text) {
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

bool register_calendar_view_classes() {
  // The static runs the registration on the first call and keeps its result. The chain stops at
  // the first class that fails, and later calls return that same false without trying again.
  static const bool registered = register_view_class(calendar_container_class) &&
                                 register_view_class(days_view_class) && register_view_class(month_view_class) &&
                                 register_view_class(year_view_class);
  return registered;
}

// --- the views ---

void CCalendarView::SetOwnerContainer(CCalendarViewContainer* owner) {
  // The same container is stored twice: m_pContainer gives the views access to its date, while
  // m_pOwner is the link inherited from the component base.
  m_pContainer = owner;
  m_pOwner = owner;
}

void CCalendarView::EnableParts(std::uint16_t mask, bool enable) {
  // The bits live in the container's mask, so a view without a container ignores the change.
  if (m_pContainer) m_pContainer->EnableParts(mask, enable);
}

void CCalendarView::HandleKey(WPARAM key) {
  LRESULT ignored = 0;
  // Calls the component handler directly, so the key skips the WindowProc overrides and the
  // default window handling.
  ComponentMessage(WM_KEYDOWN, key, 0, ignored);
}

BOOL CCalendarView::CreateView(const char* class_name, DWORD style, int x, int y, int width, int height, CWnd* parent,
                               UINT id) {
  register_calendar_view_classes();
  // The font is set before the window exists, so the first paint already has it. The call is
  // virtual, which lets the day view supply its own font.
  InitDefaultFont();
  return CWnd::CreateEx(0, class_name, "", style | WS_CHILD, x, y, width, height, AfxGetSafeHwnd(parent),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

HFONT CCalendarView::CreateViewFont() const { return ::CreateFontIndirectA(&m_font); }

void CCalendarView::FillSunken(HDC dc, int colour_index) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(colour_index));
  sunken_border(dc, client);
}

LRESULT CCalendarView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The component handler goes first; only messages it does not take reach the default handling.
  if (ComponentMessage(message, wParam, lParam, result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

CDaysTableView::CDaysTableView() { m_nOwnEnableBit = days_bit; }

BOOL CDaysTableView::Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id) {
  if (!CreateView(days_view_class, style, x, y, width, height, parent, id)) return FALSE;
  // The container may have received its date before this window was made, so the cached day is
  // read again here.
  RefreshCurrentDay();
  m_bArmed = false;
  return TRUE;
}

void CDaysTableView::InitDefaultFont() {
  m_font = LOGFONTA{};
  m_font.lfHeight = -10;
  m_font.lfWeight = 400;
  lstrcpynA(m_font.lfFaceName, "Arial CE", LF_FACESIZE);
}

// Takes the largest width and the largest height separately: names of 18 by 12 and 15 by 13 give
// 18 by 13. The resulting cell is stored as well as returned, because Grid uses it for both
// painting and hit testing.
calendar_view::View_size CDaysTableView::CalcSize(HDC dc) {
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  View_size widest{0, 0};
  for (int e = 0; e < 7; ++e) {
    const SIZE s = text_size(dc, vq_date::GetAbbrevDayName(e).c_str());
    widest.width = std::max<int>(widest.width, s.cx);
    widest.height = std::max<int>(widest.height, s.cy);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  const View_size cell = day_cell_size(widest);
  m_nCellWidth = cell.width;
  m_nCellHeight = cell.height;
  return days_view_size(cell);
}

// Built afresh on each call from the container's current date, so painting and hit testing work
// from the same month and cell size.
calendar_view::Days_grid CDaysTableView::Grid() const {
  const vq_date date = m_pContainer ? m_pContainer->GetDate() : vq_date();
  return Days_grid::of(date, first_day_of_week(), m_nCellWidth, m_nCellHeight);
}

void CDaysTableView::RefreshCurrentDay() {
  // With a null date the last known day number is kept.
  if (m_pContainer && !m_pContainer->GetDate().IsNull()) m_nCurrentDay = m_pContainer->GetDate().GetDay();
}

void CDaysTableView::DrawArrows(HDC dc) {
  // The fill covers the whole client area, so it has to come before the base class draws on top.
  FillSunken(dc, COLOR_BTNFACE);
  CCalendarComponent::DrawArrows(dc);
}

void CDaysTableView::DrawBody(HDC dc, const RECT& rc) {
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  const Days_grid grid = Grid();
  ::SetTextAlign(dc, TA_RIGHT | TA_TOP);
  ::SetBkMode(dc, TRANSPARENT);
  for (int e = 0; e < 7; ++e) {
    ::SetTextColor(dc, e == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0));
    // Text is right aligned, so x is the right edge of the column: column 2 with cells 20 wide
    // ends at 60.
    clipped_text(dc, (grid.header_column(e) + 1) * m_nCellWidth, 3, rc, vq_date::GetAbbrevDayName(e).c_str());
  }
  // The chosen day is drawn in the highlight colours while this view has the focus mark, and on
  // grey when another view has it.
  const bool marked = HoldsFocusMark();
  // The range also takes in days of the neighbouring months, which look returns as adjacent.
  // Colours and background mode are set again for each day because the adjacent case switches to
  // transparent.
  for (int d = grid.first_number(); d <= grid.last_number(); ++d) {
    ::SetBkColor(dc, GetFrameColor());
    ::SetBkMode(dc, OPAQUE);
    switch (grid.look(d, m_nCurrentDay)) {
      case Day_look::adjacent:
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        ::SetBkMode(dc, TRANSPARENT);
        break;
      case Day_look::current:
        ::SetTextColor(dc, ::GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_HIGHLIGHT));
        ::SetBkColor(dc, ::GetSysColor(marked ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT));
        break;
      case Day_look::sunday:
        ::SetTextColor(dc, RGB(255, 0, 0));
        break;
      case Day_look::plain:
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        break;
    }
    const Part_rect cell = grid.cell_rect(d);
    clipped_text(dc, cell.right, cell.top, rc, grid.day_text(d));
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

void CDaysTableView::OnLeftArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::days, -1);
}
void CDaysTableView::OnRightArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::days, 1);
}
void CDaysTableView::OnUpArrow() {
  // One row up is a week back. From day 3 this lands in the previous month, and ShiftDate then
  // redraws the month view too.
  if (m_pContainer) m_pContainer->ShiftDate(Unit::days, -7);
}
void CDaysTableView::OnDownArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::days, 7);
}

// Grid numbers run on past both ends of the month, so the distance from the current day is the
// shift needed. With 7 January current, a press on number -2 shifts by -9 days to 29 December.
// With only_this_month set, numbers below 1 or above the last day are rejected.
bool CDaysTableView::choose_day_at(int x, int y, bool only_this_month) {
  if (!m_pContainer) return false;
  const Days_grid grid = Grid();
  const std::optional<int> d = grid.hit_test(x, y);
  if (!d || (only_this_month && (*d < 1 || *d > grid.last_day))) return false;
  const vq_date before = m_pContainer->GetDate();
  m_pContainer->ShiftDate(Unit::days, *d - m_nCurrentDay);
  RefreshCurrentDay();
  // A press on the day already current leaves the date as it was but still counts as a choice. A
  // refused shift also leaves the date unchanged, but then the pressed number differs from the
  // current day and the result is false.
  return m_pContainer->GetDate() != before || *d == m_nCurrentDay;
}

void CDaysTableView::HandleLButtonDown(UINT flags, int x, int y) {
  CCalendarComponent::HandleLButtonDown(flags, x, y);
  // A press arms the view only when it chose a day; the matching release then closes the calendar.
  // Days of the neighbouring months count here.
  if (choose_day_at(x, y, false)) m_bArmed = true;
}

void CDaysTableView::HandleLButtonUp(UINT flags, int x, int y) {
  CCalendarComponent::HandleLButtonUp(flags, x, y);
  if (!m_bArmed) return;
  // Disarmed before closing, since CloseWithResult sends its message synchronously and the parent
  // acts on it before the call returns.
  m_bArmed = false;
  if (m_pContainer) m_pContainer->CloseWithResult(result_chosen);
}

LRESULT CDaysTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    const LRESULT r = CCalendarView::WindowProc(message, wParam, lParam);
    // Dragging with the left button down moves the choice, but only within the month: picking a
    // neighbouring day would change the month and so the numbers under the pointer.
    if (wParam & MK_LBUTTON) choose_day_at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true);
    return r;
  }
  return CCalendarView::WindowProc(message, wParam, lParam);
}

CMonthView::CMonthView() {
  m_nOwnEnableBit = month_bit;
  m_nArrowMask = arrow_strip::left | arrow_strip::right;
}

BOOL CMonthView::Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id) {
  return CreateView(month_view_class, style, x, y, width, height, parent, id);
}

calendar_view::View_size CMonthView::CalcSize(HDC dc) {
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  View_size widest{0, 0};
  // All twelve names are measured, so the field keeps its size when the month changes.
  for (int m = 0; m < 12; ++m) {
    const SIZE s = text_size(dc, vq_date::GetMonthName(m).c_str());
    widest.width = std::max<int>(widest.width, s.cx);
    widest.height = std::max<int>(widest.height, s.cy);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  return month_view_size(widest);
}

void CMonthView::DrawArrows(HDC dc) {
  FillSunken(dc, HoldsFocusMark() ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  CCalendarComponent::DrawArrows(dc);
}

void CMonthView::DrawBody(HDC dc, const RECT& rc) {
  if (!m_pContainer || m_pContainer->GetDate().IsNull()) return;
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  SetTextColors(dc);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_CENTER | TA_TOP);
  // GetMonth counts from 1 and GetMonthName from 0, so January is passed as 0.
  clipped_text(dc, (rc.left + rc.right) / 2, 0, rc, vq_date::GetMonthName(m_pContainer->GetDate().GetMonth() - 1).c_str());
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

void CMonthView::OnLeftArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::months, -1);
}
void CMonthView::OnRightArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::months, 1);
}

CYearView::CYearView() {
  m_nOwnEnableBit = year_bit;
  m_nArrowMask = arrow_strip::left | arrow_strip::right;
}

BOOL CYearView::Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id) {
  return CreateView(year_view_class, style, x, y, width, height, parent, id);
}

calendar_view::View_size CYearView::CalcSize(HDC dc) {
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  // A four-digit sample stands for the year, so the width does not depend on the date.
  const SIZE s = text_size(dc, "0000");
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  return year_view_size({static_cast<int>(s.cx), static_cast<int>(s.cy)});
}

void CYearView::DrawArrows(HDC dc) {
  FillSunken(dc, HoldsFocusMark() ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  CCalendarComponent::DrawArrows(dc);
}

void CYearView::DrawBody(HDC dc, const RECT& rc) {
  if (!m_pContainer || m_pContainer->GetDate().IsNull()) return;
  HFONT font = CreateViewFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  SetTextColors(dc);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  clipped_text(dc, rc.left, rc.top, rc, std::to_string(m_pContainer->GetDate().GetYear()));
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

void CYearView::OnLeftArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::years, -1);
}
void CYearView::OnRightArrow() {
  if (m_pContainer) m_pContainer->ShiftDate(Unit::years, 1);
}

// --- the container ---

CCalendarViewContainer::CCalendarViewContainer() : m_date(1999, 1, 7, 14, 7) {
  m_nOwnEnableBit = container_bit;
  // No view is given the focus mark here; the first WM_SETFOCUS gives it to the day view.
  m_nEnableMask = container_bit;
  m_days.SetOwnerContainer(this);
  m_month.SetOwnerContainer(this);
  m_year.SetOwnerContainer(this);
}

// Gives back the capture that LayoutViews took, then destroys the view windows while the member
// objects behind them still exist.
CCalendarViewContainer::~CCalendarViewContainer() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  for (CCalendarView* v : {static_cast<CCalendarView*>(&m_year), static_cast<CCalendarView*>(&m_month),
                           static_cast<CCalendarView*>(&m_days)})
    if (v->m_hWnd) v->DestroyWindow();
}

BOOL CCalendarViewContainer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_calendar_view_classes();
  if (!CWnd::CreateEx(0, calendar_container_class, "",
                      style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | 0x100, rect, parent, id))
    return FALSE;
  // Layout needs the window handle for its device context and as the parent of the views, so it
  // follows the creation.
  LayoutViews();
  return TRUE;
}

// Each view is measured first, then all three are placed together, then created with the
// container's own style. Identifiers follow the container's: for 117 the year gets 118, the month
// 119 and the days 120. If a view cannot be created it returns at once, before the size is stored
// or the capture taken.
bool CCalendarViewContainer::LayoutViews() {
  if (!m_hWnd) return false;
  ModifyStyle(0, WS_CLIPCHILDREN);
  const DWORD style = GetStyle();
  const UINT id = static_cast<UINT>(GetDlgCtrlID());
  HDC dc = ::GetDC(m_hWnd);
  // The fonts are set here as well as in CreateView because CalcSize runs before the view windows
  // exist and must measure with the font used for painting.
  m_year.InitDefaultFont();
  m_month.InitDefaultFont();
  m_days.InitDefaultFont();
  const View_size year = m_year.CalcSize(dc);
  const View_size days = m_days.CalcSize(dc);
  const View_size month = m_month.CalcSize(dc);
  ::ReleaseDC(m_hWnd, dc);
  const Views_layout l = lay_out_views(year, month, days);
  if (!m_year.Create(style, l.year_x, l.year_y, l.year.width, l.year.height, this, id + 1)) return false;
  if (!m_month.Create(style, l.month_x, l.month_y, l.month.width, l.month.height, this, id + 2)) return false;
  if (!m_days.Create(style, l.days_x, l.days_y, l.days.width, l.days.height, this, id + 3)) return false;
  SetWindowPos(nullptr, 0, 0, l.container.width, l.container.height, SWP_NOMOVE | SWP_NOZORDER);
  m_size = {l.container.width, l.container.height};
  ::SetCapture(m_hWnd);
  return true;
}

// Updates the cached day but redraws nothing; ShiftDate is the call that also repaints.
void CCalendarViewContainer::SetDate(const vq_date& date) {
  m_date = date;
  m_days.RefreshCurrentDay();
}

LRESULT CCalendarViewContainer::CloseWithResult(int code) {
  // Stored before the message is sent, because the parent reads it through GetResult while
  // handling WM_CLOSE.
  m_nResult = code;
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!parent) return 0;
  return ::SendMessageA(parent, WM_CLOSE, static_cast<WPARAM>(code), 0);
}

void CCalendarViewContainer::ShiftDate(Unit unit, long count) {
  // The old month and year are saved first to decide what to repaint. Going from 31 January to 1
  // February redraws the days and the month; going from 31 December to 1 January redraws all three
  // views.
  const int month = m_date.GetMonth(), year = m_date.GetYear();
  if (!shift_date(m_date, unit, count)) {
    // no date of the platform lies there
    ::MessageBeep(MB_ICONWARNING);
    return;
  }
  m_days.RefreshCurrentDay();
  m_days.Redraw(false);
  if (m_date.GetMonth() != month) m_month.Redraw(false);
  if (m_date.GetYear() != year) m_year.Redraw(false);
}

bool CCalendarViewContainer::IsFocusInside() const {
  const HWND focus = ::GetFocus();
  // The first test matters: without it, a null focus would match the null handle of a view not yet
  // created.
  return focus && (focus == m_hWnd || focus == m_days.m_hWnd || focus == m_month.m_hWnd || focus == m_year.m_hWnd);
}

// The point changes only on a hit. With a view whose corner is at 3,3, the container point 10,8
// becomes 7,5. The right and bottom edges of a view lie outside it.
CCalendarView* CCalendarViewContainer::HitTestView(POINT& point) {
  for (CCalendarView* v : {static_cast<CCalendarView*>(&m_year), static_cast<CCalendarView*>(&m_month),
                           static_cast<CCalendarView*>(&m_days)}) {
    if (!v->m_hWnd) continue;
    RECT r{};
    ::GetWindowRect(v->m_hWnd, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (::PtInRect(&r, point)) {
      point.x -= r.left;
      point.y -= r.top;
      return v;
    }
  }
  return nullptr;
}

COLORREF CCalendarViewContainer::GetFrameColor() const {
  return ::GetSysColor(IsFocusInside() ? COLOR_BTNFACE : COLOR_INACTIVECAPTION);
}

void CCalendarViewContainer::EnableParts(std::uint16_t mask, bool enable) {
  m_nEnableMask = enable ? (m_nEnableMask | mask) : (m_nEnableMask & ~mask);
}

void CCalendarViewContainer::DrawArrows(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH brush = ::CreateSolidBrush(GetFrameColor());
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
}

// Takes the mark from the other views before giving it to this one, so that no two views show it.
// Only views whose mark changes are redrawn.
void CCalendarViewContainer::give_focus_mark(CCalendarView& view) {
  for (CCalendarView* v : {static_cast<CCalendarView*>(&m_year), static_cast<CCalendarView*>(&m_month),
                           static_cast<CCalendarView*>(&m_days)})
    if (v != &view && v->HoldsFocusMark()) {
      v->SetPartEnabled(v->OwnBit(), false);
      v->Redraw(false);
    }
  if (!view.HoldsFocusMark()) {
    view.SetPartEnabled(view.OwnBit(), true);
    view.Redraw(false);
  }
}

void CCalendarViewContainer::MoveFocus(bool backwards) {
  if (backwards) return;
  const std::uint16_t next = next_focus(FocusMark());
  CCalendarView& view = next == year_bit ? static_cast<CCalendarView&>(m_year)
                        : next == month_bit ? static_cast<CCalendarView&>(m_month)
                                            : static_cast<CCalendarView&>(m_days);
  give_focus_mark(view);
}

// With the mouse captured, presses anywhere on the screen can arrive here, with negative
// coordinates when left of or above the window. A press on a view is passed on in that view's
// coordinates, a press on the container's bare area does nothing, and one outside cancels.
void CCalendarViewContainer::HandleLButtonDown(UINT flags, int x, int y) {
  POINT p{x, y};
  CCalendarView* view = HitTestView(p);
  m_bFocusMoved = false;
  if (view) {
    // This has to be worked out before give_focus_mark, which clears the marks it looks at.
    for (CCalendarView* v : {static_cast<CCalendarView*>(&m_year), static_cast<CCalendarView*>(&m_month),
                             static_cast<CCalendarView*>(&m_days)})
      if (v != view && v->HoldsFocusMark()) m_bFocusMoved = true;
    give_focus_mark(*view);
    // The day view is exempt, so a single click on a day both moves the mark and closes the
    // calendar on release.
    if (view == &m_days) m_bFocusMoved = false;
    view->HandleLButtonDown(flags, p.x, p.y);
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!::PtInRect(&client, POINT{x, y})) CloseWithResult(result_cancelled);
}

void CCalendarViewContainer::HandleLButtonUp(UINT flags, int x, int y) {
  POINT p{x, y};
  CCalendarView* view = HitTestView(p);
  // The release of a press that moved the mark to the year or month is swallowed. The exchange
  // clears the flag, so the next release is passed on.
  const bool moved = std::exchange(m_bFocusMoved, false);
  if (view && !moved) view->HandleLButtonUp(flags, p.x, p.y);
}

// If nothing was chosen or cancelled before, the stored result is still result_none, which the
// dialog treats as a cancel.
void CCalendarViewContainer::OnFocusLost() { CloseWithResult(m_nResult); }

LRESULT CCalendarViewContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it Windows would keep sending
      // WM_PAINT.
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      DrawArrows(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_GETDLGCODE:
      // Asks the dialog manager to leave the arrow keys and Tab to this window instead of using
      // them to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_BUTTON;
    case WM_KEYDOWN: {
      // Keys that arrive here are handed to the view key_view picks from the focus mark; any other
      // bit falls back to the days.
      const std::uint16_t bit = key_view(FocusMark());
      CCalendarView& view = bit == year_bit ? static_cast<CCalendarView&>(m_year)
                            : bit == month_bit ? static_cast<CCalendarView&>(m_month)
                                               : static_cast<CCalendarView&>(m_days);
      view.HandleKey(wParam);
      return 0;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      give_focus_mark(m_days);
      // Needed because give_focus_mark skips the redraw when the days already have the mark, while
      // their look should still be refreshed with the focus.
      m_days.Redraw(false);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = 0;
      ComponentMessage(message, wParam, lParam, r);
      OnFocusLost();
      return r;
    }
    default:
      break;
  }
  return CCalendarComponent::WindowProc(message, wParam, lParam);
}

// --- the date drop-down dialog ---

CDateCmbDlg::CDateCmbDlg(CWnd* parent) : CDialog(template_id, parent) {}

CDateCmbDlg::~CDateCmbDlg() {
  if (m_calendar.m_hWnd) m_calendar.DestroyWindow();
}

INT_PTR CDateCmbDlg::DoModal() {
  // The template names the calendar by its window class, so the class must exist before the dialog
  // is created.
  register_calendar_view_classes();
  // Kept in a member so that the template memory lives as long as the modal loop needs it. The
  // sizes are dialog units and only provisional, since OnInitDialog sets the real size in pixels.
  m_template = std::make_unique<Dialog_template>("", 149, 82, WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT,
                                                 "MS Sans Serif", 8);
  m_template->add(calendar_container_class, "Custom1", calendar_id, 0, 0, 134, 75, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  m_bEnded = false;
  return CDialog::DoModal();
}

// Right edges are lined up and the dialog goes below the cell. A 150 by 160 dialog for a cell with
// right 300, top 200 and bottom 220 starts at 150,220; if the main window ends at 300, 380 is too
// low and y becomes 200 - 160 = 40. A y below 0 is raised to 0. The left edge moves to the main
// window's only when x lies left of it and is not positive.
POINT CDateCmbDlg::place(SIZE size, const RECT& anchor, const RECT& main_window) noexcept {
  POINT p{anchor.right - size.cx, anchor.bottom};
  if (p.x < main_window.left && p.x <= 0) p.x = main_window.left;
  if (anchor.bottom + size.cy > main_window.bottom) {
    p.y = anchor.top - size.cy;
    if (p.y <= 0) p.y = 0;
  }
  return p;
}

BOOL CDateCmbDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The dialog manager has already made the control from the template, so the object is attached
  // to it. CCalendarViewContainer::Create is not involved, which is why LayoutViews is called
  // here.
  if (!m_calendar.m_hWnd) m_calendar.SubclassDlgItem(calendar_id, this);
  m_calendar.LayoutViews();
  const SIZE calendar = m_calendar.GetSize();
  m_size = {calendar.cx + 6, calendar.cy + 6};
  // The whole primary screen is the limit when there is no main window to take it from.
  RECT main{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd) ::GetWindowRect(frame->m_hWnd, &main);
  const POINT at = place(m_size, m_anchor, main);
  SetWindowPos(nullptr, at.x, at.y, m_size.cx, m_size.cy, SWP_NOZORDER);
  // the calendar inside the dialog's frame
  m_calendar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_calendar.SetFocus();
  return FALSE;  // the focus is set
}

// When the query refuses, nothing is recorded, so the dialog stays open and can be asked to end
// again later.
bool CDateCmbDlg::end_with(int accept) {
  if (m_bEnded) return true;
  if (m_query && !m_query(accept)) return false;
  // Set before EndDialog because closing can take the focus from the calendar, whose WM_KILLFOCUS
  // sends another WM_CLOSE; that second call then returns at the top.
  m_bEnded = true;
  EndDialog(accept ? IDOK : IDCANCEL);
  return true;
}

// Sees queued messages before they are dispatched, so Enter and Escape end the dialog instead of
// going to the calendar. The WM_CLOSE from CloseWithResult is sent, not posted, and goes straight
// to WindowProc.
BOOL CDateCmbDlg::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) || msg->message == WM_CLOSE ||
      msg->message == WM_LBUTTONDBLCLK) {
    end_with(1);
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    end_with(0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CDateCmbDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // the calendar closed itself: 1 a day was chosen, else cancelled
    end_with(m_calendar.GetResult() == result_chosen ? 1 : 0);
    // Returns without the default handling, so a refused close leaves the dialog open.
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

bool run_date_drop_down(HWND owner, const RECT& screen_cell, vq_date& date) {
  CDateCmbDlg dialog(owner ? CWnd::FromHandle(owner) : nullptr);
  dialog.SetAnchorRect(screen_cell.left, screen_cell.top, screen_cell.right, screen_cell.bottom);
  // An empty cell starts from the current time, but the caller's date is written only when the
  // dialog is accepted.
  dialog.SetDate(date.IsNull() ? vq_date::Now() : date);
  if (dialog.DoModal() != IDOK) return false;
  // The date belongs to the calendar object, not its window, so it can still be read after the
  // dialog has closed.
  date = dialog.GetDate();
  return true;
}
