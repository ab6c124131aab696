#include "common/controls/win/focus_window.h"

#include "platform/vqprp/win/vq_dialogs.h"

namespace {
HWND g_lost_focus = nullptr;
}  // namespace

void remember_focus_window(HWND window) noexcept { g_lost_focus = window; }

HWND remembered_focus_window() noexcept {
  return g_lost_focus && ::IsWindow(g_lost_focus) ? g_lost_focus : nullptr;
}

HWND take_remembered_focus_window() noexcept {
  HWND window = remembered_focus_window();
  g_lost_focus = nullptr;
  return window;
}

void save_main_view_focus_state(HWND window, HWND) noexcept {
  if (window) StoreMainViewFocusState(window);
}
