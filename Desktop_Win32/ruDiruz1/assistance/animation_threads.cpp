#include "assistance/animation_threads.h"

#include <chrono>

void Animation_threads::post_job(Animation_job_ref job) {
  if (!job) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_running) {
    m_stop = false;
    m_running = true;
    m_animator = std::thread([this] { animator_loop(); });
    m_physics = std::thread([this] { physics_loop(); });
  }
  m_for_animator.push_back(std::move(job));
  lock.unlock();
  m_animator_wake.notify_one();
}

bool Animation_threads::running() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_running;
}

void Animation_threads::stop() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running) return;
    m_stop = true;
  }
  m_animator_wake.notify_all();
  m_physics_wake.notify_all();
  if (m_animator.joinable()) m_animator.join();
  if (m_physics.joinable()) m_physics.join();
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_for_animator.clear();
  m_for_physics.clear();
  m_running = false;
}

void Animation_threads::animator_loop() {
  std::vector<Animation_job_ref> jobs;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    const auto ready = [&] { return m_stop || !m_for_animator.empty(); };
    if (jobs.empty())
      m_animator_wake.wait(lock, ready);
    else
      m_animator_wake.wait_for(lock, std::chrono::milliseconds(update_interval_ms), ready);
    if (m_stop) break;
    bool physics = false;
    for (Animation_job_ref& job : m_for_animator) {
      if (job->physics()) {
        m_for_physics.push_back(job);
        physics = true;
      }
      jobs.push_back(std::move(job));
    }
    m_for_animator.clear();
    lock.unlock();
    if (physics) m_physics_wake.notify_one();
    for (auto it = jobs.begin(); it != jobs.end();) {
      Animation_job& job = **it;
      if (job.is_closed()) {
        if (!job.closed_handled) {
          job.closed_handled = true;
          job.job_closed();
        }
        it = jobs.erase(it);
        continue;
      }
      if (job.pending_updates() < max_pending_updates && job.is_animation_reasonable()) job.request_update();
      ++it;
    }
    lock.lock();
  }
}

void Animation_threads::physics_loop() {
  using clock = std::chrono::steady_clock;
  std::vector<Animation_job_ref> jobs;
  // the first cycle does not wait
  clock::time_point previous = clock::now() - std::chrono::milliseconds(physics_cycle_ms);
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    if (jobs.empty() && m_for_physics.empty()) {
      m_physics_wake.wait(lock, [&] { return m_stop || !m_for_physics.empty(); });
      previous = clock::now() - std::chrono::milliseconds(physics_cycle_ms);
      if (m_stop) break;
    }
    for (Animation_job_ref& job : m_for_physics) jobs.push_back(std::move(job));
    m_for_physics.clear();
    lock.unlock();
    const clock::time_point now = clock::now();
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - previous);
    for (auto it = jobs.begin(); it != jobs.end();) {
      if ((*it)->is_closed()) {
        it = jobs.erase(it);
        continue;
      }
      (*it)->step(static_cast<float>(physics_cycle_ms));  // animation time advances by a fixed step
      ++it;
    }
    previous = now;
    lock.lock();
    // the sleep counts from the previous cycle's start
    if (gap.count() < physics_cycle_ms)
      m_physics_wake.wait_for(lock, std::chrono::milliseconds(physics_cycle_ms - gap.count()), [&] { return m_stop; });
  }
}

Animation_threads& animation_threads() {
  (void)main_thread_updates();  // made first, it outlives the threads that post to it
  static Animation_threads threads;
  return threads;
}
