#include "grids/entity/win/grid_focus.h"

#include <iterator>
#include <map>

#include "common/controls/win/focus_window.h"
#include "platform/vqprp/win/vq_app.h"

namespace {

Page_focus_context g_page_context = nullptr;

// user-interface thread only, like the windows
std::map<const kernel::qStore*, HWND>& cursor_windows() {
  static std::map<const kernel::qStore*, HWND> windows;
  return windows;
}

}  // namespace

void set_page_focus_context(Page_focus_context context) noexcept { g_page_context = context; }

HWND track_page_control_focus(HWND control, HWND page, HWND lost) {
  if (HWND remembered = take_remembered_focus_window()) lost = remembered;
  // a grid-cell tool is open: the page keeps its item
  if (g_page_context && page && ::IsWindow(page) && !CVQMDIFrame::s_bLockFocusPropagating) {
    const bool from_outside = lost && lost != page && !::IsChild(page, lost);
    g_page_context(page, control, from_outside);
  }
  return lost;
}

void set_cursor_window(const kernel::qStore* store, HWND window) {
  if (!store) return;
  if (window)
    cursor_windows()[store] = window;
  else
    cursor_windows().erase(store);
}

HWND cursor_window(const kernel::qStore* store) noexcept {
  const auto& windows = cursor_windows();
  const auto it = windows.find(store);
  return it != windows.end() && ::IsWindow(it->second) ? it->second : nullptr;
}

void forget_cursor_window(HWND window) {
  auto& windows = cursor_windows();
  for (auto it = windows.begin(); it != windows.end();)
    it = it->second == window ? windows.erase(it) : std::next(it);
}

void track_grid_cursor_focus(HWND grid, const kernel::qStore* store) {
  if (!grid || cursor_window(store) != grid) return;
  HWND host = ::GetParent(grid);
  if (!host) return;
  track_page_control_focus(grid, ::GetParent(host), grid);
}
