/*
 * Decides questions around a project's database connection from plain values: whether a password
 * or target file is acceptable, which settings apply, and which text or filter to show. Refusals
 * come back as optional text, where nullopt means go on. The option functions work on a settings
 * object the caller owns, and one function touches the disk for a trial open. No state is kept
 * between calls, so the check-out answer lives in the flags word the caller passes in and stores
 * back.
 */
#include "shell/document/database_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "shell/settings/abstract_ini_settings.h"

namespace {

// A missing key and a negative number both give nullopt, so a stored -1 never turns into
// 4294967295 through the unsigned cast.
std::optional<std::uint32_t> stored_number(CAbstractIniSettings& settings, const char* key) {
  int value = 0;
  if (!settings.GetInt("", key, value) || value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The settings hold signed ints, so larger values are capped: 3000000000 is stored as 2147483647
// and does not wrap to a negative, which stored_number would then treat as absent.
int settings_int(std::uint32_t value) noexcept {
  return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

bool store_db_options(CAbstractIniSettings* settings, std::optional<std::uint32_t> cache_size,
                      std::optional<std::uint32_t> read_buffer) {
  if (!settings || !settings->IsParsed()) return false;
  // An absent size leaves its stored key as it was, so one option can be saved without disturbing
  // the other.
  if (cache_size) settings->SetInt("", db_settings_file::set, db_settings_file::cache_size, settings_int(*cache_size));
  if (read_buffer)
    settings->SetInt("", db_settings_file::set, db_settings_file::read_buffer, settings_int(*read_buffer));
  return true;
}

Stored_db_options stored_db_options(CAbstractIniSettings* settings) {
  Stored_db_options stored;
  // Without parsed settings both sizes stay nullopt, the same answer as for keys that are not
  // there.
  if (!settings || !settings->IsParsed()) return stored;
  stored.cache_size = stored_number(*settings, db_settings_file::cache_size);
  stored.read_buffer = stored_number(*settings, db_settings_file::read_buffer);
  return stored;
}

// The checks run in a fixed order and the first failure is the one reported: "abc" typed twice
// gets the length message, although it also lacks an upper letter and a digit.
std::optional<std::string> new_password_refusal(std::string_view password, std::string_view repeated) {
  if (password != repeated) return std::string("Password re-typed incorrectly");
  if (password.size() < 8) return std::string("Password should have minimum ") + "8" + " characters";
  bool upper = false, lower = false, white = false, other = false;
  for (const char c : password) {
    if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if ((c >= 9 && c <= 13) || c == ' ') {
      // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
      white = true;
    } else {
      // Everything left counts as special, including digits, punctuation and bytes outside ASCII.
      // "Abcdefg1" passes, while "Abcdefgh" is refused for want of such a character.
      other = true;
    }
  }
  if (white) return std::string("White characters are not allowed");
  if (!other) return std::string("At least one digit or special character is required");
  if (!upper || !lower) return std::string("At least one upper and one lower letter is required");
  return std::nullopt;
}

// The yes bit counts only beside the remembered bit: 0x6 gives true, 0x2 gives false, and 0x4
// alone gives nullopt, so the question is asked.
std::optional<bool> remembered_check_out(std::uint32_t flags) noexcept {
  if (!(flags & doc_flag_check_out_remembered)) return std::nullopt;
  return (flags & doc_flag_check_out_yes) != 0;
}

std::uint32_t after_check_out_question(std::uint32_t flags, Ask_end end, bool apply_to_all, bool& check_out) noexcept {
  check_out = end == Ask_end::yes;
  // Both bits go, so 0x6 becomes 0x0 and the next item asks again. Other bits of the word are
  // kept.
  if (end == Ask_end::cancelled) return flags & ~(doc_flag_check_out_remembered | doc_flag_check_out_yes);
  // The bit is set here but not cleared when apply_to_all is false. From flags 0, a yes for all
  // gives 0x6 and a no for all gives 0x2.
  if (apply_to_all) flags |= doc_flag_check_out_remembered;
  if (check_out) return flags | doc_flag_check_out_yes;
  return flags & ~doc_flag_check_out_yes;
}

// Later assignments override earlier ones, so the order of these lines is the precedence. With a
// registry cache of 100, an ini cache of 200 and no chosen size, 200 goes on to the bounds.
kernel::database::Db_settings resolve_db_settings(const Db_setting_sources& sources,
                                                  std::uint32_t document_buffer_size) {
  kernel::database::Db_settings settings;
  // The document's own buffer size is the weakest source and holds when no other gives one.
  settings.buffer_size = document_buffer_size;
  if (sources.registry_cache) settings.cache_size = *sources.registry_cache;
  if (sources.registry_buffer) settings.buffer_size = *sources.registry_buffer;
  if (sources.ini_cache) settings.cache_size = *sources.ini_cache;
  if (sources.ini_lock_timeout_ms) settings.erase_old_locks_ms = *sources.ini_lock_timeout_ms;
  if (sources.ini_buffer) settings.buffer_size = *sources.ini_buffer;
  if (sources.chosen_cache) settings.cache_size = *sources.chosen_cache;
  if (sources.chosen_buffer) settings.buffer_size = *sources.chosen_buffer;
  // Bounding comes last so that it covers every source, the user's choice included.
  return kernel::database::bounded(settings);
}

Db_timer_intervals resolve_db_timer_intervals(const Db_setting_sources& sources) noexcept {
  // An interval missing from the ini keeps the default of its member; a 0 that is present replaces
  // it and turns the timer off.
  Db_timer_intervals intervals;
  if (sources.ini_ping_interval_ms) intervals.ping_ms = *sources.ini_ping_interval_ms;
  if (sources.ini_erase_locks_interval_ms) intervals.erase_old_locks_ms = *sources.ini_erase_locks_interval_ms;
  return intervals;
}

std::string_view password_change_text(kernel::database::Password_change result) noexcept {
  using kernel::database::Password_change;
  switch (result) {
    case Password_change::changed:
      return "Password was changed";
    case Password_change::not_changed:
      return "Password was not changed";
    case Password_change::wrong_password:
      return "Incorect password";
    case Password_change::cannot_change:
      return "Cannot change password.";
  }
  // Reached for a value outside the cases above; the empty view means there is nothing to show.
  return {};
}

std::string proposed_project_file(const std::string& path, const std::string& title) {
  if (!path.empty()) return path;
  // "Plant #2" is cut at the space and gives "Plant.vsp". Without a separator, find_first_of
  // returns npos and substr keeps the whole title.
  return title.substr(0, title.find_first_of(" #%;/\\")) + ".vsp";
}

bool project_file_can_be_written(const std::string& path) {
  if (path.empty()) return false;
  const std::filesystem::path file(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  // Recorded before the trial open, which may itself create the file; afterwards the two
  // situations could not be told apart.
  const bool existed = std::filesystem::exists(status);
  if (existed && std::filesystem::is_directory(status)) return false;
  {
    // Append mode creates a missing file but does not truncate an existing one. The inner block
    // closes the stream before the removal below, since Windows normally refuses to delete a file
    // that is still open.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return false;
  }
  if (!existed) std::filesystem::remove(file, error);
  return true;
}

std::string project_file_refusal(const std::string& path) { return "Could not create or open file!\n" + path; }

Disconnect_file_choice disconnect_file_choice(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // The extension is taken without its dot, and a path with no dot gives an empty one, which ends
  // in the empty choice below.
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  if (extension == "vsp") return {"*.vsp", "Project Files (*.vsp)|*.vsp|Template Files (*.vst)|*.vst||"};
  if (extension == "vsr") return {"*.vsr", "Repository Files (*.vsr) |*.vsr||"};
  if (extension == "vst") return {"*.vst", "*"};
  return {};
}

std::optional<std::string> disconnect_target_refusal(const std::string& chosen, const std::string& current,
                                                     bool read_only) {
  // The paths are compared as text, and this test comes before the read-only one, so its message
  // wins when both apply.
  if (chosen == current) return std::string("Can not overwrite file connected to database.\nPlease try again.");
  if (read_only) return std::string("File is read only. Cannot continue");
  return std::nullopt;
}

std::string unchecked_new_items_text(std::size_t count) {
  return "There are " + std::to_string(count) + " new items in memory which have not beed checked in.\n" +
         "Can not continue. Please check in all items first.";
}
