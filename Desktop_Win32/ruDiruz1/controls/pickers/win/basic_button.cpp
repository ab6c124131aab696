#include "controls/pickers/win/basic_button.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "assistance/tooltip_manager.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "platform/kernel/basic/basic_compiler.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/ui_settings.h"

namespace {

bool register_class(const char* name, int background) {
  return AfxRegisterControlClass(name, CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1)),
                                 ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
}

Part_rect to_part(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT to_rect(const Part_rect& r) { return {r.left, r.top, r.right, r.bottom}; }

CBasicButton* g_current_clicked = nullptr;
CBasicButton::Drop_down_opener g_drop_down_opener = nullptr;
CBasicButton::Parent_closer g_parent_closer = nullptr;
CBasicButton::Edits_flusher g_edits_flusher = nullptr;

}  // namespace

bool register_basic_button_class() {
  static const bool registered =
      register_class(basic_button_class, COLOR_WINDOW) && register_class(push_button_class, COLOR_BTNFACE);
  return registered;
}

// --- the component ---

CCalendarComponent::CCalendarComponent() = default;

CCalendarComponent::~CCalendarComponent() {
  for (const Callback& c : m_callbacks)
    if (c.owned) std::free(c.argument);
}

void CCalendarComponent::PostNcDestroy() {}

void CCalendarComponent::AddClickCallback(Click_callback callback, void* argument, bool owned) {
  auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                         [callback](const Callback& c) { return c.callback == callback; });
  if (it == m_callbacks.end()) {
    m_callbacks.push_back({callback, argument, owned});
    return;
  }
  if (it->owned && it->argument != argument) std::free(it->argument);
  it->argument = argument;
  it->owned = owned;
}

Component_layout CCalendarComponent::layout() const {
  Component_layout l;
  RECT rc{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  l.client = to_part(rc);
  l.arrow_mask = m_nArrowMask;
  l.strip = m_nStripSize;
  return l;
}

RECT CCalendarComponent::GetPartRect(std::uint8_t part) const { return to_rect(layout().part_rect(part)); }

void CCalendarComponent::SetPartEnabled(std::uint16_t mask, bool enable) {
  m_nEnableMask = enable ? (m_nEnableMask | mask) : (m_nEnableMask & ~mask);
  EnableParts(mask, enable);
}

void CCalendarComponent::Redraw(bool direct) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  if (direct) {
    HDC dc = ::GetDC(m_hWnd);
    DrawArrows(dc);
    ::ReleaseDC(m_hWnd, dc);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  m_bRepaintPending = false;
}

void CCalendarComponent::FlushRepaint() {
  if (m_bRepaintPending && m_hWnd && ::IsWindow(m_hWnd)) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_bRepaintPending = false;
  }
}

void CCalendarComponent::InitDefaultFont() {
  m_font = LOGFONTA{};
  m_font.lfHeight = -12;
  m_font.lfWeight = 400;
  lstrcpynA(m_font.lfFaceName, "Arial CE", LF_FACESIZE);
}

void CCalendarComponent::DrawArrowStrips(HDC dc) {
  if (IsComponentEnabled()) {
    const std::pair<std::uint16_t, std::uint8_t> order[] = {{arrow_strip::right, component_part::right},
                                                            {arrow_strip::left, component_part::left},
                                                            {arrow_strip::top, component_part::up},
                                                            {arrow_strip::bottom, component_part::down}};
    for (const auto& [strip, part] : order)
      if (m_nArrowMask & strip) DrawArrow(dc, part, IsPartPressed(part));
  }
}

void CCalendarComponent::DrawArrows(HDC dc) {
  if (IsPaintSuppressed()) return;
  DrawArrowStrips(dc);
  DrawBody(dc, GetPartRect(component_part::body));
  m_bRepaintPending = false;
}

void CCalendarComponent::DrawArrow(HDC dc, std::uint8_t part, bool pressed) {
  UINT glyph = DFCS_SCROLLUP;
  switch (ArrowDirection(part)) {
    case 2:
      glyph = DFCS_SCROLLDOWN;
      break;
    case 4:
      glyph = DFCS_SCROLLLEFT;
      break;
    case 8:
      glyph = DFCS_SCROLLRIGHT;
      break;
    default:
      break;
  }
  if (pressed) glyph |= DFCS_FLAT | DFCS_ADJUSTRECT | DFCS_PUSHED;
  RECT r = to_rect(layout().arrow_rect(part));
  ::DrawFrameControl(dc, &r, DFC_SCROLL, glyph);
}

void CCalendarComponent::MoveFocus(bool backwards) {
  if (m_pOwner) m_pOwner->MoveFocus(backwards);
}

int CCalendarComponent::ArrowDirection(std::uint8_t part) const {
  switch (part) {
    case component_part::left:
      return 4;
    case component_part::right:
      return 8;
    case component_part::up:
      return 1;
    case component_part::down:
      return 2;
    default:
      return 0;
  }
}

bool CCalendarComponent::BeginCapture() {
  if (::GetCapture() == m_hWnd) return false;
  ::SetCapture(m_hWnd);
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
  ::TrackMouseEvent(&track);
  return true;
}

bool CCalendarComponent::EndCapture() {
  if (m_bPressed || ::GetCapture() != m_hWnd) return false;
  m_bReleasingCapture = true;
  ::ReleaseCapture();
  return true;
}

bool CCalendarComponent::IsPartPressed(std::uint8_t part) const {
  return m_bPressed && m_bHot && part == m_nPressedPart;
}

bool CCalendarComponent::UpdateHotState(const POINT* point) {
  POINT p{};
  if (point) {
    p = *point;
  } else {
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
  }
  const std::uint8_t part = HitTestPart(p.x, p.y);
  POINT screen = p;
  ::ClientToScreen(m_hWnd, &screen);
  const bool over = IsPointOverWindow(screen);
  const bool hot = part != 0 && over;
  if (hot != m_bHot) m_bRepaintPending = true;
  m_bHot = hot;
  return hot;
}

bool CCalendarComponent::IsOwnOrChildWindow(HWND window) const {
  return window && m_hWnd && (window == m_hWnd || ::IsChild(m_hWnd, window));
}

bool CCalendarComponent::IsPointOverWindow(POINT screen) const { return IsOwnOrChildWindow(::WindowFromPoint(screen)); }

const Calendar_owner_state* CCalendarComponent::GetOwnerState() const {
  return m_pOwner ? m_pOwner->GetOwnerState() : nullptr;
}

COLORREF CCalendarComponent::GetFrameColor() const {
  const Calendar_owner_state* state = GetOwnerState();
  if (!state || !state->active) return RGB(200, 200, 200);
  return ::GetSysColor(IsComponentEnabled() ? COLOR_HIGHLIGHT : COLOR_ACTIVEBORDER);
}

void CCalendarComponent::SetTextColors(HDC dc) const {
  const Calendar_owner_state* state = GetOwnerState();
  if (!state || !state->active) {
    ::SetTextColor(dc, RGB(0, 0, 0));
  } else if (IsComponentEnabled()) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  }
}

void CCalendarComponent::reset_state() {
  if (m_bHot || m_bPressed) m_bRepaintPending = true;
  m_bHot = false;
  m_bPressed = false;
  if (m_bAutoRepeat && m_hWnd) ::KillTimer(m_hWnd, repeat_timer);
  FlushRepaint();
  OnHoverEnded();
}

void CCalendarComponent::RunPartAction(std::uint8_t part, bool with_callbacks) {
  switch (part) {
    case component_part::left:
      OnLeftArrow();
      break;
    case component_part::right:
      OnRightArrow();
      break;
    case component_part::up:
      OnUpArrow();
      break;
    case component_part::down:
      OnDownArrow();
      break;
    case component_part::body: {
      if (with_callbacks) {
        const auto callbacks = m_callbacks;  // a callback may register others
        const HWND self = m_hWnd;
        for (const Callback& c : callbacks) {
          c.callback(*this, m_ptClick.x, m_ptClick.y, c.argument);
          if (!::IsWindow(self)) return;
        }
      }
      OnBodyClick();
      break;
    }
    default:
      break;
  }
}

void CCalendarComponent::HandleLButtonDown(UINT, int x, int y) {
  BeginCapture();
  if (!m_bPressed) m_bRepaintPending = true;
  m_bPressed = true;
  if (m_bAutoRepeat) ::SetTimer(m_hWnd, repeat_timer, repeat_period, nullptr);
  m_nPressedPart = HitTestPart(x, y);
  FlushRepaint();
}

void CCalendarComponent::HandleLButtonUp(UINT, int x, int y) {
  if (m_bPressed) m_bRepaintPending = true;
  m_bPressed = false;
  if (m_bAutoRepeat) ::KillTimer(m_hWnd, repeat_timer);
  const HWND self = m_hWnd;
  if (!m_bAutoRepeat && IsComponentEnabled() && m_nPressedPart != 0 && HitTestPart(x, y) == m_nPressedPart) {
    m_ptClick = {x, y};
    RunPartAction(m_nPressedPart, true);
  }
  // the action may have destroyed the component
  if (!::IsWindow(self) || m_hWnd != self) return;
  EndCapture();
  FlushRepaint();
  m_nPressedPart = 0;
}

void CCalendarComponent::PaintBuffered() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, client.right + 2, client.bottom + 2) : nullptr;
  if (memory && bitmap) {
    const int saved = ::SaveDC(memory);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    HRGN clip = ::CreateRectRgnIndirect(&ps.rcPaint);
    ::ExtSelectClipRgn(memory, clip, RGN_AND);
    DrawArrows(memory);
    ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    ::RestoreDC(memory, saved);
    ::SelectObject(memory, old);
    ::DeleteObject(clip);
  }
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
}

bool CCalendarComponent::ComponentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      HandleLButtonDown(static_cast<UINT>(wParam), x, y);
      return true;
    case WM_LBUTTONUP:
      HandleLButtonUp(static_cast<UINT>(wParam), x, y);
      return true;
    case WM_MOUSEMOVE: {
      const POINT p{x, y};
      if (UpdateHotState(&p))
        BeginCapture();
      else
        EndCapture();
      FlushRepaint();
      return true;
    }
    case WM_PAINT:
      PaintBuffered();
      return true;
    case WM_ERASEBKGND:
      result = TRUE;
      return true;
    case WM_GETDLGCODE:
      result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_BUTTON;
      return true;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_TAB:
          MoveFocus(::GetKeyState(VK_SHIFT) < 0);
          break;
        case VK_LEFT:
          OnLeftArrow();
          break;
        case VK_RIGHT:
          OnRightArrow();
          break;
        case VK_UP:
          OnUpArrow();
          break;
        case VK_DOWN:
          OnDownArrow();
          break;
        default:
          break;
      }
      return true;
    case WM_TIMER:
      if (wParam == repeat_timer && m_bAutoRepeat && IsComponentEnabled()) {
        m_ptClick = {0, 0};
        RunPartAction(m_nPressedPart, false);
      }
      return true;
    case WM_CAPTURECHANGED:
      if (!m_bReleasingCapture) reset_state();
      m_bReleasingCapture = false;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) reset_state();
      return false;
    case WM_MOUSELEAVE: {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_CANCEL, m_hWnd, HOVER_DEFAULT};
      ::TrackMouseEvent(&track);
      reset_state();
      return true;
    }
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
      UpdateHotState(nullptr);
      return false;  // the window still hears of its new size
    case WM_KILLFOCUS:
      result = DefWindowProc(message, wParam, lParam);
      m_nEnableMask &= ~m_nOwnEnableBit;
      EnableParts(m_nOwnEnableBit, false);
      Redraw(true);
      return true;
    default:
      return false;
  }
}

LRESULT CCalendarComponent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ComponentMessage(message, wParam, lParam, result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the push button ---

CPushButton::CPushButton() : m_crFace(::GetSysColor(COLOR_BTNFACE)) {
  m_nOwnEnableBit = 1;
  SetPartEnabled(1, true);
  m_nStripSize = 12;
}

CPushButton::~CPushButton() { CloseToolTip(); }

namespace {
CPushButton* g_tip_owner = nullptr;  // the button whose tip is asked for (UI thread)
}  // namespace

void CPushButton::AskToolTip(bool hot) {
  std::string text;
  if (hot && !m_bPressed && User_interface_settings::instance().button_tool_tips()) text = GetToolTipText();
  if (text.empty()) {
    CloseToolTip();
    return;
  }
  if (text.size() > button_tooltip::max_text) text.resize(button_tooltip::max_text);
  // the tips share one id, and an id asked for keeps its text: another
  // button's tip, or this one's old text, goes first
  if (g_tip_owner != this || text != m_strTipText) {
    if (g_tip_owner && g_tip_owner != this) g_tip_owner->m_bTipAsked = false;
    tooltip_manager().close_tooltip(button_tooltip::id);
  }
  g_tip_owner = this;
  m_strTipText = text;
  POINT at{};
  ::GetCursorPos(&at);
  (void)tooltip_manager().show_tooltip(button_tooltip::id, button_tooltip::delay_ms, at.x,
                                       at.y + button_tooltip::below_cursor, std::move(text));
  m_bTipAsked = true;
}

void CPushButton::CloseToolTip() {
  if (!m_bTipAsked) return;
  m_bTipAsked = false;
  m_strTipText.clear();
  if (g_tip_owner != this) return;  // another button's tip shows now
  g_tip_owner = nullptr;
  tooltip_manager().close_tooltip(button_tooltip::id);
}

BOOL CPushButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_basic_button_class();
  InitDefaultFont();
  if (!CWnd::CreateEx(WS_EX_LEFT, push_button_class, "", (style & ~WS_TABSTOP) | WS_CHILD | WS_CLIPCHILDREN | 0x100,
                      rect, parent, id))
    return FALSE;
  m_strCaption = caption ? caption : "";
  SyncTabStop();
  m_nSpinPosition = 0;
  m_delta = NMUPDOWN{};
  m_delta.hdr.hwndFrom = m_hWnd;
  m_delta.hdr.idFrom = id;
  m_delta.hdr.code = UDN_DELTAPOS;
  return TRUE;
}

void CPushButton::SetCaption(const std::string& caption) {
  m_strCaption = caption;
  if (m_hWnd) Invalidate(FALSE);
}

bool CPushButton::HasToolTip() const { return (m_nStyleBits & button_style::no_tool_tip) == 0; }

std::string CPushButton::GetToolTipText() { return HasToolTip() ? m_strCaption : std::string(); }

std::string CPushButton::GetLabelText() { return m_strCaption; }

bool CPushButton::IsDisabled() const { return m_bReadOnly || (m_hWnd && !::IsWindowEnabled(m_hWnd)); }

void CPushButton::SyncTabStop() {
  if (!m_hWnd) return;
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  if ((m_nStyleBits & button_style::tab_stop) && !m_bReadOnly)
    style |= WS_TABSTOP;
  else
    style &= ~WS_TABSTOP;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
}

void CPushButton::SetDisabled(bool on) {
  m_bReadOnly = on;
  SyncTabStop();
}

void CPushButton::SetChecked(int checked) {
  checked = checked ? 1 : 0;
  if (checked == m_nChecked) return;
  m_nChecked = checked;
  Redraw(true);
}

void CPushButton::SetStyleBits(std::uint32_t bits, bool on) {
  m_nStyleBits = on ? (m_nStyleBits | bits) : (m_nStyleBits & ~bits);
  SyncTabStop();
}

void CPushButton::ClearLatchedParts() {
  if (m_hWnd) {
    for (std::uint8_t part : {component_part::right, component_part::left, component_part::up, component_part::down})
      if (m_nLatchedParts & part) {
        const RECT r = GetPartRect(part);
        ::InvalidateRect(m_hWnd, &r, TRUE);
      }
  }
  m_nLatchedParts = 0;
  m_bDropDownOpen = false;
}

void CPushButton::MarkPartsUnderCursor(POINT screen) {
  if (!m_hWnd) return;
  ::ScreenToClient(m_hWnd, &screen);
  const Component_layout l = layout();
  m_nPartsUnderCursor = 0;
  const std::pair<std::uint16_t, std::uint8_t> order[] = {{arrow_strip::right, component_part::right},
                                                          {arrow_strip::left, component_part::left},
                                                          {arrow_strip::top, component_part::up},
                                                          {arrow_strip::bottom, component_part::down}};
  for (const auto& [strip, part] : order)
    if ((m_nArrowMask & strip) && l.arrow_rect(part).contains(screen.x, screen.y)) m_nPartsUnderCursor |= part;
}

int CPushButton::ArrowDirection(std::uint8_t part) const {
  switch (part) {
    case component_part::left:
      return m_bArrowsHorizontal ? 4 : 1;
    case component_part::right:
      return m_bArrowsHorizontal ? 8 : 2;
    case component_part::up:
      return 1;
    case component_part::down:
      return 2;
    default:
      return 0;
  }
}

bool CPushButton::has_focus() const { return m_hWnd && ::GetFocus() == m_hWnd; }

int CPushButton::SpinHalf(POINT p) const {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  if (m_bSpinHorizontal) return p.x < (rc.left + rc.right) / 2 ? 1 : 2;
  return p.y < (rc.top + rc.bottom) / 2 ? 1 : 2;
}

bool CPushButton::UpdateHotState(const POINT* point) {
  if (m_nKind == button_kind::spin && m_hWnd) {
    POINT p{};
    if (point) {
      p = *point;
    } else {
      ::GetCursorPos(&p);
      ::ScreenToClient(m_hWnd, &p);
    }
    const int half = SpinHalf(p);
    if (half != m_nSpinHalfHot && m_nSpinHalfHot != 0) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_nSpinHalfHot = half;
  }
  const bool hot = CCalendarComponent::UpdateHotState(point);
  AskToolTip(hot);
  return hot;
}

void CPushButton::HandleLButtonDown(UINT flags, int x, int y) {
  CloseToolTip();  // a press hides the tip
  if (!IsDisabled()) {
    if (!has_focus()) m_bFocusFromClick = true;
    if (m_nStyleBits & button_style::tab_stop) ::SetFocus(m_hWnd);
    CCalendarComponent::HandleLButtonDown(flags, x, y);
  }
  if (m_nKind == button_kind::spin) m_nSpinHalfPressed = SpinHalf({x, y});
}

void CPushButton::HandleLButtonUp(UINT flags, int x, int y) {
  m_bFocusFromClick = false;
  if (!IsDisabled()) {
    CCalendarComponent::HandleLButtonUp(flags, x, y);
  } else if (::GetCapture() == m_hWnd) {
    m_bPressed = false;
    ::ReleaseCapture();
  }
}

void CPushButton::OnBodyClick() {
  if (!m_bNotifyParent || !m_hWnd) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  const int id = ::GetDlgCtrlID(m_hWnd);
  if (m_nKind == button_kind::spin) {
    m_delta.iDelta = SpinHalf(ClickPoint()) == 1 ? 1 : -1;
    m_nSpinPosition += m_delta.iDelta;
    m_delta.iPos = m_nSpinPosition;
    ::PostMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&m_delta));
  } else {
    ::PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CPushButton::MoveFocus(bool backwards) {
  HWND next = ::GetWindow(m_hWnd, backwards ? GW_HWNDPREV : GW_HWNDNEXT);
  if (!next) {
    HWND parent = ::GetParent(m_hWnd);
    next = parent ? ::GetNextDlgTabItem(parent, nullptr, backwards) : nullptr;
  }
  if (next) ::SetFocus(next);
}

BOOL CPushButton::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_nKind == button_kind::push &&
      (m_nStyleBits & button_style::tab_stop) && has_focus()) {
    OnClick();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

bool CPushButton::PushButtonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_KEYDOWN: {
      const HWND self = m_hWnd;
      const bool tab_focus = (m_nStyleBits & button_style::tab_stop) && has_focus();
      ComponentMessage(message, wParam, lParam, result);
      if (!::IsWindow(self)) return true;
      if ((wParam == VK_RETURN || wParam == VK_SPACE) && tab_focus) {
        m_ptClick = {0, 0};
        OnBodyClick();
      } else if (wParam == VK_DOWN && tab_focus && m_nKind != button_kind::spin) {
        OnDownArrow();
      }
      return true;
    }
    case WM_CHAR:
      result = DefWindowProc(message, wParam, lParam);
      return true;
    case WM_KILLFOCUS:
      result = DefWindowProc(message, wParam, lParam);
      Redraw(false);
      m_bFocusFromClick = false;
      return true;
    case WM_SETFOCUS:
      result = DefWindowProc(message, wParam, lParam);
      if (!m_bFocusFromClick) Redraw(false);
      m_bFocusFromClick = false;
      return true;
    case WM_GETDLGCODE:
      result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      if (has_focus() && m_nKind == button_kind::push) result |= 0x1000000;
      return true;
    case WM_MOUSEACTIVATE:
      result = DefWindowProc(message, wParam, lParam);
      return true;
    case WM_ENABLE:
      if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return true;
    case BM_CLICK:  // a click from code, as the system's buttons take it
      if (!IsDisabled()) {
        m_ptClick = {0, 0};
        OnBodyClick();
      }
      return true;
    default:
      return ComponentMessage(message, wParam, lParam, result);
  }
}

LRESULT CPushButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (PushButtonMessage(message, wParam, lParam, result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CPushButton::DrawArrow(HDC dc, std::uint8_t part, bool) {
  RECT r = GetPartRect(part);
  const bool latched = (m_nLatchedParts & part) != 0;
  const bool pressed = (IsPressed() && (m_nPressedPart & part)) || latched;
  UINT glyph = DFCS_SCROLLUP;
  if (part == component_part::left)
    glyph = m_bArrowsHorizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP;
  else if (part == component_part::right)
    glyph = m_bArrowsHorizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLCOMBOBOX;
  else if (part == component_part::down)
    glyph = DFCS_SCROLLDOWN;
  glyph |= DFCS_FLAT;
  if (pressed) glyph |= DFCS_PUSHED;
  ::DrawFrameControl(dc, &r, DFC_SCROLL, glyph);
  if (IsHot() && !pressed && (m_nStyleBits & 0x10)) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

void CPushButton::DrawPushFace(HDC dc, const RECT& body, bool pressed, bool focused) {
  const bool flat = (GetUIMode() & ui_mode::flat) ? (m_bFlat || (m_nStyleBits & 0x4B)) : m_bFlat;
  const bool down = pressed || m_nChecked == 1;
  HBRUSH face = ::CreateSolidBrush(down ? ::GetSysColor(COLOR_BTNSHADOW) : m_crFace);
  ::FillRect(dc, &body, face);
  ::DeleteObject(face);
  RECT edge = body;
  if (flat) {
    if (down || IsHot()) ::DrawEdge(dc, &edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    ::DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  if (m_bDefault && !flat) ::FrameRect(dc, &body, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  RECT text{body.left + 3, body.top, body.right - 2, body.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(IsDisabled() ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  HFONT font = ::CreateFontIndirectA(&m_font);
  HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  const std::string label = GetLabelText();
  ::DrawTextA(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
  ::SelectObject(dc, old);
  if (font) ::DeleteObject(font);
  if (focused) {
    RECT cue = body;
    ::InflateRect(&cue, -3, -3);
    ::DrawFocusRect(dc, &cue);
  }
}

void CPushButton::DrawCheckFace(HDC dc, const RECT& body, bool pressed, bool focused) {
  const int saved = ::SaveDC(dc);
  HFONT font = ::CreateFontIndirectA(&m_font);
  ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  const int glyph_size = m_nKind == button_kind::radio ? 12 : 13;
  RECT glyph{body.left, body.top, body.left + glyph_size, body.top + glyph_size};
  UINT state = m_nKind == button_kind::radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (pressed) state |= DFCS_PUSHED;
  if (m_nChecked == 1) state |= DFCS_CHECKED;
  if (IsDisabled()) state |= DFCS_INACTIVE;
  ::FillRect(dc, &body, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawFrameControl(dc, &glyph, DFC_BUTTON, state);
  ::SetBkMode(dc, TRANSPARENT);
  RECT label{body.left + glyph_size + 6, body.top, body.right, body.bottom};
  const std::string text = GetLabelText();
  ::DrawTextA(dc, text.c_str(), -1, &label, DT_WORDBREAK | (IsDisabled() ? 0u : 0u));
  if (focused) {
    RECT measure = label;
    ::DrawTextA(dc, text.c_str(), -1, &measure, DT_WORDBREAK | DT_CALCRECT);
    ::InflateRect(&measure, 4, 2);
    ::DrawFocusRect(dc, &measure);
  }
  ::RestoreDC(dc, saved);
  if (font) ::DeleteObject(font);
}

void CPushButton::DrawSpinFace(HDC dc, const RECT& body) {
  RECT first = body, second = body;
  if (m_bSpinHorizontal)
    first.right = second.left = (body.left + body.right) / 2;
  else
    first.bottom = second.top = (body.top + body.bottom) / 2;
  const auto draw = [&](RECT r, int half, UINT glyph) {
    if (IsPressed() && m_nSpinHalfPressed == half) glyph |= DFCS_PUSHED;
    ::DrawFrameControl(dc, &r, DFC_SCROLL, glyph | DFCS_FLAT);
  };
  draw(first, 1, m_bSpinHorizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP);
  draw(second, 2, m_bSpinHorizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
}

void CPushButton::DrawBody(HDC dc, const RECT&) {
  if (m_bPaintSuppressed) return;
  const RECT body = GetPartRect(component_part::body);
  const bool pressed = IsPressed() && (m_nPressedPart & component_part::body) && IsHot();
  const bool focused = (m_nStyleBits & button_style::tab_stop) && has_focus();
  if (m_nKind == button_kind::radio || m_nKind == button_kind::check)
    DrawCheckFace(dc, body, pressed, focused);
  else if (m_nKind == button_kind::spin)
    DrawSpinFace(dc, body);
  else
    DrawPushFace(dc, body, pressed, focused);
  DrawArrowStrips(dc);
}

// --- the data-bound button ---

iSensor_id CBasicButton::value_sensor{0};
iSensor_id CBasicButton::icon_sensor{1};
iSensor_id CBasicButton::caption_sensor{2};
iSensor_id CBasicButton::hint_sensor{3};

iSensor_class& CBasicButton::sensor_class() {
  static iSensor_class c("CBasicButton", &CFitDlgControl::sensor_class(), 1, 4, 0);
  static const bool registered = [] {
    auto handler = &sensor_member_handler<CBasicButton, &CBasicButton::OnButtonSensor>;
    for (iSensor_id* id : {&value_sensor, &icon_sensor, &caption_sensor, &hint_sensor})
      c.register_sensor(*id, 0x448, handler);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
int g_button_instances = 0;
}  // namespace

CBasicButton::CBasicButton(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CBasicButton::sensor_class()),
      m_nInstance(g_button_instances++) {}

CBasicButton::~CBasicButton() {
  if (g_current_clicked == this) g_current_clicked = nullptr;
  if (m_hWnd) DestroyWindow();
}

void CBasicButton::SetDropDownOpener(Drop_down_opener opener) noexcept { g_drop_down_opener = opener; }

void CBasicButton::SetParentCloser(Parent_closer closer) noexcept { g_parent_closer = closer; }

void CBasicButton::SetEditsFlusher(Edits_flusher flusher) noexcept { g_edits_flusher = flusher; }

CBasicButton* CBasicButton::CurrentClicked() noexcept { return g_current_clicked; }

void CBasicButton::SetValueExpression(std::string expression) {
  m_strValueExpression = expression;
  if (!m_strValueExpression.empty()) SensorSetExpression(value_sensor.id, std::move(expression), true);
}

void CBasicButton::SetIconExpression(std::string expression) {
  m_strIconExpression = expression;
  if (m_strIconExpression.empty()) return;
  SetStyleBits(button_style::icon, true);
  SensorSetExpression(icon_sensor.id, std::move(expression), true);
}

void CBasicButton::SetCaptionExpression(std::string expression) {
  m_strCaptionExpression = expression;
  if (!m_strCaptionExpression.empty()) SensorSetExpression(caption_sensor.id, std::move(expression), true);
}

void CBasicButton::SetHintExpression(std::string expression) {
  m_strHintExpression = expression;
  if (!m_strHintExpression.empty()) SensorSetExpression(hint_sensor.id, std::move(expression), true);
}

void CBasicButton::SetTargetExpression(std::string text) {
  if (!text.empty()) {
    m_strTarget.clear();
    m_strTargetChecked.clear();
    m_strTargetThird.clear();
  }
  if (!(m_nStyleBits & button_style::toggle) && m_nKind == button_kind::push) {
    m_strTarget = std::move(text);
  } else {
    Target_parts parts = split_target_parts(text);
    m_strTarget = std::move(parts.unchecked);
    m_strTargetChecked = std::move(parts.checked);
    m_strTargetThird = std::move(parts.third);
  }
  ParseUserInput(m_strTarget);
}

void CBasicButton::ApplyButtonStyle(const Button_style& style, const std::string& item_expression,
                                    const std::string& dialog_expression) {
  m_style = style;
  m_strDropDownItems = item_expression;
  m_strDropDownDialog = dialog_expression;
  if (style.flags & button_record::drop_down) {
    m_nArrowMask = arrow_strip::right;
    m_nStripSize = 12;
    m_bArrowsHorizontal = false;
  } else if (m_nKind == button_kind::spin) {
    RECT rc{0, 0, 0, 0};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    m_bSpinHorizontal = (style.flags & button_record::horizontal_spin) != 0;
    m_nArrowMask = m_bSpinHorizontal ? (arrow_strip::left | arrow_strip::right) : (arrow_strip::top | arrow_strip::bottom);
    m_nStripSize = static_cast<std::int16_t>(m_bSpinHorizontal ? rc.right / 2 : rc.bottom / 2);
  }
  m_bAutoRepeat = (style.flags & button_record::auto_repeat) != 0;
  m_nIconResource = style.image != 0 ? style.image : m_nIconResource;
  if (!(style.flags & button_record::drop_down)) m_bArrowsHorizontal = m_nKind == button_kind::spin;
  m_nRecordKind = style.record_kind;
  m_bDefault = style.record_kind == button_record::default_button;
  m_nStyleBits = button_style_bits(m_nStyleBits, style.image != 0 || !m_strIconExpression.empty(), style.flags,
                                   style.layout, style.alignment);
  SyncTabStop();
  m_nCommandId = style.command;
  m_nActionKind = style.action_kind;
  m_nCloseKind = style.close_kind;
}

bool CBasicButton::read_value(long& number) {
  if (m_strValueExpression.empty()) return false;
  const variant v = SensorGetValue(value_sensor.id);
  ApplyValueLocks(v.GetTypeWord());
  if (v.IsEmpty()) {
    UpdateState(false);
    return false;
  }
  number = control_whole_number(v);
  return true;
}

void CBasicButton::OnButtonSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { OnSensorChanged(); }

bool CBasicButton::OnSensorChanged() {
  CFitDlgControl::OnSensorChanged();
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (GetState() == control_state::hidden) return false;
  if (!m_strHintExpression.empty()) {
    const variant hint = SensorGetValue(hint_sensor.id);
    m_strHintText = hint.IsEmpty() ? std::string() : hint.to_string().str();
  }
  if (m_hWnd) Invalidate(FALSE);
  return false;
}

bool CBasicButton::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  // the kernel's set-focus command: the button takes the focus
  if ((command == 0x2000 || command == 0x2001) && (data || channel) && m_hWnd) {
    ::SetFocus(m_hWnd);
    return true;
  }
  return CFitDlgControl::Run(command, channel, data, stamp);
}

std::string CBasicButton::ShownCaption() { return GetLabelText(); }

std::string CBasicButton::GetLabelText() {
  if (m_strCaptionExpression.empty()) return m_strCaption;
  const variant v = SensorGetValue(caption_sensor.id);
  return v.IsEmpty() ? m_strCaption : v.to_string().str();
}

bool CBasicButton::HasToolTip() const {
  return !m_strHintExpression.empty() || (m_nStyleBits & button_style::no_tool_tip) == 0;
}

std::string CBasicButton::GetToolTipText() {
  if (!HasToolTip()) return {};
  if (m_strHintExpression.empty()) return GetLabelText();
  return m_strHintText;
}

long CBasicButton::ShownIcon() {
  if (m_strIconExpression.empty()) return m_nIconResource > 0 ? m_nIconResource : 0;
  const variant v = SensorGetValue(icon_sensor.id);
  return v.IsEmpty() ? 0 : v.to_long() + 1;  // icon numbers count from 1 here; 0 is none
}

void CBasicButton::draw_icon(HDC dc, long icon, int x, int y, int size) {
  draw_icon_mark(dc, icon, RECT{x + 2, y + 2, x + size - 2, y + size - 2});
}

void CBasicButton::DrawBody(HDC dc, const RECT& rc) {
  long number = 0;
  const bool has_value = read_value(number);
  if (!m_bPaintSuppressed && m_bValueDrivesCheck && has_value) {
    m_nChecked = number != 0 ? 1 : 0;
  }
  if (m_nKind == button_kind::spin) {
    CPushButton::DrawBody(dc, rc);
    return;
  }
  CPushButton::DrawBody(dc, rc);
  if (m_nKind == button_kind::push) {
    if (const long icon = ShownIcon()) {
      const RECT body = GetPartRect(component_part::body);
      const int h = body.bottom - body.top - 2;
      draw_icon(dc, icon, body.left + 2, body.top + 1, h);
    }
  }
}

bool CBasicButton::RunWithInput(const std::string& statement, const variant& input) {
  if (statement.empty()) return true;
  if (RunStatement(statement, input)) return true;
  m_strClickError = last_error();
  ShowClickError();
  return false;
}

void CBasicButton::ShowClickError() {
  // a held spin stops repeating; the box takes the input until it is answered
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_hWnd) reset_state();
  const std::string why = statement_error_for_user(m_strClickError);
  AfxMessageBox(why.empty() ? "The button's statement failed." : why.c_str(), MB_OK | MB_ICONWARNING);
}

void CBasicButton::OnBodyClick() {
  struct Current {
    CBasicButton* previous;
    explicit Current(CBasicButton* b) : previous(g_current_clicked) { g_current_clicked = b; }
    ~Current() { g_current_clicked = previous; }
  } current(this);
  long number = 0;
  (void)read_value(number);
  if (EvaluateState() != control_state::enabled) return;
  if (IsDisabled() || m_nKind == button_kind::spin) return;
  const HWND self = m_hWnd;
  CPushButton::OnBodyClick();
  if (!::IsWindow(self)) return;
  if (g_edits_flusher) (void)g_edits_flusher(5);  // what is typed elsewhere goes in first
  if (!::IsWindow(self)) return;
  OnClick();
}

void CBasicButton::OnClick() {
  m_strClickError.clear();
  const HWND self = m_hWnd;
  const bool was_checked = m_nChecked != 0;
  const variant input(was_checked ? 0 : 1);
  if (!RunWithInput(m_strPreAction, input)) return;
  if (m_strTarget.empty()) OpenDropDown();
  switch (m_nActionKind) {
    case 1: {
      variant data(m_strTarget.c_str());
      (void)Set(170010, data);
      break;
    }
    case 2:
      if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, static_cast<WPARAM>(m_nCommandId), 0);
      break;
    default:
      if (was_checked && !m_strTargetChecked.empty()) {
        if (!RunWithInput(m_strTargetChecked, input)) return;
      } else if (!RunWithInput(m_strTarget, input)) {
        return;
      }
      break;
  }
  if (!::IsWindow(self)) return;  // the statement closed the dialog
  if (!RunWithInput(m_strPostAction, input)) return;
  if (!::IsWindow(self)) return;
  if (m_nCloseKind != 0) {
    HWND parent = ::GetParent(self);
    if (g_parent_closer && g_parent_closer(parent, m_nCloseKind == 1)) return;
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(parent)))
      dialog->EndDialog(m_nCloseKind == 1 ? IDOK : IDCANCEL);
  }
}

void CBasicButton::ArrowAction(std::uint8_t part) {
  if (EvaluateState() != control_state::enabled) return;
  if (m_nPartsUnderCursor & part) {
    m_nPartsUnderCursor &= ~part;
    return;
  }
  if (m_bDropDownOpen) return;
  if (m_nKind == button_kind::spin) {
    const bool down = part == component_part::left || part == component_part::up;
    const variant input(down ? -1 : 1);
    m_strClickError.clear();
    RunWithInput(m_strTarget, input);
    return;
  }
  m_nLatchedParts |= part;
  m_bDropDownOpen = true;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  OpenDropDown();
}

void CBasicButton::OpenDropDown() {
  if (m_strDropDownDialog.empty()) {
    ClearLatchedParts();
    return;
  }
  variant name;
  if (!Evaluate(name, m_strDropDownDialog, 64) || name.IsEmpty()) {
    ClearLatchedParts();
    return;
  }
  const std::string dialog = name.to_string().str();
  if (dialog.empty() || !MakeDropDownServer() || !g_drop_down_opener || !g_drop_down_opener(*this, dialog))
    ClearLatchedParts();
}

bool CBasicButton::MakeDropDownServer() {
  m_pDropDownSelection.reset();
  m_dropDownItems.clear();
  m_pDropDownItem = nullptr;
  if (m_strDropDownItems.empty()) return true;  // the button serves its drop-down
  // the document's port on what the expression gives; without ports only an
  // item is a server (a number is never taken for one)
  auto server_of = [this](CFitClient& on) -> counted_ptr<CFitServer> {
    if (counted_ptr<CFitServer> port = on.EvaluateServer(m_strDropDownItems)) return port;
    variant result;
    if (!on.Evaluate(result, m_strDropDownItems, 48) || result.GetTypeCode() != variant::vt_item) return {};
    auto* item = dynamic_cast<kernel::qItem*>(result.GetItem());
    if (!item || item->is_deleted()) return {};
    return counted_ptr<CFitServer>(CEntityDocItem::CreateItemCommunicator(item->store(), *item).get());
  };
  CFitClient* source = nullptr;
  switch (get_data_server(source)) {
    case 1:
      m_pDropDownItem = server_of(*this);
      return m_pDropDownItem.get() != nullptr;
    case 2: {
      auto selection = std::make_unique<Fit_selection_server>();
      const int count = static_cast<int>(source->data_server_count());
      selection->SetMultiDataServers(0, count - 1);
      for (int i = 0; i < count; ++i) {
        kernel::qItem* selected = source->GetServer(i + 1) ? source->GetServer(i + 1)->GetDocItem() : nullptr;
        if (!selected) continue;
        counted_ptr<CEntityDocItem> on = CEntityDocItem::CreateItemCommunicator(selected->store(), *selected);
        on->SetSensorController(&sensor_controller());
        if (counted_ptr<CFitServer> target = server_of(*on)) {
          m_dropDownItems.push_back(std::move(target));
          selection->link(m_dropDownItems.back().get(), 0, i);
        }
      }
      if (m_dropDownItems.empty()) return false;
      m_pDropDownSelection = std::move(selection);
      return true;
    }
    default:
      return false;
  }
}

std::vector<kernel::qItem*> CBasicButton::SelectionItems() {
  CFitClient* source = nullptr;
  if (get_data_server(source) != 2 || !source) return {};
  std::vector<kernel::qItem*> items;
  for (int n = 1; CFitClient* server = source->GetServer(n); ++n)
    if (kernel::qItem* item = server->GetDocItem()) items.push_back(item);
  return items;
}

CFitServer* CBasicButton::GetDropDownServer() noexcept {
  if (m_strDropDownItems.empty()) return this;
  if (m_pDropDownSelection) return m_pDropDownSelection.get();
  return m_pDropDownItem.get();
}

namespace {
// The mark of a data-bound button's window, readable from any thread.
constexpr const char* basic_button_mark = "KavraBasicButton";
}  // namespace

bool is_basic_button_window(HWND window) {
  return window && ::IsWindow(window) && ::GetPropA(window, basic_button_mark) != nullptr;
}

bool push_basic_button_window(HWND window) {
  if (!is_basic_button_window(window)) return false;
  auto* button = dynamic_cast<CBasicButton*>(CWnd::FromHandlePermanent(window));
  if (!button) return false;
  (void)button->AssistancePush(0, 0);
  return true;
}

int CBasicButton::SimulateClick() {
  const HWND self = m_hWnd;
  if (!self || !::IsWindow(self)) return 1;
  const RECT body = GetPartRect(component_part::body);
  const LPARAM at = MAKELPARAM((body.left + body.right) / 2, (body.top + body.bottom) / 2);
  ::SendMessageA(self, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (!::IsWindow(self)) return 1;
  Redraw(true);
  ::Sleep(200);
  if (!::IsWindow(self)) return 1;
  ::SendMessageA(self, WM_LBUTTONUP, 0, at);
  // the click may have closed the dialog, and the button with it
  if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) Redraw(true);
  return 1;
}

LRESULT CBasicButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ::SetPropA(m_hWnd, basic_button_mark, reinterpret_cast<HANDLE>(1));
      break;
    case WM_NCDESTROY:
      ::RemovePropA(m_hWnd, basic_button_mark);
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CPushButton::WindowProc(message, wParam, lParam);
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      return r;
    }
    case WM_KEYDOWN:
      if (m_nKind == button_kind::radio || m_nKind == button_kind::check) {
        const bool back = wParam == VK_LEFT || wParam == VK_UP;
        if (back || wParam == VK_RIGHT || wParam == VK_DOWN) {
          HWND parent = ::GetParent(m_hWnd);
          if (HWND next = parent ? ::GetNextDlgTabItem(parent, m_hWnd, back) : nullptr) ::SetFocus(next);
          return 0;
        }
      }
      break;
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return DefWindowProc(message, wParam, lParam);
    default:
      break;
  }
  return CPushButton::WindowProc(message, wParam, lParam);
}
