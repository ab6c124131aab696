#include "platform/kernel/object_model/name_table.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "platform/kernel/object_model/q_item.h"

namespace kernel {

namespace {

std::uint64_t process_seed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (std::uint64_t{device()} << 32 | device()) ^ clock;
  }();
  return seed;
}

constexpr std::uint64_t mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::uint64_t Name_table::hash_of(std::string_view name) noexcept {
  std::uint64_t h = process_seed() ^ (name.size() * 0x9E3779B97F4A7C15ull);
  std::size_t i = 0;
  auto lower = [](unsigned char c) -> std::uint64_t { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < 8; ++k) w |= lower(static_cast<unsigned char>(name[i + k])) << (8 * k);
    h = mix(h ^ w);
  }
  std::uint64_t w = 0;
  for (std::size_t k = 0; i + k < name.size(); ++k) w |= lower(static_cast<unsigned char>(name[i + k])) << (8 * k);
  h = mix(h ^ w);
  return h | 1;  // 0 marks an empty slot
}

qItem* Name_table::find(std::string_view name) const noexcept {
  if (m_slots.empty() || name.empty()) return nullptr;
  const std::uint64_t h = hash_of(name);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (s.hash == 0) return nullptr;
    if (s.hash == h && names_equal(s.item->GetName(), name)) return s.item;
  }
}

void Name_table::reserve(std::size_t n) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, 2 * n + 1));
  if (wanted > m_slots.size()) grow_to(wanted);
}

void Name_table::grow_to(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (!s.hash) continue;
    std::size_t i = s.hash & mask;
    while (m_slots[i].hash) i = (i + 1) & mask;
    m_slots[i] = s;
  }
}

bool Name_table::insert(qItem& item) {
  const std::string& name = item.GetName();
  if (name.empty()) return false;
  if ((m_count + 1) * 2 > m_slots.size()) grow_to(m_slots.empty() ? 16 : m_slots.size() * 2);
  const std::uint64_t h = hash_of(name);
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = h & mask;
  for (; m_slots[i].hash; i = (i + 1) & mask)
    if (m_slots[i].hash == h && names_equal(m_slots[i].item->GetName(), name)) return false;
  m_slots[i] = Slot{h, &item};
  ++m_count;
  return true;
}

Name_table::Named Name_table::named(qItem& item) noexcept {
  return Named{item.GetName().empty() ? 0 : hash_of(item.GetName()), &item};
}

qItem* Name_table::insert_all(const std::vector<Named>& items) {
  reserve(m_count + items.size());
  const std::size_t mask = m_slots.size() - 1;
  // Inserted in the order of their home slots, so that the table is written
  // from one end to the other: bucketed by the top bits of the home slot in
  // two linear passes (a sort of many names took longer than the inserts).
  int shift = 0;
  while ((mask >> shift) >= 65536) ++shift;
  const std::size_t buckets = (mask >> shift) + 1;
  std::vector<std::uint32_t> starts(buckets + 1, 0);
  std::size_t named = 0;
  for (const Slot& s : items)
    if (s.hash) ++starts[((s.hash & mask) >> shift) + 1], ++named;
  for (std::size_t b = 1; b <= buckets; ++b) starts[b] += starts[b - 1];
  std::vector<Slot> sorted(named);
  for (const Slot& s : items)
    if (s.hash) sorted[starts[(s.hash & mask) >> shift]++] = s;
  for (const Slot& s : sorted) {
    std::size_t i = s.hash & mask;
    for (; m_slots[i].hash; i = (i + 1) & mask)
      if (m_slots[i].hash == s.hash && names_equal(m_slots[i].item->GetName(), s.item->GetName())) return s.item;
    m_slots[i] = s;
    ++m_count;
  }
  return nullptr;
}

bool Name_table::erase(const qItem& item) noexcept {
  if (m_slots.empty() || item.GetName().empty()) return false;
  const std::uint64_t h = hash_of(item.GetName());
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = h & mask;
  for (; m_slots[i].item != &item; i = (i + 1) & mask)
    if (!m_slots[i].hash) return false;
  m_slots[i] = Slot{};
  --m_count;
  // Backward shift: an entry after the hole moves into it unless its home lies
  // cyclically in (hole, entry].
  for (std::size_t j = (i + 1) & mask; m_slots[j].hash; j = (j + 1) & mask) {
    const std::size_t home = m_slots[j].hash & mask;
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    m_slots[i] = m_slots[j];
    m_slots[j] = Slot{};
    i = j;
  }
  return true;
}

void Name_table::clear() noexcept {
  m_slots = {};
  m_count = 0;
}

}  // namespace kernel
