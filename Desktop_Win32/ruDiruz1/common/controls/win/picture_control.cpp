/*
 * Turns the value of an expression sensor into a picture and paints it. Changes of the sensors or
 * the data server reload it unless the control is hidden, and so do a state evaluation and the
 * activation of the page. Loading leaves either pixels or an error text, and Paint shows one or
 * the other in the rectangle that PictureRect works out from the frames, the proportions and the
 * picture's size.
 */
#include "common/controls/win/picture_control.h"

#include "platform/kernel/binding/sensor_class.h"

bool register_picture_control_class() {
  // The first result is kept, a failure included, so the registration is tried once per process.
  static const bool registered =
      AfxRegisterControlClass(picture_control_class, CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                              ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
  return registered;
}

void draw_picture_frame(HDC dc, const RECT& rect, int style) {
  if (style == 0) return;
  RECT r = rect;
  UINT edge = EDGE_SUNKEN;
  if (style == 2) edge = BDR_SUNKENOUTER;
  else if (style == 34) edge = EDGE_RAISED;
  else if (style == 38) edge = EDGE_ETCHED;
  ::DrawEdge(dc, &r, edge, BF_RECT);
}

iSensor_id CPictureControl::picture_sensor{11000};
iSensor_id CPictureControl::spare_sensor{11005};

iSensor_class& CPictureControl::sensor_class() {
  static iSensor_class c("CPictureControl", &CFitDlgControl::sensor_class(), 2, 2, 0);
  // The static initialiser registers both sensors on the first call, when c already exists, and
  // does not run again.
  static const bool registered = [] {
    c.register_sensor(picture_sensor, 0x448,
                      &sensor_member_handler<CPictureControl, &CPictureControl::OnPictureSensorChanged>);
    c.register_sensor(spare_sensor, 0x448,
                      &sensor_member_handler<CPictureControl, &CPictureControl::OnPictureSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Builds the sensor class while this module's statics are initialised, without waiting for the
// first control.
const iSensor_class& g_picture_sensors = CPictureControl::sensor_class();
}  // namespace

CPictureControl::CPictureControl(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CPictureControl::sensor_class()) {
  (void)g_picture_sensors;
}

CPictureControl::~CPictureControl() {
  // The window is destroyed here, while the object is still a CPictureControl, so the closing
  // messages still reach this class's WindowProc.
  if (m_hWnd) DestroyWindow();
}

BOOL CPictureControl::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_picture_control_class();
  return CWnd::CreateEx(0, picture_control_class, caption ? caption : "", style, rect, parent, id);
}

void CPictureControl::SetValueExpression(const std::string& text) {
  SensorSetExpression_Idx(SensorIdToIdx(picture_sensor.id), text, false, false);
}

variant CPictureControl::GetPictureData() { return sensor_get_value(SensorIdToIdx(picture_sensor.id)); }

void CPictureControl::LoadPictureData() {
  const variant value = GetPictureData();
  const vq_memory* bytes = value.GetMemory();
  if (!bytes) {
    m_picture = {};
    // an empty value is no picture yet, not a fault
    if (value.HasMemory() && !value.IsEmpty()) m_sError = "The value is not a picture.";
    else m_sError.clear();
    return;
  }
  // Empty bytes count as no picture yet: the old pixels go and no reason is shown.
  if (bytes->empty()) {
    m_picture = {};
    m_sError.clear();
    return;
  }
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  decode_picture(*bytes, m_picture, m_sError, face);
}

void CPictureControl::reload_and_invalidate() {
  // The state is refreshed first so that the test for a hidden control does not rest on an
  // outdated m_nState.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  // A hidden control does no decoding; OnStateEvaluated loads the picture at a later evaluation.
  if (m_nState == control_state::hidden) return;
  LoadPictureData();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPictureControl::OnPictureSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  reload_and_invalidate();
}

void CPictureControl::on_data_server_changed() { reload_and_invalidate(); }

void CPictureControl::OnStateEvaluated() { LoadPictureData(); }

void CPictureControl::OnPageActivated() {
  LoadPictureData();
  CFitDlgControl::OnPageActivated();
}

RECT CPictureControl::PictureRect() const {
  RECT client{};
  // Without a window the client area stays 0 by 0 and the picture's place is worked out from that.
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const Picture_box p = picture_area({client.left, client.top, client.right, client.bottom}, m_bKeepProportions,
                                     m_nControlFrame, m_nPictureFrame, m_picture.width, m_picture.height);
  return RECT{p.left, p.top, p.right, p.bottom};
}

void CPictureControl::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  const RECT p = PictureRect();
  draw_picture_frame(dc, client, m_nControlFrame);
  if (m_nPictureFrame != 0) {
    // The frame lies 3 pixels outside the picture: a picture from 10 to 50 gets a frame from 7 to
    // 53.
    const RECT around{p.left - 3, p.top - 3, p.right + 3, p.bottom + 3};
    draw_picture_frame(dc, around, m_nPictureFrame);
  }
  if (!m_picture.empty() && p.right > p.left && p.bottom > p.top) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_picture.width;
    info.bmiHeader.biHeight = -m_picture.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // smoothed when made smaller, pixel for pixel when enlarged
    const bool smaller = p.right - p.left < m_picture.width || p.bottom - p.top < m_picture.height;
    // A picture 100 wide in an area 60 wide is drawn with HALFTONE, and in an area larger both
    // ways with COLORONCOLOR. HALFTONE needs the brush origin set after the mode, so the order of
    // these calls matters.
    const int old_mode = ::SetStretchBltMode(dc, smaller ? HALFTONE : COLORONCOLOR);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, 0, 0, m_picture.width, m_picture.height,
                    m_picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ::SetStretchBltMode(dc, old_mode);
  } else if (!m_sError.empty()) {
    RECT text = p;
    HGDIOBJ old_font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, m_sError.c_str(), static_cast<int>(m_sError.size()), &text,
                DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old_font);
  }
}

LRESULT CPictureControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased: Paint fills the whole client area itself, and erasing
      // first would make it flicker.
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
