/*
 * Turns pointer moves and timer ticks into signed scroll amounts: each move restarts the dwell,
 * and ticks yield steps only after it has passed.
 */
#include "platform/vudure/edge_scroll.h"

void Edge_scroll_timeline::on_move(std::uint32_t now, int zone) noexcept {
  m_zone = zone >= 5 && zone <= 8 ? zone : 0;
  m_since = now;
  m_stepping = false;
}

std::int32_t Edge_scroll_timeline::on_tick(std::uint32_t now) noexcept {
  if (m_zone == 0) return 0;
  const std::int32_t sign = m_zone == 5 || m_zone == 7 ? -1 : 1;
  if (!m_stepping) {
    // unsigned differences: the tick count may wrap
    if (now - m_since < dwell_ms) return 0;
    m_stepping = true;
    m_last_step = now;
    return sign * first_step;
  }
  const std::uint32_t elapsed = now - m_last_step;
  if (elapsed <= min_step_ms) return 0;
  m_last_step = now;
  // At speed 4000, a tick 50 ms after the last step gives 200 units.
  return sign * static_cast<std::int32_t>(static_cast<std::int64_t>(elapsed) * speed / 1000);
}
