/*
 * Chooses the icon pair of a caption button from the sheet's floating, pinned and docking state,
 * maps an icon number back to the picture to draw, and places the button in the caption strip.
 */
#include "dialogs/sheet_caption_button.h"

namespace scb = sheet_caption_button;

Caption_button_icons caption_button_icons(bool floating, bool pinned, std::uint32_t style_ex,
                                          std::uint32_t docking_style) noexcept {
  // The tests run in order, so floating_style beats any docking side, and right beats left.
  // Without a match the pin pair is used.
  if (floating && !pinned) {
    if (style_ex & scb::floating_style) return {404, 403};
    if (docking_style & scb::right) return {393, 392};
    if (docking_style & scb::left) return {391, 402};
    if (docking_style & scb::top) return {387, 394};
    if (docking_style & scb::bottom) return {389, 388};
  }
  return {385, 386};
}

Caption_picture caption_picture(int icon) noexcept {
  switch (icon) {
    case 404:
    case 403:
      return Caption_picture::own_panel;
    case 393:
    case 392:
      return Caption_picture::right;
    case 391:
    case 402:
      return Caption_picture::left;
    case 387:
    case 394:
      return Caption_picture::top;
    case 389:
    case 388:
      return Caption_picture::bottom;
    default:
      return Caption_picture::pin;
  }
}

Vu_rect caption_button_rect(const Vu_rect& client, std::int32_t caption_height) noexcept {
  // the close mark takes the strip's last caption_height pixels
  const std::int32_t right = client.right - caption_height;
  const std::int32_t top = client.top + (caption_height - scb::size) / 2;
  // A client area too narrow for the button gives an empty rectangle instead of one reaching past
  // its left edge.
  if (right - scb::size < client.left) return {};
  return {right - scb::size, top, right, top + scb::size};
}
