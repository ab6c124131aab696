/*
 * Each function here works on the text of a path or title alone and never touches the disk.
 * Cutting happens at the last separator or dot, and the result is a new string.
 */
#include "shell/document/document_paths.h"

std::string TitleFromPath(const std::string& path) {
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string workspace_path_for(const std::string& path) {
  const auto slash = path.find_last_of("\\/:");
  const auto dot = path.find_last_of('.');
  // A dot inside a folder name is no extension: "c:\v1.2\plan" has its last dot before the last
  // backslash, so it becomes "c:\v1.2\plan.vsw".
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? path.substr(0, dot) : path) + ".vsw";
}

std::string data_file_part_path(const std::string& path, int part) {
  if (path.empty()) return std::to_string(part);
  // Only one character is dropped whatever the part, so part 10 of plan.vsp is plan.vs10.
  return path.substr(0, path.size() - 1) + std::to_string(part);
}

std::vector<Backup_copy> backup_copies(const std::string& path, int part_count,
                                      const std::function<bool(int)>& is_part_loaded) {
  std::vector<Backup_copy> copies{{path, path + "_bak"}};
  for (int i = 1; i <= part_count; ++i) {
    if (is_part_loaded && is_part_loaded(i)) {
      const std::string part = data_file_part_path(path, i);
      copies.push_back({part, part + "_bak"});
    }
  }
  return copies;
}

std::string save_name_from_title(const std::string& title) {
  // Without such a character the whole title is kept; "Plan 1/2" gives "Plan.vsp".
  return title.substr(0, title.find_first_of(" #%;/\\")) + ".vsp";
}

Save_as_dialog_choice choose_save_as_dialog(const std::string& initial_name, const std::string& kavra_filter,
                                         const std::string& project_filter) {
  // The size test comes first because size() - 3 would wrap around on a shorter name. Case counts:
  // "plan.VSR" gets the project filter.
  if (initial_name.size() >= 3 && initial_name.compare(initial_name.size() - 3, 3, "vsr") == 0)
    return {"vsr", repository_file_filter};
  return {"vsp", kavra_filter.empty() ? project_filter : kavra_filter};
}
