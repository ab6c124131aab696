/*
 * Draws shapes, text and icons on a GDI device context, and links a window to a drawing area.
 * Painting goes through a canvas lent to the area for one Draw call, into a memory bitmap that is
 * then copied to the window. Input reaches the area's mouse and key handlers directly, or is
 * pulled by the message pump while a tool runs its own loop. Printers and recorded pages are told
 * apart from the screen, since wide lines, text smoothing and gradients are done differently
 * there.
 */
#include "platform/vudure/win/gdi_canvas.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

RECT to_rect(const Vu_rect& r) noexcept { return {r.left, r.top, r.right, r.bottom}; }

// Selects a pen (none for style 5) and the hollow brush; restores on leaving.
class Pen_scope {
public:
  Pen_scope(HDC dc, const Vu_pen& pen) : m_dc(dc) {
    m_pen = pen.style == vu_pen_style::none ? SelectObject(dc, GetStockObject(NULL_PEN))
                                            : gdi().SetPen(dc, pen.style, pen.width, pen.color);
    // The hollow brush keeps Rectangle and Ellipse from filling their inside.
    m_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  }
  ~Pen_scope() {
    SelectObject(m_dc, m_pen);
    SelectObject(m_dc, m_brush);
  }
  Pen_scope(const Pen_scope&) = delete;
  Pen_scope& operator=(const Pen_scope&) = delete;

private:
  HDC m_dc;
  HGDIOBJ m_pen;
  HGDIOBJ m_brush;
};

}  // namespace

// Clips still pushed are undone here, so the device context gets back the state it had before
// them.
Gdi_canvas::~Gdi_canvas() {
  while (!m_saved.empty()) pop_clip();
}

void Gdi_canvas::fill_rect(const Vu_rect& r, std::uint32_t color) {
  if (IsTransparent(color) || r.is_empty()) return;
  const RECT rc = to_rect(r);
  FillRect(m_dc, &rc, gdi().brush(color));
}

void Gdi_canvas::frame_rect(const Vu_rect& r, const Vu_pen& pen) {
  if (pen.style == vu_pen_style::none || r.is_empty()) return;
  const Pen_scope scope(m_dc, pen);
  // GDI leaves out the right and bottom edge, so the border's last pixels are at right - 1 and
  // bottom - 1.
  Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
}

void Gdi_canvas::line(Vu_point from, Vu_point to, const Vu_pen& pen) {
  if (pen.style == vu_pen_style::none) return;
  // Widened to 64 bits first, as the difference of two far-apart coordinates may not fit in 32.
  const std::int64_t run_x = std::abs(std::int64_t{to.x} - from.x), run_y = std::abs(std::int64_t{to.y} - from.y);
  // A line of no length goes to the wide pen below, because the slant would divide by zero.
  if (!m_paper && pen.style == vu_pen_style::solid && pen.width >= 2 && pen.width <= max_stroked_width &&
      (run_x > 0 || run_y > 0)) {
    // A wide pen is filled as a polygon along the whole line, many times the
    // cost of a thin one: on the screen the same band is drawn as thin lines
    // side by side, moved across the line's run, as many as the band is wide
    // along that axis. Paper keeps the wide pen.
    const Pen_scope scope(m_dc, Vu_pen{vu_pen_style::solid, 1, pen.color});
    const bool shallow = run_x >= run_y;
    // Turns the width across the line into a width along the axis of the shift. For a run of 30 by
    // 40 and width 4 the slant is 50 / 40 = 1.25, so 5 lines are drawn, moved by -2 to 2 in x.
    const double slant = std::hypot(static_cast<double>(run_x), static_cast<double>(run_y)) /
                         static_cast<double>(std::max(run_x, run_y));
    const auto count = static_cast<std::int32_t>(std::lround(pen.width * slant));
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t d = k - count / 2;
      const std::int32_t dx = shallow ? 0 : d, dy = shallow ? d : 0;
      MoveToEx(m_dc, from.x + dx, from.y + dy, nullptr);
      LineTo(m_dc, to.x + dx, to.y + dy);
      // the thin pen leaves out the last pixel, which the wide one covers
      SetPixelV(m_dc, to.x + dx, to.y + dy, pen.color);
    }
    return;
  }
  const Pen_scope scope(m_dc, pen);
  MoveToEx(m_dc, from.x, from.y, nullptr);
  LineTo(m_dc, to.x, to.y);
}

void Gdi_canvas::polyline(const std::vector<Vu_point>& points, const Vu_pen& pen) {
  if (pen.style == vu_pen_style::none || points.size() < 2) return;
  std::vector<POINT> p;
  p.reserve(points.size());
  for (const Vu_point& q : points) p.push_back({q.x, q.y});
  const Pen_scope scope(m_dc, pen);
  Polyline(m_dc, p.data(), static_cast<int>(p.size()));
}

void Gdi_canvas::ellipse(const Vu_rect& r, std::uint32_t fill, const Vu_pen& pen) {
  const Pen_scope scope(m_dc, pen);
  // Replaces the scope's hollow brush. The scope remembers the brush from before itself, so
  // leaving it deselects this one as well.
  if (!IsTransparent(fill)) SelectObject(m_dc, gdi().brush(fill));
  Ellipse(m_dc, r.left, r.top, r.right, r.bottom);
}

// On a printer or a recorded page text is not smoothed: a preview that plays
// the page smaller keeps its ink.
bool Gdi_canvas::is_paper(HDC dc) noexcept {
  // A metafile context reports the technology of its reference device, which may be a screen, so
  // recorded pages are recognised by their object type.
  const DWORD type = GetObjectType(dc);
  return type == OBJ_ENHMETADC || type == OBJ_METADC || GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
}

void Gdi_canvas::text(const Vu_rect& r, std::string_view text, const CLogFont& font, std::uint32_t align) {
  // Works on a copy, so the caller's font keeps its own quality setting.
  CLogFont shown = font;
  if (m_paper) shown.quality = NONANTIALIASED_QUALITY;
  const HGDIOBJ old = gdi().SetFont(m_dc, shown);
  const int old_mode = SetBkMode(m_dc, TRANSPARENT);
  const COLORREF old_color = SetTextColor(m_dc, font.text_color);
  RECT rc = to_rect(r);
  // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX shows "&" as it is instead of
  // underlining the next letter, and text too long for the rectangle ends in an ellipsis.
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (align & vu_text_align::center) format |= DT_CENTER;
  if (align & vu_text_align::right) format |= DT_RIGHT;
  if (align & vu_text_align::vcenter) format |= DT_VCENTER;
  utf8_draw_text(m_dc, text, &rc, format);
  SetTextColor(m_dc, old_color);
  SetBkMode(m_dc, old_mode);
  SelectObject(m_dc, old);
}

// DrawFocusRect works by XOR: a second call with the same rectangle removes the frame.
void Gdi_canvas::invert_frame(const Vu_rect& r) {
  const RECT rc = to_rect(r);
  DrawFocusRect(m_dc, &rc);
}

void Gdi_canvas::push_clip(const Vu_rect& r) {
  // Each push saves the whole device state, and the new rectangle is intersected with the current
  // clip, so a nested clip can only shrink it. The matching pop also undoes pens, fonts or colours
  // changed in between.
  m_saved.push_back(SaveDC(m_dc));
  IntersectClipRect(m_dc, r.left, r.top, r.right, r.bottom);
}

void Gdi_canvas::pop_clip() {
  if (m_saved.empty()) return;
  RestoreDC(m_dc, m_saved.back());
  m_saved.pop_back();
}

// Leaves the result untouched when it returns false.
bool Gdi_canvas::icon_size(std::int32_t id, std::int32_t asked, Vu_point& actual) {
  HICON icon = vudure_icon(id, asked);
  if (!icon) return false;
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return false;
  BITMAP bitmap{};
  const bool sized = info.hbmColor ? ::GetObjectA(info.hbmColor, sizeof bitmap, &bitmap) != 0
                                   : ::GetObjectA(info.hbmMask, sizeof bitmap, &bitmap) != 0;
  // GetIconInfo hands out copies of both bitmaps that the caller owns, so they are deleted before
  // the size check can return.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (!sized) return false;
  // a mask without colour holds the AND and XOR halves one over the other
  actual = {bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
  return true;
}

void Gdi_canvas::draw_icon(std::int32_t id, std::int32_t asked, const Vu_rect& r) {
  HICON icon = vudure_icon(id, asked);
  // DrawIconEx takes a width or height of 0 as the icon's own size, so an empty rectangle must be
  // stopped here or it would still draw.
  if (!icon || r.right <= r.left || r.bottom <= r.top) return;
  ::DrawIconEx(m_dc, r.left, r.top, icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
}

// --- mouse messages ---

std::uint32_t vu_mouse_keys(WPARAM w) noexcept {
  return ((w & MK_LBUTTON) ? vu_mouse::left : 0u) | ((w & MK_RBUTTON) ? vu_mouse::right : 0u) |
         ((w & MK_SHIFT) ? vu_mouse::shift : 0u) | ((w & MK_CONTROL) ? vu_mouse::control : 0u);
}

// True means that the message is one of the six passed on, not that the area made use of it.
bool send_mouse_message(CDrawArea& area, UINT message, std::int32_t x, std::int32_t y, std::uint32_t keys) {
  switch (message) {
    case WM_LBUTTONDOWN:
      area.OnLButtonDown(x, y, keys);
      return true;
    case WM_LBUTTONUP:
      area.OnLButtonUp(x, y, keys);
      return true;
    case WM_RBUTTONDOWN:
      area.OnRButtonDown(x, y, keys);
      return true;
    case WM_RBUTTONUP:
      area.OnRButtonUp(x, y, keys);
      return true;
    case WM_LBUTTONDBLCLK:
      area.OnLButtonDblClk(x, y, keys);
      return true;
    case WM_MOUSEMOVE:
      area.OnMouseMove(x, y, keys);
      return true;
    default:
      return false;
  }
}

// --- the message pump of a tool's loop ---

bool Win_tool_pump::translate(const MSG& msg, Tool_message& out) noexcept {
  using K = Tool_message::Kind;
  // The mouse fields are filled before the message is known, so they mean nothing when the result
  // is false.
  out = Tool_message{};
  out.x = GET_X_LPARAM(msg.lParam);
  out.y = GET_Y_LPARAM(msg.lParam);
  const WPARAM w = msg.wParam;
  out.buttons = vu_mouse_keys(w);
  switch (msg.message) {
    case WM_MOUSEMOVE:
      out.kind = K::mouse_move;
      return true;
    case WM_LBUTTONDOWN:
      out.kind = K::lbutton_down;
      return true;
    case WM_LBUTTONUP:
      out.kind = K::lbutton_up;
      return true;
    case WM_RBUTTONDOWN:
      out.kind = K::rbutton_down;
      return true;
    case WM_RBUTTONUP:
      out.kind = K::rbutton_up;
      return true;
    case WM_LBUTTONDBLCLK:
      out.kind = K::lbutton_dblclk;
      return true;
    case WM_KEYDOWN:
      // For a key message lParam holds the repeat count and scan code and wParam the key, so the
      // position and buttons read from them are cleared again.
      out = Tool_message{};
      out.kind = K::key_down;
      out.key = static_cast<std::uint32_t>(w);
      return true;
    case WM_KEYUP:
      out = Tool_message{};
      out.kind = K::key_up;
      out.key = static_cast<std::uint32_t>(w);
      return true;
    default:
      return false;
  }
}

// Blocks until there is a message for the tool. Whatever the tool does not take is dispatched as
// usual, so other windows go on working during its loop. False tells the tool to end.
bool Win_tool_pump::next(Tool_message& out) {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The thread is ending: the quit message stays for the outer loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    // A message dispatched in an earlier turn may have destroyed the window.
    if (!IsWindow(m_window)) return false;
    if (msg.message == WM_TIMER && msg.hwnd == m_window && m_timer != 0 && msg.wParam == m_timer) {
      out = Tool_message{};
      out.kind = Tool_message::Kind::timer;
      out.key = static_cast<std::uint32_t>(msg.wParam);
      return true;
    }
    // Mouse messages count only for this window, but key messages are taken whichever window of
    // the thread they are addressed to. A key-down taken here skips TranslateMessage and so yields
    // no WM_CHAR.
    if (msg.hwnd == m_window || (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
      if (translate(msg, out)) {
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) m_last_keys = msg.wParam;
        return true;
      }
    }
    if (msg.hwnd == m_window && msg.message == WM_CAPTURECHANGED && !m_releasing) {
      out = Tool_message{};
      out.kind = Tool_message::Kind::capture_lost;
      return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The pump holds one timer at a time: another id stops the earlier timer, while the same id just
// restarts it with the new interval. If SetTimer fails, the stored id is 0, which stands for no
// timer.
void Win_tool_pump::set_timer(std::uint32_t id, std::uint32_t milliseconds) {
  if (m_timer != 0 && m_timer != id) KillTimer(m_window, m_timer);
  m_timer = SetTimer(m_window, id, milliseconds, nullptr) ? id : 0;
}

void Win_tool_pump::kill_timer(std::uint32_t id) {
  if (m_timer == 0 || m_timer != id) return;
  KillTimer(m_window, m_timer);
  m_timer = 0;
  // a tick already queued must not reach the window
  MSG msg;
  // The message filter cannot select a timer id, so the tick is looked at first and removed only
  // if it is this timer's. A tick of another timer stays queued and ends the loop.
  while (PeekMessageW(&msg, m_window, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.wParam == id)
    PeekMessageW(&msg, m_window, WM_TIMER, WM_TIMER, PM_REMOVE);
}

// Looks ahead without waiting, at mouse moves and left button presses and releases only. A button
// message stays in the queue for next(), and a move is taken out only on request.
bool Win_tool_pump::peek_mouse(Tool_message& out, bool remove_move) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) return false;
  if (!translate(msg, out)) return false;
  if (remove_move && msg.message == WM_MOUSEMOVE) {
    PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
    m_last_keys = msg.wParam;
  }
  return true;
}

void Win_tool_pump::capture(bool on) {
  if (on) {
    SetCapture(m_window);
    return;
  }
  m_releasing = true;
  // A capture that has since passed to another window is left alone.
  if (GetCapture() == m_window) ReleaseCapture();
  m_releasing = false;
}

// Button messages taken by next() update the stored keys too, and a left button release carries no
// MK_LBUTTON, so it clears that half of the test.
bool Win_tool_pump::left_button_down() const { return (m_last_keys & MK_LBUTTON) != 0 || GetKeyState(VK_LBUTTON) < 0; }

// --- the window area ---

CWinArea::CWinArea(HWND window, CGraphicsManager* graphics) : CDrawArea(graphics), m_window(nullptr) {
  SetWindowHandle(window);
}

// The members are destroyed before the base class, so the base must let go of the pump first.
CWinArea::~CWinArea() { SetMessagePump(nullptr); }

void CWinArea::SetWindowHandle(HWND window) {
  m_window = window;
  // A pump is bound to one window, so a new handle needs a new pump. The assignment destroys the
  // old one, which the base still points to until the next line.
  m_pump = window ? std::make_unique<Win_tool_pump>(window) : nullptr;
  SetMessagePump(m_pump.get());
}

void CWinArea::UpdateArea(bool erase, int mode, const Vu_rect* medium) {
  CDrawArea::UpdateArea(erase, mode, medium);
  if (!m_window) return;
  if (medium) {
    const RECT rc = to_rect(*medium);
    InvalidateRect(m_window, &rc, erase ? TRUE : FALSE);
  } else {
    InvalidateRect(m_window, nullptr, erase ? TRUE : FALSE);
  }
  // Bit 1 of the mode paints before returning; otherwise the paint waits for the message loop.
  if (mode & 1) UpdateWindow(m_window);
}

void CWinArea::DrawOnPreparedDC(HDC dc, int filter) {
  Gdi_canvas canvas(dc);
  // The canvas lives only in this call, so the previous output and filter are put back before it
  // goes. Without that the area would keep a pointer to a dead object.
  Vu_canvas* previous = GetOutputDC();
  const int kept = GetDrawFilter();
  SetOutputDC(&canvas);
  SetDrawFilter(filter);
  Draw();
  SetDrawFilter(kept);
  SetOutputDC(previous);
}

// True means the message is finished and the result is valid; false leaves further handling to the
// caller, as the focus messages do after noting the change.
bool CWinArea::handle_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  const std::int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  result = 0;
  // The focus is noted first, so the button handler already sees the area as focused.
  if (message == WM_LBUTTONDOWN) SetFocused(true);
  if (send_mouse_message(*this, message, x, y, vu_mouse_keys(wparam))) return true;
  switch (message) {
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return true;
    case WM_KEYDOWN:
      return OnKeyDown(static_cast<std::uint32_t>(wparam),
                       (::GetKeyState(VK_CONTROL) < 0 ? vu_mouse::control : 0u) |
                           (::GetKeyState(VK_SHIFT) < 0 ? vu_mouse::shift : 0u));
    case WM_KEYUP:
      return OnKeyUp(static_cast<std::uint32_t>(wparam));
    case WM_SETFOCUS:
      SetFocused(true);
      return false;
    case WM_KILLFOCUS:
      SetFocused(false);
      return false;
    case WM_ERASEBKGND:
      // A nonzero answer tells Windows that the background is done. WM_PAINT copies finished
      // pixels over it, so erasing would only cause flicker.
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_window, &ps);
      RECT client;
      GetClientRect(m_window, &client);
      // A minimised window can have an empty client area, and the bitmap needs at least one pixel
      // each way.
      const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
      // The bitmap is kept between paints and made anew only when the client size changes. The
      // whole area is drawn into it, though only the invalid part is copied to the window.
      if (!m_back || m_back->width() != w || m_back->height() != h) m_back = std::make_unique<Memory_dc>(w, h);
      DrawOnPreparedDC(m_back->dc());
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, m_back->dc(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      EndPaint(m_window, &ps);
      return true;
    }
    default:
      return false;
  }
}

// --- gradients ---

Gradient_mgr& Gradient_mgr::instance() {
  static Gradient_mgr mgr;
  return mgr;
}

void Gradient_mgr::draw_color_gradient_shaded(HDC dc, COLORREF color, int intensity, const RECT& rect, int direction,
                                              int, bool) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int shift = std::clamp(intensity, 0, 255);
  // The light end adds the intensity to each channel and stops at 255: 200 with intensity 100
  // gives 255, not 300. The shift by 8 is there because TRIVERTEX colours have 16 bits per
  // channel.
  auto light = [shift](int c) { return static_cast<COLOR16>(std::min(255, c + shift) << 8); };
  auto full = [](int c) { return static_cast<COLOR16>(c << 8); };
  TRIVERTEX v[2];
  // The light colour sits at the left or top edge and the plain colour at the right or bottom.
  v[0] = {rect.left, rect.top, light(GetRValue(color)), light(GetGValue(color)), light(GetBValue(color)), 0};
  v[1] = {rect.right, rect.bottom, full(GetRValue(color)), full(GetGValue(color)), full(GetBValue(color)), 0};
  const bool across = (direction & gradient_direction::horizontal) != 0;
  if (!Gdi_canvas::is_paper(dc)) {
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, across ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    return;
  }
  // A printer's driver is handed GradientFill as a picture it may not be able
  // to write (the PostScript one writes an image of 0 bits per component):
  // on paper and into recorded pages the gradient is bands of solid colour.
  const int extent = across ? rect.right - rect.left : rect.bottom - rect.top;
  // One band for each step of shade, but never more than there are units to fill. Intensity 3 over
  // 100 units gives 4 bands of 25, and a channel of 100 takes the values 103, 102, 101 and 100 in
  // them.
  const int bands = std::clamp(shift + 1, 1, extent);
  for (int i = 0; i < bands; ++i) {
    // Both edges come from the full extent, so each band starts exactly where the one before ended
    // and the last one reaches the end, with no rounding gaps.
    const int from = ::MulDiv(extent, i, bands), to = ::MulDiv(extent, i + 1, bands);
    if (to <= from) continue;
    // the band's colour at its middle, from light to full
    const auto mix = [&](int c) {
      const int l = std::min(255, c + shift);
      return l + ::MulDiv(c - l, 2 * i + 1, 2 * bands);
    };
    HBRUSH brush = ::CreateSolidBrush(RGB(mix(GetRValue(color)), mix(GetGValue(color)), mix(GetBValue(color))));
    if (!brush) return;
    const RECT band = across ? RECT{rect.left + from, rect.top, rect.left + to, rect.bottom}
                             : RECT{rect.left, rect.top + from, rect.right, rect.top + to};
    ::FillRect(dc, &band, brush);
    ::DeleteObject(brush);
  }
}
