/*
 * Turns wheel messages and scroll requests into forces and targets on a mover, and hands the
 * mover's travel to the owner as scroll amounts. Input methods start jobs through start_job; their
 * updates come back through job_callback to on_actor_job, which picks the step method by the job's
 * kind. The glide, the scrollbar highlight and a job given by the holder can run side by side. The
 * wheel direction and the time of the last reversal are shared between animators, so a reversal
 * seen by one also pauses the wheel in the others.
 */
#include "assistance/scroll_animator.h"

#include <atomic>
#include <chrono>

#include "assistance/animation_threads.h"

namespace {

// Shared by every animator of the process.
std::atomic<int> g_wheel_direction{0};
std::atomic<std::uint32_t> g_last_reversal_tick{0};

constexpr int scroll_kind = 1, holder_kind = 2, highlight_kind = 3;

physics::Mover_settings scroll_settings() {
  physics::Mover_settings s;
  s.friction = 0.1f;
  s.spring_constant = 20.0f;
  return s;
}

physics::Mover_settings highlight_settings() {
  physics::Mover_settings s;
  s.mass = 1.0f;
  s.friction = 0.0f;
  s.area_width = 10000.0f;
  s.area_height = 0.0f;
  s.spring_constant = 1.0f;
  s.rest_threshold = 1.0f;
  return s;
}

std::uint32_t steady_tick() {
  using namespace std::chrono;
  // The cut to 32 bits wraps after about 49.7 days; elapsed times stay right because they are
  // unsigned differences.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

Scroll_animator::Scroll_animator(IScrollbar_holder* owner, Scroll_animator_holder* holder, int options)
    : tick(steady_tick), m_owner(owner), m_holder(holder), m_options(options) {
  cursor = [this] { return m_last_point; };
  start_job = [](Animation_job_ref job) { animation_threads().post_job(std::move(job)); };
}

Scroll_animator::~Scroll_animator() {
  // The jobs carry this animator as a bare actor pointer and may be held elsewhere too, so they
  // are closed before it goes.
  if (m_holder_job) m_holder_job->close();
  if (m_scroll_job) m_scroll_job->close();
  if (m_highlight_job) m_highlight_job->close();
}

void Scroll_animator::job_callback(void* actor, User_assistance_actor_job& job) {
  static_cast<Scroll_animator*>(actor)->on_actor_job(job);
}

bool Scroll_animator::scroll_job_runs() const { return m_scroll_job && !m_scroll_job->is_closed(); }

bool Scroll_animator::is_gliding() const { return scroll_job_runs() && m_scroll_job->mover().seeking_target(); }

bool Scroll_animator::mover_running() const { return scroll_job_runs() && !m_scroll_job->mover().is_asleep(); }

int Scroll_animator::highlight_state() const {
  // 4 stands for no running highlight job, outside the 1 to 3 that is_scrolling counts as showing.
  return m_highlight_job && !m_highlight_job->is_closed() ? m_highlight_job->state() : 4;
}

bool Scroll_animator::is_scrolling() const {
  const int s = highlight_state();
  return s >= 1 && s <= 3;
}

void Scroll_animator::start_scroll_job() {
  if (m_scroll_job) m_scroll_job->close();
  // a new scroll has no push before it: the first push of the other way
  // after a glide ended is taken, not dropped as a reversal
  m_last_push_x = m_last_push_y = 0;
  m_scroll_job = std::make_shared<User_assistance_actor_job>(this, &job_callback, scroll_settings());
  m_scroll_job->kind = scroll_kind;
  if (start_job) start_job(m_scroll_job);
}

void Scroll_animator::start_highlight_job() {
  if (m_highlight_job) m_highlight_job->close();
  m_highlight_job = std::make_shared<Hilight_scroll_job>(this, &job_callback, highlight_settings());
  m_highlight_job->kind = highlight_kind;
  m_highlight_job->fade_in = true;
  m_highlight_job->mover().set_target({10000.0f, 0.0f});
  m_highlight_job->set_pending_updates(0);
  if (start_job) start_job(m_highlight_job);
}

void Scroll_animator::run_holder_job(std::shared_ptr<Holder_animation_job> job, std::uint32_t duration_ms) {
  if (!job) return;
  m_holder_job = std::move(job);
  // The actor, kind and duration are set before start_job, since a posted job may begin in another
  // thread at once.
  m_holder_job->set_actor(this, &job_callback);
  m_holder_job->kind = holder_kind;
  m_holder_job->started = true;
  m_holder_job->duration_ms = duration_ms;
  if (start_job) start_job(m_holder_job);
}

void Scroll_animator::stop_scroll() {
  if (!scroll_job_runs()) return;
  // A glide with a target jumps there and its job stays open, so that scroll_step can still pass
  // on the remaining distance; a free glide just ends.
  if (m_scroll_job->mover().seeking_target())
    m_scroll_job->mover().jump_to_target();
  else
    m_scroll_job->close();
}

bool Scroll_animator::on_input_message(const Scroll_input_message& msg) {
  namespace in = scroll_input;
  switch (msg.message) {
    case in::key_down:
    case in::l_button_down:
    case in::r_button_down:
      // Pressing Control does not stop the glide, because Control with the wheel is the tenfold
      // scroll below.
      if (scroll_job_runs() && msg.wparam != in::control_key) stop_scroll();
      return false;
    case in::mouse_move:
      m_last_point = msg.point;
      renew_highlight(msg.point, msg.time);
      return false;
    case in::mouse_wheel: {
      if (msg.wparam & in::shift) return false;
      // The wheel delta is the signed high word of wparam: 0xFF88 becomes -120, which later gives
      // a push of 600, or 6000 with Control.
      std::int32_t wheel = static_cast<std::int16_t>((msg.wparam >> 16) & 0xFFFF);
      if (msg.wparam & in::control) wheel *= 10;
      const std::uint32_t now = tick();
      // For 300 ms after a reversal wheel messages are eaten, so the rest of the turn that stopped
      // the glide does not start a new one.
      if (now - g_last_reversal_tick.load() < reversal_pause_ms) return true;
      const int sign = wheel < 0 ? -1 : 1;
      int expected = 0;
      // This fills in the direction only while it is still 0. A reversal leaves the old direction
      // stored; the new one is taken once the pause is over and no scroll job runs.
      g_wheel_direction.compare_exchange_strong(expected, sign);
      if (scroll_job_runs() && sign != g_wheel_direction.load()) {
        g_last_reversal_tick = now;
        stop_scroll();
        return true;
      }
      g_wheel_direction = sign;
      if (!scroll_job_runs()) start_scroll_job();
      push(0.0f, static_cast<float>(-5 * wheel));
      return true;
    }
    default:
      return false;
  }
}

void Scroll_animator::renew_highlight(Vu_point point, std::uint32_t time) {
  const int state = highlight_state();
  // States 1 and 2 keep the running job; otherwise a new one fades in, so m_highlight_job is set
  // from here on.
  if (state != 1 && state != 2) start_highlight_job();
  // A move message at an unchanged point does not renew the time, and so does not put off the
  // fade-out.
  if (point.x != m_highlight_job->point_x || point.y != m_highlight_job->point_y) {
    m_highlight_job->point_x = point.x;
    m_highlight_job->point_y = point.y;
    m_highlight_job->time = time;
  }
}

void Scroll_animator::scroll_by_wheel(bool flag, int, std::int32_t amount, std::int32_t) {
  if (flag) return;
  if (!scroll_job_runs()) start_scroll_job();
  // One mover unit is 100 scroll units, matching the factor in scroll_step: an amount of 250 sets
  // the target at y = -2.5.
  m_scroll_job->mover().set_target({0.0f, -0.01f * static_cast<float>(amount)});
}

void Scroll_animator::push(float fx, float fy) {
  if (!scroll_job_runs()) start_scroll_job();
  physics::Mover2d& mover = m_scroll_job->mover();
  if (mover.seeking_target()) mover.release_target();
  const auto x = static_cast<std::int32_t>(fx), y = static_cast<std::int32_t>(fy);
  // A negative product means opposite signs, so a zero in either push never counts as a reversal;
  // 64 bits keep the product from overflowing.
  const bool reverses =
      (m_options & reverse_ends_scroll) && (std::int64_t{x} * m_last_push_x < 0 || std::int64_t{y} * m_last_push_y < 0);
  m_last_push_x = x;
  m_last_push_y = y;
  if (reverses) {
    m_scroll_job->close();
    return;
  }
  mover.add_force({fx, fy});
}

void Scroll_animator::on_actor_job(User_assistance_actor_job& job) {
  // The kind decides the downcast, so it must match the job's real type before the job starts.
  if (job.kind == scroll_kind)
    scroll_step(job);
  else if (job.kind == highlight_kind)
    highlight_step(static_cast<Hilight_scroll_job&>(job));
  else if (job.kind == holder_kind)
    holder_step(static_cast<Holder_animation_job&>(job));
}

void Scroll_animator::holder_step(Holder_animation_job& job) {
  const std::uint32_t state = job.state.load();
  if (state & Holder_animation_job::close_now) {
    job.close();
    return;
  }
  // Unlike close_now, this still delivers the last value after closing the job.
  if (state & Holder_animation_job::close_after_step) job.close();
  if (job.value && m_holder)
    m_holder->holder_job_value(*job.value, job);
  else if (m_owner)
    m_owner->end_scroll(m_vertical_id);
}

void Scroll_animator::scroll_step(User_assistance_actor_job& job) {
  if (job.is_closed()) return;
  physics::Mover2d& mover = job.mover();
  const physics::Vector2d p = mover.GetPosition();
  // Travel from 1.00 to 1.25 scrolls the owner by 25.
  const auto dy = static_cast<std::int32_t>((p.y - job.previous.y) * 100.0f);
  job.previous = job.current = p;
  if (dy != 0) {
    const std::int32_t rest = m_owner ? m_owner->scroll(m_vertical_id, scroll_mode::by_amount, dy) : 0;
    // the content ended: the glide stops where it did (springing back from
    // beyond would scroll the content back up by the overshoot)
    if (rest != 0 && !mover.seeking_target() && !job.is_closed()) {
      // The rest is the part the owner could not scroll: at p.y = 3.0 a rest of 50 puts the end at
      // 2.5. Storing the end as previous keeps the jump from being scrolled as new travel.
      const physics::Vector2d end{0.0f, p.y - static_cast<float>(rest) * 0.01f};
      mover.set_target(end);
      mover.jump_to_target();
      job.previous = job.current = end;
    }
    // Scrolling brings up the scrollbars too, even when the mouse itself rests.
    renew_highlight(cursor ? cursor() : m_last_point, tick());
    return;
  }
  // The job ends only in a step without whole units to scroll, so the last movement reaches the
  // owner before end_scroll.
  if (mover.is_asleep()) {
    job.close();
    if (m_owner) m_owner->end_scroll(m_vertical_id);
  }
}

void Scroll_animator::set_highlight_level(const Hilight_scroll_job& job) {
  if (!m_owner) return;
  const float x = job.mover().GetPosition().x;
  // The level falls as x grows: 127 at x = 0, 63 at 5000 and about 0 at 10000, the fade-in target.
  const auto level = static_cast<std::uint8_t>(static_cast<int>(127.0f - x * 0.0127f));
  m_owner->set_scrollbar_shade(level, !scroll_job_runs());
}

void Scroll_animator::highlight_step(Hilight_scroll_job& job) {
  if (job.is_closed()) return;
  const int state = job.state();
  if (state == 1 || state == 2) {
    Scrollbar* hot = m_owner ? m_owner->scrollbar_at_screen_point(cursor ? cursor() : m_last_point) : nullptr;
    const bool changed = hot != m_hot;
    if (changed) {
      if (m_hot) m_hot->set_drawing_with_outline(false);
      if (hot) hot->set_drawing_with_outline(true);
      m_hot = hot;
    }
    // The fade-out waits while the cursor is over a scrollbar, however long the mouse has rested.
    if (tick() - job.time >= fade_out_after_ms && !hot) {
      job.mover().set_target({0.0f, 0.0f});
      job.fade_in = false;
      job.set_pending_updates(0);
    }
    // State 2 leaves the shade alone, so a redraw is needed only when the outline has moved to
    // another scrollbar.
    if (state == 1)
      set_highlight_level(job);
    else if (changed && m_owner)
      m_owner->redraw_all_scrollbars();
  } else if (state == 3) {
    set_highlight_level(job);
  } else {
    job.set_pending_updates(highlight_hidden_updates);  // no further updates until a new move
  }
}
