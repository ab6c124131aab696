#pragma once
// The program-wide rebuild word: set while the user interface is rebuilt (2)
// or a toolbar preset is loaded (1); the pages and bars it rebuilds read it.

#include <cstdint>

namespace ui_rebuild {
inline constexpr std::uint32_t preset = 1;
inline constexpr std::uint32_t user_interface = 2;
}  // namespace ui_rebuild
inline std::uint32_t g_uiRebuildFlags = 0;
