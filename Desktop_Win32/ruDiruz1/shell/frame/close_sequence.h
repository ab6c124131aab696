#pragma once
// The main frame's close sequence, apart from the window: save prompt, services
// close request, a bounded wait for the store services, closing the documents and
// the process monitor.

#include <chrono>
#include <string>
#include <vector>

class iFrame_close_host {
public:
  virtual ~iFrame_close_host() = default;
  virtual void set_closing(bool closing) = 0;         // global_app_state 1
  [[nodiscard]] virtual bool store_open() const = 0;  // archive state bit 4
  virtual bool save_all_modified() = 0;               // false: the user cancelled
  virtual void request_services_close() = 0;          // the two stop messages and the wake-up
  // Waits for every store service to unregister, at most `timeout`; false when some still run.
  virtual bool wait_for_services(std::chrono::milliseconds timeout) = 0;
  virtual void report_services_still_running() = 0;
  virtual void close_all_documents() = 0;  // exceptions are swallowed by the host
  [[nodiscard]] virtual bool process_monitor_running() const = 0;
  virtual void stop_process_monitor(std::chrono::milliseconds thread_wait) = 0;
  virtual void kill_frame_timers() = 0;
  [[nodiscard]] virtual bool can_exit_app() const = 0;  // no OLE object holds the application
  // Hides the application and lets the last released object close it.
  virtual void keep_for_locked_objects() = 0;
  virtual void destroy_window() = 0;
};

// How long the main thread waits for the store services before it goes on.
inline constexpr std::chrono::milliseconds services_close_wait{5000};
inline constexpr std::chrono::milliseconds process_monitor_wait{100};

// True when the window was closed; false when the user cancelled the save prompt or
// locked objects keep the application, hidden, until their last lock goes.
bool run_frame_close(iFrame_close_host& host);
