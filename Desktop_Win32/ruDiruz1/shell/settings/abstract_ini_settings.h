#pragma once
// The settings store as every module sees it. Minimal stand-in of the
// platform's interface until the platform library provides it.

#include <string>
#include <vector>

class CAbstractIniSettings {
public:
  virtual ~CAbstractIniSettings() = default;

  virtual void LocateConfigFile(const std::string& program_path) = 0;
  virtual bool Load(const std::string& file_path) = 0;
  virtual bool GetInt(const std::string& section, const std::string& key, int& value) = 0;
  virtual bool GetString(const std::string& section, const std::string& key, std::string& value) = 0;
  virtual bool SetInt(const std::string& section, const std::string& set, const std::string& key, int value) = 0;
  virtual bool SetString(const std::string& section, const std::string& set, const std::string& key,
                         const std::string& value) = 0;
  virtual void GetSetEntries(const std::string& section, const std::string& set, std::vector<std::string>& keys,
                             std::vector<std::string>& values) = 0;
  virtual bool IsParsed() const = 0;
  virtual bool HasSet(const std::string& set) = 0;
  virtual void SetDefaultSection(const std::string& section) = 0;
  // The section an empty section name stands for in lookups.
  [[nodiscard]] virtual std::string DefaultSection() const = 0;
  virtual std::string NormalizePath(const std::string& path) = 0;
};

// The process's settings store; null until one is installed.
CAbstractIniSettings* GetIniSettings() noexcept;
void SetIniSettings(CAbstractIniSettings* settings) noexcept;
// True when a settings file was read.
bool IsIniFileParsed() noexcept;
