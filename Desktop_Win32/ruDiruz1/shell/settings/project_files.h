#pragma once
// Project and template file names.

#include <string>

// String resources 14 and 13: the file-dialog filters of projects and templates.
inline constexpr const char* kavra_file_filter = "Kavra Files (*.vsp)|*.vsp|Kavra Template Files (*.vst)|*.vst||";
inline constexpr const char* project_file_filter_value = "Project Files (*.vsp)|*.vsp|Template Files (*.vst)|*.vst||";
// String resource 6: the filter of Save As Template.
inline constexpr const char* template_file_filter = "Templete Files (*.vst) |*.vst||";

// The first filter unless it is empty.
std::string choose_project_file_filter(const std::string& kavra_filter, const std::string& fallback_filter);

// The extension of a path as _splitpath gives it: from the last "." of the
// file name on, empty when the name has none.
std::string path_extension(const std::string& path);

// True for ".vsp" and ".vst" files, whatever the letter case.
bool is_project_or_template_file(const std::string& path);
