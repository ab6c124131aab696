#pragma once
// The scroll bars of a text window, worked out without a window: the
// vertical bar runs over a percentage of the rows (0-100), the horizontal
// bar over the text's pixels; a bar whose page is hidden_page has nothing
// to scroll and is hidden.

namespace text_scroll {

inline constexpr int vertical_range = 100;
// A page larger than any range: the bar has nothing to scroll.
inline constexpr int hidden_page = 20000;
// Pixels the horizontal range reaches past the text.
inline constexpr int horizontal_reach = 100;

struct Bar {
  int position = 0;
  int page = hidden_page;
  [[nodiscard]] bool hidden() const noexcept { return page == hidden_page; }
};

// The vertical bar of rows first..first+visible-1 shown of `rows`; hidden
// when every row shows from the top, or when vertical scrolling is off.
[[nodiscard]] Bar vertical_bar(int first, int visible, int rows, bool enabled) noexcept;
// The rows to scroll by when the thumb is dropped at a position.
[[nodiscard]] int thumb_delta(int position, int first, int visible, int rows) noexcept;
// The rows a wheel turn scrolls by: a row per 40 units, down for a turn toward the user.
[[nodiscard]] int wheel_rows(int delta) noexcept;

// The horizontal bar of a text `text_width` pixels wide seen `offset`
// pixels scrolled through a client `client_width` wide: its range's end
// (text width plus the reach), position and page in pixels; hidden when the
// text fits or the bar is not shown.
struct Horizontal_bar : Bar {
  int range = 0;
};
[[nodiscard]] Horizontal_bar horizontal_bar(int text_width, int client_width, int offset, bool shown) noexcept;
// The horizontal line step: a thirtieth of the client width, at least a pixel.
[[nodiscard]] int horizontal_line_step(int client_width) noexcept;
// The horizontal bar shows only while tracking, or for a text of at least
// 2000 lines, and with room for one row.
[[nodiscard]] bool shows_horizontal_bar(bool tracking, int line_count, int client_height, int row_height) noexcept;

}  // namespace text_scroll
