/*
 * Formats an unhandled exception as one line of text and streams it into an Activity_register
 * opened on the error log's channel and level.
 */
#include "shell/settings/crash_log.h"

#include "shell/settings/activity_register.h"
#include "shell/settings/settings_file_names.h"

namespace {
// The value is cut to its low 32 bits and read as signed: 0xC0000005 is written as -1073741819.
std::string as_signed_32(std::uint64_t value) {
  return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}
}  // namespace

std::string format_unhandled_exception_line(std::uint32_t code, std::uint32_t flags, std::uintptr_t address) {
  return "Unhandled exception filter, ex_code: " + as_signed_32(code) + ", ex_flags: " + as_signed_32(flags) +
         ", ex_address: " + as_signed_32(address);
}

void log_unhandled_exception(std::uint32_t code, std::uint32_t flags, std::uintptr_t address) {
  Activity_register(settings_names::error_log_channel, settings_names::error_log_level)
      << format_unhandled_exception_line(code, flags, address);
}
