/*
 * Plain integer arithmetic on rectangles and points, with right and bottom edges outside the
 * rectangle.
 */
#include "platform/vudure/vudure_geometry.h"

#include <algorithm>
#include <limits>

std::int32_t mul_div(std::int32_t a, std::int32_t b, std::int32_t c) noexcept {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t d = c;
  // Sign and magnitude are split so that halves round away from zero: -7 * 1 / 2 gives (7 + 1) / 2
  // = 4, then -4.
  const bool negative = (p < 0) != (d < 0);
  std::uint64_t up = p < 0 ? 0 - static_cast<std::uint64_t>(p) : static_cast<std::uint64_t>(p);
  std::uint64_t ud = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
  std::uint64_t q = (up + ud / 2) / ud;
  // The negative side reaches one further, to -2147483648.
  if (q > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1u : 0u)) return -1;
  return negative ? static_cast<std::int32_t>(0 - static_cast<std::int64_t>(q)) : static_cast<std::int32_t>(q);
}

Vu_rect normalized(Vu_rect r) noexcept {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

void inflate(Vu_rect& r, std::int32_t dx, std::int32_t dy) noexcept {
  r.left -= dx;
  r.top -= dy;
  r.right += dx;
  r.bottom += dy;
}

bool intersect(Vu_rect& out, const Vu_rect& a, const Vu_rect& b) noexcept {
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that only touch, one ending at 10 and the other starting there, count as not
  // overlapping.
  if (out.is_empty()) {
    out = {};
    return false;
  }
  return true;
}

bool contains(const Vu_rect& r, Vu_point p) noexcept {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
