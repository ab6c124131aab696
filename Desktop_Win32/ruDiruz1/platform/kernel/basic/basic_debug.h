// What the debugger's break loop needs of the interpreter: the command codes
// its keys and buttons stand for, and the process-wide flag that is set while
// a break loop runs (the application does no idle work then).
#pragma once

#include <atomic>

#include "platform/kernel/basic/basic_runtime.h"

// Set by the interpreter exactly while a break handler runs.
extern std::atomic<bool> debugger_break_loop_active;

namespace debug_key {
inline constexpr int pause = 0x13;
inline constexpr int f4 = 0x73;
inline constexpr int f5 = 0x74;
inline constexpr int f8 = 0x77;
inline constexpr int f10 = 0x79;
inline constexpr int f11 = 0x7A;
inline constexpr int f12 = 0x7B;
}  // namespace debug_key

namespace debug_command_id {
inline constexpr int go = 33104;
inline constexpr int step_over = 33105;
inline constexpr int step_into = 33106;
inline constexpr int step_out = 33109;
inline constexpr int stop = 33110;
}  // namespace debug_command_id

// The command of a key pressed in the break loop; none for a key that is no
// command (it goes to the windows as usual). system_key: a system key-down
// (F10), where every other key is dropped.
[[nodiscard]] debug_command debug_command_for_key(int key, bool shift, bool control, bool system_key = false) noexcept;
// The command of a toolbar or menu command; none for any other.
[[nodiscard]] debug_command debug_command_for_id(int command_id) noexcept;
