// Records of store changes, grouped into transactions, and how to play them
// backwards (undo) and forwards (redo) through the store's change path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

enum class Change_kind : std::uint8_t { created, deleted, renamed, property, collection };

struct Change_record {
  Change_kind kind = Change_kind::property;
  qItem_ptr item;                       // the item, or the collection's owner
  std::size_t property = 0;             // property and collection changes
  Property_value old_value, new_value;  // property changes
  std::string old_name, new_name;       // renames
  Collection_change change;             // collection changes
  std::int32_t instance_position = -1;  // created, deleted: place among the type's instances
};

struct Store_transaction {
  std::vector<Change_record> changes;
  [[nodiscard]] bool empty() const noexcept { return changes.empty(); }
};

// Plays the changes of a transaction backwards (undo) or forwards (redo).
// When a step fails, the steps already played are played back again, so the
// store is left as it was, and the answer is false.
bool play_transaction(qStore& store, const Store_transaction& transaction, bool backwards);

}  // namespace kernel
