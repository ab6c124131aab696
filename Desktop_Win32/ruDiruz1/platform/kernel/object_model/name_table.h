// The named items of one store layer by name, ignoring ASCII case: an
// open-addressing table of (hash, item) pairs that keeps no copy of the names
// (an item's own name is the key). Finding, adding and removing cost O(1); the
// hash is seeded per process, so names cannot be chosen to collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kernel {

class qItem;

class Name_table {
public:
  // A name with its hash, taken while the name is at hand: insert_all then
  // reads no item unless two hashes are equal.
  struct Named {
    std::uint64_t hash = 0;
    qItem* item = nullptr;
  };
  [[nodiscard]] static Named named(qItem& item) noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return m_count; }
  [[nodiscard]] qItem* find(std::string_view name) const noexcept;
  // False when the item has no name or another item has it.
  bool insert(qItem& item);
  // Many named items at once, in the order of their places in the table, which
  // is kinder to the cache than one by one. Answers the first item whose name
  // another item has (the items before it are in), or null when all went in.
  qItem* insert_all(const std::vector<Named>& items);
  // Under the item's name as it is now; false when it is not in the table.
  bool erase(const qItem& item) noexcept;
  void reserve(std::size_t n);
  void clear() noexcept;

private:
  using Slot = Named;
  [[nodiscard]] static std::uint64_t hash_of(std::string_view name) noexcept;
  void grow_to(std::size_t capacity);

  std::vector<Slot> m_slots;  // a power of two long, at most half full
  std::size_t m_count = 0;
};

}  // namespace kernel
