// The current cell and the selection: clicks, ranges and the multiselection,
// the selection commands, filling the selection, the cell state, selecting
// an item's row; type-to-search and the start-entry lookups.
#include <algorithm>
#include <cctype>

#include "common/containers/value_comparisons.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_internal.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

namespace {

// The typed text is converted once per search; text_matches_prefix then raises just the cell's
// side, character by character.
std::string upper_text(const std::string& s) {
  vq_string upper;
  return std::string(vq_string_to_upper(upper, vq_string(std::string_view(s))).view());
}

// `upper` must already be in upper case: "Berlin" matches "BER" but not "Ber". An empty prefix
// matches any value, which is why run_search has a flag to refuse empty text.
bool text_matches_prefix(const std::string& value, const std::string& upper) {
  if (value.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(value[i])) != static_cast<unsigned char>(upper[i])) return false;
  return true;
}

// While this flag is set on the index, the searches and find_entry_of_item pass over group
// entries.
bool groups_invalid(const Index_set& index) { return (index.flags() & Index_set::groups_invalid) != 0; }

// Two cursors that point nowhere are not the same entry, so an empty multiselection origin does
// not equal a clicked row.
bool same_entry(const Index_cursor& a, const Index_cursor& b) {
  return a.points_somewhere() && b.points_somewhere() && a.leaf() == b.leaf() && a.slot() == b.slot();
}

}  // namespace

// --- the selection set and the marks ---

bool Presenter::row_item_of(const Tree_data_item& item, qItem*& out) {
  // `out` is null whenever the answer is false: for a group entry, a row flagged no_item_row or an
  // entry without an item.
  out = nullptr;
  if ((item.flags & tree_flags::no_item_row) || item.is_group_entry() || !item.item) return false;
  out = item.item;
  return true;
}

// The selection may be shared with other containers; it belongs to this presenter while it is the
// active one.
bool Presenter::selection_is_active() const { return m_selection && m_selection->get_active_container() == this; }

// Through the index (under its lock), so that the mark stays when the row
// leaves the window.
void Presenter::set_mark(const Index_cursor& entry, bool on) {
  Tree_data_item* item = entry.item();
  if (!item) return;
  {
    Rw_lock_guard write(nullptr, &entry.index()->lock(), Rw_lock_guard::exclusive);
    item->flags =
        static_cast<std::uint16_t>(on ? item->flags | tree_flags::selected : item->flags & ~tree_flags::selected);
  }
  // m_marked holds items of non-group rows. A group row can carry the flag without being listed
  // here, so unmark_selection has to look at the window as well.
  if (item->item && !item->is_group_entry()) {
    if (on)
      m_marked.insert(item->item);
    else
      m_marked.erase(item->item);
  }
  const int row = window_row_of_entry(entry);
  // The window row keeps its own copy of the entry; without this line the row would still show the
  // old mark.
  if (row >= 0) m_rows->at(row)->item.flags = item->flags;
}

// The marks of the selection go: only the marked entries are visited.
void Presenter::unmark_selection(bool clear_origin) {
  // The set is moved out first because set_mark erases from m_marked, which would invalidate the
  // iterator of a loop over the member itself.
  const auto marked = std::move(m_marked);
  m_marked.clear();
  if (m_set) {
    for (const qItem* item : marked) {
      Index_cursor at;
      // An item that is no longer in the data set has no entry to unmark and is simply dropped
      // from the marks.
      if (m_set->find_entry(*item, at)) set_mark(at, false);
    }
    m_marked.clear();
  }
  // Catches marks that m_marked does not list, such as those of group rows, and clears the flag in
  // the row copies even where the cursor has no entry.
  for (int r = 0; r < m_rows->size(); ++r) {
    Row_window_entry& e = *m_rows->at(r);
    if (Tree_data_item* t = e.cursor.item(); t && (t->flags & tree_flags::selected)) set_mark(e.cursor, false);
    e.item.flags &= static_cast<std::uint16_t>(~tree_flags::selected);
  }
  if (clear_origin) m_sheet->clear_multiselection_origin();
  // A running operation works on a layout of its own, so the column range is reset there as well
  // as in the stored layout.
  for (Presenter_layout* l : {&m_sheet->layout, m_context ? &m_context->layout : nullptr}) {
    if (!l) continue;
    l->marked_first_column = l->marked_last_column = -1;
    l->column_range_marked = false;
  }
}

// With no_part set, neither the marks, the origin nor the selection set is touched. `clear_origin`
// false keeps the anchor, which select_range needs to measure the next range from the same row.
void Presenter::context_clear_selection(bool clear_origin) {
  if (m_sheet->selection_flags & selection_flag::no_part) return;
  unmark_selection(clear_origin);
  if (m_selection) m_selection->clear();
}

// A plain move makes the entry's item the only selected one; an additive
// move toggles it (a marked row stays with keep_mark). Answers the focus entry.
Index_cursor Presenter::sync_selection(const Index_cursor& entry, bool add, std::uint32_t, bool keep_mark) {
  if (m_sheet->selection_flags & selection_flag::no_part) return entry;
  const Tree_data_item* item = entry.item();
  if (!m_selection || !item) return entry;
  // Where the spreadsheet does not allow additive selection, `add` is ignored and the move
  // replaces the selection.
  const bool additive = add && (m_sheet->selection_flags & selection_flag::additive_allowed);
  qItem* own = nullptr;
  if (!row_item_of(*item, own)) own = nullptr;  // a group row selects no item
  const bool active = selection_is_active();
  // When another container is active, even an additive move starts from an empty selection, so
  // items of two containers are not mixed.
  if (!additive || !active) context_clear_selection(true);
  // An additive move on a marked row takes both mark and item away, or leaves both with keep_mark.
  // Either way the entry is still answered as the focus.
  if (additive && active && (item->flags & tree_flags::selected)) {
    if (!keep_mark) {
      set_mark(entry, false);
      if (own) m_selection->remove(*own);
    }
    return entry;
  }
  m_selection->set_active_container(this);
  // is_selected covers an item that was in the set already, so the mark follows membership and not
  // just a fresh add. A group row has no item and gets no mark here.
  if (own && (m_selection->add(*own) || m_selection->is_selected(*own))) set_mark(entry, true);
  return entry;
}

// Rows without an item of their own, such as groups, and presenters without a container post
// nothing.
void Presenter::post_selection_change(Presenter_update_context&, const Index_cursor& entry) {
  const Tree_data_item* item = entry.item();
  qItem* own = nullptr;
  if (!item || !row_item_of(*item, own) || !m_container) return;
  count_selection_post();
}

// The counter is raised before the listener runs, so a listener that reads it sees the new number.
void Presenter::count_selection_post() {
  ++m_selection_posts;
  if (m_selection_listener) m_selection_listener();
}

bool Presenter::notify_row_selection(const Index_cursor& entry, bool add) {
  // the knob marks what it shows of the rows; spreadsheets without a knob mark nothing
  Spreadsheet_manipulator_knob* k = knob();
  if (!k || !entry.points_somewhere()) return false;
  // The knob gets a copy, so the caller's cursor stays where it was whatever the knob does with
  // it.
  Index_cursor at = entry;
  return k->on_row_selection_changed(at, add ? 1 : 0);
}

// Read from the index and not from the window, so it also answers for rows scrolled out of view. A
// row that cannot be located counts as not selected.
bool Presenter::is_row_selected(long row) const {
  Index_set* idx = index();
  if (!idx) return false;
  Rw_lock_guard hold(nullptr, &idx->lock(), Rw_lock_guard::shared);
  Index_cursor at;
  return idx->locate(row, at) && (at.item()->flags & tree_flags::selected) != 0;
}

void Presenter::set_current_row(long row, bool additive, bool keep_mark) {
  Index_set* idx = index();
  if (!idx) return;
  Operation_scope context(*this, 0);
  Index_cursor at;
  {
    Index_hold hold(*this, idx);
    if (!idx->locate(row, at)) {
      // The row does not exist: the operation is finished explicitly with nothing to apply, and
      // the current row stays.
      context.flags |= cf::apply_nothing;
      context.finish();
      return;
    }
    if (window_row_of_entry(at) < 0) fill_rows_from(context, at);
  }
  // the row's item becomes the selection
  context.selection_marks |= 1;
  make_current(context, at, false);
  // These two settings are meant for this one finish() and are reset right after it; left set,
  // they would make a later operation additive too.
  m_host->m_additive = additive;
  m_host->m_keep_mark = keep_mark;
  context.finish();
  m_host->m_additive = m_host->m_keep_mark = false;
}

// Brings the marks in line with a selection set changed elsewhere, then makes its first item's row
// current. False can also come after the marks were updated: when nothing is selected, or the
// first selected item has no entry here.
bool Presenter::sync_from_selection() {
  if (!m_selection || !m_set || (m_sheet->selection_flags & selection_flag::no_part)) return false;
  // the marks follow the set: the marked entries and the selected items only
  std::unordered_set<const qItem*> selected;
  for (qItem* item = m_selection->first_selected(); item; item = m_selection->next_selected(*item))
    selected.insert(item);
  // A copy is walked because set_mark changes m_marked.
  const auto marked = m_marked;
  for (const qItem* item : marked) {
    Index_cursor at;
    if (!selected.contains(item) && m_set->find_entry(*item, at)) set_mark(at, false);
  }
  for (const qItem* item : selected) {
    Index_cursor at;
    if (m_set->find_entry(*item, at)) set_mark(at, true);
  }
  qItem* first = m_selection->first_selected();
  Index_cursor at;
  if (!first || !m_set->find_entry(*first, at)) return false;
  Operation_scope context(*this, 0);
  if (window_row_of_entry(at) < 0) fill_rows_from(context, at);
  // no selection step: the set already holds what it should
  make_current(context, at, false);
  return true;
}

// --- clicks ---

namespace {

// The row clicked: clamped to the last row; -1 without rows.
int clamp_row(int row, int rows) { return rows == 0 ? -1 : std::clamp(row, 0, rows - 1); }

}  // namespace

// The knob hears of the row before it becomes current. The column is stored in the operation's
// layout after make_current, so it is the clicked column that stands at the end.
void Presenter::focus_cell(int column, int row, bool flag) {
  raise_activity(2);
  // With 10 rows, row 14 becomes 9 and row -3 becomes 0; -1 comes back just for an empty window,
  // where there is nothing to focus.
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  (void)get_cell_state(column, row);
  Operation_scope context(*this, cf::update_at_once);
  const Index_cursor entry = m_rows->at(row)->cursor;
  if (entry.points_somewhere()) {
    notify_row_selection(entry, flag);
    m_sheet->clear_multiselection_origin();
    make_current(context, row);
    context.layout.current_column = column;
  }
}

void Presenter::select_cell_row(int column, int row, bool add) {
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  (void)get_cell_state(column, row);
  Operation_scope context(*this, cf::update_at_once);
  // A copy of the cursor, since the window's rows can be refilled while the operation runs.
  const Index_cursor entry = m_rows->at(row)->cursor;
  if (entry.points_somewhere()) {
    const bool k = notify_row_selection(entry, add);
    const Presenter_layout& l = context.layout;
    if (l.column_range_marked) {
      // Inside means a marked row and a column within the marked range. With columns 2 to 4
      // marked, an additive click in column 3 unmarks the row, while one in column 6 leaves it
      // marked.
      const bool inside = (entry.item()->flags & tree_flags::selected) && column >= l.marked_first_column &&
                          column <= l.marked_last_column;
      sync_selection(entry, k || add, 0x20, !inside);
    } else {
      // When the knob answers true the move becomes additive even without `add`, so that
      // sync_selection does not simply clear what is selected.
      sync_selection(entry, k || add, 0, false);
    }
    // The range anchor goes; the next range then starts from the entry selected at that time.
    m_sheet->clear_multiselection_origin();
    make_current(context, row, false);
    context.layout.current_column = column;
  }
}

// Options: 8 marks a column range, 0x10 keeps the mark of a row that is already marked, 0x20 keeps
// the current column. With a column range already marked, the method sets 0x20 itself, and 8 when
// the click lies outside the range.
void Presenter::click_row(int column, int row, bool add, std::uint32_t options) {
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  (void)get_cell_state(column, row);
  Operation_scope context(*this, cf::update_at_once);
  const Index_cursor entry = m_rows->at(row)->cursor;
  if (entry.points_somewhere()) {
    Presenter_layout& l = context.layout;
    int d = -1;
    Index_cursor focus;
    if (l.column_range_marked) {
      const bool inside = (entry.item()->flags & tree_flags::selected) && column >= l.marked_first_column &&
                          column <= l.marked_last_column;
      focus = sync_selection(entry, add, 0x20, !inside);
      options |= 0x20;
      if (!inside) options |= 8;
      // The current column becomes the fixed end of the range, and the clicked column the moving
      // one.
      d = l.current_column;
    } else {
      focus = sync_selection(entry, add, 0, (options & 0x10) != 0);
    }
    // With the current column 2 and a click in column 5, the range becomes 2 to 5. Without an
    // earlier range d is still -1 and takes the clicked column, so a click in column 3 gives 3 to
    // 3.
    if (options & 8) {
      if (d < 0) d = column;
      l.marked_first_column = std::min(d, column);
      l.marked_last_column = std::max(d, column);
      l.column_range_marked = true;
    }
    const int use_column = (options & 0x20) ? d : column;
    // A focus without an item cannot be current, so the current row is cleared instead.
    if (focus.item() && focus.item()->item) {
      // Looked up before make_current: the column is changed just for a row that was in the window
      // at the time of the click.
      const int p = window_row_of_entry(focus);
      make_current(context, focus, false);
      if (p >= 0) l.current_column = use_column;
    } else {
      clear_current(context, true);
    }
  }
}

// Extends the selection through the knob rather than through the selection set; without a knob no
// row is marked.
void Presenter::extend_multiselection(int column, int row) {
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  (void)get_cell_state(column, row);
  // The first extension fixes the origin at the selected entry. Later ones find it set and measure
  // from the same row.
  if (m_sheet->is_multiselection_origin_empty() && m_sheet->has_selected_entry())
    m_sheet->set_multiselection_origin(m_sheet->get_selected_index_entry());
  Operation_scope context(*this, cf::update_at_once);
  const Index_cursor clicked = m_rows->at(row)->cursor;
  const Index_cursor& origin = m_sheet->get_multiselection_origin();
  if (same_entry(clicked, origin)) {
    notify_row_selection(clicked, false);
  } else if (origin.points_somewhere() && clicked.points_somewhere()) {
    // The direction comes from the order in the index. The walk goes over the shown entries and
    // not over window rows, so the origin may have scrolled out of view.
    const bool back = tIndex_entry_less(clicked, origin);
    Index_cursor walk = origin, step;
    bool first = true;
    while (!same_entry(walk, clicked)) {
      // The first notification is not additive and so starts the range afresh; the rest add to it.
      // From A to D the knob gets A with false, then B, C and D with true.
      notify_row_selection(walk, !first);
      first = false;
      // If the walk runs out before reaching the clicked entry, the clicked entry is still
      // notified below.
      if (!(back ? prev_shown(walk, step) : next_shown(walk, step))) break;
      walk = step;
    }
    notify_row_selection(clicked, true);
  }
}

void Presenter::select_range_to_row(int column, int row) {
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  Operation_scope context(*this, cf::update_at_once);
  select_range_at_row(column, row, context, 0);
}

void Presenter::add_range_to_selection(int column, int row) {
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  Operation_scope context(*this, cf::update_at_once);
  // 10 is 8 and 2 together: the columns are marked as a range as well, and the origin is added
  // last so that it ends up as the current row.
  select_range_at_row(column, row, context, 10);
}

void Presenter::select_range_at_row(int column, int row, Presenter_update_context& c, std::uint32_t options) {
  if (row < 0 || row >= m_rows->size()) return;
  const Index_cursor clicked = m_rows->at(row)->cursor;
  // 4 is added for both callers, so a range chosen in the window also settles the current cell.
  select_range(clicked, c, options | 4, column, row);
}

// Options: 1 the current row with the range mark, 2 the origin last, 4 the
// current cell, 8 the column range marked.
void Presenter::select_range(const Index_cursor& clicked, Presenter_update_context& c, std::uint32_t options,
                             int column, int) {
  // cc is the fixed end of the column range: the current column while an origin exists, the
  // clicked column when the range is just starting. With cc 1 and a click in column 3, option 8
  // marks 1 to 3; a fresh start marks 3 to 3.
  int cc = c.layout.current_column;
  if (m_sheet->is_multiselection_origin_empty()) {
    if (m_sheet->has_selected_entry()) m_sheet->set_multiselection_origin(m_sheet->get_selected_index_entry());
    cc = column;
  }
  // A clicked entry without an item, such as a plain group row, selects nothing, but the origin
  // set above stays.
  if (!clicked.item() || !clicked.item()->item) return;
  if (!m_sheet->get_multiselection_origin().item()) m_sheet->set_multiselection_origin(clicked);
  const Index_cursor origin = m_sheet->get_multiselection_origin();
  const bool takes_part = !(m_sheet->selection_flags & selection_flag::no_part);
  // The old range is dropped before the new one is built, but its origin is kept: a range from row
  // 2 to 8 can shrink to 2 to 5 with the next click.
  if (takes_part) context_clear_selection(false);
  Index_cursor focus;
  if (same_entry(clicked, origin)) {
    if (takes_part) focus = sync_selection(clicked, false, 0, false);
  } else {
    const bool back = tIndex_entry_less(clicked, origin);
    const bool origin_last = (options & 2) != 0;
    const bool several = (m_sheet->selection_flags & selection_flag::additive_allowed) != 0;
    // Adds straight to the set where several rows are allowed, since sync_selection would toggle a
    // row already marked. Where just one is allowed, each call replaces the one before and the
    // last row added remains. An entry without an item of its own still becomes the focus.
    const auto add = [&](const Index_cursor& e) {
      if (!takes_part || !m_selection) return;
      qItem* own = nullptr;
      if (!several) {
        focus = sync_selection(e, false, 0, false);
        return;
      }
      m_selection->set_active_container(this);
      if (row_item_of(*e.item(), own) && (m_selection->add(*own) || m_selection->is_selected(*own))) set_mark(e, true);
      focus = e;
    };
    Index_cursor walk = origin, step;
    // From origin 2 to clicked 5 the order is 2, 3, 4, 5, with the focus on 5; with option 2 it is
    // 3, 4, 5, 2, with the focus back on the origin.
    if (!origin_last) add(walk);
    // Stops short of the clicked entry, which is added once below even when the walk ends early.
    while ((back ? prev_shown(walk, step) : next_shown(walk, step)) && !same_entry(step, clicked)) {
      walk = step;
      add(walk);
    }
    add(clicked);
    if (origin_last) add(origin);
  }
  // When the spreadsheet takes no part in the selection, focus was not set, and the current row is
  // cleared.
  if (options & 4) {
    if (focus.item() && focus.item()->item) {
      make_current(c, focus, false);
      c.layout.current_column = cc;
    } else {
      clear_current(c, true);
    }
  }
  if (options & 8) {
    c.layout.marked_first_column = std::min(cc, column);
    c.layout.marked_last_column = std::max(cc, column);
    c.layout.column_range_marked = true;
  }
}

// A row that is already marked is left as it is, so a selection of several rows survives. A row
// without an item is ignored.
void Presenter::select_row_unless_marked(int column, int row) {
  row = clamp_row(row, m_rows->size());
  if (row < 0) return;
  const Tree_data_item* t = m_rows->at(row)->cursor.item();
  if (t && t->item && !(t->flags & tree_flags::selected)) click_row(column, row, false, 0);
}

// Moves the current cell without touching the selection set here. The test for an empty window
// comes first, so the clamped row is a valid one.
void Presenter::set_current_cell(int, int column, int row) {
  if (m_rows->size() == 0) return;
  raise_activity(2);
  row = clamp_row(row, m_rows->size());
  Operation_scope context(*this, cf::update_at_once);
  make_current(context, row, false);
  context.layout.current_column = column;
}

bool Presenter::is_in_multiple_selection(int row) {
  if (row < 0 || row >= m_rows->size()) return false;
  const Tree_data_item* t = m_rows->at(row)->cursor.item();
  if (!t || !t->item || !m_selection) return false;
  // The mark alone is not enough: with a single selected item the answer is false.
  return (t->flags & tree_flags::selected) && m_selection->count() > 1;
}

// --- cell states ---

int Presenter::get_cell_state(int column, int row) {
  // 2 stands for a row outside the window. Otherwise 0 is an enabled cell, 1 a group or summary
  // row, and other values come from the column's state expression or the override.
  if (row < 0 || row >= m_rows->size()) return 2;
  // Both -1 and 0 mean that there is no override, so an override cannot force cells to be enabled.
  if (m_contract && m_contract->cell_state_override != -1 && m_contract->cell_state_override != 0)
    return m_contract->cell_state_override;
  const Tree_data_item& t = m_rows->at(row)->item;
  qItem* own = nullptr;
  if (row_item_of(t, own)) {
    if (!m_preset || column < 0 || column >= column_count()) return 0;
    // The expression is chosen by the row's definition level, so one column can have different
    // states on different levels; a missing or empty one gives 0.
    const std::string* e =
        m_preset->columns[static_cast<std::size_t>(column)].get_expression_def(t.definition_level, column_expr::state);
    if (!e || e->empty()) return 0;
    // The script is preferred and the plain evaluator is the fallback. A failure in either gives
    // 0, so a broken expression leaves the cell enabled.
    if (m_script) {
      variant v;
      std::string error;
      if (!m_script->evaluate(*e, own, v, error)) return 0;
      return static_cast<int>(v.to_long());
    }
    Property_value v;
    if (!m_evaluator || !m_evaluator->evaluate(*own, *e, v)) return 0;
    return variant_to_long(v);
  }
  return (t.flags & tree_flags::group_or_summary) ? 1 : 0;
}

bool Presenter::is_cell_enabled(int column, int row) { return get_cell_state(column, row) == 0; }

void Presenter::set_cell_state_override(int state) {
  if (m_contract) m_contract->cell_state_override = state;
  // The scope has no body: opening and ending the operation with this flag is what has the states
  // read again.
  Operation_scope context(*this, cf::always_read_cell_state);
}

// --- selecting an item's row ---

bool Presenter::select_window_row_of_item(qItem* item) {
  if (!item || m_rows->size() == 0) return false;
  const int i = find_window_row(item);
  if (i < 0) return false;
  Operation_scope context(*this, 0);
  make_current(context, i);
  // A row at the window's edge may be partly hidden, so the rows are scrolled by the layout's
  // offset at the top or its hidden extent at the bottom. In a window of one row the first branch
  // wins.
  if (i == 0)
    context.scroll_rows_by(context.layout.row_offset);
  else if (i == m_rows->size() - 1)
    context.scroll_rows_by(-context.layout.hidden_rows_extent);
  return true;
}

// The item's row is found through its entry: below the window, above it or
// in a group that is open, the window moves to it.
void Presenter::select_item(qItem* item) {
  Index_set* idx = index();
  if (!item || !idx || idx->count() == 0) return;
  // A row already in the window is made current there, without moving the window to another part
  // of the index.
  if (select_window_row_of_item(item)) return;
  Index_cursor at;
  if (!m_set->find_entry(*item, at)) return;
  Operation_scope context(*this, 0);
  // Set before scrolling, because scroll_to_current_entry goes by the selected entry.
  m_sheet->set_selected_index_entry(at);
  scroll_to_current_entry(context);
  make_current(context, at);
}

// --- selection commands ---

void Presenter::clear_selection(bool keep) {
  // `keep` chooses just between an ordinary update and no update; the selection and the current
  // row are cleared in both cases.
  Operation_scope context(*this, keep ? 0 : cf::no_update);
  context_clear_selection(true);
  clear_current(context, false);
}

void Presenter::clear_selected_rows() {
  Operation_scope context(*this, cf::full_redraw);
  // The current row stays; clear_current_row is the counterpart that leaves the selection alone.
  context_clear_selection(true);
}

void Presenter::select_all_marked(Presenter_update_context&) {
  if (!m_selection || !m_set || (m_sheet->selection_flags & selection_flag::no_part)) return;
  m_selection->set_active_container(this);
  // A copy of the marks is walked, so that marks changing while items are added cannot upset the
  // loop.
  for (const qItem* item : std::vector<const qItem*>(m_marked.begin(), m_marked.end())) m_selection->add(*item);
}

// Takes no mark away itself: the marked items are put into the selection set, and the layout is
// flagged as having a new current cell.
void Presenter::clear_selection_marks() {
  Operation_scope context(*this, 0);
  select_all_marked(context);
  context.layout.set_current_changed(true);
}

void Presenter::clear_current_row(bool notify) {
  Operation_scope context(*this, cf::full_redraw);
  clear_current(context, notify);
}

// The current row's values of the marked columns go into every other
// selected row of its level, each through the column's input statement, all
// in one edit. Values the current row cannot give (an expression that
// fails) are not written anywhere.
void Presenter::fill_selection_from_current_row() {
  const Presenter_layout& stored = m_sheet->layout;
  if (!stored.column_range_marked || !m_preset || !m_set) return;
  // The marked range is cut to the existing columns: 2 to 9 in a spreadsheet of 6 columns becomes
  // 2 to 5. If nothing is left, the method returns below.
  const int first = std::max(stored.marked_first_column, 0);
  const int last = std::min(stored.marked_last_column, column_count() - 1);
  const Index_cursor& selected = m_sheet->get_selected_index_entry();
  const Tree_data_item* source = selected.item();
  if (!source || first > last) return;
  // A copy, because the statements run later may change the entry behind the cursor.
  const Tree_data_item t = *source;
  const int current = window_row_of_entry(selected);
  std::vector<variant> values;
  std::vector<bool> have;
  for (int c = first; c <= last; ++c) {
    // A current row in the window gives the values held by the matrix; one scrolled out has them
    // evaluated from the expressions of its level.
    if (current >= 0) {
      values.push_back(m_matrix->get_cell_value(c, current));
      have.push_back(true);
      continue;
    }
    if (!t.item) return;
    const Cell_source_expressions& e = expressions_of_level(t.definition_level);
    variant v;
    std::string error;
    const bool ok = m_script && static_cast<std::size_t>(c) < e.size() && !e[c].empty() &&
                    m_script->evaluate(e[c], t.item, v, error);
    // A failed column still takes a place, so that values and have keep the same index; have is
    // what stops it from being written.
    values.push_back(ok ? v : variant());
    have.push_back(ok);
  }
  if (!m_selection) return;
  // The targets are gathered before anything is written, since the input statements may change the
  // selection. The current row and rows of other levels are left out.
  std::vector<qItem*> targets;
  for (qItem* item = m_selection->first_selected(); item; item = m_selection->next_selected(*item)) {
    if (item == t.item) continue;
    Index_cursor at;
    if (!m_set->find_entry(*item, at) || at.item()->definition_level != t.definition_level) continue;
    targets.push_back(item);
  }
  Operation_scope context(*this, cf::full_redraw);
  {
    // One edit around the whole loop makes the fill a single transaction. Its block closes before
    // the cells are projected below, so the window shows the values after the edit.
    Presenter_edit edit(m_script);
    for (qItem* item : targets) {
      Index_cursor at;
      // Looked up again, since a statement for an earlier row may have moved or removed this one.
      if (!m_set->find_entry(*item, at)) continue;
      const Tree_data_item row = *at.item();
      for (int c = first; c <= last; ++c) {
        // The lists start at the first marked column: for columns 3 to 5, the value of column 4 is
        // at index 1.
        if (!have[static_cast<std::size_t>(c - first)]) continue;
        assign_cell_value(row, c, values[static_cast<std::size_t>(c - first)]);
      }
    }
  }
  for (qItem* item : targets) {
    const int w = find_window_row(item);
    if (w < 0) continue;
    for (int c = first; c <= last; ++c) project_cell(w, c, context.layout.first_row_position);
  }
}

// --- type-to-search ---

int Presenter::search_window(const std::string& upper, int column, int from, bool forward) const {
  // `from` may lie one step outside the window, at -1 or at the row count; the loop then does
  // nothing and the answer is -1.
  for (int i = from; i >= 0 && i < m_rows->size(); i += forward ? 1 : -1) {
    const Row_window_entry& e = *m_rows->at(i);
    if (column < static_cast<int>(e.values.size()) && text_matches_prefix(e.values[column], upper)) return i;
  }
  return -1;
}

long Presenter::search_index(const std::string& upper, int column, long from, long stop, bool forward) {
  // Row `stop` itself is not looked at: from 0 with stop 100, rows 0 to 99 are read in batches of
  // 64 and 36. A stop of -1 sets no limit, and the walk ends with the index.
  Index_set& index = m_set->get_active_set();
  constexpr int batch_size = 64;
  struct Candidate {
    long row;
    Tree_data_item item;
  };
  long row = from;
  while (row >= 0 && row != stop) {
    std::vector<Candidate> batch;
    std::uint32_t generation = 0;
    bool more = true;
    {
      // the entries are read under the lock, their cells evaluated without it:
      // a Basic expression that changes the data set must not find it held
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      // Remembered with the batch: row numbers read under this lock mean nothing once the
      // generation has changed.
      generation = index.generation();
      Index_cursor at;
      if (!index.locate(row, at)) return -1;
      const bool skip_groups = groups_invalid(index);
      for (int n = 0; n < batch_size && row != stop; ++n) {
        const Tree_data_item& e = *at.item();
        // a data row is no group: its values are its own
        const bool group = e.is_group_entry() && e.data_row < 0;
        // Entries passed over still count towards the 64, which bounds how long the lock is held
        // for one batch.
        if (!(skip_groups && group) && !(e.flags & tree_flags::removed)) batch.push_back({row, e});
        // The cursor and the row number move together; a failed step means the end of the index,
        // and the batch read so far is still tested.
        if (!(forward ? at.step_next(at) : at.step_prev(at))) {
          more = false;
          break;
        }
        row += forward ? 1 : -1;
      }
    }
    // Tested in walking order, so the first match is the one nearest to the start.
    for (const Candidate& c : batch) {
      if (!text_matches_prefix(cell_text(c.item, column), upper)) continue;
      Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
      Index_cursor at;
      // the index changed meanwhile: the row found may be another one now
      if (index.generation() != generation || !index.locate(c.row, at) || at.item()->item != c.item.item ||
          at.item()->group != c.item.group)
        return -1;
      return c.row;
    }
    if (!more) return -1;
  }
  return -1;
}

void Presenter::show_found_row(long row) {
  Index_set& index = m_set->get_active_set();
  Operation_scope context(*this, cf::select_10);
  Index_cursor at;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
    // The row may have gone since it was found; the operation then ends without a new current row,
    // and last_found_row keeps the -1 set by run_search.
    if (!index.locate(row, at)) {
      context.finish();
      return;
    }
    if (window_row_of_entry(at) < 0) {
      // the window is rebuilt around the match: one row above it when it lay
      // before the window, one row below it when after
      m_sheet->set_selected_index_entry(at);
      scroll_to_current_entry(context);
      if (window_row_of_entry(at) < 0) fill_rows_from(context, at);
    }
  }
  m_sheet->last_found_row = row;
  make_current(context, at);
}

// kind 0: search_text, 1: search_next, 2: search_previous
bool Presenter::run_search(const std::string& text, int column, std::uint32_t flags, int kind) {
  if (!m_set || !m_preset) return false;
  m_sheet->last_found_row = -1;
  if (m_rows->size() == 0 || column < 0 || column >= column_count()) return false;
  if ((flags & search_flag::empty_finds_nothing) && text.empty()) return false;
  // Next and previous do not accept the current row in the window. Plain search_text does unless
  // the flag is given, so the row can stay current while more letters are typed.
  if (kind != 0) flags |= search_flag::after_current;
  const std::string upper = upper_text(text);
  const bool forward = kind != 2;
  const int current = window_row_of_entry(m_sheet->get_selected_index_entry());
  const long top = top_row();
  if (current >= 0) {
    // With the current row at 4, next starts at 5, previous at 3, and a plain search without the
    // flag at 4 itself.
    const int step = (flags & search_flag::after_current) ? 1 : 0;
    const int w = search_window(upper, column, forward ? current + step : current - step, forward);
    if (w >= 0) {
      // Turns the window row into an index row: with top 100, window row 7 is 107.
      show_found_row(top + w);
      return true;
    }
  }
  const long count = m_set->get_active_set().count();
  // the index from the selected entry, or from the window's end the search came to
  long start = current < 0 ? current_row() : (forward ? top + m_rows->size() - 1 : top);
  // The step past the start stays within the index: with 50 rows, 49 remains 49, and below 0
  // remains 0. With 20 rows shown from row 100, next goes on at 120 and previous at 99.
  if (start >= 0 && kind == 1) start = std::min(start + 1, count - 1);
  if (start >= 0 && kind == 2) start = std::max<long>(start - 1, 0);
  // Without a start row this pass is skipped. The pass from the other end then has -1 as its stop
  // as well and covers the whole index.
  long found = start >= 0 && start < count ? search_index(upper, column, start, -1, forward) : -1;
  // once round from the other end, up to where the search started
  if (found < 0) found = search_index(upper, column, forward ? 0 : count - 1, start, forward);
  if (found >= 0) {
    show_found_row(found);
    return true;
  }
  // Without this flag a miss leaves the selection and the current row as they were.
  if (flags & search_flag::clear_when_not_found) {
    Operation_scope context(*this, cf::select_4);
    context_clear_selection(true);
    clear_current(context, false);
  }
  return false;
}

bool Presenter::search_text(const std::string& text, int column, std::uint32_t flags) {
  return run_search(text, column, flags, 0);
}

bool Presenter::search_next(const std::string& text, int column, std::uint32_t flags) {
  return run_search(text, column, flags, 1);
}

bool Presenter::search_previous(const std::string& text, int column, std::uint32_t flags) {
  return run_search(text, column, flags, 2);
}

long Presenter::search(const std::string& prefix, int column) {
  // An empty prefix finds nothing because of the flag, and the answer is then -1; otherwise it is
  // the row the search has just made current.
  return search_next(prefix, column, search_flag::empty_finds_nothing) ? current_row() : -1;
}

// --- start-entry lookups ---

bool Presenter::find_entry_of_item(const qItem& item, Index_cursor& cursor) {
  if (!m_set || !cursor.points_somewhere()) return false;
  Index_set& index = *cursor.index();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  const bool skip_groups = groups_invalid(index);
  // Works on a copy, so the caller's cursor moves just on success. The walk goes forward from it
  // and does not wrap round to earlier entries.
  Index_cursor at = cursor;
  do {
    const Tree_data_item& e = *at.item();
    // In this do-while, continue goes on to the condition, so the cursor still steps and the loop
    // cannot get stuck on a group.
    if (skip_groups && e.is_group_entry()) continue;
    if (e.item == &item && !(e.flags & tree_flags::removed)) {
      cursor = at;
      return true;
    }
  } while (at.step_next(at));
  return false;
}

bool Presenter::find_entry_matching_text(const std::string& text, int column, Index_cursor& cursor) {
  // The cursor must belong to the active set, because its row number is used as a start row there.
  if (!m_set || !m_preset || column < 0 || column >= column_count() || !cursor.points_somewhere() ||
      cursor.index() != &m_set->get_active_set())
    return false;
  // The cursor's own row can match too, and the search runs to the end of the index without
  // starting over.
  const long found = search_index(upper_text(text), column, cursor.row_number(), -1, true);
  if (found < 0) return false;
  // search_index gave its lock back, so the row is located again under a new one, and this too can
  // fail.
  Rw_lock_guard hold(nullptr, &m_set->get_active_set().lock(), Rw_lock_guard::shared);
  return m_set->get_active_set().locate(found, cursor);
}

qStore* Presenter::store_of_rows() const {
  // The contract's root decides first, then the presenter's own store, then the first window row
  // with an item. Null leaves it to the caller to look further or give up.
  if (m_contract && m_contract->root) return &m_contract->root->store();
  if (m_store) return m_store;
  for (int i = 0; i < m_rows->size(); ++i)
    if (m_rows->at(i)->item.item) return &m_rows->at(i)->item.item->store();
  return nullptr;
}

bool Presenter::find_entry_by_saved_path(const Saved_tree_path& path, Index_cursor& cursor) {
  if (!m_set) return false;
  qStore* store = store_of_rows();
  if (!store) {
    // no item to take the store from: the first item of the index
    Rw_lock_guard hold(nullptr, &m_set->get_active_set().lock(), Rw_lock_guard::shared);
    Index_cursor at;
    // An empty index has no item to ask, so the lookup fails; otherwise the loop ends at the first
    // entry with an item.
    if (!m_set->get_active_set().first(at)) return false;
    do
      if (at.item()->item) store = &at.item()->item->store();
    while (!store && at.step_next(at));
    if (!store) return false;
  }
  Data_set_path_resolver resolver(*store, *m_set);
  // The leading :: calls the free function of the same name; without it the name would mean this
  // method.
  return ::find_entry_by_saved_path(path, resolver, cursor);
}

Saved_tree_path Presenter::top_row_path() {
  Saved_tree_path path;
  // An empty path is the answer without rows, a store or a first entry.
  if (!m_set || m_rows->size() == 0) return path;
  qStore* store = store_of_rows();
  if (!store) return path;
  Data_set_path_resolver resolver(*store, *m_set);
  Index_set& index = m_set->get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::shared);
  Index_cursor at;
  if (!get_first_row_entry(at)) return path;
  // the row itself, then the groups above it up to the top level
  int level = at.item()->level;
  path.push_back(resolver.element_of(*at.item()));
  // Climbs backwards through the index and takes an entry just when its level is lower than the
  // last one taken. Levels 3, 3, 2, 2, 1 met upwards from the top row give a path of three
  // elements.
  while (level > 1 && at.step_prev(at)) {
    const Tree_data_item& e = *at.item();
    // An entry of the same or a deeper level is no group above the row, and a removed one must not
    // get into a saved path.
    if (e.level >= level || (e.flags & tree_flags::removed)) continue;
    level = e.level;
    // Inserted in front, so the path reads from the outermost group down to the row.
    path.insert(path.begin(), resolver.element_of(e));
  }
  return path;
}

void Presenter::save_top_row_path() {
  // The resolver is built from all four, so nothing is saved while one of them is missing.
  if (!m_contract || !m_library || !m_store || !m_evaluator) return;
  Presentation_resolver resolver(*m_contract.get(), *m_library, *m_store, *m_evaluator);
  save_top_row_path(resolver);
}
