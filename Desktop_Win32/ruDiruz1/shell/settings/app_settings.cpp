#include "shell/settings/app_settings.h"

#include "platform/viz_os/file_names.h"
#include "shell/settings/profile_ini.h"
#include "shell/settings/settings_file_names.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

using namespace settings_names;

bool file_readable(const std::string& path) {
  std::FILE* file = viz_os::open_file(path, "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string folder_setting(CAbstractIniSettings& settings, const char* key) {
  std::string value;
  settings.GetString("", key, value);
  return settings.NormalizePath(value);
}

void read_user_config(const std::string& text, const User_config_location& location, std::string& projects,
                      std::string& templates) {
  auto absolute = [&location](const std::string& value) {
    return location.make_absolute ? location.make_absolute(value) : MakeAbsolutePathDefault(value);
  };
  projects = absolute(profile_ini::ReadValue(text, kUserConfigSection, kProjects, ""));
  templates = absolute(profile_ini::ReadValue(text, kUserConfigSection, kTemplates, ""));
}

}  // namespace

std::string MakeAbsolutePathDefault(const std::string& path) {
  const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (drive || (!path.empty() && (path[0] == '\\' || path[0] == '/'))) return path;
  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  if (error) return path;
  if (!current.empty() && current.back() != '\\' && current.back() != '/')
    current += static_cast<char>(std::filesystem::path::preferred_separator);
  return current + path;
}

bool ReadUserConfigPaths(const User_config_location& location, std::string& projects, std::string& templates,
                         std::string* refusal) {
  for (const std::string& folder : {location.user_folder, location.program_folder}) {
    const std::string path = folder + kUserConfigFile;
    if (!file_readable(path)) continue;
    std::string text;
    if (viz_os::read_small_file(path, text) == viz_os::Small_file::too_large) {
      if (refusal && refusal->empty())
        *refusal = viz_os::too_large_message("user configuration file", path) + " Its folders are not used.";
      continue;
    }
    read_user_config(text, location, projects, templates);
    return true;
  }
  return false;
}

void ReadSettings(CAbstractIniSettings& settings, const User_config_location& location, App_settings& app) {
  if (!settings.IsParsed()) return;
  app.repositories = folder_setting(settings, kRepositories);
  app.basic_modules = folder_setting(settings, kBasicModules);
  if (!ReadUserConfigPaths(location, app.projects, app.templates, &app.user_config_error)) {
    app.templates = folder_setting(settings, kTemplates);
    app.projects = folder_setting(settings, kProjects);
  }
  app.upgrade_repositories = folder_setting(settings, kUpgradeRepositories);
  app.update_exe = folder_setting(settings, kUpdateExe);

  int make_backup = 0;
  settings.GetInt("", kMakeBackup, make_backup);
  app.make_backup = make_backup != 0;
}

void ReadWindowsMode(CAbstractIniSettings& settings, App_settings& app) {
  int value = 1;
  if (settings.GetInt("", kWindowsMode, value)) app.windows_mode = value != 0;
}

void ReadCharset(CAbstractIniSettings& settings, App_settings& app) {
  int value = 1;
  if (settings.GetInt("", kCharset, value) && value >= 0) app.charset = value;
}

void ReadShowTopicId(CAbstractIniSettings& settings, App_settings& app) {
  int value = 0;
  if (settings.GetInt("", kShowTopicId, value)) app.show_topic_id = value != 0;
}

void ReadStartUpSettings(CAbstractIniSettings& settings, const User_config_location& location, App_settings& app) {
  if (!settings.IsParsed()) return;
  ReadSettings(settings, location, app);
  ReadWindowsMode(settings, app);
  ReadCharset(settings, app);
  ReadShowTopicId(settings, app);
}
