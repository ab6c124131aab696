// Changes of the data behind the rows: the window's rows are reconciled with
// the index (only as far as the rows reach), the current row and the
// selection follow, pasted items are selected once they arrive, and a
// forced-refresh presentation asks its holder for a refresh instead.
#include <algorithm>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_internal.h"
#include "spreadsheet/sheet/update_commands.h"

using namespace kernel;
namespace cf = context_flag;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

namespace {

bool same_entry(const Index_cursor& a, const Index_cursor& b) {
  return a.points_somewhere() && b.points_somewhere() && a.leaf() == b.leaf() && a.slot() == b.slot();
}

bool is_removed(const Index_cursor& c) { return !c.points_somewhere() || (c.item()->flags & tree_flags::removed); }

}  // namespace

void Presenter::on_index_changed() {
  if (!m_set) return;
  const auto release_hold = [this] {
    if (m_holds_removed_rows && m_set) {
      m_holds_removed_rows = false;
      m_set->release_removed_rows();
    }
  };
  if (m_settings && m_settings->is_force_refresh()) {
    record_refresh_anchor();
    release_hold();
    return;
  }
  if (!m_preset) {
    release_hold();
    return;
  }
  const bool pasted = m_change_count > m_applied_change_count;
  Index_set* idx = index();
  Spreadsheet_manipulator_knob* sweeping = nullptr;
  {
    Index_hold hold(*this, idx);
    Operation_scope context(*this, cf::full_redraw);
    context.rebuilding_rows = !pasted;  // pasted items are selected anew below
    const std::uint32_t options =
        m_contract && m_contract->extension_class == "KavraGantt" ? Data_set_manipulator::gantt_option : 0;
    Data_set_manipulator manipulator(*m_set, options);
    bool stale = false;
    for (int r = 0; r < m_rows->size() && !stale; ++r) stale = !m_rows->at(r)->cursor.is_current();
    if (stale) {
      // the rows were collected anew: the window starts again at its first row's item
      Index_cursor top;
      const Row_window_entry& first = *m_rows->at(0);
      const bool found = first.item.is_group_entry() ? m_set->find_row_by_path(first.path, top)
                                                     : first.item.item && m_set->find_entry(*first.item.item, top);
      if (!found) first_shown(top);
      Index_cursor current;
      if (m_remembered_current.item && m_set->find_entry(*m_remembered_current.item, current))
        m_sheet->set_selected_index_entry(current);
      else if (!m_remembered_current.path.empty() && m_set->find_row_by_path(m_remembered_current.path, current))
        m_sheet->set_selected_index_entry(current);
      // the knob's batch: the old index's rows may leave without a word, so
      // whatever graphics no row places again go once the rows are in
      if ((sweeping = knob())) sweeping->reset_row_cache();
      reset_rows(context);
      if (top.points_somewhere()) {
        append_row(context, top);
        fill_rows_below(context);
        if (has_room_below(context)) {
          context.scroll_rows_by(context.layout.space_after_rows);
          fill_rows_above(context);
          if (has_gap_above(context)) context.scroll_rows_by(-context.layout.space_before_rows);
        }
      }
    } else if (m_rows->size() == 0) {
      Index_cursor first;
      if (first_shown(first)) {
        reset_rows(context);
        append_row(context, first);
        fill_rows_below(context);
        if (manipulator.scan_index_changes() & Data_set_manipulator::make_current) make_current(context, 0);
      }
    } else {
      if (pasted) {
        m_applied_change_count = m_change_count;
        context_clear_selection(true);
        context.layout.set_current_changed(true);
      }
      reconcile(context, pasted);
    }
  }
  if (sweeping) sweeping->activate_graphics();
  release_hold();
  if (pasted) reselect_after_change(true);
  start_first_row_verification();
  give_back_heights();
}

void Presenter::give_back_height_when_gone(qItem& item, const Index_cursor& entry, int height) {
  auto back = std::make_unique<Height_return>();
  back->item = qItem_ptr(&item);
  if (const Tree_data_item* t = entry.item(); t && !t->is_group_entry() && t->item) back->anchor = qItem_ptr(t->item);
  back->entry = entry;
  back->height = height;
  m_height_returns.push_back(std::move(back));
  // only recent insertions are undone
  constexpr std::size_t kept = 64;
  if (m_height_returns.size() > kept)
    m_height_returns.erase(m_height_returns.begin(),
                           m_height_returns.begin() + static_cast<std::ptrdiff_t>(m_height_returns.size() - kept));
}

void Presenter::give_back_heights() {
  if (busy() || m_height_returns.empty() || !m_set) return;
  std::vector<std::pair<Index_cursor, int>> due;  // the latest insertion first
  {
    Index_hold hold(*this, index());
    for (auto it = m_height_returns.end(); it != m_height_returns.begin();) {
      --it;
      Height_return& back = **it;
      Index_cursor at;
      if (back.item && !back.item->is_deleted() && m_set->find_entry(*back.item, at)) continue;
      // the inserted item left the rows: its anchor row is found by its item, else by its entry
      Index_cursor row;
      if (back.anchor ? !back.anchor->is_deleted() && m_set->find_entry(*back.anchor, row)
                      : back.entry.points_somewhere())
        due.emplace_back(back.anchor ? row : back.entry, back.height);
      it = m_height_returns.erase(it);
    }
  }
  for (const auto& [row, height] : due) set_row_height(row, height);
}

// The change walk: from the first row's entry (or the new entries just
// before it) the index's entries are matched with the window's rows in
// order: rows of removed entries go, new entries get rows as long as the
// data area reaches, moved entries leave their old rows. The rest of the
// index is never walked.
void Presenter::reconcile(Presenter_update_context& c, bool reselect) {
  Index_cursor start;
  for (int r = 0; r < m_rows->size() && !start.points_somewhere(); ++r)
    if (m_rows->at(r)->cursor.points_somewhere()) start = m_rows->at(r)->cursor;
  for (Index_cursor before; start.points_somewhere() && start.step_prev(before) && !same_entry(before, start);) {
    const std::uint16_t f = before.item()->flags;
    if ((f & tree_flags::removed) || !(f & tree_flags::is_new)) break;
    start = before;
  }
  const Index_cursor& selected = m_sheet->get_selected_index_entry();
  const int area = data_area_length(c);
  int lost_at = -1;
  qItem* lost_item = nullptr;
  int w = 0;
  int placed = -c.layout.row_offset;
  Index_cursor e = start;
  // the graphics of the rows below a row taken out or put in move at once:
  // a walk may do both, each at its own place
  const auto shifting_below = [&](int from, const auto& change) {
    const int before = c.shift_offset;
    const int h = change();
    const int moved = c.shift_offset - before;
    c.shift_offset = before;
    if (moved) c.shift_row_graphics(from, m_rows->size() - 1, moved);
    return h;
  };
  const auto drop_at = [&](int row) {
    shifting_below(row, [&] {
      drop_row(c, row, false);
      return 0;
    });
  };
  const auto insert_at = [&](int row, const Index_cursor& entry) {
    return shifting_below(row + 1, [&] { return insert_row_at(c, row, entry); });
  };
  const auto drop_stale = [&](int row) {
    Row_window_entry& entry = *m_rows->at(row);
    if (same_entry(entry.cursor, selected) || (!selected.points_somewhere() && m_sheet->has_selected_entry())) {
      lost_at = row;
      lost_item = entry.item.is_group_entry() ? nullptr : entry.item.item;
    }
    drop_at(row);
  };
  while (true) {
    while (w < m_rows->size() && is_removed(m_rows->at(w)->cursor)) drop_stale(w);
    if (!e.points_somewhere()) break;
    if (e.item()->flags & tree_flags::removed) {
      if (!e.step_next(e)) break;
      continue;
    }
    if (w < m_rows->size() && same_entry(m_rows->at(w)->cursor, e)) {
      Row_window_entry& row = *m_rows->at(w);
      const Tree_data_item& now = *e.item();
      if (knob() && now.is_group_entry() && ((now.flags ^ row.item.flags) & tree_flags::collapsed)) {
        // folded or unfolded: the knob shows its rows in it or leaves them to
        // their own rows, so the row is placed (and measured) anew
        drop_at(w);
        continue;
      }
      if (now.is_group_entry() && (now.flags != row.item.flags || now.group != row.item.group)) row.item = now;
      placed += row.height;
      ++w;
      if (!e.step_next(e)) break;
      continue;
    }
    int later = -1;
    for (int r = w + 1; r < m_rows->size() && later < 0; ++r)
      if (same_entry(m_rows->at(r)->cursor, e)) later = r;
    if (later >= 0) {
      // the rows in between moved away: they come again where the walk meets them
      while (later-- > w) {
        if (same_entry(m_rows->at(w)->cursor, selected)) {
          lost_at = w;
          lost_item = m_rows->at(w)->item.item;
        }
        drop_at(w);
      }
      continue;
    }
    if (placed >= area) break;
    const int h = insert_at(w, e);
    Row_window_entry& fresh = *m_rows->at(w);
    // an item that the data lost while it was current comes back current
    if (!fresh.item.is_group_entry() && fresh.item.item && !m_sheet->lost_current_item.is_null() &&
        fresh.item.item->GetId() == m_sheet->lost_current_item &&
        same_entry(m_sheet->get_selected_index_entry(), m_lost_replacement)) {
      c.rebuilding_rows = false;
      make_current(c, w);
      m_sheet->lost_current_item = {};
    }
    placed += h;
    ++w;
    if (!e.step_next(e)) break;
  }
  // rows past the walk: out of order or below the area
  while (m_rows->size() > w) {
    if (same_entry(m_rows->at(m_rows->size() - 1)->cursor, selected) && lost_at < 0 &&
        is_removed(m_rows->at(m_rows->size() - 1)->cursor)) {
      lost_at = m_rows->size() - 1;
      lost_item = m_rows->at(m_rows->size() - 1)->item.item;
    }
    remove_last_row(c);
  }
  if (m_rows->size() == 0) {
    Index_cursor first;
    if (first_shown(first)) {
      reset_rows(c);
      append_row(c, first);
    }
  }
  fill_rows_below(c);
  if (has_room_below(c)) {
    // the end of the data came into the area: the rows move down to fill it
    c.scroll_rows_by(c.layout.space_after_rows);
    fill_rows_above(c);
    if (has_gap_above(c)) {
      c.scroll_rows_by(-c.layout.space_before_rows);
      fill_rows_below(c);
    }
  } else {
    drop_rows_below(c, 1);
  }
  // the current row's entry went: the row at its place becomes current
  if (lost_at >= 0 && !reselect) {
    c.rebuilding_rows = false;  // another row is selected: the knob follows
    if (m_rows->size() > 0) {
      const int row = std::min(lost_at, m_rows->size() - 1);
      make_current(c, row);
      m_lost_replacement = m_rows->at(row)->cursor;
      m_sheet->lost_current_item = lost_item ? lost_item->GetId() : Item_id{};
    } else {
      clear_current(c, true);
      context_clear_selection(true);
    }
  } else if (!m_sheet->lost_current_item.is_null() && m_set &&
             same_entry(m_sheet->get_selected_index_entry(), m_lost_replacement)) {
    // it came back outside the walk: current again when it is in the rows or
    // right beside them; further away it is only passing (an undo or redo
    // replays its steps, its group among them), and it comes back current
    // once a change brings it into the rows
    const auto beside_rows = [this](const Index_cursor& entry) {
      if (window_row_of_entry(entry) >= 0) return true;
      Index_cursor edge, next;
      return (get_last_row_entry(edge) && next_shown(edge, next) && same_entry(next, entry)) ||
             (get_first_row_entry(edge) && prev_shown(edge, next) && same_entry(next, entry));
    };
    if (qItem* item = m_store ? m_store->find_item(m_sheet->lost_current_item) : nullptr) {
      Index_cursor back;
      if (m_set->find_entry(*item, back) && beside_rows(back)) {
        c.rebuilding_rows = false;
        make_current(c, back);
        m_sheet->set_selected_index_entry(back);
        if (window_row_of_entry(back) < 0) scroll_to_current_entry(c);
        m_sheet->lost_current_item = {};
      }
    }
  }
  refresh_group_rows(c);
}

void Presenter::update_visible_rows(std::uint32_t flags) {
  if (!m_set) return;
  if (flags & 0x800000)
    rebuild_rows(flags);
  else
    rewalk_visible_rows(0, false);
}

int Presenter::rewalk_visible_rows(int, bool reselect) {
  if (!m_set || m_rows->size() == 0) return 0;
  Index_hold hold(*this, index());
  Operation_scope context(*this, cf::full_redraw);
  reconcile(context, reselect);
  return 0;
}

// The pasted items the index holds are selected; the first of them in index
// order becomes the current row.
void Presenter::reselect_after_change(bool pasted) {
  if (!pasted || !m_set) return;
  Index_set* idx = index();
  Index_hold hold(*this, idx);
  Operation_scope context(*this, cf::full_redraw);
  Index_cursor first;
  long first_row = -1;
  const std::vector<qItem*> items = std::move(m_pending_items);
  m_pending_items.clear();
  const bool current_only = (m_sheet->selection_mode & selection_mode::current_only) != 0;
  for (qItem* item : items) {
    Index_cursor at;
    if (!item || item->is_deleted() || !m_set->find_entry(*item, at)) continue;
    if (!current_only && m_selection && !(m_sheet->selection_flags & selection_flag::no_part)) {
      m_selection->set_active_container(this);
      if (m_selection->add(*item) || m_selection->is_selected(*item)) set_mark(at, true);
    }
    const long row = at.row_number();
    if (first_row < 0 || row < first_row) {
      first_row = row;
      first = at;
    }
  }
  if (first.points_somewhere()) {
    m_sheet->set_selected_index_entry(first);
    make_current(context, first, false);
    bring_current_row_into_view(context);
  }
}

// A forced-refresh presentation keeps its anchors and asks its holder to
// show it anew: it starts at the first visible row's item and selects the
// item of the row before the current one again.
void Presenter::record_refresh_anchor() {
  if (!m_contract) return;
  Presentation_contract& c = *m_contract.get();
  c.set_mode_flags(contract_option::start_from_item);
  contract_flag_set(c.option_flags, contract_option::refresh_from_selection);
  contract_flag_set(c.option_flags, contract_option::refresh_reselect);
  qItem* start = nullptr;
  Index_cursor first;
  if (get_first_row_entry(first)) {
    Index_cursor valid = first;
    if (!valid.is_valid()) first.next_valid(valid);
    if (const Tree_data_item* t = valid.item()) start = t->is_group_entry() ? nullptr : t->item;
  }
  qItem* reselect = nullptr;
  const Index_cursor& selected = m_sheet->get_selected_index_entry();
  if (selected.points_somewhere()) {
    Index_cursor before = selected;
    if (!prev_shown(selected, before)) before = selected;
    if (const Tree_data_item* t = before.item()) reselect = t->is_group_entry() ? nullptr : t->item;
  }
  c.reselect_item = qItem_ptr(reselect);
  if (start) c.start_item = qItem_ptr(start);
  if (iPresenter_table* table = m_sheet->table_interface())
    if (User_assistance_interface* target = table->update_target())
      post_update_command(target, update_code::force_refresh);
}
