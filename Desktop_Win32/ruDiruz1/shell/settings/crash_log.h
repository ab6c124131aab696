#pragma once
// The last-resort crash handling: the error-log line of an unhandled exception
// and the process exception policy.

#include <cstdint>
#include <string>

// Bit of the process's user-mode exception policy that swallows exceptions in
// window callbacks.
inline constexpr std::uint32_t kProcessCallbackFilterEnabled = 0x1;

// The policy with that bit cleared, so the exceptions reach the filter.
[[nodiscard]] constexpr std::uint32_t ExceptionPolicyForFilter(std::uint32_t current) noexcept {
  return current & ~kProcessCallbackFilterEnabled;
}

// The line the unhandled-exception filter writes; each number as a signed
// 32-bit value.
std::string FormatUnhandledExceptionLine(std::uint32_t code, std::uint32_t flags, std::uintptr_t address);

// Writes that line to the error log channel (level 5).
void LogUnhandledException(std::uint32_t code, std::uint32_t flags, std::uintptr_t address);
