/*
 * Checks two placement functions that work on plain screen rectangles and need no window. One puts
 * a drop-down list beside its cell within a work area and tells which edges face away from the
 * cell; the other moves an editor's rectangle back into a window without resizing it.
 */
#include "spreadsheet/grid/list_placement.h"

#include <gtest/gtest.h>

using namespace sheet_grid;

// The list opens down and to the right unless it would leave the work area. At the right edge 900
// + 150 passes 1000, so it lines up with the cell's right side: 980 - 150 = 830. At the bottom 718
// + 200 passes 800, so it ends at the cell's top, 700. If neither side has room, it is cut at the
// work area's edge.
TEST(ListPlacement, UnderTheCellWithinTheWorkArea) {
  const Screen_rect work{0, 0, 1000, 800};
  struct Case {
    const char* name;
    Screen_rect anchor;
    int width, height, list_width, list_height;
    List_placement placed;
  };
  const Case cases[] = {
      {"under the cell", {100, 100, 180, 118}, 150, 200, 0, 0, {{100, 118, 250, 318}, list_right_edge | list_bottom_edge}},
      {"at least the cell's width", {100, 100, 400, 118}, 150, 200, 0, 0,
       {{100, 118, 400, 318}, list_right_edge | list_bottom_edge}},
      {"the size asked for", {100, 100, 180, 118}, 150, 200, 260, 90,
       {{100, 118, 360, 208}, list_right_edge | list_bottom_edge}},
      {"left of the cell at the right edge", {900, 100, 980, 118}, 150, 200, 0, 0,
       {{830, 118, 980, 318}, list_left_edge | list_bottom_edge}},
      {"above the cell at the bottom", {100, 700, 180, 718}, 150, 200, 0, 0,
       {{100, 500, 250, 700}, list_right_edge | list_top_edge}},
      {"cut where there is no room", {20, 20, 60, 38}, 1200, 900, 0, 0,
       {{20, 38, 1000, 800}, list_right_edge | list_bottom_edge}},
      {"a negative height counts as none", {100, 100, 180, 118}, 150, -50, 0, 0,
       {{100, 118, 250, 118}, list_right_edge | list_bottom_edge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A zero list width or height leaves the size to the first pair; other values replace it.
    EXPECT_EQ(place_list(c.anchor, c.width, c.height, c.list_width, c.list_height, work), c.placed);
  }
}

// The size is kept while the position moves: a bottom of 350 in a window of 300 shifts the editor
// up by 50. When it cannot fit, the top edge wins and the bottom may stick out.
TEST(DateEditorPlacement, KeptInsideTheWindow) {
  const Screen_rect area{0, 0, 500, 300};
  struct Case {
    const char* name;
    Screen_rect editor, kept;
  } cases[] = {
      {"inside stays", {40, 60, 200, 210}, {40, 60, 200, 210}},
      {"past the bottom moves up", {40, 200, 200, 350}, {40, 150, 200, 300}},
      {"above the top moves down", {40, -20, 200, 130}, {40, 0, 200, 150}},
      {"past the right moves left", {420, 60, 580, 210}, {340, 60, 500, 210}},
      {"left of the left moves right", {-30, 60, 130, 210}, {0, 60, 160, 210}},
      {"taller than the window keeps its top inside", {40, 100, 200, 450}, {40, 0, 200, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keep_inside(c.editor, area), c.kept);
  }
}
