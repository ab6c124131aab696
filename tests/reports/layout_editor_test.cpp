#include <gtest/gtest.h>

#include "reports/layout_editor.h"
#include "reports/layout_selection_server.h"

namespace {

using Handle = Report_layout_editor::Handle;

// A page of 10000 x 10000: a text, a frame, a line across the bottom.
rp::CReport sample() {
  rp::CReport r;
  std::string error;
  EXPECT_TRUE(rp::parse_report("KVREPORT 1\npaper 10000 10000\n"
                               "page\n text 1000 1000 2000 1000 \"a\"\n frame 5000 5000 2000 2000\n"
                               " line 1000 9000 9000 9000\nend page\n"
                               "page\n frame 0 0 100 100\nend page\nend report\n",
                               r, error))
      << error;
  return r;
}

rp::Rect rect_of(const Report_layout_editor& e, int cell) { return e.cells()[static_cast<std::size_t>(cell)].rect; }

TEST(LayoutEditor, HitsCellsHandlesAndLines) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  struct Case {
    int x, y, cell;
    Handle handle;
  } cases[] = {
      {1500, 1500, 0, Handle::body}, {6000, 6000, 1, Handle::body}, {4000, 4000, -1, Handle::none},
      {5000, 9100, 2, Handle::body},  // near the line
      {5000, 9400, -1, Handle::none},
      {7000, 7000, 1, Handle::body},  // a corner without the selection is the body
  };
  for (const Case& c : cases) {
    const auto h = e.hit(c.x, c.y);
    EXPECT_EQ(h.cell, c.cell) << c.x << "," << c.y;
    EXPECT_EQ(h.handle, c.handle) << c.x << "," << c.y;
  }
  e.press(6000, 6000, false);
  e.release(6000, 6000);
  EXPECT_EQ(e.hit(7000, 7000).handle, Handle::size);
  EXPECT_EQ(e.hit(7100, 7100).handle, Handle::size);
}

TEST(LayoutEditor, ADragMovesTheSelectionAsOneUndoStep) {
  rp::CReport r = sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  e.press(1500, 1500, false);
  EXPECT_EQ(e.selection(), std::vector<int>{0});
  e.drag(1600, 1700);
  e.drag(2500, 3500);
  e.release(2500, 3500);
  EXPECT_EQ(rect_of(e, 0), (rp::Rect{2000, 3000, 2000, 1000}));
  EXPECT_TRUE(e.changed());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
  EXPECT_FALSE(e.changed());
  EXPECT_FALSE(e.undo());
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(rect_of(e, 0), (rp::Rect{2000, 3000, 2000, 1000}));
  // a press and release without moving is no step
  e.press(2500, 3500, false);
  e.release(2500, 3500);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
}

TEST(LayoutEditor, TheSelectionStaysOnThePaperTogether) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  e.press(1500, 1500, false);
  e.release(1500, 1500);
  e.press(6000, 6000, true);  // toggled in: both selected
  e.release(6000, 6000);
  ASSERT_EQ(e.selection().size(), 2u);
  e.press(6000, 6000, false);
  e.drag(60000, 60000);
  e.release(60000, 60000);
  // the frame reaches the paper's edge; the text moved as far
  EXPECT_EQ(rect_of(e, 1), (rp::Rect{8000, 8000, 2000, 2000}));
  EXPECT_EQ(rect_of(e, 0), (rp::Rect{4000, 4000, 2000, 1000}));
  EXPECT_FALSE(e.nudge(100, 0));  // nothing can move further right
  EXPECT_TRUE(e.nudge(-100, 0));
  EXPECT_EQ(rect_of(e, 1).left, 7900);
}

TEST(LayoutEditor, TheSizeHandleSizesWithinItsLimits) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  e.press(6000, 6000, false);
  e.release(6000, 6000);
  struct Case {
    int to_x, to_y;
    rp::Rect rect;
  } cases[] = {
      {8000, 7500, {5000, 5000, 3000, 2500}},
      {1000, 1000, {5000, 5000, 100, 100}},     // not below the least size
      {20000, 20000, {5000, 5000, 5000, 5000}}, // not over the paper
  };
  for (const Case& c : cases) {
    const rp::Rect at = rect_of(e, 1);
    const int corner_x = at.left + at.width, corner_y = at.top + at.height;
    ASSERT_EQ(e.hit(corner_x, corner_y).handle, Handle::size);
    e.press(corner_x, corner_y, false);
    e.drag(c.to_x, c.to_y);
    e.release(c.to_x, c.to_y);
    EXPECT_EQ(rect_of(e, 1), c.rect) << c.to_x << "," << c.to_y;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(e.undo());
  EXPECT_EQ(rect_of(e, 1), (rp::Rect{5000, 5000, 2000, 2000}));
}

TEST(LayoutEditor, ABandSelectsTheCellsWhollyInside) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  e.press(500, 500, false);
  e.drag(7500, 7500);
  ASSERT_TRUE(e.band());
  EXPECT_EQ(*e.band(), (rp::Rect{500, 500, 7000, 7000}));
  e.release(7500, 7500);
  EXPECT_EQ(e.selection(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(e.band());
  EXPECT_FALSE(e.can_undo());  // selecting is no change
  // a band of zero height still selects (nothing here) and clears the old selection
  e.press(100, 100, false);
  e.release(900, 100);
  EXPECT_TRUE(e.selection().empty());
}

TEST(LayoutEditor, DeleteTabAndPagesWithUndo) {
  rp::CReport r = sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  EXPECT_TRUE(e.step(true));
  EXPECT_EQ(e.selection(), std::vector<int>{0});
  EXPECT_FALSE(e.step(false));  // no page above: the selection stays
  EXPECT_EQ(e.selection(), std::vector<int>{0});
  e.select_all();
  ASSERT_TRUE(e.delete_selection());
  EXPECT_TRUE(e.cells().empty());
  EXPECT_FALSE(e.delete_selection());
  ASSERT_TRUE(e.set_page(1));
  EXPECT_FALSE(e.set_page(2));
  // undo goes back to the page it changed
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.page(), 0);
  EXPECT_EQ(r, before);
  EXPECT_EQ(e.selection(), (std::vector<int>{0, 1, 2}));
}

// Copied cells paste onto another page at their places and become the
// selection; a cut and a paste are one undo step each.
TEST(LayoutEditor, CutCopyAndPasteBetweenPagesWithUndo) {
  rp::CReport r = sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  EXPECT_EQ(e.copy_selection(), "");  // nothing selected
  e.press(6000, 6000, false);
  e.release(6000, 6000);
  e.press(1500, 1500, true);
  e.release(1500, 1500);
  const std::string copied = e.copy_selection();
  EXPECT_FALSE(e.changed());
  ASSERT_TRUE(e.set_page(1));
  std::string error;
  ASSERT_TRUE(e.paste(copied, error)) << error;
  ASSERT_EQ(e.cells().size(), 3u);
  // in the page's drawing order, whatever order they were selected in
  EXPECT_EQ(e.cells()[1], before.pages[0].cells[0]);
  EXPECT_EQ(e.cells()[2], before.pages[0].cells[1]);
  EXPECT_EQ(e.selection(), (std::vector<int>{1, 2}));
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
  // a cut (their text, then the delete) takes the cells away as one step
  ASSERT_TRUE(e.set_page(0));
  e.press(5000, 9000, false);
  e.release(5000, 9000);
  const std::string cut = e.copy_selection();
  ASSERT_TRUE(e.delete_selection());
  EXPECT_EQ(e.cells().size(), 2u);
  std::string pasted_error;
  ASSERT_TRUE(e.paste(cut, pasted_error)) << pasted_error;
  EXPECT_EQ(e.cells().back(), before.pages[0].cells[2]);
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
  EXPECT_FALSE(e.changed());
}

// What is not one page of cells is refused and changes nothing; cells from
// a larger paper are moved and shrunk onto this one.
TEST(LayoutEditor, PastingRefusesDamagedTextAndKeepsCellsOnThePaper) {
  const char* refused[] = {
      "",
      "some words",
      "KVREPORT 2\npaper 100 100\npage\n frame 0 0 10 10\nend page\nend report\n",  // newer
      "KVREPORT 1\npaper 100 100\npage\n frame 0 0 10\nend page\nend report\n",     // damaged
      "KVREPORT 1\npaper 100 100\npage\n frame 0 0 10 10\nend page\n",               // cut short
      "KVREPORT 1\npaper 100 100\npage\nend page\nend report\n",                     // no cells
      "KVREPORT 1\npaper 100 100\npage\n frame 0 0 1 1\nend page\npage\n frame 0 0 1 1\nend page\nend report\n",
  };
  rp::CReport r = sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  for (const char* text : refused) {
    std::string error;
    EXPECT_FALSE(e.paste(text, error)) << text;
    EXPECT_EQ(error, "The clipboard holds no report cells that can be pasted.");
  }
  EXPECT_EQ(r, before);
  EXPECT_FALSE(e.can_undo());

  std::string error;
  ASSERT_TRUE(e.paste("KVREPORT 1\npaper 30000 30000\npage\n frame 9000 2000 3000 3000\n"
                      " graphic 0 0 25000 12000 number 1\n line 12000 500 8000 500\nend page\nend report\n",
                      error))
      << error;
  ASSERT_EQ(e.cells().size(), 6u);
  EXPECT_EQ(rect_of(e, 3), (rp::Rect{7000, 2000, 3000, 3000}));
  EXPECT_EQ(rect_of(e, 4), (rp::Rect{0, 0, 10000, 10000}));
  // a line keeps its direction: from (10000, 500) leftwards 4000
  EXPECT_EQ(rect_of(e, 5), (rp::Rect{10000, 500, -4000, 0}));
}

// The pointer over a point tells what a press there does; the hovered cell
// follows the mouse, none while a button is held.
TEST(LayoutEditor, ThePointerAndTheHoveredCellFollowTheMouse) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  using Pointer = Report_layout_editor::Pointer;
  e.press(6000, 6000, false);  // the frame selected
  e.release(6000, 6000);
  struct Case {
    int x, y;
    Pointer pointer;
    int hovered;
  } cases[] = {
      {4000, 4000, Pointer::arrow, -1}, {1500, 1500, Pointer::cross, 0}, {6000, 6000, Pointer::move, 1},
      {7000, 7000, Pointer::size, 1},   {5000, 9100, Pointer::cross, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.pointer_at(c.x, c.y), c.pointer) << c.x << "," << c.y;
    e.hover(c.x, c.y);
    EXPECT_EQ(e.hovered(), c.hovered) << c.x << "," << c.y;
  }
  EXPECT_FALSE(e.hover(5000, 9100));  // no change
  e.press(1500, 1500, false);
  EXPECT_EQ(e.hovered(), -1);
  EXPECT_TRUE(e.hover(1600, 1600) == false && e.hovered() == -1);  // dragging: none
  e.release(1600, 1600);
  // a deletion forgets the hovered cell, whose number may be gone
  e.hover(5000, 9100);
  e.select_all();
  ASSERT_TRUE(e.delete_selection());
  EXPECT_EQ(e.hovered(), -1);
}

// A cell's properties changed in one step: its text, height, weight and
// alignment go in, its kind stays, values out of bounds are held to them and
// the box stays on the paper; an unchanged cell or a missing one is no step,
// and undo brings the cell back.
TEST(LayoutEditor, ACellsPropertiesChangeAsOneStepKeptInBounds) {
  rp::CReport r = sample();
  Report_layout_editor e(r);
  const rp::Cell before = e.cells()[0];
  rp::Cell changed = before;
  changed.text = "Title";
  changed.size = 600;
  changed.bold = true;
  changed.align = rp::Align::center;
  changed.kind = rp::Report_cell_kind::frame;  // the kind stays
  ASSERT_TRUE(e.set_cell(0, changed));
  const rp::Cell& now = e.cells()[0];
  EXPECT_EQ(now.kind, rp::Report_cell_kind::text);
  EXPECT_EQ(now.text, "Title");
  EXPECT_EQ(now.size, 600);
  EXPECT_TRUE(now.bold);
  EXPECT_EQ(now.align, rp::Align::center);
  EXPECT_EQ(now.rect, before.rect);
  EXPECT_EQ(e.selection(), std::vector<int>{0});
  EXPECT_TRUE(e.changed());
  EXPECT_FALSE(e.set_cell(0, e.cells()[0]));  // nothing changes
  EXPECT_FALSE(e.set_cell(3, before));
  EXPECT_FALSE(e.set_cell(-1, before));

  struct Case {
    rp::Rect rect;
    std::int32_t size, pen;
    rp::Rect kept;
    std::int32_t size_kept, pen_kept;
  } cases[] = {
      {{9500, 9500, 2000, 1000}, 5, -3, {8000, 9000, 2000, 1000}, Report_layout_editor::min_text_size, 0},
      {{-100, 200, 20000, 10}, 99999, 5000, {0, 200, 10000, Report_layout_editor::min_size},
       Report_layout_editor::max_text_size, Report_layout_editor::max_pen},
  };
  for (const Case& c : cases) {
    rp::Cell odd = e.cells()[0];
    odd.rect = c.rect;
    odd.size = c.size;
    odd.pen = c.pen;
    ASSERT_TRUE(e.set_cell(0, odd));
    EXPECT_EQ(e.cells()[0].rect, c.kept);
    EXPECT_EQ(e.cells()[0].size, c.size_kept);
    EXPECT_EQ(e.cells()[0].pen, c.pen_kept);
  }
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.cells()[0], before);
  EXPECT_FALSE(e.changed());
}

// Four pages of one 10000 x 10000 paper, two to a row: page 0 holds two
// frames, page 1 none, page 2 one, page 3 one.
rp::CReport grid_sample() {
  rp::CReport r;
  std::string error;
  EXPECT_TRUE(rp::parse_report("KVREPORT 1\npaper 10000 10000\n"
                               "page\n frame 1000 1000 1000 1000\n frame 6000 6000 1000 1000\nend page\n"
                               "page\nend page\n"
                               "page\n frame 2000 2000 1000 1000\nend page\n"
                               "page\n text 3000 3000 2000 1000 \"t\"\nend page\nend report\n",
                               r, error))
      << error;
  return r;
}

TEST(LayoutEditorGrid, PagesLieInRowsWithGapsBetween) {
  rp::CReport r = grid_sample();
  Report_layout_editor e(r);
  e.set_columns(2);
  EXPECT_EQ(e.rows(), 2);
  const int step = 10000 + Report_layout_editor::page_gap;
  EXPECT_EQ(e.page_origin(3), (Report_layout_editor::Point{step, step}));
  EXPECT_EQ(e.grid_size(), (Report_layout_editor::Point{step + 10000, step + 10000}));
  struct Case {
    int x, y, page;
  } cases[] = {{0, 0, 0}, {10000, 10000, 0}, {10500, 500, -1}, {step, 0, 1}, {500, step + 10, 2},
               {step + 9999, step + 9999, 3}, {-1, 0, -1}, {3 * step, 0, -1}, {0, 2 * step, -1}};
  for (const Case& c : cases) EXPECT_EQ(e.page_at(c.x, c.y), c.page) << c.x << "," << c.y;
  EXPECT_EQ(e.page_in_adjacent_row(0, true), 2);
  EXPECT_EQ(e.page_in_adjacent_row(1, true), 3);
  EXPECT_EQ(e.page_in_adjacent_row(2, true), -1);
  EXPECT_EQ(e.page_in_adjacent_row(3, false), 1);
  e.set_columns(0);
  EXPECT_EQ(e.columns(), 1);
  e.set_columns(99);
  EXPECT_EQ(e.columns(), Report_layout_editor::max_columns);
}

// A press in the grid makes its page current; a band across two pages
// selects on both, a drag then moves the cells of both pages as one step,
// each kept on its paper; Ctrl+C's text needs the selection on one page.
TEST(LayoutEditorGrid, TheSelectionSpansPagesAndMovesTogether) {
  rp::CReport r = grid_sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  e.set_columns(2);
  const int step = 10000 + Report_layout_editor::page_gap;
  // a band from page 0's lower half down into page 2
  e.press_in_grid(500, 5500, false);
  EXPECT_EQ(e.page(), 0);
  e.drag_in_grid(8000, step + 4000);
  e.release_in_grid(8000, step + 4000);
  EXPECT_EQ(e.selection_on(0), std::vector<int>{1});
  EXPECT_EQ(e.selection_on(2), std::vector<int>{0});
  EXPECT_EQ(e.selected_count(), 2);
  EXPECT_EQ(e.pages_with_selection(), 2);
  EXPECT_EQ(e.single_selection_page(), -1);
  EXPECT_EQ(e.copy_selection(), "");  // cells of two pages copy nothing
  // a drag on page 2's frame moves page 0's too, as far as both can go
  e.press_in_grid(2500, step + 2500, false);
  EXPECT_EQ(e.page(), 2);
  e.drag_in_grid(2500 + 5000, step + 2500 + 500);
  e.release_in_grid(2500 + 5000, step + 2500 + 500);
  EXPECT_EQ(r.pages[0].cells[1].rect, (rp::Rect{9000, 6500, 1000, 1000}));  // stopped at the edge
  EXPECT_EQ(r.pages[2].cells[0].rect, (rp::Rect{5000, 2500, 1000, 1000}));
  EXPECT_EQ(r.pages[0].cells[0], before.pages[0].cells[0]);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
  EXPECT_FALSE(e.undo());
  // a press on one cell alone clears the other page's selection
  e.press_in_grid(step + 3500, step + 3500, false);  // page 3's text
  e.release_in_grid(step + 3500, step + 3500);
  EXPECT_EQ(e.page(), 3);
  EXPECT_EQ(e.selection(), std::vector<int>{0});
  EXPECT_EQ(e.selected_count(), 1);
  EXPECT_NE(e.copy_selection(), "");
  // a press in a gap keeps the current page and clears the selection
  e.press_in_grid(10500, 500, false);
  e.release_in_grid(10500, 500);
  EXPECT_EQ(e.page(), 3);
  EXPECT_EQ(e.selected_count(), 0);
  // select all and delete take every page's cells in one step
  e.select_all();
  EXPECT_EQ(e.selected_count(), 4);
  ASSERT_TRUE(e.delete_selection());
  for (const rp::Page& p : r.pages) EXPECT_TRUE(p.cells.empty());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
}

// Tab steps through a page's cells and on to the next page with cells in
// the same column below, Shift+Tab to the last cell of the page above; at
// the grid's end the selection stays.
// The selection as the window's draw areas give it, page by page: cells a
// page has not and repeats are left out, other pages keep theirs; a gesture
// begun after a press that selected undoes to the selection before it.
TEST(LayoutEditorGrid, TheAreasSelectionIsTakenPageByPageAndAGestureUndoesToItsStart) {
  rp::CReport r = grid_sample();
  Report_layout_editor e(r);
  e.set_columns(2);
  const struct Case {
    int page;
    std::vector<int> given, kept;
  } cases[] = {
      {0, {1, 0}, {1, 0}}, {0, {1, 1, 7, -1}, {1}}, {1, {0}, {}}, {2, {0}, {0}}, {9, {0}, {}}, {-1, {0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page);
    const std::vector<std::vector<int>> others = e.selections();
    e.set_selection(c.page, c.given);
    for (int p = 0; p < e.page_count(); ++p)
      EXPECT_EQ(e.selection_on(p), p == c.page ? c.kept
                                   : static_cast<std::size_t>(p) < others.size() ? others[static_cast<std::size_t>(p)]
                                                                               : std::vector<int>{});
  }
  EXPECT_EQ(e.cells_inside(0, {0, 0, 10000, 5000}), std::vector<int>{0});
  EXPECT_EQ(e.cells_inside(0, {0, 0, 10000, 10000}), (std::vector<int>{0, 1}));
  EXPECT_TRUE(e.cells_inside(5, {0, 0, 10000, 10000}).empty());

  // page 0's frame selected by the areas, then dragged: undo gives back the selection before the press
  e.clear_selection();
  const std::vector<std::vector<int>> before = e.selections();
  e.set_selection(0, {0});
  ASSERT_TRUE(e.set_page(0));
  e.press(1500, 1500, false);
  ASSERT_TRUE(e.dragging());
  e.set_selection_before(before);
  e.drag(2500, 1500);
  e.release(2500, 1500);
  EXPECT_EQ(r.pages[0].cells[0].rect.left, 2000);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r.pages[0].cells[0].rect.left, 1000);
  EXPECT_EQ(e.selected_count(), 0);
  e.set_selection_before({{0}});  // no gesture runs: nothing
  EXPECT_TRUE(e.redo());
  EXPECT_EQ(r.pages[0].cells[0].rect.left, 2000);
}

TEST(LayoutEditorGrid, TabStepsToThePagesAboveAndBelow) {
  rp::CReport r = grid_sample();
  Report_layout_editor e(r);
  e.set_columns(2);
  struct Case {
    bool forward, moved;
    int page, cell;
  } cases[] = {
      {true, true, 0, 0},   // nothing selected: the current page's first cell
      {true, true, 0, 1},
      {true, true, 2, 0},   // on to the page below in the same column
      {true, false, 2, 0},  // the last row: stays
      {false, true, 0, 1},  // back to the last cell of the page above
      {false, true, 0, 0},
      {false, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.step(c.forward), c.moved) << c.page << "," << c.cell;
    EXPECT_EQ(e.page(), c.page);
    EXPECT_EQ(e.selection(), std::vector<int>{c.cell});
    EXPECT_EQ(e.selected_count(), 1);
  }
  // page 1 has no cells: Tab from page 3's cell upwards finds none above
  ASSERT_TRUE(e.set_page(3));
  e.clear_selection();
  ASSERT_TRUE(e.step(true));
  EXPECT_FALSE(e.step(false));
  EXPECT_EQ(e.page(), 3);
  EXPECT_EQ(e.selection(), std::vector<int>{0});
}

// The selection's properties as the panel shows them: the value the cells
// share, empty when they differ; a text only where a text cell is selected.
// Setting one changes every selected cell as one undo step; a bad number
// changes nothing.
TEST(LayoutEditorGrid, ThePropertiesOfTheSelectionShowAndSetTogether) {
  using P = Report_layout_editor::Property;
  rp::CReport r = grid_sample();
  const rp::CReport before = r;
  Report_layout_editor e(r);
  e.set_columns(2);
  EXPECT_EQ(e.property_text(P::left), "");
  EXPECT_FALSE(e.has_property(P::left));
  std::string error;
  EXPECT_FALSE(e.set_property(P::left, "5", error));
  EXPECT_FALSE(error.empty());
  e.select_all();
  EXPECT_EQ(e.property_text(P::width), "");  // 1000 and 2000
  EXPECT_EQ(e.property_text(P::height), "1000");
  EXPECT_EQ(e.property_text(P::text), "t");
  EXPECT_TRUE(e.has_property(P::text));
  EXPECT_FALSE(e.has_property(P::number));
  for (const char* bad : {"", "x", "12x", "-5", "99999999"}) {
    EXPECT_FALSE(e.set_property(P::top, bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(e.can_undo());
  ASSERT_TRUE(e.set_property(P::top, " 9500 ", error)) << error;
  // each kept on the paper: a cell 1000 high stops at 9000
  for (const rp::Page& p : r.pages)
    for (const rp::Cell& c : p.cells) EXPECT_EQ(c.rect.top, 9000);
  EXPECT_EQ(e.property_text(P::top), "9000");
  ASSERT_TRUE(e.set_property(P::text, "Plan", error));
  EXPECT_EQ(r.pages[3].cells[0].text, "Plan");
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(r, before);
  EXPECT_FALSE(e.changed());
}

// A field linked to the selection server reads the selection's shared
// value, is disabled where no selected cell has its property, and writes to
// every selected cell; a refused value leaves the cells and says why.
TEST(LayoutEditorGrid, AFieldLinkedToTheSelectionServerFollowsTheSelection) {
  rp::CReport r = grid_sample();
  Report_layout_editor e(r);
  e.set_columns(2);
  Layout_selection_server server(e);
  int told = 0;
  server.on_change = [&] { ++told; };
  CFitClient top, text;
  top.link(&server, 0, 0);
  top.SetDataIndex(Layout_selection_server::top);
  text.link(&server, 0, 0);
  text.SetDataIndex(Layout_selection_server::text);
  CFitDataInfo info;
  ASSERT_TRUE(top.GetDataInfo(-1, info));
  EXPECT_FALSE(info.IsEnabled());  // nothing selected
  EXPECT_FALSE(top.GetDataInfo(99, info));
  e.press_in_grid(6500, 6500, false);  // page 0's second frame
  e.release_in_grid(6500, 6500);
  std::string value;
  ASSERT_TRUE(top.GetStringData(value));
  EXPECT_EQ(value, "6000");
  ASSERT_TRUE(top.GetDataInfo(-1, info));
  EXPECT_TRUE(info.IsEnabled());
  ASSERT_TRUE(text.GetDataInfo(-1, info));
  EXPECT_FALSE(info.IsEnabled());  // a frame has no text
  EXPECT_FALSE(top.SetData(variant("north")));
  EXPECT_FALSE(top.last_error().empty());
  EXPECT_EQ(told, 0);
  ASSERT_TRUE(top.SetData(variant("4000"))) << top.last_error();
  EXPECT_EQ(r.pages[0].cells[1].rect.top, 4000);
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(top.GetStringData(value));
  EXPECT_EQ(value, "4000");
  EXPECT_TRUE(e.undo());
}

// Over the grid the pointer and the hovered cell are those of the page
// under the mouse, whichever page is current; a gap shows the arrow.
TEST(LayoutEditorGrid, ThePointerAndTheHoveredCellFollowThePageUnderTheMouse) {
  using Pointer = Report_layout_editor::Pointer;
  rp::CReport r = grid_sample();
  Report_layout_editor e(r);
  e.set_columns(2);
  const int step = 10000 + Report_layout_editor::page_gap;
  e.press_in_grid(2500, step + 2500, false);  // page 2's frame selected, page 2 current
  e.release_in_grid(2500, step + 2500);
  struct Case {
    int x, y;
    Pointer pointer;
    int page, cell;
  } cases[] = {
      {1500, 1500, Pointer::cross, 0, 0},                // page 0's first frame
      {2500, step + 2500, Pointer::move, 2, 0},          // the selected frame
      {3000, step + 3000, Pointer::size, 2, 0},          // its size handle
      {step + 4000, step + 3500, Pointer::cross, 3, 0},  // page 3's text
      {10500, 500, Pointer::arrow, -1, -1},              // the gap
      {step + 500, 500, Pointer::arrow, 1, -1},          // page 1 has no cells
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.pointer_in_grid(c.x, c.y), c.pointer) << c.x << "," << c.y;
    e.hover_in_grid(c.x, c.y);
    EXPECT_EQ(e.hovered(), c.cell) << c.x << "," << c.y;
    if (c.cell >= 0) {
      EXPECT_EQ(e.hovered_page(), c.page) << c.x << "," << c.y;
    }
  }
  EXPECT_EQ(e.page(), 2);  // hovering changes no page
  e.hover_in_grid(1500, 1500);
  EXPECT_FALSE(e.hover_in_grid(1600, 1600));  // the same cell
  EXPECT_TRUE(e.hover_in_grid(2500, step + 2500));
}

}  // namespace
