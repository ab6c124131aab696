#pragma once
// The file moves of a deferred reload over a replacement file.

#include <string>

class iReload_files {
public:
  virtual ~iReload_files() = default;
  virtual bool move(const std::string& from, const std::string& to) = 0;
  virtual bool move_replace(const std::string& from, const std::string& to) = 0;
};

// The reload backup: the document path without its last 4 characters + ".vsb".
[[nodiscard]] std::string reload_backup_path(const std::string& path);

// Puts the replacement file in place of the document's file, backing the old one
// up when asked. A failed backup leaves the file untouched; a failed move of the
// replacement restores the backup. False when the replacement is not in place.
bool replace_for_reload(iReload_files& files, const std::string& path, const std::string& replacement, bool backup);
