/*
 * Scans the "sysEntityType" items in collection order and returns the first one not deleted whose
 * "TypeName" equals the type's name, ASCII case ignored.
 */
#include "platform/kernel/object_model/type_item.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"

namespace kernel {

qItem* find_type_item(const qStore& store, const qType& type) {
  const qType* types = store.GetEntityType("sysEntityType");
  const qCollection* all = types ? types->GetQAllItemCollection() : nullptr;
  const int name = types ? types->get_property_index("TypeName") : -1;
  // A store without that type or property gives null, like a search without a match.
  if (!all || name < 0) return nullptr;
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) {
    qItem* item = all->GetItemAtPos(i);
    if (!item || item->is_deleted()) continue;
    const auto text = item->raw_property(static_cast<std::size_t>(name)).as_string();
    // `text` is unset when the property holds no string.
    if (text && text->size() == type.GetName().size() && names_equal(*text, type.GetName())) return item;
  }
  return nullptr;
}

}  // namespace kernel
