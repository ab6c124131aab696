/*
 * Drives Presenter_layout and Presenter_update_context directly against an in-memory host and
 * compares exact results. The layout tests fill in fields, call the compute methods and look at
 * the derived values. The context tests follow one path: the context takes over the host's stored
 * layout when constructed, the test sets the fields a row operation would set, and commit hands
 * the outcome back through the host's callbacks. Fake_host and the structs derived from it record
 * those callbacks, so the expectations are a stored layout, a log of calls in order, and the
 * updates posted and flushed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/viz_os/process_point.h"
#include "spreadsheet/presentation/presenter_update_context.h"

namespace {

// An in-memory host whose window holds rows 0 to rows - 1. store_layout overwrites the same field
// that stored_layout returns, so a test seeds stored before constructing a context and reads the
// outcome there after commit. Row edits and selection calls share one log, which lets a test check
// their order as well as their presence. The strings are compared literally, so a changed wording
// here breaks the tests.
struct Fake_host : iUpdate_context_host {
  int rows = 5;
  std::vector<std::string> log;
  std::vector<std::uint32_t> posted;
  std::vector<bool> flushes;
  Presenter_layout stored;
  // preset is on because a commit without a column preset posts no update. knob is off, so tests
  // about moved graphics or finished notices switch it on before they construct the context.
  bool preset = true, knob = false;
  int window_rows() const override { return rows; }
  bool row_has_entry(int r) const override { return r >= 0 && r < rows; }
  void project_rows(int f, int l) override { log.push_back("project " + std::to_string(f) + ".." + std::to_string(l)); }
  bool has_knob() const override { return knob; }
  void knob_move_row_graphics(int r, int o) override {
    log.push_back("move " + std::to_string(r) + " " + std::to_string(o));
  }
  void clear_selected_entry() override { log.push_back("clear entry"); }
  void clear_selection() override { log.push_back("clear selection"); }
  void select_row_entry(int r) override { log.push_back("select " + std::to_string(r)); }
  Presenter_layout stored_layout() const override { return stored; }
  void store_layout(const Presenter_layout& l) override { stored = l; }
  bool has_column_preset() const override { return preset; }
  void post_update(std::uint32_t k) override { posted.push_back(k); }
  void flush_updates(bool at_once) override { flushes.push_back(at_once); }
};

// All six cases fit B = rows_extent - row_offset, with c the height of the view. For offset -300
// and extent 2000, B is 2300: 300 lies before the rows, 700 is visible and 2300 - 1000 = 1300
// stays hidden. visible_rows_extent can go negative: with offset 500 and extent 300 it is B
// itself, -200, and with offset -1000 it is c - B = -2000, so it cannot be taken for a plain
// height.
TEST(Presenter_layout, RowSplit) {
  struct Case {
    int c, offset, extent, before, visible, after, hidden;
  } cases[] = {
      {1000, 500, 300, 0, -200, 1000, 0},         // B < 0
      {1000, 100, 2000, 0, 1000, 0, 900},         // c < B, O >= 0
      {1000, -300, 2000, 300, 700, 0, 1300},      // c < B, 0 < -O < c
      {1000, -1000, 2000, 1000, -2000, 0, 2000},  // c < B, -O >= c
      {1000, -200, 500, 200, 500, 300, 0},        // c >= B, O < 0
      {1000, 100, 500, 0, 400, 600, 0},           // c >= B, O >= 0
  };
  for (const Case& k : cases) {
    Presenter_layout l;
    l.view_height = k.c;
    l.row_offset = k.offset;
    l.rows_extent = k.extent;
    l.compute_areas();
    l.compute_row_split();
    SCOPED_TRACE(std::to_string(k.offset) + " " + std::to_string(k.extent));
    EXPECT_EQ(l.space_before_rows, k.before);
    EXPECT_EQ(l.visible_rows_extent, k.visible);
    EXPECT_EQ(l.space_after_rows, k.after);
    EXPECT_EQ(l.hidden_rows_extent, k.hidden);
  }
}

// The footer percentage counts in ten-thousandths, so 1000 of a height of 10000 gives a row footer
// of 1000. With kind 4 the row bands are taken from the width instead: a tenth of 8000 is 800, and
// the row header's 500 comes off data_width while the column header's 300 comes off data_height.
TEST(Presenter_layout, AreasInBothOrientations) {
  Presenter_layout l;
  l.view_height = 10000, l.view_width = 8000;
  l.row_header_band = 500, l.column_header_band = 300;
  l.footer_is_percentage = true, l.footer_percentage = 1000;  // a tenth
  l.floating_right_margin = true, l.min_data_width = 7000, l.right_margin_width = 2000;
  l.compute_areas();
  EXPECT_EQ(l.row_footer_band, 1000);
  // The wanted margin is 2000, but a width of 8000 less the minimum data width of 7000 leaves only
  // 1000.
  EXPECT_EQ(l.column_footer_band, 1000);  // gives way to the data
  EXPECT_EQ(l.data_height, 10000 - 1000 - 500);
  EXPECT_EQ(l.data_width, 8000 - 1000 - 300);
  l.layout_kind = 4;
  l.compute_areas();
  EXPECT_EQ(l.row_footer_band, 800);
  EXPECT_EQ(l.data_width, 8000 - 800 - 500);
  EXPECT_EQ(l.data_height, 10000 - l.column_footer_band - 300);
}

// The results are shares of the index in ten-thousandths, cut to an integer: 1 of 3 gives 3333 and
// 2 of 3 gives 6666. An empty index must not lead to a division by zero; it reports 0, 0, 0 and
// 10000. The third case expects 0 for the entries above although entries_above is 10, its first
// row being ordinal 0.
TEST(Presenter_layout, ScrollPercentages) {
  struct Case {
    int n, above, first, second, end, rows, height;
    std::array<std::int32_t, 4> want;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 10000}},
      {100, 10, 20, 30, 40, 0, 0, {1000, 2000, 3000, 4000}},
      {100, 10, 0, 30, 100, 2, 900, {0, 0, 3000, 10000}},
      {3, 1, 1, 2, 2, 4, 1800, {3333, 3333, 6666, 6666}},
      // rows measured with a sum below their count: an average of 0
      {100, 10, 20, 30, 40, 5, 3, {1000, 2000, 3000, 4000}},
  };
  for (const Case& c : cases) {
    Presenter_layout l;
    l.index_entry_count = c.n, l.entries_above = c.above, l.first_row_ordinal = c.first;
    l.second_row_ordinal = c.second, l.end_ordinal = c.end, l.measured_rows = c.rows, l.measured_height = c.height;
    l.compute_scroll_percentages();
    EXPECT_EQ(l.scroll_percentages, c.want) << c.n << " " << c.height;
  }
}

TEST(Update_context, TopChangesCorrectThePositionByNonHiddenRows) {
  Fake_host h;
  h.rows = 8;
  h.stored.first_row_position = 50;
  Presenter_update_context c(h, context_flag::correct_position);
  // Rows taken off the top raise the position and prepended ones lower it, with hidden rows left
  // out of both counts: 50 + 1 + (3 - 1) - (4 - 2) = 51.
  c.removed_top_rows = 3, c.removed_hidden_top_rows = 1, c.prepended_rows = 4, c.prepended_hidden_rows = 2;
  c.position_adjustment = 1;
  c.commit();
  EXPECT_EQ(h.stored.first_row_position, 50 + 1 + 3 - 1 - 4 + 2);
}

// pending_current_row counts from 1 within the added rows. Appended after five loaded rows,
// pending 3 lands on 5 + 3 - 1 = 7; prepended, pending 2 lands on row 1. With keep_current_row the
// current row stays 0 although an added entry is pending.
TEST(Update_context, AddedCurrentEntryBecomesCurrent) {
  struct Case {
    bool append;
    int loaded, added, pending;
    std::uint32_t flags;
    int want;
  } cases[] = {{true, 5, 3, 3, 0, 7}, {false, 0, 3, 2, 0, 1}, {true, 5, 3, 3, context_flag::keep_current_row, 0}};
  for (const Case& k : cases) {
    Fake_host h;
    h.rows = k.loaded;
    Presenter_update_context c(h, k.flags);
    h.rows += k.added;  // the rows were added to the window by the operation
    // The test plays the part of the operation, which has to tell the context the new last row
    // itself.
    c.last_row = h.rows - 1;
    (k.append ? c.appended_rows : c.prepended_rows) = k.added;
    c.pending_current_row = k.pending;
    c.commit();
    EXPECT_EQ(h.stored.current_row, k.want) << k.append;
  }
}

TEST(Update_context, CurrentRowOutsideTheRows) {
  Fake_host h;
  Presenter_update_context c(h, context_flag::read_cell_state);
  // Row 9 lies past the five rows, so row_has_entry is false for it and the commit stores
  // row_outside instead of 9. The entry is cleared before the selection, and no select call
  // follows.
  c.set_current_row(9, true);
  c.commit();
  EXPECT_EQ(h.stored.current_row, row_outside);
  EXPECT_EQ(h.log, (std::vector<std::string>{"clear entry", "clear selection"}));
}

// The state of the current cell is read again only when the operation moved
// it, wherever it was (not whenever it is not (0, 0)).
TEST(Update_context, CellStateIsReadWhenTheCurrentCellMoved) {
  // Four sensor columns cover column 2 used in the cases. The comma expression counts the read
  // first and then returns 1 as the state.
  struct Counting_host : Fake_host {
    int reads = 0;
    int sensor_columns() const override { return 4; }
    int cell_state(int, int) override { return ++reads, 1; }
  };
  struct Case {
    int row, column, new_row;
    std::uint32_t flags;
    int want_reads;
  } cases[] = {
      {3, 2, -1, 0, 0},  // unmoved, away from (0, 0)
      {0, 0, -1, 0, 0},  // unmoved at (0, 0)
      {0, 0, -1, context_flag::always_read_cell_state, 1},
      {3, 2, 1, 0, 1},  // moved
  };
  for (const Case& k : cases) {
    Counting_host h;
    h.stored.current_row = k.row;
    h.stored.current_column = k.column;
    Presenter_update_context c(h, k.flags);
    // The saved cell is the stored one as it was at construction, before set_current_row changes
    // anything, so the commit can tell whether the cell moved.
    EXPECT_EQ(c.saved_current_row, k.row);
    EXPECT_EQ(c.saved_current_column, k.column);
    // A new_row of -1 means that set_current_row is not called at all, as 0 is a real row.
    if (k.new_row >= 0) c.set_current_row(k.new_row, true);
    c.commit();
    EXPECT_EQ(h.reads, k.want_reads) << k.row << "," << k.column << " to " << k.new_row;
  }
}

// Each case runs one commit and expects at most one posted update with one flush. Added rows alone
// post 0x40, but together with a scroll of 450 they post 0x1 and flush at once. A moved current
// row is flushed with false unless update_at_once is set.
TEST(Update_context, UpdateKinds) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    int appended, scroll;
    bool move;
    std::vector<std::uint32_t> posted;
    std::vector<bool> flushes;
  } cases[] = {
      {"current row moved", 0, 0, 0, true, {0x4}, {false}},
      {"rows added", 0, 1, 0, false, {0x40}, {false}},
      {"rows added and scrolled", 0, 1, 450, false, {0x1}, {true}},
      {"no update", context_flag::no_update, 1, 0, true, {}, {}},
      {"nothing", 0, 0, 0, false, {}, {}},
      {"at once", context_flag::update_at_once, 0, 0, true, {0x4}, {true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake_host h;
    h.stored.view_height = 4500;
    h.stored.current_row = 1;
    Presenter_update_context c(h, k.flags);
    if (k.appended) {
      ++h.rows;
      c.appended_rows = k.appended;
      c.last_row = h.rows - 1;
    }
    if (k.scroll) c.scroll_rows_by(k.scroll);
    if (k.move) c.set_current_row(2, true);
    c.commit();
    EXPECT_EQ(h.posted, k.posted);
    EXPECT_EQ(h.flushes, k.flushes);
    // The commit uses the delta up: even after a scroll of 450 the stored delta is 0, so the next
    // operation starts counting afresh.
    EXPECT_EQ(h.stored.row_scroll_delta, 0);
    if (k.flags & context_flag::no_update) {
      EXPECT_EQ(h.stored.current_row, 2);  // stored all the same
    }
  }
}

// The operation took its rows out already: the commit moves the graphics
// below a removed range, projects the changed rows and moves those after them.
TEST(Update_context, CommitAppliesRowEditsInOrder) {
  Fake_host h;
  h.rows = 10;
  h.knob = true;
  Presenter_update_context c(h, 0);
  h.rows = 5;  // two rows at the bottom, one at the top and two inside went
  c.removed_bottom_rows = 2;
  c.removed_top_rows = 1;
  c.removed_first_row = 2, c.removed_last_row = 3;
  // The shift covers the first removed index up to shift_last_row, so rows 2 and 3 each get their
  // own move by -900 before rows 3..4 are projected. The changed range ends at last_row, which
  // leaves no rows after it to move.
  c.shift_last_row = 3, c.shift_offset = -900;
  c.changed_first_row = 3, c.changed_last_row = 4;
  c.last_row = 4;
  c.commit();
  c.commit();  // once only
  EXPECT_EQ(h.log, (std::vector<std::string>{"move 2 -900", "move 3 -900", "project 3..4"}));
  EXPECT_EQ(h.posted, std::vector<std::uint32_t>{0x40});  // rows changed, nothing scrolled: the whole view
}

TEST(Update_context, WithoutPresetStoresAndPostsNothing) {
  Fake_host h;
  h.preset = false;
  Presenter_update_context c(h, 0);
  // The missing preset does not hold back everything: the scroll position of 100 still reaches the
  // stored layout, while the stored layout reports no changed current cell and no update goes out.
  c.scroll_rows_by(100);
  c.set_current_row(1, true);
  c.commit();
  EXPECT_TRUE(h.posted.empty());
  EXPECT_FALSE(h.stored.current_changed());
  EXPECT_EQ(h.stored.row_scroll_position, 100);
}

TEST(Update_context, PageDownAndReset) {
  Fake_host h;
  h.stored.view_height = 3000;
  h.stored.row_offset = 200;
  h.stored.rows_extent = 5000;
  Presenter_update_context c(h, 0);
  // Paging puts the offset at minus the view height and records the distance covered in the delta:
  // 200 - (-3000) = 3200. The context's own layout is checked because nothing is committed here.
  c.scroll_rows_page_down();
  EXPECT_EQ(c.layout.row_offset, -3000);
  EXPECT_EQ(c.layout.row_scroll_delta, 3200);
  // With the extents reset no row is visible, and the whole view height of 3000 counts as space
  // after the rows.
  c.reset_row_extents();
  EXPECT_EQ(c.layout.space_after_rows, 3000);
  EXPECT_EQ(c.layout.visible_rows_extent, 0);
  c.layout.rows_extent = 1200;
  c.fit_view_to_rows();
  EXPECT_EQ(c.layout.view_height, 1200);
}

// The thread is in the operation's process section from the context's
// construction through its commit's notifications, and back in the section
// it was in once the commit ends, whatever the commit applied; nested
// operations restore the outer one's section.
TEST(Update_context, RunsInTheOperationsProcessSection) {
  struct Section_host : Fake_host {
    std::vector<int> seen;
    // The section is sampled inside the callback, because the thread has already left it when
    // commit returns.
    void knob_on_update_finished() override { seen.push_back(current_process_section()); }
  };
  for (std::uint32_t flags : {0u, context_flag::no_update, context_flag::apply_nothing}) {
    SCOPED_TRACE(flags);
    Process_point_region outer(5);
    const int before = current_process_section();
    // If the outer section were presenter_update itself, the checks after the commit could not
    // tell leaving from staying.
    ASSERT_NE(before, Process_point::presenter_update);
    Section_host h;
    h.knob = true;
    {
      Presenter_update_context c(h, flags);
      EXPECT_EQ(current_process_section(), Process_point::presenter_update);
      {
        // The nested context goes back to the section it found, which is presenter_update, and not
        // to the one outside both contexts.
        Presenter_update_context inner(h, 0);
        inner.commit();
        EXPECT_EQ(current_process_section(), Process_point::presenter_update);
      }
      c.commit();
      EXPECT_EQ(current_process_section(), before);
      c.commit();  // a second commit changes nothing
      EXPECT_EQ(current_process_section(), before);
    }
    EXPECT_EQ(current_process_section(), before);
    // the inner commit's notice, then the outer one's unless it applied nothing
    const std::vector<int> want =
        flags == context_flag::apply_nothing
            ? std::vector<int>{Process_point::presenter_update}
            : std::vector<int>{Process_point::presenter_update, Process_point::presenter_update};
    EXPECT_EQ(h.seen, want);
  }
  // a context destroyed without its commit leaves the section too
  const int before = current_process_section();
  Fake_host h;
  { Presenter_update_context c(h, 0); }
  EXPECT_EQ(current_process_section(), before);
}

}  // namespace
