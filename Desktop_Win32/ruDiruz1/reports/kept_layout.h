#pragma once
// What the layout editor keeps of a report for the user: the sizes given to
// its columns and rows (Report_page_grid::sizes_text) and, after them, how
// its window was split and where its panes were scrolled:
// "columns ...; rows ...; split over 120" (the upper panes 120 pixels high),
// "...; split side 200" (the left panes 200 wide), both for four panes (over
// first), then "...; scroll 0 40 300 40" (each pane's scroll position, x
// then y, the panes row by row; left out when every pane is at its start).
// A text without a split is one pane; texts kept before scroll positions
// were read as they did.
#include <string>
#include <string_view>
#include <vector>

struct Pane_scroll {
  int x = 0, y = 0;
  friend bool operator==(const Pane_scroll&, const Pane_scroll&) = default;
};

struct Layout_split {
  int over = 0;  // the upper panes' height; 0: not split across
  int side = 0;  // the left panes' width; 0: not split down
  std::vector<Pane_scroll> scrolls;  // one a pane, row by row; empty: every pane at its start
  [[nodiscard]] int panes() const noexcept { return (over > 0 ? 2 : 1) * (side > 0 ? 2 : 1); }
  friend bool operator==(const Layout_split&, const Layout_split&) = default;
};

inline constexpr int most_split = 100000;       // a split further out is damaged
inline constexpr int most_scroll = 100000000;   // so is a scroll position further out

// The sizes' text with the split and the scroll positions after it (nothing
// for one pane at its start).
[[nodiscard]] std::string kept_layout_text(std::string_view sizes, const Layout_split& split);
// A kept text parted into the sizes' text and the split; false, changing
// nothing, when what follows the sizes is not a split and scroll positions
// (one for each pane) as written.
bool read_kept_layout(std::string_view text, std::string_view& sizes, Layout_split& split);
