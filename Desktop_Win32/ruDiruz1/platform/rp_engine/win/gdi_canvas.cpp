/*
 * Draws a report's shapes through Windows GDI, turning 0.01 mm into pixels. The constructors fix
 * two scales and an origin, and the drawing methods map their coordinates through point or
 * to_device before they call GDI. Those that select a pen, brush or font put the previous one back
 * and delete what they made. page_pixels works out the size of a whole page with the same scale.
 */
#include "platform/rp_engine/win/gdi_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/viz_os/file_names.h"

namespace rp {
namespace {

// Without a context, or when it reports no usable resolution, 96 dpi is taken; 2540 units, one
// inch, are then 96 pixels.
double pixels_per_himetric(HDC dc, int caps) {
  const int dpi = dc ? ::GetDeviceCaps(dc, caps) : 96;
  return (dpi > 0 ? dpi : 96) / 2540.0;
}

}  // namespace

Gdi_canvas::Gdi_canvas(HDC dc, int zoom, POINT origin)
    : m_dc(dc),
      m_sx(pixels_per_himetric(dc, LOGPIXELSX) * zoom / 100.0),
      m_sy(pixels_per_himetric(dc, LOGPIXELSY) * zoom / 100.0),
      m_origin(origin) {}

// Takes the scales as finished pixels per 0.01 mm; neither the context's resolution nor a zoom is
// applied.
Gdi_canvas::Gdi_canvas(HDC dc, double x_scale, double y_scale, POINT origin)
    : m_dc(dc), m_sx(x_scale), m_sy(y_scale), m_origin(origin) {}

POINT Gdi_canvas::point(std::int32_t x, std::int32_t y) const {
  return {m_origin.x + static_cast<LONG>(std::lround(x * m_sx)), m_origin.y + static_cast<LONG>(std::lround(y * m_sy))};
}

Rect Gdi_canvas::to_device(const Rect& r) const {
  // Both edges are rounded, not the width, so neighbouring cells meet on the same pixel. At 96 dpi
  // the edges 0, 120 and 240 fall on 0, 5 and 9, giving widths of 5 and 4 without a gap.
  const POINT a = point(r.left, r.top), b = point(r.left + r.width, r.top + r.height);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The horizontal scale serves strokes in both directions; a pen of 0 still gives one pixel.
int Gdi_canvas::pen_pixels(std::int32_t pen) const { return std::max(1, static_cast<int>(std::lround(pen * m_sx))); }

void Gdi_canvas::text(const Rect& r, std::string_view text, std::int32_t size, bool bold, Align align) {
  const Rect d = to_device(r);
  // Kept at 1 or more because CreateFontW takes 0 as a request for a default height. Size 400 at
  // 96 dpi gives 15.
  const int height = std::max(1, static_cast<int>(std::lround(size * m_sy)));
  HFONT font = ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             L"Arial");
  // The former font is kept so that it can be selected back before the delete; a GDI object must
  // not be deleted while it is selected.
  HGDIOBJ old = ::SelectObject(m_dc, font);
  const int old_mode = ::SetBkMode(m_dc, TRANSPARENT);
  const COLORREF old_colour = ::SetTextColor(m_dc, RGB(0, 0, 0));
  RECT rc{d.left, d.top, d.left + d.width, d.top + d.height};
  const UINT where = align == Align::center ? DT_CENTER : align == Align::right ? DT_RIGHT : DT_LEFT;
  const std::wstring wide = viz_os::wide_text(text);
  ::DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &rc, where | DT_WORDBREAK | DT_NOPREFIX);
  ::SetTextColor(m_dc, old_colour);
  ::SetBkMode(m_dc, old_mode);
  ::SelectObject(m_dc, old);
  ::DeleteObject(font);
}

void Gdi_canvas::fixed_text(std::int32_t left, std::int32_t top, std::string_view text, std::int32_t pitch,
                            std::int32_t height, const std::string& font, bool bold) {
  const POINT at = point(left, top);
  // At 96 dpi a row of 423 gives 16 pixels and the font height below -16 * 5 / 6 = -13, which
  // leaves room between rows.
  const int h = std::max(1, static_cast<int>(std::lround(height * m_sy)));
  const int w = std::max(1, static_cast<int>(std::lround(pitch * m_sx)));
  const std::wstring face = viz_os::wide_text(font);
  // the cell's height with the character's width the pitch's
  HFONT f = ::CreateFontW(-h * 5 / 6, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                          face.c_str());
  HGDIOBJ old = ::SelectObject(m_dc, f);
  const int old_mode = ::SetBkMode(m_dc, TRANSPARENT);
  const COLORREF old_colour = ::SetTextColor(m_dc, RGB(0, 0, 0));
  const std::wstring wide = viz_os::wide_text(text);
  // each character at its column, whatever the font's own advance
  std::vector<INT> advances(wide.size(), w);
  ::ExtTextOutW(m_dc, at.x, at.y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), advances.data());
  ::SetTextColor(m_dc, old_colour);
  ::SetBkMode(m_dc, old_mode);
  ::SelectObject(m_dc, old);
  ::DeleteObject(f);
}

void Gdi_canvas::frame(const Rect& r, std::int32_t pen) {
  const Rect d = to_device(r);
  HPEN p = ::CreatePen(PS_SOLID, pen_pixels(pen), RGB(0, 0, 0));
  HGDIOBJ old_pen = ::SelectObject(m_dc, p);
  // The null brush leaves the inside unpainted, so what was drawn there before stays visible. As a
  // stock object it needs no delete.
  HGDIOBJ old_brush = ::SelectObject(m_dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(m_dc, d.left, d.top, d.left + d.width, d.top + d.height);
  ::SelectObject(m_dc, old_brush);
  ::SelectObject(m_dc, old_pen);
  ::DeleteObject(p);
}

void Gdi_canvas::line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t pen) {
  const POINT a = point(x1, y1), b = point(x2, y2);
  HPEN p = ::CreatePen(PS_SOLID, pen_pixels(pen), RGB(0, 0, 0));
  HGDIOBJ old = ::SelectObject(m_dc, p);
  ::MoveToEx(m_dc, a.x, a.y, nullptr);
  ::LineTo(m_dc, b.x, b.y);
  ::SelectObject(m_dc, old);
  ::DeleteObject(p);
}

// Makes no pen or brush of its own: outline and filling come from what is selected in the context
// at the time.
void Gdi_canvas::ellipse(const Rect& r) {
  const Rect d = to_device(r);
  ::Ellipse(m_dc, d.left, d.top, d.left + d.width, d.top + d.height);
}

SIZE page_pixels(HDC dc, std::int32_t width, std::int32_t height, int zoom) {
  // Scaled as in the zoom constructor, but cut down to whole pixels: 21000 by 29700 at 96 dpi and
  // zoom 100 gives 793 by 1122.
  const double sx = pixels_per_himetric(dc, LOGPIXELSX) * zoom / 100.0;
  const double sy = pixels_per_himetric(dc, LOGPIXELSY) * zoom / 100.0;
  return {static_cast<LONG>(width * sx), static_cast<LONG>(height * sy)};
}

}  // namespace rp
