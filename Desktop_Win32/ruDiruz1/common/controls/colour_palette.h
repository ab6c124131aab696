#pragma once
// The colours a palette offers, in hue/saturation/value form on the kernel's
// 0-240 scale: the generated grid, its sorts, the gradient and the nearest
// colour. Pure arithmetic; the colour manager keeps the lists.

#include <cstdint>
#include <string>
#include <vector>

struct SColorInfo {
  std::int16_t hue = 0;
  std::int16_t saturation = 240;
  std::int16_t value = 120;
  std::string name;
};

struct SColorSortSettings {
  std::int32_t kind = 1;  // 0 hue first, 1 saturation first, 2 value first
  std::int32_t hue_max = 240, hue_min = 0, hue_steps = 12;
  std::int32_t saturation_max = 200, saturation_min = 80, saturation_steps = 7;
  std::int32_t value_max = 200, value_min = 80, value_steps = 5;
};

// The kernel's colour conversion: hue, value and saturation on 0-240 to
// R | G << 8 | B << 16.
[[nodiscard]] std::uint32_t HVS2RGB(int hue, int value, int saturation) noexcept;
// Its inverse: red, green and blue on 0-255 to hue, value and saturation on
// 0-240 (a grey has hue 0). A colour HVS2RGB made comes back through both
// within a unit per channel.
struct Hvs_colour {
  int hue = 0, value = 0, saturation = 0;
  friend bool operator==(const Hvs_colour&, const Hvs_colour&) = default;
};
[[nodiscard]] Hvs_colour RGB2HVS(int red, int green, int blue) noexcept;

// Hue-major grid: hue outer, saturation, value inner.
[[nodiscard]] std::vector<SColorInfo> build_generated_colours(const SColorSortSettings& s);

// The three dimensions of a sort, in order (0 hue, 1 saturation, 2 value).
struct Sort_dimensions {
  int primary, secondary, tertiary;
};
[[nodiscard]] Sort_dimensions sort_dimensions(const SColorSortSettings& s) noexcept;
// The number of steps of a dimension.
[[nodiscard]] int dimension_steps(const SColorSortSettings& s, int dimension) noexcept;
// Sorts ascending by primary, secondary, tertiary component of the kind.
void sort_colours(std::vector<SColorInfo>& colours, const SColorSortSettings& s);

// A grey ramp step of total: value 240 x (1 - (step/total - 1)^2), clamped.
[[nodiscard]] std::uint32_t gradient_colour(int step, int total) noexcept;

// The index of the entry nearest to the target in hue/saturation/value (the
// first of equal distances), -1 for an empty list; rgb_distance ends as the
// distance, over the 8-bit channels, of the entry at that index (the
// distance of an empty list is (3 x 255^3)^(1/3)).
[[nodiscard]] int find_nearest_colour(const std::vector<SColorInfo>& colours, int hue, int value, int saturation,
                                      double& rgb_distance);
