#include "platform/kernel/object_model/item_table.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {

Item_table::Item_table(Item_table&&) noexcept = default;
Item_table& Item_table::operator=(Item_table&&) noexcept = default;
Item_table::~Item_table() = default;

qItem* Item_table::find(std::uint32_t number) const noexcept {
  if (m_slots.empty() || number == 0) return nullptr;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = home(number);; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (s.number == number) return s.item.get();
    if (s.number == 0) return nullptr;
  }
}

void Item_table::reserve(std::size_t n) {
  // At most 7/8 full.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, n + n / 7 + 1));
  if (wanted > m_slots.size()) grow_to(wanted);
}

void Item_table::grow_to(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
  m_shift = static_cast<unsigned>(64 - std::countr_zero(capacity));
  const std::size_t mask = capacity - 1;
  for (Slot& s : old) {
    if (!s.number) continue;
    std::size_t i = home(s.number);
    while (m_slots[i].number) i = (i + 1) & mask;
    m_slots[i] = std::move(s);
  }
}

bool Item_table::insert(std::uint32_t number, qItem* item) {
  if (number == 0 || !item) return false;
  if ((m_count + 1) * 8 > m_slots.size() * 7) grow_to(m_slots.empty() ? 16 : m_slots.size() * 2);
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(number);
  for (; m_slots[i].number; i = (i + 1) & mask)
    if (m_slots[i].number == number) return false;
  m_slots[i].number = number;
  m_slots[i].item = item;
  ++m_count;
  return true;
}

q_ptr<qItem> Item_table::remove(std::uint32_t number) {
  if (m_slots.empty() || number == 0) return {};
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(number);
  for (; m_slots[i].number != number; i = (i + 1) & mask)
    if (!m_slots[i].number) return {};
  q_ptr<qItem> out = std::move(m_slots[i].item);
  m_slots[i].number = 0;
  --m_count;
  // Backward shift: an entry after the hole moves into it unless its home lies
  // cyclically in (hole, entry].
  for (std::size_t j = (i + 1) & mask; m_slots[j].number; j = (j + 1) & mask) {
    const std::size_t h = home(m_slots[j].number);
    const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (stays) continue;
    m_slots[i] = std::move(m_slots[j]);
    m_slots[j].number = 0;
    i = j;
  }
  return out;
}

}  // namespace kernel
