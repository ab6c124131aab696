// The items of one store layer by number: an open-addressing table that holds
// one reference to each item. Numbers are never 0. Finding, adding and
// removing cost O(1); growth doubles, and reserve() sizes it once for a file.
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
  // False (and nothing changes) when the number is 0 or taken.
  bool insert(std::uint32_t number, qItem* item);
  // The table's reference to the item, null when the number is not in it.
  q_ptr<qItem> remove(std::uint32_t number);
  void reserve(std::size_t n);

  // Calls f(number, item) for every item, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    for (const Slot& s : m_slots)
      if (s.number) f(s.number, *s.item.get());
  }

private:
  struct Slot {
    std::uint32_t number = 0;
    q_ptr<qItem> item;
  };
  [[nodiscard]] std::size_t home(std::uint32_t number) const noexcept {
    return static_cast<std::size_t>((std::uint64_t{number} * 0x9E3779B97F4A7C15ull) >> m_shift);
  }
  void grow_to(std::size_t capacity);

  std::vector<Slot> m_slots;  // a power of two long, at most 7/8 full
  std::size_t m_count = 0;
  unsigned m_shift = 64;
};

}  // namespace kernel
