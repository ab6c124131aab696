#pragma once
// The folders and switches the application reads from the settings at start-up.

#include "shell/settings/abstract_ini_settings.h"

#include <functional>
#include <optional>
#include <string>

struct App_settings {
  std::string repositories;  // also the kernel's repositories path
  std::string basic_modules;
  std::string templates;
  std::string projects;
  std::string upgrade_repositories;
  std::string update_exe;
  bool make_backup = false;
  bool windows_mode = true;
  std::optional<int> charset;  // for vqSetDefaultCharSet, when given and not negative
  bool show_topic_id = false;
  // Pages without a definition get controls made from their type's properties.
  bool generate_pages = false;
  std::string user_config_error;  // why the user configuration file was not read; empty when it was
};

// Where the user configuration ini is looked for, and how its folders are
// made absolute (xfile::MakeAbsolutePath on the window side).
struct User_config_location {
  std::string user_folder;     // ends with a separator
  std::string program_folder;  // ends with a separator
  std::function<std::string(const std::string&)> make_absolute;
};

// Relative paths joined to the current folder; absolute ones unchanged.
std::string make_absolute_path_default(const std::string& path);

// "Projects" and "Templates" of the user configuration ini in the user folder,
// else the program folder. False when neither exists (the folders unchanged).
// A file larger than a settings file may be is passed over, and `refusal`
// says so.
bool ReadUserConfigPaths(const User_config_location& location, std::string& projects, std::string& templates,
                         std::string* refusal = nullptr);

void ReadSettings(CAbstractIniSettings& settings, const User_config_location& location, App_settings& app);
void ReadWindowsMode(CAbstractIniSettings& settings, App_settings& app);
void ReadCharset(CAbstractIniSettings& settings, App_settings& app);
void ReadShowTopicId(CAbstractIniSettings& settings, App_settings& app);
void read_generate_pages(CAbstractIniSettings& settings, App_settings& app);

// All four in start-up order; nothing when no settings file was read.
void read_start_up_settings(CAbstractIniSettings& settings, const User_config_location& location, App_settings& app);
