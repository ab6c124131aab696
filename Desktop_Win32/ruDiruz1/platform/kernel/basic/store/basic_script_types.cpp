/*
 * Presents native items to Basic code and converts values in both directions. A registered type
 * pairs the properties of its cType with added native methods, and an item object looks names up
 * in both: properties on the item, methods in the shared type. The registry finds types by folded
 * name, wraps items in such objects and can pass them out as numbers. Those numbers live in the
 * runtime's handle table as well as in the registry's own map, so both are updated together, and
 * the runtime must outlive the registry because the destructor still uses it.
 */
#include "platform/kernel/basic/store/basic_script_types.h"

#include "platform/kernel/basic/basic_exeption.h"

namespace kernel {

bool Basic_script_type::add_method(std::string name, Method method) {
  // Properties are checked as well as methods, so a method cannot share a property's name.
  if (name.empty() || !method || m_type->get_property_index(name) >= 0) return false;
  // The key is taken before the name is moved into m_order, which keeps the spelling given by the
  // caller.
  const std::string key = basic_name_key(name);
  if (m_methods.count(key)) return false;
  m_methods.emplace(key, std::move(method));
  m_order.push_back(std::move(name));
  return true;
}

// The pointer refers to the map's own entry. Later additions do not move it, but it is gone once
// the type is destroyed.
const Basic_script_type::Method* Basic_script_type::find_method(std::string_view name) const {
  auto it = m_methods.find(basic_name_key(name));
  return it == m_methods.end() ? nullptr : &it->second;
}

basic_value basic_from_property(const Property_value& value) {
  switch (value.kind()) {
    case Property_kind::i32:
      return basic_value::from_int(*value.as_i32());
    case Property_kind::number:
      return basic_value::from_number(*value.as_number());
    case Property_kind::string:
      return basic_value::from_string(std::string(*value.as_string()));
    case Property_kind::date:
      return basic_value::from_date(value.as_date()->days);
    default:
      return {};
  }
}

// The conversion runs before the assignment, so out keeps its old value when this returns false.
bool basic_to_property(const basic_value& value, Property_kind kind, Property_value& out) {
  try {
    switch (kind) {
      case Property_kind::i32:
        out = Property_value(value.to_long());
        return true;
      case Property_kind::number:
        out = Property_value(value.to_double());
        return true;
      case Property_kind::string:
        out = Property_value(value.to_string());
        return true;
      case Property_kind::date:
        out = Property_value(q_date{value.to_date()});
        return true;
      default:
        return false;
    }
  } catch (const basic_exeption&) {
    return false;
  }
}

bool Basic_script_item::get_property(std::string_view name, basic_value& out) {
  Property_value v;
  if (!m_item->get_value(name, v)) return false;
  out = basic_from_property(v);
  return true;
}

bool Basic_script_item::set_property(std::string_view name, const basic_value& value) {
  const cType& type = m_item->GetType();
  const int i = type.get_property_index(name);
  // An unknown name returns false, while a known property that refuses the value raises an error
  // naming both kinds.
  if (i < 0) return false;
  const Property_def& def = type.property(static_cast<std::size_t>(i));
  Property_value v;
  if (!basic_to_property(value, def.kind, v) || !m_item->set_value(def.name, v))
    throw basic_exeption(basic_error::type_mismatch, "Type mismatch: " + type.GetName() + "." + def.name + " takes " +
                                                         std::string(kind_name(def.kind)) + ", not " +
                                                         value.type_name());
  return true;
}

bool Basic_script_item::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const Basic_script_type::Method* m = m_type->find_method(name);
  if (!m) return false;
  result = (*m)(*m_item, args);
  return true;
}

Basic_script_types::~Basic_script_types() {
  for (const auto& [handle, object] : m_handed_out) m_runtime->handles().remove(handle);
}

Basic_script_type& Basic_script_types::register_type(const cType& type, cItem* instance) {
  auto t = std::make_shared<Basic_script_type>(type);
  // Item objects made before a replacement share the old type and keep its methods; objects made
  // later get the new one.
  m_types[basic_name_key(type.GetName())] = t;
  if (instance) m_runtime->register_script_object(type.GetName(), std::make_shared<Basic_script_item>(t, *instance));
  return *t;
}

Basic_script_type* Basic_script_types::find_type(std::string_view name) const {
  auto it = m_types.find(basic_name_key(name));
  return it == m_types.end() ? nullptr : it->second.get();
}

basic_object_ref Basic_script_types::object_of(cItem& item) const {
  auto it = m_types.find(basic_name_key(item.GetType().GetName()));
  // Another type of the same name is not the one registered.
  if (it == m_types.end() || &it->second->type() != &item.GetType()) return nullptr;
  return std::make_shared<Basic_script_item>(it->second, item);
}

std::int32_t Basic_script_types::hand_out(cItem& item) {
  basic_object_ref object = object_of(item);
  if (!object) return 0;
  const std::int32_t handle = m_runtime->handles().add(object);
  // The map holds a second reference to the object until release or destruction.
  if (handle) m_handed_out.emplace(handle, std::move(object));
  return handle;
}

cItem* Basic_script_types::take_back(std::int32_t handle) const {
  // The table is shared with the runtime, so a number this registry did not hand out is turned
  // away first.
  if (!m_handed_out.count(handle)) return nullptr;
  auto* item = dynamic_cast<Basic_script_item*>(m_runtime->handles().find(handle).get());
  return item ? &item->item() : nullptr;
}

bool Basic_script_types::release(std::int32_t handle) {
  // A second release of the same number finds no entry and returns false without touching the
  // table.
  if (!m_handed_out.erase(handle)) return false;
  return m_runtime->handles().remove(handle);
}

}  // namespace kernel
