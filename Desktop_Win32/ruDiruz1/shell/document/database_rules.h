// The project document's decisions around its database connection, portable so
// that the window code only shows what they answer: the password rule, the
// check-out question's remembered answer, the database settings read from the
// registry and the ini file, and the words of a password change's result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/database/database_store.h"

class CAbstractIniSettings;

// The refusal of a new password, or nullopt when it may be used: the entries
// agree, hold at least 8 characters, no white ones, a digit or other special
// character, and an upper and a lower letter.
[[nodiscard]] std::optional<std::string> new_password_refusal(std::string_view password, std::string_view repeated);

// Document flags of the check-out question.
inline constexpr std::uint32_t doc_flag_check_out_remembered = 0x2;
inline constexpr std::uint32_t doc_flag_check_out_yes = 0x4;

enum class Ask_end { yes, no, cancelled };

// The remembered answer, when there is one: asks nothing.
[[nodiscard]] std::optional<bool> remembered_check_out(std::uint32_t flags) noexcept;
// The flags after the question ended as `end` with "Apply to all items" `apply_to_all`;
// `check_out` receives whether to check the item out. A cancel answers no and
// remembers nothing, so an earlier "yes" cannot check items out afterwards.
[[nodiscard]] std::uint32_t after_check_out_question(std::uint32_t flags, Ask_end end, bool apply_to_all,
                                                     bool& check_out) noexcept;

// Where the database settings come from: the registry's "DB cache size" and
// "DB buffer size", the ini's "CacheSize", "DBEraseOldLocksTimeout" and
// "ReadBuffer"; ini values win, a size the user chose wins over both, then the
// bounds apply.
struct Db_setting_sources {
  std::optional<std::uint32_t> registry_cache, registry_buffer;
  std::optional<std::uint32_t> ini_cache, ini_lock_timeout_ms, ini_buffer;
  std::optional<std::uint32_t> ini_ping_interval_ms, ini_erase_locks_interval_ms;
  // What the user chose in "Database options" this session: over the others.
  std::optional<std::uint32_t> chosen_cache, chosen_buffer;
};

// The database options kept in the settings file: the keys the settings are read
// from, in the set the options dialogs write them to.
namespace db_settings_file {
inline constexpr const char* set = "Database";
inline constexpr const char* cache_size = "CacheSize";
inline constexpr const char* read_buffer = "ReadBuffer";
}  // namespace db_settings_file

// A size the user chose in "Database options", stored in the default section of
// the settings file so that later sessions start with it. Only a settings file
// that was read takes them: without one, nothing is written and the choice holds
// for the session. True when the settings hold the values afterwards.
bool store_db_options(CAbstractIniSettings* settings, std::optional<std::uint32_t> cache_size,
                      std::optional<std::uint32_t> read_buffer);
// The sizes the settings file holds, for the dialogs to show; nullopt when none.
struct Stored_db_options {
  std::optional<std::uint32_t> cache_size, read_buffer;
};
[[nodiscard]] Stored_db_options stored_db_options(CAbstractIniSettings* settings);

// How often a database project asks its server whether the connection still
// answers ("DBPingInterval") and clears old check-outs ("DBEraseOldLocksInterval");
// 0 never.
struct Db_timer_intervals {
  std::uint32_t ping_ms = 300000;
  std::uint32_t erase_old_locks_ms = 2400000;
  friend bool operator==(const Db_timer_intervals&, const Db_timer_intervals&) = default;
};
[[nodiscard]] Db_timer_intervals resolve_db_timer_intervals(const Db_setting_sources& sources) noexcept;
[[nodiscard]] kernel::database::Db_settings resolve_db_settings(const Db_setting_sources& sources,
                                                               std::uint32_t document_buffer_size);

// The message of a password change's result; empty for a result that shows none.
[[nodiscard]] std::string_view password_change_text(kernel::database::Password_change result) noexcept;

// The project file a new database's project is saved as: the document's path, else
// its title cut before its first of " #%;/\\", with ".vsp" after it.
[[nodiscard]] std::string proposed_project_file(const std::string& path, const std::string& title);
// Whether the project file can be made or written, tried without changing it: an
// existing file is opened to append and left as it was, and a file made for the
// trial is removed again. False for an empty name or a folder.
[[nodiscard]] bool project_file_can_be_written(const std::string& path);
// The message when it cannot.
[[nodiscard]] std::string project_file_refusal(const std::string& path);

// Disconnection into a project file: the file name and filter the save dialog
// starts with, chosen by the extension of the project's path.
struct Disconnect_file_choice {
  std::string file_name, filter;
};
[[nodiscard]] Disconnect_file_choice disconnect_file_choice(const std::string& path);
// Why the chosen file cannot take the project (the file connected to the
// database itself, or a read-only one); nullopt when it can.
[[nodiscard]] std::optional<std::string> disconnect_target_refusal(const std::string& chosen, const std::string& current,
                                                                  bool read_only);
// The refusal while items made in memory are not checked in.
[[nodiscard]] std::string unchecked_new_items_text(std::size_t count);
