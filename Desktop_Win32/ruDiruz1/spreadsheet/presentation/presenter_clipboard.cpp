// Copy, paste, drag and drop of the presenter's rows.
#include "spreadsheet/presentation/presenter_clipboard.h"

#include <algorithm>

#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/presentation/presenter_scope.h"

using namespace kernel;
using Presenter = Data_set_spreadsheet_presenter_with_sensors;

// Turns the presenter's selection and dragged rows into clipboard traffic, and tells the kernel's
// clipboard where pasted items belong. Each paste route checks its guards first and then runs
// through paste_selecting, which makes the whole paste one counted change. The clipboard is given
// the presenter's pending item list, so the list has to stay in place until the Operation_scope
// closes. Moving rows follows the same pattern with a manipulator instead of a clipboard. The
// destination queries answer 1 for a destination, 2 when the row or the table's container stack
// gives none, and 3 when the root has no level for the request.
bool Presenter_clipboard::disabled() const { return m_p->m_settings && m_p->m_settings->is_copy_cut_paste_disabled(); }

// The entry is copied into out even when the answer is null for a group row, so callers can use
// the entry alone. With nothing selected, out stays as it was passed in.
qItem* Presenter_clipboard::selected_item(Index_cursor& out) {
  Presenter::Index_hold hold(*m_p, m_p->index());
  const Index_cursor& s = m_p->m_sheet->get_selected_index_entry();
  if (!s.points_somewhere()) return nullptr;
  out = s;
  const Tree_data_item* t = s.item();
  return t && !t->is_group_entry() && !(t->flags & tree_flags::no_item_row) ? t->item : nullptr;
}

// The selection mode decides what is copied: the current row's item in current_only mode,
// otherwise the whole selection set. The answer is 1 only when the tool reports success, and its
// error text goes to m_last_error.
int Presenter_clipboard::copy_selection() {
  if (m_p->is_clipboard_disabled()) return 0;
  Clipboard_selection_tool tool;
  if (m_p->m_sheet->selection_mode & selection_mode::current_only) {
    Index_cursor entry;
    qItem* item = selected_item(entry);
    return item && tool.copy(*item, &m_p->m_last_error) ? 1 : 0;
  }
  return m_p->m_selection && tool.copy(*m_p->m_selection, &m_p->m_last_error) ? 1 : 0;
}

// A refusal answers 0: nothing was pasted.
int Presenter_clipboard::paste_clipboard() {
  if (m_p->is_clipboard_disabled() || !m_p->insert_guards_pass()) return 0;
  iPresenter_table* table = m_p->m_sheet->table_interface();
  Clipboard_paste_destination* destination = table ? table->as_paste_destination() : nullptr;
  if (!destination || !m_p->m_store) return 0;
  m_paste_refusal.clear();
  const int pasted = paste_selecting([&](iClipboard& clipboard) {
    clipboard.set_request(paste_request::at_selection);
    const bool done = clipboard.paste(*m_p->m_store, *destination, &m_p->m_last_error);
    // The text is kept only if the clipboard had found data, so a paste that found nothing leaves
    // the refusal empty.
    if (!done && clipboard.data_found()) m_paste_refusal = m_p->m_last_error;
    return done;
  });
  return pasted;
}

int Presenter_clipboard::paste_selecting(const std::function<bool(iClipboard&)>& paste) {
  m_p->m_pending_items.clear();
  iClipboard clipboard;
  // The clipboard gets the address of the member, not of a local list, because the items are
  // needed after this function's clipboard is gone.
  clipboard.set_items_to_select(&m_p->m_pending_items);
  bool pasted = false;
  {
    // the index change of the paste is handled when the paste is done and
    // the pasted items are known: they are selected then
    Presenter::Operation_scope context(*m_p, 0);
    {
      // The inner block ends the edit before the result is looked at and before the operation
      // scope closes.
      Presenter_edit edit(m_p->m_script);
      ++m_p->m_change_count;
      pasted = paste(clipboard);
    }
    if (!pasted) {
      // A failed paste brings the two counters level again, so the attempt does not remain as a
      // change still to be applied.
      m_p->m_applied_change_count = m_p->m_change_count;
      m_p->m_pending_items.clear();
    }
  }
  return pasted ? 1 : 0;
}

// Rows can be moved only where their order comes from the source's owner. One column with an order
// direction is enough to refuse.
bool Presenter_clipboard::can_move_rows() const {
  if (!m_p->m_set || !m_p->m_set->source_owner() || !m_p->m_preset) return false;
  for (const Column_definition_record& def : m_p->m_preset->columns)
    if (def.order_direction() != 0) return false;
  return true;
}

// A group row or a row outside the window yields an empty list, so no drag starts from it.
std::vector<qItem*> Presenter_clipboard::items_dragged_from(int row) {
  std::vector<qItem*> out;
  if (row < 0 || row >= m_p->visible_rows() || !m_p->m_set) return out;
  const Row_window_entry& pressed = m_p->row(row);
  qItem* item = pressed.item.is_group_entry() ? nullptr : pressed.item.item;
  return item ? items_dragged_with(*item) : out;
}

// Dragging a selected item takes the whole selection, while an unselected one goes alone. Deleted
// items and items without an entry are left out: with A, B and C selected and B deleted, dragging
// A gives A and C, and dragging D gives just D.
std::vector<qItem*> Presenter_clipboard::items_dragged_with(qItem& item) {
  std::vector<qItem*> out;
  Index_cursor own;
  iSelection_set* selection = m_p->m_selection;
  if (!m_p->m_set || item.is_deleted() || !m_p->m_set->find_entry(item, own)) return out;
  if (selection && selection->is_selected(item)) {
    for (qItem* s = selection->first_selected(); s; s = selection->next_selected(*s)) {
      Index_cursor at;
      if (!s->is_deleted() && m_p->m_set->find_entry(*s, at)) out.push_back(s);
    }
  }
  if (out.empty()) out.push_back(&item);
  return out;
}

int Presenter_clipboard::move_items_to_row(const std::vector<qItem*>& items, int row) {
  if (items.empty() || !m_p->can_move_rows() || !m_p->insert_guards_pass()) return 0;
  // the item the rows go before: the target row's, else none (the end)
  const qItem* before = nullptr;
  if (row >= 0 && row < m_p->visible_rows()) {
    const Row_window_entry& target = m_p->row(row);
    if (!target.item.is_group_entry()) before = target.item.item;
  }
  // The list is filled before the scope opens because the selection is made from it once the index
  // has followed. A move that fails empties it again.
  m_p->m_pending_items = items;
  bool moved = false;
  {
    // as a paste: the moved items are selected when the index has followed
    Presenter::Operation_scope context(*m_p, 0);
    // dropped on one of the dragged rows: nothing moves
    if (std::find(items.begin(), items.end(), before) == items.end()) {
      Script_for_manipulator script(m_p->m_script);
      Data_set_manipulator manipulator(*m_p->m_set, 0, &script);
      Presenter_edit edit(m_p->m_script);
      ++m_p->m_change_count;
      moved = manipulator.move_items_before(items, before);
    }
    if (!moved) {
      m_p->m_applied_change_count = m_p->m_change_count;
      m_p->m_pending_items.clear();
    }
  }
  return moved ? 1 : 0;
}

int Presenter_clipboard::paste_items_at(const std::vector<qItem*>& items, Clipboard_paste_destination& destination,
                                        std::uint32_t request, std::int32_t x, std::int32_t y) {
  if (items.empty() || m_p->is_clipboard_disabled() || !m_p->insert_guards_pass() || !m_p->m_store) return 0;
  // The items travel in a local contract that the paste reads directly. It outlives the lambda's
  // use of it, since paste_selecting calls the lambda before it returns.
  Clipboard_dnd_contract contract;
  if (!Clipboard_selection_tool().put(contract, items, &m_p->m_last_error)) return 0;
  return paste_selecting([&](iClipboard& clipboard) {
    clipboard.set_request(request, x, y);
    return clipboard.paste(*m_p->m_store, destination, contract, &m_p->m_last_error);
  });
}

int Presenter_clipboard::paste_formats_at(const Clipboard_dnd_contract& contract,
                                          Clipboard_paste_destination& destination, std::uint32_t request,
                                          std::int32_t x, std::int32_t y) {
  if (contract.formats.empty() || m_p->is_clipboard_disabled() || !m_p->insert_guards_pass() || !m_p->m_store) return 0;
  return paste_selecting([&](iClipboard& clipboard) {
    clipboard.set_request(request, x, y);
    return clipboard.paste(*m_p->m_store, destination, contract, &m_p->m_last_error);
  });
}

int Presenter_clipboard::row_destination_at(std::uint32_t request, int row, Paste_destination_info& info) {
  info.reset();
  // A window without rows still accepts a drop: the empty cursor makes row_destination choose the
  // root.
  if (m_p->visible_rows() == 0) return m_p->get_row_paste_destination(request, Index_cursor{}, info);
  if (row < 0 || row >= m_p->visible_rows()) return 2;
  const Index_cursor entry = m_p->row(row).cursor;
  qItem* own = nullptr;
  if (!entry.item() || !Presenter::row_item_of(*entry.item(), own)) return 2;
  return m_p->get_row_paste_destination(request, entry, info);
}

// Only the entry matters here, so the returned item is ignored. Without a selection the entry is
// empty and the root becomes the destination.
int Presenter_clipboard::selected_destination(std::uint32_t request, Paste_destination_info& info) {
  Index_cursor entry;
  selected_item(entry);
  return m_p->get_row_paste_destination(request, entry, info);
}

// The parent of an entry for a paste: the nearest entry before it of a lower
// level; none when the walk reaches the start without one.
bool Presenter_clipboard::find_parent_entry(const Index_cursor& entry, Index_cursor& parent) const {
  const Tree_data_item* t = entry.item();
  if (!t) return false;
  // The limit is a variable because group value rows lower it. From an entry at level 3, a group
  // value row at level 2 is passed over and the search goes on for a level below 2.
  int level = t->level;
  Index_cursor walk = entry, before;
  while (Presenter::prev_shown(walk, before)) {
    walk = before;
    if (walk.item()->level >= level) continue;
    const Tree_data_item& candidate = *walk.item();
    if ((entry.index()->flags() & Index_set::groups_invalid) && candidate.is_group_entry()) {
      if (!(candidate.flags & tree_flags::group_value)) return false;
      // a group value row passes the parent search on to its own parent
      level = candidate.level;
      continue;
    }
    parent = walk;
    return true;
  }
  return false;
}

int Presenter_clipboard::row_destination(std::uint32_t request, const Index_cursor& entry,
                                         Paste_destination_info& info) {
  info.reset();
  iPresenter_table* table = m_p->m_sheet->table_interface();
  const Containers_stack* stack = table ? table->containers_stack() : nullptr;
  if (!stack) return 2;
  Presenter::Index_hold hold(*m_p, m_p->index());
  const Tree_data_item* t = entry.item();
  if (t && t->item && !t->is_group_entry()) {
    info.target_item = t->item;
    Index_cursor parent;
    const bool has_parent = find_parent_entry(entry, parent) && parent.item()->item;
    const Paste_specification* level_paste = nullptr;
    // The first level that has specifications and matches the row's definition level wins, and its
    // last specification is used.
    for (const Container_level& level : stack->levels)
      if (!level.specifications.empty() && level.container == static_cast<std::uint16_t>(t->definition_level)) {
        level_paste = &level.specifications.back();
        break;
      }
    // A parent entry without an item counts as no parent, and the root then takes its place.
    if (has_parent) {
      info.target = level_paste;
      info.container = parent.item()->item;
    } else {
      info.container = stack->root;
      info.target = stack->root ? level_paste : nullptr;
    }
    return 1;
  }
  // Reached for an empty entry, a group row or a row without an item: these paste into the root.
  info.container = stack->root;
  if (!stack->root) return 1;
  if (const Paste_specification* level = stack->find_level(request)) {
    info.target = level;
    return 1;
  }
  // The root was entered above as container, so it is taken out again to leave no half-filled
  // destination with answer 3.
  info.container = nullptr;
  info.target = nullptr;
  return 3;
}

// Unlike row_destination, the container here is the root whatever row is selected. The selected
// item is only reported as the target item.
int Presenter_clipboard::current_destination(std::uint32_t request, Paste_destination_info& info) {
  iPresenter_table* table = m_p->m_sheet->table_interface();
  const Containers_stack* stack = table ? table->containers_stack() : nullptr;
  if (!stack || !stack->root || !m_p->m_set) return 2;
  Index_cursor entry;
  if (qItem* item = selected_item(entry)) info.target_item = item;
  info.container = stack->root;
  info.target = stack->find_level(request);
  return 1;
}

void Presenter_clipboard::put_selection(Clipboard_dnd_contract& contract) {
  Index_cursor entry;
  if (qItem* item = selected_item(entry)) Clipboard_selection_tool().put(contract, *item, &m_p->m_last_error);
}
