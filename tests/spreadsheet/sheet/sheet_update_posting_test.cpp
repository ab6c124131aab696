/*
 * Builds a sheet layout from settings, lets it post redraw commands, and compares their kinds and
 * device rectangles with exact values. Settings are changed first, attach() then rebuilds the
 * layout and connects it to a queue and a recording target, and only then is a post method or
 * run_update_pass() called. A scroll pass delivers its batch within the call, while a cell range
 * pass leaves it queued until delivery. Lengths in settings are ten to the pixel, so a row offset
 * of 450 is 45 pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/sheet_fixture.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/update_commands.h"

namespace {

using sheet_test::View;

struct Recorder : User_assistance_interface {
  std::vector<std::unique_ptr<Update_content_commands>> batches;
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
    batches.push_back(std::move(batch));
  }
};

// The layout keeps plain pointers to the queue and target held here. The constructor attaches once
// with the starting settings, so a test that edits settings afterwards calls attach() again before
// posting.
struct Pass : View {
  Thread_update_queue queue;
  Recorder target;
  explicit Pass(std::int16_t kind = sheet_kind::normal) : View(kind) { attach(); }
  void attach() {
    build();
    layout.update_target = &target;
    layout.update_queue = &queue;
  }
  // Commands of the pending batch of the target.
  std::vector<const Update_content_command*> pending() {
    // The pointers belong to the queued batch and are valid only while it stays pending. An empty
    // queue gives an empty list, so a test can check that nothing was posted.
    auto p = queue.pending();
    return p.empty() ? std::vector<const Update_content_command*>{} : p[0]->commands();
  }
};

const Invalidate_command& as_invalidate(const Update_content_command* c) {
  EXPECT_EQ(c->kind, update_command_kind::invalidate);
  return static_cast<const Invalidate_command&>(*c);
}

TEST(SheetUpdateKind, FromFlagsAndSettings) {
  struct Case {
    std::int16_t kind;
    std::uint32_t flags;
    std::int32_t row_change, column_change;
    std::uint8_t rows_changed;
    std::int32_t range_flags, force;
    std::uint32_t expected;
    bool posted_now;
  };
  // Flag 2 gives 0 even with scrolls, rows and a range changed. Flag 0x80 finds no redraw but
  // still sets posted_now. Flag 0x40 alone gives 64, with a scroll just 1, and with changed rows
  // 64 | 4.
  const Case cases[] = {
      {2, 0, 0, 0, 0, 0, 0, 0, false},         {2, 2, 450, 100, 1, 1, 1, 0, false},  // no redraw at all
      {2, 4, 0, 0, 0, 0, 0, 64, false},        {2, 0x80, 0, 0, 0, 0, 0, 0, true},
      {2, 0, 450, 0, 0, 0, 0, 1, true},        {2, 0, 0, 100, 0, 0, 0, 2, true},
      {4, 0, 0, 100, 0, 0, 0, 1, true},  // transposed: a column scroll runs along y
      {4, 0, 450, 0, 0, 0, 0, 2, true},        {2, 0, 0, 0, 0, 0, 0x0100, 64, false},
      {2, 0, 0, 0, 0, 0, 0x0001, 64, false},   {2, 0x40, 0, 0, 0, 0, 0, 64, false},
      {2, 0x40, 450, 0, 0, 0, 0, 1, true},  // another redraw found
      {2, 0x40, 0, 0, 1, 0, 0, 64 | 4, false}, {2, 0, 0, 0, 1, 1, 0, 4 | 8, false},
      {2, 0, 0, 0, 0, 2, 0, 0, false},  // range flag is bit 0 only
  };
  for (const auto& k : cases) {
    Pass p(k.kind);
    p.settings.row_offset_change = k.row_change;
    p.settings.column_offset_change = k.column_change;
    p.settings.rows_changed = k.rows_changed;
    p.settings.changed_cell_range[0] = k.range_flags;
    p.settings.changed_column_record[4] = k.force;
    p.attach();
    p.layout.update_flags = k.flags;
    EXPECT_EQ(p.layout.get_update_kind(), k.expected) << "case flags " << k.flags << " kind " << k.kind;
    EXPECT_EQ(p.layout.posted_now, k.posted_now) << "case flags " << k.flags << " kind " << k.kind;
  }
}

// The scroll rectangle is where the moved pixels come from. With dy 45, y 51..305 lands on
// 96..350, and the strip 49..96 covers the uncovered part plus one pixel at either end. With dy
// -45, 95..349 lands on 50..304 and the strip is 304..351.
TEST(SheetUpdatePosting, VerticalScrollMovesPixelsAndRepaintsTheStrip) {
  struct Case {
    std::int32_t offset, change, dy;
    Vu_rect scroll, strip;
  };
  // Data area in device pixels: (0, 50, 800, 350).
  const Case cases[] = {
      {450, 450, 45, {0, 51, 800, 305}, {0, 49, 800, 96}},
      {0, -450, -45, {0, 95, 800, 349}, {0, 304, 800, 351}},
  };
  for (const auto& k : cases) {
    Pass p;
    p.settings.row_offset = k.offset;
    p.settings.row_offset_change = k.change;
    p.attach();
    EXPECT_EQ(p.layout.run_update_pass(), 1u);
    // Delivered at once: scroll, strip, 4097.
    ASSERT_EQ(p.target.batches.size(), 1u);
    const auto cmds = p.target.batches[0]->commands();
    ASSERT_EQ(cmds.size(), 3u);
    ASSERT_EQ(cmds[0]->kind, update_command_kind::scroll);
    const auto& s = static_cast<const Scroll_command&>(*cmds[0]);
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.dy, k.dy);
    EXPECT_EQ(s.scroll, k.scroll);
    EXPECT_EQ(s.clip, (Vu_rect{0, 50, 800, 350}));
    EXPECT_EQ(as_invalidate(cmds[1]).rect, k.strip);
    EXPECT_EQ(bits(as_invalidate(cmds[1]).layers), 4095u);
    EXPECT_EQ(cmds[2]->kind, update_command_kind::repaint_now);
    EXPECT_TRUE(p.queue.pending().empty());
  }
}

// Kind 1 always scrolls along y: under y mirroring the pixels move the other
// way, and in the transposed kinds a column scroll runs along y.
TEST(SheetUpdatePosting, ScrollsAlongYInTheTurnedKinds) {
  struct Case {
    std::int16_t kind;
    bool columns;  // the column offset changes, not the row offset
    std::int32_t dy;
    Vu_rect scroll, clip, strip;
  };
  // For kind 3, y 85..339 moved by -45 lands on 40..294, where the strip begins. For kind 4 a
  // column change of 1000 is 100 pixels, so 101..600 lands on 201..700.
  const Case cases[] = {
      // half turn: data rows at y 40..340, growing upward
      {3, false, -45, {0, 85, 800, 339}, {0, 40, 800, 340}, {0, 294, 800, 341}},
      // quarter turn: data columns at y 100..700
      {4, true, 100, {0, 101, 390, 600}, {0, 100, 390, 700}, {0, 99, 390, 201}},
      // three-quarter turn: data columns at y 100..700, growing upward
      {5, true, -100, {0, 200, 390, 699}, {0, 100, 390, 700}, {0, 599, 390, 701}},
  };
  for (const auto& k : cases) {
    Pass p(k.kind);
    if (k.columns) {
      p.settings.column_offset = 1000;
      p.settings.column_offset_change = 1000;
    } else {
      p.settings.row_offset = 450;
      p.settings.row_offset_change = 450;
    }
    p.attach();
    EXPECT_EQ(p.layout.run_update_pass(), 1u) << k.kind;
    ASSERT_EQ(p.target.batches.size(), 1u) << k.kind;  // delivered at once
    const auto cmds = p.target.batches[0]->commands();
    ASSERT_EQ(cmds.size(), 3u) << k.kind;
    ASSERT_EQ(cmds[0]->kind, update_command_kind::scroll);
    const auto& s = static_cast<const Scroll_command&>(*cmds[0]);
    EXPECT_EQ(s.dx, 0) << k.kind;
    EXPECT_EQ(s.dy, k.dy) << k.kind;
    EXPECT_EQ(s.scroll, k.scroll) << k.kind;
    EXPECT_EQ(s.clip, k.clip) << k.kind;
    EXPECT_EQ(as_invalidate(cmds[1]).rect, k.strip) << k.kind;
    EXPECT_EQ(cmds[2]->kind, update_command_kind::repaint_now);
  }
}

// In the transposed kinds a row scroll runs along x.
TEST(SheetUpdatePosting, RowScrollAlongXWhenTransposed) {
  Pass p(sheet_kind::quarter_turn);
  p.settings.row_offset = 450;
  p.settings.row_offset_change = 450;
  p.attach();
  EXPECT_EQ(p.layout.get_update_kind(), 2u);
  p.layout.post_horizontal_scroll();
  const auto cmds = p.pending();
  ASSERT_EQ(cmds.size(), 2u);
  const auto& s = static_cast<const Scroll_command&>(*cmds[0]);
  // data rows at x 40..340, growing leftward
  EXPECT_EQ(s.dx, -45);
  EXPECT_EQ(s.dy, 0);
  EXPECT_EQ(s.clip, (Vu_rect{40, 0, 340, 800}));
  EXPECT_EQ(s.scroll, (Vu_rect{85, 0, 340, 800}));
  // Along x the strip grows by two pixels at either end, not one: 340 - 45 - 2 = 293 and 340 + 2 =
  // 342.
  EXPECT_EQ(as_invalidate(cmds[1]).rect, (Vu_rect{293, 0, 342, 800}));
}

// 4000 is 400 pixels, more than the 300 pixels of data area, so no pixel on screen can be reused
// and a single invalidate replaces scroll and strip.
TEST(SheetUpdatePosting, ScrollLongerThanTheAreaInvalidatesItWhole) {
  Pass p;
  p.settings.row_offset = 4000;
  p.settings.row_offset_change = 4000;
  p.attach();
  p.layout.post_vertical_scroll();
  const auto cmds = p.pending();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(as_invalidate(cmds[0]).rect, (Vu_rect{0, 50, 800, 350}));
}

// Columns 1 and 2 are both ribbons, but after the 20-pixel shift column 1 spans 120..320 and meets
// the strip 98..122, while column 2 starts at 320 and does not.
TEST(SheetUpdatePosting, HorizontalScrollAndRibbonColumns) {
  Pass p;
  p.columns.columns[1].cell_type = Cell_type::ribbon;
  p.columns.columns[2].cell_type = Cell_type::ribbon;
  p.settings.column_offset = 200;
  p.settings.column_offset_change = 200;
  p.attach();
  p.layout.post_horizontal_scroll();
  const auto cmds = p.pending();
  ASSERT_EQ(cmds.size(), 3u);
  const auto& s = static_cast<const Scroll_command&>(*cmds[0]);
  EXPECT_EQ(s.dx, 20);
  EXPECT_EQ(s.scroll, (Vu_rect{100, 0, 680, 390}));
  EXPECT_EQ(as_invalidate(cmds[1]).rect, (Vu_rect{98, 0, 122, 390}));
  // Only the ribbon column that meets the strip is repainted whole.
  EXPECT_EQ(as_invalidate(cmds[2]).rect, (Vu_rect{120, 0, 320, 390}));

  Pass fixed;
  // With the band fixed the clip ends at 350 instead of 390, so the bottom 40 pixels stay put
  // while the columns scroll.
  fixed.settings.summary_band_fixed = 1;
  fixed.settings.column_offset = 200;
  fixed.settings.column_offset_change = 200;
  fixed.attach();
  fixed.layout.post_horizontal_scroll();
  EXPECT_EQ(static_cast<const Scroll_command&>(*fixed.pending()[0]).clip, (Vu_rect{100, 0, 700, 350}));
}

// Row 0 is redrawn when it is current, by mark 0x20 or by the settings, or when just one of mark
// 0x10 and changed holds. With both, redraw_marked_rows_always decides; that setting alone redraws
// nothing.
TEST(SheetUpdatePosting, MarkedRowsRule) {
  struct Case {
    std::uint8_t marks;
    bool changed;
    bool is_current_row;
    std::uint8_t always;
    bool redrawn;
  };
  const Case cases[] = {
      {0x20, true, false, 0, true},   // current, even when changed
      {0x00, true, false, 0, true},   // only changed
      {0x10, true, false, 0, false},  // marked and changed, not current
      {0x10, true, false, 1, true},   // ... unless asked always
      {0x10, false, false, 0, true},  {0x00, false, false, 0, false},
      {0x00, false, false, 1, false}, {0x00, true, true, 0, true},  // the settings' current row
  };
  for (const auto& k : cases) {
    Pass p(sheet_kind::normal);
    p.rows.rows[0].marks = sheet_row_mark::filled | k.marks;
    p.rows.rows[0].changed = k.changed;
    p.settings.current_row = k.is_current_row ? 0 : -1;
    p.settings.redraw_marked_rows_always = k.always;
    p.attach();
    p.layout.post_changed_rows_update();
    const auto cmds = p.pending();
    if (k.redrawn) {
      ASSERT_EQ(cmds.size(), 1u) << int(k.marks) << k.changed;
      // The row covers y 50..95 and x 0..800; two pixels are added on every side.
      EXPECT_EQ(as_invalidate(cmds[0]).rect, (Vu_rect{-2, 48, 802, 97}));
    } else {
      EXPECT_TRUE(cmds.empty()) << int(k.marks) << k.changed;
    }
    // Marks are dropped even when the row was not redrawn, so they do not carry into a later pass.
    EXPECT_EQ(p.rows.rows[0].marks, sheet_row_mark::filled) << "marks cleared";
  }
}

// Kind 8 is not delivered at once: the pass wakes the queue window and the batch waits for
// deliver_pending(). Rows 1 and 2 cover y 95..185, columns 1 and 2 cover x 100..600, and two
// pixels are added all round.
TEST(SheetUpdatePosting, CellRangeWaitsForTheQueueWindow) {
  Pass p;
  int woken = 0;
  p.queue.set_waker([&] { ++woken; });
  p.settings.changed_cell_range = {1, 1, 1, 2, 2};
  p.attach();
  EXPECT_EQ(p.layout.run_update_pass(), 8u);
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(p.target.batches.empty());
  const auto cmds = p.pending();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(as_invalidate(cmds[0]).rect, (Vu_rect{98, 93, 602, 187}));
  EXPECT_EQ(cmds[1]->kind, update_command_kind::repaint_now);
  p.queue.deliver_pending();
  EXPECT_EQ(p.target.batches.size(), 1u);
}

// Without the flag this row change would be a vertical scroll. With it the pass returns 0 and
// leaves the waker uncalled.
TEST(SheetUpdatePosting, NoRedrawFlagPostsAndFlushesNothing) {
  Pass p;
  int woken = 0;
  p.queue.set_waker([&] { ++woken; });
  p.settings.row_offset_change = 450;
  p.attach();
  p.layout.update_flags = sheet_update_flag::no_redraw;
  EXPECT_EQ(p.layout.run_update_pass(), 0u);
  EXPECT_TRUE(p.queue.pending().empty());
  EXPECT_TRUE(p.target.batches.empty());
  EXPECT_EQ(woken, 0);
}

// The view is 800 by 390 pixels, and the device origin shifts it: 5 + 800 = 805, 7 + 390 = 397.
TEST(SheetUpdatePosting, FullUpdateCoversTheView) {
  Pass p;
  p.settings.device_origin_x = 5;
  p.settings.device_origin_y = 7;
  p.attach();
  p.layout.post_full_update();
  EXPECT_EQ(as_invalidate(p.pending()[0]).rect, (Vu_rect{5, 7, 805, 397}));
}

}  // namespace
