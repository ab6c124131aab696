/*
 * Replays recorded store changes through the store's own operations, to undo or redo them.
 * play_transaction picks the order of the records, and play turns one record and a direction into
 * a single store call. When a record cannot be played, those already done go through play again
 * with the direction flipped.
 */
#include "platform/kernel/transactions/store_transaction.h"

namespace kernel {

namespace {

// One step of a record in one direction.
bool play(qStore& store, const Change_record& r, bool backwards) {
  qItem& item = *r.item;
  switch (r.kind) {
    case Change_kind::created:
      return backwards ? store.delete_item(item) : store.restore_item(r.item, r.instance_position);
    case Change_kind::deleted:
      return backwards ? store.restore_item(r.item, r.instance_position) : store.delete_item(item);
    case Change_kind::renamed:
      return store.rename_item(item, backwards ? r.old_name : r.new_name);
    case Change_kind::property:
      return store.set_property(item, r.property, backwards ? r.old_value : r.new_value);
    case Change_kind::collection: {
      const Collection_change& c = r.change;
      bool insert = c.kind == Collection_change_kind::inserted;
      switch (c.kind) {
        case Collection_change_kind::inserted:
        case Collection_change_kind::removed:
          // Undoing an insertion removes and undoing a removal inserts: three elements inserted at
          // position 2 are undone by removing three at position 2.
          if (backwards) insert = !insert;
          return insert ? store.collection_insert(item, r.property, c.position, c.elements)
                        : store.collection_remove(item, r.property, c.position, c.count);
        case Collection_change_kind::moved:
          return backwards ? store.collection_move(item, r.property, c.to_position, c.position)
                           : store.collection_move(item, r.property, c.position, c.to_position);
      }
      return false;
    }
  }
  return false;
}

}  // namespace

bool play_transaction(qStore& store, const Store_transaction& transaction, bool backwards) {
  const auto& changes = transaction.changes;
  const std::size_t n = changes.size();
  std::size_t done = 0;
  for (; done < n; ++done) {
    // Backwards, the last change comes first: three records are played as 2, 1, 0, so each step
    // meets the store as that change left it.
    const Change_record& r = changes[backwards ? n - 1 - done : done];
    if (!r.item || !play(store, r, backwards)) break;
  }
  if (done == n) return true;
  // Put back what was played, in the opposite direction.
  while (done-- > 0) play(store, changes[backwards ? n - 1 - done : done], !backwards);
  return false;
}

}  // namespace kernel
