/*
 * Picks a file-dialog filter and recognises project and template files by their extension,
 * compared in upper case.
 */
#include "shell/settings/project_files.h"

#include <cctype>

std::string choose_project_file_filter(const std::string& kavra_filter, const std::string& fallback_filter) {
  return kavra_filter.empty() ? fallback_filter : kavra_filter;
}

std::string path_extension(const std::string& path) {
  const std::size_t name_start = path.find_last_of("\\/:");
  const std::size_t from = name_start == std::string::npos ? 0 : name_start + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "C:\a.b\file" has no extension, while
  // "C:\a.b\file.vsp" gives ".vsp".
  if (dot == std::string::npos || dot < from) return std::string();
  return path.substr(dot);
}

bool is_project_or_template_file(const std::string& path) {
  std::string extension = path_extension(path);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".VSP" || extension == ".VST";
}
