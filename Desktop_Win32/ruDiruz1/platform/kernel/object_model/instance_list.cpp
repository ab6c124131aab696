/*
 * Keeps item pointers in order while letting a removed item leave a null hole, so the others keep
 * their places. A place is an index into m_places, and a position counts only live items. m_tree
 * is a Fenwick tree of live counts that translates between the two; it is built at the first
 * removal, and while it is empty there are no holes and place equals position.
 */
#include "platform/kernel/object_model/instance_list.h"

#include <bit>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {

namespace {
// The lowest set bit, 12 giving 4; in the tree it is the number of places a node covers.
constexpr std::size_t low_bit(std::size_t i) noexcept { return i & (~i + 1); }
// Holes are squeezed out only when they far outnumber the live items: until
// then every removed item can take its old place back.
constexpr std::size_t compact_above = 65536;
}  // namespace

void Instance_list::set_place(qItem& item, std::size_t place) noexcept {
  item.m_instance_place = static_cast<std::uint32_t>(place);
}
std::size_t Instance_list::place_of(const qItem& item) noexcept { return item.m_instance_place; }

std::size_t Instance_list::live_before(std::size_t place) const noexcept {
  if (m_tree.empty()) return place;
  std::size_t sum = 0;
  // For place 6 this adds node 6 (places 5 and 6, 1-based) and node 4 (places 1 to 4).
  for (std::size_t i = place; i > 0; i -= low_bit(i)) sum += m_tree[i - 1];
  return sum;
}

void Instance_list::add(std::size_t place, std::int32_t delta) noexcept {
  for (std::size_t i = place + 1; i <= m_tree.size(); i += low_bit(i))
    m_tree[i - 1] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_tree[i - 1]) + delta);
}

void Instance_list::build_tree() {
  const std::size_t n = m_places.size();
  m_tree.assign(n, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    m_tree[i - 1] += m_places[i - 1] ? 1u : 0u;
    // A node's sum is complete when reached, so passing it to its parent builds the tree in one
    // linear pass.
    const std::size_t parent = i + low_bit(i);
    if (parent <= n) m_tree[parent - 1] += m_tree[i - 1];
  }
}

void Instance_list::compact() {
  std::size_t out = 0;
  for (qItem* item : m_places)
    if (item) {
      set_place(*item, out);
      m_places[out++] = item;
    }
  m_places.resize(out);
  m_tree.clear();
}

qItem* Instance_list::at(std::size_t position) const noexcept {
  if (position >= m_live) return nullptr;
  if (m_tree.empty()) return m_places[position];
  // The first place before which position + 1 items live.
  std::size_t place = 0;
  std::size_t rest = position + 1;
  // Steps over a block only while it holds fewer than `rest` live items, so the search ends on a
  // live item, not on a hole before it.
  for (std::size_t step = std::bit_floor(m_tree.size()); step > 0; step >>= 1) {
    if (place + step <= m_tree.size() && m_tree[place + step - 1] < rest) {
      place += step;
      rest -= m_tree[place - 1];
    }
  }
  return m_places[place];
}

std::int64_t Instance_list::position(const qItem& item) const noexcept {
  const std::size_t place = place_of(item);
  // A removed item still remembers its old place, so the pointer there must be checked too.
  if (place >= m_places.size() || m_places[place] != &item) return -1;
  return static_cast<std::int64_t>(live_before(place));
}

void Instance_list::push_back(qItem& item) {
  const std::size_t place = m_places.size();
  m_places.push_back(&item);
  set_place(item, place);
  ++m_live;
  if (!m_tree.empty()) {
    // The new node covers the places (i - low_bit(i), i], 1-based.
    const std::size_t i = place + 1;
    m_tree.push_back(static_cast<std::uint32_t>(1 + live_before(i - 1) - live_before(i - low_bit(i))));
  }
}

bool Instance_list::remove(qItem& item) {
  const std::size_t place = place_of(item);
  if (place >= m_places.size() || m_places[place] != &item) return false;
  // Must come before the place is cleared, or the item would be subtracted twice.
  if (m_tree.empty()) build_tree();
  m_places[place] = nullptr;
  add(place, -1);
  --m_live;
  const std::size_t holes = m_places.size() - m_live;
  // With 70000 holes, 10000 live items lead to compaction but 20000 do not.
  if (holes > compact_above && holes > 4 * m_live) compact();
  return true;
}

void Instance_list::insert(qItem& item, std::size_t position) {
  if (position >= m_live) {
    // Last: its old place when that is a hole after every live item.
    const std::size_t place = place_of(item);
    if (place < m_places.size() && !m_places[place] && live_before(place) == m_live) {
      m_places[place] = &item;
      add(place, 1);
      ++m_live;
      return;
    }
    push_back(item);
    return;
  }
  const std::size_t place = place_of(item);
  // The old place fits if exactly `position` items live before it; nothing then has to shift.
  if (place < m_places.size() && !m_places[place] && live_before(place) == position) {
    m_places[place] = &item;
    add(place, 1);
    ++m_live;
    return;
  }
  // Without holes, position is again a plain index for the insertion, and the places from there on
  // are renumbered.
  compact();
  m_places.insert(m_places.begin() + static_cast<std::ptrdiff_t>(position), &item);
  for (std::size_t i = position; i < m_places.size(); ++i) set_place(*m_places[i], i);
  ++m_live;
}

}  // namespace kernel
