// The items of one store layer by number, holding one reference to each item.
// Numbers are given in turn, so they are mostly dense: those below a bound sit
// in an array at their number (no hashing, and neighbours stay neighbours in
// memory); the bound doubles while at least half of the numbers below it would
// be used. Numbers beyond it go to an open-addressing table with Fibonacci
// hashing, so that scattered numbers (a hand-made file) cost no more than dense
// ones. Finding, adding and removing cost O(1). Numbers are never 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/q_refs.h"

namespace kernel {

class qItem;

class Item_table {
public:
  Item_table() = default;
  Item_table(const Item_table&) = delete;
  Item_table& operator=(const Item_table&) = delete;
  Item_table(Item_table&&) noexcept;
  Item_table& operator=(Item_table&&) noexcept;
  ~Item_table();

  [[nodiscard]] std::size_t size() const noexcept { return m_count; }
  [[nodiscard]] qItem* find(std::uint32_t number) const noexcept;
  [[nodiscard]] bool contains(std::uint32_t number) const noexcept { return find(number) != nullptr; }
  // False (and nothing changes) when the number is 0 or taken. A new item that
  // no other thread can see yet (`fresh`) gets its first reference without a
  // locked operation.
  bool insert(std::uint32_t number, qItem* item, bool fresh = false);
  // The table's reference to the item, null when the number is not in it.
  q_ptr<qItem> remove(std::uint32_t number);
  // Room for `n` items numbered from 1 up.
  void reserve(std::size_t n);
  // Empties the table, releasing its references in the order of the numbers:
  // that frees the items about in the order they were made, which is kinder to
  // the heap than the table's own order.
  void clear();

  // Calls f(number, item) for every item, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    for (std::size_t n = 1; n < m_dense.size(); ++n)
      if (m_dense[n]) f(static_cast<std::uint32_t>(n), *m_dense[n]);
    for (const Slot& s : m_slots)
      if (s.number) f(s.number, *s.item);
  }

private:
  struct Slot {
    std::uint32_t number = 0;
    qItem* item = nullptr;
  };
  [[nodiscard]] std::size_t home(std::uint32_t number) const noexcept {
    return static_cast<std::size_t>((std::uint64_t{number} * 0x9E3779B97F4A7C15ull) >> m_shift);
  }
  void grow_dense(std::size_t size);
  void grow_slots(std::size_t capacity);
  bool insert_slot(std::uint32_t number, qItem* item);
  qItem* remove_slot(std::uint32_t number);

  // Each item in the table holds one reference for it.
  std::vector<qItem*> m_dense;  // by number; [0] unused
  std::vector<Slot> m_slots;    // a power of two long, at most half full; numbers >= m_dense.size()
  std::size_t m_in_slots = 0;
  std::size_t m_count = 0;
  unsigned m_shift = 64;
};

}  // namespace kernel
