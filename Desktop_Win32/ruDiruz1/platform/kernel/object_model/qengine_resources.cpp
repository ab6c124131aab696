/*
 * Registers, finds, renames and destroys types, keeping three tables in step: m_by_id owns the
 * types, m_by_name finds them by folded name and m_names holds their symbols. The changing methods
 * do all their checks before the first change, so a refusal leaves the tables as they were.
 * Properties name their target type by text, and m_targets holds the type that text was resolved
 * to; adding and renaming therefore walk the properties of all types.
 */
#include "platform/kernel/object_model/qengine_resources.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_value.h"

namespace kernel {

qType* qengine_resources::add_type(std::int32_t id, std::string name, std::string_view parent_name,
                                   std::uint32_t origin, std::string* error) {
  auto fail = [&](std::string why) -> qType* {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (name.empty()) return fail("a type needs a name");
  if (id <= 0) return fail("type \"" + name + "\" needs a positive id");
  if (m_by_id.count(id))
    return fail("type id " + std::to_string(id) + " of \"" + name + "\" is already used by \"" +
                m_by_id[id]->GetName() + "\"");
  if (m_by_name.count(fold_name(name))) return fail("type \"" + name + "\" is defined twice");
  const qType* parent = nullptr;
  if (!parent_name.empty()) {
    // A parent must be registered before its derived types, while a property's target may come
    // later.
    parent = find_type(parent_name);
    if (!parent) return fail("type \"" + name + "\" names an unknown parent type \"" + std::string(parent_name) + "\"");
  }
  auto type = std::make_unique<qType>(id, name, parent, origin);
  type->m_all = std::make_unique<qCollection>(*m_store, *type);
  type->m_resources = this;
  // Moving the unique_ptr into m_by_id does not move the type, so this pointer stays good for the
  // name table and the result.
  qType* raw = type.get();
  m_names.define(Symbol_info{Symbol_kind::type, name, id, -1, &raw->name_space()});
  m_by_name.emplace(fold_name(name), raw);
  m_by_id.emplace(id, std::move(type));
  // Properties may name a type before it is defined.
  for (auto& [tid, t] : m_by_id)
    for (std::size_t p = 0; p < t->m_properties.size(); ++p)
      if (!t->m_targets[p] && names_equal(t->m_properties[p].target_type, raw->GetName())) t->m_targets[p] = raw;
  return raw;
}

qType* qengine_resources::find_type(std::int32_t id) const {
  auto it = m_by_id.find(id);
  return it == m_by_id.end() ? nullptr : it->second.get();
}

qType* qengine_resources::find_type(std::string_view name) const {
  auto it = m_by_name.find(fold_name(name));
  return it == m_by_name.end() ? nullptr : it->second;
}

bool qengine_resources::rename_type(qType& type, std::string name, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Compares addresses, so a type of another store with the same id is refused too.
  if (find_type(type.GetId()) != &type) return fail("the type is not of this store");
  if (name.empty()) return fail("a type needs a name");
  // Finding the type itself is allowed, so a change of case only, "pump" to "Pump", passes.
  if (qType* other = find_type(name); other && other != &type) return fail("type \"" + name + "\" already exists");
  // A copy, since m_name is overwritten before the listener is told the old name.
  const std::string old_name = type.GetName();
  for (auto& [id, t] : m_by_id)
    for (std::size_t p = 0; p < t->m_properties.size(); ++p)
      if (t->m_targets[p] == &type) t->m_properties[p].target_type = name;
  // The old key must go first: in a change of case only both names fold to the same key, and
  // emplace would leave an existing entry alone.
  m_by_name.erase(fold_name(old_name));
  m_names.remove(old_name);
  type.m_name = name;
  m_by_name.emplace(fold_name(name), &type);
  m_names.define(Symbol_info{Symbol_kind::type, name, type.GetId(), -1, &type.name_space()});
  // Told last, so the listener finds the type under its new name.
  if (m_listener) m_listener->on_type_renamed(type, old_name, name);
  return true;
}

bool qengine_resources::destroy_type(qType& type, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (find_type(type.GetId()) != &type) return fail("the type is not of this store");
  if (type.GetQAllItemCollection()->GetItemsNo() > 0) return fail("type \"" + type.GetName() + "\" has items");
  for (auto& [id, t] : m_by_id) {
    if (t->GetParent() == &type)
      return fail("type \"" + t->GetName() + "\" is derived from \"" + type.GetName() + "\"");
    // The type's own properties may target it, since they go with it.
    if (t.get() == &type) continue;
    for (std::size_t p = 0; p < t->m_properties.size(); ++p)
      if (t->m_targets[p] == &type)
        return fail("property \"" + t->m_properties[p].name + "\" of \"" + t->GetName() + "\" refers to the type");
  }
  // Told while the type is still registered and its name and id can be read.
  if (m_listener) m_listener->on_type_destroyed(type);
  m_names.remove(type.GetName());
  m_by_name.erase(fold_name(type.GetName()));
  // Frees the type, so it comes after the steps that need its name; the caller's reference is dead
  // from here on.
  m_by_id.erase(type.GetId());
  return true;
}

std::vector<qType*> qengine_resources::types() const {
  std::vector<qType*> out;
  out.reserve(m_by_id.size());
  for (auto& [id, t] : m_by_id) out.push_back(t.get());
  return out;
}

}  // namespace kernel
