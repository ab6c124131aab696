// Scrolling with inertia and scrollbars that show while the mouse moves:
// wheel input and scroll requests become forces and targets on a mover
// whose vertical travel the owner scrolls by; a second mover fades the
// owner's scrollbars in on mouse movement and out after a pause. Called in
// the main thread; the movers move in the animation threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "assistance/animation_jobs.h"
#include "platform/vudure/scrollbar.h"

// The part of a window message the animator reads; `point` in screen pixels.
struct Scroll_input_message {
  unsigned message = 0;
  std::uintptr_t wparam = 0;
  Vu_point point;
  std::uint32_t time = 0;
};

namespace scroll_input {
inline constexpr unsigned key_down = 0x0100, mouse_move = 0x0200, l_button_down = 0x0201, r_button_down = 0x0204;
inline constexpr unsigned mouse_wheel = 0x020A;
inline constexpr std::uintptr_t shift = 0x0004, control = 0x0008;  // MK_ bits of a wheel message
inline constexpr std::uintptr_t control_key = 17;                  // VK_CONTROL
}  // namespace scroll_input

// The second owner of an animator: it takes the values of the jobs that its
// frame runs through the animator.
class Scroll_animator_holder {
public:
  virtual ~Scroll_animator_holder() = default;
  virtual void holder_job_value(std::int32_t value, Holder_animation_job& job) = 0;
};

class Scroll_animator {
public:
  static constexpr int reverse_ends_scroll = 1;  // option: a push against the previous one stops
  static constexpr std::uint32_t reversal_pause_ms = 300;
  static constexpr std::uint32_t fade_out_after_ms = 1000;
  static constexpr int highlight_hidden_updates = 7654321;

  Scroll_animator(IScrollbar_holder* owner, Scroll_animator_holder* holder, int options);
  ~Scroll_animator();
  Scroll_animator(const Scroll_animator&) = delete;
  Scroll_animator& operator=(const Scroll_animator&) = delete;

  void set_owner_codes(std::int32_t horizontal_id, std::int32_t vertical_id) noexcept {
    m_horizontal_id = horizontal_id;
    m_vertical_id = vertical_id;
  }
  // True when the message was eaten.
  bool on_input_message(const Scroll_input_message& msg);
  // Glides by -amount along the vertical scrollbar; nothing when `flag` is set.
  void scroll_by_wheel(bool flag, int orientation, std::int32_t amount, std::int32_t unused = 0);
  // Runs a job of the holder: it replaces the one before (released), its
  // updates come to this animator, and it starts for `duration_ms`.
  void run_holder_job(std::shared_ptr<Holder_animation_job> job, std::uint32_t duration_ms);
  [[nodiscard]] const std::shared_ptr<Holder_animation_job>& holder_job() const noexcept { return m_holder_job; }
  // The scrollbars show (fading in, shown or fading out).
  [[nodiscard]] bool is_scrolling() const;
  // The scroll glides to a target.
  [[nodiscard]] bool is_gliding() const;
  // A scroll job runs and its mover moves.
  [[nodiscard]] bool mover_running() const;
  [[nodiscard]] int highlight_state() const;
  [[nodiscard]] Scrollbar* hot_scrollbar() const noexcept { return m_hot; }
  // The update of a job, in the main thread.
  void on_actor_job(User_assistance_actor_job& job);

  // The clock (milliseconds) and the cursor (screen pixels); by default a
  // steady clock and the point of the last message seen.
  std::function<std::uint32_t()> tick;
  std::function<Vu_point()> cursor;

  // Jobs go to the animation threads; a test may take them instead.
  std::function<void(Animation_job_ref)> start_job;

private:
  static void job_callback(void* actor, User_assistance_actor_job& job);
  [[nodiscard]] bool scroll_job_runs() const;
  void start_scroll_job();
  void start_highlight_job();
  void stop_scroll();
  void push(float fx, float fy);
  void scroll_step(User_assistance_actor_job& job);
  void highlight_step(Hilight_scroll_job& job);
  void holder_step(Holder_animation_job& job);
  void set_highlight_level(const Hilight_scroll_job& job);
  void renew_highlight(Vu_point point, std::uint32_t time);

  IScrollbar_holder* m_owner;
  Scroll_animator_holder* m_holder;
  int m_options;
  std::shared_ptr<User_assistance_actor_job> m_scroll_job;
  std::shared_ptr<Holder_animation_job> m_holder_job;
  std::shared_ptr<Hilight_scroll_job> m_highlight_job;
  Scrollbar* m_hot = nullptr;
  std::int32_t m_last_push_x = 0, m_last_push_y = 0;
  std::int32_t m_horizontal_id = 0, m_vertical_id = 0;
  Vu_point m_last_point;
};
