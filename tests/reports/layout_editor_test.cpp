#include <gtest/gtest.h>

#include "reports/layout_editor.h"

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
  EXPECT_TRUE(e.step(false));
  EXPECT_EQ(e.selection(), std::vector<int>{2});  // round the page
  EXPECT_TRUE(e.step(true));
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

}  // namespace
