/*
 * Passes name queries from the editor to the animator thread and brings the answers back to the
 * main thread. request() overwrites the stored request and raises a counter; request_update()
 * copies both, runs the query and posts the result. Requests that come faster than passes collapse
 * into the latest.
 */
#include "editor/text/browse_names_job.h"

#include <utility>

#include "editor/text/basic_proc_scanner.h"

void Browse_names_job::request(Browse_names_request request) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_request = std::move(request);
  // Raised under the lock so that a number and its request are read as a pair. After three
  // requests between passes, number 3 alone is answered.
  m_requested.fetch_add(1, std::memory_order_acq_rel);
}

Browse_names_result Browse_names_job::answer(const Browse_names_request& request, std::uint32_t number) {
  Browse_names_result result;
  result.number = number;
  result.caret = request.caret;
  std::vector<std::string> own = request.own_names;
  for (const std::string& text : request.own_texts)
    for (std::string& name : catalogue_procedure_names(text)) own.push_back(std::move(name));
  result.answer = query_browse_names(request.source.get(), request.before_caret, own);
  return result;
}

void Browse_names_job::request_update() {
  Browse_names_request request;
  std::uint32_t number = 0;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    number = m_requested.load(std::memory_order_acquire);
    request = m_request;
    m_handled.store(number, std::memory_order_release);
  }
  // Runs outside the lock, so request() need not wait for the query.
  auto result = std::make_shared<Browse_names_result>(answer(request, number));
  add_pending_updates(1);
  main_thread_updates().post(shared_from_this(), [result](Animation_job& job) {
    auto& self = static_cast<Browse_names_job&>(job);
    self.m_shown = result->number;
    // the call may end the job and drop its callback
    const auto call = self.on_answer;
    if (call) call(*result);
  });
}

namespace {
Browse_job_starter& starter_slot() {
  static Browse_job_starter starter;
  return starter;
}
}  // namespace

void set_browse_job_starter(Browse_job_starter starter) { starter_slot() = std::move(starter); }

const Browse_job_starter& browse_job_starter() { return starter_slot(); }
