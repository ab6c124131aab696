/*
 * Works out where a list opens and where a calendar is shifted to, as plain arithmetic on screen
 * rectangles passed by value; the results depend on the arguments alone.
 */
#include "spreadsheet/grid/list_placement.h"

#include <algorithm>

namespace sheet_grid {

List_placement place_list(const Screen_rect& anchor, int width, int height, int list_width, int list_height,
                          const Screen_rect& work) {
  List_placement p;
  // The cell's width is a minimum only when no list width is asked for; a positive `list_width` is
  // taken as it is, even if narrower than the cell.
  const int w = list_width > 0 ? list_width : std::max(width, anchor.right - anchor.left);
  const int h = std::max(list_height > 0 ? list_height : height, 0);
  Screen_rect r{anchor.left, anchor.bottom, anchor.left + w, anchor.bottom + h};
  if (r.right > work.right) {
    // With a work area of 0 to 1000, a cell from 850 to 950 and a list 200 wide, the right edge
    // would be 1050; 750 is still inside, so the list spans 750 to 950.
    if (work.left < anchor.right - w) {
      r.left = anchor.right - w;
      r.right = anchor.right;
      p.flags |= list_left_edge;
    } else {
      r.right = work.right;
    }
  }
  if (!(p.flags & list_left_edge)) p.flags |= list_right_edge;
  if (r.bottom > work.bottom) {
    if (work.top < anchor.top - h) {
      r.top = anchor.top - h;
      r.bottom = anchor.top;
      p.flags |= list_top_edge;
    } else {
      r.bottom = work.bottom;
    }
  }
  if (!(p.flags & list_top_edge)) p.flags |= list_bottom_edge;
  p.rect = r;
  return p;
}

Screen_rect keep_inside(const Screen_rect& editor, const Screen_rect& area) noexcept {
  Screen_rect r = editor;
  const auto shift = [&r](int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  };
  if (r.bottom > area.bottom) shift(0, area.bottom - r.bottom);
  if (r.top < area.top) shift(0, area.top - r.top);
  if (r.right > area.right) shift(area.right - r.right, 0);
  if (r.left < area.left) shift(area.left - r.left, 0);
  return r;
}

}  // namespace sheet_grid
