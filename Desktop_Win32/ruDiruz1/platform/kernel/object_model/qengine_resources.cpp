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
    parent = find_type(parent_name);
    if (!parent) return fail("type \"" + name + "\" names an unknown parent type \"" + std::string(parent_name) + "\"");
  }
  auto type = std::make_unique<qType>(id, name, parent, origin);
  type->m_all = std::make_unique<qCollection>(*m_store, *type);
  type->m_resources = this;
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

std::vector<qType*> qengine_resources::types() const {
  std::vector<qType*> out;
  out.reserve(m_by_id.size());
  for (auto& [id, t] : m_by_id) out.push_back(t.get());
  return out;
}

}  // namespace kernel
