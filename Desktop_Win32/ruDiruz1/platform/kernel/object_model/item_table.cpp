#include "platform/kernel/object_model/item_table.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {

Item_table::Item_table(Item_table&& other) noexcept
    : m_dense(std::exchange(other.m_dense, {})),
      m_slots(std::exchange(other.m_slots, {})),
      m_in_slots(std::exchange(other.m_in_slots, 0)),
      m_count(std::exchange(other.m_count, 0)),
      m_shift(std::exchange(other.m_shift, 64)) {}

Item_table& Item_table::operator=(Item_table&& other) noexcept {
  if (this != &other) {
    clear();
    m_dense = std::exchange(other.m_dense, {});
    m_slots = std::exchange(other.m_slots, {});
    m_in_slots = std::exchange(other.m_in_slots, 0);
    m_count = std::exchange(other.m_count, 0);
    m_shift = std::exchange(other.m_shift, 64);
  }
  return *this;
}

Item_table::~Item_table() { clear(); }

qItem* Item_table::find(std::uint32_t number) const noexcept {
  if (number < m_dense.size()) return m_dense[number];
  if (m_slots.empty()) return nullptr;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = home(number);; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (s.number == number) return s.item;
    if (s.number == 0) return nullptr;
  }
}

void Item_table::reserve(std::size_t n) { m_dense.reserve(std::max(m_dense.size(), n + 1)); }

void Item_table::grow_dense(std::size_t size) {
  m_dense.resize(size, nullptr);
  if (m_in_slots == 0) return;
  // Numbers now below the bound move over from the table.
  std::vector<Slot> old = std::exchange(m_slots, {});
  const std::size_t capacity = old.size();
  m_in_slots = 0;
  m_shift = 64;
  for (const Slot& s : old) {
    if (!s.number) continue;
    if (s.number < m_dense.size()) {
      m_dense[s.number] = s.item;
    } else {
      if (m_slots.empty()) grow_slots(capacity);
      insert_slot(s.number, s.item);
    }
  }
}

void Item_table::grow_slots(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
  m_shift = static_cast<unsigned>(64 - std::countr_zero(capacity));
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (!s.number) continue;
    std::size_t i = home(s.number);
    while (m_slots[i].number) i = (i + 1) & mask;
    m_slots[i] = s;
  }
}

bool Item_table::insert_slot(std::uint32_t number, qItem* item) {
  if ((m_in_slots + 1) * 2 > m_slots.size()) grow_slots(m_slots.empty() ? 16 : m_slots.size() * 2);
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(number);
  for (; m_slots[i].number; i = (i + 1) & mask)
    if (m_slots[i].number == number) return false;
  m_slots[i] = Slot{number, item};
  ++m_in_slots;
  return true;
}

bool Item_table::insert(std::uint32_t number, qItem* item, bool fresh) {
  if (number == 0 || !item) return false;
  if (number >= m_dense.size() && number < 2 * (m_count + 1) + 64)
    grow_dense(std::max<std::size_t>(std::size_t{number} + 1, 2 * m_dense.size()));
  if (number < m_dense.size()) {
    if (m_dense[number]) return false;
    m_dense[number] = item;
  } else if (!insert_slot(number, item)) {
    return false;
  }
  if (fresh)
    item->reference_count.store(1, std::memory_order_relaxed);
  else
    add_reference(item);
  ++m_count;
  return true;
}

qItem* Item_table::remove_slot(std::uint32_t number) {
  if (m_slots.empty()) return nullptr;
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(number);
  for (; m_slots[i].number != number; i = (i + 1) & mask)
    if (!m_slots[i].number) return nullptr;
  qItem* out = m_slots[i].item;
  m_slots[i] = Slot{};
  --m_in_slots;
  // Backward shift: an entry after the hole moves into it unless its home lies
  // cyclically in (hole, entry].
  for (std::size_t j = (i + 1) & mask; m_slots[j].number; j = (j + 1) & mask) {
    const std::size_t h = home(m_slots[j].number);
    const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (stays) continue;
    m_slots[i] = m_slots[j];
    m_slots[j] = Slot{};
    i = j;
  }
  return out;
}

q_ptr<qItem> Item_table::remove(std::uint32_t number) {
  qItem* out = nullptr;
  if (number < m_dense.size())
    out = std::exchange(m_dense[number], nullptr);
  else
    out = remove_slot(number);
  if (!out) return {};
  --m_count;
  q_ptr<qItem> held(out);
  release_reference(out);  // the table's
  return held;
}

void Item_table::clear() {
  std::vector<qItem*> dense = std::exchange(m_dense, {});
  std::vector<Slot> slots = std::exchange(m_slots, {});
  m_in_slots = 0;
  m_count = 0;
  m_shift = 64;
  for (qItem* item : dense)
    if (item) release_reference(item);
  std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.number < b.number; });
  for (const Slot& s : slots)
    if (s.number) release_reference(s.item);
}

}  // namespace kernel
