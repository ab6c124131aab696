#pragma once
// File names, keys and sections of the settings file and the user configuration.

namespace settings_names {

inline constexpr const char* kSettingsFile = "store_config.xml";
inline constexpr const char* kSettingsFileFallback = "ruDiruz.cfg";
inline constexpr const char* kRootElement = "RUDiruzEnvironment";
inline constexpr const char* kDefaultSection = "Default";

// keys of the default section
inline constexpr const char* kRepositories = "Repositories";
inline constexpr const char* kBasicModules = "BasicModules";
inline constexpr const char* kTemplates = "Templates";
inline constexpr const char* kProjects = "Projects";
inline constexpr const char* kUpgradeRepositories = "UpgradeRepositories";
inline constexpr const char* kUpdateExe = "UpdateExe";
inline constexpr const char* kMakeBackup = "MakeBackup";
inline constexpr const char* kWindowsMode = "WindowsMode";
inline constexpr const char* kCharset = "Charset";
inline constexpr const char* kShowTopicId = "ShowTopicId";
inline constexpr const char* kEnableErrorLogging = "EnableErrorLogging";
inline constexpr const char* kErrorLogDirPath = "ErrorLogDirPath";
inline constexpr const char* kKavraUserConfig = "KavraUserConfig";
inline constexpr const char* kKavraProfile = "KavraProfile";
inline constexpr const char* kExcelProfile = "ExcelProfile";

// user configuration
inline constexpr const char* kUserConfigFile = "KAVRAUserConfig.ini";
inline constexpr const char* kProfileFile = "Kavra.vss";
inline constexpr const char* kExcelProfileFile = "excelprofile.vss";
inline constexpr const char* kUserConfigSection = "Settings";

// error log
inline constexpr const char* kErrorLogFile = "___vqs_errors___.txt";
inline constexpr int kErrorLogChannel = 8;
inline constexpr int kErrorLogLevel = 5;

}  // namespace settings_names
