#pragma once
// The database engines a project can be connected to: the set "DataSources" of
// the settings file's default section, one entry per engine whose value names
// its library (an empty value: the engine is registered but disabled).

#include <string>
#include <vector>

class CAbstractIniSettings;

inline constexpr const char* data_sources_set = "DataSources";
inline constexpr const char* data_source_disabled = " (disabled)";
inline constexpr const char* data_sources_not_registered = " (data sources not registered)";

// The rows of the engine list: each entry's name, with " (disabled)" after one
// without a value; the single row " (data sources not registered)" when there
// are none or no settings file was read.
[[nodiscard]] std::vector<std::string> data_source_rows(CAbstractIniSettings* settings);
// What the chosen row stands for: the default section's text under that name;
// empty when nothing was chosen, no settings file was read or nothing is stored.
[[nodiscard]] std::string data_source_setting(CAbstractIniSettings* settings, const std::string& chosen);
