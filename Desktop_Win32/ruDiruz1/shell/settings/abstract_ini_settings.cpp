#include "shell/settings/abstract_ini_settings.h"

#include <atomic>

namespace {
std::atomic<CAbstractIniSettings*> g_ini_settings{nullptr};
}

CAbstractIniSettings* GetIniSettings() noexcept { return g_ini_settings.load(); }

void SetIniSettings(CAbstractIniSettings* settings) noexcept { g_ini_settings.store(settings); }

bool IsIniFileParsed() noexcept {
  CAbstractIniSettings* settings = g_ini_settings.load();
  return settings != nullptr && settings->IsParsed();
}
