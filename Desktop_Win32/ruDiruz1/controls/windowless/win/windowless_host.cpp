#include "controls/windowless/win/windowless_host.h"

#include <windowsx.h>

#include "platform/vudure/win/gdi_canvas.h"
#include "platform/vudure/win/gdi_objects.h"

namespace {
RECT to_rect(const Vc_rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Vc_point point_of(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }
}  // namespace

void Gdi_vc_canvas::fill_solid(const Vc_rect& r, Vc_colour colour) {
  const RECT rc = to_rect(r);
  const COLORREF old = ::SetBkColor(m_dc, colour);
  ::ExtTextOutA(m_dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  ::SetBkColor(m_dc, old);
}

void Gdi_vc_canvas::fill_gradient(const Vc_rect& r, Vc_colour colour, int shade) {
  Gradient_mgr::draw_color_gradient_shaded(m_dc, colour, 60, to_rect(r), shade, 0, true);
}

void Gdi_vc_canvas::line(Vc_point from, Vc_point to, Vc_colour colour, int pen_style, int width) {
  const HGDIOBJ old = gdi().SetPen(m_dc, pen_style, width, colour);
  ::MoveToEx(m_dc, from.x, from.y, nullptr);
  ::LineTo(m_dc, to.x, to.y);
  ::SelectObject(m_dc, old);
}

void Gdi_vc_canvas::polygon(const std::vector<Vc_point>& points, Vc_colour colour) {
  std::vector<POINT> pts;
  for (const Vc_point& p : points) pts.push_back({p.x, p.y});
  const HGDIOBJ old_pen = gdi().SetPen(m_dc, PS_SOLID, 1, colour);
  const HGDIOBJ old_brush = gdi().SetBrush(m_dc, colour);
  ::Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
  ::SelectObject(m_dc, old_brush);
  ::SelectObject(m_dc, old_pen);
}

void Gdi_vc_canvas::text(const Vc_rect& r, const std::string& text, const Vc_font& font, unsigned format,
                         Vc_colour colour, bool opaque) {
  CLogFont lf;
  lf.height = -::MulDiv(8, ::GetDeviceCaps(m_dc, LOGPIXELSY), 72);  // 8 points whatever the record says
  lf.weight = font.weight;
  lf.char_set = DEFAULT_CHARSET;
  lf.set_face(font.face);
  const HGDIOBJ old_font = gdi().SetFont(m_dc, lf);
  const int old_mode = ::SetBkMode(m_dc, opaque ? OPAQUE : TRANSPARENT);
  const COLORREF old_colour = ::SetTextColor(m_dc, colour);
  RECT rc = to_rect(r);
  utf8_draw_text(m_dc, text, &rc, format);
  ::SetTextColor(m_dc, old_colour);
  ::SetBkMode(m_dc, old_mode);
  ::SelectObject(m_dc, old_font);
}

void Gdi_vc_canvas::hatch(const Vc_rect& r, int hatch) {
  const LOGBRUSH lb{BS_HATCHED, ::GetTextColor(m_dc), static_cast<ULONG_PTR>(hatch)};
  const HBRUSH brush = ::CreateBrushIndirect(&lb);
  const COLORREF old = ::SetBkColor(m_dc, 0xFFFFFF);
  const RECT rc = to_rect(r);
  ::FillRect(m_dc, &rc, brush);
  ::SetBkColor(m_dc, old);
  ::DeleteObject(brush);
}

void Gdi_vc_canvas::icon(const Vc_rect& r, int icon_id) {
  if (m_icons && icon_id != 0) m_icons(m_dc, r, icon_id);
}

int Windowless_host::host_height() const {
  RECT r{};
  ::GetWindowRect(m_window, &r);
  return r.bottom - r.top;
}

void Windowless_host::adjust_children(const std::function<Vc_rect(const Vc_rect&)>& adjust) {
  HDWP batch = ::BeginDeferWindowPos(3);
  for (HWND child = ::GetWindow(m_window, GW_CHILD); child && batch; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
    const Vc_rect to = adjust({r.left, r.top, r.right, r.bottom});
    batch = ::DeferWindowPos(batch, child, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch) ::EndDeferWindowPos(batch);
}

void Windowless_host::layout_changed() {
  ::InvalidateRect(m_window, nullptr, TRUE);
  ::UpdateWindow(m_window);
}

void Windowless_host::paint(HDC dc) const {
  Gdi_vc_canvas canvas(dc);
  m_set.draw(canvas);
}

void Windowless_host::apply(const Windowless_set::Outcome& outcome) {
  for (const Vc_rect& r : outcome.invalid) {
    const RECT rc = to_rect(r);
    ::InvalidateRect(m_window, &rc, TRUE);
  }
  if (outcome.capture) ::SetCapture(m_window);
  if (outcome.command)
    ::SendMessageA(m_window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(*outcome.command), BN_CLICKED), 0);
}

bool Windowless_host::on_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (!m_window) return false;
  switch (message) {
    case WM_MOUSEMOVE: {
      const Windowless_set::Outcome out = m_set.mouse_move(point_of(lparam));
      apply(out);
      if (out.cursor_taken) {
        const auto* bar = static_cast<const vcSplitter*>(nullptr);
        for (const auto& c : m_set.controls())
          if (c->IsKind(vc_kind::splitter) && (m_set.dragging() || c->HitTestPoint(point_of(lparam))))
            bar = static_cast<const vcSplitter*>(c.get());
        if (bar) ::SetCursor(::LoadCursorA(nullptr, bar->cursor() == 1 ? IDC_SIZENS : IDC_SIZEWE));
      }
      return false;  // the window's own handler sees moves as well
    }
    case WM_LBUTTONDOWN: {
      const Windowless_set::Outcome out = m_set.button_down(static_cast<unsigned>(wparam), point_of(lparam));
      if (out.invalid.empty()) return false;
      apply(out);
      result = 0;
      return true;
    }
    case WM_LBUTTONUP: {
      const bool had = m_set.pressed() || m_set.dragging();
      if (!had) return false;
      if (::GetCapture() == m_window) ::ReleaseCapture();
      apply(m_set.button_up(point_of(lparam)));
      result = 0;
      return true;
    }
    case WM_LBUTTONDBLCLK: {
      const Windowless_set::Outcome out = m_set.double_click(static_cast<unsigned>(wparam), point_of(lparam));
      if (out.invalid.empty()) return false;
      apply(out);
      result = 0;
      return true;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != m_window) apply(m_set.cancel());
      return false;
    default:
      return false;
  }
}
