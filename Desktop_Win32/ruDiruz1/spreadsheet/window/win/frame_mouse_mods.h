// The frame's modifiers of a window's mouse message.
#pragma once

#include <windows.h>

#include "spreadsheet/window/spreadsheet_frame.h"

// The modifiers of a mouse message's key flags, Alt read now.
[[nodiscard]] inline unsigned frame_mouse_mods(WPARAM keys) noexcept {
  unsigned mods = 0;
  if (keys & MK_SHIFT) mods |= frame_mods::shift;
  if (keys & MK_CONTROL) mods |= frame_mods::control;
  if (::GetKeyState(VK_MENU) < 0) mods |= frame_mods::alt;
  return mods;
}
