#pragma once
// Start-up duties driven by the settings file: the error log and the user's
// private copies of the configuration files of the program folder.

#include "shell/settings/abstract_ini_settings.h"

#include <functional>
#include <string>

// What the copies need of the platform and the window side.
struct User_config_services {
  // creates a folder (also when it exists)
  std::function<void(const std::string& folder)> create_directory;
  // shows a message to the user
  std::function<void(const std::string& text)> show_message;
};

// The error log file that the settings ask for; empty when logging is off.
std::string error_log_path(CAbstractIniSettings& settings, const std::string& exe_directory);

// Points the error log channel at its file and writes the first line, when the
// settings switch logging on. Returns the log path, or empty.
std::string SetUpErrorLogging(CAbstractIniSettings* settings, const std::string& exe_directory);

// The failure message of a configuration copy.
std::string format_config_copy_failure(const std::string& destination, const std::string& source);
void report_config_copy_failure(const std::string& destination, const std::string& source,
                                const User_config_services& services);

// Copies one configuration file into the user folder unless the user already
// has it. Folders end with a separator. 0 when the user copy exists or was
// made, 1 after a failure (no partial user file is left behind).
int CreateUserConfig(CAbstractIniSettings& settings, const std::string& key, const std::string& program_folder,
                     const std::string& user_folder, const std::string& default_name,
                     const User_config_services& services);

// The three copies, only when a settings file was read.
void CreateUserConfigFiles(CAbstractIniSettings* settings, const std::string& program_folder,
                           const std::string& user_folder, const User_config_services& services);
