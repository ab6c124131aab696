// The types known to a store, by id and by name.
//
// Renaming and destroying a type (`qengine_resources::rename_type`, `destroy_type`, refused while
// the type is in use), told to the store's type listener (the project document, whose type folders
// follow).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/object_model/q_symbol.h"
#include "platform/kernel/object_model/q_type.h"

namespace kernel {

class qStore;

// Told after a type got another name and just before a type is destroyed.
class iType_listener {
public:
  virtual ~iType_listener() = default;
  virtual void on_type_renamed(qType& type, const std::string& old_name, const std::string& new_name) = 0;
  virtual void on_type_destroyed(qType& type) = 0;
};

class qengine_resources {
public:
  explicit qengine_resources(qStore& store) : m_store(&store) {}
  qengine_resources(const qengine_resources&) = delete;
  qengine_resources& operator=(const qengine_resources&) = delete;

  // Null (and `error` says why) when the id or the name is taken or the parent is unknown.
  qType* add_type(std::int32_t id, std::string name, std::string_view parent_name, std::uint32_t origin,
                  std::string* error = nullptr);

  [[nodiscard]] qType* find_type(std::int32_t id) const;
  [[nodiscard]] qType* find_type(std::string_view name) const;
  // All types ordered by id.
  [[nodiscard]] std::vector<qType*> types() const;
  [[nodiscard]] std::size_t type_count() const noexcept { return m_by_id.size(); }
  // False (and `error`) when the name is empty or another type has it. The
  // properties that name the type as their target follow it.
  bool rename_type(qType& type, std::string name, std::string* error = nullptr);
  // Only a type without items, derived types or properties that target it goes;
  // false (and `error`) otherwise. The listener hears of it first.
  bool destroy_type(qType& type, std::string* error = nullptr);
  void set_type_listener(iType_listener* listener) noexcept { m_listener = listener; }
  [[nodiscard]] iType_listener* type_listener() const noexcept { return m_listener; }

  // The global name space: one symbol per type.
  [[nodiscard]] const Name_space& name_space() const noexcept { return m_names; }

private:
  qStore* m_store;
  std::map<std::int32_t, std::unique_ptr<qType>> m_by_id;
  std::unordered_map<std::string, qType*> m_by_name;  // folded
  Name_space m_names;
  iType_listener* m_listener = nullptr;
};

}  // namespace kernel
