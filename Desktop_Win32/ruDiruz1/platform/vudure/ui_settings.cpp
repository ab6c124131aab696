#include "platform/vudure/ui_settings.h"

#include <atomic>

namespace {
// Panels and the flat look unless the program says otherwise.
std::atomic<unsigned> g_ui_mode{ui_mode::panels | ui_mode::flat};
}  // namespace

unsigned GetUIMode() noexcept { return g_ui_mode.load(); }
void SetUIMode(unsigned mode) noexcept { g_ui_mode.store(mode); }

User_interface_settings& User_interface_settings::instance() {
  static User_interface_settings settings;
  return settings;
}
