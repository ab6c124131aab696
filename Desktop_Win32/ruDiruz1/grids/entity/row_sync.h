// Row synchronisation: the rows of a grid before a recalculation or scroll,
// compared with the rows after it; every difference is one record for the
// dialog's Basic code.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_item.h"

// What a record reports; the bits combine.
namespace sync_event {
constexpr long size_question = 1;
constexpr long new_row = 2;
constexpr long removed_row = 4;
constexpr long height_changed = 8;
constexpr long index_changed = 16;
constexpr long y_changed = 32;
constexpr long full_resync_first = 64;
}  // namespace sync_event

// The kind of a grid row.
namespace sync_row_kind {
constexpr long other = 0;
constexpr long item = 1;
constexpr long special = 2;
constexpr long header = 3;
constexpr long footer = 4;
}  // namespace sync_row_kind

// One row as Basic is told of it.
struct CSyncRowInfo {
  kernel::qItem_ptr RowItem;
  kernel::qItem_ptr TreeRoot;
  kernel::qItem_ptr SyncItem;
  long NewY = -1;
  long OldY = -1;
  long NewIndex = -1;
  long OldIndex = -1;
  long RowInfoIndex = 0x7FFFFFFF;
  long NewHeight = -1;
  long OldHeight = -1;
  long RowKind = -1;
  long Event = 0;
  void Reset() { *this = CSyncRowInfo(); }
};

// A grid row as it stands: what the snapshot keeps and the comparison reads.
struct Sync_grid_row {
  long y = 0;
  long height = 0;
  long kind = sync_row_kind::other;
  long row_info_index = 0;
  kernel::qItem_ptr item;       // the row's store item, or none
  kernel::qItem_ptr tree_root;  // the root of the row's tree, or none
  kernel::qItem_ptr sync_item;  // what the row-sync action chose for the row
};

class Row_snapshot {
public:
  [[nodiscard]] bool taken() const noexcept { return m_taken; }
  // Keeps the rows; a second call before compare() keeps the first rows.
  void take(const std::vector<Sync_grid_row>& rows);
  // The records of the changes from the kept rows to these, then empty again.
  // A full resync reports every kept row removed and every row twice (64, then 2).
  [[nodiscard]] std::vector<CSyncRowInfo> compare(const std::vector<Sync_grid_row>& rows, bool full_resync);
  void clear();

private:
  struct Saved {
    long index = 0;
    Sync_grid_row row;
    bool matched = false;
  };
  using Key = std::pair<const kernel::qItem*, const kernel::qItem*>;  // the item and its tree
  static Key key_of(const Sync_grid_row& row) { return {row.item.get(), row.tree_root.get()}; }
  std::vector<Saved> m_saved;
  std::map<Key, std::size_t> m_index;
  bool m_taken = false;
};
