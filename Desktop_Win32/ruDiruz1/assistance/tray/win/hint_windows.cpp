/*
 * Shows a hint balloon and a progress popup in the animator thread, and glides the mouse pointer
 * for a lesson. A balloon text travels as a job: the job's request_update hands it to the balloon,
 * which measures, lays out, shapes and places itself, and closing the job leads back through
 * job_closed to hide. The progress popup has no job: start, advance and finish go to m_state,
 * whose answer decides between showing, waiting for a timer and redrawing. Both windows stay on
 * the owner's window stack while shown, and both paint from stored state through an off-screen
 * bitmap, so a repaint needs nothing from the caller.
 */
#include <windows.h>

#include "assistance/tray/win/hint_windows.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assistance/asr_assistance_messages.h"
#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/tray_balloon_rules.h"
#include "assistance/tray/win/tray_paint.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

// Differs from draw_format only by DT_CALCRECT (0x400). The other flags must stay equal in both,
// or text would wrap differently when drawn than when it was measured.
constexpr UINT measure_format = 0x2D10;  // DT_EDITCONTROL | DT_NOPREFIX | DT_NOCLIP | DT_CALCRECT | DT_WORDBREAK
constexpr UINT draw_format = 0x2910;     // DT_EDITCONTROL | DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK
constexpr COLORREF outer_pen = RGB(226, 226, 226);
// A COLORREF holds blue, green, red from the high byte down, so this is red 255, green 255, blue
// 225: a pale yellow.
constexpr COLORREF body_highlight_value = 0xE1FFFF;
constexpr UINT app_icon = 128, close_icon = 385, close_hot_icon = 386;

// UTF-8 to UTF-16 in two calls, the first asking for the length. The length is passed explicitly,
// so no terminator is counted; empty text returns early because the conversion treats a length of
// 0 as an error.
std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Size of the text wrapped at wrap_width. DT_CALCRECT draws nothing but rewrites the rectangle:
// the bottom grows with the lines, and the right edge shrinks for text narrower than the limit.
// Empty text takes no room at all.
Tray_point measure(HDC dc, HFONT font, const std::string& text) {
  if (text.empty()) return {0, 0};
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r{0, 0, hint_balloon::wrap_width, 0};
  const std::wstring w = wide(text);
  ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, measure_format);
  ::SelectObject(dc, old);
  return {r.right - r.left, r.bottom - r.top};
}

void draw_text(HDC dc, HFONT font, COLORREF colour, const std::string& text, const Tray_rect& r) {
  if (text.empty()) return;
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, colour);
  RECT box{r.left, r.top, r.right, r.bottom};
  const std::wstring w = wide(text);
  ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &box, draw_format);
  ::SelectObject(dc, old);
}

// Polyline does not close a figure, so the first point is repeated at the end: an outline of 4
// points is drawn through 5, giving 4 edges. The inside is not filled.
void draw_polygon(HDC dc, const std::vector<Tray_point>& pts, int dx, int dy, COLORREF colour) {
  std::vector<POINT> p;
  p.reserve(pts.size() + 1);
  for (const Tray_point& t : pts) p.push_back({t.x + dx, t.y + dy});
  if (p.empty()) return;
  p.push_back(p.front());
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::Polyline(dc, p.data(), static_cast<int>(p.size()));
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// The rounded outline of a rectangle, in a pen.
void round_frame(HDC dc, const RECT& r, int corner, COLORREF colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  // RoundRect also fills with the current brush; the null brush keeps what is already painted
  // inside.
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

// Double buffering: paints into a bitmap, copied to the paint rectangle.
template <class Paint>
void buffered(HDC dc, const RECT& client, const RECT& update, Paint&& paint) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = ::CreateCompatibleDC(dc);
  // Made compatible with the window's DC, not with the new memory DC, which starts with a
  // monochrome bitmap and would give a monochrome buffer.
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w + 2, h + 2);
  HGDIOBJ old_bitmap = ::SelectObject(mem, bitmap);
  ::IntersectClipRect(mem, update.left, update.top, update.right, update.bottom);
  // The callback draws in client coordinates, clipped to the update rectangle, and only that
  // rectangle is copied to the window. The bitmap has to be deselected before it can be deleted.
  paint(mem);
  ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, mem, update.left,
           update.top, SRCCOPY);
  ::SelectObject(mem, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

// No background brush is registered, as the windows paint their whole client area themselves. The
// redraw styles invalidate all of it when the size changes.
LPCSTR popup_class() {
  return AfxRegisterWndClass(CS_DROPSHADOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                             ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), nullptr, nullptr);
}

// Placed at once topmost and then not, so that it comes to the front without staying there.
void bring_up(HWND w, int x, int y, int width, int height) {
  ::SetWindowPos(w, HWND_TOPMOST, x, y, width, height, SWP_ASYNCWINDOWPOS | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::SetWindowPos(w, HWND_NOTOPMOST, x, y, width, height, SWP_ASYNCWINDOWPOS | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// The zero position and size are ignored because of the NOMOVE and NOSIZE flags, so the window
// keeps its place while hidden.
void hide_window(HWND w) {
  ::SetWindowPos(w, nullptr, 0, 0, 0, 0,
                 SWP_ASYNCWINDOWPOS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

// --- the job ---

Animation_job_ref open_tooltip_balloon(std::int32_t x, std::int32_t y, const std::string& text) {
  // The text goes in as the title, so it is measured and drawn in the title font. The empty body
  // measures 0 by 0 and draws nothing.
  auto job = std::make_shared<Lesson_hint_frame_job>(Tray_point{x, y}, text, std::string(), 0, 0);
  if (!User_assistance::assistance_center().post_to_animator(
          make_asr_message<Asr_animation_job_message>(asr_code::start_job, job), "show_tooltip FAILED"))
    return nullptr;
  return job;
}

Lesson_hint_frame_job::Lesson_hint_frame_job(Tray_point a, std::string t, std::string b, std::uint32_t f, long i)
    : Animation_job(false), anchor(a), title(std::move(t)), body(std::move(b)), flags(f), icon(i) {}

// Until a balloon is attached only the pending count rises and nothing is shown. Another job
// taking over the balloon detaches this one, which brings it back to that state.
void Lesson_hint_frame_job::request_update() {
  add_pending_updates(2);
  if (m_frame) m_frame->show(*this);
}

// Passes itself to hide so that a balloon now showing another job is left alone. The pointer is
// cleared afterwards, so a late update cannot show the closed job again.
void Lesson_hint_frame_job::job_closed() {
  if (m_frame) m_frame->hide(this);
  m_frame = nullptr;
}

// --- the guided pointer ---

namespace {

// The mover works in pixels of the primary screen and does not bounce at either end of the area.
physics::Mover_settings pointer_settings() {
  physics::Mover_settings s;
  s.bounce_low = s.bounce_high = false;
  s.area_width = static_cast<float>(::GetSystemMetrics(SM_CXSCREEN));
  s.area_height = static_cast<float>(::GetSystemMetrics(SM_CYSCREEN));
  return s;
}

}  // namespace

Mouse_move_job::Mouse_move_job(std::int32_t x, std::int32_t y)
    : Animation_job(false), m_target_x(x), m_target_y(y), m_mover(pointer_settings()) {
  restart_pause();
}

// Starts the wait anew and puts the mover to sleep. The start point is not taken here but when the
// pause ends, since the user may still be moving the pointer.
void Mouse_move_job::restart_pause() {
  m_paused = true;
  m_pause_started = ::GetTickCount();
  m_mover.put_to_sleep();
}

// One tick of the glide: wait out the pause, check that the pointer is still where the last tick
// put it, advance the mover, then either finish at the target or place the pointer at the new
// spot.
void Mouse_move_job::request_update() {
  const std::uint32_t now = ::GetTickCount();
  POINT at{};
  ::GetCursorPos(&at);
  if (m_paused) {
    // The unsigned difference stays right when the tick count wraps: started at 0xFFFFFF00 and now
    // at 0x700, it is 0x800, or 2048 ms, and the pause is over. At exactly 2000 ms it still waits.
    if (now - m_pause_started <= pause_ms) return;
    m_paused = false;
    m_mover.set_position({static_cast<float>(at.x), static_cast<float>(at.y)});
    m_mover.set_target({static_cast<float>(m_target_x), static_cast<float>(m_target_y)});
    m_mover.wake();
    // The current spot counts as placed by the job, so the next tick does not take it for a move
    // by the user. With m_last_tick set to now, the first step below covers 0 ms.
    m_placed = at;
    m_last_tick = now;
  } else if (std::abs(at.x - m_placed.x) > 2 || std::abs(at.y - m_placed.y) > 2) {
    // the user moved the pointer away from the guided spot
    restart_pause();
    return;
  }
  // A step is capped at 100 ms, so after a stall of 250 ms the pointer advances by 100 ms of
  // motion instead of jumping.
  m_mover.step(static_cast<float>(std::min<std::uint32_t>(now - m_last_tick, 100)));
  m_last_tick = now;
  const physics::Vector2d p = m_mover.GetPosition();
  const float dx = p.x - static_cast<float>(m_target_x), dy = p.y - static_cast<float>(m_target_y);
  // Arrival means about 1.2 pixels or less: an offset of (1, 0) gives 1 and counts, (1, 1) gives 2
  // and does not. A mover that fell asleep short of the target also ends the job, which would
  // otherwise never finish.
  if (dx * dx + dy * dy <= 1.5f || m_mover.is_asleep()) {
    ::SetCursorPos(m_target_x, m_target_y);
    // The pointer is already on the exact target when the job closes and the assistant thread is
    // told.
    close();
    User_assistance::assistance_center().post_to_assistant(
        make_asr_message<Asr_message>(asr_code::pointer_arrived, 0xffff));
    return;
  }
  // Fractions are dropped for the cursor, 100.9 becoming 100, but the mover keeps its own exact
  // position, so the loss does not add up. The whole-pixel values are kept because the next tick
  // compares them with the real cursor.
  m_placed = {static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
  ::SetCursorPos(m_placed.x, m_placed.y);
}

Animation_job_ref make_pointer_job(std::int32_t x, std::int32_t y) { return std::make_shared<Mouse_move_job>(x, y); }

// --- the balloon ---

Lesson_hint_frame::Lesson_hint_frame(Animator_windows& owner) : m_owner(owner) {
  m_title_font = make_tray_font(9, 800);
  m_body_font = make_tray_font(8, 500);
  // LoadIconA returns a shared icon, which must not be destroyed; the destructor therefore frees
  // the fonts alone.
  m_app_icon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(app_icon));
  if (!m_app_icon) m_app_icon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
}

// Leaves the owner's stack first, so that no pointer to a dying window stays there. The window is
// destroyed here rather than in the base class, while this class's WindowProc still answers its
// messages, and the fonts go last because painting uses them.
Lesson_hint_frame::~Lesson_hint_frame() {
  m_owner.close_window(*this);
  if (m_hWnd) DestroyWindow();
  if (m_title_font) ::DeleteObject(m_title_font);
  if (m_body_font) ::DeleteObject(m_body_font);
}

bool Lesson_hint_frame::CreateFrame() {
  // Created empty and hidden; show gives it its size, place and shape.
  const RECT none{0, 0, 0, 0};
  return CreateEx(WS_EX_TOOLWINDOW, popup_class(), lesson_hint_title, WS_POPUP | WS_BORDER, none, nullptr, 0) != FALSE;
}

// Can be called again for the same job or for another while the balloon is up: the window, its
// stack entry and the fonts are reused, and everything else is worked out afresh. If the window
// cannot be made, nothing changes.
void Lesson_hint_frame::show(Lesson_hint_frame_job& job) {
  if (!m_hWnd && !CreateFrame()) return;
  // The job before loses its pointer to the balloon, so closing it later has no effect here. The
  // cast holds because m_job is set only in this method, from a Lesson_hint_frame_job.
  if (auto old = m_job.lock(); old && old.get() != &job) static_cast<Lesson_hint_frame_job&>(*old).attach(nullptr);
  // A weak reference: the balloon does not keep its job alive. The texts are copied for the same
  // reason, since painting may come after the job is gone.
  m_job = job.weak_from_this();
  m_title = job.title;
  m_body = job.body;
  HDC dc = ::GetDC(m_hWnd);
  const Tray_point title = measure(dc, m_title_font, m_title);
  const Tray_point body = measure(dc, m_body_font, m_body);
  ::ReleaseDC(m_hWnd, dc);
  m_layout = layout_hint_balloon(job.anchor, title, body, job.flags);
  // The layout's height leaves out the tail, so the window is taller than the balloon's body by
  // that much.
  const int h = m_layout.height + hint_balloon::tail;
  std::vector<POINT> outline;
  for (const Tray_point& p : hint_balloon_outline(m_layout, 4)) outline.push_back({p.x, p.y});
  HRGN region = ::CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), WINDING);
  // After a successful call the system owns the region and it must not be deleted; only a refused
  // one is still ours.
  if (region && !::SetWindowRgn(m_hWnd, region, FALSE)) ::DeleteObject(region);
  if (m_layout.flags & hint_flag::translucent) {
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, 200, LWA_ALPHA);
  }
  m_hidden = false;
  // show may run many times for one appearance, but the window takes a single entry on the stack.
  if (!m_owner.has_window(*this)) m_owner.open_window(*this);
  bring_up(m_hWnd, m_layout.screen_x, m_layout.screen_y, m_layout.width, h);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Lesson_hint_frame::hide(const Lesson_hint_frame_job* job) {
  if (m_hidden) return;
  // A given job hides the balloon only if it is the current one. If the current job no longer
  // exists, there is nothing to protect and the balloon goes as well.
  if (job) {
    auto current = m_job.lock();
    if (current && current.get() != job) return;
  }
  m_hidden = true;
  m_job.reset();
  if (m_hWnd) hide_window(m_hWnd);
  m_owner.close_window(*this);
}

void Lesson_hint_frame::PaintInto(HDC dc, const RECT& update) {
  RECT client;
  GetClientRect(&client);
  buffered(dc, client, update, [&](HDC mem) {
    const Hint_layout& l = m_layout;
    const bool bottom = l.tail_at_bottom();
    const std::uint32_t base = hint_balloon::base_colour;
    // The base colour packs the three arguments into its low bytes, lowest first: 0x030201 would
    // pass 1, 2 and 3.
    const COLORREF c = hsl_to_rgb(static_cast<std::uint8_t>(base & 0xFF), static_cast<std::uint8_t>((base >> 8) & 0xFF),
                                  static_cast<std::uint8_t>((base >> 16) & 0xFF));
    // The gradient runs over the client height plus one tail, extended on the side opposite the
    // tail. The part outside the client area is clipped away.
    RECT back = client;
    if (bottom)
      back.top -= hint_balloon::tail;
    else
      back.bottom += hint_balloon::tail;
    Gradient_mgr::draw_color_gradient_shaded(mem, c, 60, back, 258, 0, true);
    // Must use the same corner value, 4, as show does for the window region, or the border would
    // not follow the window's edge. The grey line lies one pixel up and left of the white one,
    // which is drawn over it.
    const std::vector<Tray_point> outline = hint_balloon_outline(l, 4);
    draw_polygon(mem, outline, -1, -1, outer_pen);
    draw_polygon(mem, outline, 0, 0, RGB(255, 255, 255));
    const int shift = bottom ? 0 : hint_balloon::tail;
    if (l.flags & hint_flag::body_highlight) {
      // Grows the body by 5 pixels on every side but the right: with the tail at the bottom, (10,
      // 30, 200, 80) becomes (5, 25, 200, 85). With the tail on top, the box also moves down by
      // the tail.
      RECT box{l.body_rect.left - 5, l.body_rect.top - 5 + shift, l.body_rect.right, l.body_rect.bottom + 5 + shift};
      // The rounded clip is for the highlight alone. Without the restore, the title, text and
      // close button would be cut to it.
      const int saved = ::SaveDC(mem);
      HRGN round = ::CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, 8, 8);
      ::ExtSelectClipRgn(mem, round, RGN_AND);
      Gradient_mgr::draw_color_gradient_shaded(mem, body_highlight_value, 30, box, 34, 0, true);
      ::RestoreDC(mem, saved);
      ::DeleteObject(round);
      ::OffsetRect(&box, -1, -1);
      round_frame(mem, box, 9, outer_pen);
    }
    if (l.flags & hint_flag::icon) ::DrawIconEx(mem, 4, l.title_rect.top, m_app_icon, 16, 16, 0, nullptr, DI_NORMAL);
    ::SetBkMode(mem, TRANSPARENT);
    draw_text(mem, m_title_font,
              (l.flags & hint_flag::red_title) ? hint_balloon::red_title_colour : hint_balloon::title_colour, m_title,
              l.title_rect);
    draw_text(mem, m_body_font, RGB(0, 0, 0), m_body, l.text_rect);
    if (l.flags & hint_flag::close_button) {
      HICON close = ::LoadIconA(::GetModuleHandleA(nullptr),
                                MAKEINTRESOURCEA((l.flags & hint_flag::close_hot) ? close_hot_icon : close_icon));
      RECT box{l.close_box.left, l.close_box.top, l.close_box.right, l.close_box.bottom};
      if (close)
        ::DrawIconEx(mem, box.left, box.top, close, 16, 16, 0, nullptr, DI_NORMAL);
      else
        ::DrawFrameControl(mem, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    }
  });
}

LRESULT Lesson_hint_frame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (paint_tray_message(m_hWnd, message, wParam, [this](HDC dc, const RECT& r) { PaintInto(dc, r); })) return 0;
  switch (message) {
    // Leaves the whole window as client area despite WS_BORDER. Client coordinates then equal
    // window coordinates, which lets one outline serve both the region and the painting.
    case WM_NCCALCSIZE:
      return 0;
    case WM_NCPAINT:
    case WM_TIMER:
      return 0;
    // Claims the erase as done; the buffered paint covers everything, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN: {
      const Tray_point p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // A click closes the job, not the window. The balloon disappears when job_closed runs for
      // it; if the job is already gone, the click does nothing.
      if (hint_click_closes(m_layout, p))
        if (auto job = m_job.lock()) job->close();
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the progress popup ---

Progress_bar_frame::Progress_bar_frame(Animator_windows& owner) : m_owner(owner) {
  m_title_font = make_tray_font(9, 800);
  m_text_font = make_tray_font(9, 400);
}

Progress_bar_frame::~Progress_bar_frame() {
  m_owner.close_window(*this);
  if (m_hWnd) DestroyWindow();
  if (m_title_font) ::DeleteObject(m_title_font);
  if (m_text_font) ::DeleteObject(m_text_font);
}

// The state learns the desktop's rectangle here, once the window exists. Unlike the balloon's
// show, start does not create the window, so this has to succeed first.
bool Progress_bar_frame::CreateFrame() {
  const RECT none{0, 0, 0, 0};
  if (!CreateEx(WS_EX_TOOLWINDOW, popup_class(), progress_frame_title, WS_POPUP | WS_BORDER, none, nullptr, 0))
    return false;
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  m_state.place_on_desktop({desktop.left, desktop.top, desktop.right, desktop.bottom});
  return true;
}

void Progress_bar_frame::start(std::string title, std::string text, std::int32_t minimum, std::int32_t maximum,
                               std::int32_t delay_ms, std::uint32_t colour, std::int32_t x, std::int32_t y) {
  // The state may still count the popup as visible after something else hid the window. It is
  // corrected before start, whose answer depends on it.
  if (m_state.visible() && !::IsWindowVisible(m_hWnd)) m_state.hidden();
  const auto action = m_state.start(std::move(title), std::move(text), minimum, maximum, delay_ms, colour, x, y);
  if (action == Progress_popup_state::Action::nothing) return;
  if (m_state.marquee()) ::SetTimer(m_hWnd, progress_popup::marquee_timer, progress_popup::marquee_period_ms, nullptr);
  if (action == Progress_popup_state::Action::show_now)
    show_now();
  else
    ::SetTimer(m_hWnd, progress_popup::delayed_show_timer, m_state.delay_ms(), nullptr);
}

void Progress_bar_frame::advance(std::int32_t step, std::string text) {
  if (m_state.advance(step, std::move(text)) == Progress_popup_state::Action::redraw)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Both timers stop first, so that a delayed show does not bring the popup up after the work has
// ended.
void Progress_bar_frame::finish() {
  ::KillTimer(m_hWnd, progress_popup::marquee_timer);
  ::KillTimer(m_hWnd, progress_popup::delayed_show_timer);
  m_state.finish();
  m_owner.close_window(*this);
  hide_window(m_hWnd);
}

void Progress_bar_frame::show_now() {
  m_state.shown();
  const int h = m_state.height();
  HRGN region = ::CreateRoundRectRgn(0, 0, progress_popup::width, h, 12, 12);
  if (region && !::SetWindowRgn(m_hWnd, region, FALSE)) ::DeleteObject(region);
  if (!m_owner.has_window(*this)) m_owner.open_window(*this);
  bring_up(m_hWnd, m_state.x(), m_state.y(), progress_popup::width, h);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void Progress_bar_frame::PaintInto(HDC dc, const RECT& update) {
  RECT client;
  GetClientRect(&client);
  buffered(dc, client, update, [&](HDC mem) {
    const COLORREF c0 = ::GetSysColor(COLOR_BTNFACE), c1 = ::GetSysColor(COLOR_BTNTEXT),
                   c2 = ::GetSysColor(COLOR_BTNHIGHLIGHT), c3 = ::GetSysColor(COLOR_BTNSHADOW),
                   c4 = ::GetSysColor(COLOR_3DDKSHADOW);
    HBRUSH face = ::CreateSolidBrush(c0);
    ::FillRect(mem, &client, face);
    ::DeleteObject(face);
    round_frame(mem, {client.left, client.top, client.right - 2, client.bottom - 2}, 12, c3);
    round_frame(mem, {client.left + 1, client.top + 1, client.right - 3, client.bottom - 3}, 12, c2);
    ::SetBkMode(mem, TRANSPARENT);
    if (!m_state.title().empty()) {
      // A dark line with a light one directly below looks like a groove between title and bar.
      // Without a title, neither is drawn.
      HPEN dark = ::CreatePen(PS_SOLID, 1, c3), light = ::CreatePen(PS_SOLID, 1, c2);
      HGDIOBJ old = ::SelectObject(mem, dark);
      ::MoveToEx(mem, client.left + 2, client.top + 17, nullptr);
      ::LineTo(mem, client.right - 3, client.top + 17);
      ::SelectObject(mem, light);
      ::MoveToEx(mem, client.left + 2, client.top + 18, nullptr);
      ::LineTo(mem, client.right - 3, client.top + 18);
      ::SelectObject(mem, old);
      ::DeleteObject(dark);
      ::DeleteObject(light);
      const std::wstring t = wide(m_state.title().substr(0, progress_popup::title_limit));
      HGDIOBJ f = ::SelectObject(mem, m_title_font);
      ::SetTextColor(mem, c1);
      ::TextOutW(mem, client.left + 10, client.top + 2, t.c_str(), static_cast<int>(t.size()));
      ::SelectObject(mem, f);
    }
    const Progress_rect cl{client.left, client.top, client.right, client.bottom};
    const Progress_rect b = m_state.bar(cl);
    const Progress_rect fill = m_state.filled(cl);
    RECT bar{b.left, b.top, b.right, b.bottom};
    const int saved = ::SaveDC(mem);
    HRGN round = ::CreateRoundRectRgn(bar.left, bar.top, bar.right + 1, bar.bottom + 1, 8, 8);
    ::ExtSelectClipRgn(mem, round, RGN_AND);
    ::FillRect(mem, &bar, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT filled{fill.left, fill.top, fill.right, fill.bottom};
    // At zero progress the filled part has no width and the gradient is skipped.
    if (filled.right > filled.left)
      Gradient_mgr::draw_color_gradient_shaded(mem, m_state.colour(), 20, filled, 34, 0, true);
    ::RestoreDC(mem, saved);
    ::DeleteObject(round);
    // Two nested frames: a bar of (10, 20, 110, 40) gives an outer one of (9, 19, 109, 39) and,
    // after the inflate, an inner one of (10, 20, 108, 38).
    RECT frame = bar;
    ::OffsetRect(&frame, -1, -1);
    round_frame(mem, frame, 8, c4);
    ::InflateRect(&frame, -1, -1);
    round_frame(mem, frame, 6, c3);
    const std::wstring text = wide(m_state.text().substr(0, progress_popup::text_limit));
    HGDIOBJ f = ::SelectObject(mem, m_text_font);
    ::SetTextColor(mem, RGB(0, 0, 0));
    SIZE size{};
    ::GetTextExtentPoint32W(mem, text.c_str(), static_cast<int>(text.size()), &size);
    // Text lower than the inner frame is centred in it: 40 by 14 in (10, 20, 108, 38) starts at
    // (39, 22). Taller text goes below the bar instead, at (20, 48).
    if (size.cy < frame.bottom - frame.top)
      ::TextOutW(mem, frame.left + (frame.right - frame.left) / 2 - size.cx / 2,
                 frame.top + (frame.bottom - frame.top) / 2 - size.cy / 2, text.c_str(), static_cast<int>(text.size()));
    else
      ::TextOutW(mem, frame.left + 10, frame.bottom + 10, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(mem, f);
  });
}

LRESULT Progress_bar_frame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (paint_tray_message(m_hWnd, message, wParam, [this](HDC dc, const RECT& r) { PaintInto(dc, r); })) return 0;
  switch (message) {
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      return 0;
    case WM_WINDOWPOSCHANGING:
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_TIMER:
      if (wParam == progress_popup::marquee_timer) {
        if (m_state.marquee_tick() == Progress_popup_state::Action::redraw) ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
      }
      if (wParam == progress_popup::delayed_show_timer) {
        ::KillTimer(m_hWnd, progress_popup::delayed_show_timer);
        // The timer is meant to fire once, hence the kill. KillTimer does not remove a WM_TIMER
        // already queued, so the state is asked whether a show is still due.
        if (m_state.show_pending()) show_now();
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
