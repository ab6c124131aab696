// Redraw decisions of a view after an update pass and their posting.
#include <cstdlib>

#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/update_commands.h"

// A queue set on the view takes precedence over the calling thread's shared one.
Thread_update_queue& Sheet_layout::queue() const { return update_queue ? *update_queue : thread_update_queue(); }

// Folds flags and recorded changes into a mask of redraw kinds. It also raises posted_now, which
// flush_updates reads later, so it must run before the flush. With no_redraw it returns first and
// leaves posted_now as it was.
std::uint32_t Sheet_layout::get_update_kind() {
  const auto& s = settings;
  if (update_flags & sheet_update_flag::no_redraw) return 0;
  std::uint32_t kind = 0;
  if (update_flags & sheet_update_flag::process_at_once) posted_now = true;
  if (update_flags & sheet_update_flag::full_redraw) kind = sheet_update_kind::full;
  if (s.row_offset_change != 0) {
    // In a transposed sheet rows run across, so a change of row offset scrolls sideways.
    kind |= is_transposed() ? sheet_update_kind::scroll_x : sheet_update_kind::scroll_y;
    posted_now = true;
  }
  if (s.column_offset_change != 0) {
    kind |= is_transposed() ? sheet_update_kind::scroll_y : sheet_update_kind::scroll_x;
    posted_now = true;
  }
  const std::int32_t force = s.changed_column_record[4];
  if ((force & 0xFF) || (force & 0xFF00)) kind |= sheet_update_kind::full;
  // Tested before the changed rows and the cell range are added, so those don't count as something
  // else: with this flag and only rows_changed set, the result is full plus changed_rows.
  if (kind == 0 && (update_flags & sheet_update_flag::full_when_nothing_else)) kind = sheet_update_kind::full;
  if (s.rows_changed) kind |= sheet_update_kind::changed_rows;
  // Bit 0 of the first entry marks the range as present; entries 1 and 3 are its columns, 2 and 4
  // its rows.
  if (s.changed_cell_range[0] & 1) kind |= sheet_update_kind::cell_range;
  return kind;
}

void Sheet_layout::post_invalidate(const Vu_rect& r, Paint_layer layers) {
  if (!update_target) return;
  queue().post(
      std::make_unique<Update_content_commands>(std::make_unique<Invalidate_command>(r, layers), update_target));
}

void Sheet_layout::post_scroll_y(std::int32_t delta, const Vu_rect& scroll, const Vu_rect& clip) {
  if (!update_target) return;
  queue().post(std::make_unique<Update_content_commands>(std::make_unique<Scroll_command>(0, delta, scroll, clip),
                                                         update_target));
}

void Sheet_layout::post_scroll_x(std::int32_t delta, const Vu_rect& scroll, const Vu_rect& clip) {
  if (!update_target) return;
  queue().post(std::make_unique<Update_content_commands>(std::make_unique<Scroll_command>(delta, 0, scroll, clip),
                                                         update_target));
}

// Scrolls the part below the fixed band at the top, then invalidates the strip the move uncovers.
// The offsets already hold the new position, so the old one is found by subtracting the change.
void Sheet_layout::post_vertical_scroll() {
  const auto& s = settings;
  const std::int32_t B = std::abs(frame_area.top - data_area.top);
  const Vu_rect area{s.device_origin_x, s.device_origin_y + pixels_y(B), s.device_origin_x + pixels_x(s.view_width),
                     s.device_origin_y + pixels_y(B + s.data_height)};
  const std::int32_t offset = is_transposed() ? s.column_offset : s.row_offset;
  const std::int32_t change = is_transposed() ? s.column_offset_change : s.row_offset_change;
  std::int32_t now = offset, before = offset - change;
  y_to_device(now);
  y_to_device(before);
  // The difference of two converted positions, not the converted change, so it agrees with where
  // content was and is now placed after rounding.
  const std::int32_t D = now - before;
  // A move longer than the area leaves no pixels worth keeping, so the whole area is redrawn
  // instead.
  if (area.height() < std::abs(D)) {
    post_invalidate(area, Paint_layer::all);
    return;
  }
  Vu_rect scroll = area;
  Vu_rect strip = area;
  // Content moves up. For an area from 100 to 300 and D -30, 130 to 299 is scrolled and lands on
  // 100 to 269, and the strip is 269 to 301. With D 30, 101 to 270 is scrolled and the strip is 99
  // to 131.
  if (D < 0) {
    scroll.top = area.top - D;
    scroll.bottom = area.bottom - 1;
    strip.top = area.bottom + D - 1;
    strip.bottom = area.bottom + 1;
  } else {
    scroll.top = area.top + 1;
    scroll.bottom = area.bottom - D;
    strip.top = area.top - 1;
    strip.bottom = area.top + D + 1;
  }
  // Posted ahead of the strip, whose coordinates describe the view after the move.
  post_scroll_y(D, scroll, area);
  post_invalidate(strip, Paint_layer::all);
  invalidate_ribbon_columns(strip);
}

// Works like post_vertical_scroll, but the area starts at the view's top, so the header moves with
// the columns. A fixed summary band is left out of the height and stays in place.
void Sheet_layout::post_horizontal_scroll() {
  const auto& s = settings;
  const std::int32_t B = std::abs(frame_area.left - data_area.left);
  const std::int32_t h = s.summary_band_fixed ? s.view_height - s.summary_extent : s.view_height;
  const Vu_rect area{s.device_origin_x + pixels_x(B), s.device_origin_y, s.device_origin_x + pixels_x(B + s.data_width),
                     s.device_origin_y + pixels_y(h)};
  const std::int32_t offset = is_transposed() ? s.row_offset : s.column_offset;
  const std::int32_t change = is_transposed() ? s.row_offset_change : s.column_offset_change;
  const std::int32_t D = device_x(offset) - device_x(offset - change);
  if (area.width() < std::abs(D)) {
    post_invalidate(area, Paint_layer::all);
    return;
  }
  Vu_rect scroll = area;
  Vu_rect strip = area;
  // For an area from 50 to 450 and D -30, 80 to 450 is scrolled and the strip is 418 to 452, two
  // pixels over on both sides.
  if (D < 0) {
    scroll.left = area.left - D;
    strip.left = area.right + D - 2;
    strip.right = area.right + 2;
  } else {
    scroll.right = area.right - D;
    strip.left = area.left - 2;
    strip.right = area.left + D + 2;
  }
  post_scroll_x(D, scroll, area);
  post_invalidate(strip, Paint_layer::all);
  invalidate_ribbon_columns(strip);
}

// Redraws a ribbon column over its full band as soon as the uncovered strip touches it, not just
// the common part. Both scroll methods call this after posting their strip.
void Sheet_layout::invalidate_ribbon_columns(const Vu_rect& strip) {
  const Vu_rect ns = normalized(strip);
  for (std::int32_t i = 0; i < column_count; ++i) {
    const Sheet_column* c = column(i);
    if (!c || c->cell_type != Cell_type::ribbon) continue;
    std::int32_t cs = 0, ce = 0, rs = 0, re = 0;
    const std::uint32_t code = get_column_span(i, i, cs, ce);
    get_band(0, rs, re);
    Vu_rect r;
    set_oriented_rect(r, cs, rs, ce, re);
    to_device_rect(r, code);
    r = normalized(r);
    Vu_rect common;
    if (intersect(common, r, ns)) post_invalidate(r, Paint_layer::all);
  }
}

// Posts the rows whose look may have changed and clears their marked and current bits on the way,
// so a second pass doesn't find the same marks. The bits are cleared even when the row is not
// posted.
void Sheet_layout::post_changed_rows_update() {
  if (!row_window) return;
  for (std::int32_t i = 0; i < stored_row_count; ++i) {
    Sheet_row* row = row_window->row_at(i);
    if (!row) continue;
    const bool changed = row->changed;
    // The row named by current_row counts as current without the mark, so it is posted on each
    // such pass.
    const bool current = (row->marks & sheet_row_mark::current) || i == settings.current_row;
    const bool marked = (row->marks & sheet_row_mark::marked) || current;
    if (marked) row->marks &= static_cast<std::uint8_t>(~sheet_row_mark::marked);
    row->marks &= static_cast<std::uint8_t>(~sheet_row_mark::current);
    // A current row is redrawn, as is one that is either marked or changed. One both marked and
    // changed but not current is passed over unless redraw_marked_rows_always is set.
    const bool redraw = (marked && (!changed || current)) || (!marked && changed) ||
                        (settings.redraw_marked_rows_always && (marked || changed));
    if (!redraw) continue;
    Vu_rect r;
    const std::uint32_t code = get_cells_rect({-1, i, -1, i}, r, 0);
    to_device_rect(r, code);
    r = normalized(r);
    // Two pixels wider on each side, so what is drawn on the row's edges is refreshed too.
    inflate(r, 2, 2);
    post_invalidate(r, Paint_layer::all);
  }
}

void Sheet_layout::post_cell_range_update() {
  const auto& range = settings.changed_cell_range;
  std::int32_t cs = 0, ce = 0, rs = 0, re = 0;
  const std::uint32_t code = get_column_span(range[1], range[3], cs, ce);
  // Negative rows at both ends mean whole columns, so the full band is taken instead of a row
  // span.
  if (range[2] < 0 && range[4] < 0)
    get_band(0, rs, re);
  else
    get_row_span(range[2], range[4], rs, re);
  Vu_rect r;
  set_oriented_rect(r, cs, rs, ce, re);
  if (code != 0) to_device_rect(r, code);
  r = normalized(r);
  inflate(r, 2, 2);
  post_invalidate(r, Paint_layer::all);
}

void Sheet_layout::post_full_update() {
  const auto& s = settings;
  post_invalidate({s.device_origin_x, s.device_origin_y, s.device_origin_x + pixels_x(s.view_width),
                   s.device_origin_y + pixels_y(s.view_height)},
                  Paint_layer::all);
}

// Appends the repaint after the commands already posted. With posted_now the target's batch is
// taken out and handled before this returns; otherwise the queue is woken to deliver it later.
void Sheet_layout::flush_updates() {
  if (!update_target) return;
  Thread_update_queue& q = queue();
  q.add_command(update_command_kind::repaint_now, update_target);
  if (posted_now) {
    if (auto batch = q.take_for_target(update_target)) update_target->on_update_commands(std::move(batch), 0);
  } else {
    q.wake();
  }
}

// The scrolls are posted first because the row and cell rectangles are computed from the new
// offsets; a scroll coming after them would shift areas already invalidated. A mask of 0 posts and
// flushes nothing.
std::uint32_t Sheet_layout::run_update_pass() {
  const std::uint32_t kind = get_update_kind();
  if (kind & sheet_update_kind::scroll_y) post_vertical_scroll();
  if (kind & sheet_update_kind::scroll_x) post_horizontal_scroll();
  if (kind & sheet_update_kind::changed_rows) post_changed_rows_update();
  if (kind & sheet_update_kind::cell_range) post_cell_range_update();
  if (kind & sheet_update_kind::full) post_full_update();
  if (kind != 0) flush_updates();
  return kind;
}
