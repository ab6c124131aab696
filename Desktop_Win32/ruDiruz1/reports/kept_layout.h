#pragma once
// What the layout editor keeps of a report for the user: the sizes given to
// its columns and rows (Report_page_grid::sizes_text) and, after them, how
// its window was split: "columns ...; rows ...; split over 120" (two panes
// one over the other, the upper 120 pixels high) or "...; split side 200"
// (side by side, the left one 200 wide). A text without a split is one
// pane.
#include <string>
#include <string_view>

struct Layout_split {
  bool side = false;  // the panes side by side
  int at = 0;         // the first pane's height (width side by side); 0: one pane
  friend bool operator==(const Layout_split&, const Layout_split&) = default;
};

inline constexpr int most_split = 100000;  // a split further out is damaged

// The sizes' text with the split after it (nothing for one pane).
[[nodiscard]] std::string kept_layout_text(std::string_view sizes, Layout_split split);
// A kept text parted into the sizes' text and the split; false, changing
// nothing, when what follows the sizes is not a split.
bool read_kept_layout(std::string_view text, std::string_view& sizes, Layout_split& split);
