/*
 * Keeps a copy of a grid's rows and turns the differences from a later set into a list of events.
 * take() stores the rows with an index by item and tree; compare() pairs old rows with new ones,
 * first through that index and then by position, and marks each paired one as matched. Kept rows
 * left unmatched count as removed. compare() ends by emptying the snapshot, so the next take()
 * stores rows again.
 */
#include "grids/entity/row_sync.h"

void Row_snapshot::clear() {
  m_saved.clear();
  m_index.clear();
  m_taken = false;
}

void Row_snapshot::take(const std::vector<Sync_grid_row>& rows) {
  if (m_taken) return;
  m_taken = true;
  m_saved.clear();
  m_index.clear();
  m_saved.reserve(rows.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    m_saved.push_back({static_cast<long>(j), rows[j], false});
    // a row met twice: the later one is kept
    if (rows[j].item) m_index[key_of(rows[j])] = j;
  }
}

namespace {

void fill_new(CSyncRowInfo& info, const Sync_grid_row& row, long index) {
  info.RowItem = row.item;
  info.TreeRoot = row.tree_root;
  info.SyncItem = row.sync_item;
  info.NewIndex = index;
  info.RowKind = row.kind;
  info.NewHeight = row.height;
  info.RowInfoIndex = row.row_info_index;
  info.NewY = row.y;
}

}  // namespace

std::vector<CSyncRowInfo> Row_snapshot::compare(const std::vector<Sync_grid_row>& rows, bool full_resync) {
  std::vector<CSyncRowInfo> out;
  // Without a snapshot nothing is reported, not even for a full resync.
  if (!m_taken) return out;
  auto removed = [&](Saved& s) {
    CSyncRowInfo info;
    info.Event = sync_event::removed_row;
    info.OldIndex = s.index;
    info.OldY = s.row.y;
    info.OldHeight = s.row.height;
    info.RowItem = s.row.item;
    info.TreeRoot = s.row.tree_root;
    info.RowInfoIndex = s.row.row_info_index;
    info.RowKind = s.row.kind;
    s.matched = true;
    out.push_back(std::move(info));
  };
  // Marks the kept row matched even when nothing changed, which keeps it out of the removed
  // records. A row going from index 3, y 60 to index 4, y 80 at the same height gets 16 + 32 = 48.
  auto moved = [](CSyncRowInfo& info, Saved& s, long index, const Sync_grid_row& row, bool by_index) {
    if (by_index && index != s.index) info.Event |= sync_event::index_changed;
    if (row.y != s.row.y) info.Event |= sync_event::y_changed;
    if (row.height != s.row.height) info.Event |= sync_event::height_changed;
    info.OldIndex = s.index;
    info.OldY = s.row.y;
    info.OldHeight = s.row.height;
    s.matched = true;
  };
  if (full_resync) {
    for (Saved& s : m_saved) removed(s);
    // Two kept rows and three new ones give 2 + 3 + 3 = 8 records.
    for (const long event : {sync_event::full_resync_first, sync_event::new_row})
      for (std::size_t i = 0; i < rows.size(); ++i) {
        CSyncRowInfo info;
        fill_new(info, rows[i], static_cast<long>(i));
        info.Event = event;
        out.push_back(std::move(info));
      }
  } else {
    std::vector<CSyncRowInfo> collected;
    // rows of store items, found again by their item and tree
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Sync_grid_row& row = rows[i];
      if (!row.item) continue;
      CSyncRowInfo info;
      const auto found = m_index.find(key_of(row));
      // A kept row is paired once here; a second new row with the same item and tree is reported
      // as new.
      if (found == m_index.end() || m_saved[found->second].matched)
        info.Event = sync_event::new_row;
      else
        moved(info, m_saved[found->second], static_cast<long>(i), row, true);
      if (info.Event == 0) continue;
      fill_new(info, row, static_cast<long>(i));
      collected.push_back(std::move(info));
    }
    // the other rows, by their place
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const Sync_grid_row& row = rows[j];
      if (row.kind == sync_row_kind::item) continue;
      CSyncRowInfo info;
      if (j < m_saved.size()) {
        Saved& s = m_saved[j];
        if (s.row.kind != row.kind)
          info.Event = sync_event::new_row;
        else if (!s.matched)
          moved(info, s, static_cast<long>(j), row, false);
      } else {
        info.Event = sync_event::new_row;
      }
      if (info.Event == 0) continue;
      fill_new(info, row, static_cast<long>(j));
      info.RowItem = kernel::qItem_ptr();
      info.TreeRoot = kernel::qItem_ptr();
      info.SyncItem = kernel::qItem_ptr();
      collected.push_back(std::move(info));
    }
    // Runs after both passes, since either may match a kept row; the removed records still go out
    // ahead of the collected ones.
    for (Saved& s : m_saved)
      if (!s.matched) removed(s);
    for (CSyncRowInfo& info : collected) out.push_back(std::move(info));
  }
  clear();
  return out;
}
