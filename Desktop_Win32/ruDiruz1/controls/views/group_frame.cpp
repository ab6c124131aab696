/*
 * Draws a group box or a captioned separator line in place of the standard group box painting. The
 * look bit of GetUIMode decides the route: the flat look paints from WM_PAINT, the other from
 * WM_NCPAINT, and both end in PaintFrame. The caption is read at paint time through CaptionText,
 * so a change of the caption sensor just has to trigger a repaint.
 */
#include "controls/views/group_frame.h"

#include <cstring>

#include "platform/vudure/ui_settings.h"

iSensor_id CVQGroupFrameCtrl::caption_sensor{1};

iSensor_class& CVQGroupFrameCtrl::sensor_class() {
  static iSensor_class c("CVQGroupFrameCtrl", &CFitDlgControl::sensor_class(), 1, 1, 0);
  // The function-local statics make the registration run once, on the first call, after the class
  // object exists.
  static const bool registered = [] {
    c.register_sensor(caption_sensor, 0x448,
                      &sensor_member_handler<CVQGroupFrameCtrl, &CVQGroupFrameCtrl::OnCaptionSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

CVQGroupFrameCtrl::CVQGroupFrameCtrl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CVQGroupFrameCtrl::sensor_class()) {}

CVQGroupFrameCtrl::~CVQGroupFrameCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CVQGroupFrameCtrl::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_strCaption = caption ? caption : "";
  // The window text is the caption only in the flat look; otherwise it stays empty and PaintFrame
  // takes the caption from m_strCaption.
  const bool flat = (GetUIMode() & ui_mode::flat) != 0;
  return CWnd::CreateEx(0, "BUTTON", flat ? m_strCaption.c_str() : "", style | WS_CHILD | BS_GROUPBOX, rect, parent,
                        id);
}

void CVQGroupFrameCtrl::SetCaptionExpression(std::string expression) {
  const auto first = expression.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return;
  expression = expression.substr(first, expression.find_last_not_of(" \t\r\n") - first + 1);
  m_bCaptionFromExpression = true;
  SensorSetExpression(caption_sensor.id, std::move(expression), true);
}

std::string CVQGroupFrameCtrl::CaptionText() {
  if (m_bCaptionFromExpression) {
    const variant v = SensorGetValue(caption_sensor.id);
    const std::string text = v.IsEmpty() ? std::string() : v.to_string().str();
    // The evaluated text is kept in m_strCaption, so an empty value replaces the fixed caption
    // with an empty one.
    if (text != m_strCaption) m_strCaption = text;
  }
  return m_bLineStyle ? m_strCaption + " " : m_strCaption;
}

bool CVQGroupFrameCtrl::OnSensorChanged() {
  CFitDlgControl::OnSensorChanged();
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return false;
}

void CVQGroupFrameCtrl::OnCaptionSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // The flat look is painted as client area, so invalidating is enough; the other look has to be
  // sent a non-client paint.
  if (GetUIMode() & ui_mode::flat)
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  else
    ::SendMessageA(m_hWnd, WM_NCPAINT, 1, 0);  // the whole frame at once
}

namespace {

void etched_line(HDC dc, int left, int right, int y, bool flat) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  HBRUSH s = ::CreateSolidBrush(shadow), l = ::CreateSolidBrush(light);
  RECT top{left, y, right, y + 1};
  ::FillRect(dc, &top, s);
  // The second row, in the highlight colour, gives the etched effect; the flat line is the single
  // shadow row.
  if (!flat) {
    RECT below{left, y + 1, right, y + 2};
    ::FillRect(dc, &below, l);
  }
  ::DeleteObject(s);
  ::DeleteObject(l);
}

// Draws a border one pixel wide inside r. The top and left edges stop one pixel short, so the
// top-right and bottom-left corners take the second colour: for {0, 0, 10, 10} the top edge covers
// x 0 to 8 and the right edge covers x 9 from y 0.
void box(HDC dc, RECT r, COLORREF top_left, COLORREF bottom_right) {
  HBRUSH tl = ::CreateSolidBrush(top_left), br = ::CreateSolidBrush(bottom_right);
  RECT e{r.left, r.top, r.right - 1, r.top + 1};
  ::FillRect(dc, &e, tl);
  e = {r.left, r.top, r.left + 1, r.bottom - 1};
  ::FillRect(dc, &e, tl);
  e = {r.left, r.bottom - 1, r.right, r.bottom};
  ::FillRect(dc, &e, br);
  e = {r.right - 1, r.top, r.right, r.bottom};
  ::FillRect(dc, &e, br);
  ::DeleteObject(tl);
  ::DeleteObject(br);
}

void etched_box(HDC dc, RECT r, bool flat) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  if (flat) {
    box(dc, r, shadow, shadow);
    return;
  }
  // Two nested boxes with the colours swapped look like a groove two pixels wide.
  box(dc, r, shadow, light);
  ::InflateRect(&r, -1, -1);
  box(dc, r, light, shadow);
}

}  // namespace

void CVQGroupFrameCtrl::PaintFrame(HDC dc) {
  const unsigned mode = GetUIMode();
  const bool flat_look = (mode & ui_mode::flat) != 0;
  const int saved = ::SaveDC(dc);
  if (flat_look) ::SetBkMode(dc, TRANSPARENT);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // The frame is drawn in window coordinates starting at 0, which is why the siblings' screen
  // rectangles are shifted by the window's corner below.
  const RECT r{0, 0, window.right - window.left, window.bottom - window.top};
  // siblings inside the frame keep their pixels
  if (HWND parent = ::GetParent(m_hWnd)) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      if (c == m_hWnd || !(::GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
      RECT s;
      ::GetWindowRect(c, &s);
      RECT overlap;
      // Siblings that do not touch the frame need no clipping. The clip region set up here is
      // undone by the RestoreDC at the end.
      if (!::IntersectRect(&overlap, &s, &window)) continue;
      ::ExcludeClipRect(dc, overlap.left - window.left, overlap.top - window.top, overlap.right - window.left,
                        overlap.bottom - window.top);
    }
  }
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT lines = r;
  lines.top += line_top;
  const std::string caption = CaptionText();
  const int caption_x = m_bLineStyle ? 0 : box_caption_x;
  // The one-pixel lines need both the flat and the panels bit; the branch for the other look
  // passes false.
  const bool thin = (mode & ui_mode::panels) != 0;
  if (flat_look) {
    const COLORREF old_back = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old_font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    // The first DrawText call only measures and widens this empty rectangle. A text of 40 by 13 in
    // a box gives {9, 0, 49, 13}, and the line at y 6 then leaves out x 9 to 48.
    RECT text{caption_x, 0, caption_x, 0};
    ::DrawTextA(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX);
    ::DrawTextA(dc, caption.c_str(), -1, &text, DT_NOPREFIX);
    ::SelectObject(dc, old_font);
    ::SetBkColor(dc, old_back);
    // The caption is cut out of the clip region because its background is transparent here and the
    // lines would otherwise run through the letters.
    const int inner = ::SaveDC(dc);
    if (!caption.empty()) ::ExcludeClipRect(dc, text.left, text.top, text.right, text.bottom);
    if (m_bLineStyle)
      etched_line(dc, lines.left, lines.right, lines.top, thin);
    else
      etched_box(dc, lines, thin);
    ::RestoreDC(dc, inner);
  } else {
    if (m_bLineStyle)
      etched_line(dc, lines.left, lines.right, lines.top, false);
    else
      etched_box(dc, lines, false);
    const COLORREF old_back = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    HWND parent = ::GetParent(m_hWnd);
    // The parent's font is asked for at paint time; without a parent, or when it answers null, the
    // stock GUI font is used.
    HFONT font = parent ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old_font = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::ExtTextOutA(dc, caption_x, 0, ETO_OPAQUE, nullptr, caption.c_str(), static_cast<UINT>(caption.size()), nullptr);
    ::SelectObject(dc, old_font);
    ::SetBkColor(dc, old_back);
  }
  ::RestoreDC(dc, saved);
}

LRESULT CVQGroupFrameCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      // BeginPaint and EndPaint run in both looks because they validate the window; without them
      // WM_PAINT would keep coming.
      if (GetUIMode() & ui_mode::flat) PaintFrame(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_NCPAINT: {
      if (GetUIMode() & ui_mode::flat) return 0;
      HDC dc = ::GetWindowDC(m_hWnd);
      PaintFrame(dc);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    case WM_ENABLE: {
      // The base class handles the change of state first, then the window is repainted.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return r;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
