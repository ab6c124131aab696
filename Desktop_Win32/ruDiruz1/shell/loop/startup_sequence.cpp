#include "shell/loop/startup_sequence.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* step_names[startup_step_count] = {
    "locale_and_com",
    "activate_plugins",
    "register_projectors",
    "locate_settings",
    "registry_key",
    "gdi_objects",
    "ole_init",
    "profile_settings",
    "vq_app_init",
    "document_templates",
    "main_frame",
    "main_window_handles",
    "window_placement",
    "process_monitor",
    "unregister_file_types",
    "warning_level",
    "parse_command_line",
    "apply_command_line",
    "logging_and_settings",
    "profiling",
    "consistency_info",
    "keep_command_line",
    "locale_dump_open",
    "date_format",
    "language",
    "separators",
    "grouping",
    "digits",
    "number_formats",
    "locale_dump_close",
    "object_model_constants",
    "close_queue",
    "refresh_frame_title",
    "single_store_mode",
    "data_service",
    "main_store_thread",
    "assistance_threads",
    "default_repository",
    "shell_command",
    "after_shell_command",
    "start_sheet",
    "exception_filter",
};

bool is_store_start_step(Startup_step step) {
  const int n = static_cast<int>(step);
  return n >= static_cast<int>(Startup_step::single_store_mode) &&
         n <= static_cast<int>(Startup_step::default_repository);
}

}  // namespace

const char* startup_step_name(Startup_step step) noexcept {
  const int n = static_cast<int>(step);
  return n >= 1 && n <= startup_step_count ? step_names[n - 1] : "?";
}

bool run_startup(iStartup_steps& steps) {
  for (int n = 1; n <= startup_step_count; ++n) {
    const auto step = static_cast<Startup_step>(n);
    if (is_store_start_step(step) && !steps.opens_default_repository()) continue;
    if (step == Startup_step::start_sheet && steps.store_open()) continue;
    switch (steps.run(step)) {
      case Step_result::next:
        break;
      case Step_result::fail:
        return false;
      case Step_result::finish:
        return true;
    }
  }
  return true;
}

std::uint32_t apply_info_mask(std::uint32_t flags, const std::string& info_mask) {
  unsigned int mask = 0;
  if (std::sscanf(info_mask.c_str(), "%x", &mask) != 1) mask = 0;
  return (flags & ~0xFF00u) | (mask & 0xFF00u);
}

std::uint32_t hex_to_int(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}
