/*
 * Checks each object a script adds and keeps it twice, as a store item for C++ callers and as the
 * Basic value it came as. The count is taken from the items and the elements from the values, so
 * both vectors must grow together and in the same order.
 */
#include "platform/kernel/basic/store/items_path.h"

#include <memory>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_new.h"

namespace kernel {

void register_items_path_type() {
  static const bool registered =
      register_basic_creatable_type("ItemsPath", [] { return basic_object_ref(std::make_shared<iItems_path>()); });
  (void)registered;
}

std::string_view iItems_path::basic_type_name() const { return "ItemsPath"; }

void iItems_path::add(const basic_value& value) {
  qItem* item = nullptr;
  // A value that is no object, an empty reference and an object whose target is not a qItem all
  // leave item null. Both checks come before the first append, so a refused value leaves the path
  // as it was.
  if (value.is_object() && value.object()) item = dynamic_cast<qItem*>(value.object()->platform_target());
  if (!item) throw basic_exeption(basic_error::type_mismatch, "ItemsPath.Add: the argument must be an item");
  if (item->is_deleted()) throw basic_exeption(basic_error::bad_arguments, "ItemsPath.Add: the item was deleted");
  m_items.emplace_back(item);
  m_values.push_back(value);
}

bool iItems_path::get_property(std::string_view name, basic_value& out) {
  if (!basic_names_equal(name, "Count")) return false;
  out = basic_value::from_int(static_cast<std::int64_t>(m_items.size()));
  return true;
}

bool iItems_path::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  if (basic_names_equal(name, "Count")) return get_property(name, result);
  if (!basic_names_equal(name, "Add")) return false;
  if (args.size() != 1) throw basic_exeption(basic_error::bad_arguments, "ItemsPath.Add takes 1 argument(s)");
  add(args[0]);
  result = basic_value();
  return true;
}

basic_value iItems_path::element(std::size_t index) const {
  return index < m_values.size() ? m_values[index] : basic_value();
}

}  // namespace kernel
