#include "assistance/centre/dialog_thread.h"

namespace User_assistance {

Dialog_thread::~Dialog_thread() { stop(); }

bool Dialog_thread::running() const {
  std::lock_guard lock(m_mutex);
  return m_thread.joinable() && !m_stopping;
}

std::thread::id Dialog_thread::thread_id() const {
  std::lock_guard lock(m_mutex);
  return m_thread.get_id();
}

long Dialog_thread::run(Dialog dialog) {
  if (!dialog) return failed;
  auto job = std::make_shared<Job>();
  job->dialog = std::move(dialog);
  std::unique_lock lock(m_mutex);
  if (m_stopping) return failed;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // A dialog asked from a dialog: run it here rather than wait for ourselves.
    lock.unlock();
    try {
      return job->dialog();
    } catch (...) {
      return failed;
    }
  }
  if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
  m_jobs.push_back(job);
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return job->done; });
  return job->result;
}

void Dialog_thread::loop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
    if (m_jobs.empty()) return;
    std::shared_ptr<Job> job = m_jobs.front();
    m_jobs.pop_front();
    if (m_stopping) {
      job->done = true;
      m_changed.notify_all();
      continue;
    }
    lock.unlock();
    long result = failed;
    try {
      result = job->dialog();
    } catch (...) {
      result = failed;
    }
    lock.lock();
    job->result = result;
    job->done = true;
    m_changed.notify_all();
  }
}

void Dialog_thread::stop() {
  std::thread thread;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    thread = std::move(m_thread);
  }
  m_changed.notify_all();
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  else if (thread.joinable()) thread.detach();
  std::lock_guard lock(m_mutex);
  for (auto& job : m_jobs) job->done = true;
  m_jobs.clear();
  m_stopping = false;
  m_changed.notify_all();
}

}  // namespace User_assistance
