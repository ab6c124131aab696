#pragma once
// The job that waits for a print file written by another party (the print
// engine, the spooler) and moves it where the user wants it: polled by the
// animator thread, it waits until the file exists and nobody holds it open,
// copies it to the destination and deletes it. The file is kept when the
// copy fails, so the printout is not lost.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "assistance/animation_jobs.h"

class Printout_monitor_job final : public Animation_job {
public:
  enum Result : int { copied = 0, open_failed = 1, create_failed = 2, timed_out = 3 };
  enum Stage : std::uint8_t { waiting = 0, copying = 1, done = 2 };
  static constexpr std::uint32_t poll_interval_ms = 500;

  Printout_monitor_job(std::string watched_path, std::string destination_path, std::uint32_t timeout_ms);

  // One poll at most every 500 ms (ticks from `tick`, the system tick counter by default).
  void request_update() override;
  void step(float) override {}

  [[nodiscard]] int result() const noexcept { return m_result.load(std::memory_order_acquire); }
  [[nodiscard]] Stage stage() const noexcept { return m_stage.load(std::memory_order_acquire); }
  [[nodiscard]] bool seen() const noexcept { return m_seen; }
  // The tick source; tests give their own clock.
  std::function<std::uint32_t()> tick;
  // Told in the animator thread when the copy starts (copying) and when the
  // job ends (done, with the result); set before the job is posted.
  std::function<void(Stage stage, int result)> on_stage;

private:
  void finish(int result);
  void tell(Stage stage, int result) const {
    if (on_stage) on_stage(stage, result);
  }
  std::string m_watched, m_destination;
  std::uint32_t m_timeout_ms;
  std::atomic<Stage> m_stage{waiting};
  std::atomic<int> m_result{copied};
  bool m_seen = false;
  std::uint32_t m_start_tick = 0, m_last_poll_tick = 0;
  bool m_started = false;
};
