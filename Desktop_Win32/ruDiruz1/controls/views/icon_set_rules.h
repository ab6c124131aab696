#pragma once
// The geometry of an icon view: its three list modes (small icons with the
// caption beside them, medium and large icons with the caption below), the
// arrangement of the cells by rows or by columns, the scroll position and
// where the keys of navigation move the selection.

#include <cstdint>

namespace icon_set {

// Flags of the view's definition.
inline constexpr std::uint32_t no_border = 0x200;
inline constexpr std::uint32_t by_rows = 0x400;
inline constexpr std::uint32_t by_columns = 0x4000;

// The list mode a value asks for: 0 (small icons, a list), 1 or 2.
[[nodiscard]] int clamp_list_mode(long value) noexcept;
[[nodiscard]] int icon_size(int mode) noexcept;
// Rows when the flags say so, else when they do not ask for columns and
// the mode shows icons.
[[nodiscard]] bool row_arrangement(std::uint32_t flags, int mode) noexcept;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Cell {
  int column = 0, row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Geometry {
  int mode = 0;
  bool rows = false;  // row arrangement
  int cell_width = 1, cell_height = 1;
  int visible_rows = 1, visible_columns = 1;
  int row_count = 0, column_count = 0;
  int count = 0;

  // The geometry of `count` items in a client area; `widest` is the widest
  // caption (with its blanks), `line` the height of a line of the font.
  static Geometry of(int mode, std::uint32_t flags, int widest, int line, int client_width, int client_height,
                     int count) noexcept;
  // The cell of the item at a place of the list.
  [[nodiscard]] Cell cell_of(int index) const noexcept;
  // The item at a cell; -1 when none.
  [[nodiscard]] int index_at(Cell cell) const noexcept;
  // The number of lines the scroll position runs over (rows or columns).
  [[nodiscard]] int lines() const noexcept { return rows ? row_count : column_count; }
  [[nodiscard]] int page() const noexcept { return rows ? visible_rows : visible_columns; }
  [[nodiscard]] int clamp_scroll(int position) const noexcept;
  // A cell's rectangle with the view scrolled to `scroll`.
  [[nodiscard]] Rect rect_of(Cell cell, int scroll) const noexcept;
  // The scroll position that shows the cell (the same when it shows).
  [[nodiscard]] int scroll_to_show(Cell cell, int scroll) const noexcept;
};

// Keys of navigation (their virtual-key codes).
enum Key : unsigned { page_up = 0x21, page_down = 0x22, end = 0x23, home = 0x24, left = 0x25, up = 0x26, right = 0x27,
                      down = 0x28 };

struct Move {
  bool handled = false;  // the key is one of navigation
  int target = -1;       // the item to select; -1: the selection stays
  int scroll = 0;        // the scroll position before the move
};
// Where a key moves from the current item (-1: none) at a scroll position.
[[nodiscard]] Move key_move(const Geometry& g, int current, unsigned key, int scroll) noexcept;

}  // namespace icon_set
