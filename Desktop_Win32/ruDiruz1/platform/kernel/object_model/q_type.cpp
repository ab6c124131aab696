/*
 * Keeps a type's members and finds them by name, index or position. Properties are inherited by
 * copy: the constructor takes the parent's whole table, and add_property then changes this type
 * alone. Methods, pages, extra entries and operations stay with the type they were added to and
 * are found by walking the parent chain at each call, so an addition to a base type shows at once
 * in types derived from it. Parents are held as plain pointers and must outlive their derived
 * types.
 */
#include "platform/kernel/object_model/q_type.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/qengine_resources.h"

namespace kernel {

namespace {
// Shared by all types, so no two renewals give the same number, even on different threads. The
// first number given is 1.
std::atomic<std::uint64_t> g_type_generations{0};
}

void qType::renew_generation() noexcept { m_generation = ++g_type_generations; }

qType::qType(std::int32_t id, std::string name, const qType* parent, std::uint32_t origin)
    : m_id(id),
      m_name(std::move(name)),
      m_parent(parent),
      m_origin(origin),
      m_names(parent ? &parent->m_names : nullptr) {
  renew_generation();
  if (parent) {
    // The three property tables are copied together: targets run parallel to properties, and the
    // collection list holds indexes into them.
    m_properties = parent->m_properties;
    m_targets = parent->m_targets;
    m_collection_properties = parent->m_collection_properties;
    m_flags = parent->m_flags;
    m_icon_expression = parent->m_icon_expression;
    m_overlay_expression = parent->m_overlay_expression;
  }
  // With three inherited properties this is 3, the index the type's first own property will get.
  m_own_begin = m_properties.size();
}

// Defined here because the header only declares qCollection, and unique_ptr needs the complete
// type to delete it.
qType::~qType() = default;

bool qType::IsKindOf(const qType& other) const noexcept {
  for (const qType* t = this; t; t = t->m_parent)
    if (t == &other) return true;
  return false;
}

// Every check comes before the first change to the tables, so a refused definition leaves the type
// as it was.
bool qType::add_property(Property_def def) {
  if (def.name.empty() || get_property_index(def.name) >= 0) return false;
  if (def.kind == Property_kind::empty) return false;
  if (def.default_value.is_empty()) def.default_value = default_value_of(def.kind);
  if (def.default_value.kind() != def.kind) return false;
  // Defaults of references and collections are always empty: a type cannot name items.
  if ((def.kind == Property_kind::item_ref && !def.default_value.as_item_ref()->is_null()) ||
      (def.kind == Property_kind::collection && !def.default_value.as_elements()->ids.empty()))
    return false;
  // The size before the push is the new property's index: with four properties present, the
  // symbol, the target and the collection entry all refer to index 4.
  Symbol_info symbol{Symbol_kind::property, def.name, m_id, static_cast<int>(m_properties.size()), nullptr};
  // Also fails when one of the type's own methods has the name, since both kinds share the local
  // name space.
  if (!m_names.define(std::move(symbol))) return false;
  m_targets.push_back(def.target_type.empty() || !m_resources ? nullptr : m_resources->find_type(def.target_type));
  if (def.kind == Property_kind::collection)
    m_collection_properties.push_back(static_cast<std::uint32_t>(m_properties.size()));
  m_properties.push_back(std::move(def));
  renew_generation();
  return true;
}

int qType::get_property_index(std::string_view name) const {
  for (std::size_t i = 0; i < m_properties.size(); ++i)
    if (m_properties[i].name.size() == name.size() && names_equal(m_properties[i].name, name))
      return static_cast<int>(i);
  return -1;
}

const Property_def* qType::Lookup(std::string_view name) const {
  int i = get_property_index(name);
  return i < 0 ? nullptr : &m_properties[static_cast<std::size_t>(i)];
}

// Properties win over methods, and methods over base type names.
bool qType::Lookup(std::string_view member, long& kind, long& index) const {
  if (member.empty()) return false;
  if (const int p = get_property_index(member); p >= 0) {
    kind = member_kind::attribute;
    index = p;
    return true;
  }
  // Counts on through the chain: with two own methods, the parent's first has index 2, the place
  // operation_at expects.
  long m = 0;
  for (const qType* t = this; t; t = t->m_parent)
    for (const Method_def& def : t->m_methods) {
      if (names_equal(def.name, member) && def.name.size() == member.size()) {
        kind = member_kind::method;
        index = m;
        return true;
      }
      ++m;
    }
  // Starts at the parent with distance 1, so the type's own name is not a member.
  long up = 1;
  for (const qType* t = m_parent; t; t = t->m_parent, ++up)
    if (t->m_name.size() == member.size() && names_equal(t->m_name, member)) {
      kind = member_kind::base_type;
      index = up;
      return true;
    }
  return false;
}

std::uint32_t qType::GetAttributeKind(std::size_t index) const noexcept {
  if (index >= m_properties.size()) return 0;
  const Property_kind k = m_properties[index].kind;
  return k == Property_kind::item_ref     ? SPropertyInfo::reference_kind
         : k == Property_kind::collection ? SPropertyInfo::collection_kind
                                          : static_cast<std::uint32_t>(k);
}

bool qType::add_page(SUserPageInfo page) {
  // Searches this type and its bases, but not types derived from it.
  if (GetPageInfo(page.page_id)) return false;
  m_pages.push_back(std::move(page));
  return true;
}

bool qType::add_page_extra(SInterfaceExtraServerInfo entry) {
  if (entry.expression1.empty()) return false;
  m_extras.push_back(std::move(entry));
  return true;
}

int qType::GetPageExtraItemCount() const noexcept {
  int n = 0;
  for (const qType* t = this; t; t = t->m_parent) n += static_cast<int>(t->m_extras.size());
  return n;
}

// Inherited entries take the lowest positions: with two of them, position 3 is the type's own
// entry 1. Adding an entry to a base type therefore shifts the own entries of its derived types.
const SInterfaceExtraServerInfo* qType::GetPageExtraItemInfo(int position) const noexcept {
  if (position < 0) return nullptr;
  const int inherited = m_parent ? m_parent->GetPageExtraItemCount() : 0;
  if (position < inherited) return m_parent->GetPageExtraItemInfo(position);
  const auto own = static_cast<std::size_t>(position - inherited);
  return own < m_extras.size() ? &m_extras[own] : nullptr;
}

int qType::GetPagesCount() const noexcept {
  int n = 0;
  for (const qType* t = this; t; t = t->m_parent) n += static_cast<int>(t->m_pages.size());
  return n;
}

const SUserPageInfo* qType::GetPageInfoFromPos(int position) const noexcept {
  if (position < 0) return nullptr;
  const int inherited = m_parent ? m_parent->GetPagesCount() : 0;
  if (position < inherited) return m_parent->GetPageInfoFromPos(position);
  const auto own = static_cast<std::size_t>(position - inherited);
  return own < m_pages.size() ? &m_pages[own] : nullptr;
}

const SUserPageInfo* qType::GetPageInfo(std::int32_t page_id) const noexcept {
  for (const qType* t = this; t; t = t->m_parent)
    for (const SUserPageInfo& p : t->m_pages)
      if (p.page_id == page_id) return &p;
  return nullptr;
}

bool qType::property_info(const std::vector<std::string>& path, SPropertyInfo& out) const {
  // Cleared first, so after a false return the caller finds defaults rather than an earlier
  // answer.
  out = {};
  const qType* type = this;
  for (std::size_t step = 0; step < path.size(); ++step) {
    // The previous step's reference has no resolved target, so the path cannot be followed
    // further.
    if (!type) return false;
    const int i = type->get_property_index(path[step]);
    if (i < 0) return false;
    const auto index = static_cast<std::size_t>(i);
    const Property_def& def = type->m_properties[index];
    if (step + 1 < path.size()) {
      // the way to the last property goes through references only
      if (def.kind != Property_kind::item_ref) return false;
      // For "Calendar.Name", step 0 moves to the target type of Calendar, and step 1 looks up Name
      // there and fills the result.
      type = type->target_of(index);
      continue;
    }
    out.kind = def.kind == Property_kind::item_ref     ? SPropertyInfo::reference_kind
               : def.kind == Property_kind::collection ? SPropertyInfo::collection_kind
                                                       : static_cast<std::uint32_t>(def.kind);
    out.flags = def.flags;
    out.name = def.name;
    // The type in which the last step was looked up, which may itself have inherited the property
    // from a base.
    out.owner = type;
    out.target = type->target_of(index);
    return true;
  }
  return false;
}

bool qType::IsComplexMember(std::size_t index) const {
  if (index >= m_properties.size()) return false;
  auto k = m_properties[index].kind;
  return k == Property_kind::item_ref || k == Property_kind::collection;
}

bool qType::add_method(Method_def def) {
  if (def.name.empty() || def.procedure.empty()) return false;
  for (auto& m : m_methods)
    if (names_equal(m.name, def.name)) return false;
  // Only local names are checked, so a method may repeat the name of an inherited one; find_method
  // then returns the derived type's.
  if (m_names.find_local_symbol(def.name)) return false;
  m_names.define(Symbol_info{Symbol_kind::method, def.name, m_id, -1, nullptr});
  m_methods.push_back(std::move(def));
  return true;
}

const Method_def* qType::find_method(std::string_view name) const {
  for (const qType* t = this; t; t = t->m_parent)
    for (auto& m : t->m_methods)
      if (names_equal(m.name, name)) return &m;
  return nullptr;
}

// Fields are not compared with the properties here; validate_properties_in_indexes does that on
// request.
bool qType::add_index(Type_index index) {
  if (index.name.empty() || index.fields.empty()) return false;
  for (const Type_index& i : m_indexes)
    if (names_equal(i.name, index.name) && i.name.size() == index.name.size()) return false;
  m_indexes.push_back(std::move(index));
  return true;
}

std::vector<std::string> qType::validate_properties_in_indexes() const {
  std::vector<std::string> invalid;
  for (const Type_index& index : m_indexes)
    for (const std::string& field : index.fields)
      if (get_property_index(field) < 0 && std::find(invalid.begin(), invalid.end(), field) == invalid.end())
        invalid.push_back(field);
  return invalid;
}

std::size_t qType::operation_count() const noexcept {
  std::size_t n = 0;
  for (const qType* t = this; t; t = t->m_parent) n += t->m_methods.size();
  return n;
}

const Method_def* qType::operation_at(std::size_t place) const noexcept {
  for (const qType* t = this; t; t = t->m_parent) {
    if (place < t->m_methods.size()) return &t->m_methods[place];
    // Makes the place relative to the next type up: with two own methods, place 3 becomes 1, the
    // parent's second method.
    place -= t->m_methods.size();
  }
  return nullptr;
}

void qType::SetOperation(std::uint32_t key, std::string method) {
  auto at = std::find_if(m_operations.begin(), m_operations.end(), [key](const auto& op) { return op.first == key; });
  if (method.empty()) {
    // Removes the type's own entry only, so an operation a base type has under the key becomes
    // visible again.
    if (at != m_operations.end()) m_operations.erase(at);
    return;
  }
  if (at != m_operations.end())
    at->second = std::move(method);
  else
    m_operations.emplace_back(key, std::move(method));
}

// The result points into the list of the type that holds the operation, so do not keep it across a
// SetOperation on that type.
const std::string* qType::FindOperation(std::uint32_t key) const noexcept {
  for (const qType* t = this; t; t = t->m_parent)
    for (const auto& [k, method] : t->m_operations)
      if (k == key) return &method;
  return nullptr;
}

}  // namespace kernel
