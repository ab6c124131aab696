// The saved tree path of a presentation's top row and the walk that finds
// its entry again in a data set's index.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kernel/tree_data/index_set.h"

namespace kernel {
class qItem;
class qStore;
class iData_set;
}  // namespace kernel

// One tree level: an item's two identifiers, or -1 and a group's hash.
struct Saved_path_element {
  std::int32_t first = -1;
  std::int32_t second = 0;
  friend bool operator==(const Saved_path_element&, const Saved_path_element&) = default;
};

// Elements from the level of the start entry down.
using Saved_tree_path = std::vector<Saved_path_element>;

// 32-bit hash of a group value; never 0 for a non-empty value.
std::uint32_t group_hash_32(std::string_view value) noexcept;

// What the walk needs to know of the entries.
class iSaved_path_resolver {
public:
  virtual ~iSaved_path_resolver() = default;
  // The stored item the two identifiers name; null when gone.
  [[nodiscard]] virtual kernel::qItem* get_qitem(std::int32_t first, std::int32_t second) const = 0;
  // The hash of a group entry's value; 0 when it has none.
  [[nodiscard]] virtual std::uint32_t group_hash(const kernel::Tree_data_item& entry) const = 0;
};

// Walks forward from the cursor's own entry for the entries of the path, one
// level after the other inside the subtree matched so far. On the last
// element's match the cursor moves there and the answer is true; otherwise
// the cursor stays. With the index's groups_invalid flag, group entries
// without a group value are passed over.
bool find_entry_by_saved_path(const Saved_tree_path& path, const iSaved_path_resolver& resolver,
                              kernel::Index_cursor& cursor);

// Items by their store identifiers, groups by the hash of their value.
class Data_set_path_resolver : public iSaved_path_resolver {
public:
  Data_set_path_resolver(const kernel::qStore& store, const kernel::iData_set& set) : m_store(&store), m_set(&set) {}
  [[nodiscard]] kernel::qItem* get_qitem(std::int32_t first, std::int32_t second) const override;
  [[nodiscard]] std::uint32_t group_hash(const kernel::Tree_data_item& entry) const override;
  // The element that names the entry again.
  [[nodiscard]] Saved_path_element element_of(const kernel::Tree_data_item& entry) const;

private:
  const kernel::qStore* m_store;
  const kernel::iData_set* m_set;
};
