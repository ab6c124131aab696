#pragma once
// What the pop-up colour picker decides without a window: its fixed layout,
// the 64 standard swatches and their names, the swatch grid (the custom set
// in user mode takes 8 to 12 columns of smaller cells), the component boxes'
// texts, and hue, saturation and luminance on a 0-240 scale, which its
// palette panel picks from.

#include "common/controls/hsl_scale.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace colour_picker {

// Colours are R | G << 8 | B << 16; this one is "no colour".
inline constexpr std::uint32_t transparent = 0xFF000000u;
[[nodiscard]] constexpr bool is_transparent(std::uint32_t c) noexcept { return c == transparent; }

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] constexpr bool contains(int x, int y) const noexcept {
    return x >= left && x < right && y >= top && y < bottom;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Client pixels of the picker; the palette panel shares its frame.
inline constexpr int width = 373, height = 306, corner_radius = 4, caption_points = 9;
inline constexpr Rect more_button{284, 269, 349, 289};  // "MORE (RGB)", and "LESS" on the palette
inline constexpr Rect confirm_button{284, 244, 349, 264};
inline constexpr Rect swatch_area{15, 10, 255, 250};
inline constexpr std::array<Rect, 3> component_boxes{{{300, 155, 355, 173}, {300, 178, 355, 196}, {300, 201, 355, 219}}};
inline constexpr Rect preview{284, 10, 358, 130};
inline constexpr Rect field{15, 10, 255, 250};  // hue across, saturation up
inline constexpr Rect luminance_strip{15, 255, 255, 270};  // luminance across
inline constexpr int swatch_gap = 5;

inline constexpr const char* more_text = "MORE (RGB)";
inline constexpr const char* less_text = "LESS";
inline constexpr const char* confirm_text = "CONFIRM";
inline constexpr std::array<const char*, 3> component_labels{"R:", "G:", "B:"};

struct Swatch {
  std::uint32_t colour;
  const char* name;
};
inline constexpr std::size_t standard_count = 64;
// Row by row, eight to a row.
extern const std::array<Swatch, standard_count> standard_swatches;

// The grid of one run: n columns (and at most n rows) of square cells.
struct Swatch_grid {
  int columns = 8;
  int cell = 25;
};
// Eight columns of 25 pixels, unless in user mode: then the columns grow
// with the count of custom colours, 8 to 12, and the cells shrink to 49 - 3n.
[[nodiscard]] Swatch_grid swatch_grid(bool user_mode, std::size_t count) noexcept;
[[nodiscard]] Rect swatch_rect(const Swatch_grid& grid, int index) noexcept;
// The grid index under a client point, -1 off the swatches (in a gap or
// beyond n columns or rows); the caller checks the index against its count.
[[nodiscard]] int swatch_at(const Swatch_grid& grid, int x, int y) noexcept;

// A component box's text taken as a number the way atoi reads it (leading
// blanks, a sign, the digits up to the first other character; nothing is
// 0), then held to 0..255. `reset` tells that the box must show the value:
// above 255 or at most 0 (so letters show 0); else it keeps its text.
struct Component_value {
  int value = 0;
  bool reset = false;
};
[[nodiscard]] Component_value component_value(std::string_view text) noexcept;
// The colour with one component (0 red, 1 green, 2 blue) replaced; the
// result is always an ordinary colour (the top byte cleared).
[[nodiscard]] std::uint32_t with_component(std::uint32_t colour, int component, int value) noexcept;
// The component's number for its box (a transparent colour shows 0, 0, 0).
[[nodiscard]] int component_of(std::uint32_t colour, int component) noexcept;

// Hue, saturation and luminance, each 0..240.
using Hsl = hsl_scale::Hsl;
inline constexpr int hsl_max = 240;
[[nodiscard]] Hsl rgb_to_hsl(std::uint32_t colour) noexcept;
// Components outside 0..240 are held to it (a hue of 240 is red again).
[[nodiscard]] std::uint32_t hsl_to_rgb(Hsl hsl) noexcept;

// The palette panel: the colour at a point of the hue/saturation field
// (luminance 120), and the colour with the luminance of a point of the strip.
[[nodiscard]] std::uint32_t field_colour_at(int x, int y) noexcept;
[[nodiscard]] std::uint32_t strip_colour_at(std::uint32_t colour, int x) noexcept;
// Where the markers of a colour stand: the cross hair's centre in the field
// and the strip triangle's apex.
struct Marker_points {
  int cross_x, cross_y, apex_x, apex_y;
};
[[nodiscard]] Marker_points marker_points(std::uint32_t colour) noexcept;

}  // namespace colour_picker
