#pragma once
// The assistance messages that carry a job or a progress request, and the
// codes of the requests the animator and the assistant threads carry out.

#include <cstdint>
#include <functional>
#include <string>

#include "assistance/animation_jobs.h"
#include "assistance/asr_message.h"

namespace asr_code {
inline constexpr std::uint32_t show_hint = 16;
inline constexpr std::uint32_t show_hint_again = 17;
inline constexpr std::uint32_t close_hint = 18;
inline constexpr std::uint32_t message_box = 33;
inline constexpr std::uint32_t progress_start = 34;
inline constexpr std::uint32_t progress_step = 35;
inline constexpr std::uint32_t progress_stop = 36;
inline constexpr std::uint32_t browse_info = 37;  // a browse job, answered on the animator's passes
inline constexpr std::uint32_t browse_close = 38;  // the browse list of the animator closes
inline constexpr std::uint32_t browse_show = 39;   // it takes the keys
inline constexpr std::uint32_t deferred_call = 64;
inline constexpr std::uint32_t basic_statement = 128;
inline constexpr std::uint32_t start_job = 307;
inline constexpr std::uint32_t current_job = 309;
inline constexpr std::uint32_t run_script = 513;
inline constexpr std::uint32_t run_script_and_report = 514;
inline constexpr std::uint32_t report_shown = 1025;
inline constexpr std::uint32_t run_lesson = 4082;
inline constexpr std::uint32_t evaluate = 4083;
inline constexpr std::uint32_t lesson_target = 0x100000;
inline constexpr std::uint32_t pointer_arrived = 0x200000;
inline constexpr std::uint32_t pointer_left = 0x1000000;
inline constexpr std::uint32_t awaited_input = 0x2000000;
inline constexpr std::uint32_t input_elsewhere = 0x3000000;
}  // namespace asr_code

// A job for the animator (start it, show or close a hint balloon) or for
// the main thread (the lesson's current job).
class Asr_animation_job_message : public Asr_message {
public:
  Asr_animation_job_message(std::uint32_t code, Animation_job_ref j) : Asr_message(code, 0xffff), job(std::move(j)) {}
  Animation_job_ref job;
};

// The progress popup's requests: start carries everything, a step its count
// and caption, a stop nothing.
class Asr_progress_info_message : public Asr_message {
public:
  explicit Asr_progress_info_message(std::uint32_t code) : Asr_message(code, 1) {}
  std::string title, text;
  std::int32_t minimum = 0, maximum = 0, step = 0, delay_ms = 0, x = 0, y = 0;
  std::uint32_t colour = 0;
  void* window = nullptr;  // the asking thread's main window; not used by the popup
};

// A call the main thread makes (code 64).
class Asr_call_message : public Asr_message {
public:
  explicit Asr_call_message(std::function<void()> c) : Asr_message(asr_code::deferred_call, 1), call(std::move(c)) {}
  std::function<void()> call;
};
