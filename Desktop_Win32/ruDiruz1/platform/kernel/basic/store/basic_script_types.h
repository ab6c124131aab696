// Script types of the desktop ("GUI", "Presentation", ...) in Basic: cType
// properties and native methods reached on cItem instances, the instances the
// desktop registers under their type's name, and items handed to Basic as
// numbers through the runtime's checked handle table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_runtime.h"
#include "platform/kernel/object_model/c_item.h"

namespace kernel {

// The properties of a cType and the native methods the desktop gives it.
class Basic_script_type {
public:
  using Method = std::function<basic_value(cItem& item, std::span<basic_value> args)>;

  explicit Basic_script_type(const cType& type) noexcept : m_type(&type) {}
  [[nodiscard]] const cType& type() const noexcept { return *m_type; }
  [[nodiscard]] const std::string& name() const noexcept { return m_type->GetName(); }
  // false when the name is empty or already a property or method of the type.
  bool add_method(std::string name, Method method);
  [[nodiscard]] const Method* find_method(std::string_view name) const;
  // Method names in the order they were added.
  [[nodiscard]] const std::vector<std::string>& method_names() const noexcept { return m_order; }

private:
  const cType* m_type;
  std::unordered_map<std::string, Method> m_methods;  // by folded name
  std::vector<std::string> m_order;
};

// A cItem in Basic: item.Property, item.Property = v, item.Method(...).
class Basic_script_item final : public Basic_object {
public:
  Basic_script_item(std::shared_ptr<const Basic_script_type> type, cItem& item)
      : m_type(std::move(type)), m_item(&item) {}
  [[nodiscard]] cItem& item() const noexcept { return *m_item; }
  [[nodiscard]] const Basic_script_type& script_type() const noexcept { return *m_type; }

  [[nodiscard]] std::string_view basic_type_name() const override { return m_type->name(); }
  bool get_property(std::string_view name, basic_value& out) override;
  // A value that does not fit the property's kind raises a type mismatch.
  bool set_property(std::string_view name, const basic_value& value) override;
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  [[nodiscard]] h_target* platform_target() const noexcept override { return m_item.get(); }

private:
  std::shared_ptr<const Basic_script_type> m_type;
  q_ptr<cItem> m_item;
};

// The script types one runtime knows.
class Basic_script_types {
public:
  explicit Basic_script_types(Basic_runtime& runtime) noexcept : m_runtime(&runtime) {}
  Basic_script_types(const Basic_script_types&) = delete;
  Basic_script_types& operator=(const Basic_script_types&) = delete;
  ~Basic_script_types();

  // Registers the type (again: replaces it). The instance, when given, is what
  // Basic reaches by the type's name. The type must outlive the registration.
  Basic_script_type& register_type(const cType& type, cItem* instance = nullptr);
  [[nodiscard]] Basic_script_type* find_type(std::string_view name) const;

  // The Basic object of an item of a registered type; null for other items.
  [[nodiscard]] basic_object_ref object_of(cItem& item) const;
  // A number for the item that Basic can hold and give back; 0 when its type
  // is not registered. The item stays alive while the number is out.
  std::int32_t hand_out(cItem& item);
  // The item of a number handed out and not released; null for anything else.
  [[nodiscard]] cItem* take_back(std::int32_t handle) const;
  bool release(std::int32_t handle);

private:
  Basic_runtime* m_runtime;
  std::unordered_map<std::string, std::shared_ptr<Basic_script_type>> m_types;  // by folded name
  std::unordered_map<std::int32_t, basic_object_ref> m_handed_out;
};

// Property values and Basic values of script items.
[[nodiscard]] basic_value basic_from_property(const Property_value& value);
// Converts to the kind; false when the value has no such form.
[[nodiscard]] bool basic_to_property(const basic_value& value, Property_kind kind, Property_value& out);

}  // namespace kernel
