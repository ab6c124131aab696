// What a canvas that can draw the framework's icons offers besides lines and
// texts (the GDI canvas does; a recording canvas may). A painter asks for it
// with a cast and draws no icon on a canvas without it.
#pragma once

#include <cstdint>

#include "platform/vudure/vudure_geometry.h"

class Vu_icon_canvas {
public:
  virtual ~Vu_icon_canvas() = default;
  // The size of icon `id` as loaded for `asked` pixels; false when the
  // program has no such icon.
  virtual bool icon_size(std::int32_t id, std::int32_t asked, Vu_point& actual) = 0;
  // Draws icon `id` (loaded for `asked` pixels) stretched over the rectangle.
  virtual void draw_icon(std::int32_t id, std::int32_t asked, const Vu_rect& r) = 0;
  // A printer's or a preview's page rather than a screen.
  [[nodiscard]] virtual bool printing() const = 0;
};
