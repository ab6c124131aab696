// The caption button of a property-sheet bar ("Dock properties toolbar"):
// which picture it shows for the bar's state, where it lies in the caption
// strip and what the picture stands for. A floating bar's button shows the
// side it docks on; a docked or pinned bar's shows a pin.
#pragma once

#include <cstdint>

#include "platform/vudure/vudure_geometry.h"

namespace sheet_caption_button {
inline constexpr int id = 40;
// The bar's extended style of a panel that floats on its own (auto-hidden).
inline constexpr std::uint32_t floating_style = 0x1000;
// The docking sides of a bar's docking style.
inline constexpr std::uint32_t left = 0x1000, top = 0x2000, right = 0x4000, bottom = 0x8000;
inline constexpr std::int32_t size = 16;  // pixels, square
}  // namespace sheet_caption_button

// The picture numbers of the button, as it is and while pressed.
struct Caption_button_icons {
  int normal = 0;
  int pressed = 0;
  friend bool operator==(const Caption_button_icons&, const Caption_button_icons&) = default;
};
// By the bar's state: floating and not pinned, its extended style, then its
// docking side, decide; otherwise (docked or pinned) the pin.
[[nodiscard]] Caption_button_icons caption_button_icons(bool floating, bool pinned, std::uint32_t style_ex,
                                                        std::uint32_t docking_style) noexcept;

// What a picture shows: the side the bar docks on, a pin, or a panel of its own.
enum class Caption_picture : std::uint8_t { pin, own_panel, left, top, right, bottom };
[[nodiscard]] Caption_picture caption_picture(int icon) noexcept;

// The button's square in the caption strip (client pixels): right of the
// title, just before the close mark at the strip's right end.
[[nodiscard]] Vu_rect caption_button_rect(const Vu_rect& client, std::int32_t caption_height) noexcept;
