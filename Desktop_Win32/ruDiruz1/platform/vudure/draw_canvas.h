// The drawing surface of the framework: shapes, trackers and areas draw in
// device pixels through this interface. The GDI library implements it over a
// device context; tests record what is drawn.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/vudure/log_font.h"
#include "platform/vudure/vudure_geometry.h"

// GDI pen styles: 0 solid, 1 dash, 2 dot, 5 no line.
struct Vu_pen {
  std::int32_t style = 0;
  std::int32_t width = 1;
  std::uint32_t color = 0;
  friend bool operator==(const Vu_pen&, const Vu_pen&) = default;
};

namespace vu_pen_style {
inline constexpr std::int32_t solid = 0;
inline constexpr std::int32_t dash = 1;
inline constexpr std::int32_t dot = 2;
inline constexpr std::int32_t none = 5;
}  // namespace vu_pen_style

namespace vu_text_align {
inline constexpr std::uint32_t left = 0;
inline constexpr std::uint32_t center = 1;
inline constexpr std::uint32_t right = 2;
inline constexpr std::uint32_t vcenter = 4;
}  // namespace vu_text_align

class Vu_canvas {
public:
  virtual ~Vu_canvas() = default;
  // Rectangles are half-open: right and bottom are outside.
  virtual void fill_rect(const Vu_rect& r, std::uint32_t color) = 0;
  virtual void frame_rect(const Vu_rect& r, const Vu_pen& pen) = 0;
  virtual void line(Vu_point from, Vu_point to, const Vu_pen& pen) = 0;
  virtual void polyline(const std::vector<Vu_point>& points, const Vu_pen& pen) = 0;
  virtual void ellipse(const Vu_rect& r, std::uint32_t fill, const Vu_pen& pen) = 0;
  virtual void text(const Vu_rect& r, std::string_view text, const CLogFont& font, std::uint32_t align) = 0;
  // Tracking feedback that a second call at the same place takes away.
  virtual void invert_frame(const Vu_rect& r) = 0;
  // Drawing stays inside the rectangle until the matching pop.
  virtual void push_clip(const Vu_rect& r) = 0;
  virtual void pop_clip() = 0;
};
