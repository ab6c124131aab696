// Points, rectangles and the integer scaling of the drawing framework. No
// window header: the geometry of every view is computed and tested natively.
#pragma once

#include <cstdint>
#include <cstdlib>

struct Vu_point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Vu_point&, const Vu_point&) = default;
};

// Left, top, right, bottom; not normalised unless said so.
struct Vu_rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Vu_rect&, const Vu_rect&) = default;

  [[nodiscard]] std::int32_t width() const noexcept { return right - left; }
  [[nodiscard]] std::int32_t height() const noexcept { return bottom - top; }
  [[nodiscard]] bool is_empty() const noexcept { return right <= left || bottom <= top; }
};

// a * b / c rounded to nearest, halves away from zero, with a 64-bit
// product; -1 when c is 0 or the result does not fit.
[[nodiscard]] std::int32_t mul_div(std::int32_t a, std::int32_t b, std::int32_t c) noexcept;

// Left <= right and top <= bottom.
[[nodiscard]] Vu_rect normalized(Vu_rect r) noexcept;
void inflate(Vu_rect& r, std::int32_t dx, std::int32_t dy) noexcept;
// Both normalised; false (and an empty result) when they do not overlap.
bool intersect(Vu_rect& out, const Vu_rect& a, const Vu_rect& b) noexcept;
[[nodiscard]] bool contains(const Vu_rect& r, Vu_point p) noexcept;

// Colour values are RGB words (0x00BBGGRR); this one, just above every
// colour, means "no colour" (stored settings and scripts use it).
inline constexpr std::uint32_t transparent_color = 0x1000000u;
[[nodiscard]] inline bool IsTransparent(std::uint32_t color) noexcept { return color == transparent_color; }
