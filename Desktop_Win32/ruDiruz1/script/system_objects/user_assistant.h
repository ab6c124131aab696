#pragma once
// The script types "UserAssistant" and "UserGuide" and the assistant thread's
// work. "UserAssistant" runs lessons and scripts in the assistant thread
// (away from the main thread, in an interpreter of its own that reaches the
// project only through statements it posts), posts statements that the main
// thread runs after a delay, and stops the assistance threads. "UserGuide",
// used by a lesson in the assistant thread, glides the pointer to a button
// of the program and, when it has arrived, has the main thread push it; a
// user who pushes the button first ends the wait as well.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assistance/animation_jobs.h"
#include "assistance/asr_assistance_messages.h"
#include "assistance/asr_message.h"
#include "assistance/centre/user_assistance_center.h"
#include "platform/kernel/basic/basic_value.h"

// A statement or script for the assistant or the main thread (codes 128,
// 513, 514, 4082, 4083): the text, the delay before it runs in the main
// thread, the item it runs on and the options.
class Asr_text_message : public Asr_message {
public:
  Asr_text_message(std::uint32_t code, std::string t, std::uint32_t channel = 1)
      : Asr_message(code, channel), text(std::move(t)) {}
  std::string text;
  std::int32_t delay_ms = 0;
  basic_value context;
  std::int32_t options = 0;
};

// The lesson's target: the control and the window message awaited on it (code 0x100000).
class Asr_target_message : public Asr_message {
public:
  Asr_target_message(std::int32_t id, std::uint32_t message)
      : Asr_message(0x100000, 0xffff), target_id(id), awaited_message(message) {}
  std::int32_t target_id;
  std::uint32_t awaited_message;
};

// What the program gives the guide: where a button is on the screen (any
// thread; false when there is none with the id), pushing it (main thread),
// and the job that glides the pointer to a screen point (animator thread).
struct Lesson_controls {
  std::function<bool(std::int32_t id, std::int32_t& x, std::int32_t& y)> centre_of;
  std::function<void(std::int32_t id)> press;
  std::function<Animation_job_ref(std::int32_t x, std::int32_t y)> pointer_job;
};
void set_lesson_controls(Lesson_controls controls);

// The main thread's lesson state: the target the guide named and the job
// of the gliding pointer. The awaited input on the target ends the glide.
struct Lesson_watch {
  std::int32_t target_id = 0;
  std::uint32_t awaited_message = 0;
  Animation_job_ref pointer_job;
  // A window message seen by the main thread on a control with this id.
  void input(std::uint32_t message, std::int32_t control_id);
};
[[nodiscard]] Lesson_watch& lesson_watch();

// The assistant thread's work for the centre.
std::unique_ptr<User_assistance::Animator_work> make_assistant_work(User_assistance::Asr_mailbox& queue,
                                                                    std::function<void(void*)> set_wake_window);

// The main thread's share: runs statements (with `run_statement`), deferred
// calls, the lesson target and the end of a guided input.
using Statement_runner = std::function<void(const std::string& statement, const basic_value& self)>;
[[nodiscard]] User_assistance::User_assistance_center::Main_handler make_main_assistance_handler(
    Statement_runner run_statement);

// "UserAssistant" and "UserGuide" for `New` (once).
void register_assistance_script_types();

// How long a guide waits for the pointer to arrive before it gives up.
inline constexpr std::int32_t guide_wait_limit_ms = 30000;
