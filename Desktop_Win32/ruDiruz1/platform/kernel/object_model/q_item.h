// Store items, the script-item interface, and collections of items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_refs.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/q_value.h"

namespace kernel {

class qStore;

// What Basic and the user interface see of any item: store items and the items of
// script types alike.
class iItem {
public:
  virtual ~iItem() = default;
  [[nodiscard]] virtual std::string_view item_type_name() const = 0;
  // False when the item has no property of that name.
  [[nodiscard]] virtual bool get_value(std::string_view property, Property_value& out) const = 0;
  // False when there is no such property or the value does not fit it.
  virtual bool set_value(std::string_view property, const Property_value& value) = 0;
};

// An item of the store. Created, changed and deleted only through its qStore.
class qItem : public h_target, public iItem {
public:
  qItem(const qItem&) = delete;
  qItem& operator=(const qItem&) = delete;

  [[nodiscard]] Item_id GetId() const noexcept { return m_id; }
  [[nodiscard]] const qType& GetType() const noexcept { return *m_type; }
  [[nodiscard]] qStore& store() const noexcept { return *m_store; }
  [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
  [[nodiscard]] std::uint32_t instance_no() const noexcept { return m_instance; }
  [[nodiscard]] bool is_deleted() const noexcept { return m_deleted; }

  // Reads notify the store's read observer when one is installed.
  [[nodiscard]] const Property_value& get_property(std::size_t index) const;
  // The same without telling the observer: for files, checks and undo.
  [[nodiscard]] const Property_value& raw_property(std::size_t index) const { return m_values.at(index); }
  [[nodiscard]] std::size_t property_count() const noexcept { return m_values.size(); }

  // Typed reads by name; the fallback when the property is missing or of another kind.
  [[nodiscard]] std::int32_t get_property_i32(std::string_view name, std::int32_t fallback = 0) const;
  [[nodiscard]] double get_property_num(std::string_view name, double fallback = 0.0) const;
  [[nodiscard]] std::string get_property_str(std::string_view name, std::string fallback = {}) const;
  [[nodiscard]] q_date get_property_date(std::string_view name) const;
  [[nodiscard]] q_binary get_property_bin(std::string_view name) const;
  // The referred item, or null (no property, null reference).
  [[nodiscard]] qItem* get_property_item(std::string_view name) const;
  // The collection of a collection property, or null.
  [[nodiscard]] qCollection* get_collection(std::string_view name) const;
  [[nodiscard]] qCollection* get_collection(std::size_t index) const;

  // The name when it has one, else "<type> <instance>".
  [[nodiscard]] std::string GetDisplayText() const;

  std::string_view item_type_name() const override { return m_type->GetName(); }
  bool get_value(std::string_view property, Property_value& out) const override;
  bool set_value(std::string_view property, const Property_value& value) override;

  // Items and their values are one allocation; the last reference frees it.
  static void operator delete(void* p) noexcept { ::operator delete(p); }

private:
  friend class qStore;
  friend class Instance_list;
  // The values of an item, one per property of its type, stored right after
  // it, and after them the views of its collection properties.
  class Value_row {
  public:
    [[nodiscard]] std::size_t size() const noexcept { return m_count; }
    Property_value& operator[](std::size_t i) noexcept { return m_first[i]; }
    const Property_value& operator[](std::size_t i) const noexcept { return m_first[i]; }
    [[nodiscard]] const Property_value& at(std::size_t i) const;
    [[nodiscard]] qCollection* views() const noexcept { return reinterpret_cast<qCollection*>(m_first + m_count); }
    Property_value* m_first = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_views = 0;  // made with the item, in property order
  };
  // With the type's defaults.
  static qItem* make(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance);
  // With empty values, written in place by the store's loader.
  static qItem* make_empty(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance);
  qItem(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance);
  ~qItem() override;
  void make_collection_views();

  qStore* m_store;
  const qType* m_type;
  Item_id m_id;
  std::string m_name;
  Value_row m_values;
  std::uint32_t m_instance;
  std::uint32_t m_instance_place = 0;  // kept by the type's Instance_list
  bool m_deleted = false;
};

using qItem_ptr = q_ptr<qItem>;

// Read access to an ordered set of items. Positions count from 0; -1 means none.
class qSet {
public:
  virtual ~qSet() = default;
  [[nodiscard]] virtual std::int32_t GetItemsNo() const = 0;
  [[nodiscard]] virtual qItem* GetItemAtPos(std::int32_t pos) const = 0;
  [[nodiscard]] virtual std::int32_t GetItemPos(const qItem& item) const = 0;
  [[nodiscard]] bool IsInSet(const qItem& item) const { return GetItemPos(item) >= 0; }
  [[nodiscard]] std::int32_t GetFirstItemPos() const { return GetItemsNo() > 0 ? 0 : -1; }
  [[nodiscard]] std::int32_t GetLastItemPos() const { return GetItemsNo() - 1; }
};

// The elements of one collection property of an item, or all instances of a type.
// Changes go through the store, so that its listener sees them.
class qCollection : public qSet {
public:
  qCollection(qItem& owner, std::size_t property);
  qCollection(qStore& store, const qType& type);
  qCollection(const qCollection&) = delete;
  qCollection& operator=(const qCollection&) = delete;

  [[nodiscard]] bool is_type_instances() const noexcept { return m_type != nullptr; }
  [[nodiscard]] qItem* owner() const noexcept { return m_owner; }
  [[nodiscard]] std::size_t property_index() const noexcept { return m_property; }
  [[nodiscard]] const qType* instances_of() const noexcept { return m_type; }
  // The type of the elements when the property names one, else null.
  [[nodiscard]] const qType* element_type() const;

  std::int32_t GetItemsNo() const override;
  qItem* GetItemAtPos(std::int32_t pos) const override;
  std::int32_t GetItemPos(const qItem& item) const override;

  // A new item of the element type appended to the collection (null when the
  // collection names no element type or is read-only).
  qItem* CreateNewElement(std::string name = {});
  bool append(const qItem& item);
  bool insert(std::int32_t pos, const qItem& item);
  bool remove_at(std::int32_t pos, std::int32_t count = 1);
  bool move(std::int32_t from, std::int32_t to);
  // Empties the collection; in a type's instance collection, deletes the items.
  bool RemoveAllElements();
  // Deletes the item at pos (type instances) or removes the element (properties).
  bool Delete(std::int32_t pos);

private:
  qStore* m_store;
  qItem* m_owner = nullptr;
  std::size_t m_property = 0;
  const qType* m_type = nullptr;
};

}  // namespace kernel
