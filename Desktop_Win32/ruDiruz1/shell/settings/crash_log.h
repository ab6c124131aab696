#pragma once
// The last-resort crash handling: the error-log line of an unhandled exception
// and the process exception policy.

#include <cstdint>
#include <string>

// Bit of the process's user-mode exception policy that swallows exceptions in
// window callbacks.
inline constexpr std::uint32_t process_callback_filter_enabled = 0x1;

// The policy with that bit cleared, so the exceptions reach the filter.
[[nodiscard]] constexpr std::uint32_t exception_policy_for_filter(std::uint32_t current) noexcept {
  return current & ~process_callback_filter_enabled;
}

// The line the unhandled-exception filter writes; each number as a signed
// 32-bit value.
std::string format_unhandled_exception_line(std::uint32_t code, std::uint32_t flags, std::uintptr_t address);

// Writes that line to the error log channel (level 5).
void log_unhandled_exception(std::uint32_t code, std::uint32_t flags, std::uintptr_t address);
