/*
 * Carries one presenter operation from load to commit. The constructor copies the host's stored
 * layout, the operation then records row changes, scrolling and a new current cell in the context,
 * and commit turns these records into icon, graphics, selection and layout updates before it
 * stores the layout. The layout's own arithmetic runs in a fixed order: the bands and data extents
 * first, then the split of the data extent into space, visible rows and hidden rows, which depends
 * on them.
 */
#include "spreadsheet/presentation/presenter_update_context.h"

#include <algorithm>

namespace cf = context_flag;

void Presenter_layout::compute_areas() noexcept {
  const std::int32_t row_view = transposed() ? view_width : view_height;
  const std::int32_t column_view = transposed() ? view_height : view_width;
  // The percentage is in hundredths of a percent: 2500 of a 400 unit view gives a band of 100. The
  // product is formed in 64 bits so that a large view cannot overflow it.
  if (footer_is_percentage)
    row_footer_band = static_cast<std::int32_t>(static_cast<std::int64_t>(footer_percentage) * row_view / 10000);
  // The margin gets what the minimum data width leaves, up to its full width: a view of 300 with a
  // minimum of 250 and a margin of 80 leaves a band of 50.
  if (floating_right_margin) column_footer_band = std::min(column_view - min_data_width, right_margin_width);
  if (!transposed()) {
    data_height = view_height - row_footer_band - row_header_band;
    data_width = view_width - column_footer_band - column_header_band;
  } else {
    data_height = view_height - column_footer_band - column_header_band;
    data_width = view_width - row_footer_band - row_header_band;
  }
}

void Presenter_layout::compute_row_split() noexcept {
  const std::int32_t c = row_axis_data_extent();
  const std::int32_t o = row_offset;
  // b is the extent from the top of the data area to the end of the rows. With a data extent of
  // 100 and rows of 300, offset 50 gives b 250, visible 100 and hidden 150; offset -20 gives b
  // 320, 20 of space before, visible 80 and hidden 220.
  const std::int32_t b = rows_extent - o;
  if (b < 0) {
    space_before_rows = 0, visible_rows_extent = b, space_after_rows = c, hidden_rows_extent = 0;
  } else if (c < b) {
    hidden_rows_extent = b - c;
    space_after_rows = 0;
    if (o >= 0)
      space_before_rows = 0, visible_rows_extent = c;
    else if (-o < c)
      space_before_rows = -o, visible_rows_extent = c + o;
    else
      space_before_rows = c, visible_rows_extent = c - b;
  } else {
    hidden_rows_extent = 0;
    space_after_rows = c - b;
    if (o < 0)
      space_before_rows = -o, visible_rows_extent = rows_extent;
    else
      space_before_rows = 0, visible_rows_extent = b;
  }
}

// The factor h x 10000 / (h x N) is 10000 / N for any average row height h;
// taken directly it needs no row height, so a zero average cannot make it 0/0.
void Presenter_layout::compute_scroll_percentages() noexcept {
  const std::int32_t n = index_entry_count;
  if (n <= 0) {
    scroll_percentages = {0, 0, 0, 10000};
    return;
  }
  // With 200 entries x is 50, so ordinal 40 becomes 2000. The end is set to exactly 10000 at the
  // last entry, since truncating the product could fall just short of it.
  const double x = 10000.0 / n;
  auto at = [x](std::int32_t ordinal) { return static_cast<std::int32_t>(ordinal * x); };
  scroll_percentages[0] = first_row_ordinal ? at(entries_above) : 0;
  scroll_percentages[1] = first_row_ordinal ? at(first_row_ordinal) : 0;
  scroll_percentages[2] = at(second_row_ordinal);
  scroll_percentages[3] = end_ordinal < n ? at(end_ordinal) : 10000;
}

Presenter_update_context::Presenter_update_context(iUpdate_context_host& host, std::uint32_t f)
    : flags(f), m_host(&host) {
  if ((flags & cf::knob_state) && m_host->has_knob()) m_host->knob_set_state_flags(1);
  if (!(flags & cf::no_load)) {
    // The row count is kept as loaded, while last_row is the working value that commit checks the
    // current row against.
    loaded_rows = m_host->window_rows();
    last_row = loaded_rows - 1;
    load_layout();
    loaded_last_row = last_row;
    m_host->mark_visible_rows(layout.current_row);
  }
  // The current cell as loaded: the commit re-reads its state only when the
  // operation moved it (not whenever it differs from (0, 0)).
  saved_current_row = layout.current_row;
  saved_current_column = layout.current_column;
  first_row_position_at_load = m_host->first_row_position();
}

void Presenter_update_context::load_layout() {
  layout = m_host->stored_layout();
  // The deltas count the scrolling of this operation alone; update_kind takes any value other than
  // zero as a scroll, so one left from the stored layout would post a false update.
  layout.row_scroll_delta = 0;
  layout.column_scroll_delta = 0;
  compute_visible_extent();
}

void Presenter_update_context::compute_visible_extent() noexcept {
  layout.compute_areas();
  layout.compute_row_split();
}

void Presenter_update_context::reset_changes(std::uint32_t flag) noexcept {
  layout.column_resized = layout.row_resized = false;
  layout.changed_cells = {};
  layout.row_scroll_delta = layout.column_scroll_delta = 0;
  // Commit passes the update kind here, so the update marks survive when there was nothing to
  // post.
  if (flag) {
    layout.update_marks = {};
    layout.update_word = 0;
  }
}

void Presenter_update_context::read_current_cell_state() {
  if (layout.current_column >= 0 && layout.current_column < m_host->sensor_columns() && layout.current_row >= 0 &&
      layout.current_row < m_host->window_rows())
    layout.current_cell_state = m_host->cell_state(layout.current_column, layout.current_row);
}

void Presenter_update_context::set_current_row(int row, bool mark) noexcept {
  // The row is only recorded here; layout.current_row changes in current_row_step during commit.
  // The position is written at once.
  new_current_row = row;
  layout.current_position = layout.first_row_position + row;
  if (mark) layout.set_current_changed(true);
}

void Presenter_update_context::set_current_cell(int column, int row) noexcept {
  set_current_row(row, true);
  layout.current_column = column;
}

void Presenter_update_context::shift_row_graphics(int first, int last, int offset) {
  if (!m_host->has_knob()) return;
  for (int r = std::max(first, 0); r <= last && r < m_host->window_rows(); ++r)
    if (m_host->row_has_entry(r)) m_host->knob_move_row_graphics(r, offset);
}

void Presenter_update_context::reset_row_extents() noexcept {
  layout.row_offset = layout.rows_extent = layout.row_scroll_position = 0;
  layout.measured_rows = layout.measured_height = 0;
  layout.compute_areas();
  // The result is the split for no rows at all. If the bands are larger than the view, c is
  // negative: -30 gives a visible extent of -30 and a hidden one of 30.
  const std::int32_t c = layout.row_axis_data_extent();
  layout.space_before_rows = 0;
  if (c < 0) {
    layout.visible_rows_extent = c, layout.space_after_rows = 0, layout.hidden_rows_extent = -c;
  } else {
    layout.visible_rows_extent = 0, layout.hidden_rows_extent = 0, layout.space_after_rows = c;
  }
}

std::int32_t Presenter_update_context::scroll_rows_by(std::int32_t d) noexcept {
  layout.row_scroll_position += d;
  layout.row_offset -= d;
  compute_visible_extent();
  // The delta adds up over several calls, and the sum is returned rather than d.
  layout.row_scroll_delta += d;
  return layout.row_scroll_delta;
}

void Presenter_update_context::scroll_rows_page_down() noexcept {
  // With a data extent of 100 and an offset of 30 this scrolls by 130 and leaves the offset at
  // -100, so the rows start right below the data area.
  scroll_rows_by(layout.row_axis_data_extent() + layout.row_offset);
}

void Presenter_update_context::fit_view_to_rows() noexcept {
  const std::int32_t e = layout.row_header_band + layout.rows_extent + layout.row_footer_band;
  if (layout.transposed())
    layout.view_width = e;
  else
    layout.view_height = e;
  compute_visible_extent();
}

std::uint32_t Presenter_update_context::update_kind() const noexcept {
  if (flags & cf::no_update) return 0;
  const bool rows_scrolled = layout.row_scroll_delta != 0, columns_scrolled = layout.column_scroll_delta != 0;
  // A full redraw replaces all the finer bits. Changed rows force it only when nothing scrolled;
  // otherwise the scroll bits are returned.
  if ((flags & cf::full_redraw) || layout.column_resized || layout.row_resized ||
      (!rows_scrolled && !columns_scrolled && (flags & cf::rows_changed)))
    return 0x40;
  std::uint32_t k = 0;
  // The two scroll bits swap when transposed, because rows then run along the width: a row scroll
  // with a changed current cell gives 0x2 | 0x4 = 0x6.
  const std::uint32_t row_bit = layout.transposed() ? 0x2 : 0x1, column_bit = layout.transposed() ? 0x1 : 0x2;
  if (rows_scrolled) k |= row_bit;
  if (columns_scrolled) k |= column_bit;
  if (layout.current_changed()) k |= 0x4;
  if (layout.changed_cells[0] & 1) k |= 0x8;
  return k;
}

void Presenter_update_context::current_row_step() {
  Presenter_layout& l = layout;
  if (flags & cf::no_current_row) {
    l.current_row = -1;
    return;
  }
  std::uint32_t s = 0;
  if (selection_marks & 1) s |= 0x1;
  if (flags & (cf::select_10 | cf::read_cell_state)) s |= 0x10;
  if (flags & cf::select_2) s |= 0x2;
  if (flags & cf::select_4) s |= 0x4;
  if (flags & cf::select_8) s |= 0x8;
  if (current_row_delta == 0 && new_current_row == -1 && !l.current_changed() && s == 0) return;
  // A recorded row wins over the delta, and -1 means none was recorded. The position was written
  // along with the recorded row, so only the delta branch works it out: row 3, delta 2 and first
  // position 40 give row 5 and position 45.
  if (new_current_row != -1) {
    l.current_row = new_current_row;
  } else {
    l.current_row += current_row_delta;
    l.current_position = l.first_row_position + l.current_row;
  }
  if (l.current_row < 0 || l.current_row > last_row) {
    // A row outside the window has no entry to select, so the selection is cleared where the flags
    // ask for it and the step ends here.
    l.current_row = row_outside;
    if (s & 0x11) {
      m_host->clear_selected_entry();
      m_host->clear_selection();
      if (m_host->has_selection_container()) m_host->post_to_selection_container(0x4001);
    }
    if (s & 0x4) m_host->post_selection_change(-1, s);
    return;
  }
  if (!m_host->row_has_entry(l.current_row)) return;
  if (!l.current_changed() && !(s & 0x10)) return;
  m_host->select_row_entry(l.current_row);
  if (m_host->has_knob()) m_host->knob_on_current_row_changed(l.current_row, l.current_column, !rebuilding_rows);
  if (s & 0x11) m_host->sync_selection(l.current_row);
  m_host->post_selection_change(l.current_row, s);
}

void Presenter_update_context::commit() {
  if (m_committed) return;
  // Set before any work, so a second call does nothing.
  m_committed = true;
  if (flags & cf::apply_nothing) return;
  iUpdate_context_host& h = *m_host;
  // 1-3: rows taken out inside the window: the graphics below follow
  if (removed_first_row != 0) shift_row_graphics(removed_first_row, shift_last_row, shift_offset);
  // 4-5: added rows
  const int n = h.window_rows();
  if (appended_rows > 0) {
    h.update_row_icons(n - appended_rows, n - 1);
    if (pending_current_row >= 0 && !(flags & cf::keep_current_row)) {
      // Pending rows count from 1 at the first added row: with 30 rows, 5 of them appended,
      // pending 2 gives row 26, the second of rows 25 to 29.
      set_current_row(pending_current_row + n - appended_rows - 1, false);
      pending_current_row = -1;
    }
  }
  if (prepended_rows > 0) {
    h.update_row_icons(0, prepended_rows - 1);
    if (pending_current_row >= 0 && !(flags & cf::keep_current_row)) {
      // Here the count runs upward from the old first row: 5 prepended rows and pending 2 give row
      // 3.
      new_current_row = prepended_rows - pending_current_row;
      layout.current_position = layout.first_row_position + new_current_row;
      pending_current_row = -1;
    }
  }
  // 6: changed rows
  if (changed_first_row != 0 && changed_last_row >= changed_first_row) {
    // The changed rows were numbered before rows were dropped at the top: 10 to 12 with 4 dropped
    // are now 6 to 8, and the graphics move from row 9 on.
    const int f = changed_first_row - dropped_top_rows, l = changed_last_row - dropped_top_rows;
    h.project_rows(f, l);
    h.update_row_icons(f, l);
    shift_row_graphics(l + 1, last_row, shift_offset);
  }
  // 7-9: positions
  if (flags & cf::correct_position)
    layout.first_row_position +=
        position_adjustment + removed_top_rows - removed_hidden_top_rows - prepended_rows + prepended_hidden_rows;
  h.compute_scroll_metrics(*this);
  layout.compute_scroll_percentages();
  // 10-14: knob, cell state, current row
  if (h.has_knob()) h.knob_on_update_finished();
  if (flags & cf::read_cell_state) read_current_cell_state();
  current_row_step();
  if (layout.current_row != saved_current_row || layout.current_column != saved_current_column ||
      (flags & cf::always_read_cell_state))
    read_current_cell_state();
  // 15-17: flags
  if (flags & cf::redraw_all_at_commit) flags |= cf::full_redraw;
  if ((flags & cf::knob_state) && h.has_knob()) h.knob_clear_state_flags(1);
  if (removed_first_row || changed_first_row || appended_rows || prepended_rows || erased_rows || inserted_rows ||
      removed_top_rows || removed_bottom_rows)
    flags |= cf::rows_changed;
  // 18: the layout update
  if (!h.has_column_preset()) {
    // Without columns no update is posted, but the marks are still cleared and the layout is
    // stored.
    reset_changes(1);
    store_layout();
    return;
  }
  const std::uint32_t k = update_kind();
  // Read before reset_changes sets the deltas to zero, because the flush at the end still needs
  // it.
  const bool scrolled = layout.row_scroll_delta != 0 || layout.column_scroll_delta != 0;
  for (std::uint32_t bit : {0x1u, 0x2u, 0x4u, 0x8u, 0x40u})
    if (k & bit) h.post_layout_update(bit, layout);
  reset_changes(k);
  store_layout();
  if (k) h.flush_updates((flags & cf::update_at_once) || scrolled);
}
