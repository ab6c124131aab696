/*
 * Holds process-wide state bits in one atomic word, and a stop flag that lets only the first
 * caller end the profiler.
 */
#include "platform/viz_os/global_app_state.h"

#include "platform/viz_os/profiler.h"

Global_app_state global_app_state;

namespace {
std::atomic<bool> g_stopped{false};
}

void Global_app_state::set_state(int state, bool on) noexcept {
  if (state < 0 || state >= 32) return;
  const unsigned bit = 1u << state;
  if (on)
    bits_.fetch_or(bit);
  else
    bits_.fetch_and(~bit);
}

bool Global_app_state::is_state(int state) const noexcept {
  if (state < 0 || state >= 32) return false;
  return (bits_.load() & (1u << state)) != 0;
}

void viz_os_stop() noexcept {
  // The flag is set before the profile is written, so viz_os_stopped already answers true
  // meanwhile.
  if (g_stopped.exchange(true)) return;
  // A profile that cannot be written is lost; the stop goes on.
  try {
    (void)viz_stop_profiling();
  } catch (...) {}
}
bool viz_os_stopped() noexcept { return g_stopped.load(); }
