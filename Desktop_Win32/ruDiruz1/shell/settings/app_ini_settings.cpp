#include "shell/settings/app_ini_settings.h"

#include "shell/settings/settings_file_names.h"

#include "platform/viz_os/file_names.h"
#include "shell/settings/settings_xml_reader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

bool equal_no_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string attribute(const std::vector<std::string>& attributes, std::size_t position) {
  const std::size_t at = position * 2 + 1;
  return at < attributes.size() ? attributes[at] : std::string();
}

std::size_t find_either(const std::string& text, const char* first, const char* second) {
  std::size_t at = text.find(first);
  if (at == std::string::npos) at = text.find(second);
  return at;
}

}  // namespace

// ---------------------------------------------------------------- handler

void CAppIniHandler::startElement(const std::string& name, const std::vector<std::string>& attributes) {
  if (equal_no_case(name, "section"))
    m_store->begin_section(attribute(attributes, 0));
  else if (equal_no_case(name, "set"))
    m_store->BeginSet(attribute(attributes, 0));
  else if (equal_no_case(name, "entry"))
    m_store->add_entry(attribute(attributes, 0), attribute(attributes, 1));
}

void CAppIniHandler::endElement(const std::string& name) {
  if (equal_no_case(name, "section"))
    m_store->end_section();
  else if (equal_no_case(name, "set"))
    m_store->EndSet();
}

// ---------------------------------------------------------------- records

CAppIniSettings::Entry_record* CAppIniSettings::Section_record::find(const std::string& key) {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second].second;
}

void CAppIniSettings::Section_record::store(const std::string& key, Entry_record entry) {
  if (Entry_record* existing = find(key)) {
    *existing = std::move(entry);
    return;
  }
  index.emplace(key, entries.size());
  entries.emplace_back(key, std::move(entry));
}

bool CAppIniSettings::Section_record::has_set(const std::string& set) const {
  for (const std::string& name : set_names) {
    if (name == set) return true;
  }
  return false;
}

// ---------------------------------------------------------------- store

CAppIniSettings::CAppIniSettings() : m_default_section(settings_names::default_section) { SetIniSettings(this); }

CAppIniSettings::~CAppIniSettings() {
  if (GetIniSettings() == this) SetIniSettings(nullptr);
}

void CAppIniSettings::LocateConfigFile(const std::string& program_path) {
  std::string folder = program_path;
  char separator = '\\';
  const std::size_t last = program_path.find_last_of("\\/");
  if (last != std::string::npos) {
    folder = program_path.substr(0, last);
    separator = program_path[last];  // a path written with "/" keeps "/"
  }
  if (folder.empty() || !is_separator(folder.back())) folder += separator;
  {
    std::lock_guard lock(m_mutex);
    m_config_folder = folder;
  }
  if (Load(folder + settings_names::settings_file)) return;
  const std::string first_error = LoadError();
  if (!Load(folder + settings_names::settings_file_fallback) && LoadError().empty() && !first_error.empty()) {
    std::lock_guard lock(m_mutex);
    m_load_error = first_error;  // the file that is there but cannot be read is the one to report
  }
}

bool CAppIniSettings::Load(const std::string& file_path) {
  {
    std::lock_guard lock(m_mutex);
    m_file_path = file_path;
    m_parsed = false;
    m_load_error.clear();
  }
  std::string content;
  const viz_os::Small_file read = viz_os::read_small_file(file_path, content);
  if (read == viz_os::Small_file::missing || read == viz_os::Small_file::failed) {
    const int e = errno;
    const auto name = viz_os::path_from_utf8(file_path);
    std::error_code ec;
    if (name && std::filesystem::exists(*name, ec)) {
      std::lock_guard lock(m_mutex);
      m_load_error = "The settings file " + file_path + " cannot be read (" + std::strerror(e) +
                     "). The default settings are used.";
    }
    return false;
  }
  std::lock_guard lock(m_mutex);
  if (read == viz_os::Small_file::too_large) {
    m_load_error = viz_os::too_large_message("settings file", file_path) + " The default settings are used.";
    return true;
  }
  CAppIniHandler handler(*this);
  Settings_xml_events events;
  events.start_element = [&handler](const std::string& name, const std::vector<std::string>& attributes) {
    handler.startElement(name, attributes);
  };
  events.end_element = [&handler](const std::string& name) { handler.endElement(name); };
  const Settings_xml_result result = read_settings_xml(content, events);
  if (!result.ok) {
    // Nothing of a malformed file is taken: the defaults apply, and the file stays as it is.
    m_load_error = "The settings file " + file_path + " is not well-formed (line " + std::to_string(result.line) +
                   ": " + result.message + "). The default settings are used.";
    return true;
  }
  m_parsed = true;
  return true;
}

CAppIniSettings::Section_record* CAppIniSettings::FindSection(const std::string& name) {
  auto it = m_sections.find(name);
  return it == m_sections.end() ? nullptr : it->second.get();
}

CAppIniSettings::Section_record& CAppIniSettings::FindOrCreateSection(const std::string& name, bool& created) {
  created = false;
  if (Section_record* section = FindSection(name)) return *section;
  created = true;
  auto& slot = m_sections[name];
  slot = std::make_unique<Section_record>();
  m_section_names.push_back(name);
  return *slot;
}

const std::string& CAppIniSettings::SectionOrDefault(const std::string& name) const {
  return name.empty() ? m_default_section : name;
}

bool CAppIniSettings::lookup(const std::string& section_name, const std::string& key, std::string& value) {
  const std::string name = SectionOrDefault(section_name);
  bool created = false;
  Section_record& section = FindOrCreateSection(name, created);
  if (created) m_current_section = name;
  const Entry_record* entry = section.find(key);
  if (entry == nullptr) return false;
  value = entry->value;
  return true;
}

bool CAppIniSettings::GetInt(const std::string& section, const std::string& key, int& value) {
  std::lock_guard lock(m_mutex);
  std::string text;
  if (!lookup(section, key, text)) return false;
  value = settings_text_to_int(text);
  return true;
}

bool CAppIniSettings::GetString(const std::string& section, const std::string& key, std::string& value) {
  std::lock_guard lock(m_mutex);
  return lookup(section, key, value);
}

bool CAppIniSettings::SetEntry(const std::string& section_name, const std::string& set, const std::string& key,
                                const std::string& value) {
  bool created = false;
  Section_record& section = FindOrCreateSection(SectionOrDefault(section_name), created);
  if (!section.has_set(set)) section.set_names.push_back(set);
  section.store(key, Entry_record{value, set});
  return true;
}

bool CAppIniSettings::SetInt(const std::string& section, const std::string& set, const std::string& key, int value) {
  std::lock_guard lock(m_mutex);
  return SetEntry(section, set, key, std::to_string(value));
}

bool CAppIniSettings::SetString(const std::string& section, const std::string& set, const std::string& key,
                                const std::string& value) {
  std::lock_guard lock(m_mutex);
  return SetEntry(section, set, key, value);
}

void CAppIniSettings::GetSetEntries(const std::string& section_name, const std::string& set,
                                    std::vector<std::string>& keys, std::vector<std::string>& values) {
  std::lock_guard lock(m_mutex);
  keys.clear();
  values.clear();
  const Section_record* section = FindSection(section_name);
  if (section == nullptr) return;
  for (const auto& [key, entry] : section->entries) {
    if (entry.set == set) {
      keys.push_back(key);
      values.push_back(entry.value);
    }
  }
}

bool CAppIniSettings::IsParsed() const {
  std::lock_guard lock(m_mutex);
  return m_parsed;
}

bool CAppIniSettings::HasSet(const std::string& set) {
  std::lock_guard lock(m_mutex);
  const Section_record* section = FindSection(m_default_section);
  return section != nullptr && section->has_set(set);
}

void CAppIniSettings::SetDefaultSection(const std::string& section) {
  std::lock_guard lock(m_mutex);
  m_default_section = section;
}

std::string CAppIniSettings::NormalizePath(const std::string& input) {
  if (input.empty()) return input;
  std::string path = input;
  if (!is_separator(path.back())) path += '\\';
  if (path.find(".\\") == std::string::npos && path.find("./") == std::string::npos) return path;

  std::string config_folder;
  {
    std::lock_guard lock(m_mutex);
    config_folder = m_config_folder;
  }
  const std::size_t first_separator = path.find_first_of("\\/");
  const std::string first = first_separator == std::string::npos ? std::string() : path.substr(0, first_separator + 1);
  if (first == ".\\" || first == "./")
    path = config_folder + path.substr(first.size());
  else if (first == "..\\" || first == "../")
    path = parent_directory(config_folder) + path.substr(first.size());

  for (std::size_t u = find_either(path, "..\\", "../"); u != std::string::npos; u = find_either(path, "..\\", "../"))
    path = parent_directory(path.substr(0, u)) + path.substr(u + 3);
  for (std::size_t v = find_either(path, ".\\", "./"); v != std::string::npos; v = find_either(path, ".\\", "./"))
    path.erase(v, 2);
  return path;
}

bool CAppIniSettings::SaveXml() {
  std::lock_guard lock(m_mutex);
  if (m_file_path.empty() || !m_load_error.empty()) return false;
  std::string out = "<RUDiruzEnvironment>\n";
  for (const std::string& section_name : m_section_names) {
    const Section_record* section = FindSection(section_name);
    if (section == nullptr) continue;
    out += "\t<section name =\"" + escape_xml_markup(section_name) + "\">\n";
    for (const std::string& set : section->set_names) {
      out += "\t\t<set name=\"" + escape_xml_markup(set) + "\">\n";
      for (const auto& [key, entry] : section->entries) {
        if (entry.set != set) continue;
        out += "\t\t\t<entry key =\"" + escape_xml_markup(key) + "\" value =\"" + escape_xml_markup(entry.value) +
               "\"></entry>\n";
      }
      out += "\t\t</set>\n";
    }
    out += "\t</section>\n";
  }
  out += "</RUDiruzEnvironment>";

  std::FILE* file = viz_os::open_file(m_file_path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

std::string CAppIniSettings::LoadError() const {
  std::lock_guard lock(m_mutex);
  return m_load_error;
}

std::string CAppIniSettings::FilePath() const {
  std::lock_guard lock(m_mutex);
  return m_file_path;
}

std::string CAppIniSettings::ConfigFolder() const {
  std::lock_guard lock(m_mutex);
  return m_config_folder;
}

std::string CAppIniSettings::DefaultSection() const {
  std::lock_guard lock(m_mutex);
  return m_default_section;
}

std::vector<std::string> CAppIniSettings::SectionNames() const {
  std::lock_guard lock(m_mutex);
  return m_section_names;
}

// ---------------------------------------------------------------- reading

void CAppIniSettings::begin_section(const std::string& name) {
  bool created = false;
  FindOrCreateSection(name, created);
  if (created) m_current_section = name;
}

void CAppIniSettings::BeginSet(const std::string& name) {
  m_current_set = name;
  if (name.empty()) return;
  if (Section_record* section = FindSection(m_current_section)) section->set_names.push_back(name);
}

void CAppIniSettings::add_entry(const std::string& key, const std::string& value) {
  if (m_current_section.empty()) return;
  if (Section_record* section = FindSection(m_current_section))
    section->store(key, Entry_record{value, m_current_set});
}

void CAppIniSettings::end_section() { m_current_section.clear(); }

void CAppIniSettings::EndSet() { m_current_set.clear(); }

// ---------------------------------------------------------------- helpers

std::string escape_xml_markup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string parent_directory(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1])) --end;
  while (end > 0 && !is_separator(path[end - 1])) --end;
  if (end == 0) return path;
  return path.substr(0, end);
}

int settings_text_to_int(const std::string& text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
  }
  long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}
