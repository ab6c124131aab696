#pragma once
// The status-bar process monitor: its window on pane 4 and the thread that
// scans the running processes while the window is up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "assistance/process_sampler.h"

[[nodiscard]] constexpr int process_monitor_pane_width() noexcept { return 146; }

class Process_monitor {
public:
  using Window_closer = std::function<void(void* window)>;

  Process_monitor() = default;
  Process_monitor(const Process_monitor&) = delete;
  Process_monitor& operator=(const Process_monitor&) = delete;
  ~Process_monitor();

  // Takes the created window (null: none could be made) and starts the
  // thread; false when either is missing.
  bool start(void* window, Window_closer closer,
             std::chrono::milliseconds scan_period = std::chrono::milliseconds(500));
  [[nodiscard]] bool is_running() const { return m_window != nullptr && m_thread.joinable(); }
  [[nodiscard]] void* window() const { return m_window; }
  [[nodiscard]] unsigned scans() const { return m_run ? m_run->scans.load() : 0; }
  // What the scans found (kept across runs) and the message line the window shows.
  [[nodiscard]] const Process_sampler& sampler() const { return *m_sampler; }
  Process_message_line& message_line() { return m_message_line; }

  // Closes the window and clears the scanner's run flag.
  void stop();
  // Waits for the thread at most `timeout`; a thread still running then is
  // let go. True when it ended.
  bool wait_for_thread(std::chrono::milliseconds timeout);

private:
  struct Run {
    std::mutex mutex;
    std::condition_variable changed;
    bool run = true;
    bool ended = false;
    std::atomic<unsigned> scans{0};
  };
  std::shared_ptr<Process_sampler> m_sampler = std::make_shared<Process_sampler>();
  Process_message_line m_message_line;
  void* m_window = nullptr;
  Window_closer m_closer;
  std::shared_ptr<Run> m_run;
  std::thread m_thread;
};

// The program's monitor.
Process_monitor& process_monitor();
