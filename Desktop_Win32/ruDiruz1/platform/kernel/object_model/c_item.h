// Script types: types and items that live outside the store (the desktop's "GUI",
// "Presentation" and the like), seen by Basic through iItem like store items.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_refs.h"

namespace kernel {

class cType {
public:
  explicit cType(std::string name) : m_name(std::move(name)) {}
  cType(const cType&) = delete;
  cType& operator=(const cType&) = delete;
  virtual ~cType() = default;

  [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
  bool add_property(Property_def def);
  [[nodiscard]] int get_property_index(std::string_view name) const;
  [[nodiscard]] std::size_t property_count() const noexcept { return m_properties.size(); }
  [[nodiscard]] const Property_def& property(std::size_t i) const { return m_properties.at(i); }

private:
  std::string m_name;
  std::vector<Property_def> m_properties;
};

// An item of a script type. Values are plain memory; a derived class may react to
// changes by overriding on_changed.
class cItem : public h_target, public iItem {
public:
  explicit cItem(const cType& type);
  [[nodiscard]] const cType& GetType() const noexcept { return *m_type; }
  std::string_view item_type_name() const override { return m_type->GetName(); }
  bool get_value(std::string_view property, Property_value& out) const override;
  bool set_value(std::string_view property, const Property_value& value) override;

protected:
  virtual void on_changed(std::size_t property) {}

private:
  const cType* m_type;
  std::vector<Property_value> m_values;
};

}  // namespace kernel
