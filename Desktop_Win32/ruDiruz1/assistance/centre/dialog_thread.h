#pragma once
// A user-interface thread of its own for the dialogs that worker threads
// need: each asker's dialog runs there in turn while the asker waits for its
// own answer, so two askers never share a run or swap results.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace User_assistance {

class Dialog_thread {
public:
  // Runs in the dialog thread; answers the dialog's result.
  using Dialog = std::function<long()>;
  static constexpr long failed = -1;

  Dialog_thread() = default;
  Dialog_thread(const Dialog_thread&) = delete;
  Dialog_thread& operator=(const Dialog_thread&) = delete;
  // Stops the thread; askers still waiting get `failed`.
  ~Dialog_thread();

  // Starts the thread on first use, runs the dialog there and waits for its
  // result; `failed` when the dialog threw or the thread was stopped first.
  long run(Dialog dialog);
  void stop();
  [[nodiscard]] bool running() const;
  [[nodiscard]] std::thread::id thread_id() const;

private:
  struct Job {
    Dialog dialog;
    bool done = false;
    long result = failed;
  };
  void loop();

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<Job>> m_jobs;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace User_assistance
