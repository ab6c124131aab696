/*
 * Implements a push button that paints itself and takes its caption and icon from fixed values or
 * from sensor expressions. Mouse messages change the pressed and hot flags and invalidate the
 * window; OnPaint then hands the client area to the virtual DrawBody, which reads the values
 * afresh. A sensor change therefore needs to do no more than invalidate. A press followed by a
 * release inside the button runs the registered callbacks in the order they were added.
 */
#include "controls/pickers/basic_button.h"

#include "common/controls/fit_dlg_control_win.h"
#include "platform/vudure/gdi_objects.h"
#include "platform/vudure/ui_settings.h"

BEGIN_MESSAGE_MAP(CCalendarComponent, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

bool register_basic_button_class() {
  // The static runs the registration once and keeps its result; a class already known under this
  // name counts as success.
  static const bool registered = [] {
    WNDCLASSA wc{};
    if (::GetClassInfoA(AfxGetInstanceHandle(), kBasicButtonClass, &wc)) return true;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kBasicButtonClass;
    return AfxRegisterClass(wc) != FALSE;
  }();
  return registered;
}

void CCalendarComponent::AddClickCallback(Click_callback callback, void* argument, int flag) {
  m_callbacks.push_back({std::move(callback), argument, flag});
}

void CCalendarComponent::OnBodyClick() {
  const auto callbacks = m_callbacks;  // a callback may change the list
  for (const Callback& c : callbacks)
    if (c.callback) c.callback(c.argument);
}

void CCalendarComponent::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  DrawBody(dc, rc);
  ::EndPaint(m_hWnd, &ps);
}

void CCalendarComponent::OnLButtonDown(UINT, CPoint) {
  // The capture brings the button-up here even when the pointer has left the window; without it
  // the button could stay pressed.
  m_bPressed = true;
  ::SetCapture(m_hWnd);
  Invalidate(FALSE);
}

void CCalendarComponent::OnLButtonUp(UINT, CPoint point) {
  const bool was = m_bPressed;
  m_bPressed = false;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate(FALSE);
  RECT rc;
  GetClientRect(&rc);
  // Dragging out before the release cancels the click. The callbacks run last, when the pressed
  // flag and the capture are already given up, so one that opens a window does not find the mouse
  // still held.
  if (was && ::PtInRect(&rc, point)) OnBodyClick();
}

void CCalendarComponent::OnMouseMove(UINT, CPoint point) {
  RECT rc;
  GetClientRect(&rc);
  const bool hot = ::PtInRect(&rc, point) != FALSE;
  // Repaints on a change only, not for each move inside the button.
  if (hot != m_bHot) {
    m_bHot = hot;
    Invalidate(FALSE);
  }
}

BOOL CPushButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_basic_button_class();
  // A std::string must not be built from a null pointer, so null becomes the empty caption.
  m_strCaption = caption ? caption : "";
  return CWnd::CreateEx(0, kBasicButtonClass, caption, style | WS_CHILD, rect, parent, id);
}

void CPushButton::SetCaption(const std::string& caption) {
  m_strCaption = caption;
  if (m_hWnd) Invalidate(FALSE);
}

iSensor_id CBasicButton::value_sensor{0};
iSensor_id CBasicButton::icon_sensor{1};
iSensor_id CBasicButton::caption_sensor{2};
iSensor_id CBasicButton::hint_sensor{3};

// Builds the class record on first use, with CFitDlgControl's as its parent, and registers one
// handler for all four sensors. A static guards the registration too, so later calls just return
// the record.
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

CBasicButton::CBasicButton(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CBasicButton::sensor_class()) {}

CBasicButton::~CBasicButton() {
  // Destroyed here, while the object is still a whole CBasicButton, so messages sent during the
  // destruction do not meet a half-destroyed one.
  if (m_hWnd) DestroyWindow();
}

void CBasicButton::SetIconExpression(std::string expression) {
  // The text is kept besides being handed to the sensor, because ShownIcon tests it to decide
  // whether to ask the sensor at all.
  m_strIconExpression = expression;
  SensorSetExpression(icon_sensor.id, std::move(expression), true);
}

void CBasicButton::SetCaptionExpression(std::string expression) {
  m_strCaptionExpression = expression;
  SensorSetExpression(caption_sensor.id, std::move(expression), true);
}

void CBasicButton::ApplyButtonStyle(const Button_style& style, const std::string&, const std::string&) {
  m_style = style;
  // The icon bit also depends on the icon expression, and SetIconExpression does not update it, so
  // set the expression first.
  SetStyleBits(0x100, style.image != 0 || !m_strIconExpression.empty());
  SetStyleBits(0x40000, (style.flags & 4) != 0);
  SetStyleBits(0x10000, (style.flags & 2) != 0);
}

void CBasicButton::SetStyleBits(std::uint32_t bits, bool on) {
  m_nStyleBits = on ? (m_nStyleBits | bits) : (m_nStyleBits & ~bits);
}

void CBasicButton::SetChecked(int checked) {
  // Any nonzero value counts as 1, so going from 1 to 5 is no change and causes no repaint.
  checked = checked ? 1 : 0;
  if (checked == m_nChecked) return;
  m_nChecked = checked;
  if (m_hWnd) Invalidate(FALSE);
}

void CBasicButton::OnButtonSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_hWnd) Invalidate(FALSE);
}

// The fixed caption serves both when there is no expression and when the expression's value is
// empty.
std::string CBasicButton::ShownCaption() {
  if (m_strCaptionExpression.empty()) return m_strCaption;
  const variant v = SensorGetValue(caption_sensor.id);
  return v.IsEmpty() ? m_strCaption : v.to_string().str();
}

// A sensor value of 0 gives icon 1 and -1 gives 0, which is none. The fixed resource number is
// used without that shift, and its default of -1 also ends as 0.
long CBasicButton::ShownIcon() {
  if (m_strIconExpression.empty()) return m_nIconResource > 0 ? m_nIconResource : 0;
  const variant v = SensorGetValue(icon_sensor.id);
  return v.IsEmpty() ? 0 : v.to_long() + 1;  // icon numbers count from 1 here; 0 is none
}

void CBasicButton::draw_icon(HDC dc, long icon, int x, int y, int size) {
  draw_icon_mark(dc, icon, RECT{x + 2, y + 2, x + size - 2, y + size - 2});
}

void CBasicButton::DrawBody(HDC dc, const RECT& rc) {
  const bool pressed = m_bPressed || m_nChecked;
  ::FillRect(dc, &rc, ::GetSysColorBrush(pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  ::DrawEdge(dc, const_cast<RECT*>(&rc), pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int x = 3;
  if (const long icon = ShownIcon()) {
    // For a client area 22 high, h is 20: the icon square starts at (2, 1) and the text at x = 25.
    // Without an icon the text starts at 3.
    const int h = rc.bottom - rc.top - 2;
    draw_icon(dc, icon, 2, (rc.bottom - rc.top - h) / 2, h);
    x = h + 5;
  }
  RECT text{x, 0, rc.right - 2, rc.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  const std::string caption = ShownCaption();
  ::DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
}
