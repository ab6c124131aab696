#pragma once
// What a dialog's draggable bar decides without a window: its position from
// the pointer, from its layout record, and the move of its record and of
// every edge anchored to it in the dialog's controls manager.

#include <cstdint>

class CControlsManager;
struct SRPCtrlInfo;

// Bits of a bar's definition flags.
namespace splitter_flags {
inline constexpr std::uint32_t exists = 0x20;
inline constexpr std::uint32_t thin = 0x40;           // 2 pixels thick, drawn sunken
inline constexpr std::uint32_t pixels = 0x80;         // a pixel position, not a percentage
inline constexpr std::uint32_t from_far_edge = 0x100;  // with pixels: from the right or bottom edge
inline constexpr std::uint32_t no_frame = 0x200;
}  // namespace splitter_flags

[[nodiscard]] constexpr int splitter_thickness(std::uint32_t flags) noexcept {
  return (flags & splitter_flags::thin) ? 2 : 4;
}

// The position for a pointer at `at` (client pixels along the bar's axis)
// in a client size of `size`: clamped into the client, then a percentage
// (50 for a size of 0), a pixel offset, or an offset from the far edge.
[[nodiscard]] int splitter_position_at(int at, int size, std::uint32_t flags) noexcept;
// The position the record gives (the left or top edge), 50 without a record.
[[nodiscard]] int splitter_position_of(const SRPCtrlInfo* record, std::uint32_t flags, bool vertical) noexcept;
// Moves the bar's record to the position and every edge anchored to it
// (pixel bars keep the distance first laid out), then places the controls.
// False when the manager has no record of the bar.
bool move_splitter(CControlsManager& manager, long id, int position, std::uint32_t flags, bool vertical);
