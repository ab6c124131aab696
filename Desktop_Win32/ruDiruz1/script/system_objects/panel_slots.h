#pragma once
// The system object's panel slots (`add_panel_system_slots`): "FocusPanelControl",
// "ShowPanel", "GetPanelState", "SwitchPanel", "TogglePanel", "DockPanel",
// "IsPanelDetached", "IsPanelUndocked", "ActivatePanel", "HidePanel",
// "DeleteUserPanel", "GetUIMode", "SetUIMode" and
// "GetSystemCurrentDpi". A panel is a docking property bar of the main frame,
// known by its id; a missing main frame or panel makes a slot do nothing and
// answer 0. The rules are here; the main frame's work comes from the host.

#include <cstdint>
#include <functional>

namespace kernel {
class iSystem_ext;
}

// The docking sides' alignments.
namespace panel_align {
inline constexpr std::uint32_t left = 0x1000;
inline constexpr std::uint32_t top = 0x2000;
inline constexpr std::uint32_t right = 0x4000;
inline constexpr std::uint32_t bottom = 0x8000;
}  // namespace panel_align

struct Panel_slot_host {
  std::function<bool()> main_frame;
  std::function<bool(int id)> has_panel;
  std::function<bool(int id)> visible;       // the panel's window has the visible style
  std::function<bool(int id)> focus_inside;  // the focused window is a child of the panel
  std::function<bool(int id)> pinned;
  std::function<bool(int id)> floating;
  std::function<void(int id, bool show)> show;
  // The visibility wanted for a panel no panel carries yet, applied when it is made.
  std::function<void(int id, bool visible)> remember_visibility;
  // The panel's own activation-key behaviour.
  std::function<void(int id)> hot_key_activate;
  // The frame's panel switch: mode 1 shows a hidden panel (true) or hides a
  // visible one; mode 0 steps it through its toggle states.
  std::function<bool(int id, int mode)> switch_panel;
  // The panel's active page takes the focus: control -1 its first active
  // control, 0 nothing when the focus is inside the page already, another id the
  // child of that control id; the page itself when no child matches.
  std::function<void(int id, int control)> focus_page;
  std::function<void()> focus_active_frame;
  std::function<void(int id)> focus_first_child;
  std::function<void(int id, std::uint32_t alignment, int mode)> dock;
  std::function<void(int id)> hide;
  std::function<void(int id)> delete_panel;
  std::function<std::uint32_t()> ui_mode;
  std::function<void(std::uint32_t mode)> set_ui_mode;
  std::function<std::int32_t()> dpi;
};

// 0 hidden or missing, 1 visible (and always for id 0), 2 the focus inside.
[[nodiscard]] std::int32_t panel_state(const Panel_slot_host& host, int id);
// The panel switch's answer: 0 for id 0 or no panel, the interface mode itself
// when it has no panels bit (nothing changes then), else the switch's result.
[[nodiscard]] std::int32_t switch_panel(const Panel_slot_host& host, int id, int mode);
// The interface mode "SetUIMode" leaves: the flags, when the mode has bit 0 and
// the flags bit 1; else the mode unchanged.
[[nodiscard]] constexpr std::uint32_t ui_mode_after_set(std::uint32_t mode, std::uint32_t flags) noexcept {
  return (mode & 1) && (flags & 2) ? flags : mode;
}
// Docks a panel at side 0-3 (left, top, right, bottom); mode 0 docks as 1, 2
// and 3 as 2. Another side raises Basic error 19 once a main frame is found.
void dock_panel(const Panel_slot_host& host, int id, int side, int mode);

void add_panel_system_slots(kernel::iSystem_ext& system, Panel_slot_host host);
