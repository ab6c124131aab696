#pragma once
// Process-wide application state bits (state 1: the application is closing).

#include <atomic>

class Global_app_state {
public:
  static constexpr int closing = 1;

  void set_state(int state, bool on) noexcept;
  bool is_state(int state) const noexcept;

private:
  std::atomic<unsigned> bits_{0};
};

extern Global_app_state global_app_state;

// Ends the platform's own services (the profiler writes its file); later calls do nothing.
void viz_os_stop() noexcept;
bool viz_os_stopped() noexcept;
