#pragma once
// What the process monitor reports: the share of recent scans each thread
// spent in each process-point section, and its message line.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/viz_os/process_point.h"

class Process_sampler {
public:
  static constexpr int sections = Process_point::row_length;
  static constexpr int meter_threads = 12;
  static constexpr int window_scans = 40;  // one second at 25 ms

  // Reads every monitored thread's current section once.
  void scan();
  // Share in 1/1000 of the last scans that `thread` spent in `section`
  // (0 outside the tables or before the first scan).
  [[nodiscard]] int share(int section, int thread) const;
  [[nodiscard]] unsigned scans() const;

private:
  mutable std::mutex m_lock;
  std::array<std::array<std::uint8_t, window_scans>, meter_threads> m_seen{};
  unsigned m_scans = 0;
};

// A status message of the monitor: its kind decides colours and how long it stays.
struct Process_monitor_message {
  int kind = 0;
  int source = 0;
  int value = -1;
  std::string text;
};

class Process_message_line {
public:
  // How long a message of the kind stays, in milliseconds.
  static std::uint32_t shown_for(int kind) noexcept;
  void post(Process_monitor_message message);
  // The text shown at `tick` (ms): the newest message while it lasts, else "".
  std::string text(std::uint32_t tick);
  [[nodiscard]] std::optional<int> shown_kind() const;

private:
  mutable std::mutex m_lock;
  std::optional<Process_monitor_message> m_pending, m_shown;
  std::uint32_t m_stamp = 0;
};
