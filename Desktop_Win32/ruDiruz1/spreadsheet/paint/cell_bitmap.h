// Pictures of BITMAP cells: a project bitmap's stored bytes, either a
// packed device-independent bitmap or an image file, decoded into pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Top-down pixels as 0x00RRGGBB words (the layout of a 32-bit DIB).
struct Cell_bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
  // Pictures with transparent parts also as premultiplied 0xAARRGGBB words
  // (for alpha blending onto what is below); empty for opaque ones.
  std::vector<std::uint32_t> premultiplied;
  [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
};

// Larger pictures are refused rather than decoded.
inline constexpr std::int32_t cell_bitmap_max_side = 4096;

// False (and an empty bitmap) for bytes that hold no picture this reads:
// packed DIBs of 1, 4, 8, 24 or 32 bits without compression (BI_RGB, and
// BI_BITFIELDS for 32 bits), and the image files the image decoder knows
// (PNG, BMP, JPEG, GIF).
bool decode_cell_bitmap(std::span<const std::uint8_t> bytes, Cell_bitmap& out);

// The picture turned clockwise by a number of quarter turns (0 to 3).
[[nodiscard]] Cell_bitmap rotated_picture(const Cell_bitmap& picture, int quarter_turns);
