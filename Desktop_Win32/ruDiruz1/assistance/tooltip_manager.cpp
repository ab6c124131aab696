#include "assistance/tooltip_manager.h"

#include <algorithm>
#include <utility>

#include "assistance/asr_message.h"

Tooltip_manager::Tooltip_manager() : m_clock(asr_tick_count) {}

void Tooltip_manager::set_opener(Opener opener) {
  std::lock_guard lock(m_mutex);
  m_opener = std::move(opener);
}

void Tooltip_manager::set_clock(Clock clock) {
  std::lock_guard lock(m_mutex);
  m_clock = clock ? std::move(clock) : Clock(asr_tick_count);
}

std::uint32_t Tooltip_manager::now() const { return m_clock(); }

Tooltip_manager::Entry* Tooltip_manager::find(std::int32_t id) {
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

const Tooltip_manager::Entry* Tooltip_manager::find(std::int32_t id) const {
  return const_cast<Tooltip_manager*>(this)->find(id);
}

std::uint32_t Tooltip_manager::show_tooltip(std::int32_t id, std::int32_t delay_ms, std::int32_t x, std::int32_t y,
                                            std::string text) {
  std::lock_guard lock(m_mutex);
  Entry* e = find(id);
  if (!e) {
    m_entries.push_back(Entry{id, delay_ms, x, y, std::move(text), 0, nullptr, false});
    e = &m_entries.back();
  }
  e->due_tick = now() + static_cast<std::uint32_t>(delay_ms);
  return e->due_tick;
}

void Tooltip_manager::show_due_tooltips() {
  struct Due {
    std::int32_t id, x, y;
    std::string text;
  };
  std::vector<Due> due;
  Opener opener;
  {
    std::lock_guard lock(m_mutex);
    if (m_entries.empty()) return;
    const std::uint32_t t = now();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
      // Ticks wrap: due when the signed distance has passed.
      if (it->shown || static_cast<std::int32_t>(t - it->due_tick) < 0) continue;
      it->shown = true;
      due.push_back({it->id, it->x, it->y, it->text});
    }
    opener = m_opener;
  }
  for (const Due& d : due) {
    Animation_job_ref job = opener ? opener(d.x, d.y, d.text) : nullptr;
    std::lock_guard lock(m_mutex);
    Entry* e = find(d.id);
    if (!e) {
      // closed while it opened
      if (job) job->close();
      continue;
    }
    if (e->job && e->job != job) e->job->close();
    e->job = std::move(job);
  }
}

void Tooltip_manager::close_tooltip(std::int32_t id) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_entries.end(); it != m_entries.begin();) {
    --it;
    if (it->id != id) continue;
    if (it->job) it->job->close();
    m_entries.erase(it);
    return;
  }
}

void Tooltip_manager::close_all_tooltips() {
  std::lock_guard lock(m_mutex);
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    if (it->job) it->job->close();
  m_entries.clear();
}

std::int64_t Tooltip_manager::next_due() const {
  std::lock_guard lock(m_mutex);
  const std::uint32_t t = now();
  std::int64_t next = -1;
  for (const Entry& e : m_entries) {
    if (e.shown) continue;
    const std::int64_t wait = std::max<std::int32_t>(0, static_cast<std::int32_t>(e.due_tick - t));
    if (next < 0 || wait < next) next = wait;
  }
  return next;
}

std::size_t Tooltip_manager::count() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

bool Tooltip_manager::is_shown(std::int32_t id) const {
  std::lock_guard lock(m_mutex);
  const Entry* e = find(id);
  return e && e->shown;
}

Tooltip_manager& tooltip_manager() {
  static Tooltip_manager manager;
  return manager;
}
