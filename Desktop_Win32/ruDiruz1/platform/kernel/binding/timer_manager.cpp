/*
 * Keeps a list of periodic timers under a mutex and runs the due ones from the idle call, outside
 * the lock.
 */
#include "platform/kernel/binding/timer_manager.h"

#include <algorithm>

#include "platform/kernel/binding/sensors.h"

CTimerManager* g_pTimerManager = nullptr;

std::int32_t CTimerManager::add_timer(std::uint32_t period_ms, std::uint32_t now, Callback callback) {
  std::lock_guard lock(m_mutex);
  const std::int32_t id = m_next_id++;
  // A period of 0 is due at once and then repeats every millisecond.
  m_timers.push_back(Timer{id, period_ms == 0 ? 1 : period_ms, now + period_ms, std::move(callback)});
  return id;
}

bool CTimerManager::remove_timer(std::int32_t id) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

bool CTimerManager::OnIdle(std::uint32_t now) {
  // The callbacks are copied here and called after the lock is released, because add_timer and
  // remove_timer take the same non-recursive mutex.
  std::vector<Callback> due;
  {
    std::lock_guard lock(m_mutex);
    for (Timer& t : m_timers) {
      // The tick counter wraps: compare by difference.
      if (static_cast<std::int32_t>(now - t.due) >= 0) {
        due.push_back(t.callback);
        // Counted from now and not from the old due time, so missed periods are dropped: period
        // 100, due at 1000 and seen at 1350, runs once and is next due at 1450.
        t.due = now + t.period;
      }
    }
  }
  // A callback may add or remove timers.
  for (auto& c : due) c();
  return next_due(now) == 0;
}

std::int64_t CTimerManager::next_due(std::uint32_t now) {
  std::lock_guard lock(m_mutex);
  std::int64_t next = -1;
  for (const Timer& t : m_timers) {
    // The tick counter wraps: compare by difference.
    const std::int64_t wait = std::max<std::int32_t>(0, static_cast<std::int32_t>(t.due - now));
    if (next < 0 || wait < next) next = wait;
  }
  return next;
}

std::size_t CTimerManager::ProcessQueuerdGroup(const void* group) { return m_controller->process_group(group); }
