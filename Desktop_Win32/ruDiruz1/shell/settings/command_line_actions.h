#pragma once
// What the application does with the parsed switches: the values it stores
// before any document exists, and the batch steps it runs on the opened
// project after the shell command.

#include "platform/kernel/store/archive_codes.h"
#include "shell/settings/command_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The application's default-paths section unless "reg" names another.
inline constexpr const char* default_paths_section_value = "Default Pathes";

// Set while the program runs as a batch tool.
extern bool g_bBatchMode;

// Values the application takes from the switches before the shell command.
struct Command_line_settings {
  std::optional<std::string> default_paths_section;  // replaces "Default Pathes"
  bool change_database = false;
  bool replace_repository = false;
  std::string repository_to_replace;
  std::string replacement_repository;
  bool upgrade = false;
  std::string login_user;
  Secret_text login_password;
  std::optional<std::string> settings_default_section;  // for SetDefaultSection
  bool no_log = false;
  bool revive = false;
};

[[nodiscard]] Command_line_settings ApplyCommandLine(const Command_line_values& values);

// The default-paths section the application uses after ApplyCommandLine.
[[nodiscard]] std::string default_paths_section_of(const Command_line_settings& settings);

// The mode word with the change-database and database-upgrade bits following
// the switches (set when given, cleared otherwise).
[[nodiscard]] std::uint32_t apply_archive_mode(std::uint32_t mode, const Command_line_values& values) noexcept;
// The bit the parser sets for "storeverindb" (never cleared).
[[nodiscard]] std::uint32_t parse_time_archive_mode(std::uint32_t mode, const Command_line_values& values) noexcept;

[[nodiscard]] bool is_batch_mode(const Command_line_values& values) noexcept;

enum class Shell_step_kind {
  rebuild_all_basic,         // Store_vm_builder::rebuild_all
  rebuild_user_interface,    // CZeriVidDoc::RebuildUserInterface
  load_layout_presets,       // User_layout_presets::load (false)
  evaluate_code,             // interpreter runs text; a Basic exception stops only that code
  evaluate_empty_code,       // "ef": an empty piece of code
  scan_broken_strings,       // iSystem::scan_broken_string_properties (result, 1, 1)
  request_full_build,        // CZeriVidDoc::RequestFullBuild (text)
  release_project,           // CZeriVidDoc::ReleaseProject (0, text)
  set_release_date,          // text read as a date; a null date changes nothing
  set_default_release_date,  // a default-constructed date
  save_as,                   // DoSave (text, TRUE)
  save_as_prompt,            // DoSave (NULL, TRUE)
  save,                      // DoFileSave
  set_debug_mode,            // SetDebugMode (TRUE)
  quit,                      // global_app_state.set_state (1, true)
};

struct Shell_step {
  Shell_step_kind kind;
  std::string text;

  friend bool operator==(const Shell_step&, const Shell_step&) = default;
};

struct After_shell_plan {
  bool batch_mode = false;
  // the log-in values of the application are emptied in every case
  std::vector<Shell_step> steps;
  // false ends the start-up ("q" with a document)
  bool continue_start_up = true;
};

// The steps after the shell command, in order; none without a project document.
[[nodiscard]] After_shell_plan AfterShellCommand(const Command_line_values& values, bool has_document);

[[nodiscard]] const char* shell_step_name(Shell_step_kind kind) noexcept;

// A run with any batch switch waits for no one: its message boxes go to the error
// log and standard error, and its exit status tells how the batch went.
namespace batch_exit {
inline constexpr int ok = 0;
inline constexpr int start_failed = 1;  // the program could not start (no main window, ...)
inline constexpr int open_failed = 2;   // the file named on the command line was not opened
inline constexpr int step_failed = 3;   // a batch step (Basic code, save, save as) failed
}  // namespace batch_exit

// The answer a message box of type `type` (the MB_ button bits) gets when nobody
// can answer it: the choice that changes and replaces nothing (OK, No, Cancel).
[[nodiscard]] int headless_message_box_answer(unsigned type) noexcept;
// A message as one line: line breaks and tabs become single blanks.
[[nodiscard]] std::string message_as_one_line(const std::string& text);
