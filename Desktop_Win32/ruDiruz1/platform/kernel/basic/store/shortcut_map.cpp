/*
 * Caches a store's shortcut statements by key and modifiers. Lookups go through find, which
 * rebuilds the whole map first when the stamp, change count or layer count differs from the last
 * read. A pointer it returned is good only until the next rebuild, which clears the map.
 */
#include "platform/kernel/basic/store/shortcut_map.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"

namespace kernel {

void Shortcut_map::read(const qStore& store) {
  m_keys.clear();
  // Noted before the early return, so a store without the type is not read again at each lookup.
  m_stamp = store.stamp();
  m_changes = store.change_count();
  m_layers = store.layer_count();
  m_read = true;
  const qType* type = store.GetEntityType(type_name);
  const qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return;
  std::vector<const qItem*> items;
  for (std::int32_t i = 0, n = all->GetItemsNo(); i < n; ++i)
    if (const qItem* item = all->GetItemAtPos(i); item && !item->is_deleted()) items.push_back(item);
  // the project's layer first, then the repositories in their order; within a layer by number
  std::ranges::sort(items, [](const qItem* a, const qItem* b) { return a->GetId() < b->GetId(); });
  for (const qItem* item : items) {
    const std::int32_t key = item->get_property_i32("VirtualKey");
    const std::int32_t modifiers = item->get_property_i32("Modifiers");
    std::string statement = item->get_property_str("Statement");
    // A skipped item never enters the map, so a blank statement in the project does not hide a
    // repository's statement for that key.
    if (key <= 0 || key > 0xFE || modifiers < 0 || modifiers > 7 ||
        statement.find_first_not_of(" \t\r\n") == std::string::npos)
      continue;
    // try_emplace keeps the entry already there, so the first item in sort order wins; key 0x41
    // with modifiers 6 is stored under 0x60041.
    m_keys.try_emplace(signature(static_cast<unsigned>(key), modifiers), std::move(statement));
  }
}

const std::string* Shortcut_map::find(const qStore& store, unsigned virtual_key, int modifiers) {
  if (!m_read || m_stamp != store.stamp() || m_changes != store.change_count() || m_layers != store.layer_count())
    read(store);
  const auto it = m_keys.find(signature(virtual_key, modifiers));
  return it == m_keys.end() ? nullptr : &it->second;
}

}  // namespace kernel
