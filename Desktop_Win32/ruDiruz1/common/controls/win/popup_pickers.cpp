/*
 * Runs the date, clock and colour pickers as pop-up windows with a message loop of their own.
 * Modal_popup creates the window and loops in run_modal until close() or a lost window clears
 * m_running; its window procedure hands messages to the virtual on_message. Calendar_ctrl and
 * Color_ctrl keep a working value that clicks and keys change, and repaint after a change. The
 * clock and palette panels have no window: they draw into their owner's DC and change its value
 * through it. The window must be created before ShowAt or show, which otherwise return at once.
 */
#include "common/controls/win/popup_pickers.h"

#include "platform/afx/afx_app.h"  // before windowsx.h, whose macros clash with it

#include <windowsx.h>

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "common/controls/colour_picker_rules.h"
#include "common/controls/custom_colours.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/afx/afx_guard.h"

// --- the modal pop-up ---

Modal_popup::~Modal_popup() {
  // By now the derived part of the object is gone. Clearing the user data first makes window_proc
  // give the messages of the destruction to DefWindowProcA instead of calling on_message.
  if (m_hwnd && ::IsWindow(m_hwnd)) {
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hwnd);
  }
}

LRESULT CALLBACK Modal_popup::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object comes with WM_NCCREATE as the last argument of CreateWindowExA. m_hwnd is set here
  // already because handlers use it before that call returns. Messages sent earlier, such as
  // WM_GETMINMAXINFO, find no object and get the default treatment.
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* created = static_cast<Modal_popup*>(cs->lpCreateParams);
    if (created) created->m_hwnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Modal_popup*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  try {
    const LRESULT answer = self->on_message(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      // destroyed with its owner: the object no longer has a window
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->m_hwnd = nullptr;
      // Stops the loop too, so run_modal does not wait on for a window that no longer exists.
      self->m_running = false;
    }
    return answer;
  } catch (...) {
    // nothing leaves a window procedure through user32
    self->close(false);
    return 0;
  }
}

bool Modal_popup::create_popup(const char* class_name, const char* window_name, HWND owner, int width, int height,
                               UINT class_style) {
  // A second call keeps the window there is; its size, owner and style arguments are then not
  // used.
  if (m_hwnd) return true;
  WNDCLASSA wc{};
  if (!::GetClassInfoA(::GetModuleHandleA(nullptr), class_name, &wc)) {
    wc.style = class_style;
    wc.lpfnWndProc = &AfxGuardedWndProc<&Modal_popup::window_proc>;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = class_name;
    // A class that exists already counts as success, since the window can be created from it all
    // the same.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  m_hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, class_name, window_name, WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0, 0, width, height,
                             owner, nullptr, ::GetModuleHandleA(nullptr), this);
  return m_hwnd != nullptr;
}

// Sets flags and leaves the window alone: run_modal hides it once the current message is done.
// Handlers may therefore go on using the window after calling this, and the last call decides the
// answer.
void Modal_popup::close(bool chosen) {
  m_chosen = chosen;
  m_running = false;
}

void Modal_popup::repaint() const {
  // No erase is asked for, as painting covers the whole client area.
  if (m_hwnd) ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

bool Modal_popup::run_modal(POINT at) {
  m_chosen = false;
  // A pop-up without a window, or one whose loop is running already, is not entered.
  if (!m_hwnd || m_running) return false;
  // Taken while the window surely exists; after the loop it may be destroyed and could no longer
  // name its owner.
  HWND owner = ::GetWindow(m_hwnd, GW_OWNER);
  // A capture held by another window would go on drawing the mouse messages to that window instead
  // of the pop-up.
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
    // Child windows count as inside, so a press in one of the colour picker's component boxes does
    // not close it. m_chosen is left as it is, which is false unless a handler has already chosen.
    if (press && msg.hwnd != m_hwnd && !::IsChild(m_hwnd, msg.hwnd)) {
      m_running = false;  // a press elsewhere closes the pop-up and goes nowhere
      break;
    }
    if (pre_translate(msg)) {
      // Handling the message may have destroyed the pop-up or its owner, so both are tested before
      // the loop waits for the next message.
      if (!::IsWindow(m_hwnd) || (owner && !::IsWindow(owner))) m_running = false;
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (!::IsWindow(m_hwnd) || (owner && !::IsWindow(owner))) m_running = false;
  }
  if (::IsWindow(m_hwnd)) ::ShowWindow(m_hwnd, SW_HIDE);
  // The focus goes to the owner, not to whichever window had it before the pop-up was shown.
  if (owner && ::IsWindow(owner)) ::SetFocus(owner);
  return m_chosen;
}

// Sends keys to the pop-up whichever window of the thread has the focus. It runs before
// TranslateMessage, so the WM_CHAR made from a key is addressed to the pop-up as well. False lets
// the message be dispatched; an override that returns true has dealt with it.
bool Modal_popup::pre_translate(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) msg.hwnd = m_hwnd;
  return false;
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
      // The DC comes in wParam, so the picture can be drawn into a DC of the sender without
      // BeginPaint.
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

// Places a pop-up under its anchor, or above it when it does not fit below and there is more room
// above. A pop-up 100 high, an anchor from 540 to 560 and a screen from 0 to 600: it would end at
// 660, and 540 above beats 40 below, so it goes from 440 to 540.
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
    // The low edge is put right last, so a pop-up larger than the screen shows its top left part
    // and runs over at the right or bottom.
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
  // Bands two rows high, the last one cut to the area. In an area 140 high the band 70 rows down
  // gets 247 - 14 * 70 / 140 = 240.
  for (int y = area.top; y < area.bottom; y += 2) {
    const int shade = 247 - 14 * (y - area.top) / height;
    fill(dc, {area.left, y, area.right, std::min<LONG>(y + 2, area.bottom)}, RGB(shade, shade, shade));
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0xE2, 0xE2, 0xE2));
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  // Calendar_ctrl::Create cuts its window region with the same diameter; the two have to change
  // together, or the outline no longer follows the corners.
  const int d = 2 * Calendar_layout::corner_radius + 1;
  ::RoundRect(dc, area.left, area.top, area.right - 2, area.bottom - 2, d, d);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

// A positive size goes through picker_scaled and the DC's resolution: if that gives 9 points, 96
// dpi makes MulDiv(9, 96, 72) = 12 and the height is -12, which CreateFontA takes as character
// height without the internal leading. The caller deletes the font.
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
  // A font must not be deleted while a DC has it selected; text_at puts the former font back after
  // each text, so these are free by now.
  ~Face_fonts() {
    for (HFONT f : {small, normal, bold, large, weekday}) ::DeleteObject(f);
  }
  Face_fonts(const Face_fonts&) = delete;
  Face_fonts& operator=(const Face_fonts&) = delete;
  HFONT small, normal, bold, large, weekday;
};

// Text with its reference point at (x, y) in the alignment given.
void text_at(HDC dc, HFONT font, int x, int y, const std::string& text, COLORREF ink, UINT align = TA_LEFT | TA_TOP) {
  // The former font and the top left alignment are put back afterwards; the text colour and the
  // transparent background mode stay set in the DC.
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, ink);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, align);
  ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::SelectObject(dc, old);
}

// As usual with LineTo, the pixel at the end point itself is not drawn.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

// Hours are written without a leading zero and minutes with one: 9 hours and 5 minutes make 545
// minutes and give 9:05.
std::string time_text(const vq_date& date) {
  const int minutes = date.GetHour() * 60 + date.GetMinute();
  const int m = minutes % 60;
  return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

void polygon(HDC dc, const Picker_point* points, int count) {
  // Holds at most eight points, as many as a segment of the clock's rings passes; count must not
  // be larger.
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
  // Both hands are drawn after the rings so that they lie on top, and from one reading of the
  // owner's date, so they agree with each other and with the time text.
  const vq_date date = m_owner.GetDate();
  polygon(dc, l.minute_hand_at(date.GetMinute()).data(), 4);
  polygon(dc, l.hour_hand_at(date.GetHour(), date.GetMinute()).data(), 4);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
  // Only a clock inside the calendar shows these captions; there a click on the date leads back to
  // the calendar.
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
    // Returns at once, so the same click cannot also change the hour or minute of the date.
    m_owner.ToggleClock();
    return;
  }
  if (l.half_label.contains(p)) {
    // The new hour is worked out from the half shown so far, so this has to come before m_bNight
    // is flipped.
    const int hour = clock_switch_half(m_owner.GetDate().GetHour(), m_bNight);
    m_bNight = !m_bNight;
    m_owner.SetHour(hour);
    return;
  }
  if (l.time_text.contains(p)) {
    m_owner.EndWithResult(0);
    return;
  }
  // Hour and minute are tested one after the other, and a negative answer means no hit. A point
  // that hits both sets both, the minute going into the date that SetHour has just changed.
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
  // One is added to the width and height because the region leaves out its right and bottom edges.
  const int d = 2 * Calendar_layout::corner_radius + 1;
  ::SetWindowRgn(hwnd(), ::CreateRoundRectRgn(0, 0, GetWidth() + 1, GetHeight() + 1, d, d), FALSE);
  return true;
}

void Calendar_ctrl::SetDateKind(int kind) {
  m_nDateKind = kind;
  // This setter and SetClockPlacement each test the value the other one stores, so a time-only
  // picker with the clock inside shows the clock whichever of the two is called last.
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
  // Made on first use. The clock keeps a reference to this object and reads its date in the
  // constructor to find the half of the day, so the unique_ptr here must not outlive the calendar.
  if (!m_pClock) m_pClock = std::make_unique<Clock_ctrl>(*this);
  return *m_pClock;
}

void Calendar_ctrl::changed() { repaint(); }

void Calendar_ctrl::ShowAt(POINT position, vq_date& date, int anchor_height) {
  if (!hwnd()) return;
  // A null date becomes the present moment in the caller's variable as well, even when the picker
  // is then cancelled.
  if (date.IsNull()) date = vq_date::Now();
  m_date = date;
  // 1 stands for cancelled until EndWithResult(0) is called, so a press outside the pop-up or
  // WM_CANCELMODE, neither of which sets a result, counts as a cancel.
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
  // A clock opened from the calendar is put away, so the next showing starts with the calendar. A
  // time-only picker keeps its clock.
  if (m_nClockPlacement == clock_inside && m_nDateKind != time_only) m_bClockShown = false;
}

// Code 0 takes the date, any other code cancels. The loop ends after the message in hand, not
// within this call.
void Calendar_ctrl::EndWithResult(int code) {
  m_nResult = code;
  close(code == 0);
}

void Calendar_ctrl::SetHour(int hour) {
  // The date is rebuilt from its parts; if they give a null date, the old one stays. The repaint
  // follows in both cases.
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
  // The hour may have changed since the clock was last shown, so the half of the day is set from
  // it again.
  if (m_nClockPlacement == clock_inside) clock.FollowHour(m_date.GetHour());
  m_bClockShown = !m_bClockShown;
  changed();
}

void Calendar_ctrl::OnClick(POINT point) {
  const Calendar_layout& l = Calendar_layout::scaled();
  const Picker_point p = to_point(point);
  // There is no return here: ending only sets flags, and the tests below still run. Being tested
  // before the clock, the close box works on the clock's face too.
  if (l.close_box.contains(p)) EndWithResult(1);
  if (m_bClockShown && m_nClockPlacement == clock_inside) {
    // While the clock is shown it gets the click alone; the areas of the calendar hidden behind it
    // must not react.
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
    // A negative cell is a gap between the years. The cell's year counts from the year of m_date,
    // through the same year_of_cell that paint_face uses for the labels, so the click matches what
    // is shown.
    const int cell = l.year_cell_at(p);
    if (cell >= 0 && set_date_year(m_date, year_of_cell(m_date.GetYear(), cell))) changed();
  }
  if (l.months_area().contains(p)) {
    const int cell = l.month_cell_at(p);
    // Cells count from 0 and months from 1, so cell 0 sets month 1. A refused month returns false
    // and nothing is repainted.
    if (cell >= 0 && set_date_month(m_date, cell + 1)) changed();
  }
  if (l.days_area().contains(p)) {
    const int day = l.day_at(m_date.GetYear(), m_date.GetMonth(), p);
    // The press selects the day and leaves the pop-up open; OnLButtonUp takes it.
    if (day > 0 && set_date_day(m_date, day)) changed();
  }
}

// Completes a click on a day. A press on the 5th selects it, and a release on the 5th ends with 0;
// a release on the 6th does nothing, and the 5th stays selected. With the clock shown nothing
// happens, so the release after a press on the time button is not taken for a day. A press that
// has already closed the pop-up is left alone too.
void Calendar_ctrl::OnLButtonUp(POINT point) {
  if (m_bClockShown || !is_running()) return;
  const int day = Calendar_layout::scaled().day_at(m_date.GetYear(), m_date.GetMonth(), to_point(point));
  if (day > 0 && day == m_date.GetDay()) EndWithResult(0);
}

void Calendar_ctrl::OnKeyDown(UINT key) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool ctrl_or_alt = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
  // Keys with Ctrl or Alt held do nothing here, Enter and Esc included.
  if (ctrl_or_alt) return;
  if (key == VK_RETURN) {
    EndWithResult(0);
    return;
  }
  if (key == VK_ESCAPE) {
    EndWithResult(1);
    return;
  }
  // Enter and Esc were handled above and work on both faces; the keys that move the date are for
  // the calendar alone.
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
  // A positive delta, the wheel turned away from the user, steps back by one, whatever the size of
  // the delta.
  const int step = delta > 0 ? -1 : 1;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (m_bClockShown) {
    const int hour = m_date.GetHour();
    clock_wheel(m_date, step, shift);
    // With Shift held, the half shown follows only if the wheel has changed the hour.
    if (m_pClock && (!shift || m_date.GetHour() != hour)) m_pClock->FollowHour(m_date.GetHour());
  } else {
    calendar_wheel(m_date, step, shift);
  }
  changed();
}

LRESULT Calendar_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  // Good for the button messages alone, which carry client coordinates; for the others lParam
  // means something else and p is not used.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    // A quick second press arrives as a double click and has to count as a press, or it would be
    // lost.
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

// Draws the face off screen and copies it in one go, so no half-drawn state is seen. If the DC or
// bitmap cannot be had, nothing is drawn.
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
  // The bitmap was taken out of the memory DC above, since one that is still selected cannot be
  // deleted.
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
    // The text hangs from its bottom right corner. The current month is bold and set 2 pixels
    // further right and down than the others: for a cell ending at 40 it ends at 41 instead of 39.
    text_at(dc, current ? fonts.bold : fonts.normal, current ? r.right + 1 : r.right - 1,
            current ? r.bottom + 1 : r.bottom - 1, std::to_string(m + 1), picker_ink, TA_BOTTOM | TA_RIGHT);
  }
  // days
  for (int i = 0; i < 7; ++i) {
    const Picker_rect& r = l.weekdays[static_cast<std::size_t>(i)];
    // (i + 1) % 7 asks for the names 1 to 6 and then 0, so the last two columns, the red ones,
    // hold the names 6 and 0. The days below use the same limit of column 5 for their red.
    text_at(dc, fonts.weekday, r.left + 1, r.top + 1,
            weekday_header_text(vq_date::GetAbbrevDayName((i + 1) % 7).str(), m_bCodePage936),
            i >= 5 ? weekend_red : picker_ink);
  }
  for (int y : l.day_lines_y) line(dc, l.day_lines_left, y, l.day_lines_right, y);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
  const int last = vq_date::DaysInMonth(m_date.GetYear(), m_date.GetMonth());
  // The number of days is taken for the month shown, so day_rect is asked for days that exist in
  // it.
  for (int d = 1; d <= last; ++d) {
    const Picker_rect r = l.day_rect(m_date.GetYear(), m_date.GetMonth(), d);
    const bool weekend = day_grid_cell(m_date.GetYear(), m_date.GetMonth(), d).column >= 5;
    const bool own = d == m_date.GetDay();
    // As with the months, the chosen day is bold and shifted, here by 4 pixels to the right and 3
    // down.
    text_at(dc, own ? fonts.bold : fonts.normal, own ? r.right + 3 : r.right - 1, own ? r.bottom + 2 : r.bottom - 1,
            std::to_string(d), weekend ? weekend_red : picker_ink, TA_BOTTOM | TA_RIGHT);
  }
}

// --- the colour picker ---

namespace {

namespace cp = colour_picker;

RECT to_rect(const cp::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

HFONT create_caption_font(HDC dc) {
  // The height is made negative here, so create_picker_font takes it as pixels and does not apply
  // picker_scaled to it.
  return create_picker_font(dc, -::MulDiv(cp::caption_points, ::GetDeviceCaps(dc, LOGPIXELSY), 72), false);
}

// A 32-bit top-down DIB of w x h whose pixels the caller fills.
HBITMAP create_pixels(HDC dc, int w, int h, std::uint32_t*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // The negative height makes the first row of bits the top one.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* raw = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  // The bits belong to the bitmap and are gone once the caller deletes it. After a failure both
  // are null, which the callers test before writing.
  bits = static_cast<std::uint32_t*>(raw);
  return bitmap;
}

// COLORREF to a DIB pixel (blue lowest).
std::uint32_t dib_pixel(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

void paint_colour_box(HDC dc, const RECT& r, COLORREF c) {
  // A transparent colour has nothing to fill with, so an outline stands for it.
  if (cp::is_transparent(c))
    frame_rect(dc, r, RGB(0, 0, 0));
  else
    fill(dc, r, c);
}

void paint_component_labels(HDC dc, HFONT font) {
  for (std::size_t i = 0; i < cp::component_boxes.size(); ++i)
    text_at(dc, font, cp::component_boxes[i].left - 16, cp::component_boxes[i].top + 2, cp::component_labels[i],
            picker_ink);
}

}  // namespace

// The hue/saturation field and luminance strip that replace the swatches
// while "MORE (RGB)" is on; it paints into the picker and takes its clicks.
class Color_palette_ctrl {
public:
  explicit Color_palette_ctrl(Color_ctrl& owner) : m_owner(owner) {}
  ~Color_palette_ctrl() {
    if (m_field) ::DeleteObject(m_field);
  }
  Color_palette_ctrl(const Color_palette_ctrl&) = delete;
  Color_palette_ctrl& operator=(const Color_palette_ctrl&) = delete;

  // Takes presses while the palette is open, and moves with the left button held. For moves the
  // caller passes only points in the field or the strip, so a drag cannot set off the two buttons.
  void PickAt(POINT p) {
    if (cp::more_button.contains(p.x, p.y)) {
      m_owner.TogglePalette();
    } else if (cp::confirm_button.contains(p.x, p.y)) {
      m_owner.Confirm();
    } else if (cp::field.contains(p.x, p.y)) {
      m_owner.SetColour(cp::field_colour_at(p.x, p.y));
    } else if (cp::luminance_strip.contains(p.x, p.y)) {
      m_owner.SetColour(cp::strip_colour_at(m_owner.colour(), p.x));
    }
  }

  void PaintPanel(HDC dc, const RECT& client, HFONT font) {
    text_at(dc, font, cp::more_button.left + 1, cp::more_button.top + 1, cp::less_text, picker_ink);
    text_at(dc, font, cp::confirm_button.left + 1, cp::confirm_button.top + 1, cp::confirm_text, picker_ink);
    constexpr int side = cp::hsl_max + 1;
    // Column i has hue i and row r has saturation hsl_max - r, so the full saturation is at the
    // top; the luminance stays at half. None of it depends on the chosen colour, so the field is
    // built once and kept.
    if (!m_field) {
      std::uint32_t* bits = nullptr;
      m_field = create_pixels(dc, side, side, bits);
      if (m_field && bits)
        for (int r = 0; r < side; ++r)
          for (int i = 0; i < side; ++i)
            bits[r * side + i] = dib_pixel(cp::hsl_to_rgb({i, cp::hsl_max - r, cp::hsl_max / 2}));
    }
    if (m_field) {
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, m_field);
      ::BitBlt(dc, cp::field.left, cp::field.top, side, side, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
    const COLORREF colour = m_owner.colour();
    cp::Hsl hsl = cp::rgb_to_hsl(colour);
    {
      // the strip: the colour's hue and saturation at every luminance
      constexpr int w = cp::luminance_strip.right - cp::luminance_strip.left;
      // One row of w pixels, with luminance i in column i, is stretched to the strip's height. It
      // depends on the chosen hue and saturation and is therefore made anew at each paint.
      std::uint32_t* bits = nullptr;
      HBITMAP strip = create_pixels(dc, w, 1, bits);
      if (strip && bits) {
        for (int i = 0; i < w; ++i) bits[i] = dib_pixel(cp::hsl_to_rgb({hsl.hue, hsl.saturation, i}));
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, strip);
        ::StretchBlt(dc, cp::luminance_strip.left, cp::luminance_strip.top, w,
                     cp::luminance_strip.bottom - cp::luminance_strip.top, memory, 0, 0, w, 1, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
      }
      if (strip) ::DeleteObject(strip);
    }
    paint_colour_box(dc, to_rect(cp::preview), colour);
    // the markers: a triangle under the strip, a cross hair in the field
    const cp::Marker_points m = cp::marker_points(colour);
    HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    // With the apex at (100, 50) the base runs from (95, 65) to (105, 65), so the triangle points
    // up at the strip.
    const Picker_point triangle[3] = {{m.apex_x, m.apex_y}, {m.apex_x - 5, m.apex_y + 15}, {m.apex_x + 5, m.apex_y + 15}};
    polygon(dc, triangle, 3);
    ::SelectObject(dc, old_brush);
    ::SelectObject(dc, old_pen);
    constexpr int gap = 3, arm = 9;
    // Four bars one pixel thick leave the centre free. For cross_x 50 the left bar covers 38 to 46
    // and the right one 54 to 62, with 3 free pixels on each side; the + 1 makes up for the right
    // edge that FillRect leaves out.
    const RECT arms[4] = {{m.cross_x - gap - arm, m.cross_y, m.cross_x - gap, m.cross_y + 1},
                          {m.cross_x + gap + 1, m.cross_y, m.cross_x + gap + 1 + arm, m.cross_y + 1},
                          {m.cross_x, m.cross_y - gap - arm, m.cross_x + 1, m.cross_y - gap},
                          {m.cross_x, m.cross_y + gap + 1, m.cross_x + 1, m.cross_y + gap + 1 + arm}};
    for (const RECT& r : arms) fill(dc, r, RGB(0, 0, 0));
    (void)client;
  }

private:
  Color_ctrl& m_owner;
  HBITMAP m_field = nullptr;  // the field, built on first paint
};

// The colours keep the order of standard_swatches, so one index serves for the colour and for its
// name. That table needs at least columns * rows entries.
const std::array<COLORREF, Color_ctrl::columns * Color_ctrl::rows> Color_ctrl::palette = [] {
  std::array<COLORREF, columns * rows> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = cp::standard_swatches[i].colour;
  return out;
}();

namespace {

// The colour tools' failures stay in the picker: it shows what the set holds.
template <class Run>
void run_tools_quietly(Run run) {
  // Only basic_exeption stops here. Another exception thrown in a message handler goes on to
  // window_proc, which closes the pop-up.
  try {
    run();
  } catch (const basic_exeption&) {
  }
}

}  // namespace

Color_ctrl::Color_ctrl() {
  // The custom colours are loaded once per picker; load_swatches then reads the shared set at each
  // showing.
  run_tools_quietly([] { (void)load_custom_colours(thread_interpreter()); });
}
Color_ctrl::~Color_ctrl() = default;

int Color_ctrl::width() noexcept { return cp::width; }
int Color_ctrl::height() noexcept { return cp::height; }

namespace {
Component_box_maker g_box_maker = nullptr;
}  // namespace

bool Color_ctrl::create(HWND owner) {
  if (!create_popup(class_name, "color_ctrl", owner, width(), height(), CS_DROPSHADOW | CS_DBLCLKS)) return false;
  const int d = 2 * cp::corner_radius + 1;
  // Once SetWindowRgn succeeds the region belongs to the window; it is deleted here only after a
  // failure.
  if (HRGN region = ::CreateRoundRectRgn(0, 0, width() + 1, height() + 1, d, d))
    if (!::SetWindowRgn(hwnd(), region, FALSE)) ::DeleteObject(region);
  // the swatches' names: one tracked hint placed by the picker
  m_tip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                            0, hwnd(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (m_tip) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    // A tracked tip appears only when told to, at the screen position it is given. The window and
    // uId 1 name the tool, so show_hint and close_hint have to use the same pair.
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = hwnd();
    info.uId = 1;
    info.lpszText = const_cast<char*>("");
    ::SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  // The maker has to be set before this call. Without one the boxes stay null, and the code that
  // uses a box tests for that.
  if (g_box_maker)
    for (std::size_t i = 0; i < m_boxes.size(); ++i) m_boxes[i] = g_box_maker(hwnd(), to_rect(cp::component_boxes[i]));
  return true;
}

void Color_ctrl::SetComponentBoxMaker(Component_box_maker maker) noexcept { g_box_maker = maker; }

namespace {
constexpr UINT_PTR hint_timer = 1;
constexpr UINT hint_delay_ms = 200;
}  // namespace

std::string Color_ctrl::hint_text() const {
  // The index is checked again because load_swatches may have put a shorter list in place since
  // the hint was chosen.
  if (!m_hint_shown || m_hint_index < 0 || m_hint_index >= static_cast<int>(m_names.size())) return {};
  return m_names[static_cast<std::size_t>(m_hint_index)];
}

void Color_ctrl::follow_hint(POINT p) {
  // the hit rules without the count: a user-mode place beyond the colours leaves the hint as it is
  const int index = m_palette_open ? -1 : cp::swatch_at({m_columns, m_cell}, p.x, p.y);
  // A place in the grid with no colour behind it: the hint already there is neither moved nor
  // closed.
  if (index >= static_cast<int>(m_names.size())) return;
  if (index < 0) {
    close_hint();
    return;
  }
  // Moving about within one swatch neither restarts the delay nor hides the tip. On another swatch
  // the old hint is closed and the delay starts over.
  if (index == m_hint_index) return;
  close_hint();
  m_hint_index = index;
  ::SetTimer(hwnd(), hint_timer, hint_delay_ms, nullptr);
}

// Called when the delay has run out. A timer set with SetTimer repeats, so it is killed first. The
// text and place are set before the tip is activated, so it does not appear with those of the
// former swatch.
void Color_ctrl::show_hint() {
  ::KillTimer(hwnd(), hint_timer);
  if (!m_tip || m_hint_index < 0 || m_hint_index >= static_cast<int>(m_names.size())) return;
  std::string text = m_names[static_cast<std::size_t>(m_hint_index)];
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd();
  info.uId = 1;
  info.lpszText = text.data();
  ::SendMessageA(m_tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
  const RECT r = grid_swatch_rect(m_hint_index);
  POINT at{r.left, r.top};
  ::ClientToScreen(hwnd(), &at);
  ::SendMessageA(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageA(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  m_hint_shown = true;
}

void Color_ctrl::close_hint() {
  // After the loop the window may have been destroyed with its owner, and then there is no timer
  // of it to stop.
  if (hwnd()) ::KillTimer(hwnd(), hint_timer);
  if (m_tip && m_hint_shown) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd();
    info.uId = 1;
    ::SendMessageA(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
  }
  m_hint_index = -1;
  m_hint_shown = false;
}

// The place in the default grid, whatever is loaded; grid_swatch_rect uses the columns and cell
// size that load_swatches has set.
RECT Color_ctrl::swatch_rect(int index) noexcept { return to_rect(cp::swatch_rect(cp::Swatch_grid{}, index)); }

RECT Color_ctrl::grid_swatch_rect(int index) const noexcept {
  return to_rect(cp::swatch_rect({m_columns, m_cell}, index));
}

std::string Color_ctrl::box_text(int box) const {
  if (box < 0 || box > 2 || !m_boxes[static_cast<std::size_t>(box)]) return {};
  return m_boxes[static_cast<std::size_t>(box)]->text();
}

HWND Color_ctrl::box_window(int box) const {
  if (box < 0 || box > 2 || !m_boxes[static_cast<std::size_t>(box)]) return nullptr;
  return m_boxes[static_cast<std::size_t>(box)]->window();
}

// Fills m_swatches and m_names in step, so one index fits both, and sets the grid that drawing and
// hit tests use. Without user mode the standard colours are taken and the custom definitions are
// left out.
void Color_ctrl::load_swatches() {
  m_swatches.clear();
  m_names.clear();
  const Custom_color_definition_set& custom = custom_color_set();
  const bool user_mode = custom.get_user_mode() != 0;
  const std::vector<Custom_color_definition> definitions = custom.definitions();
  const cp::Swatch_grid grid = cp::swatch_grid(user_mode, definitions.size());
  m_columns = grid.columns;
  m_cell = grid.cell;
  if (!user_mode) {
    m_swatches.assign(palette.begin(), palette.end());
    for (const cp::Swatch& w : cp::standard_swatches) m_names.emplace_back(w.name);
    return;
  }
  for (const Custom_color_definition& d : definitions) {
    // The user's grid is square, so a grid of 5 columns takes 25 definitions and the rest are left
    // out.
    if (m_swatches.size() == static_cast<std::size_t>(m_columns * m_columns)) break;
    m_swatches.push_back(static_cast<COLORREF>(d.color));
    m_names.push_back(d.name);
  }
}

void Color_ctrl::show(POINT at, COLORREF colour) {
  if (!hwnd()) return;
  load_swatches();
  m_colour = colour;
  // Without a match the mark stands on the first swatch; with several swatches of the same colour
  // the last one wins. A user list may be empty, so code that reads through m_index compares it
  // with the size first.
  m_index = 0;
  for (std::size_t i = 0; i < m_swatches.size(); ++i)
    if (m_swatches[i] == colour) m_index = static_cast<int>(i);
  m_palette_open = false;
  m_current = -1;
  show_components();
  run_modal(at);
  // The delay may still be running, or the tip still showing, when the loop ends.
  close_hint();
}

void Color_ctrl::show_components() {
  for (int i = 0; i < 3; ++i)
    if (m_boxes[static_cast<std::size_t>(i)])
      m_boxes[static_cast<std::size_t>(i)]->set_text(std::to_string(cp::component_of(m_colour, i)));
}

// Has to come before commit_current, which reads the box's text and not that of an editor still
// open.
void Color_ctrl::end_current_edit() {
  if (m_current >= 0 && m_boxes[static_cast<std::size_t>(m_current)])
    m_boxes[static_cast<std::size_t>(m_current)]->end_edit();
}

void Color_ctrl::commit_current() {
  if (m_current < 0 || !m_boxes[static_cast<std::size_t>(m_current)]) return;
  Colour_component_box& box = *m_boxes[static_cast<std::size_t>(m_current)];
  const cp::Component_value v = cp::component_value(box.text());
  // When v.reset is set, the box is rewritten with the value that goes into the colour, so the two
  // agree.
  if (v.reset) box.set_text(std::to_string(v.value));
  m_colour = cp::with_component(m_colour, m_current, v.value);
  repaint();
}

// Does not take over the text of the box that was current before: m_current is overwritten here,
// so a caller that wants that text has to commit first.
void Color_ctrl::activate(int box) {
  m_current = box;
  // the editor opens with the whole text selected: the first key replaces it
  if (m_boxes[static_cast<std::size_t>(box)]) m_boxes[static_cast<std::size_t>(box)]->refresh();
  repaint();
}

// Changes the colour and the component texts but neither moves the mark nor closes the picker.
void Color_ctrl::SetColour(COLORREF colour) {
  m_colour = colour;
  show_components();
  repaint();
}

void Color_ctrl::TogglePalette() {
  // The swatches are about to be covered, or come back, so a hint for one of them must not stay.
  // The palette object is kept between openings, and its finished field with it.
  close_hint();
  if (!m_palette) m_palette = std::make_unique<Color_palette_ctrl>(*this);
  m_palette_open = !m_palette_open;
  repaint();
}

void Color_ctrl::Confirm() { close(true); }

int Color_ctrl::swatch_index_at(POINT p) const noexcept {
  if (m_palette_open) return -1;
  const int index = cp::swatch_at({m_columns, m_cell}, p.x, p.y);
  // Unlike follow_hint, this turns a place beyond the colours into -1: with 12 swatches in a grid
  // of 5 columns, place 20 is no hit.
  return index >= 0 && index < static_cast<int>(m_swatches.size()) ? index : -1;
}

void Color_ctrl::offer_colour() {
  run_tools_quietly([this] { (void)offer_custom_colour(thread_interpreter(), m_colour); });
  // Loaded again even after a failure, as the set may have changed. The list and grid can differ
  // from before, so the mark is brought back into range.
  load_swatches();
  if (m_index >= static_cast<int>(m_swatches.size())) m_index = 0;
  if (!m_palette_open) repaint();
}

void Color_ctrl::on_l_button_down(POINT p) {
  // Any press first takes over what was typed in the current box, so that the confirm button
  // closes with that value. After this no box is current unless the press falls on one.
  if (m_current >= 0) {
    end_current_edit();
    commit_current();
    m_current = -1;
  }
  for (int i = 0; i < 3; ++i)
    if (cp::component_boxes[static_cast<std::size_t>(i)].contains(p.x, p.y)) {
      activate(i);
      return;
    }
  if (m_palette_open) {
    // m_palette exists whenever m_palette_open is true, because TogglePalette makes it before
    // setting the flag. The actions behind PickAt repaint or close by themselves.
    m_palette->PickAt(p);
    return;
  }
  if (const int index = swatch_index_at(p); index >= 0) {
    m_index = index;
    SetColour(m_swatches[static_cast<std::size_t>(index)]);
    // A left press on a swatch takes the colour and ends the picker; a right press only selects
    // it.
    close(true);
  } else if (cp::more_button.contains(p.x, p.y)) {
    TogglePalette();
  } else if (cp::confirm_button.contains(p.x, p.y)) {
    close(true);
  }
  repaint();
}

bool Color_ctrl::on_component_key(UINT key) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_TAB:
      end_current_edit();
      commit_current();
      // Tab goes from box 0 to 1 to 2 and back to 0, as (2 + 1) % 3 = 0. With Shift, adding 2
      // steps backwards: from 0 it gives 2. If no box is current it starts at 0, or at 2 with
      // Shift.
      activate(m_current < 0 ? (shift ? 2 : 0) : (m_current + (shift ? 2 : 1)) % 3);
      return true;
    case VK_RETURN:
      // With no current box the key is refused here and reaches on_key_down, where Enter takes the
      // marked swatch and Esc cancels.
      if (m_current < 0) return false;
      end_current_edit();
      commit_current();
      activate(m_current);
      return true;
    case VK_ESCAPE:
      if (m_current < 0) return false;
      if (Colour_component_box* box = m_boxes[static_cast<std::size_t>(m_current)].get()) {
        const std::string shown = box->text();  // the box's text as it was; the colour stays
        box->end_edit();
        box->set_text(shown);
      }
      activate(m_current);
      return true;
    default:
      return false;
  }
}

// Handles left presses before they are dispatched, those on a child window included, so a
// component box does not get them itself. True keeps the message from being dispatched.
bool Color_ctrl::pre_translate(MSG& msg) {
  if (msg.message == WM_LBUTTONDOWN && (msg.hwnd == hwnd() || ::IsChild(hwnd(), msg.hwnd))) {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // The point is relative to the window that was hit, and the layout needs it relative to the
    // picker.
    if (msg.hwnd != hwnd()) ::MapWindowPoints(msg.hwnd, hwnd(), &p, 1);
    on_l_button_down(p);
    return true;
  }
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  if (msg.message == WM_KEYDOWN && on_component_key(static_cast<UINT>(msg.wParam))) return true;
  // typing goes to the open editor of the current box, other keys to the picker
  HWND focus = ::GetFocus();
  const bool typing = m_current >= 0 && m_boxes[static_cast<std::size_t>(m_current)] &&
                      m_boxes[static_cast<std::size_t>(m_current)]->editing() && focus && ::IsChild(hwnd(), focus);
  // Both WM_KEYDOWN and the WM_CHAR that follows are addressed here. Sent to the picker, a typed
  // digit would be swallowed by its WM_CHAR case.
  msg.hwnd = typing ? focus : hwnd();
  return false;
}

void Color_ctrl::on_key_down(UINT key) {
  switch (key) {
    case VK_RETURN:
      // Enter takes the marked swatch only while the swatches are visible and no box is current;
      // the size test covers an empty list.
      if (m_current < 0 && !m_palette_open && m_index < static_cast<int>(m_swatches.size())) {
        SetColour(m_swatches[static_cast<std::size_t>(m_index)]);
        close(true);
      }
      return;
    case VK_ESCAPE:
      if (m_current < 0) close(false);
      return;
    default:
      break;
  }
  // The arrows move the mark among the swatches, so they do nothing while a box is current or the
  // palette covers them.
  if (m_current >= 0 || m_palette_open) return;
  int to = m_index;
  if (key == VK_LEFT) to = m_index - 1;
  if (key == VK_RIGHT) to = m_index + 1;
  if (key == VK_UP) to = m_index - m_columns;
  if (key == VK_DOWN) to = m_index + m_columns;
  // Steps that leave the list are refused, not wrapped. With 8 columns, Up from swatch 3 gives -5
  // and the mark stays, while Right from 7 goes to 8, the start of the next row.
  if (to != m_index && to >= 0 && to < static_cast<int>(m_swatches.size())) {
    m_index = to;
    repaint();
  }
}

LRESULT Color_ctrl::on_message(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_KEYDOWN:
      on_key_down(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      return 0;
    case WM_LBUTTONDOWN:
      return 0;  // presses come through the loop's pre-translation
    case WM_LBUTTONDBLCLK:
      // Offers the present colour to the custom set. This message arrives because create registers
      // the class with CS_DBLCLKS; without that style the second press would be an ordinary one.
      if (cp::preview.contains(p.x, p.y)) offer_colour();
      return 0;
    case WM_RBUTTONDOWN:
      if (const int index = swatch_index_at(p); index >= 0) {
        m_index = index;
        SetColour(m_swatches[static_cast<std::size_t>(index)]);
      }
      return 0;
    case WM_TIMER:
      if (wParam == hint_timer) {
        show_hint();
        return 0;
      }
      return Modal_popup::on_message(message, wParam, lParam);
    case WM_MOUSEMOVE:
      follow_hint(p);
      // The comparison asks for the left button alone: with Shift or Ctrl held as well wParam has
      // further bits, and the drag is ignored.
      if (m_palette_open && m_palette && wParam == MK_LBUTTON &&
          (cp::field.contains(p.x, p.y) || cp::luminance_strip.contains(p.x, p.y)))
        m_palette->PickAt(p);
      return 0;
    default:
      return Modal_popup::on_message(message, wParam, lParam);
  }
}

void Color_ctrl::paint(HDC dc, const RECT& client) {
  // drawn off screen and copied in one piece
  HDC memory = ::CreateCompatibleDC(dc);
  // Made from dc and not from the memory DC, which starts with a monochrome bitmap and would give
  // a monochrome one.
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right + 1, client.bottom + 1);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  paint_picker_background(memory, client);
  HFONT font = create_caption_font(memory);
  if (m_palette_open && m_palette)
    m_palette->PaintPanel(memory, client, font);
  else
    paint_swatch_panel(memory, client);
  paint_component_labels(memory, font);  // the boxes are windows of their own
  ::DeleteObject(font);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

void Color_ctrl::paint_swatch_panel(HDC dc, const RECT& client) const {
  (void)client;
  HFONT font = create_caption_font(dc);
  text_at(dc, font, cp::more_button.left + 1, cp::more_button.top + 1, cp::more_text, picker_ink);
  text_at(dc, font, cp::confirm_button.left + 1, cp::confirm_button.top + 1, cp::confirm_text, picker_ink);
  ::DeleteObject(font);
  for (int i = 0; i < static_cast<int>(m_swatches.size()); ++i) {
    const RECT r = grid_swatch_rect(i);
    paint_colour_box(dc, r, m_swatches[static_cast<std::size_t>(i)]);
    // The mark is a frame 2 pixels outside the swatch: one from 20 to 40 gets a frame from 18 to
    // 42.
    if (i == m_index) frame_rect(dc, {r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}, RGB(0, 0, 0));
  }
  paint_colour_box(dc, to_rect(cp::preview), m_colour);
}

// Gives the picker kept in the slot, making it on the first call. The slot is filled only after
// Create has succeeded, so after a failure it stays empty and the next call tries again. Without
// an owner the answer is null, even if the slot is filled.
Calendar_ctrl* owned_calendar_popup(std::unique_ptr<Calendar_ctrl>& slot, HWND owner) {
  if (!owner) return nullptr;
  if (!slot) {
    auto calendar = std::make_unique<Calendar_ctrl>();
    if (!calendar->Create(owner, Calendar_ctrl::date_only, Calendar_ctrl::clock_inside)) return nullptr;
    slot = std::move(calendar);
  }
  return slot.get();
}

// Keeps the same rules as owned_calendar_popup. A picker already in the slot is returned as it is
// and stays with the owner it was created for, whatever owner is passed now.
Color_ctrl* owned_colour_popup(std::unique_ptr<Color_ctrl>& slot, HWND owner) {
  if (!owner) return nullptr;
  if (!slot) {
    auto colours = std::make_unique<Color_ctrl>();
    if (!colours->create(owner)) return nullptr;
    slot = std::move(colours);
  }
  return slot.get();
}
