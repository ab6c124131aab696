/*
 * Decides which registered containers hear of a property change on an item. Registration checks
 * the reference field and stores the container with the type that field leads to; a later change
 * is matched against that type and the watched names, giving one message per match. Changes of the
 * reference field itself are asked about separately.
 */
#include "platform/kernel/tree_data/association_containers.h"

#include <algorithm>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"

namespace kernel {

bool Association_containers::register_association_container(const qType* type, std::int32_t through, Item_id root,
                                                            std::uint16_t id, const Extra_fields_info& fields,
                                                            int mode) {
  if (!type || through < 0 || static_cast<std::size_t>(through) >= type->property_count() || id < first_id ||
      fields.fields().empty() || find(id))
    return false;
  const auto index = static_cast<std::size_t>(through);
  if (!type->IsComplexMember(index)) return false;
  // The target type is looked up once here; if it is null, messages_of_change lets items of
  // whatever type through.
  m_containers.push_back({id, type, through, type->target_of(index), root, fields.fields(), mode});
  return true;
}

const Association_container* Association_containers::find(std::uint16_t id) const noexcept {
  for (const Association_container& c : m_containers)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<Item_move_message> Association_containers::messages_of_change(const qItem& item,
                                                                          std::size_t property) const {
  std::vector<Item_move_message> out;
  const qType& type = item.GetType();
  if (property >= type.property_count()) return out;
  const std::string& name = type.property(property).name;
  for (const Association_container& c : m_containers) {
    if (c.target && !type.IsKindOf(*c.target)) continue;
    // Fields are matched by name, not number, so the place a property has in a derived type does
    // not matter.
    if (std::find(c.fields.begin(), c.fields.end(), name) == c.fields.end()) continue;
    out.push_back({c.id, item.GetId(), property, {}});
  }
  return out;
}

bool Association_containers::is_through_field(const qItem& item, std::size_t property) const {
  const qType& type = item.GetType();
  for (const Association_container& c : m_containers)
    if (static_cast<std::size_t>(c.through) == property && type.IsKindOf(*c.type)) return true;
  return false;
}

}  // namespace kernel
