/*
 * Gathers the fixed names and numbers that settings and error-log code share, so that each is
 * spelled in one place. The strings are plain pointers: compare them as std::string or by content,
 * since "==" between two of them compares addresses.
 */
#pragma once
// File names, keys and sections of the settings file and the user configuration.

namespace settings_names {

inline constexpr const char* settings_file = "store_config.xml";
inline constexpr const char* settings_file_fallback = "ruDiruz.cfg";
inline constexpr const char* root_element = "RUDiruzEnvironment";
// Not the same as the default-paths section "Default Pathes", which has its own constant and can
// be replaced from the command line.
inline constexpr const char* default_section = "Default";

// keys of the default section
inline constexpr const char* repositories_value = "Repositories";
inline constexpr const char* basic_modules_value = "BasicModules";
inline constexpr const char* templates_value = "Templates";
inline constexpr const char* projects_value = "Projects";
inline constexpr const char* upgrade_repositories_value = "UpgradeRepositories";
inline constexpr const char* update_exe_value = "UpdateExe";
inline constexpr const char* make_backup_value = "MakeBackup";
inline constexpr const char* windows_mode_value = "WindowsMode";
inline constexpr const char* charset_value = "Charset";
inline constexpr const char* show_topic_id_value = "ShowTopicId";
inline constexpr const char* generate_pages_value = "GeneratePages";
inline constexpr const char* enable_error_logging = "EnableErrorLogging";
inline constexpr const char* error_log_dir_path = "ErrorLogDirPath";
// These three are keys to look up, not file names; the file names are the separate constants
// below.
inline constexpr const char* kavra_user_config = "KavraUserConfig";
inline constexpr const char* kavra_profile = "KavraProfile";
inline constexpr const char* excel_profile = "ExcelProfile";

// user configuration
inline constexpr const char* user_config_file = "KAVRAUserConfig.ini";
inline constexpr const char* profile_file = "Kavra.vss";
inline constexpr const char* excel_profile_file = "excelprofile.vss";
inline constexpr const char* user_config_section = "Settings";

// error log
inline constexpr const char* error_log_file = "___vqs_errors___.txt";
// log_unhandled_exception passes this channel and the level below to Activity_register, so
// changing either also changes where or how crash lines are logged.
inline constexpr int error_log_channel = 8;
inline constexpr int error_log_level = 5;

}  // namespace settings_names
