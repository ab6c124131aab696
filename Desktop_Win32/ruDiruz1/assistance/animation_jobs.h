// Animation jobs: a mover stepped by the physics thread, asked for updates
// by the animator thread, whose updates run in the main thread. Jobs are
// shared through counted references; their flags and counts are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "assistance/physics.h"

class Animation_job : public std::enable_shared_from_this<Animation_job> {
public:
  explicit Animation_job(bool physics) noexcept : m_physics(physics) {}
  virtual ~Animation_job() = default;
  Animation_job(const Animation_job&) = delete;
  Animation_job& operator=(const Animation_job&) = delete;

  // Stepped by the physics thread.
  [[nodiscard]] bool physics() const noexcept { return m_physics; }
  // Set when the animation is over or cancelled, from any thread.
  [[nodiscard]] bool is_closed() const noexcept { return m_closed.load(std::memory_order_acquire); }
  void close() noexcept { m_closed.store(true, std::memory_order_release); }
  // Updates asked of the main thread and not carried out yet.
  [[nodiscard]] int pending_updates() const noexcept { return m_pending.load(std::memory_order_acquire); }
  void set_pending_updates(int n) noexcept { m_pending.store(n, std::memory_order_release); }
  void add_pending_updates(int n) noexcept { m_pending.fetch_add(n, std::memory_order_acq_rel); }
  // The animator thread's own mark: job_closed has run.
  bool closed_handled = false;

  [[nodiscard]] virtual bool is_animation_reasonable() { return true; }
  virtual void request_update() = 0;
  virtual void job_closed() {}
  virtual void step(float elapsed_ms) = 0;

private:
  const bool m_physics;
  std::atomic<bool> m_closed{false};
  std::atomic<int> m_pending{0};
};
using Animation_job_ref = std::shared_ptr<Animation_job>;

// The main thread's share of the animations: updates posted from the
// animator thread, carried out when the main thread runs them. The waker
// tells the main thread that some wait (it posts a window message).
class Main_thread_updates {
public:
  using Update = std::function<void(Animation_job&)>;
  void post(Animation_job_ref job, Update update);
  // Runs the updates posted so far: each unless its job was closed
  // meanwhile, then one pending update less. Answers how many ran.
  std::size_t run_pending();
  void set_waker(std::function<void()> waker);
  [[nodiscard]] std::size_t waiting() const;

private:
  mutable std::mutex m_mutex;
  std::deque<std::pair<Animation_job_ref, Update>> m_updates;
  std::function<void()> m_waker;
};
[[nodiscard]] Main_thread_updates& main_thread_updates();

// A mover that drives an actor: each update calls the actor's callback in
// the main thread with the job.
class User_assistance_actor_job : public Animation_job {
public:
  using Callback = void (*)(void* actor, User_assistance_actor_job& job);
  // Both walls off; the mover starts at rest at (0, 0).
  User_assistance_actor_job(void* actor, Callback callback, physics::Mover_settings settings = {});

  int kind = 0;
  // Who the updates go to; set before the job is handed to the animator.
  void set_actor(void* actor, Callback callback) noexcept {
    m_actor = actor;
    m_callback = callback;
  }
  [[nodiscard]] physics::Mover2d& mover() noexcept { return m_mover; }
  [[nodiscard]] const physics::Mover2d& mover() const noexcept { return m_mover; }
  void step(float elapsed_ms) override { m_mover.step(elapsed_ms); }
  void request_update() override;
  // The scroll job's positions (main thread).
  physics::Vector2d current, previous;

private:
  void* m_actor;
  Callback m_callback;
  physics::Mover2d m_mover;
};

// A job that a scroll animator runs for its holder: each update closes it
// when state bit 0 is set (and does nothing more), closes it and goes on when
// bit 1 is; then hands the value to the animator's holder, or without one
// tells the owner that the scroll ended.
class Holder_animation_job final : public User_assistance_actor_job {
public:
  using User_assistance_actor_job::User_assistance_actor_job;
  static constexpr std::uint32_t close_now = 1, close_after_step = 2;
  std::atomic<std::uint32_t> state{0};
  std::optional<std::int32_t> value;
  bool started = false;
  std::uint32_t duration_ms = 0;
};

// The highlight of the scrollbars: fades in on mouse movement, out after a pause.
class Hilight_scroll_job final : public User_assistance_actor_job {
public:
  using User_assistance_actor_job::User_assistance_actor_job;
  // 1 fading in, 2 shown, 3 fading out, 4 hidden.
  [[nodiscard]] int state() const;
  bool fade_in = false;
  std::int32_t point_x = 0, point_y = 0;  // of the last mouse move, screen pixels
  std::uint32_t time = 0;                 // its tick
};
