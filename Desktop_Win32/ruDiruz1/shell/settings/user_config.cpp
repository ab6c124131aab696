/*
 * Handles two start-up jobs from the settings: pointing the error log at a file, and filling the
 * user folder with files from the program folder. CreateUserConfigFiles calls CreateUserConfig
 * once per settings key. That function settles the file name, leaves a readable user file alone,
 * and otherwise reads the default into memory and writes it out under the same name. A failure is
 * logged on the error channel and shown to the user through the services.
 */
#include "shell/settings/user_config.h"

#include "platform/kernel/store/file_system.h"
#include "platform/viz_os/file_names.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/settings_file_names.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

using namespace settings_names;

// unique_ptr calls its deleter only for a non-null pointer, so fclose never gets the null of a
// failed open.
struct File_closer {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, File_closer>;

void log_error(const std::string& text) { Activity_register(error_log_channel, error_log_level) << text; }

// Tests by opening: a file that exists but cannot be opened for reading counts as absent. The
// handle closes on return.
bool file_readable(const std::string& path) {
  File file(viz_os::open_file(path, "r"));
  return file != nullptr;
}

}  // namespace

std::string error_log_path(CAbstractIniSettings& settings, const std::string& exe_directory) {
  int enabled = 0;
  // A missing entry counts as off, the same as 0.
  if (!settings.GetInt("", enable_error_logging, enabled) || enabled == 0) return std::string();
  std::string folder;
  settings.GetString("", error_log_dir_path, folder);
  // A folder from the settings gets a separator, so "D:/logs" becomes "D:/logs/" plus the file
  // name. exe_directory is joined as it stands and must already end with one.
  if (!folder.empty()) return folder + "/" + error_log_file;
  return exe_directory + error_log_file;
}

std::string SetUpErrorLogging(CAbstractIniSettings* settings, const std::string& exe_directory) {
  if (settings == nullptr) return std::string();
  const std::string path = error_log_path(*settings, exe_directory);
  if (path.empty()) return path;
  // The channel gets its file name before the first line is written to it.
  Activity_register::set_registry_file_name(error_log_channel, path);
  log_error("Started...");
  return path;
}

std::string format_config_copy_failure(const std::string& destination, const std::string& source) {
  return std::string(
             "Failed to write Program Settings. Please contact Your Administrator and Kavra Support. "
             "You are using Default Program Settings now.") +
         "\n\n" + "Destination Program Settings file path" + ": " + destination + "\n" +
         "Source Program Settings file path" + ": " + source + "\n";
}

void report_config_copy_failure(const std::string& destination, const std::string& source,
                                const User_config_services& services) {
  // Either service may be left unset; calling an empty std::function would throw.
  if (services.show_message) services.show_message(format_config_copy_failure(destination, source));
}

int CreateUserConfig(CAbstractIniSettings& settings, const std::string& key, const std::string& program_folder,
                     const std::string& user_folder, const std::string& default_name,
                     const User_config_services& services) {
  std::string name;
  // An empty value is treated like a missing entry, since an empty name would make both paths
  // below name folders.
  if (!settings.GetString("", key, name) || name.empty()) {
    log_error("No entry in store_config file for: " + key);
    name = default_name;
  }

  const std::string destination = user_folder + name;
  // A file the user already has ends the work here, so later changes to the default do not reach
  // it.
  if (file_readable(destination)) return 0;

  const std::string source = program_folder + name;
  if (services.create_directory) services.create_directory(user_folder);

  // The copy goes through a new temporary file beside the destination (never a file
  // of the user's) and is renamed at the end, so a failure leaves no partial user file.
  std::string text;
  const viz_os::Small_file read = viz_os::read_small_file(source, text);
  if (read != viz_os::Small_file::read) {
    log_error(read == viz_os::Small_file::too_large ? viz_os::too_large_message("default config file", source)
                                                    : "Can not open default config file: " + source);
    report_config_copy_failure(destination, source, services);
    return 1;
  }
  const std::vector<std::uint8_t> buffer(text.begin(), text.end());
  if (file_readable(destination)) return 0;  // made meanwhile by another start
  kernel::store::File_system files;
  std::string error;
  if (!files.write_file_replace(destination, buffer, error)) {
    log_error("Can not create user config file: " + destination);
    report_config_copy_failure(destination, source, services);
    return 1;
  }
  return 0;
}

void CreateUserConfigFiles(CAbstractIniSettings* settings, const std::string& program_folder,
                           const std::string& user_folder, const User_config_services& services) {
  if (settings == nullptr || !settings->IsParsed()) return;
  // The results are not looked at: a failed copy does not stop the next, and one start can show up
  // to three messages.
  CreateUserConfig(*settings, kavra_user_config, program_folder, user_folder, user_config_file, services);
  CreateUserConfig(*settings, kavra_profile, program_folder, user_folder, profile_file, services);
  CreateUserConfig(*settings, excel_profile, program_folder, user_folder, excel_profile_file, services);
}
