/*
 * Walks shown rows to open a path of nested items, find an item or open a whole subtree. The walks
 * use just the Rows interface, which Data_set_rows fills from a data set's cursor. Opening changes
 * the rows being walked, so open has to put the position back on the same row before next is
 * called.
 */
#include "spreadsheet/presentation/path_expansion.h"

namespace path_expansion {

bool open_path(Rows& rows, std::span<const kernel::qItem* const> path) {
  if (path.empty() || !rows.first()) return false;
  for (std::size_t depth = 1;; ++depth) {
    const kernel::qItem* wanted = path[depth - 1];
    // Depth and item must both match: the same item shown at another level is passed over.
    while (rows.level() != static_cast<int>(depth) || rows.item() != wanted)
      if (!rows.next()) return false;
    if (!rows.can_open()) return false;
    if (depth == path.size()) return true;
    if (rows.is_closed_group()) rows.open();
    // the members start right below it, one level deeper
    if (!rows.next() || rows.level() != static_cast<int>(depth) + 1) return false;
  }
}

bool find_item(Rows& rows, const kernel::qItem* item) {
  if (!item || !rows.first()) return false;
  while (rows.item() != item)
    if (!rows.next()) return false;
  return true;
}

int open_subtree(Rows& rows) {
  constexpr int deepest_level = 64;
  const int top = rows.level();
  int opened = 0;
  do {
    // A closed row at level 64 is still opened; its members at level 65 are walked but left as
    // they are.
    if (rows.level() <= deepest_level && rows.can_open() && rows.is_closed_group()) {
      rows.open();
      ++opened;
    }
  } while (rows.next() && rows.level() > top);
  return opened;
}

bool Data_set_rows::first() { return m_set->get_active_set().first(m_at) && m_at.item(); }

bool Data_set_rows::next() {
  // Stepping into a second cursor keeps m_at on the last row when there is no next one.
  kernel::Index_cursor to;
  if (!m_at.step_next(to) || !to.item()) return false;
  m_at = to;
  return true;
}

int Data_set_rows::level() const { return m_at.item() ? m_at.item()->level : 0; }

const kernel::qItem* Data_set_rows::item() const { return m_at.item() ? m_at.item()->item : nullptr; }

// A row taken out (still in the index until its observers were told) is
// neither opened nor closed.
bool Data_set_rows::can_open() const {
  const kernel::Tree_data_item* row = m_at.item();
  return row && !(row->flags & kernel::tree_flags::removed);
}

bool Data_set_rows::is_closed_group() const {
  const kernel::Tree_data_item* row = m_at.item();
  return row && (row->flags & kernel::tree_flags::has_children) && (row->flags & kernel::tree_flags::collapsed);
}

void Data_set_rows::open() {
  // Read before expand, because this number is how the row is found again.
  const int group = m_at.item() ? m_at.item()->group : -1;
  if (group < 0 || !m_set->expand(m_at)) return;
  // the rows moved: find the group's row again
  kernel::Index_cursor again;
  if (m_set->find_group_entry(group, again)) m_at = again;
  if (m_opened) m_opened(group);
}

}  // namespace path_expansion
