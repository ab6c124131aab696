// Small drawing and selection helpers the tools share: what lies under a
// point, selecting it, and rectangles that answer whether they meet.
#pragma once

#include <cstdint>

#include "platform/vudure/draw_area.h"

// A rectangle with the framework's intersection test.
struct rect : Vu_rect {
  rect() = default;
  rect(const Vu_rect& r) noexcept : Vu_rect(r) {}  // NOLINT: a view of any rectangle
  // True when the two (normalised) rectangles share a non-empty part.
  [[nodiscard]] bool IntersectRect(const Vu_rect& other, int = 0) const noexcept {
    Vu_rect out;
    return intersect(out, normalized(*this), normalized(other));
  }
};

namespace xdraw {

// The front shape under a logical point, or null.
[[nodiscard]] CShape* PrimaryObjectHitTest(CDrawArea& area, std::int32_t x, std::int32_t y);

// Selects the front selectable shape under a logical point (adding it to the
// selection when `add`), skipping `except`; true when one was selected.
bool SelectObject(std::int32_t x, std::int32_t y, CDrawArea* area, bool add, CShape* except, bool update, int mode);

// The colour with each channel lowered by `percent` of itself (0..100).
[[nodiscard]] std::uint32_t get_darker_color(std::uint32_t color, int percent) noexcept;

}  // namespace xdraw
