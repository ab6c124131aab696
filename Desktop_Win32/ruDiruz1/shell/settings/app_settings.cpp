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
    return location.make_absolute ? location.make_absolute(value) : make_absolute_path_default(value);
  };
  projects = absolute(profile_ini::read_value(text, user_config_section, projects_value, ""));
  templates = absolute(profile_ini::read_value(text, user_config_section, templates_value, ""));
}

}  // namespace

std::string make_absolute_path_default(const std::string& path) {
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
    const std::string path = folder + user_config_file;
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
  app.repositories = folder_setting(settings, repositories_value);
  app.basic_modules = folder_setting(settings, basic_modules_value);
  if (!ReadUserConfigPaths(location, app.projects, app.templates, &app.user_config_error)) {
    app.templates = folder_setting(settings, templates_value);
    app.projects = folder_setting(settings, projects_value);
  }
  app.upgrade_repositories = folder_setting(settings, upgrade_repositories_value);
  app.update_exe = folder_setting(settings, update_exe_value);

  int make_backup = 0;
  settings.GetInt("", make_backup_value, make_backup);
  app.make_backup = make_backup != 0;
}

void ReadWindowsMode(CAbstractIniSettings& settings, App_settings& app) {
  int value = 1;
  if (settings.GetInt("", windows_mode_value, value)) app.windows_mode = value != 0;
}

void ReadCharset(CAbstractIniSettings& settings, App_settings& app) {
  int value = 1;
  if (settings.GetInt("", charset_value, value) && value >= 0) app.charset = value;
}

void ReadShowTopicId(CAbstractIniSettings& settings, App_settings& app) {
  int value = 0;
  if (settings.GetInt("", show_topic_id_value, value)) app.show_topic_id = value != 0;
}

void read_generate_pages(CAbstractIniSettings& settings, App_settings& app) {
  int value = 0;
  if (settings.GetInt("", generate_pages_value, value)) app.generate_pages = value != 0;
}

void read_start_up_settings(CAbstractIniSettings& settings, const User_config_location& location, App_settings& app) {
  if (!settings.IsParsed()) return;
  ReadSettings(settings, location, app);
  ReadWindowsMode(settings, app);
  ReadCharset(settings, app);
  ReadShowTopicId(settings, app);
  read_generate_pages(settings, app);
}
