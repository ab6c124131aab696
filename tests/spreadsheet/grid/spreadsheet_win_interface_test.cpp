#include "spreadsheet/grid/spreadsheet_win_interface.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using kernel::iSpreadsheet;
using kernel::Sheet_area;
using sheet_grid::iSheet_grid_window;
using sheet_grid::Sheet_op;
using sheet_grid::Sheet_win_communicator;
using sheet_grid::Spreadsheet_win_interface;

namespace {

// Records what the interface asks of a window and answers from plain fields, so a test can set a
// state first and read the calls afterwards.
struct Grid : iSheet_grid_window {
  Spreadsheet_win_interface* owner = nullptr;
  iSpreadsheet* model = nullptr;
  Sheet_win_communicator comm;
  // Turning this off makes the window hidden while it stays registered.
  bool shown = true;
  int first_column = 1, first_row = 1;
  std::vector<Sheet_area> painted;
  std::vector<Sheet_op> ops;
  struct Edit {
    int x, y, value;
    friend bool operator==(const Edit&, const Edit&) = default;
  };
  std::vector<Edit> edits;
  bool editing = false;
  int edit_x = 0, edit_y = 0, ended = 0, focus_x = 0, focus_y = 0, ensured = 0;
  bool mark_again = false;

  // The interface reaches the window through this pointer, so it must be set before registration.
  Grid() { comm.grid = this; }
  iSpreadsheet* GetSpreadsheet() override { return model; }
  bool is_live_and_visible() const override { return shown; }
  int first_visible_column() const override { return first_column; }
  int first_visible_row() const override { return first_row; }
  void SetFirstVisibleCell(int c, int r) override {
    first_column = c;
    first_row = r;
  }
  void SetFocusCell(int c, int r) override {
    focus_x = c;
    focus_y = r;
  }
  void EnsureFocusVisible() override { ++ensured; }
  void RepaintCells(const Sheet_area& a) override {
    painted.push_back(a);
    // Marks a cell from inside the paint call, which shows whether the interface copes with being
    // entered again.
    if (mark_again) owner->invalidate_range(model, 1, 1, 1, 1, 0);
  }
  // The position is filled in even when no edit runs, so only the return value tells whether it
  // counts.
  bool IsEditingCell(int& c, int& r) override {
    c = edit_x;
    r = edit_y;
    return editing;
  }
  void EndCellEdit(bool) override {
    ++ended;
    // The edit ends at once, so the next pass finds the window free.
    editing = false;
  }
  void BeginCellEdit(int c, int r, int v) override { edits.push_back({c, r, v}); }
  void queue_op(const Sheet_op& op) override { ops.push_back(op); }
  std::vector<kernel::qItem*> rebound;
  void rebind_item(kernel::qItem* item) override { rebound.push_back(item); }
  Sheet_win_communicator& communicator() override { return comm; }

  // Sets the model before registering, so GetSpreadsheet and the registry agree. A null model
  // takes the window out of the registry.
  void show(Spreadsheet_win_interface& ui, iSpreadsheet* m) {
    owner = &ui;
    model = m;
    ui.update_registration(comm, m);
  }
};

// Reports a fixed cell, column 3 and row 4, and keeps the store flag for the test to read.
struct Editor : sheet_grid::iSheet_cell_editor {
  int x = 3, y = 4;
  bool store = false;
  iSheet_grid_window* grid = nullptr;
  int column() const override { return x; }
  int row() const override { return y; }
  void set_store_flag(bool f) override { store = f; }
  iSheet_grid_window* owner() const override { return grid; }
};

// Sets the two globals and clears them on leaving the scope, also when a test returns early.
// Otherwise the next test would find pointers to objects that no longer exist.
struct Editing_scope {
  Editing_scope(iSheet_grid_window* g, sheet_grid::iSheet_cell_editor* e) {
    sheet_grid::editing_grid = g;
    sheet_grid::active_cell_editor = e;
  }
  ~Editing_scope() {
    sheet_grid::editing_grid = nullptr;
    sheet_grid::active_cell_editor = nullptr;
  }
};

}  // namespace

// The kernel calls through its own pointer, which must lead to the single shared instance. The
// other tests make local objects so that their registries start empty.
TEST(SpreadsheetWinInterface, TheKernelReachesTheOneObject) {
  EXPECT_EQ(kernel::spreadsheet_interface, &Spreadsheet_win_interface::instance());
}

// A communicator's index is its place in the registry, so a removal must renumber those behind it:
// after the first goes, 1 and 2 become 0 and 1. Changing to another model keeps the place.
TEST(SpreadsheetWinInterface, RegistryFollowsTheModelsAndReindexes) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a, b;
  Grid g1, g2, g3;
  g1.show(ui, &a);
  g2.show(ui, &a);
  g3.show(ui, &b);
  EXPECT_EQ(ui.registry_size(), 3);
  g2.show(ui, &b);  // another model: same place
  EXPECT_EQ(g2.comm.index, 1);
  EXPECT_EQ(g2.comm.model, &b);
  g1.show(ui, nullptr);  // removing the first moves the others down
  EXPECT_EQ(g1.comm.index, -1);
  EXPECT_EQ(g1.comm.model, nullptr);
  EXPECT_EQ(g2.comm.index, 0);
  EXPECT_EQ(g3.comm.index, 1);
  EXPECT_EQ(ui.entry(0), &g2.comm);
  EXPECT_EQ(ui.entry(1), &g3.comm);
}

// A window keeps one rectangle, widened by each mark: columns 2 to 4 and 1 to 2 with rows 3 to 5
// and 4 to 9 join to columns 1 to 4 and rows 3 to 9. Both windows of the model get it. Calls
// return the registry size, or the suspend count while suspended.
TEST(SpreadsheetWinInterface, RangesJoinPerWindowOfTheModelUnlessSuspended) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a, b, nobody;
  Grid g1, g2, other;
  g1.show(ui, &a);
  g2.show(ui, &a);
  other.show(ui, &b);
  EXPECT_EQ(ui.invalidate_range(&nobody, 1, 1, 5, 5, 0), 3);  // no window: nothing, still the size
  EXPECT_EQ(ui.invalidate_range(&a, 2, 3, 4, 5, 0), 3);
  EXPECT_EQ(ui.invalidate_range(&a, 1, 4, 2, 9, 0), 3);
  for (Grid* g : {&g1, &g2}) {
    EXPECT_EQ(g->comm.left, 1);
    EXPECT_EQ(g->comm.top, 3);
    EXPECT_EQ(g->comm.right, 4);
    EXPECT_EQ(g->comm.bottom, 9);
  }
  EXPECT_FALSE(other.comm.dirty());
  ui.suspend_count = 2;
  EXPECT_EQ(ui.invalidate_range(&b, 1, 1, 1, 1, 0), 2);
  EXPECT_EQ(ui.invalidate_all(&b, true), 2);
  // Marks made during a suspension are dropped and not kept for later.
  EXPECT_FALSE(other.comm.dirty());
  ui.repaint_dirty_ranges_and_reset();  // ends the suspension
  EXPECT_EQ(ui.suspend_count, 0);
  EXPECT_EQ(g1.painted, (std::vector<Sheet_area>{{1, 3, 4, 9}}));
  EXPECT_EQ(g2.painted, g1.painted);
  EXPECT_FALSE(g1.comm.dirty());
  ui.repaint_dirty_ranges();
  EXPECT_EQ(g1.painted.size(), 1u);  // reset: not painted twice
}

// The cursor is 0-based and the focus cell 1-based, so (4, 6) becomes (5, 7). The second argument
// decides whether the window is also asked to bring the focus into view.
TEST(SpreadsheetWinInterface, InvalidateAllOpensTheRangeAndMovesTheFocusToTheCursor) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a;
  a.SetCursorPos(4, 6);
  Grid g;
  g.show(ui, &a);
  ui.invalidate_range(&a, 3, 3, 5, 5, 0);
  EXPECT_EQ(ui.invalidate_all(&a, false), 1);
  EXPECT_EQ(g.comm.left, 1);
  EXPECT_EQ(g.comm.top, 1);
  EXPECT_EQ(g.comm.right, INT_MAX);
  EXPECT_EQ(g.comm.bottom, INT_MAX);
  EXPECT_EQ(g.focus_x, 5);
  EXPECT_EQ(g.focus_y, 7);
  EXPECT_EQ(g.ensured, 0);
  ui.invalidate_all(&a, true);
  EXPECT_EQ(g.ensured, 1);
}

// The range must be cleared before the window paints. Cleared afterwards, the mark made during
// painting would be lost; painted in the same pass, it could repeat without end.
TEST(SpreadsheetWinInterface, RangesMarkedWhilePaintingWaitForTheNextIdle) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a;
  Grid g;
  g.mark_again = true;
  g.show(ui, &a);
  ui.invalidate_range(&a, 5, 5, 6, 6, 0);
  ui.repaint_dirty_ranges_and_reset();
  EXPECT_EQ(g.painted.size(), 1u);
  EXPECT_TRUE(g.comm.dirty());
}

TEST(SpreadsheetWinInterface, EditRequestStartsOnceOnTheFirstShownWindow) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a;
  a.GetCellAttribs(2, 3, true)->SetAutoStartEdit(true);
  Grid hidden, shown;
  hidden.shown = false;
  hidden.show(ui, &a);
  shown.show(ui, &a);
  // With no request waiting, a pass does nothing.
  ui.start_cell_edit();
  EXPECT_TRUE(shown.edits.empty());
  ui.request_cell_edit(&a, 2, 3, 77);
  ui.start_cell_edit();
  // The first pass used up the request, so this one must not start a second edit.
  ui.start_cell_edit();
  EXPECT_TRUE(hidden.edits.empty());
  EXPECT_EQ(shown.edits, (std::vector<Grid::Edit>{{2, 3, 77}}));
}

// The waiting request must go when its window leaves the registry.
TEST(SpreadsheetWinInterface, EditRequestOfAGridThatWentIsDropped) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a;
  {
    Grid g;
    g.show(ui, &a);
    ui.request_cell_edit(&a, 1, 1, 0);
    g.show(ui, nullptr);
  }
  ui.start_cell_edit();  // would reach the grid that is gone
  SUCCEED();
}

// A read-only cell or one without auto start uses up the request with no edit. If the same cell is
// already in edit, nothing is disturbed. If another cell is, the first pass only ends that edit
// and puts the request back, and the second pass starts the new one.
TEST(SpreadsheetWinInterface, EditRequestHonoursTheCellAndTheRunningEdit) {
  struct Case {
    const char* name;
    bool read_only, auto_start, editing;
    int edit_x, edit_y;
    std::size_t edits, ends;
    bool requeued;
  };
  const Case cases[] = {
      {"plain", false, true, false, 0, 0, 1, 0, false},
      {"read only", true, true, false, 0, 0, 0, 0, false},
      {"no auto start", false, false, false, 0, 0, 0, 0, false},
      {"same cell in edit", false, true, true, 2, 3, 0, 0, false},
      {"other cell in edit", false, true, true, 1, 1, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spreadsheet_win_interface ui;
    iSpreadsheet a;
    a.GetCellAttribs(2, 3, true)->SetReadOnly(c.read_only);
    a.GetCellAttribs(2, 3, true)->SetAutoStartEdit(c.auto_start);
    Grid g;
    g.show(ui, &a);
    g.editing = c.editing;
    g.edit_x = c.edit_x;
    g.edit_y = c.edit_y;
    ui.request_cell_edit(&a, 2, 3, 0);
    ui.start_cell_edit();
    EXPECT_EQ(g.edits.size(), c.edits);
    EXPECT_EQ(static_cast<std::size_t>(g.ended), c.ends);
    ui.start_cell_edit();  // a put-back request starts at the next pass
    EXPECT_EQ(g.edits.size(), c.edits + (c.requeued ? 1 : 0));
  }
}

// The position has three kinds of answer: 0 with no editing grid, -1 with a grid but no editor,
// and the editor's own cell otherwise.
TEST(SpreadsheetWinInterface, EditAnswersFollowTheEditingGridAndItsEditor) {
  Spreadsheet_win_interface ui;
  Grid g;
  Editor e;
  e.grid = &g;
  EXPECT_FALSE(ui.is_editing());
  EXPECT_EQ(ui.edited_column(), 0);
  EXPECT_EQ(ui.edited_row(), 0);
  EXPECT_EQ(ui.has_cell_editor(), 0);
  {
    // The inner block clears the globals at its end, before the second scope sets them with an
    // editor.
    Editing_scope s(&g, nullptr);
    EXPECT_TRUE(ui.is_editing());
    EXPECT_EQ(ui.edited_column(), -1);
    EXPECT_EQ(ui.edited_row(), -1);
    EXPECT_EQ(ui.has_cell_editor(), 0);
    ui.end_edit();
    EXPECT_EQ(g.ended, 1);
  }
  Editing_scope s(&g, &e);
  EXPECT_EQ(ui.edited_column(), 3);
  EXPECT_EQ(ui.edited_row(), 4);
  EXPECT_EQ(ui.has_cell_editor(), 1);
  ui.set_editor_store_flag(true);
  EXPECT_TRUE(e.store);
}

// Each change is queued in call order with its own kind number, so a later one does not replace an
// earlier one. Inserting or deleting columns puts the position in the first slot and the count in
// the fifth; deleting rows spreads its five arguments in another order.
TEST(SpreadsheetWinInterface, StructuralChangesDuringOneEditAreAllKept) {
  Spreadsheet_win_interface ui;
  Grid g;
  ui.queue_insert_rows(3, 2);  // no editing grid: nothing
  EXPECT_EQ(ui.queue_edit_at(1, 2, 9), 0);
  EXPECT_TRUE(g.ops.empty());
  Editor e;
  e.grid = &g;
  // With the editing grid null, the queue is found through the editor's owner.
  Editing_scope s(nullptr, &e);  // the editor's grid counts as the editing one
  ui.queue_shift_cells(1, 2, 3, 4, 5);
  ui.queue_insert_columns(6, 7);
  ui.queue_insert_rows(8, 9);
  ui.queue_shift_cells_2(1, 2, 3, 4, 5);
  ui.queue_delete_columns(6, 7);
  ui.queue_delete_rows(1, 2, 3, 4, 5);
  EXPECT_EQ(ui.queue_edit_at(1, 2, 9), 9);
  const std::vector<Sheet_op> expected{
      {1, {1, 2, 3, 4, 5, 0}}, {2, {6, 0, 0, 0, 7, 0}}, {3, {8, 0, 0, 0, 9, 0}}, {4, {1, 2, 3, 4, 5, 0}},
      {5, {6, 0, 0, 0, 7, 0}}, {6, {1, 3, 4, 0, 2, 5}}, {7, {1, 2, 0, 0, 9, 0}},
  };
  EXPECT_EQ(g.ops, expected);
}

// Unlike an edit request, rebinding does not stop at the first shown window: hidden ones get the
// item as well.
TEST(SpreadsheetWinInterface, RebindingReachesEveryWindowOfTheModelShownOrNot) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a, b;
  Grid shown, hidden, other;
  hidden.shown = false;
  shown.show(ui, &a);
  hidden.show(ui, &a);
  other.show(ui, &b);
  kernel::qItem* item = nullptr;  // only passed on
  ui.rebind_item(&a, item);
  EXPECT_EQ(shown.rebound, std::vector<kernel::qItem*>{item});
  EXPECT_EQ(hidden.rebound, std::vector<kernel::qItem*>{item});
  EXPECT_TRUE(other.rebound.empty());
}

// Scrolling writes to the window and the getters read it back. A model with no window answers 1,
// the first row or column.
TEST(SpreadsheetWinInterface, ScrollAndFirstVisibleAskTheFirstShownWindow) {
  Spreadsheet_win_interface ui;
  iSpreadsheet a, nobody;
  Grid g;
  g.show(ui, &a);
  ui.scroll_to(&a, 4, 9);
  EXPECT_EQ(ui.get_first_visible_column(&a), 4);
  EXPECT_EQ(ui.get_first_visible_row(&a), 9);
  EXPECT_EQ(ui.get_first_visible_row(&nobody), 1);
  EXPECT_EQ(ui.get_first_visible_column(&nobody), 1);
}
