#pragma once
// What the two "Database options" dialogs show and decide, apart from their
// windows: the status text, the access-mode rule that enables and sets the
// check-in boxes, and the values their OK hands back.

#include <optional>
#include <string>

// The project as the dialogs see it; `database_path` is empty for a project in
// a binary file.
struct Db_options_source {
  std::string engine;         // the database engine's name
  std::string database_path;  // where the project is kept in the database
  bool local_only = false;    // only "Local file, synchronize on demand" may be chosen
  bool synchronized = false;  // a local file synchronised with the database on demand
  bool names_explicit = false;
  bool check_in_disabled = false;
  std::string user_name, computer_name;
  long refresh_rate_ms = 0;
  // The sizes the settings file keeps from an earlier choice; the fields start
  // with them instead of the fixed sizes.
  std::optional<int> stored_cache_size, stored_read_buffer;
};

// "Database options" of the project (`CDbSettingDialog`).
struct Db_options {
  std::string status;
  int access_mode = -1;  // 0 to 2 (3 hidden); -1 none checked
  bool check_in_disabled = false;
  bool leave_master_version = false;
  int cache_size = 50000;
  bool use_current_names = true;
  std::string user_name, computer_name;
  long refresh_rate_s = 0;
  // enabling of the controls
  bool always_connected_enabled = true;
  bool check_in_disabled_enabled = true;
  bool leave_master_version_enabled = false;
};

[[nodiscard]] Db_options db_options_of(const Db_options_source& source);
// The access-mode rule, run at start and on a click of a mode: `previous` is the
// mode before, `options.access_mode` the one the controls show now.
void apply_access_mode(Db_options& options, int previous);
// The cache size as OK leaves it: within 100 to 100000.
[[nodiscard]] int bounded_cache_size(int size) noexcept;

// "Database options" of the user (`CUserDbSettingDialog`).
struct User_db_options {
  std::string status;
  long refresh_rate_s = 0;
  int cache_size = 50000;
  int read_buffer = 500;
};
[[nodiscard]] User_db_options user_db_options_of(const Db_options_source& source);
// The refresh rate OK stores, in milliseconds: a negative entry becomes 20 seconds.
[[nodiscard]] long user_refresh_rate_ms(long seconds) noexcept;
