#pragma once
// Names the project document derives from its path: title, workspace file,
// "_bak" backups and the file-dialog choice of Save As.

#include <functional>
#include <string>
#include <vector>

// The file name with its extension, without drive and folder.
[[nodiscard]] std::string TitleFromPath(const std::string& path);

// The workspace file beside the project: the same name with the extension "vsw".
[[nodiscard]] std::string workspace_path_for(const std::string& path);

struct Backup_copy {
  std::string from;
  std::string to;
  friend bool operator==(const Backup_copy&, const Backup_copy&) = default;
};

// The path of data-file part i: the project path without its last character,
// followed by the decimal i (plan.vsp, part 2: plan.vs2).
[[nodiscard]] std::string data_file_part_path(const std::string& path, int part);

// The project file first, then every loaded part from 1 to part_count, each to
// its own path + "_bak".
[[nodiscard]] std::vector<Backup_copy> backup_copies(const std::string& path, int part_count,
                                                    const std::function<bool(int)>& is_part_loaded);

// The name proposed for saving an untitled project: its title cut before the
// first of " #%;/\" with ".vsp" appended.
[[nodiscard]] std::string save_name_from_title(const std::string& title);

struct Save_as_dialog_choice {
  std::string default_extension;
  std::string filter;
};

// "vsr" as the exact last three characters offers the repository filter;
// anything else the project filter (string 14, else string 13).
[[nodiscard]] Save_as_dialog_choice choose_save_as_dialog(const std::string& initial_name, const std::string& kavra_filter,
                                                       const std::string& project_filter);

// String 5.
inline constexpr const char* repository_file_filter = "Repository Files (*.vsr) |*.vsr||";
