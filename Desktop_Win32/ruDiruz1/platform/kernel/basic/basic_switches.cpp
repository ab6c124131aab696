#include "platform/kernel/basic/basic_switches.h"

#include <atomic>

namespace {
std::atomic<bool> debug_mode{false};
std::atomic<bool> exception_debugging{false};
}  // namespace

std::array<std::uint8_t, 4> viz_build_settings{};

void viz_set_debug_mode(bool on, int) noexcept { debug_mode = on; }
bool viz_get_debug_mode() noexcept { return debug_mode; }
void ex_debug(bool on) noexcept { exception_debugging = on; }
bool is_exception_debugging_switched_on() noexcept { return exception_debugging; }

bool toggle_build_setting(std::size_t index) noexcept {
  if (index >= viz_build_settings.size()) return false;
  std::uint8_t& byte = viz_build_settings[index];
  byte = byte != 0 ? 0 : 1;
  return byte != 0;
}
