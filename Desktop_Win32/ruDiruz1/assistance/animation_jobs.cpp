#include "assistance/animation_jobs.h"

void Main_thread_updates::post(Animation_job_ref job, Update update) {
  std::function<void()> waker;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_updates.emplace_back(std::move(job), std::move(update));
    waker = m_waker;
  }
  if (waker) waker();
}

std::size_t Main_thread_updates::run_pending() {
  std::deque<std::pair<Animation_job_ref, Update>> taken;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_updates);
  }
  std::size_t ran = 0;
  for (auto& [job, update] : taken) {
    if (job->is_closed()) continue;  // its count no longer matters
    update(*job);
    job->add_pending_updates(-1);
    ++ran;
  }
  return ran;
}

void Main_thread_updates::set_waker(std::function<void()> waker) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_waker = std::move(waker);
}

std::size_t Main_thread_updates::waiting() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_updates.size();
}

Main_thread_updates& main_thread_updates() {
  static Main_thread_updates updates;
  return updates;
}

namespace {

physics::Mover_settings without_walls(physics::Mover_settings s) {
  s.bounce_low = s.bounce_high = false;
  return s;
}

}  // namespace

User_assistance_actor_job::User_assistance_actor_job(void* actor, Callback callback, physics::Mover_settings settings)
    : Animation_job(true), m_actor(actor), m_callback(callback), m_mover(without_walls(settings)) {}

void User_assistance_actor_job::request_update() {
  add_pending_updates(1);
  main_thread_updates().post(shared_from_this(), [actor = m_actor, callback = m_callback](Animation_job& job) {
    if (callback) callback(actor, static_cast<User_assistance_actor_job&>(job));
  });
}

int Hilight_scroll_job::state() const {
  const bool moving = !mover().is_asleep();
  if (fade_in) return moving ? 1 : 2;
  return moving ? 3 : 4;
}
