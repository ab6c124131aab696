#pragma once
// The hint balloon's portable rules: its size from the measured texts, the
// side its tail takes, where the title, the text and the close button go,
// where the window goes on the screen so that the tail's tip is on the
// anchor, its outline and what a click closes.

#include <cstdint>
#include <vector>

#include "assistance/tray/tray_messages.h"

namespace hint_flag {
inline constexpr std::uint32_t close_button = 0x0001;
inline constexpr std::uint32_t icon = 0x0002;
inline constexpr std::uint32_t close_hot = 0x0010;
inline constexpr std::uint32_t body_highlight = 0x0020;
inline constexpr std::uint32_t red_title = 0x0040;
inline constexpr std::uint32_t buffered = 0x0100;
inline constexpr std::uint32_t translucent = 0x0200;
inline constexpr std::uint32_t tail_bottom_right = 0x1000;  // above and to the left of the point
inline constexpr std::uint32_t tail_bottom_left = 0x2000;   // above and to the right
inline constexpr std::uint32_t tail_top_left = 0x4000;      // below and to the right
inline constexpr std::uint32_t tail_top_right = 0x8000;     // below and to the left
inline constexpr std::uint32_t tails = 0xF000;
}  // namespace hint_flag

namespace hint_balloon {
inline constexpr std::int32_t wrap_width = 300;
inline constexpr std::int32_t tail = 30;       // the tail's length beyond the body
inline constexpr std::int32_t tail_inset = 15;  // the tip's distance from the side
inline constexpr std::uint32_t title_colour = 0x3A3A3A;
inline constexpr std::uint32_t red_title_colour = 0x3A3AE2;
inline constexpr std::uint32_t base_colour = 0xD800A0;  // RGB(160, 0, 216), read as hue, saturation, lightness
}  // namespace hint_balloon

struct Hint_layout {
  std::uint32_t flags = 0;  // with the tail's side chosen
  std::int32_t width = 0;   // of the body
  std::int32_t height = 0;  // of the body; the window is 30 higher
  Tray_rect body_rect, title_rect, text_rect, close_box;
  std::int32_t screen_x = 0, screen_y = 0;
  [[nodiscard]] bool tail_at_bottom() const noexcept {
    return (flags & (hint_flag::tail_bottom_right | hint_flag::tail_bottom_left)) != 0;
  }
};

// Lays the balloon out for an anchor and the measured title and body (each
// (0, 0) when empty). Without a tail flag the side is chosen by the room
// left of and above the anchor.
[[nodiscard]] Hint_layout layout_hint_balloon(Tray_point anchor, Tray_point title_size, Tray_point body_size,
                                              std::uint32_t flags);

// The window's outline (window coordinates, closed by the caller): body with
// corners of radius `radius` and the tail on its side, the tip on the anchor.
[[nodiscard]] std::vector<Tray_point> hint_balloon_outline(const Hint_layout& layout, std::int32_t radius);

// A click in the close box or anywhere in the body closes the balloon's job.
[[nodiscard]] bool hint_click_closes(const Hint_layout& layout, Tray_point p) noexcept;
