// The threads of the animations: the animator thread keeps the running
// jobs and asks each for an update about every 30 ms (at most two in
// flight); the physics thread steps the movers of the physics jobs by 20 ms
// every 20 ms. Both start with the first job and end with stop().
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "assistance/animation_jobs.h"

class Animation_threads {
public:
  static constexpr int update_interval_ms = 30;
  static constexpr int physics_cycle_ms = 20;
  static constexpr int max_pending_updates = 2;

  Animation_threads() = default;
  ~Animation_threads() { stop(); }
  Animation_threads(const Animation_threads&) = delete;
  Animation_threads& operator=(const Animation_threads&) = delete;

  // Hands a new job to the animator thread (and, for a physics job, to the
  // physics thread); starts the threads when they do not run.
  void post_job(Animation_job_ref job);
  // Ends both threads and drops their jobs (not closing them).
  void stop();
  [[nodiscard]] bool running() const;

private:
  void animator_loop();
  void physics_loop();
  mutable std::mutex m_mutex;
  std::condition_variable m_animator_wake, m_physics_wake;
  std::deque<Animation_job_ref> m_for_animator, m_for_physics;
  bool m_stop = false;
  bool m_running = false;
  std::thread m_animator, m_physics;
};

// The program's animation threads.
[[nodiscard]] Animation_threads& animation_threads();
