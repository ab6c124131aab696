#pragma once
// The interpreter's process-wide switches that the developer commands turn:
// debug mode, exception debugging ("Context watch") and the build settings,
// one byte each: debug information, the syntax tree, (unused) and unknown
// calls traced into the build output.

#include <array>
#include <cstdint>

void viz_set_debug_mode(bool on, int reserved) noexcept;
[[nodiscard]] bool viz_get_debug_mode() noexcept;
void ex_debug(bool on) noexcept;
[[nodiscard]] bool is_exception_debugging_switched_on() noexcept;

namespace build_setting {
inline constexpr std::size_t debug_info = 0;
inline constexpr std::size_t syntax_tree = 1;
inline constexpr std::size_t trace_unknown_calls = 3;
}  // namespace build_setting
extern std::array<std::uint8_t, 4> viz_build_settings;

// Flips one byte of the build settings between 0 and 1; answers the new state.
bool toggle_build_setting(std::size_t index) noexcept;
