/*
 * Stateless arithmetic for palette colours on a 0-240 scale. HVS2RGB and RGB2HVS convert between
 * that scale and 8-bit channels, and the gradient and the nearest-colour search both build on
 * HVS2RGB. The grid builder fills a list in a fixed nesting order, which sort_colours can then
 * rearrange. The sort gets its order of comparison from sort_dimensions, which weighs the step
 * counts of the same settings that shaped the grid.
 */
#include "common/controls/colour_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// Clamps before rounding, so small floating-point overshoots cannot spill into the neighbouring
// channel's byte. A channel of 0.5 becomes 127.5 and rounds to 128.
std::uint32_t rgb(double r, double g, double b) noexcept {
  auto byte = [](double c) {
    const long v = std::lround(std::clamp(c, 0.0, 1.0) * 255.0);
    return static_cast<std::uint32_t>(v);
  };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

int component(const SColorInfo& c, int dimension) noexcept {
  switch (dimension) {
    case 0:
      return c.hue;
    case 1:
      return c.saturation;
    default:
      return c.value;
  }
}

double cube(double d) noexcept { return d * d * d; }

}  // namespace

// The arguments run hue, value, saturation, while SColorInfo stores hue, saturation, value, so
// take care when passing fields. Value and saturation are clamped; hue wraps. For 60, 240, 240 the
// hue is 1.5 sectors, so sector 1 with f = 0.5 gives q = 0.5, v = 1, p = 0, which packs to
// 0x00FF80.
std::uint32_t HVS2RGB(int hue, int value, int saturation) noexcept {
  const double v = std::clamp(value, 0, 240) / 240.0;
  const double s = std::clamp(saturation, 0, 240) / 240.0;
  // The remainder is taken twice because it is negative for a negative hue: -20 becomes 220, or
  // 5.5 sectors. This keeps the sector within 0 to 5.
  double h = (((hue % 240) + 240) % 240) / 40.0;  // six sectors of 40
  if (s <= 0.0) return rgb(v, v, v);
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return rgb(v, t, p);
    case 1:
      return rgb(q, v, p);
    case 2:
      return rgb(p, v, t);
    case 3:
      return rgb(p, q, v);
    case 4:
      return rgb(t, p, v);
    default:
      return rgb(v, p, q);
  }
}

Hvs_colour RGB2HVS(int red, int green, int blue) noexcept {
  const double r = std::clamp(red, 0, 255) / 255.0, g = std::clamp(green, 0, 255) / 255.0,
               b = std::clamp(blue, 0, 255) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
  Hvs_colour out;
  out.value = static_cast<int>(std::lround(high * 240));
  // Black has no highest channel to divide by, so its saturation is set to 0 directly.
  out.saturation = high <= 0 ? 0 : static_cast<int>(std::lround(span / high * 240));
  // A grey leaves here with hue 0, before the divisions by span below.
  if (span <= 0) return out;
  double h = 0;  // in sectors of 40
  if (high == r)
    h = (g - b) / span;
  else if (high == g)
    h = 2 + (b - r) / span;
  else
    h = 4 + (r - g) / span;
  // Negative only when red is highest and blue exceeds green: -0.5 becomes 5.5, a hue of 220.
  if (h < 0) h += 6;
  // Rounding can reach 240 just below a full turn (5.99 sectors gives 239.6), and the remainder
  // brings that back to 0.
  out.hue = static_cast<int>(std::lround(h * 40)) % 240;
  return out;
}

std::vector<SColorInfo> build_generated_colours(const SColorSortSettings& s) {
  std::vector<SColorInfo> out;
  // Saturation and value need at least two steps because their spacing divides by steps - 1.
  // Settings that fail this yield an empty grid.
  if (s.hue_steps <= 0 || s.saturation_steps <= 1 || s.value_steps <= 1) return out;
  // Hue divides by the full step count and so stops one step before hue_max, since 240 is the same
  // hue as 0. The defaults give hues 0 to 220 by 20, saturations 80 to 200 by 20 and values 80 to
  // 200 by 30, 420 entries in all. Division truncates, so an uneven range ends short of its
  // maximum.
  const int hue_step = (s.hue_max - s.hue_min) / s.hue_steps;
  const int saturation_step = (s.saturation_max - s.saturation_min) / (s.saturation_steps - 1);
  const int value_step = (s.value_max - s.value_min) / (s.value_steps - 1);
  out.reserve(static_cast<std::size_t>(s.hue_steps * s.saturation_steps * s.value_steps));
  for (int i = 0; i < s.hue_steps; ++i)
    for (int j = 0; j < s.saturation_steps; ++j)
      for (int k = 0; k < s.value_steps; ++k)
        out.push_back({static_cast<std::int16_t>(s.hue_min + i * hue_step),
                       static_cast<std::int16_t>(s.saturation_min + j * saturation_step),
                       static_cast<std::int16_t>(s.value_min + k * value_step), std::string()});
  return out;
}

int dimension_steps(const SColorSortSettings& s, int dimension) noexcept {
  switch (dimension) {
    case 0:
      return s.hue_steps;
    case 1:
      return s.saturation_steps;
    default:
      return s.value_steps;
  }
}

// The kind picks the primary dimension, held to 0..2, and of the other two the one with fewer
// steps comes second. With the defaults, kind 1 puts saturation first; value has 5 steps against
// 12 for hue, so the order is saturation, value, hue.
Sort_dimensions sort_dimensions(const SColorSortSettings& s) noexcept {
  const int primary = std::clamp(s.kind, 0, 2);
  int a = -1, b = -1;  // the two others, in hue, saturation, value order
  for (int d = 0; d < 3; ++d) {
    if (d == primary) continue;
    (a < 0 ? a : b) = d;
  }
  const int sa = dimension_steps(s, a), sb = dimension_steps(s, b);
  int secondary;
  if (sa != sb) {
    secondary = sa < sb ? a : b;
  } else {
    // ties: saturation for kind 0, value for kind 1, saturation for kind 2
    secondary = primary == 1 ? 2 : 1;
  }
  const int tertiary = secondary == a ? b : a;
  return {primary, secondary, tertiary};
}

void sort_colours(std::vector<SColorInfo>& colours, const SColorSortSettings& s) {
  const Sort_dimensions d = sort_dimensions(s);
  // Stable, so entries with equal components, such as two names for one colour, keep their
  // relative order.
  std::stable_sort(colours.begin(), colours.end(), [&](const SColorInfo& x, const SColorInfo& y) {
    return std::make_tuple(component(x, d.primary), component(x, d.secondary), component(x, d.tertiary)) <
           std::make_tuple(component(y, d.primary), component(y, d.secondary), component(y, d.tertiary));
  });
}

// The ramp rises quickly and flattens towards step == total, which is white. Step 5 of 10 gives x
// = -0.5, c = 0.75 and value 180, a grey of 191 per channel. The hue of 160 has no effect at
// saturation 0.
std::uint32_t gradient_colour(int step, int total) noexcept {
  if (total <= 0) total = 1;
  const double x = static_cast<double>(step) / total - 1.0;
  const double c = std::clamp(1.0 - x * x, 0.0, 1.0);
  const int value = static_cast<int>(c * 240.0);
  return HVS2RGB(160, value, 0);
}

int find_nearest_colour(const std::vector<SColorInfo>& colours, int hue, int value, int saturation,
                        double& rgb_distance) {
  double best = std::cbrt(3 * cube(240));
  rgb_distance = std::cbrt(3 * cube(255));
  int result = -1;
  const std::uint32_t target = HVS2RGB(hue, value, saturation);
  auto channels = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const SColorInfo& c = colours[i];
    // The cube root of summed cubes lets the largest difference dominate: differences of 20, 10
    // and 0 give about 20.8. The choice is made on this distance alone; the RGB distance is only
    // reported.
    const double d = std::cbrt(cube(std::abs(c.saturation - saturation)) + cube(std::abs(c.value - value)) +
                               cube(std::abs(c.hue - hue)));
    if (d < best) {
      best = d;
      result = static_cast<int>(i);
      // the distance reported belongs to the entry returned
      const std::uint32_t entry = HVS2RGB(c.hue, c.value, c.saturation);
      rgb_distance = std::cbrt(cube(std::abs(channels(entry, 0) - channels(target, 0))) +
                               cube(std::abs(channels(entry, 8) - channels(target, 8))) +
                               cube(std::abs(channels(entry, 16) - channels(target, 16))));
    }
  }
  return result;
}
