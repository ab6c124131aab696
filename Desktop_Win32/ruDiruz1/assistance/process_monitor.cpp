/*
 * Runs a scanning thread while the monitor's window is up. start gives the thread a shared Run
 * block and the sampler, stop closes the window and clears the run flag, and wait_for_thread joins
 * the thread or detaches it on timeout.
 */
#include "assistance/process_monitor.h"

#include <system_error>
#include <utility>

Process_monitor::~Process_monitor() {
  stop();
  wait_for_thread(std::chrono::milliseconds(100));
}

bool Process_monitor::start(void* window, Window_closer closer, std::chrono::milliseconds scan_period) {
  if (is_running() || !window) return false;
  // Clears away the thread of a stopped run; assigning to a joinable std::thread would terminate
  // the program.
  wait_for_thread(std::chrono::milliseconds(0));
  auto run = std::make_shared<Run>();
  try {
    // The lambda shares ownership of the run block and the sampler and does not capture this, so a
    // detached thread can outlive the monitor.
    m_thread = std::thread([run, scan_period, sampler = m_sampler] {
      std::unique_lock lock(run->mutex);
      while (run->run) {
        sampler->scan();
        run->scans.fetch_add(1);
        run->changed.wait_for(lock, scan_period, [&] { return !run->run; });
      }
      run->ended = true;
      run->changed.notify_all();
    });
  } catch (const std::system_error&) {
    if (closer) closer(window);
    return false;
  }
  m_run = run;
  m_window = window;
  m_closer = std::move(closer);
  return true;
}

void Process_monitor::stop() {
  if (void* window = std::exchange(m_window, nullptr))
    if (m_closer) m_closer(window);
  if (m_run) {
    {
      std::lock_guard lock(m_run->mutex);
      m_run->run = false;
    }
    m_run->changed.notify_all();
  }
}

bool Process_monitor::wait_for_thread(std::chrono::milliseconds timeout) {
  if (!m_thread.joinable()) return true;
  bool ended;
  {
    std::unique_lock lock(m_run->mutex);
    ended = m_run->changed.wait_for(lock, timeout, [&] { return m_run->ended; });
  }
  if (ended)
    m_thread.join();
  else
    m_thread.detach();
  m_run.reset();
  return ended;
}

Process_monitor& process_monitor() {
  static Process_monitor monitor;
  return monitor;
}
