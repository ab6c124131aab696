#include "shell/loop/reload_files.h"

std::string reload_backup_path(const std::string& path) {
  return (path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string()) + ".vsb";
}

bool replace_for_reload(iReload_files& files, const std::string& path, const std::string& replacement, bool backup) {
  if (replacement.empty()) return false;
  const std::string backup_path = reload_backup_path(path);
  if (backup && !files.move(path, backup_path)) return false;
  if (files.move_replace(replacement, path)) return true;
  if (backup) (void)files.move(backup_path, path);
  return false;
}
