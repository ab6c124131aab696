/*
 * Gives each sensor of a class one index counted through the parent chain: the parent's sensors
 * come first, then the class's own in order of registration. Lookups by index or id pass to the
 * parent whatever the class does not hold itself.
 */
#include "platform/kernel/binding/sensor_class.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<std::int32_t> g_next_class_number{1};
}

iSensor_class::iSensor_class(std::string name, const iSensor_class* parent, std::uint32_t flags, std::int32_t count,
                             std::int32_t base)
    : m_name(std::move(name)),
      m_parent(parent),
      m_flags(flags),
      m_capacity(std::max<std::int32_t>(count, 0)),
      m_base(std::max<std::int32_t>(base, 0)),
      m_number(g_next_class_number++) {}

std::int32_t iSensor_class::sensor_count() const noexcept {
  return (m_parent ? m_parent->sensor_count() : 0) + static_cast<std::int32_t>(m_entries.size());
}

// The index is fixed here but rests on the parent's count, so a parent must register all its
// sensors before a derived class starts. With 3 inherited sensors and 2 own ones, the next gets
// index 5.
std::int32_t iSensor_class::register_sensor(iSensor_id& id, std::uint32_t flags, Sensor_handler handler) {
  if (static_cast<std::int32_t>(m_entries.size()) >= m_capacity) return -1;
  if (index_of(id.id) >= 0) return -1;
  const std::int32_t index = (m_parent ? m_parent->sensor_count() : 0) + static_cast<std::int32_t>(m_entries.size());
  m_entries.push_back(Sensor_entry{id.id, m_number, flags, handler});
  if (!(m_flags & no_id_map)) m_ids[id.id] = index;
  id.index = index;
  return index;
}

const Sensor_entry* iSensor_class::entry(std::int32_t index) const noexcept {
  if (index < 0) return nullptr;
  const std::int32_t inherited = m_parent ? m_parent->sensor_count() : 0;
  if (index < inherited) return m_parent->entry(index);
  const auto own = static_cast<std::size_t>(index - inherited);
  return own < m_entries.size() ? &m_entries[own] : nullptr;
}

std::int32_t iSensor_class::index_of(std::int32_t id) const noexcept {
  if (auto it = m_ids.find(id); it != m_ids.end()) return it->second;
  // Without map entries, the class's own ids are found only by this scan.
  if (m_flags & no_id_map) {
    for (std::int32_t i = 0; i < sensor_count(); ++i)
      if (const Sensor_entry* e = entry(i); e && e->id == id) return i;
  }
  return m_parent ? m_parent->index_of(id) : -1;
}
