/*
 * Runs a combo box that shows a colour swatch and a drop button and lets the user choose a colour
 * from a popup. The colour is not cached here: painting and opening the picker both read it
 * through GetColour. A click on the button, Enter or Space leads to OpenPicker, which waits for
 * the popup and passes a chosen colour to ApplyColor, which runs the control's commit statement.
 * m_bDropped is set while the popup is up; it blocks a second opening and draws the button
 * pressed. Messages not handled here go on to the edit box base class.
 */
#include "controls/edit/win/colour_combo.h"

#include <algorithm>

#include "common/controls/win/popup_pickers.h"
#include "controls/edit/text_control_rules.h"

iSensor_class& Color_combo_ctrl::sensor_class() {
  // no sensors of its own: the edit box's value sensor carries the colour
  static iSensor_class c("Color_combo_ctrl", &CVQEditBoxCtrl::sensor_class(), 1, 0, 0);
  return c;
}

namespace {
// Initialising this reference builds the sensor class during static initialisation instead of when
// the first control is made.
const iSensor_class& g_colour_combo_sensors = Color_combo_ctrl::sensor_class();
}  // namespace

Color_combo_ctrl::Color_combo_ctrl(const iSensor_class* subclass)
    : CVQEditBoxCtrl(subclass ? subclass : &Color_combo_ctrl::sensor_class()) {
  (void)g_colour_combo_sensors;
}

Color_combo_ctrl::~Color_combo_ctrl() {
  // The picker can still be running when the control goes, so it is closed before its owner is
  // destroyed.
  if (m_picker && m_picker->is_running()) m_picker->close(false);
}

RECT Color_combo_ctrl::ButtonRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int h = client.bottom - client.top;
  // The button is as wide as the client is high, less a one-pixel edge: a 100 by 20 client gives
  // left 80, top 1, right 99, bottom 19.
  return {client.right - h, client.top + 1, client.right - 1, client.bottom - 1};
}

CFitServer* Color_combo_ctrl::Clone() const {
  // The copy starts without a picker and creates its own the first time it is opened.
  auto* copy = new Color_combo_ctrl();
  CopyOptionsTo(*copy);
  copy->m_sToolTip = m_sToolTip;
  return copy;
}

void Color_combo_ctrl::EndEditIfActive(int, CEditBoxFace*) {
  // There is no text editor to close here, so both arguments are ignored and the control is just
  // repainted.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

std::string Color_combo_ctrl::GetToolTipText() {
  if (m_sToolTip.empty()) return {};
  variant result;
  // The tooltip is an expression evaluated on each call. A failed evaluation gives an empty text,
  // which OnToolHitTest treats as no tip.
  if (!Evaluate(result, m_sToolTip)) return {};
  return result.to_string().str();
}

INT_PTR Color_combo_ctrl::OnToolHitTest(CPoint point, TOOLINFOA* info) const {
  // A result of -1 tells the tooltip code that there is no tool at this point.
  if (m_sToolTip.empty() || !m_hWnd) return -1;
  const std::string text = const_cast<Color_combo_ctrl*>(this)->GetToolTipText();
  if (text.empty()) return -1;
  if (info) {
    info->hwnd = m_hWnd;
    info->uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    info->uFlags |= TTF_IDISHWND;
    info->hinst = AfxGetInstanceHandle();
    // text is a local that ends with this call, so the tool gets the pointer from keep_tip_text
    // and not one into the local string.
    info->lpszText = keep_tip_text(text);
    if (HWND tip = m_tips.window()) {
      ::SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 500);
      ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 10000);
    }
  }
  return point.x;
}

Color_ctrl* Color_combo_ctrl::open_picker() const noexcept {
  return m_picker && m_picker->is_running() ? m_picker.get() : nullptr;
}

COLORREF Color_combo_ctrl::GetColour() {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return 0;
  // The number is taken as 32 raw bits, so -1 becomes 0xFFFFFFFF. Its high byte is not zero, and
  // paint then draws the empty outline instead of a swatch.
  return static_cast<COLORREF>(static_cast<std::uint32_t>(read_value().to_long()));
}

bool Color_combo_ctrl::ApplyColor(COLORREF colour) {
  if (m_nState == control_state::disabled || m_nState == control_state::hidden) return false;
  const std::string statement =
      edit_box_rules::commit_statement(GetTargetExpression(), GetOwnerString(), SensorGetExpression(value_sensor.id));
  // With no target, owner string or value expression there is nowhere to store the colour, and the
  // call fails without a message.
  if (statement.empty()) return false;
  // Going through a signed 32-bit number mirrors the cast in GetColour, so a colour with its top
  // bit set comes back unchanged.
  if (RunWithUserInput(statement, variant(static_cast<long>(static_cast<std::int32_t>(colour))))) return true;
  const std::string why = edit_box_rules::user_message(last_error());
  AfxMessageBox(why.empty() ? "The colour was not taken." : why.c_str(), MB_OK | MB_ICONWARNING);
  return false;
}

bool Color_combo_ctrl::OpenPicker() {
  if (m_bDropped || !m_hWnd || !::IsWindowVisible(m_hWnd)) return false;
  if (m_nState == control_state::disabled || m_nState == control_state::hidden) return false;
  if (!m_picker) {
    auto picker = std::make_unique<Color_ctrl>();
    // The picker becomes a member only after its window exists; after a failure m_picker stays
    // null and the next opening tries again.
    if (!picker->create(m_hWnd)) return false;
    m_picker = std::move(picker);
  }
  // The popup is placed in screen coordinates, so the client rectangle is mapped to the screen as
  // two corner points.
  RECT anchor{};
  ::GetClientRect(m_hWnd, &anchor);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT at = calculate_popup_rect({Color_ctrl::width(), Color_ctrl::height()}, anchor, screen);
  const COLORREF start = GetColour();
  // The handle is kept in a local because the control itself may be gone when show returns;
  // members are used only after the window check below.
  HWND self = m_hWnd;
  m_bDropped = true;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  m_picker->show({at.left, at.top}, start);
  if (!::IsWindow(self)) return false;  // the dialog went while the picker was open
  m_bDropped = false;
  ::SetFocus(m_hWnd);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (!m_picker->chosen()) return false;
  return ApplyColor(m_picker->colour());
}

void Color_combo_ctrl::paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const bool focused = ::GetFocus() == m_hWnd;
  const bool off = m_nState == control_state::disabled || m_nState == control_state::hidden;
  int background = focused ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  // This comes after the focus test so that a disabled or hidden control is drawn grey even when
  // it has the focus.
  if (off) background = COLOR_BTNFACE;
  ::FillRect(dc, &client, ::GetSysColorBrush(background));
  // a sunken edge
  HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The previous pen is kept and selected back before the two new ones are deleted, since a pen
  // still selected into a device context must not be deleted.
  HGDIOBJ old_pen = ::SelectObject(dc, shadow);
  ::MoveToEx(dc, client.left, client.bottom - 1, nullptr);
  ::LineTo(dc, client.left, client.top);
  ::LineTo(dc, client.right, client.top);
  ::SelectObject(dc, light);
  ::MoveToEx(dc, client.right - 1, client.top + 1, nullptr);
  ::LineTo(dc, client.right - 1, client.bottom - 1);
  ::LineTo(dc, client.left, client.bottom - 1);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(shadow);
  ::DeleteObject(light);

  RECT swatch = client;
  ::InflateRect(&swatch, -1, -1);
  const COLORREF colour = GetColour();
  const int h = client.bottom - client.top;
  // A zero high byte marks a plain RGB value that can be filled as a solid brush.
  if ((colour & 0xFF000000u) == 0) {
    // With the focus, the swatch shrinks so that the highlight colour shows around it as a frame.
    if (focused && m_nState == control_state::enabled) {
      swatch.left += 2;
      swatch.top += 2;
      swatch.right -= 3;
      swatch.bottom -= 3;
    }
    // The swatch ends where the button begins: at x = 80 for a 100 by 20 client.
    swatch.right = std::min(swatch.right, client.right - h);
    HBRUSH fill = ::CreateSolidBrush(colour);
    ::FillRect(dc, &swatch, fill);
    ::DeleteObject(fill);
  } else {
    // transparent or no value: an empty outline short of the button
    swatch.left += 2;
    swatch.top += 2;
    swatch.bottom -= 2;
    swatch.right -= (swatch.bottom - swatch.top) + 3;
    HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
    ::SelectObject(dc, pen);
    ::SelectObject(dc, old_brush);
  }

  // the drop button: a shaded face with a triangle pointing down
  const RECT button = ButtonRect();
  // A client no more than one pixel high leaves no room for a button.
  if (button.right <= button.left) return;
  ::FillRect(dc, &button, ::GetSysColorBrush(COLOR_BTNFACE));
  // cx is the button's middle and g the distance of the triangle from the top and bottom. A 100 by
  // 20 client gives cx 90 and g 9, so the corners are (87, 9), (93, 9) and (90, 11).
  const int cx = (client.right - 1) - (h - 1) / 2, g = (h - 2) / 2;
  const POINT triangle[3] = {{cx - 3, client.top + g}, {cx + 3, client.top + g}, {cx, client.bottom - g}};
  HPEN tri_pen = ::CreatePen(PS_SOLID, 1, RGB(0x64, 0x64, 0x64));
  HBRUSH tri_brush = ::CreateSolidBrush(RGB(0x64, 0x64, 0x64));
  HGDIOBJ p0 = ::SelectObject(dc, tri_pen);
  HGDIOBJ b0 = ::SelectObject(dc, tri_brush);
  ::Polygon(dc, triangle, 3);
  ::SelectObject(dc, p0);
  ::SelectObject(dc, b0);
  ::DeleteObject(tri_pen);
  ::DeleteObject(tri_brush);
  RECT edge = button;
  ::DrawEdge(dc, &edge, m_bDropped ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

LRESULT Color_combo_ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (!m_sToolTip.empty()) m_tips.enable(m_hWnd);
      m_tips.filter(*this, message, wParam, lParam);
      break;
    case WM_DESTROY:
      m_tips.destroy();
      break;
    case WM_LBUTTONDOWN: {
      m_tips.filter(*this, message, wParam, lParam);
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      if (m_nState == control_state::disabled || m_nState == control_state::hidden) return 0;
      // The casts to short keep the sign, as mouse coordinates can be negative.
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT button = ButtonRect();
      if (::PtInRect(&button, at)) OpenPicker();
      // The click ends here, so the base class does not get to handle it as an edit box would.
      return 0;
    }
    case WM_KEYDOWN: {
      // Default handling runs before the picker opens, because the window may be destroyed while
      // the picker is up; afterwards only the saved result is returned.
      const LRESULT r = ::DefWindowProcA(m_hWnd, message, wParam, lParam);
      if (m_nState == control_state::disabled || m_nState == control_state::hidden) return r;
      if ((wParam == VK_RETURN || wParam == VK_SPACE) && !open_picker()) OpenPicker();
      return r;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // the highlight follows the focus; no text editor opens
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      // Losing the focus still goes through the base class, while gaining it goes straight to the
      // default procedure.
      if (message == WM_KILLFOCUS) return CVQEditBoxCtrl::WindowProc(message, wParam, lParam);
      return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // paint fills the whole client area itself, so erasing it first would only add flicker.
      return TRUE;
    default:
      break;
  }
  return CVQEditBoxCtrl::WindowProc(message, wParam, lParam);
}
