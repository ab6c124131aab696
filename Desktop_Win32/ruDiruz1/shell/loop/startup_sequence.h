#pragma once
// The application's start-up steps in their order, apart from the window: which
// steps run for which command line, and where a failure ends the start-up.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zoZE010/vq_number.h"  // group_digits_from_locale, step 27

enum class Startup_step : int {
  locale_and_com = 1,
  activate_plugins,
  register_projectors,
  locate_settings,
  registry_key,
  gdi_objects,
  ole_init,
  profile_settings,
  vq_app_init,
  document_templates,  // 10
  main_frame,
  main_window_handles,
  window_placement,
  process_monitor,
  unregister_file_types,
  warning_level,
  parse_command_line,
  apply_command_line,
  logging_and_settings,
  profiling,  // 20
  consistency_info,
  keep_command_line,
  locale_dump_open,
  date_format,
  language,
  separators,
  grouping,
  digits,
  number_formats,
  locale_dump_close,  // 30
  object_model_constants,
  close_queue,
  refresh_frame_title,
  single_store_mode,
  data_service,
  main_store_thread,
  assistance_threads,
  default_repository,
  shell_command,
  after_shell_command,  // 40
  start_sheet,
  exception_filter,
};

inline constexpr int startup_step_count = 42;

enum class Step_result {
  next,    // go on with the next step
  fail,    // InitInstance returns FALSE
  finish,  // InitInstance returns TRUE at once
};

class iStartup_steps {
public:
  virtual ~iStartup_steps() = default;
  virtual Step_result run(Startup_step step) = 0;
  // After the command line was parsed: nothing named, or a project or template.
  [[nodiscard]] virtual bool opens_default_repository() const = 0;
  [[nodiscard]] virtual bool store_open() const = 0;
};

[[nodiscard]] const char* startup_step_name(Startup_step step) noexcept;

// Runs the steps in order; the result of InitInstance.
bool run_startup(iStartup_steps& steps);


// Step 20: "ProfileMask" read as hexadecimal digits (an optional "0x" first); 0
// when empty or when it does not start with a digit.
[[nodiscard]] std::uint32_t hex_to_int(const std::string& text);

// Step 21: bits 8 to 15 of the "InfoMask" hexadecimal text replace those of `flags`.
[[nodiscard]] std::uint32_t apply_info_mask(std::uint32_t flags, const std::string& info_mask);
