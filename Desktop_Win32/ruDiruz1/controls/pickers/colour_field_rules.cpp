/*
 * Plain arithmetic on client pixels and bar values, holding no state of its own. A value becomes a
 * pixel along the track, and that pixel is the kind of position the thumb rectangle is built
 * around; the reverse conversion turns a point back into a value. Pixels here include the 4 pixel
 * inset, while lengths are those of the track alone. The layout and the colour comparison stand
 * apart from these conversions.
 */
#include "controls/pickers/colour_field_rules.h"

#include "common/controls/colour_palette.h"

int colour_bar_value_at(int c, int length) noexcept {
  if (length <= 0) return colour_bar::minimum;
  // With a length of 100, pixel 54 gives 240 * 50 / 100 = 120. The 4.0 keeps the division in
  // floating point until the cast truncates it.
  return static_cast<int>((colour_bar::maximum - colour_bar::minimum) * (c - 4.0) / length);
}

int colour_bar_pixel_of(int value, int length) noexcept {
  // Value 120 on a track of 100 gives 50 + 4 = 54. Integer division merges neighbours on short
  // tracks: value 1 also lands on pixel 4, which reads back as 0.
  return (value - colour_bar::minimum) * length / (colour_bar::maximum - colour_bar::minimum) + colour_bar::inset;
}

Colour_rect colour_bar_thumb(bool horizontal, bool first_side, int pos, int width, int height) noexcept {
  // Position 54 gives 49, so the 11 pixel thumb runs from 49 to 60. At position 4 the -0.5
  // truncates to 0, not -1.
  const int t = static_cast<int>(pos - 4.5);
  if (horizontal) return first_side ? Colour_rect{t, 4, t + 11, 10} : Colour_rect{t, height - 10, t + 11, height - 4};
  return first_side ? Colour_rect{width - 10, t, width - 4, t + 11} : Colour_rect{4, t, 10, t + 11};
}

std::optional<int> colour_bar_key_value(Colour_bar_key key, int value, int repeat, bool horizontal) noexcept {
  int to = value;
  switch (key) {
    case Colour_bar_key::page_up:
      // Goes to the next multiple of ten: 57 gives 60, and 60 gives 70.
      to = value / 10 * 10 + 10;
      break;
    case Colour_bar_key::page_down:
      to = value / 10 * 10 - 10;
      break;
    case Colour_bar_key::end:
      to = colour_bar::maximum;
      break;
    case Colour_bar_key::home:
      to = colour_bar::minimum;
      break;
    case Colour_bar_key::left:
    case Colour_bar_key::right:
      if (!horizontal) return std::nullopt;
      to = key == Colour_bar_key::left ? value - repeat : value + repeat;
      break;
    case Colour_bar_key::up:
    case Colour_bar_key::down:
      if (horizontal) return std::nullopt;
      to = key == Colour_bar_key::up ? value - repeat : value + repeat;
      break;
    case Colour_bar_key::other:
      return std::nullopt;
  }
  // A step past an end is refused, not clamped: 238 plus a repeat of 5 gives none.
  if (to < colour_bar::minimum || to > colour_bar::maximum) return std::nullopt;
  return to;
}

Colour_field_layout colour_field_layout(int w, int h) noexcept {
  Colour_field_layout l;
  l.horizontal = w >= h;
  // A short side of 36 leaves bars 10 thick and is not compact; 35 leaves 9 and is.
  l.compact = (l.horizontal ? (h - 6) / 3 : (w - 6) / 3) < 10;
  if (l.horizontal && l.compact) {
    const int s = static_cast<int>(0.15 * w), m = s > h - 4 ? h - 3 : 0;
    l.bar_width = (w - m - 6) / 3;
    l.bar_height = h - 4;
    for (int i = 0; i < 3; ++i) l.bars[i] = {m + 2 + i * (l.bar_width + 1), 2};
    l.swatch = {5, 6, (s < h - 4 ? s : h - 4) + 2, h - 6};
  } else if (l.horizontal) {
    // For 200 x 66, t is 31: bars of 165 x 20 at x 33 and y 2, 23 and 44, beside a swatch from 5,
    // 6 to 32, 60. The tall branch below swaps the axes.
    const int t = static_cast<int>(0.15 * w + 1);
    l.bar_width = w - t - 4;
    l.bar_height = (h - 6) / 3;
    for (int i = 0; i < 3; ++i) l.bars[i] = {t + 2, 2 + i * (l.bar_height + 1)};
    l.swatch = {5, 6, 2 + static_cast<int>(0.15 * w), 3 * l.bar_height};
  } else if (l.compact) {
    const int s = static_cast<int>(0.15 * h), m = w - 4 < s ? w - 3 : 0;
    l.bar_width = w - 4;
    l.bar_height = (h - m - 6) / 3;
    for (int i = 0; i < 3; ++i) l.bars[i] = {2, m + 2 + i * (l.bar_height + 1)};
    l.swatch = {6, 5, w - 6, (w - 4 < s ? w - 4 : s) + 2};
  } else {
    const int t = static_cast<int>(0.15 * h + 1);
    l.bar_width = (w - 6) / 3;
    l.bar_height = h - t - 4;
    for (int i = 0; i < 3; ++i) l.bars[i] = {2 + i * (l.bar_width + 1), t + 2};
    l.swatch = {6, 5, 3 * l.bar_width, 2 + static_cast<int>(0.15 * h)};
  }
  return l;
}

bool colour_far_from_last(std::uint32_t last, std::uint32_t value) noexcept {
  const Hvs_colour hvs = RGB2HVS(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  const std::uint32_t back = HVS2RGB(hvs.hue, hvs.value, hvs.saturation);
  long d2 = 0;
  for (int shift : {0, 8, 16}) {
    const long d = static_cast<long>((last >> shift) & 0xFF) - static_cast<long>((back >> shift) & 0xFF);
    d2 += d * d;
  }
  // One step of rounding in all three channels sums to 3 and is tolerated; two steps in a single
  // channel give 4 and count as far.
  return d2 > 3;
}
