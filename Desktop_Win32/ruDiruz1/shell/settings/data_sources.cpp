/*
 * Turns the registered database engines into list rows and looks up the setting behind a chosen
 * name. A null or unparsed settings object is accepted and yields the placeholder row or an empty
 * string.
 */
#include "shell/settings/data_sources.h"

#include "shell/settings/abstract_ini_settings.h"

std::vector<std::string> data_source_rows(CAbstractIniSettings* settings) {
  std::vector<std::string> rows;
  if (settings && settings->IsParsed()) {
    std::vector<std::string> names, values;
    // the set lookup takes no empty name for the default section
    settings->GetSetEntries(settings->DefaultSection(), data_sources_set, names, values);
    // A name with no value at its index counts as disabled, just like one whose value is empty.
    for (std::size_t i = 0; i < names.size(); ++i)
      rows.push_back(i < values.size() && !values[i].empty() ? names[i] : names[i] + data_source_disabled);
  }
  if (rows.empty()) rows.emplace_back(data_sources_not_registered);
  return rows;
}

std::string data_source_setting(CAbstractIniSettings* settings, const std::string& chosen) {
  std::string value;
  if (chosen.empty() || !settings || !settings->IsParsed() || !settings->GetString("", chosen, value)) return {};
  return value;
}
