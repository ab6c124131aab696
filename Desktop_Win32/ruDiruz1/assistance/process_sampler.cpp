/*
 * Records which section each metered thread is in, scan by scan, in a ring of 40 entries and turns
 * the ring into shares; a second class keeps one status message with a lifetime set by its kind.
 * Each class guards its state with its own mutex.
 */
#include "assistance/process_sampler.h"

#include <cstdio>

void Process_sampler::scan() {
  std::lock_guard guard(m_lock);
  const unsigned at = m_scans % window_scans;
  for (int t = 0; t < meter_threads && t < static_cast<int>(Viz_thread_heap::max_slots); ++t) {
    const int section = Process_point::in_section[t].load(std::memory_order_relaxed);
    // A section outside the table is recorded as 0 and so counts towards section 0.
    m_seen[t][at] = static_cast<std::uint8_t>(section >= 0 && section < sections ? section : 0);
  }
  ++m_scans;
}

int Process_sampler::share(int section, int thread) const {
  if (section < 0 || section >= sections || thread < 0 || thread >= meter_threads) return 0;
  std::lock_guard guard(m_lock);
  const unsigned n = m_scans < window_scans ? m_scans : window_scans;
  if (n == 0) return 0;
  unsigned hits = 0;
  for (unsigned i = 0; i < n; ++i) hits += m_seen[thread][i] == section;
  // 10 hits in 40 scans give 10 * 1000 / 40 = 250.
  return static_cast<int>(hits * 1000 / n);
}

unsigned Process_sampler::scans() const {
  std::lock_guard guard(m_lock);
  return m_scans;
}

std::uint32_t Process_message_line::shown_for(int kind) noexcept {
  switch (kind) {
    case 10: return 0xFFFFFFF;
    case 20: return 20000;
    default: return 5000;
  }
}

void Process_message_line::post(Process_monitor_message message) {
  std::lock_guard guard(m_lock);
  m_pending = std::move(message);
}

std::string Process_message_line::text(std::uint32_t tick) {
  std::lock_guard guard(m_lock);
  if (m_pending) {
    m_shown = std::move(m_pending);
    m_pending.reset();
    // The lifetime starts when the message is first fetched, not when it is posted; a second post
    // before that replaces the first.
    m_stamp = tick;
  } else if (m_shown && tick - m_stamp >= shown_for(m_shown->kind)) {
    m_shown.reset();
  }
  if (!m_shown) return {};
  std::string line = m_shown->source == 10 ? "R:" : "";
  line += m_shown->text;
  // A value of 122 appends ":7a"; the default of -1 appends nothing.
  if (m_shown->value >= 0 && m_shown->value <= 122) {
    char hex[16];
    std::snprintf(hex, sizeof hex, ":%x", static_cast<unsigned>(m_shown->value));
    line += hex;
  }
  return line;
}

std::optional<int> Process_message_line::shown_kind() const {
  std::lock_guard guard(m_lock);
  return m_shown ? std::optional<int>(m_shown->kind) : std::nullopt;
}
