// The presenter's rows: how entries enter and leave the window, the walks
// that fill it, scrolling, the view size and the row and column extents, the
// window's place in the index, rebuilds and print pagination.
#include <algorithm>
#include <cstdlib>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_internal.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

namespace {}  // namespace

// --- walks over the index ---

bool Presenter::next_shown(const Index_cursor& from, Index_cursor& to) {
  // The walk runs on a copy, so `to` is written only on success and may be the same cursor as
  // `from`, as in next_shown(at, at). Entries marked removed are stepped over.
  if (!from.points_somewhere()) return false;
  Index_cursor walk(from);
  while (walk.step_next(walk)) {
    if (!(walk.item()->flags & tree_flags::removed)) {
      to = walk;
      return true;
    }
  }
  return false;
}

bool Presenter::prev_shown(const Index_cursor& from, Index_cursor& to) {
  // Works as next_shown does, towards the start of the index.
  if (!from.points_somewhere()) return false;
  Index_cursor walk(from);
  while (walk.step_prev(walk)) {
    if (!(walk.item()->flags & tree_flags::removed)) {
      to = walk;
      return true;
    }
  }
  return false;
}

bool Presenter::first_shown(Index_cursor& to) const {
  Index_set* idx = index();
  Index_cursor c;
  // False for an index with no entries and, through next_shown, for one whose entries are all
  // marked removed.
  if (!idx || !idx->first(c)) return false;
  if (!(c.item()->flags & tree_flags::removed)) {
    to = c;
    return true;
  }
  return next_shown(c, to);
}

bool Presenter::last_shown(Index_cursor& to) const {
  Index_set* idx = index();
  Index_cursor c;
  if (!idx || !idx->last(c)) return false;
  if (!(c.item()->flags & tree_flags::removed)) {
    to = c;
    return true;
  }
  return prev_shown(c, to);
}

// The rows of a collapsed group are never in the index: the entry before is
// the one the tree shows before.
bool Presenter::previous_visible(const Index_cursor& entry, Index_cursor& to) const { return prev_shown(entry, to); }

// Window rows without an entry are skipped, so the answer can come from a row below row 0. On
// false, `out` is left as it was.
bool Presenter::get_first_row_entry(Index_cursor& out) const {
  for (int r = 0; r < m_rows->size(); ++r)
    if (m_rows->at(r)->cursor.points_somewhere()) {
      out = m_rows->at(r)->cursor;
      return true;
    }
  return false;
}

bool Presenter::get_last_row_entry(Index_cursor& out) const {
  for (int r = m_rows->size(); r-- > 0;)
    if (m_rows->at(r)->cursor.points_somewhere()) {
      out = m_rows->at(r)->cursor;
      return true;
    }
  return false;
}

// Rows are matched by leaf and slot, the entry's place in the index, and not by the item shown
// there. The answer is -1 when the entry is outside the window.
int Presenter::window_row_of_entry(const Index_cursor& entry) const {
  if (!entry.points_somewhere()) return -1;
  for (int r = 0; r < m_rows->size(); ++r) {
    const Index_cursor& c = m_rows->at(r)->cursor;
    if (c.leaf() == entry.leaf() && c.slot() == entry.slot() && c.points_somewhere()) return r;
  }
  return -1;
}

// A group entry is passed over even when it carries the same item, so the answer is the item's own
// row or -1.
int Presenter::find_window_row(const qItem* item) const {
  if (!item) return -1;
  for (int r = 0; r < m_rows->size(); ++r) {
    const Row_window_entry& e = *m_rows->at(r);
    if (e.item.item == item && !e.item.is_group_entry() && e.cursor.points_somewhere()) return r;
  }
  return -1;
}

// --- rows in and out ---

void Presenter::make_current(Presenter_update_context& c, int row, bool select) {
  // A row outside the window is ignored, so callers may ask for row 0 of an empty window.
  if (row < 0 || row >= m_rows->size()) return;
  make_current(c, m_rows->at(row)->cursor, select);
}

// Only the request is recorded: the entry goes to m_new_current and the layout is marked, while
// the sheet's selected entry is left alone here. Code that reads the selected entry right
// afterwards does not get this one from this method.
void Presenter::make_current(Presenter_update_context& c, const Index_cursor& entry, bool select) {
  m_new_current = entry;
  c.layout.set_current_changed(true);
  if (select) c.flags |= cf::select_10;
}

void Presenter::clear_current(Presenter_update_context& c, bool notify) {
  m_new_current.release();
  m_sheet->clear_selected_index_entry();
  // The row and the position both say two before the first window row: with the first row at
  // position 40, current_position becomes 38, which is no row of the window.
  c.new_current_row = -2;
  c.layout.current_position = c.layout.first_row_position - 2;
  c.layout.set_current_changed(true);
  if (notify) c.flags |= cf::select_4;
}

namespace {

// The presenter's rows as the knob reads the window: slot r is row r.
class Window_heights final : public tIndex_data_window {
public:
  // Keeps a reference, so the object must not outlive the presenter. place_row makes one just for
  // a single measuring call.
  explicit Window_heights(const Data_set_spreadsheet_presenter_with_sensors& rows) : m_rows(rows) {}
  int slot_count() const override { return m_rows.visible_rows(); }
  bool slot_in_use(int slot) const override { return m_rows.row(slot).cursor.points_somewhere(); }
  std::int32_t stored_height(int slot) const override {
    const Row_window_entry& e = m_rows.row(slot);
    // A row marked as having no height reads as 0 here, whatever height its window entry holds.
    return (e.item.flags2 & tree_flags2::no_height) ? 0 : e.height;
  }

private:
  const Data_set_spreadsheet_presenter_with_sensors& m_rows;
};

}  // namespace

// Shifts the graphics of the rows from `first` down by dy; a negative `first` means row 0. The
// knob gets a copy of the cursor, not the window's own.
void Presenter::move_rows_graphics(int first, std::int32_t dy) {
  Spreadsheet_manipulator_knob* k = knob();
  if (!k || dy == 0) return;
  for (int r = std::max(first, 0); r < m_rows->size(); ++r)
    if (m_rows->at(r)->cursor.points_somewhere()) {
      Index_cursor row = m_rows->at(r)->cursor;
      k->move_row_graphics(row, r, dy);
    }
}

// append_row, prepend_row and insert_row_at bring their rows in through here. It settles the
// height, marks the tree item, adds the row and its matrix record at the same position and updates
// the extents. It returns the height used, which may exceed row_height(t).
int Presenter::place_row(Presenter_update_context& c, int at, const Index_cursor& entry) {
  Tree_data_item& t = *entry.item();
  int h = row_height(t);
  // the knob's graphics at the row's place; the row keeps the larger height.
  // The drawing's rows start at the first row's top: a row put in above the
  // others moves their graphics down by its height.
  Spreadsheet_manipulator_knob* k = knob();
  // Must be known before the row goes in. In an empty window no other graphics stand below, so the
  // first row does not count as put in above.
  const bool above = at <= 0 && m_rows->size() > 0;
  if (k && h > 0) {
    Index_cursor row = entry;
    if (above) {
      h = std::max(h, static_cast<int>(k->measure_row_height(row, 0, h)));
    } else if (at >= m_rows->size()) {
      std::int32_t y = 0;
      // The new row starts where the present ones end: after rows of 200 and 300 it is measured at
      // 500.
      for (int r = 0; r < m_rows->size(); ++r) y += m_rows->at(r)->height;
      h = std::max(h, static_cast<int>(k->measure_new_row_height(row, y, h)));
    } else {
      h = std::max(h, static_cast<int>(k->measure_row_height_for_width(row, at, Window_heights(*this), 0, h)));
    }
  }
  // Read before the mark is set below. It keeps an item that leaves the window and returns from
  // being added twice to the measured totals.
  const bool fresh = !(t.flags2 & tree_flags2::height_counted);
  // the selected mark follows the selection set (a row collapsed away and
  // shown again, an item back by an undo)
  qItem* own = nullptr;
  // With an item of its own, an active selection and no no_part flag, the selection set decides.
  // Otherwise an entry with its own item counts as not selected, and one without keeps the mark it
  // had.
  const bool selected =
      row_item_of(t, own) && selection_is_active() && !(m_sheet->selection_flags & selection_flag::no_part)
          ? m_selection->is_selected(*own)
          : (t.flags & tree_flags::selected) != 0 && !own;
  {
    // the marks are the index's: written under its lock
    Rw_lock_guard write(nullptr, &entry.index()->lock(), Rw_lock_guard::exclusive);
    t.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
    t.flags = static_cast<std::uint16_t>(selected ? t.flags | tree_flags::selected : t.flags & ~tree_flags::selected);
    t.flags2 |= tree_flags2::height_counted;
    // The tree item keeps the height in tens, so 215 is stored as 21, while the window entry below
    // holds the full 215.
    t.height10 = static_cast<std::int16_t>(h / 10);
  }
  // m_marked is kept equal to the mark just written for this item, in both directions, so a stale
  // mark goes when the row comes back unselected.
  if (own) {
    if (selected)
      m_marked.insert(own);
    else
      m_marked.erase(own);
  }
  auto row = std::make_unique<Row_window_entry>();
  row->cursor = entry;
  // Taken after the marks are written, so the window entry has the new selection and height marks.
  row->item = t;
  row->height = h;
  if (t.is_group_entry() && m_set) row->path = m_set->row_path(t);
  at = std::clamp(at, 0, m_rows->size());
  // Rows and matrix records are matched by position, so each branch changes both in the same way.
  // A change to one alone would show a row with another row's cells.
  if (at == m_rows->size()) {
    m_rows->push_back(std::move(row));
    m_matrix->push_back_record();
  } else if (at == 0) {
    m_rows->push_front(std::move(row));
    m_matrix->push_front_record();
  } else {
    m_rows->insert(at, std::move(row));
    m_matrix->insert_row(at);
  }
  bind_row_sensors(at, *m_rows->at(at));
  // The rows from here down have a new row number, so what was projected for them no longer fits.
  // For an appended row that is just the row itself.
  for (int r = at; r < m_rows->size(); ++r) m_rows->at(r)->projected = false;
  if (above) move_rows_graphics(1, h);
  // The extent has to grow before compute_visible_extent runs. The filling loops read the room
  // left from its result after each row.
  c.layout.rows_extent += h;
  if (fresh && h) {
    ++c.layout.measured_rows;
    c.layout.measured_height += h;
  }
  c.compute_visible_extent();
  c.last_row = m_rows->size() - 1;
  return h;
}

// Takes the row from the window, the matrix and the knob but leaves the layout alone. Callers read
// the height beforehand and subtract it themselves, because the entry is gone afterwards.
void Presenter::take_row_out(int at, Row_leaves how, bool move_rest) {
  if (at < 0 || at >= m_rows->size()) return;
  const int height = m_rows->at(at)->height;
  if (Spreadsheet_manipulator_knob* k = knob(); k && m_rows->at(at)->cursor.points_somewhere()) {
    Index_cursor row = m_rows->at(at)->cursor;
    // The knob is told before the row is erased, while its cursor can still be read, and through a
    // different call for a row leaving at the end, inside or at the start.
    switch (how) {
      case Row_leaves::at_end:
        k->on_row_detached(row);
        break;
      case Row_leaves::inside:
        k->on_rows_removed(row, at, 1);
        break;
      default:
        k->on_row_removed(row);
    }
  }
  if (at == 0) {
    m_rows->pop_front(1);
    m_matrix->pop_front(1);
  } else if (at == m_rows->size() - 1) {
    m_rows->pop_back(1);
    m_matrix->pop_back(1);
  } else {
    m_rows->erase(at, 1);
    m_matrix->erase_rows(at, 1);
  }
  for (int r = at; r < m_rows->size(); ++r) m_rows->at(r)->projected = false;
  // the first row gone, the drawing's rows start at the next one's top
  if (at == 0 && how == Row_leaves::at_start && move_rest) move_rows_graphics(0, -height);
}

// Returns the top of the new row, so it is worked out before place_row adds to the extent. With a
// header band of 500, rows of 1200, an offset of 200 and no scroll position, the row starts at
// 1500.
int Presenter::append_row(Presenter_update_context& c, const Index_cursor& entry) {
  const int top = c.layout.row_header_band + c.layout.rows_extent - c.layout.row_offset - c.layout.row_scroll_position;
  place_row(c, m_rows->size(), entry);
  ++c.appended_rows;
  return top;
}

// Returns where the new row's bottom comes to lie, which is the top the rows have now. It is
// therefore taken before the offset changes.
int Presenter::prepend_row(Presenter_update_context& c, const Index_cursor& entry) {
  const int bottom = c.layout.row_header_band - c.layout.row_scroll_position - c.layout.row_offset;
  const int h = place_row(c, 0, entry);
  // the rows shown stay where they are
  c.layout.row_offset += h;
  // place_row computed the extents with the old offset, so they are computed again. Extent 1000 at
  // offset -300 ends at 1300; with a row of 200 on top, extent 1200 at offset -100 still ends at
  // 1300.
  c.compute_visible_extent();
  ++c.prepended_rows;
  if (entry.item()->flags2 & tree_flags2::no_height) ++c.prepended_hidden_rows;
  return bottom;
}

int Presenter::insert_row_at(Presenter_update_context& c, int at, const Index_cursor& entry) {
  const int h = place_row(c, at, entry);
  // Collects the net height added inside the window; drop_row subtracts from the same sum.
  c.shift_offset += h;
  // Both fields at zero are read as no range yet. Rows put in at 5 and then at 6 give the range 5
  // to 6, while a row that does not adjoin the range leaves it unchanged.
  if (c.changed_first_row == 0 && c.changed_last_row == 0) {
    c.changed_first_row = c.changed_last_row = at;
  } else if (at + 1 == c.changed_first_row) {
    c.changed_first_row = at;
  } else if (at == c.changed_last_row + 1) {
    c.changed_last_row = at;
  }
  ++c.inserted_rows;
  return h;
}

void Presenter::remove_first_row(Presenter_update_context& c, bool adjust, bool move_rest) {
  if (m_rows->size() == 0) return;
  // The height and the mark are copied out first, since this reference is dead once the row is
  // taken out.
  const Row_window_entry& first = *m_rows->at(0);
  const int h = first.height;
  const bool hidden = (first.item.flags2 & tree_flags2::no_height) != 0;
  take_row_out(0, Row_leaves::at_start, move_rest);
  c.layout.rows_extent -= h;
  // Extent and offset fall by the same height, so the remaining rows keep their place in the view.
  c.layout.row_offset -= h;
  // A negative offset is a gap above the rows. Removing 300 at offset 100 leaves -200; with
  // `adjust` that goes into the scroll position and delta, and the offset returns to 0.
  if (adjust && c.layout.row_offset < 0) {
    c.layout.row_scroll_position += c.layout.row_offset;
    c.layout.row_scroll_delta += c.layout.row_offset;
    c.layout.row_offset = 0;
  }
  c.compute_visible_extent();
  ++c.removed_top_rows;
  if (hidden) ++c.removed_hidden_top_rows;
  c.last_row = m_rows->size() - 1;
}

// Unlike at the top, the offset stays as it is: taking a row off the end does not move the ones
// before it.
void Presenter::remove_last_row(Presenter_update_context& c) {
  if (m_rows->size() == 0) return;
  const int h = m_rows->at(m_rows->size() - 1)->height;
  take_row_out(m_rows->size() - 1, Row_leaves::at_end);
  c.layout.rows_extent -= h;
  c.compute_visible_extent();
  ++c.removed_bottom_rows;
  c.last_row = m_rows->size() - 1;
}

void Presenter::drop_row(Presenter_update_context& c, int row, bool move_current) {
  if (row < 0 || row >= m_rows->size()) return;
  const int h = m_rows->at(row)->height;
  // Asked while the row is still in the window; afterwards the current entry would not be found.
  const bool was_current = window_row_of_entry(m_sheet->get_selected_index_entry()) == row;
  take_row_out(row, Row_leaves::inside);
  c.layout.rows_extent -= h;
  c.compute_visible_extent();
  ++c.erased_rows;
  c.shift_offset -= h;
  if (c.removed_first_row == 0 && c.removed_last_row == 0) c.removed_first_row = c.removed_last_row = row;
  c.shift_last_row = m_rows->size() - 1;
  c.last_row = m_rows->size() - 1;
  // The row that moved up into the place becomes current, or the new last one: when row 4 of five
  // rows goes, row 3 is taken.
  if (move_current && was_current && m_rows->size() > 0) make_current(c, std::min(row, m_rows->size() - 1));
}

// The layout's half of remove_first_row, for a caller that has taken the row out itself, as
// scroll_down_by does.
void Presenter::remove_top_height(Presenter_update_context& c, int h, bool close_gap) {
  c.layout.rows_extent -= h;
  c.layout.row_offset -= h;
  if (close_gap && c.layout.row_offset < 0) {
    c.layout.row_scroll_position += c.layout.row_offset;
    c.layout.row_scroll_delta += c.layout.row_offset;
    c.layout.row_offset = 0;
  }
  c.compute_visible_extent();
}

void Presenter::remove_bottom_height(Presenter_update_context& c, int h, bool close_gap) {
  c.layout.rows_extent -= h;
  c.compute_visible_extent();
  // Rows that no longer reach the bottom are moved down by the free space, which leaves the gap
  // above them instead.
  if (close_gap && c.layout.space_after_rows != 0) c.scroll_rows_by(c.layout.space_after_rows);
}

// The two tests read extents stored by compute_visible_extent, so they hold only if it has run
// since the last change to the rows or the offset.
bool Presenter::has_room_below(const Presenter_update_context& c) const { return c.layout.space_after_rows > 0; }
bool Presenter::has_gap_above(const Presenter_update_context& c) const { return c.layout.space_before_rows > 0; }

// A row ending exactly at the top edge counts as out: height 300 at offset 300.
bool Presenter::first_row_scrolled_out(const Presenter_update_context& c) const {
  return m_rows->size() > 0 && m_rows->at(0)->height <= c.layout.row_offset;
}

// Compares with what is hidden below: a last row of 300 is out once at least 300 is hidden, and
// merely cut when less is.
bool Presenter::last_row_scrolled_out(const Presenter_update_context& c) const {
  return m_rows->size() > 0 && m_rows->at(m_rows->size() - 1)->height <= c.layout.hidden_rows_extent;
}

// Measured from the start of the data area: at offset 100, after rows of 300 and 200, row 2 stands
// at 400. A row number past the end gives the bottom of the last row.
int Presenter::row_top(Presenter_update_context& c, int n) const {
  if (n == c.row_top_cache_row) return c.row_top_cache;
  int top = -c.layout.row_offset;
  for (int r = 0; r < n && r < m_rows->size(); ++r) top += m_rows->at(r)->height;
  c.row_top_cache_row = n;
  c.row_top_cache = top;
  return top;
}

// In a transposed layout the rows follow one another across the width, so the width is the length
// they have to fill.
int Presenter::data_area_length(const Presenter_update_context& c) {
  return c.layout.transposed() ? c.layout.data_width : c.layout.data_height;
}

// Continues from the last row and does nothing in an empty window, so callers place a first row
// before. Rows of zero height use no room, and the walk goes on past them.
void Presenter::fill_rows_below(Presenter_update_context& c) {
  Index_cursor at;
  if (!get_last_row_entry(at)) return;
  Index_cursor next;
  while (has_room_below(c) && next_shown(at, next)) {
    append_row(c, next);
    at = next;
  }
}

// Returns the number of rows added. A gap still there afterwards means the start of the data was
// reached; several callers then scroll the rows up and fill below.
int Presenter::fill_rows_above(Presenter_update_context& c) {
  Index_cursor at;
  if (!get_first_row_entry(at)) return 0;
  int n = 0;
  Index_cursor before;
  while (has_gap_above(c) && prev_shown(at, before)) {
    prepend_row(c, before);
    at = before;
    ++n;
  }
  return n;
}

// The rows go one at a time, so the knob hears of each and the removal counters stay right, before
// the extents are reset.
void Presenter::reset_rows(Presenter_update_context& c) {
  // every row goes: none is left to move
  (void)remove_first_rows(c, false, [] { return true; });
  c.reset_row_extents();
}

// Goes over the shown entries of the whole index, not just those in the window, so its cost grows
// with the data.
void Presenter::refresh_all_row_subtrees(Presenter_update_context&) {
  Spreadsheet_manipulator_knob* k = knob();
  Index_set* idx = index();
  if (!k || !idx || idx->count() == 0) return;
  Index_cursor at;
  for (bool more = first_shown(at); more; more = next_shown(at, at)) {
    Index_cursor row = at;
    (void)k->refresh_row_subtree(row, 1);
  }
}

void Presenter::fill_rows_from(Presenter_update_context& c, const Index_cursor& entry) {
  Index_cursor start;
  if (!entry.points_somewhere()) return;
  // A copy, because resetting the rows destroys the window's cursors and `entry` may be one of
  // them. The start is also settled before the reset, so an entry with nothing shown from it on
  // leaves the old rows in place.
  start = entry;
  if ((start.item()->flags & tree_flags::removed) && !next_shown(entry, start)) return;
  reset_rows(c);
  append_row(c, start);
  fill_rows_below(c);
}

void Presenter::trim_rows_to(Presenter_update_context& c, int n) {
  while (m_rows->size() > std::max(n, 0)) remove_last_row(c);
}

// The condition is asked before each removal and sees the extents the previous one left. The
// graphics move once at the end by the total: after rows of 200 and 300 leave, the rest move by
// -500 in one step.
int Presenter::remove_first_rows(Presenter_update_context& c, bool adjust, const std::function<bool()>& more) {
  int n = 0;
  std::int32_t taken = 0;
  while (m_rows->size() > 0 && more()) {
    taken += m_rows->at(0)->height;
    remove_first_row(c, adjust, false);
    ++n;
  }
  move_rows_graphics(0, -taken);
  return n;
}

// Passes `adjust` as false, so the offset that remains still tells how much of the new first row
// is cut.
int Presenter::drop_rows_above(Presenter_update_context& c, int keep) {
  return remove_first_rows(c, false, [&] { return m_rows->size() > keep && first_row_scrolled_out(c); });
}

// Rows that are only cut stay. Each removal lowers the hidden extent, so the test is made afresh
// for the next row.
int Presenter::drop_rows_below(Presenter_update_context& c, int keep) {
  int n = 0;
  while (m_rows->size() > keep && last_row_scrolled_out(c)) {
    remove_last_row(c);
    ++n;
  }
  return n;
}

// The current entry comes into the rows: one entry above it at the top when
// it lies before the last row, one below it at the bottom otherwise.
void Presenter::scroll_to_current_entry(Presenter_update_context& c) {
  const Index_cursor& current = m_sheet->get_selected_index_entry();
  if (!current.points_somewhere()) return;
  Index_cursor last;
  // An entry before the last row takes the path that rebuilds downwards. An empty window takes it
  // too, having no last row to compare with.
  const bool before = get_last_row_entry(last) && tIndex_entry_less(current, last);
  if (before || m_rows->size() == 0) {
    Index_cursor start = current;
    Index_cursor previous;
    // The first shown entry has none before it and becomes the top row itself.
    if (prev_shown(current, previous)) start = previous;
    reset_rows(c);
    append_row(c, start);
    fill_rows_below(c);
    return;
  }
  show_entry_outside_window(c, current);
}

void Presenter::show_entry_outside_window(Presenter_update_context& c, const Index_cursor& entry) {
  if (!entry.points_somewhere()) return;
  Index_cursor last;
  // An empty window counts as before, so the rows are built downwards from the entry.
  const bool before = !get_last_row_entry(last) || tIndex_entry_less(entry, last);
  if (before) {
    Index_cursor start = entry;
    Index_cursor previous;
    if (prev_shown(entry, previous)) start = previous;
    reset_rows(c);
    append_row(c, start);
    fill_rows_below(c);
    return;
  }
  // rebuilt upwards, ending with the entry after it
  Index_cursor end = entry;
  Index_cursor after;
  if (next_shown(entry, after)) end = after;
  reset_rows(c);
  // fill_rows_above adds rows only while there is a gap above, so the empty window is moved first
  // and its lowest row placed after that.
  c.scroll_rows_page_down();
  prepend_row(c, end);
  fill_rows_above(c);
  // the data began before the page was full: the rows start at the top
  if (c.layout.space_before_rows > 0) {
    c.scroll_rows_by(-c.layout.space_before_rows);
    fill_rows_below(c);
  }
}

// Builds the rows upwards with the entry at the bottom, or the next shown one if it is removed. A
// removed entry with nothing shown after it changes nothing.
void Presenter::rebuild_from_entry(Presenter_update_context& c, const Index_cursor& entry) {
  if (!entry.points_somewhere()) return;
  Index_cursor start = entry;
  if ((start.item()->flags & tree_flags::removed) && !next_shown(entry, start)) return;
  reset_rows(c);
  append_row(c, start);
  // In an area of 1000 a single row of 200 leaves 800 below. Scrolling by 800 puts the row at the
  // bottom and opens the gap that fill_rows_above fills.
  c.scroll_rows_by(c.layout.space_after_rows);
  fill_rows_above(c);
  // A gap left here means the data began too soon: the rows go back to the top, and the room this
  // opens below is filled.
  if (c.layout.space_before_rows > 0) {
    c.scroll_rows_by(-c.layout.space_before_rows);
    fill_rows_below(c);
  }
}

// A gap above is returned as the negative offset. Otherwise only a window of a single row has
// slack, and more rows give 0.
int Presenter::scroll_slack(const Presenter_update_context& c) const {
  if (c.layout.row_offset < 0) return c.layout.row_offset;
  if (m_rows->size() == 1) return std::max(0, single_row_slack(c, m_rows->at(0)->height));
  return 0;
}

int Presenter::single_row_slack(const Presenter_update_context& c, int h) const {
  const int area = data_area_length(c);
  if (h < area) return c.layout.row_offset;
  // For a row at least as tall as the area, this is how far its remaining part falls short of half
  // the area. Area 1000 and row 1500 at offset 1200 leave 300, so the slack is 200; at offset 500
  // it is -500, which the callers raise to 0.
  return area / 2 - (c.layout.rows_extent - c.layout.row_offset);
}

// The current row whole in view: the first row scrolled down to the top,
// the last up to the bottom; an outside current entry comes into the rows.
bool Presenter::bring_current_row_into_view(Presenter_update_context& c) {
  // False means there are no rows or no current entry. True does not mean that something moved, as
  // the row may have been in view already.
  if (m_rows->size() == 0) return false;
  const Index_cursor& current = m_sheet->get_selected_index_entry();
  if (!current.points_somewhere() || !current.item()) return false;
  const int row = window_row_of_entry(current);
  if (row < 0) {
    Index_cursor last;
    if (get_last_row_entry(last) && tIndex_entry_less(current, last)) {
      Index_cursor start = current;
      Index_cursor previous;
      if (prev_shown(current, previous)) start = previous;
      reset_rows(c);
      append_row(c, start);
      fill_rows_below(c);
    } else {
      show_entry_outside_window(c, current);
    }
    return true;
  }
  make_row_fully_visible(c);
  return true;
}

// Only the first and last rows can be cut by the area's edges, so a row between them needs
// nothing. Rows pushed out at the opposite end are then dropped, keeping at least one.
void Presenter::make_row_fully_visible(Presenter_update_context& c) {
  const int row = window_row_of_entry(m_sheet->get_selected_index_entry());
  if (row < 0) return;
  if (row == 0) {
    c.scroll_rows_by(c.layout.row_offset);
    drop_rows_below(c, 1);
  } else if (row == m_rows->size() - 1) {
    // With 120 of the last row hidden, the rows move up by 120 and its bottom meets the edge.
    c.scroll_rows_by(-c.layout.hidden_rows_extent);
    drop_rows_above(c, 1);
  }
}

// --- scrolling ---

int Presenter::proportional_position(const Index_cursor& entry) const {
  const std::int32_t n = m_sheet->layout.index_entry_count;
  if (n <= 0 || !entry.points_somewhere()) return 0;
  // Places are given in ten-thousandths of the index: entry 50 of 200 is at 2500.
  return static_cast<int>(static_cast<double>(entry.row_number()) * (10000.0 / n));
}

// Mode 0 scrolls by an amount, with positive values towards the end; mode 1 jumps to a place in
// ten-thousandths. Another mode changes nothing and returns mode - 1.
int Presenter::scroll_rows(int mode, int amount) {
  if (mode != 0 && mode != 1) return mode - 1;
  if (m_rows->size() == 0) return 0;
  raise_activity(1);
  Index_hold hold(*this, index());
  Operation_scope context(*this, cf::knob_state);
  int result = 0;
  if (mode == 0) {
    if (amount > 0)
      scroll_down_by(context, amount);
    else if (amount < 0)
      scroll_up_by(context, -amount);
    result = scroll_slack(context);
  } else {
    const Presenter_layout& stored = m_sheet->layout;
    const int f = stored.scroll_percentages[1], s = stored.scroll_percentages[2], b = stored.scroll_percentages[0];
    // The stored places decide the direction. A target that lies neither past both of the first
    // pair nor before both of the second leaves the rows alone.
    if (f < amount && s < amount)
      scroll_to_position_forward(context, amount);
    else if (amount < f && amount < b)
      scroll_to_position_backward(context, amount);
    if (context.layout.row_offset < 0)
      result = context.layout.row_offset;
    else if (m_rows->size() > 0)
      result = std::max(0, single_row_slack(context, m_rows->at(m_rows->size() - 1)->height));
  }
  return result;
}

void Presenter::scroll_down_by(Presenter_update_context& c, int amount) {
  c.scroll_rows_by(-amount);
  // One row is kept even when it lies above the area, because the walk below needs its entry to go
  // on from.
  drop_rows_above(c, 1);
  if (first_row_scrolled_out(c)) {
    // one row left, wholly above: skip the entries that lie above the area
    Index_cursor last;
    get_last_row_entry(last);
    Index_cursor next;
    if (next_shown(last, next)) {
      // Read while the row is still there; remove_top_height needs it after the row has gone.
      const int h = m_rows->at(0)->height;
      take_row_out(0);
      remove_top_height(c, h, false);
      ++c.removed_top_rows;
      Index_cursor walk = next;
      for (;;) {
        const int eh = row_height(*walk.item());
        // Entries that lie wholly above are passed by height alone, without becoming rows. With
        // 700 still to pass and heights of 300, two are skipped and the third is placed with 100
        // of it cut.
        if (eh > c.layout.row_offset) break;
        c.layout.row_offset -= eh;
        c.compute_visible_extent();
        Index_cursor further;
        // At the end of the data the last entry is placed all the same, so the window does not
        // stay empty.
        if (!next_shown(walk, further)) break;
        walk = further;
      }
      append_row(c, walk);
    }
  }
  fill_rows_below(c);
}

void Presenter::scroll_up_by(Presenter_update_context& c, int amount) {
  if (amount <= 0) return;
  c.scroll_rows_by(amount);
  while (m_rows->size() > 1 && c.layout.hidden_rows_extent >= m_rows->at(m_rows->size() - 1)->height)
    remove_last_row(c);
  // The remaining row lies wholly below the area. The walk goes up from it, so its entry is read
  // before the row is removed.
  if (last_row_scrolled_out(c)) {
    Index_cursor first;
    get_first_row_entry(first);
    Index_cursor previous;
    if (previous_visible(first, previous)) {
      remove_last_row(c);
      Index_cursor walk = previous;
      for (;;) {
        const int eh = row_height(*walk.item());
        // Mirrors the downward skip: with 500 hidden and heights of 200, two entries are passed,
        // leaving 300 and then 100, and the third is placed with 100 below the edge.
        if (c.layout.hidden_rows_extent < eh) break;
        // With no rows in the window, raising the offset is what lowers the hidden extent, just as
        // if the skipped entry had been put on top.
        c.layout.row_offset += eh;
        c.compute_visible_extent();
        Index_cursor further;
        if (!previous_visible(walk, further)) break;
        walk = further;
      }
      prepend_row(c, walk);
    }
  }
  fill_rows_above(c);
  // the start of the data is in view: the rows begin at the top
  if (c.layout.space_before_rows > 0) {
    c.scroll_rows_by(-c.layout.space_before_rows);
    fill_rows_below(c);
  }
}

// A proportional jump: the entry at the target ordinal becomes the first
// row, found by its position in the index; the entries between are never
// walked or loaded. The rows' scroll moves by what the old rows spanned,
// towards the end when forward. False when there is no such entry.
bool Presenter::restart_rows_at_position(Presenter_update_context& c, int position, bool forward) {
  Index_set* idx = index();
  if (!idx || idx->count() == 0) return false;
  const long n = idx->count();
  // Position 2500 in 200 entries gives ordinal 50. Position 10000 gives 200, one past the end,
  // which the next line brings back to 199. The product is formed as a double, so a large index
  // does not overflow it.
  long target = static_cast<long>(static_cast<double>(position) * n / 10000.0);
  target = std::clamp<long>(target, 0, n - 1);
  Index_cursor at;
  if (!idx->locate(target, at)) return false;
  if ((at.item()->flags & tree_flags::removed) && !next_shown(at, at)) return false;
  // Read before the reset empties the window. With old rows of 1200, the delta changes by -1200
  // forward and by 1200 backward.
  const int moved = c.layout.rows_extent;
  reset_rows(c);
  c.layout.row_scroll_delta += forward ? -moved : moved;
  append_row(c, at);
  fill_rows_below(c);
  return true;
}

void Presenter::scroll_to_position_forward(Presenter_update_context& c, int position) {
  if (!restart_rows_at_position(c, position, true)) return;
  // Room below means the index ended before the area was full, so the rows are moved to the bottom
  // and earlier ones are put above them.
  if (has_room_below(c)) {
    // the end of the data: the last rows fill the area
    c.scroll_rows_by(c.layout.space_after_rows);
    fill_rows_above(c);
    // Still a gap: the data is shorter than the area, and its rows begin at the top again.
    if (c.layout.space_before_rows > 0) c.scroll_rows_by(-c.layout.space_before_rows);
  }
}

void Presenter::scroll_to_position_backward(Presenter_update_context& c, int position) {
  restart_rows_at_position(c, position, false);
}

int Presenter::scroll_columns(int amount, std::uint32_t flags) {
  Operation_scope context(*this, flags);
  if (amount != 0) {
    // Position and delta fall by the amount while the offset grows by it, so a positive amount
    // moves towards later columns.
    context.layout.column_scroll_position -= amount;
    context.layout.column_offset += amount;
    context.compute_visible_extent();
    context.layout.column_scroll_delta -= amount;
  }
  return 0;
}

// The next window starts after the last row: a step, never a walk from the
// start of the index.
bool Presenter::page_down() {
  if (!m_set || !m_preset || m_rows->size() == 0) return false;
  Operation_scope context(*this, 0);
  bool moved = false;
  {
    Index_hold hold(*this, index());
    Index_cursor last, next;
    // With no shown entry after the last row nothing is rebuilt, and the method returns false.
    if (get_last_row_entry(last) && next_shown(last, next)) {
      // What the rows cover from the top edge on, read before fill_rows_from resets it: 1200 at
      // offset 200 gives 1000.
      const int extent = context.layout.rows_extent - context.layout.row_offset;
      fill_rows_from(context, next);
      context.layout.row_scroll_delta -= extent;
      moved = true;
    }
  }
  // Started outside the block, after the hold on the index has ended.
  if (moved) start_row_numbers(context, 2, -1);
  return moved;
}

bool Presenter::page_up() {
  if (!m_set || !m_preset || m_rows->size() == 0) return false;
  Index_set* idx = index();
  const long top = top_row();
  if (top == 0) return false;
  Operation_scope context(*this, 0);
  {
    Index_hold hold(*this, idx);
    Index_cursor at;
    // Goes back by the number of rows in the window, not by their height: from row 50 with 20 rows
    // to row 30, and from row 5 to row 0.
    if (idx->locate(std::max<long>(0, top - std::max(1, m_rows->size())), at)) {
      const int extent = context.layout.rows_extent - context.layout.row_offset;
      fill_rows_from(context, at);
      context.layout.row_scroll_delta += extent;
    }
  }
  start_row_numbers(context, 2, -1);
  return true;
}

// --- the view size, column widths and the columns preset ---

namespace {

// The right-margin column of a preset, -1 none.
int right_margin_column(const Column_preset_definition* preset) {
  if (!preset || preset->columns.empty() || preset->right_margin_last < 0) return -1;
  // A last margin column beyond the preset is brought back into it: 9 in a preset of six columns
  // gives 5.
  return std::min(preset->right_margin_last, static_cast<int>(preset->columns.size()) - 1);
}

void set_right_margin_width(Presenter_update_context& c, int w) {
  c.layout.right_margin_width = w;
  // A floating margin takes no band of its own; it limits the data's least width instead, to 500
  // or more. View width 3000 and margin 800 give 2200.
  if (c.layout.floating_right_margin)
    c.layout.min_data_width = std::max(c.layout.view_width - w, 500);
  else
    c.layout.column_footer_band = w;
  c.compute_visible_extent();
}

}  // namespace

int Presenter::set_view_size(int width, int height) {
  Operation_scope context(*this, 0);
  // Kept before the new width is stored, because the stretch of the margin column is the
  // difference.
  const int old_width = context.layout.view_width;
  const int margin = right_margin_column(m_preset);
  context.layout.view_width = width;
  context.layout.view_height = height;
  if (m_contract && m_contract->stretch_right_margin && margin >= 0 && m_preset->columns[margin].is_right_margin()) {
    const int change = width - old_width;
    m_preset->columns[margin].width += change;
    if (change > 0) {
      context.layout.right_margin_width = context.layout.column_footer_band + change;
      if (context.layout.floating_right_margin)
        context.layout.min_data_width = std::max(width - context.layout.right_margin_width, 500);
      else
        context.layout.column_footer_band = context.layout.right_margin_width;
    }
  }
  context.compute_visible_extent();
  if (m_rows->size() > 0) {
    Index_hold hold(*this, index());
    // The extents now follow the new size: a smaller view may leave rows wholly outside, and a
    // larger one has room for more.
    if (context.layout.space_after_rows <= 0)
      drop_rows_below(context, 1);
    else
      fill_rows_below(context);
  }
  return 0;
}

// Expects the new width in the preset already and records the resize for the update. Only margin
// and fixed columns change a band: from 200 to 260 the band grows by 60, while an ordinary column
// leaves both bands as they are.
void Presenter::change_column_width(Presenter_update_context& context, int column, int old, int width) {
  context.layout.resized_column = column;
  context.layout.old_column_width = old;
  context.layout.column_resized = true;
  const Column_definition_record& def = m_preset->columns[static_cast<std::size_t>(column)];
  const int d = width - old;
  if (def.is_left_margin() || column < m_preset->fixed_left) {
    context.layout.column_header_band += d;
    context.compute_visible_extent();
  } else if (def.is_right_margin() || column == m_preset->right_margin_first) {
    set_right_margin_width(context, context.layout.column_footer_band + d);
  }
}

void Presenter::change_row_height(Presenter_update_context& context, int row, int old, int height) {
  context.layout.resized_row = row;
  context.layout.old_row_height = old;
  context.layout.row_resized = true;
  // The old height leaves the measured totals and the new one enters, with zero heights left out
  // of the count. From 200 to 0 there is thus one measured row fewer.
  if (old) --context.layout.measured_rows, context.layout.measured_height -= old;
  if (height) ++context.layout.measured_rows, context.layout.measured_height += height;
  context.layout.rows_extent += height - old;
  context.compute_visible_extent();
  if (Spreadsheet_manipulator_knob* k = knob()) k->on_row_height_changed(row, height);
  // The row itself stays where it is; the graphics of those after it move by the difference.
  context.shift_row_graphics(row + 1, m_rows->size() - 1, height - old);
  Index_hold hold(*this, index());
  // A lower row opens room at the bottom, and a taller one may push rows out. At least one row
  // remains.
  if (height < old)
    fill_rows_below(context);
  else
    drop_rows_below(context, 1);
}

void Presenter::set_column_width(int column, int width, bool quiet) {
  if (!m_preset || column < 0 || column >= column_count()) return;
  Column_definition_record& def = m_preset->columns[static_cast<std::size_t>(column)];
  const int old = def.width;
  width = std::max(width, 0);
  // Leaving before the scope is opened means an unchanged width causes neither an update nor a
  // store.
  if (width == old) return;
  def.width = width;
  keep_column_width(column);
  Operation_scope context(*this, quiet ? 0 : cf::update_at_once);
  change_column_width(context, column, old, width);
}

void Presenter::keep_column_width(int column) {
  if (!m_preset || !m_contract || !m_library || !m_store || !m_evaluator) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
  resolver.store_column_width(*m_preset, column);
}

// After the preset is fetched, both bands are summed afresh from the visible columns' widths, so a
// hidden column takes no space in either.
int Presenter::reload_column_preset() {
  if (m_library && m_contract) {
    Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
    Presentation_header* header = resolver.get_presentation_header();
    if (header) {
      m_preset = static_cast<Column_preset_definition*>(
          find_or_clone(*header, *m_library, component_kind::columns_preset, column_preset_key(0, {})));
      m_contract->preset = m_preset;
      m_sheet->set_column_preset(m_preset);
    }
  }
  Operation_scope context(*this, cf::no_update);
  if (m_preset) {
    int left = 0;
    for (int i = 0; i < m_preset->fixed_left && i < column_count(); ++i)
      if (m_preset->columns[static_cast<std::size_t>(i)].is_visible()) left += m_preset->columns[i].width;
    context.layout.column_header_band = left;
    context.compute_visible_extent();
    int right = 0;
    for (int i = std::max(m_preset->right_margin_first, 0);
         m_preset->right_margin_first >= 0 && i <= m_preset->right_margin_last && i < column_count(); ++i)
      if (m_preset->columns[static_cast<std::size_t>(i)].is_visible()) right += m_preset->columns[i].width;
    set_right_margin_width(context, right);
  }
  // Called here, so the operation is finished before the table refreshes its columns instead of at
  // the end of the scope.
  context.finish();
  iPresenter_table* table = m_sheet->table_interface();
  return table ? table->refresh_columns() : 0;
}

// The row's height in its window entry and, h / 10, in its tree item.
void Presenter::store_row_height(int row, int height) {
  // The caller checks the row number. A height of 215 stays 215 in the window but becomes 21 in
  // the tree item, which belongs to the index and is therefore written under its exclusive lock.
  Row_window_entry& e = *m_rows->at(row);
  e.height = height;
  if (Tree_data_item* t = e.cursor.item()) {
    Rw_lock_guard write(nullptr, &e.cursor.index()->lock(), Rw_lock_guard::exclusive);
    t->height10 = static_cast<std::int16_t>(height / 10);
  }
}

int Presenter::set_cell_extent(int column, int row, int width, int height) {
  if (!m_preset || column < 0 || column >= column_count() || row < 0 || row >= m_rows->size()) return 0;
  // One scope covers both changes, so the column and the row share a single operation. The old
  // width and height are read before being overwritten, as the change methods work from the
  // differences.
  Operation_scope context(*this, cf::update_at_once);
  Column_definition_record& def = m_preset->columns[static_cast<std::size_t>(column)];
  const int old_width = def.width;
  def.width = std::max(width, 0);
  if (def.width != old_width) keep_column_width(column);
  const int old_height = m_rows->at(row)->height;
  store_row_height(row, std::max(height, 0));
  change_column_width(context, column, old_width, def.width);
  change_row_height(context, row, old_height, m_rows->at(row)->height);
  return 0;
}

// Returns the height the row had, or 0 for a row outside the window. A negative height is taken as
// 0.
int Presenter::set_row_height_at(int row, int height) {
  if (row < 0 || row >= m_rows->size()) return 0;
  const int old = m_rows->at(row)->height;
  height = std::max(height, 0);
  if (height == old) return old;
  store_row_height(row, height);
  Operation_scope context(*this, cf::update_at_once);
  change_row_height(context, row, old, height);
  return old;
}

void Presenter::set_row_height(const Index_cursor& entry, int height) {
  const int row = window_row_of_entry(entry);
  if (row >= 0) set_row_height_at(row, height);
}

int Presenter::set_entry_row_height(const Index_cursor& entry, int height) {
  const int row = window_row_of_entry(entry);
  // Gives -1 for an entry outside the window, otherwise the former height.
  return row < 0 ? row : set_row_height_at(row, height);
}

void Presenter::swap_columns(int a, int b, int) {
  if (!m_preset || a < 0 || b < 0 || a >= column_count() || b >= column_count()) return;
  Column_definition_record t = m_preset->columns[static_cast<std::size_t>(a)];
  m_preset->columns[static_cast<std::size_t>(a)] = m_preset->columns[static_cast<std::size_t>(b)];
  m_preset->columns[static_cast<std::size_t>(b)] = std::move(t);
}

int Presenter::move_column(Column_drag_state& drag, Column_drag_cell& from, Column_drag_cell& to,
                           Column_drag_tracker& tracker, int) {
  Operation_scope context(*this, cf::full_redraw);
  const int f = from.column;
  const int d = to.column - f;
  // The drag calls this repeatedly. A distance equal to the last one does nothing, so holding the
  // pointer over the same cell does not swap the columns again.
  if (d != drag.last_distance && m_preset) {
    const int t = tracker.column;
    if (f != t && t != to.column && d < 0) {
      from.column = t;
      to.column -= d;
      drag.wider_neighbour = drag.swapped = 0;
    }
    if (drag.wider_neighbour == 1) {
      // the neighbour was wider: the drag takes its cell instead of swapping back
      drag.wider_neighbour = 0;
      from = to;
      drag.last_distance = 0;
    } else {
      if (tracker.column != from.column && d > 0) {
        from.column = tracker.column;
        to.column -= d;
        drag.wider_neighbour = drag.swapped = 0;
      }
      if (tracker.column != from.column) from.column = tracker.column;
      drag.last_distance = d;
      const auto width = [&](int c) {
        return c >= 0 && c < column_count() ? m_preset->columns[static_cast<std::size_t>(c)].width : 0;
      };
      // A column of 100 swapped with one of 300 can leave the pointer over the wider column. The
      // mark makes the next change of distance take that cell as the new start.
      if (d != 0 && width(from.column) < width(to.column)) drag.wider_neighbour = 1;
      tracker.column = to.column;
      // The rectangle is saved before it moves, so the place it is leaving is still known.
      std::copy(std::begin(tracker.rect), std::end(tracker.rect), std::begin(tracker.saved));
      const int w = tracker.rect[2] - tracker.rect[0];
      // Turns a layout place into pixels: 2000 at zoom 5000 gives 1000, and a ratio of 20000
      // halves that to 500. A ratio of 0 is skipped as it cannot divide. The product is formed in
      // long long so that it fits.
      const auto pixels = [&](int x) {
        long long p = static_cast<long long>(x) * from.zoom / 10000;
        p = from.ratio_x ? p * 10000 / from.ratio_x : p;
        p += from.origin_x;
        if (from.mirrored) p = from.layout_width - p;
        return static_cast<int>(p + from.view_offset);
      };
      // The absolute value is needed because a mirrored layout swaps the order of the two edges.
      const int moved = std::abs(pixels(to.rect[2]) - pixels(to.rect[0]));
      tracker.rect[0] += from.column < to.column ? moved : -moved;
      tracker.rect[2] = tracker.rect[0] + w;
      swap_columns(from.column, to.column);
      on_column_preset_changed(4);
      drag.swapped = 1;
    }
  }
  return 0;
}

void Presenter::set_vertical_position(int header_band) {
  Operation_scope context(*this, cf::full_redraw);
  const int before = context.layout.row_header_band;
  context.layout.row_header_band = header_band;
  context.compute_visible_extent();
  // The knob places the row graphics from the top of the first window row,
  // and the header moves that row by the difference: they keep their places
  // in the column's drawing.
  if (m_rows->size() > 0) {
    Index_hold hold(*this, index());
    // A smaller header gives the rows more room, and a larger one may push the last rows out.
    if (header_band < before)
      fill_rows_below(context);
    else
      drop_rows_below(context, 1);
  }
}

// --- the window's place in the index ---

std::int32_t Presenter::get_first_row_position() {
  // 0 stands both for an empty window and for a window at the start of the index.
  if (m_rows->size() == 0) return 0;
  Index_cursor first;
  if (!get_first_row_entry(first)) return 0;
  Index_hold hold(*this, first.index());
  return static_cast<std::int32_t>(first.row_number());
}

std::int32_t Presenter::get_last_row_position() {
  if (m_rows->size() == 0) return 0;
  Index_cursor last;
  if (!get_last_row_entry(last)) return 0;
  Index_hold hold(*this, last.index());
  Index_cursor next;
  // When nothing shown follows, the count is returned instead of the row's own number, so with 200
  // entries the end reads 200 and not 199.
  if (next_shown(last, next)) return static_cast<std::int32_t>(last.row_number());
  return get_index_count();
}

std::int32_t Presenter::get_index_count() {
  Index_set* idx = index();
  return idx ? static_cast<std::int32_t>(idx->count()) : 1;
}

void Presenter::store_index_count() {
  // Without an index the count stored earlier stays.
  if (Index_set* idx = index()) m_stored_index_count = static_cast<std::int32_t>(idx->count());
}

std::int32_t Presenter::get_scroll_thumb_position() { return m_sheet->layout.scroll_percentages[1]; }

std::int32_t Presenter::get_scroll_thumb_size() {
  // The thumb spans from its position, element 1, to element 3.
  return m_sheet->layout.scroll_percentages[3] - m_sheet->layout.scroll_percentages[1];
}

void Presenter::compute_scroll_metrics(Presenter_update_context& context) {
  Presenter_layout& l = context.layout;
  Index_set* idx = index();
  l.index_entry_count = idx ? static_cast<std::int32_t>(idx->count()) : 0;
  Index_cursor first, last;
  if (m_rows->size() == 0 || !get_first_row_entry(first) || !get_last_row_entry(last)) {
    // The ordinals are cleared for an empty window, while first_row_position keeps its last value.
    l.entries_above = l.first_row_ordinal = l.second_row_ordinal = l.end_ordinal = 0;
    return;
  }
  Index_hold hold(*this, idx);
  Index_cursor previous;
  // With shown entry 39 before the first row at 40, entries_above is 39 and the first ordinal 40.
  // With none before, both are 0, even if removed entries lie ahead.
  if (prev_shown(first, previous)) {
    l.entries_above = static_cast<std::int32_t>(previous.row_number());
    l.first_row_ordinal = static_cast<std::int32_t>(first.row_number());
  } else {
    l.entries_above = l.first_row_ordinal = 0;
  }
  Index_cursor next;
  // Follows the same rule as get_last_row_position: the entry count marks a window that has
  // reached the end.
  l.end_ordinal = next_shown(last, next) ? static_cast<std::int32_t>(last.row_number()) : l.index_entry_count;
  l.second_row_ordinal = m_rows->size() > 1 && m_rows->at(1)->cursor.points_somewhere()
                             ? static_cast<std::int32_t>(m_rows->at(1)->cursor.row_number())
                             : l.first_row_ordinal;
  l.first_row_position = static_cast<std::int32_t>(first.row_number());
}

// --- rebuilding and reloading the rows ---

void Presenter::clear_contents(std::uint32_t what) {
  Index_hold hold(*this, index());
  m_sheet->clear_selected_index_entry();
  // The top row's path has to be saved while the row still exists, before the reset below. The bit
  // 0x2000 alone saves it and leaves the rows in place.
  if (what & 0x2002) save_top_row_path();
  if (what & 0xF) {
    Operation_scope context(*this, (what & 0x2) ? (cf::no_update | cf::knob_state) : cf::no_update);
    if (!(m_sheet->selection_flags & selection_flag::no_part)) context_clear_selection(true);
    reset_rows(context);
    if (what & 0xD) refresh_all_row_subtrees(context);
  }
}

void Presenter::remove_all_rows() {
  Operation_scope context(*this, cf::no_update);
  reset_rows(context);
  clear_current(context, false);
  context.flags |= cf::select_10;
}

void Presenter::rebuild_rows(std::uint32_t flags) {
  Index_set* idx = index();
  Index_hold hold(*this, idx);
  Index_cursor start;
  // Without the bit 0x800000 the start stays empty, and the rows begin at the first shown entry
  // unless the selected entry is asked for below. The climb needs 0x200000 as well and ends at the
  // nearest earlier entry of level 1 or less.
  if ((flags & 0x800000) && get_first_row_entry(start) && (flags & 0x200000) && start.item()->level > 1) {
    // up to the row that opens its outermost group
    Index_cursor walk = start, before;
    while (prev_shown(walk, before)) {
      walk = before;
      if (walk.item()->level <= 1) {
        start = walk;
        break;
      }
    }
  }
  // Comes second, so a selected entry takes the place of the first row found above.
  if ((flags & 0x10000) && m_sheet->has_selected_entry()) start = m_sheet->get_selected_index_entry();
  store_index_count();
  if (idx && idx->count() > 0) {
    if (!start.points_somewhere()) first_shown(start);
    Operation_scope context(*this, flags | cf::knob_state);
    fill_rows_from(context, start);
    if (m_rows->size() > 0) {
      if (!(flags & 0x40000)) make_current(context, 0, false);
      if ((flags & 0x200000) && shows_numbering_column()) m_jobs->post_row_number_job(m_set, start, -1);
    }
    return;
  }
  Operation_scope context(*this, flags);
  reset_rows(context);
}

// The activity level decides how much is kept: 0 rebuilds the window, 1 keeps its first row, 2
// keeps the current entry in its window row, and other levels do nothing.
void Presenter::reload_rows() {
  switch (m_activity_level) {
    case 0:
      rebuild_rows(m_contract && m_contract->get_mode_flags() == contract_option::restore_scroll_path ? 0x800004 : 4);
      return;
    case 1: {
      Index_hold hold(*this, index());
      // One row has to remain, because fill_rows_below continues from the last row's entry.
      Operation_scope context(*this, 0);
      while (m_rows->size() > 1) remove_last_row(context);
      fill_rows_below(context);
      return;
    }
    case 2: {
      Index_hold hold(*this, index());
      Operation_scope context(*this, 0);
      const int current = window_row_of_entry(m_sheet->get_selected_index_entry());
      if (current > 0) {
        // the current entry keeps its window row
        Index_cursor walk = m_sheet->get_selected_index_entry(), before;
        // A current entry in window row 3 takes three steps back, and refilling from there puts it
        // in row 3 again. Fewer entries before it make the walk stop early.
        for (int i = 0; i < current && prev_shown(walk, before); ++i) walk = before;
        reset_rows(context);
        append_row(context, walk);
        fill_rows_below(context);
      } else {
        while (m_rows->size() > 1) remove_last_row(context);
        fill_rows_below(context);
        make_current(context, 0);
      }
      return;
    }
    default:
      return;
  }
}

void Presenter::on_column_preset_changed(int) {
  // A sheet without a preset does not clear the presenter's; the one in use stays.
  m_preset = m_sheet->column_preset() ? m_sheet->column_preset() : m_preset;
  if (iPresenter_table* table = m_sheet->table_interface()) table->refresh_columns();
}

bool Presenter::make_current_row_visible() {
  if (m_rows->size() == 0) return false;
  Index_hold hold(*this, index());
  Operation_scope context(*this, cf::full_redraw);
  if (!m_sheet->has_selected_entry()) {
    return false;
  }
  // An entry outside the window brings new rows in. A first or last row is scrolled until it is no
  // longer cut, and a row between them needs no move.
  const int row = window_row_of_entry(m_sheet->get_selected_index_entry());
  if (row < 0) {
    scroll_to_current_entry(context);
  } else if (row == 0) {
    context.scroll_rows_by(context.layout.row_offset);
    drop_rows_below(context, 1);
  } else if (row == m_rows->size() - 1) {
    context.scroll_rows_by(-context.layout.hidden_rows_extent);
    drop_rows_above(context, 1);
  }
  return true;
}

void Presenter::discard_rows() {
  // Has to come before the reset, which takes away the row whose path is saved.
  save_top_row_path();
  Operation_scope context(*this, cf::no_update);
  reset_rows(context);
}

void Presenter::set_cell_value(int column, int row, const variant& value) {
  if (row < 0 || row >= m_rows->size() || column < 0 || column >= column_count()) return;
  m_matrix->store_cell(column, row, value);
  Operation_scope context(*this, cf::full_redraw);
  project_cell(row, column, context.layout.first_row_position);
  // The changed range starts and ends at the same cell.
  context.layout.changed_cells = {1, column, row, column, row};
  // The full redraw the scope was opened with is taken back before it closes, leaving the recorded
  // cell as the change to show.
  context.flags &= ~cf::full_redraw;
}

// --- print pagination ---

std::int32_t Presenter::get_visible_rows_extent() { return m_printing->get_visible_rows_extent(); }

int Presenter::get_print_page_state(Print_page_record& page) { return m_printing->get_print_page_state(page); }

int Presenter::drop_partial_last_row(Print_page_record& page) { return m_printing->drop_partial_last_row(page); }

int Presenter::advance_print_page(Print_page_record& page) { return m_printing->advance_print_page(page); }
std::vector<Print_row_page> Presenter::list_print_pages(long total_rows, std::size_t limit) {
  return m_printing->list_print_pages(total_rows, limit);
}

int Presenter::layout_print_page(Print_page_record& page) { return m_printing->layout_print_page(page); }
