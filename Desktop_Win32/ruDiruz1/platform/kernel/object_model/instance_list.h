// The live instances of one type in creation order. A deleted item leaves a
// hole where it stood, so that deleting and putting it back (undo) cost
// O(log n) and reads stay exact: while there are holes, a Fenwick tree over
// the places counts the live ones, which gives an item's position and the item
// at a position. Reads do not change the list, so readers may share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kernel {

class qItem;

class Instance_list {
public:
  [[nodiscard]] std::size_t size() const noexcept { return m_live; }
  // The item at a position counted among the live ones; null past the end.
  [[nodiscard]] qItem* at(std::size_t position) const noexcept;
  // The item's position, -1 when it is not in the list.
  [[nodiscard]] std::int64_t position(const qItem& item) const noexcept;

  void reserve(std::size_t n) { m_places.reserve(n); }
  void push_back(qItem& item);
  // False when the item is not in the list.
  bool remove(qItem& item);
  // Puts an item back at a position (past the end: last). An item put back
  // where it was removed from takes its old place again.
  void insert(qItem& item, std::size_t position);

  // Calls f(item) for the live items in order.
  template <class F>
  void for_each(F&& f) const {
    for (qItem* item : m_places)
      if (item) f(*item);
  }

private:
  [[nodiscard]] std::size_t live_before(std::size_t place) const noexcept;
  void add(std::size_t place, std::int32_t delta) noexcept;
  void build_tree();
  void compact();
  static void set_place(qItem& item, std::size_t place) noexcept;
  static std::size_t place_of(const qItem& item) noexcept;

  std::vector<qItem*> m_places;       // null where an item was removed
  std::vector<std::uint32_t> m_tree;  // Fenwick tree over m_places; empty while there were no holes
  std::size_t m_live = 0;
};

}  // namespace kernel
