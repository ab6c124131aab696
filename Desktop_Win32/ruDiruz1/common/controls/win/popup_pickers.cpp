#include "common/controls/win/popup_pickers.h"

#include "platform/afx/afx_app.h"  // before windowsx.h, whose macros clash with it

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "common/controls/custom_colours.h"
#include "platform/afx/afx_guard.h"

// --- the modal pop-up ---

Modal_popup::~Modal_popup() {
  if (m_hwnd && ::IsWindow(m_hwnd)) {
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hwnd);
  }
}

LRESULT CALLBACK Modal_popup::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* created = static_cast<Modal_popup*>(cs->lpCreateParams);
    if (created) created->m_hwnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Modal_popup*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  try {
    return self->on_message(message, wParam, lParam);
  } catch (...) {
    // nothing leaves a window procedure through user32
    self->close(false);
    return 0;
  }
}

bool Modal_popup::create_popup(const char* class_name, const char* window_name, HWND owner, int width, int height) {
  if (m_hwnd) return true;
  WNDCLASSA wc{};
  if (!::GetClassInfoA(::GetModuleHandleA(nullptr), class_name, &wc)) {
    wc.style = CS_DROPSHADOW;
    wc.lpfnWndProc = &AfxGuardedWndProc<&Modal_popup::window_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = class_name;
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  m_hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, class_name, window_name, WS_POPUP | WS_BORDER, 0, 0, width, height,
                             owner, nullptr, ::GetModuleHandleA(nullptr), this);
  return m_hwnd != nullptr;
}

void Modal_popup::close(bool chosen) {
  m_chosen = chosen;
  m_running = false;
}

void Modal_popup::repaint() const {
  if (m_hwnd) ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

bool Modal_popup::run_modal(POINT at) {
  m_chosen = false;
  if (!m_hwnd || m_running) return false;
  HWND owner = ::GetWindow(m_hwnd, GW_OWNER);
  if (::GetCapture()) ::ReleaseCapture();
  ::SetWindowPos(m_hwnd, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetFocus(m_hwnd);
  ::UpdateWindow(m_hwnd);
  m_running = true;
  MSG msg;
  while (m_running) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the program ends: so does the pop-up
      m_running = false;
      break;
    }
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                       msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                       msg.message == WM_NCRBUTTONDOWN;
    if (press && msg.hwnd != m_hwnd) {
      m_running = false;  // a press elsewhere closes the pop-up and goes nowhere
      break;
    }
    // keys go to the pop-up wherever the focus went
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) msg.hwnd = m_hwnd;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (!::IsWindow(m_hwnd) || (owner && !::IsWindow(owner))) m_running = false;
  }
  if (::IsWindow(m_hwnd)) ::ShowWindow(m_hwnd, SW_HIDE);
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_chosen;
}

LRESULT Modal_popup::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hwnd, &ps);
      RECT client{};
      ::GetClientRect(m_hwnd, &client);
      paint(dc, client);
      ::EndPaint(m_hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hwnd, &client);
      paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_CANCELMODE:
      close(false);
      return 0;
    default:
      return ::DefWindowProcA(m_hwnd, message, wParam, lParam);
  }
}

RECT calculate_popup_rect(SIZE size, const RECT& anchor, const RECT& screen) noexcept {
  RECT r{anchor.left, anchor.bottom, anchor.left + size.cx, anchor.bottom + size.cy};
  if (r.bottom > screen.bottom && anchor.top - screen.top > screen.bottom - anchor.bottom) {
    r.top = anchor.top - size.cy;
    r.bottom = anchor.top;
  }
  const auto shift_into = [](LONG& low, LONG& high, LONG min, LONG max) {
    if (high > max) {
      low -= high - max;
      high = max;
    }
    if (low < min) {
      high += min - low;
      low = min;
    }
  };
  shift_into(r.left, r.right, screen.left, screen.right);
  shift_into(r.top, r.bottom, screen.top, screen.bottom);
  return r;
}

namespace {

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void frame_rect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FrameRect(dc, &r, brush);
  ::DeleteObject(brush);
}


}  // namespace

// --- the pickers' faces ---

void paint_picker_background(HDC dc, const RECT& area) {
  // a light grey shading a little darker downwards
  const int height = std::max<LONG>(1, area.bottom - area.top);
  for (int y = area.top; y < area.bottom; y += 2) {
    const int shade = 247 - 14 * (y - area.top) / height;
    fill(dc, {area.left, y, area.right, std::min<LONG>(y + 2, area.bottom)}, RGB(shade, shade, shade));
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0xE2, 0xE2, 0xE2));
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  const int d = 2 * Calendar_layout::corner_radius + 1;
  ::RoundRect(dc, area.left, area.top, area.right - 2, area.bottom - 2, d, d);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

HFONT create_picker_font(HDC dc, int points, bool bold) {
  // the design's points, scaled with the layout; a negative value is a height in pixels
  const int height = points < 0 ? points : -::MulDiv(picker_scaled(points), ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  return ::CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
}

namespace {

constexpr COLORREF picker_ink = RGB(0, 0, 0);
constexpr COLORREF weekend_red = RGB(212, 0, 0);

Picker_point to_point(POINT p) { return {p.x, p.y}; }

// The fonts of one paint.
struct Face_fonts {
  explicit Face_fonts(HDC dc)
      : small(create_picker_font(dc, Calendar_layout::small_points, false)),
        normal(create_picker_font(dc, Calendar_layout::normal_points, false)),
        bold(create_picker_font(dc, Calendar_layout::bold_points, true)),
        large(create_picker_font(dc, Calendar_layout::large_points, false)),
        weekday(create_picker_font(dc, -Calendar_layout::scaled().weekday_font_height, false)) {}
  ~Face_fonts() {
    for (HFONT f : {small, normal, bold, large, weekday}) ::DeleteObject(f);
  }
  Face_fonts(const Face_fonts&) = delete;
  Face_fonts& operator=(const Face_fonts&) = delete;
  HFONT small, normal, bold, large, weekday;
};

// Text with its reference point at (x, y) in the alignment given.
void text_at(HDC dc, HFONT font, int x, int y, const std::string& text, COLORREF ink, UINT align = TA_LEFT | TA_TOP) {
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, ink);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, align);
  ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::SelectObject(dc, old);
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

std::string time_text(const vq_date& date) {
  const int minutes = date.GetHour() * 60 + date.GetMinute();
  const int m = minutes % 60;
  return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

void polygon(HDC dc, const Picker_point* points, int count) {
  POINT p[8];
  for (int i = 0; i < count; ++i) p[i] = {points[i].x, points[i].y};
  ::Polygon(dc, p, count);
}

}  // namespace

// --- the clock face ---

Clock_ctrl::Clock_ctrl(Calendar_ctrl& owner) : m_owner(owner), m_bNight(clock_night(owner.GetDate().GetHour())) {}

void Clock_ctrl::PaintFace(HDC dc, const RECT& area) const {
  const Clock_layout& l = Clock_layout::scaled();
  const Face_fonts fonts(dc);
  paint_picker_background(dc, area);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(96, 96, 96));
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  text_at(dc, fonts.small, l.close_box.left + 1, l.close_box.top + 1, "[X]", picker_ink);
  text_at(dc, fonts.large, l.half_label.left + 1, l.half_label.top + 1, m_bNight ? "00" : "12", picker_ink);
  for (std::size_t k = 0; k < 12; ++k) {
    polygon(dc, l.outer[k].data(), 8);
    polygon(dc, l.inner[k].data(), 8);
  }
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::SelectObject(dc, ::GetStockObject(GRAY_BRUSH));
  const vq_date date = m_owner.GetDate();
  polygon(dc, l.minute_hand_at(date.GetMinute()).data(), 4);
  polygon(dc, l.hour_hand_at(date.GetHour(), date.GetMinute()).data(), 4);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
  if (m_owner.GetClockPlacement() == Calendar_ctrl::clock_inside) {
    text_at(dc, fonts.bold, l.time_text.left + 1, l.time_text.top + 1, time_text(date), picker_ink);
    text_at(dc, fonts.bold, l.date_text.left + 1, l.date_text.top + 1,
            date.GetFormattedDate(vq_date::GetFormatString(9)).str(), picker_ink);
  }
}

void Clock_ctrl::OnClick(POINT point) {
  const Clock_layout& l = Clock_layout::scaled();
  const Picker_point p = to_point(point);
  if (m_owner.GetClockPlacement() == Calendar_ctrl::clock_inside && l.date_text.contains(p)) {
    m_owner.ToggleClock();
    return;
  }
  if (l.half_label.contains(p)) {
    const int hour = clock_switch_half(m_owner.GetDate().GetHour(), m_bNight);
    m_bNight = !m_bNight;
    m_owner.SetHour(hour);
    return;
  }
  if (l.time_text.contains(p)) {
    m_owner.EndWithResult(0);
    return;
  }
  const int hour = l.hour_at(p, m_bNight);
  if (hour >= 0) m_owner.SetHour(hour);
  const int minute = l.minute_at(p);
  if (minute >= 0) m_owner.SetMinute(minute);
}

// --- the date picker ---

Calendar_ctrl::~Calendar_ctrl() = default;

bool Calendar_ctrl::Create(HWND parent, int date_kind, int clock_placement) {
  SetDateKind(date_kind);
  SetClockPlacement(clock_placement);
  if (!create_popup(class_name, "calendar_ctrl", parent, GetWidth(), GetHeight())) return false;
  const int d = 2 * Calendar_layout::corner_radius + 1;
  ::SetWindowRgn(hwnd(), ::CreateRoundRectRgn(0, 0, GetWidth() + 1, GetHeight() + 1, d, d), FALSE);
  return true;
}

void Calendar_ctrl::SetDateKind(int kind) {
  m_nDateKind = kind;
  if (m_nClockPlacement == clock_inside && kind == time_only) {
    ensure_clock();
    m_bClockShown = true;
  }
}

void Calendar_ctrl::SetClockPlacement(int placement) {
  m_nClockPlacement = placement;
  if (placement == clock_inside && m_nDateKind == time_only) {
    ensure_clock();
    m_bClockShown = true;
  }
}

Clock_ctrl& Calendar_ctrl::ensure_clock() {
  if (!m_pClock) m_pClock = std::make_unique<Clock_ctrl>(*this);
  return *m_pClock;
}

void Calendar_ctrl::changed() { repaint(); }

void Calendar_ctrl::ShowAt(POINT position, vq_date& date, int anchor_height) {
  if (!hwnd()) return;
  if (date.IsNull()) date = vq_date::Now();
  m_date = date;
  m_nResult = 1;
  if (m_pClock) m_pClock->FollowHour(m_date.GetHour());
  // kept to the thread's main window, else to the desktop
  CWnd* main = AfxGetMainWnd();
  RECT reference{};
  ::GetWindowRect(main && main->m_hWnd ? main->m_hWnd : ::GetDesktopWindow(), &reference);
  const Picker_point at =
      date_picker_position({position.x, position.y}, anchor_height, GetWidth(), GetHeight(),
                           {reference.left, reference.top, reference.right, reference.bottom});
  ::InvalidateRect(hwnd(), nullptr, FALSE);
  run_modal({at.x, at.y});
  if (m_nClockPlacement == clock_inside && m_nDateKind != time_only) m_bClockShown = false;
}

void Calendar_ctrl::EndWithResult(int code) {
  m_nResult = code;
  close(code == 0);
}

void Calendar_ctrl::SetHour(int hour) {
  const vq_date set(m_date.GetYear(), m_date.GetMonth(), m_date.GetDay(), hour, m_date.GetMinute());
  if (!set.IsNull()) m_date = set;
  changed();
}

void Calendar_ctrl::SetMinute(int minute) {
  const vq_date set(m_date.GetYear(), m_date.GetMonth(), m_date.GetDay(), m_date.GetHour(), minute);
  if (!set.IsNull()) m_date = set;
  changed();
}

void Calendar_ctrl::ToggleClock() {
  Clock_ctrl& clock = ensure_clock();
  if (m_nClockPlacement == clock_inside) clock.FollowHour(m_date.GetHour());
  m_bClockShown = !m_bClockShown;
  changed();
}

void Calendar_ctrl::OnClick(POINT point) {
  const Calendar_layout& l = Calendar_layout::scaled();
  const Picker_point p = to_point(point);
  if (l.close_box.contains(p)) EndWithResult(1);
  if (m_bClockShown && m_nClockPlacement == clock_inside) {
    ensure_clock().OnClick(point);
    return;
  }
  if (l.today.contains(p)) {
    const vq_date today = today_keeping_time(m_date, vq_date::Now());
    if (!today.IsNull()) m_date = today;
    changed();
  }
  // "CANCEL" leaves the date the owner gave: the pop-up is cancelled
  if (l.cancel.contains(p)) EndWithResult(1);
  if (l.time_button.contains(p)) ToggleClock();
  if (l.years_area().contains(p)) {
    const int cell = l.year_cell_at(p);
    if (cell >= 0 && set_date_year(m_date, year_of_cell(m_date.GetYear(), cell))) changed();
  }
  if (l.months_area().contains(p)) {
    const int cell = l.month_cell_at(p);
    if (cell >= 0 && set_date_month(m_date, cell + 1)) changed();
  }
  if (l.days_area().contains(p)) {
    const int day = l.day_at(m_date.GetYear(), m_date.GetMonth(), p);
    if (day > 0 && set_date_day(m_date, day)) changed();
  }
}

void Calendar_ctrl::OnLButtonUp(POINT point) {
  if (m_bClockShown || !is_running()) return;
  const int day = Calendar_layout::scaled().day_at(m_date.GetYear(), m_date.GetMonth(), to_point(point));
  if (day > 0 && day == m_date.GetDay()) EndWithResult(0);
}

void Calendar_ctrl::OnKeyDown(UINT key) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool ctrl_or_alt = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
  if (ctrl_or_alt) return;
  if (key == VK_RETURN) {
    EndWithResult(0);
    return;
  }
  if (key == VK_ESCAPE) {
    EndWithResult(1);
    return;
  }
  if (m_bClockShown) return;
  Calendar_key which = Calendar_key::other;
  switch (key) {
    case VK_LEFT:
      which = Calendar_key::left;
      break;
    case VK_RIGHT:
      which = Calendar_key::right;
      break;
    case VK_UP:
      which = Calendar_key::up;
      break;
    case VK_DOWN:
      which = Calendar_key::down;
      break;
    case VK_PRIOR:
      which = Calendar_key::page_up;
      break;
    case VK_NEXT:
      which = Calendar_key::page_down;
      break;
    case VK_HOME:
      which = Calendar_key::home;
      break;
    default:
      break;
  }
  if (calendar_key_move(m_date, which, shift, false, vq_date::Now())) changed();
}

void Calendar_ctrl::OnMouseWheel(int delta) {
  const int step = delta > 0 ? -1 : 1;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (m_bClockShown) {
    const int hour = m_date.GetHour();
    clock_wheel(m_date, step, shift);
    if (m_pClock && (!shift || m_date.GetHour() != hour)) m_pClock->FollowHour(m_date.GetHour());
  } else {
    calendar_wheel(m_date, step, shift);
  }
  changed();
}

LRESULT Calendar_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnClick(p);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(p);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 1;
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Calendar_ctrl::paint(HDC dc, const RECT& client) {
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, client.right + 2, client.bottom + 2) : nullptr;
  if (memory && bitmap) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    if (m_bClockShown && m_pClock)
      m_pClock->PaintFace(memory, client);
    else
      paint_face(memory, client);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
  }
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
}

void Calendar_ctrl::paint_face(HDC dc, const RECT& area) const {
  const Calendar_layout& l = Calendar_layout::scaled();
  const Face_fonts fonts(dc);
  paint_picker_background(dc, area);
  // buttons and the time
  text_at(dc, fonts.small, l.close_box.left + 1, l.close_box.top + 1, "[X]", picker_ink);
  text_at(dc, fonts.small, l.today.left + 1, l.today.top + 1, today_text, picker_ink);
  text_at(dc, fonts.small, l.cancel.left + 1, l.cancel.top + 1, cancel_text, picker_ink);
  text_at(dc, fonts.bold, l.time_button.right - 1, l.time_button.top + 1, time_text(m_date), picker_ink,
          TA_RIGHT | TA_TOP);
  // years
  text_at(dc, fonts.large, l.current_year.left + 1, l.current_year.top + 1, std::to_string(m_date.GetYear()),
          picker_ink);
  for (int i = 0; i < 12; ++i) {
    const Picker_rect& r = l.years[static_cast<std::size_t>(i)];
    text_at(dc, fonts.small, r.left + 1, r.top + 1, std::to_string(year_of_cell(m_date.GetYear(), i)), picker_ink);
  }
  // months
  HPEN pen = ::CreatePen(PS_SOLID, 1, picker_ink);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  for (int x : l.month_lines_x) line(dc, x, l.month_lines_top, x, l.month_lines_bottom);
  for (int m = 0; m < 12; ++m) {
    const Picker_rect& r = l.months[static_cast<std::size_t>(m)];
    const bool current = m + 1 == m_date.GetMonth();
    text_at(dc, current ? fonts.bold : fonts.normal, current ? r.right + 1 : r.right - 1,
            current ? r.bottom + 1 : r.bottom - 1, std::to_string(m + 1), picker_ink, TA_BOTTOM | TA_RIGHT);
  }
  // days
  for (int i = 0; i < 7; ++i) {
    const Picker_rect& r = l.weekdays[static_cast<std::size_t>(i)];
    text_at(dc, fonts.weekday, r.left + 1, r.top + 1, vq_date::GetAbbrevDayName((i + 1) % 7).str().substr(0, 2),
            i >= 5 ? weekend_red : picker_ink);
  }
  for (int y : l.day_lines_y) line(dc, l.day_lines_left, y, l.day_lines_right, y);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
  const int last = vq_date::DaysInMonth(m_date.GetYear(), m_date.GetMonth());
  for (int d = 1; d <= last; ++d) {
    const Picker_rect r = l.day_rect(m_date.GetYear(), m_date.GetMonth(), d);
    const bool weekend = day_grid_cell(m_date.GetYear(), m_date.GetMonth(), d).column >= 5;
    const bool own = d == m_date.GetDay();
    text_at(dc, own ? fonts.bold : fonts.normal, own ? r.right + 3 : r.right - 1, own ? r.bottom + 2 : r.bottom - 1,
            std::to_string(d), weekend ? weekend_red : picker_ink, TA_BOTTOM | TA_RIGHT);
  }
}

// --- the colour picker ---

const COLORREF Color_ctrl::palette[columns * rows] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

bool Color_ctrl::create(HWND owner) { return create_popup(class_name, "color_ctrl", owner, width(), height()); }

RECT Color_ctrl::swatch_rect(int index) noexcept {
  const int x = margin + (index % columns) * swatch, y = margin + (index / columns) * swatch;
  return {x, y, x + swatch, y + swatch};
}

void Color_ctrl::load_swatches() {
  m_swatches.clear();
  const Custom_color_definition_set& custom = custom_color_set();
  if (custom.get_user_mode() == 0) {
    m_swatches.assign(std::begin(palette), std::end(palette));
    return;
  }
  for (const Custom_color_definition& d : custom.definitions()) {
    if (m_swatches.size() == static_cast<std::size_t>(columns * rows)) break;
    m_swatches.push_back(static_cast<COLORREF>(d.color));
  }
}

void Color_ctrl::show(POINT at, COLORREF colour) {
  if (!hwnd()) return;
  load_swatches();
  m_colour = colour;
  m_index = 0;
  for (std::size_t i = 0; i < m_swatches.size(); ++i)
    if (m_swatches[i] == colour) m_index = static_cast<int>(i);
  run_modal(at);
}

LRESULT Color_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(m_swatches.size());
  switch (message) {
    case WM_KEYDOWN: {
      int to = m_index;
      switch (wParam) {
        case VK_LEFT:
          to = m_index - 1;
          break;
        case VK_RIGHT:
          to = m_index + 1;
          break;
        case VK_UP:
          to = m_index - columns;
          break;
        case VK_DOWN:
          to = m_index + columns;
          break;
        case VK_RETURN:
          if (m_index >= count) return 0;
          m_colour = m_swatches[static_cast<std::size_t>(m_index)];
          close(true);
          return 0;
        case VK_ESCAPE:
          close(false);
          return 0;
        default:
          return 0;
      }
      if (to >= 0 && to < count) {
        m_index = to;
        repaint();
      }
      return 0;
    }
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam) - margin, y = GET_Y_LPARAM(lParam) - margin;
      if (x < 0 || y < 0 || x >= columns * swatch || y >= rows * swatch) return 0;
      const int index = (y / swatch) * columns + x / swatch;
      if (index >= count) return 0;
      m_index = index;
      m_colour = m_swatches[static_cast<std::size_t>(index)];
      close(true);
      return 0;
    }
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Color_ctrl::paint(HDC dc, const RECT& client) {
  fill(dc, client, RGB(240, 240, 240));
  for (int i = 0; i < static_cast<int>(m_swatches.size()); ++i) {
    const RECT r = swatch_rect(i);
    fill(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, m_swatches[static_cast<std::size_t>(i)]);
    frame_rect(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, RGB(128, 128, 128));
    if (i == m_index) frame_rect(dc, r, RGB(0, 0, 0));
  }
}

Calendar_ctrl* owned_calendar_popup(std::unique_ptr<Calendar_ctrl>& slot, HWND owner) {
  if (!owner) return nullptr;
  if (!slot) {
    auto calendar = std::make_unique<Calendar_ctrl>();
    if (!calendar->Create(owner, Calendar_ctrl::date_only, Calendar_ctrl::clock_inside)) return nullptr;
    slot = std::move(calendar);
  }
  return slot.get();
}

Color_ctrl* owned_colour_popup(std::unique_ptr<Color_ctrl>& slot, HWND owner) {
  if (!owner) return nullptr;
  if (!slot) {
    auto colours = std::make_unique<Color_ctrl>();
    if (!colours->create(owner)) return nullptr;
    slot = std::move(colours);
  }
  return slot.get();
}
