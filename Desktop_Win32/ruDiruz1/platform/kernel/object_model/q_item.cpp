#include "platform/kernel/object_model/q_item.h"

#include <memory>
#include <new>
#include <stdexcept>

#include "platform/kernel/object_model/q_store.h"

namespace kernel {

const Property_value& qItem::Value_row::at(std::size_t i) const {
  if (i >= m_count) throw std::out_of_range("no property " + std::to_string(i) + " of the item");
  return m_first[i];
}

namespace {
// The item's values start at the first suitably aligned place after it; the
// views of its collections follow them.
static_assert(alignof(qCollection) <= alignof(Property_value) && sizeof(Property_value) % alignof(qCollection) == 0);
constexpr std::size_t values_offset() noexcept {
  return (sizeof(qItem) + alignof(Property_value) - 1) / alignof(Property_value) * alignof(Property_value);
}
std::size_t allocation_size(const qType& type) noexcept {
  return values_offset() + type.property_count() * sizeof(Property_value) +
         type.collection_properties().size() * sizeof(qCollection);
}
}  // namespace

qItem::qItem(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance)
    : m_store(&store), m_type(&type), m_id(id), m_name(std::move(name)), m_instance(instance) {
  m_values.m_first = reinterpret_cast<Property_value*>(reinterpret_cast<char*>(this) + values_offset());
}

qItem* qItem::make(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance) {
  const std::size_t n = type.property_count();
  void* memory = ::operator new(allocation_size(type));
  auto* item = new (memory) qItem(store, type, id, std::move(name), instance);
  try {
    for (std::size_t i = 0; i < n; ++i) {
      new (item->m_values.m_first + i) Property_value(type.property(i).default_value);
      ++item->m_values.m_count;
    }
  } catch (...) {
    delete item;
    throw;
  }
  item->make_collection_views();
  return item;
}

qItem* qItem::make_empty(qStore& store, const qType& type, Item_id id, std::string name, std::uint32_t instance) {
  const std::size_t n = type.property_count();
  void* memory = ::operator new(allocation_size(type));
  auto* item = new (memory) qItem(store, type, id, std::move(name), instance);
  std::uninitialized_value_construct_n(item->m_values.m_first, n);
  item->m_values.m_count = static_cast<std::uint32_t>(n);
  item->make_collection_views();
  return item;
}

void qItem::make_collection_views() {
  // Views are made here, not on first use: readers on several threads share them.
  qCollection* views = m_values.views();
  for (std::uint32_t i : m_type->collection_properties()) {
    new (views + m_values.m_views) qCollection(*this, i);
    ++m_values.m_views;
  }
}

qItem::~qItem() {
  std::destroy_n(m_values.views(), m_values.m_views);
  std::destroy_n(m_values.m_first, m_values.m_count);
}

const Property_value& qItem::get_property(std::size_t index) const {
  if (auto* observer = m_store->read_observer()) observer->on_property_read(*this, index);
  return m_values.at(index);
}

namespace {
const Property_value* find_value(const qItem& item, std::string_view name) {
  int i = item.GetType().get_property_index(name);
  return i < 0 ? nullptr : &item.get_property(static_cast<std::size_t>(i));
}
}  // namespace

std::int32_t qItem::get_property_i32(std::string_view name, std::int32_t fallback) const {
  auto* v = find_value(*this, name);
  if (!v) return fallback;
  if (auto* i = v->as_i32()) return *i;
  return fallback;
}

double qItem::get_property_num(std::string_view name, double fallback) const {
  auto* v = find_value(*this, name);
  if (!v) return fallback;
  if (auto* d = v->as_number()) return *d;
  if (auto* i = v->as_i32()) return *i;
  return fallback;
}

std::string qItem::get_property_str(std::string_view name, std::string fallback) const {
  auto* v = find_value(*this, name);
  if (!v) return fallback;
  if (auto s = v->as_string()) return std::string(*s);
  return fallback;
}

q_date qItem::get_property_date(std::string_view name) const {
  auto* v = find_value(*this, name);
  if (v && v->as_date()) return *v->as_date();
  return {};
}

q_binary qItem::get_property_bin(std::string_view name) const {
  auto* v = find_value(*this, name);
  if (v && v->as_binary()) return *v->as_binary();
  return {};
}

qItem* qItem::get_property_item(std::string_view name) const {
  auto* v = find_value(*this, name);
  if (!v || !v->as_item_ref()) return nullptr;
  return m_store->find_item(*v->as_item_ref());
}

qCollection* qItem::get_collection(std::size_t index) const {
  if (index >= m_values.size() || m_type->property(index).kind != Property_kind::collection) return nullptr;
  qCollection* views = m_values.views();
  for (std::uint32_t i = 0; i < m_values.m_views; ++i)
    if (views[i].property_index() == index) return &views[i];
  return nullptr;
}

qCollection* qItem::get_collection(std::string_view name) const {
  int i = m_type->get_property_index(name);
  return i < 0 ? nullptr : get_collection(static_cast<std::size_t>(i));
}

std::string qItem::GetDisplayText() const {
  if (!m_name.empty()) return m_name;
  return m_type->GetName() + " " + std::to_string(m_instance);
}

bool qItem::get_value(std::string_view property, Property_value& out) const {
  auto* v = find_value(*this, property);
  if (!v) return false;
  out = *v;
  return true;
}

bool qItem::set_value(std::string_view property, const Property_value& value) {
  return m_store->set_property(*this, property, value);
}

// --- qCollection ---

qCollection::qCollection(qItem& owner, std::size_t property)
    : m_store(&owner.store()), m_owner(&owner), m_property(property) {}

qCollection::qCollection(qStore& store, const qType& type) : m_store(&store), m_type(&type) {}

const qType* qCollection::element_type() const {
  if (m_type) return m_type;
  const auto& target = m_owner->GetType().property(m_property).target_type;
  return target.empty() ? nullptr : m_store->resources().find_type(target);
}

std::int32_t qCollection::GetItemsNo() const {
  if (m_type) return static_cast<std::int32_t>(m_type->m_instances.size());
  return static_cast<std::int32_t>(m_owner->get_property(m_property).as_elements()->ids.size());
}

qItem* qCollection::GetItemAtPos(std::int32_t pos) const {
  if (pos < 0) return nullptr;
  auto p = static_cast<std::size_t>(pos);
  if (m_type) return m_type->m_instances.at(p);
  const auto& ids = m_owner->get_property(m_property).as_elements()->ids;
  return p < ids.size() ? m_store->find_item(ids[p]) : nullptr;
}

std::int32_t qCollection::GetItemPos(const qItem& item) const {
  if (m_type) return &item.GetType() == m_type ? static_cast<std::int32_t>(m_type->m_instances.position(item)) : -1;
  const auto& ids = m_owner->get_property(m_property).as_elements()->ids;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == item.GetId()) return static_cast<std::int32_t>(i);
  return -1;
}

qItem* qCollection::CreateNewElement(std::string name) {
  const qType* type = element_type();
  if (!type) return nullptr;
  const std::uint32_t origin = m_owner ? m_owner->GetId().origin : 0;
  if (m_owner && m_store->layer(origin).read_only) return nullptr;
  qItem* item = m_store->create_item(*type, std::move(name), origin);
  if (!item) return nullptr;
  if (m_owner && !append(*item)) {
    m_store->delete_item(*item);
    return nullptr;
  }
  return item;
}

bool qCollection::append(const qItem& item) { return insert(GetItemsNo(), item); }

bool qCollection::insert(std::int32_t pos, const qItem& item) {
  if (m_type) return false;  // instances come and go with the items
  return m_store->collection_insert(*m_owner, m_property, pos, {item.GetId()});
}

bool qCollection::remove_at(std::int32_t pos, std::int32_t count) {
  if (m_type) {
    if (pos < 0 || count < 0 || pos + count > GetItemsNo()) return false;
    for (std::int32_t i = 0; i < count; ++i)
      if (!Delete(pos)) return false;
    return true;
  }
  return m_store->collection_remove(*m_owner, m_property, pos, count);
}

bool qCollection::move(std::int32_t from, std::int32_t to) {
  if (m_type) return false;
  return m_store->collection_move(*m_owner, m_property, from, to);
}

bool qCollection::RemoveAllElements() { return remove_at(0, GetItemsNo()); }

bool qCollection::Delete(std::int32_t pos) {
  if (!m_type) return remove_at(pos, 1);
  qItem* item = GetItemAtPos(pos);
  return item && m_store->delete_item(*item);
}

}  // namespace kernel
