// Where the drop-down list of a list cell opens: under the cell, at least
// as wide as it, kept within the work area by moving it left of or above
// the cell when there is room, else cut at the area's edge. The flags name
// the edges a resize from the corner opposite the cell moves.
#pragma once

namespace sheet_grid {

struct Screen_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Screen_rect&, const Screen_rect&) = default;
};

enum : int { list_right_edge = 1, list_left_edge = 2, list_bottom_edge = 4, list_top_edge = 8 };

struct List_placement {
  Screen_rect rect;
  int flags = 0;
  friend bool operator==(const List_placement&, const List_placement&) = default;
};

// `width`, `height`: the window's size now; `list_width`, `list_height`: the
// size asked for (0 keeps the placed size).
[[nodiscard]] List_placement place_list(const Screen_rect& anchor, int width, int height, int list_width,
                                        int list_height, const Screen_rect& work_area);

// A date cell's calendar at `editor` kept inside `area`: moved up when its
// bottom passes the area's, down when its top lies above it, then left and
// right likewise (a calendar larger than the area keeps its top-left inside).
[[nodiscard]] Screen_rect keep_inside(const Screen_rect& editor, const Screen_rect& area) noexcept;

}  // namespace sheet_grid
