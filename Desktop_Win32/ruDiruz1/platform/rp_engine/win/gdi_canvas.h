#pragma once
// A page canvas over a GDI device context: the report's HIMETRIC points
// scaled to the device's pixels (times a zoom in percent) from an origin in
// device pixels.
#include <windows.h>

#include "platform/rp_engine/rp_paper.h"

namespace rp {

class Gdi_canvas final : public Page_canvas {
public:
  // The scale from the device's LOGPIXELSX/Y; `zoom` percent, origin in device pixels.
  Gdi_canvas(HDC dc, int zoom = 100, POINT origin = {0, 0});
  // An explicit scale: device pixels per HIMETRIC unit.
  Gdi_canvas(HDC dc, double x_scale, double y_scale, POINT origin);

  void text(const Rect& r, std::string_view text, std::int32_t size, bool bold, Align align) override;
  void frame(const Rect& r, std::int32_t pen) override;
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t pen) override;
  void ellipse(const Rect& r) override;
  void fixed_text(std::int32_t left, std::int32_t top, std::string_view text, std::int32_t pitch, std::int32_t height,
                  const std::string& font, bool bold) override;
  [[nodiscard]] void* native_context() override { return m_dc; }
  [[nodiscard]] Rect to_device(const Rect& r) const override;
  [[nodiscard]] POINT point(std::int32_t x, std::int32_t y) const;

private:
  [[nodiscard]] int pen_pixels(std::int32_t pen) const;
  HDC m_dc;
  double m_sx, m_sy;
  POINT m_origin;
};

// A page's size in device pixels at a zoom.
[[nodiscard]] SIZE page_pixels(HDC dc, std::int32_t width, std::int32_t height, int zoom);

}  // namespace rp
