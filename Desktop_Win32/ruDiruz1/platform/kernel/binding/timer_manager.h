// The timer manager run at idle: timed callbacks, and the queued sensor groups
// processed on request.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class Viz_sensor_controller;

class CTimerManager {
public:
  using Callback = std::function<void()>;

  explicit CTimerManager(Viz_sensor_controller& controller) : m_controller(&controller) {}

  // A timer due `period_ms` after `now` and again every period; answers its id.
  std::int32_t add_timer(std::uint32_t period_ms, std::uint32_t now, Callback callback);
  bool remove_timer(std::int32_t id);

  // Runs the timers due at `now`; answers whether one is due again already
  // (its period passed while the callbacks ran): false when the manager has no
  // work before next_due.
  bool OnIdle(std::uint32_t now);
  // Milliseconds from `now` to the next timer's due time (0: due now); -1 when
  // there are no timers.
  [[nodiscard]] std::int64_t next_due(std::uint32_t now);
  // Delivers the pending sensor changes of the clients of one group now.
  std::size_t ProcessQueuerdGroup(const void* group);

private:
  struct Timer {
    std::int32_t id;
    std::uint32_t period;
    std::uint32_t due;
    Callback callback;
  };
  Viz_sensor_controller* m_controller;
  std::mutex m_mutex;
  std::vector<Timer> m_timers;
  std::int32_t m_next_id = 1;
};

// Set by the program when it runs a timer manager.
extern CTimerManager* g_pTimerManager;
