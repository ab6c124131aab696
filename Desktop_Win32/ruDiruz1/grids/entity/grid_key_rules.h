// The entity grid's own keys, after its key macros: what each key does, the
// Basic variables that hand a key to a macro, and the result with which an
// action asks for the grid's default behaviour. Keys are virtual-key codes.
#pragma once

#include <string_view>

namespace grid_key {
inline constexpr unsigned enter = 0x0D, shift = 0x10, control = 0x11, alt = 0x12;
inline constexpr unsigned up = 0x26, down = 0x28, insert = 0x2D, del = 0x2E;
inline constexpr unsigned f3 = 0x72, f4 = 0x73, f7 = 0x76;
}  // namespace grid_key

enum class Grid_key_action {
  none,
  zone_up,
  zone_down,
  copy,
  cut,
  paste,
  find_next,
  find_previous,
  row_choice,      // Enter: the row-choice action
  row_dbl_click,   // Ctrl+Enter, Shift+Enter: the row double-click action
  delete_element,  // Delete
  add_element,     // F3
  f4_action,       // F4
};

struct Grid_key_state {
  bool ctrl = false;  // Ctrl down without Alt
  bool shift = false;
  bool alt = false;
};

[[nodiscard]] Grid_key_action grid_key_action(unsigned key, Grid_key_state state) noexcept;

// "_ppKeyModifiers": Shift 4, Ctrl 2, Alt 1.
[[nodiscard]] int grid_key_modifiers(Grid_key_state state) noexcept;
// Shift, Ctrl and Alt themselves never reach a macro.
[[nodiscard]] constexpr bool is_modifier_key(unsigned key) noexcept {
  return key == grid_key::shift || key == grid_key::control || key == grid_key::alt;
}
// The Basic variables that hold the key and its modifiers while a macro runs (0 afterwards).
inline constexpr std::string_view key_code_variable = "_ppKeyCode";
inline constexpr std::string_view key_modifiers_variable = "_ppKeyModifiers";

// What a new-element action answers to have the grid create the element itself.
inline constexpr long default_element_creation = 8000000;

// The zones Ctrl+Up and Ctrl+Down jump between, over a grid of n rows in all
// of which h are fixed (the title and the extra header rows, with the f
// footer rows): the header zone (rows 0 to h - f - 1), the data zone (h - f
// to n - f - 1) and the footer zone (the last f).
enum class Grid_zone { header = 0, data = 1, footer = 2 };
[[nodiscard]] Grid_zone grid_zone_of(int grid_row, int h, int f, int n) noexcept;
// The row a jump to the zone focuses: header row 1, the first data row or
// the first footer row; -1 when the zone is not there to jump to (no extra
// header row, fewer than two data rows, no footer row).
[[nodiscard]] int grid_zone_row(Grid_zone zone, int h, int f, int n) noexcept;
// The zone Ctrl+Up (up) or Ctrl+Down leads to from the zone, skipping a data
// zone of fewer than two rows; the same zone when there is nothing to jump to.
[[nodiscard]] Grid_zone grid_zone_jump(Grid_zone from, bool up, int h, int f, int n) noexcept;
