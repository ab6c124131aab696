// The names list's query as an animation job: the editor hands each request
// (the text before the caret and the names it may offer, copied) to the job
// and counts it; the animator thread answers the latest one on its next
// pass and the answer is carried out in the main thread, so typing never
// waits for a query. A request made while one is answered is caught by the
// next pass, since the handled count is taken before the query runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assistance/animation_jobs.h"
#include "platform/kernel/basic/basic_browse_names.h"

// One request, a copy of what the query reads.
struct Browse_names_request {
  std::string before_caret;
  std::shared_ptr<const Basic_names_source> source;
  // Texts whose procedures are offered too, and names offered as they are.
  std::vector<std::string> own_texts;
  std::vector<std::string> own_names;
  int caret = -1;  // the caret's offset when asked
};

struct Browse_names_result {
  std::uint32_t number = 0;  // of the request answered
  int caret = -1;
  Basic_names_answer answer;
};

class Browse_names_job final : public Animation_job {
public:
  Browse_names_job() : Animation_job(false) {}

  // Main thread: the new request, answered on the animator's next pass.
  void request(Browse_names_request request);
  [[nodiscard]] std::uint32_t requested() const noexcept { return m_requested.load(std::memory_order_acquire); }
  [[nodiscard]] std::uint32_t handled() const noexcept { return m_handled.load(std::memory_order_acquire); }
  // The request whose answer the main thread was given last.
  [[nodiscard]] std::uint32_t shown() const noexcept { return m_shown; }

  // Animator thread: a request waits.
  [[nodiscard]] bool is_animation_reasonable() override { return handled() != requested(); }
  // Animator thread: the latest request answered, the answer posted to the main thread.
  void request_update() override;
  void step(float /*elapsed_ms*/) override {}

  // Main thread: called with each answer that arrives while the job is open.
  std::function<void(const Browse_names_result&)> on_answer;

  // The query (any thread).
  [[nodiscard]] static Browse_names_result answer(const Browse_names_request& request, std::uint32_t number);

private:
  mutable std::mutex m_mutex;
  Browse_names_request m_request;  // under the mutex
  std::atomic<std::uint32_t> m_requested{0};
  std::atomic<std::uint32_t> m_handled{0};
  std::uint32_t m_shown = 0;  // main thread
};

// Hands a new browse job to the animator thread; false when it cannot be
// (the editor then answers in its own thread). None is installed until the
// program installs one.
using Browse_job_starter = std::function<bool(const Animation_job_ref& job)>;
void set_browse_job_starter(Browse_job_starter starter);
[[nodiscard]] const Browse_job_starter& browse_job_starter();
