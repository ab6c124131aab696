#pragma once
// The program's settings store: sections of key/value entries, each entry
// tagged with the set it was read in. Read once from the XML settings file
// beside the program.

#include "shell/settings/abstract_ini_settings.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CAppIniSettings;

// Turns the reader's element callbacks into store calls.
class CAppIniHandler {
public:
  explicit CAppIniHandler(CAppIniSettings& store) noexcept : m_store(&store) {}
  virtual ~CAppIniHandler() = default;

  // attributes: names and values alternating, in document order
  virtual void startElement(const std::string& name, const std::vector<std::string>& attributes);
  virtual void endElement(const std::string& name);

private:
  CAppIniSettings* m_store;
};

class CAppIniSettings : public CAbstractIniSettings {
public:
  // Installs itself as the process's settings store.
  CAppIniSettings();
  ~CAppIniSettings() override;
  CAppIniSettings(const CAppIniSettings&) = delete;
  CAppIniSettings& operator=(const CAppIniSettings&) = delete;

  void LocateConfigFile(const std::string& program_path) override;
  bool Load(const std::string& file_path) override;
  bool GetInt(const std::string& section, const std::string& key, int& value) override;
  bool GetString(const std::string& section, const std::string& key, std::string& value) override;
  bool SetInt(const std::string& section, const std::string& set, const std::string& key, int value) override;
  bool SetString(const std::string& section, const std::string& set, const std::string& key,
                 const std::string& value) override;
  void GetSetEntries(const std::string& section, const std::string& set, std::vector<std::string>& keys,
                     std::vector<std::string>& values) override;
  bool IsParsed() const override;
  bool HasSet(const std::string& set) override;
  void SetDefaultSection(const std::string& section) override;
  std::string NormalizePath(const std::string& path) override;

  // Writes the store to the file that Load last tried. Refuses (false) when
  // that file was not well-formed, so it is never replaced unseen.
  bool SaveXml();

  // Empty, or the message for a settings file that could not be parsed.
  [[nodiscard]] std::string LoadError() const;
  [[nodiscard]] std::string FilePath() const;
  [[nodiscard]] std::string ConfigFolder() const;
  [[nodiscard]] std::string DefaultSection() const override;
  [[nodiscard]] std::vector<std::string> SectionNames() const;

private:
  friend class CAppIniHandler;

  struct Entry_record {
    std::string value;
    std::string set;
  };
  struct Section_record {
    std::vector<std::string> set_names;
    std::vector<std::pair<std::string, Entry_record>> entries;  // in map order
    std::unordered_map<std::string, std::size_t> index;

    Entry_record* find(const std::string& key);
    void store(const std::string& key, Entry_record entry);
    bool has_set(const std::string& set) const;
  };

  Section_record* FindSection(const std::string& name);
  Section_record& FindOrCreateSection(const std::string& name, bool& created);
  const std::string& SectionOrDefault(const std::string& name) const;
  bool lookup(const std::string& section, const std::string& key, std::string& value);
  bool SetEntry(const std::string& section, const std::string& set, const std::string& key, const std::string& value);

  // reader callbacks
  void begin_section(const std::string& name);
  void BeginSet(const std::string& name);
  void add_entry(const std::string& key, const std::string& value);
  void end_section();
  void EndSet();

  mutable std::mutex m_mutex;  // lookups may create sections; modules read from any thread
  bool m_parsed = false;
  std::string m_file_path;
  std::string m_default_section;
  std::string m_current_section;
  std::map<std::string, std::unique_ptr<Section_record>> m_sections;
  std::vector<std::string> m_section_names;
  std::string m_current_set;
  std::string m_config_folder;
  std::string m_load_error;
};

// Markup characters of a text replaced by XML entities.
std::string escape_xml_markup(const std::string& text);
// Parent folder of a path: trailing separators skipped, cut after the next one.
std::string parent_directory(const std::string& path);
// The settings store's integer reading of a text: leading number, 0 when none,
// clamped to the int range.
int settings_text_to_int(const std::string& text) noexcept;
