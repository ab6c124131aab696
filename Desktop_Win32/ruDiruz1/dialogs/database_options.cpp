/*
 * Turns a project's database settings into the starting values of two dialogs and applies the
 * rules that follow a choice or an OK. Everything is computed from the arguments, so no state is
 * kept between calls. Whether the database path is empty decides the status text of both dialogs.
 */
#include "dialogs/database_options.h"

#include <algorithm>

namespace {

constexpr const char* local_status = "Status: local project in binary file";

}  // namespace

Db_options db_options_of(const Db_options_source& source) {
  Db_options options;
  const bool database = !source.database_path.empty();
  options.status = database ? "Database engine: " + source.engine + "\nDatabase path: " + source.database_path
                            : std::string(local_status);
  // Without a database no mode is checked (-1); with one, a synchronized project starts in mode 2
  // and any other in mode 0.
  options.access_mode = !database ? -1 : source.synchronized ? 2 : 0;
  if (source.local_only) {
    options.access_mode = 2;
    options.always_connected_enabled = false;
  }
  options.check_in_disabled = source.check_in_disabled;
  options.use_current_names = !source.names_explicit;
  options.user_name = source.user_name;
  options.computer_name = source.computer_name;
  options.refresh_rate_s = source.refresh_rate_ms / 1000;
  if (source.stored_cache_size) options.cache_size = *source.stored_cache_size;
  return options;
}

void apply_access_mode(Db_options& options, int previous) {
  const bool changed = options.access_mode != previous;
  if (options.access_mode == 2) {
    // The ticks are reset only when the mode really changes, so running the rule again with the
    // same mode keeps what the user ticked.
    if (changed) {
      options.check_in_disabled = false;
      options.leave_master_version = false;
    }
    options.check_in_disabled_enabled = true;
  } else {
    if (changed) {
      options.check_in_disabled = true;
      options.leave_master_version = false;
    }
    options.check_in_disabled_enabled = false;
  }
  options.leave_master_version_enabled = false;
}

int bounded_cache_size(int size) noexcept { return std::clamp(size, 100, 100000); }

User_db_options user_db_options_of(const Db_options_source& source) {
  User_db_options options;
  if (source.database_path.empty()) {
    options.status = local_status;
  } else {
    for (const char c : source.database_path) {
      options.status += c;
      // A path such as a;b is shown as a; b.
      if (c == ';') options.status += ' ';
    }
  }
  options.refresh_rate_s = source.refresh_rate_ms / 1000;
  if (source.stored_cache_size) options.cache_size = *source.stored_cache_size;
  if (source.stored_read_buffer) options.read_buffer = *source.stored_read_buffer;
  return options;
}

// Zero stays zero; an entry of -5 gives 20000.
long user_refresh_rate_ms(long seconds) noexcept { return (seconds < 0 ? 20 : seconds) * 1000; }
