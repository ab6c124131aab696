/*
 * Holds script items' values in a vector parallel to their type's property definitions: a name is
 * resolved to an index by the type, and the item reads or writes the value at that index. The item
 * keeps only a pointer to its type, which must outlive it.
 */
#include "platform/kernel/object_model/c_item.h"

namespace kernel {

bool cType::add_property(Property_def def) {
  if (def.name.empty() || def.kind == Property_kind::empty || get_property_index(def.name) >= 0) return false;
  // Filled in before the kind check, so only an explicit default of another kind is refused.
  if (def.default_value.is_empty()) def.default_value = default_value_of(def.kind);
  if (def.default_value.kind() != def.kind) return false;
  m_properties.push_back(std::move(def));
  return true;
}

int cType::get_property_index(std::string_view name) const {
  for (std::size_t i = 0; i < m_properties.size(); ++i)
    if (names_equal(m_properties[i].name, name)) return static_cast<int>(i);
  return -1;
}

cItem::cItem(const cType& type) : m_type(&type) {
  // Properties added to the type later have no value here, which is why get_value and set_value
  // also check the index against m_values.
  for (std::size_t i = 0; i < type.property_count(); ++i) m_values.push_back(type.property(i).default_value);
}

bool cItem::get_value(std::string_view property, Property_value& out) const {
  int i = m_type->get_property_index(property);
  if (i < 0 || static_cast<std::size_t>(i) >= m_values.size()) return false;
  out = m_values[static_cast<std::size_t>(i)];
  return true;
}

bool cItem::set_value(std::string_view property, const Property_value& value) {
  int i = m_type->get_property_index(property);
  if (i < 0 || static_cast<std::size_t>(i) >= m_values.size()) return false;
  auto index = static_cast<std::size_t>(i);
  if (value.kind() != m_type->property(index).kind) return false;
  m_values[index] = value;
  // Called after the value is stored, even when it equals the old one.
  on_changed(index);
  return true;
}

}  // namespace kernel
