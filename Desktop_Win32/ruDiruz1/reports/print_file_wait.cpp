/*
 * Creates a job that monitors a print file, hands it to the caller's `post` or else to the
 * animation threads, and then either blocks until it closes or returns it at once. Poster and
 * waiter share ownership of the job. A separate helper queues a call for the main thread.
 */
#include "reports/print_file_wait.h"

#include <chrono>
#include <thread>

#include "assistance/animation_threads.h"
#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/printout_monitor_job.h"
#include "platform/vudure/main_thread_call.h"

int wait_for_print_file(const std::string& destination, const std::string& print_file, std::uint32_t timeout_ms,
                        std::function<void(std::shared_ptr<Printout_monitor_job>)> post, std::uint32_t grace_ms) {
  auto job = std::make_shared<Printout_monitor_job>(print_file, destination, timeout_ms);
  if (post)
    post(job);
  else
    animation_threads().post_job(job);
  using clock = std::chrono::steady_clock;
  // Widened to 64 bits before adding, so a large timeout plus the grace cannot wrap; 5000 and 1000
  // give up after 6000 ms.
  const auto deadline = clock::now() + std::chrono::milliseconds(std::uint64_t{timeout_ms} + grace_ms);
  while (!job->is_closed()) {
    // Tested only while the job is open, so one that closes during the last sleep still delivers
    // its own result.
    if (clock::now() >= deadline) {
      job->close();
      return Printout_monitor_job::timed_out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return job->result();
}

std::shared_ptr<Printout_monitor_job> watch_print_file(
    const std::string& destination, const std::string& print_file, std::uint32_t timeout_ms,
    std::function<void(Printout_monitor_job::Stage stage, int result)> report,
    std::function<void(std::shared_ptr<Printout_monitor_job>)> post) {
  auto job = std::make_shared<Printout_monitor_job>(print_file, destination, timeout_ms);
  // Set before posting, because the job may start on another thread at once.
  job->on_stage = std::move(report);
  if (post)
    post(job);
  else
    animation_threads().post_job(job);
  return job;
}

bool post_main_thread_call(User_assistance::User_assistance_center& centre, std::shared_ptr<Main_thread_call> target,
                           std::int32_t first, std::int32_t second) {
  if (!target) return false;
  // The message owns a reference to the target, keeping it alive until the call has run.
  return centre.post_to_main(make_asr_message<Asr_call_message>(
      [target = std::move(target), first, second] { target->call(first, second); }));
}
