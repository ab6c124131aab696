#pragma once
// Hue, saturation and luminance on a scale of 0..top (240 for the colour
// picker, 255 elsewhere), to and from 0x00BBGGRR colours, in integer steps
// that round the same way everywhere.

#include <algorithm>
#include <cstdint>

namespace hsl_scale {

struct Hsl {
  int hue = 0;
  int saturation = 0;
  int luminance = 0;
  friend constexpr bool operator==(const Hsl&, const Hsl&) = default;
};

inline constexpr int rgb_top = 255;

// The hue a grey gets: it has none.
constexpr int undefined_hue(int top) noexcept { return top * 2 / 3; }

constexpr Hsl from_rgb(std::uint32_t colour, int top) noexcept {
  const int r = static_cast<int>(colour & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
            b = static_cast<int>((colour >> 16) & 0xFF);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.luminance = std::min(((mx + mn) * top + rgb_top) / (2 * rgb_top), top);
  if (mx == mn) {
    out.hue = undefined_hue(top);
    return out;
  }
  if (out.luminance <= top / 2)
    out.saturation = ((mx - mn) * top + (mx + mn) / 2) / (mx + mn);
  else
    out.saturation = ((mx - mn) * top + (2 * rgb_top - mx - mn) / 2) / (2 * rgb_top - mx - mn);
  out.saturation = std::min(out.saturation, top);
  const int rd = ((mx - r) * (top / 6) + (mx - mn) / 2) / (mx - mn);
  const int gd = ((mx - g) * (top / 6) + (mx - mn) / 2) / (mx - mn);
  const int bd = ((mx - b) * (top / 6) + (mx - mn) / 2) / (mx - mn);
  if (r == mx)
    out.hue = bd - gd;
  else if (g == mx)
    out.hue = top / 3 + rd - bd;
  else
    out.hue = 2 * top / 3 + gd - rd;
  if (out.hue < 0) out.hue += top;
  if (out.hue > top) out.hue -= top;
  return out;
}

// One channel from the two magic values and a hue.
constexpr int hue_channel(int n1, int n2, int hue, int top) noexcept {
  if (hue < 0) hue += top;
  if (hue > top) hue -= top;
  if (hue < top / 6) return n1 + (((n2 - n1) * hue + top / 12) / (top / 6));
  if (hue < top / 2) return n2;
  if (hue < top * 2 / 3) return n1 + (((n2 - n1) * (top * 2 / 3 - hue) + top / 12) / (top / 6));
  return n1;
}

// Values outside 0..top are held to it.
constexpr std::uint32_t to_rgb(Hsl hsl, int top) noexcept {
  const int h = std::clamp(hsl.hue, 0, top), s = std::clamp(hsl.saturation, 0, top),
            l = std::clamp(hsl.luminance, 0, top);
  int r = 0, g = 0, b = 0;
  if (s == 0) {
    r = g = b = (l * rgb_top) / top;
  } else {
    const int m2 = l <= top / 2 ? (l * (top + s) + top / 2) / top : l + s - (l * s + top / 2) / top;
    const int m1 = 2 * l - m2;
    r = (hue_channel(m1, m2, h + top / 3, top) * rgb_top + top / 2) / top;
    g = (hue_channel(m1, m2, h, top) * rgb_top + top / 2) / top;
    b = (hue_channel(m1, m2, h - top / 3, top) * rgb_top + top / 2) / top;
  }
  const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) | (c(g) << 8) | (c(b) << 16);
}

}  // namespace hsl_scale
