// The types known to a store, by id and by name.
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
  // The global name space: one symbol per type.
  [[nodiscard]] const Name_space& name_space() const noexcept { return m_names; }

private:
  qStore* m_store;
  std::map<std::int32_t, std::unique_ptr<qType>> m_by_id;
  std::unordered_map<std::string, qType*> m_by_name;  // folded
  Name_space m_names;
};

}  // namespace kernel
