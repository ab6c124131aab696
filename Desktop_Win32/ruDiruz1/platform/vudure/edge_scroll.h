// The timing of a drag's edge scroll while the pointer rests at a window's
// edge: the drag loop ticks it from a timer and tells it each move. After a
// dwell of half a second in a zone it asks for a first small step, then for
// steps of the time since the previous one at a constant speed; a move
// restarts the dwell, leaving the zones stops it.
#pragma once

#include <cstdint>

class Edge_scroll_timeline {
public:
  static constexpr std::uint32_t dwell_ms = 500;
  static constexpr std::uint32_t tick_ms = 50;  // the drag loop's timer
  static constexpr std::int32_t speed = 4000;   // units per second
  static constexpr std::int32_t first_step = 50;
  static constexpr std::uint32_t min_step_ms = 40;

  // The pointer moved; `zone` 0 none, 5 and 7 scroll back, 6 and 8 on.
  void on_move(std::uint32_t now, int zone) noexcept;
  // A tick of the timer: the signed amount to scroll now, 0 for none.
  [[nodiscard]] std::int32_t on_tick(std::uint32_t now) noexcept;
  // Whether the loop's timer has to run.
  [[nodiscard]] bool active() const noexcept { return m_zone != 0; }
  [[nodiscard]] int zone() const noexcept { return m_zone; }

private:
  int m_zone = 0;
  std::uint32_t m_since = 0;      // the last move
  std::uint32_t m_last_step = 0;  // the last step's time
  bool m_stepping = false;
};
