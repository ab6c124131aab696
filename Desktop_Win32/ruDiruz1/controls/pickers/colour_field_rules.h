#pragma once
// What the HVS colour field decides without a window: where a bar's value
// lies along its track and back, its thumbs, its keys, how the field lays
// out its swatch and three bars, and when a colour the store reports is far
// enough from the last one to move the bars.

#include <cstdint>
#include <optional>

struct Colour_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Colour_rect&, const Colour_rect&) = default;
};

namespace colour_bar {
inline constexpr int minimum = 0, maximum = 240, start = 120;
inline constexpr int inset = 4;  // the track is the client less 4 on every side

// Style bits.
inline constexpr std::uint32_t first_marker = 0x1, second_marker = 0x2;
inline constexpr std::uint32_t hue = 0x10, value = 0x20, saturation = 0x40;
inline constexpr std::uint32_t vertical = 0x100, horizontal = 0x200;
}  // namespace colour_bar

// The value at client pixel `c` of a track `length` pixels long (not
// clamped: outside the track it leaves the range).
[[nodiscard]] int colour_bar_value_at(int c, int length) noexcept;
// The client pixel of a value.
[[nodiscard]] int colour_bar_pixel_of(int value, int length) noexcept;
// A thumb's rectangle for a bar of client size `width` x `height`.
[[nodiscard]] Colour_rect colour_bar_thumb(bool horizontal, bool first_side, int pos, int width, int height) noexcept;

enum class Colour_bar_key { page_up, page_down, end, home, left, right, up, down, other };
// The value a key gives, none when the key does nothing here or the value
// would leave the range; `repeat` is the key message's count.
[[nodiscard]] std::optional<int> colour_bar_key_value(Colour_bar_key key, int value, int repeat,
                                                      bool horizontal) noexcept;

// The field's swatch and bars (hue, saturation, value; one size).
struct Colour_field_layout {
  bool horizontal = true, compact = false;
  int bar_width = 0, bar_height = 0;
  struct {
    int x = 0, y = 0;
  } bars[3];
  Colour_rect swatch;
};
[[nodiscard]] Colour_field_layout colour_field_layout(int width, int height) noexcept;

// Whether a colour the store reports moves the bars: its round trip through
// hue, value and saturation lands farther than a squared distance of 3 from
// the last colour.
[[nodiscard]] bool colour_far_from_last(std::uint32_t last, std::uint32_t value) noexcept;
