/*
 * Runs a splitter bar whose position is held outside the window, in a record of the parent's
 * controls manager or in the value of an expression. GetPosition reads that position and MoveTo
 * applies it; state evaluation, page activation and the position sensor all go through this pair.
 * Mouse messages enter at WindowProc and reach drag_to, which either calls MoveTo itself or runs
 * the target statement and leaves the bar where it is.
 */
#include "dialogs/win/dyn_splitter.h"

#include <windowsx.h>

#include "dialogs/splitter_moves.h"
#include "platform/vqprp/controls_manager.h"

iSensor_id CDynSplitterCtrl::position_sensor{20000};

bool register_dyn_splitter_class() {
  // The static runs the registration once and keeps its answer, so a failure is also remembered
  // and not tried again. A class that is already known counts as registered.
  static const bool registered = [] {
    WNDCLASSA wc{};
    if (::GetClassInfoA(AfxGetInstanceHandle(), CDynSplitterCtrl::window_class, &wc)) return true;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15));
    wc.lpszClassName = CDynSplitterCtrl::window_class;
    return AfxRegisterClass(wc) != FALSE;
  }();
  return registered;
}

iSensor_class& CDynSplitterCtrl::sensor_class() {
  static iSensor_class c("CDynSplitterCtrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // A second static guards the registration, so the sensor is entered once however often the class
  // is asked for.
  static const bool registered = [] {
    c.register_sensor(position_sensor, 0x448,
                      &sensor_member_handler<CDynSplitterCtrl, &CDynSplitterCtrl::OnPositionSensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CDynSplitterCtrl::CDynSplitterCtrl(const iSensor_class* subclass, std::uint32_t flags)
    : CFitDlgControl(subclass ? subclass : &CDynSplitterCtrl::sensor_class()), m_nStyleFlags(flags) {}

CDynSplitterCtrl::~CDynSplitterCtrl() {
  // The window is destroyed here because once this destructor has finished, virtual calls no
  // longer reach this class's overrides.
  if (m_hWnd) DestroyWindow();
}

BOOL CDynSplitterCtrl::Create(CWnd* parent, const RECT& rect, UINT id, bool vertical) {
  register_dyn_splitter_class();
  m_nControlId = static_cast<long>(id);
  m_bVertical = vertical;
  RECT r = rect;
  // For a vertical bar with left 100 and right 110 the centre is 105, giving 103 to 107, or 104 to
  // 106 when thin.
  const int half = (m_nStyleFlags & splitter_flags::thin) ? 1 : 2;
  if (vertical) {
    r.left = r.right = (rect.left + rect.right) / 2;
    r.left -= half;
    r.right += half;
  } else {
    r.top = r.bottom = (rect.top + rect.bottom) / 2;
    r.top -= half;
    r.bottom += half;
  }
  return CWnd::Create(window_class, "", WS_CHILD | WS_VISIBLE, r, parent, id);
}

void CDynSplitterCtrl::SetPositionExpression(std::string expression) {
  // An empty expression is ignored, so it does not clear one set earlier.
  if (!expression.empty()) SensorSetExpression(position_sensor.id, std::move(expression), true);
}

void CDynSplitterCtrl::SetTarget(std::string statement) {
  m_strTarget = std::move(statement);
  ParseUserInput(m_strTarget);
}

// Null without a window, without a permanent CWnd for the parent, or when the parent hosts no
// controls manager; callers must test for it.
CControlsManager* CDynSplitterCtrl::manager() const {
  if (!m_hWnd) return nullptr;
  auto* host = dynamic_cast<iControls_manager_host*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return host ? host->GetControlMan() : nullptr;
}

int CDynSplitterCtrl::GetPosition() {
  if (!SensorGetExpression(position_sensor.id).empty()) {
    const variant v = SensorGetValue(position_sensor.id);
    // A value with this flag set is passed over, and the position comes from the record instead.
    if (!v.IsFlagOn(0x10000000)) return static_cast<int>(control_whole_number(v));
  }
  CControlsManager* m = manager();
  SRPCtrlInfo record;
  const bool found = m && m->GetRelCtrlInfo(m_nControlId, record);
  return splitter_position_of(found ? &record : nullptr, m_nStyleFlags, m_bVertical);
}

void CDynSplitterCtrl::MoveTo(int position) {
  if (CControlsManager* m = manager()) move_splitter(*m, m_nControlId, position, m_nStyleFlags, m_bVertical);
}

void CDynSplitterCtrl::OnStateEvaluated() {
  // Until this is set, OnPositionSensor does not move the bar.
  m_bPlaced = true;
  MoveTo(GetPosition());
}

void CDynSplitterCtrl::OnPageActivated() {
  CFitDlgControl::OnPageActivated();
  MoveTo(GetPosition());
}

void CDynSplitterCtrl::OnPositionSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_bPlaced) MoveTo(GetPosition());
  ApplyValueLocks(SensorGetValue(position_sensor.id).GetTypeWord());
}

// The mouse point arrives relative to the bar, which itself moves during the drag, so it is first
// converted to the parent's coordinates. Only the axis across the bar counts: at x 100 in a parent
// 400 wide, a vertical bar's position is worked out from 100 and 400.
void CDynSplitterCtrl::drag_to(POINT client) {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::MapWindowPoints(m_hWnd, parent, &client, 1);
  RECT area;
  ::GetClientRect(parent, &area);
  const int position = m_bVertical ? splitter_position_at(client.x - area.left, area.right - area.left, m_nStyleFlags)
                                   : splitter_position_at(client.y - area.top, area.bottom - area.top, m_nStyleFlags);
  if (m_strTarget.empty()) {
    MoveTo(position);
    return;
  }
  // the store takes the position; the bar follows its expression
  const variant input(position);
  // A target that reads user input runs as it is and receives the position as input. Otherwise an
  // assignment is made: target "X" and position 40 run "X = 40".
  const std::string statement = (GetFlags() & control_flags::reads_user_input)
                                    ? m_strTarget
                                    : m_strTarget + " = " + std::to_string(position);
  if (!RunStatement(statement, input)) m_strError = last_error();
}

LRESULT CDynSplitterCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // The capture keeps mouse moves coming when the pointer leaves the narrow bar.
      m_bDragging = true;
      ::SetCapture(m_hWnd);
      return 0;
    case WM_MOUSEMOVE:
      // The signed macros matter, since under capture the coordinates go negative left of or above
      // the bar.
      if (m_bDragging) drag_to({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP: {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      // Releasing the capture already clears this through WM_CAPTURECHANGED; the line covers a
      // capture that was gone before.
      m_bDragging = false;
      if (HWND parent = ::GetParent(m_hWnd)) {
        // Invalidating a parent that has WS_CLIPCHILDREN does not reach its child windows. The
        // style is taken off for that call so the controls repaint after the drag, and put back if
        // it was set.
        const LONG style = ::GetWindowLongA(parent, GWL_STYLE);
        ::SetWindowLongA(parent, GWL_STYLE, style & ~WS_CLIPCHILDREN);
        ::InvalidateRect(parent, nullptr, TRUE);
        if (style & WS_CLIPCHILDREN) ::SetWindowLongA(parent, GWL_STYLE, style);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != m_hWnd) m_bDragging = false;
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursor(nullptr, m_bVertical ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    case WM_ERASEBKGND:
      // Reports the background as erased; WM_PAINT fills the whole client area, so a separate
      // erase would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      if (!(m_nStyleFlags & splitter_flags::no_frame))
        ::DrawEdge(dc, &rc, (m_nStyleFlags & splitter_flags::thin) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
