#include "shell/neighbours/spreadsheet_win_interface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Grid : iSpreadsheet_grid_window {
  Spreadsheet_win_interface* owner = nullptr;
  std::vector<Cell_range> painted;
  int edits = 0;
  bool mark_again = false;
  void repaint_cells(const Cell_range& range) override {
    painted.push_back(range);
    if (mark_again) owner->mark_dirty(this, {0, 0, 0, 0});
  }
  void begin_cell_edit() override { ++edits; }
};

}  // namespace

TEST(SpreadsheetWinInterface, CellEditStartsOnceWhenRequested) {
  Spreadsheet_win_interface ui;
  Grid grid;
  ui.register_window(&grid);
  ui.start_cell_edit();
  EXPECT_EQ(grid.edits, 0);
  ui.request_cell_edit(&grid);
  ui.start_cell_edit();
  ui.start_cell_edit();
  EXPECT_EQ(grid.edits, 1);
  ui.request_cell_edit(&grid);
  ui.unregister_window(&grid);
  ui.start_cell_edit();  // a window that went asks for nothing
  EXPECT_EQ(grid.edits, 1);
}

TEST(SpreadsheetWinInterface, DirtyRangesAreJoinedRepaintedAndReset) {
  Spreadsheet_win_interface ui;
  Grid a, b, unregistered;
  a.owner = b.owner = &ui;
  ui.register_window(&a);
  ui.register_window(&b);
  ui.mark_dirty(&a, {2, 3, 4, 5});
  ui.mark_dirty(&a, {1, 4, 2, 9});
  ui.mark_dirty(&b, {});  // empty: nothing
  ui.mark_dirty(&unregistered, {0, 0, 1, 1});
  EXPECT_TRUE(ui.repaint_pending());
  ui.repaint_dirty_ranges_and_reset();
  EXPECT_FALSE(ui.repaint_pending());
  EXPECT_EQ(a.painted, (std::vector<Cell_range>{{1, 3, 4, 9}}));
  EXPECT_TRUE(b.painted.empty());
  EXPECT_TRUE(unregistered.painted.empty());
  ui.repaint_dirty_ranges_and_reset();
  EXPECT_EQ(a.painted.size(), 1u);  // reset: not painted twice
}

TEST(SpreadsheetWinInterface, RangesMarkedWhilePaintingWaitForTheNextIdle) {
  Spreadsheet_win_interface ui;
  Grid a;
  a.owner = &ui;
  a.mark_again = true;
  ui.register_window(&a);
  ui.mark_dirty(&a, {5, 5, 6, 6});
  ui.repaint_dirty_ranges_and_reset();
  EXPECT_EQ(a.painted.size(), 1u);
  EXPECT_TRUE(ui.repaint_pending());
}
