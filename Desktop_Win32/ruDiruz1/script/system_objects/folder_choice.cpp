/*
 * Shapes a chosen path as text only; the disk is not consulted, and the prefix test compares
 * characters exactly, case included.
 */
#include "script/system_objects/folder_choice.h"

#include <utility>

#include "platform/viz_os/file_names.h"

std::string chosen_folder_text(std::string path, bool is_folder) {
  return is_folder ? viz_os::folder_with_backslash(std::move(path)) : path;
}

std::string folder_relative_to_program(const std::string& path, const std::string& program_folder, bool relative) {
  // The empty test also keeps the loop below finite, since an empty text is found at every
  // position and the search would not advance.
  if (!relative || program_folder.empty() || path.compare(0, program_folder.size(), program_folder) != 0) return path;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = path.find(program_folder); at != std::string::npos;
       at = path.find(program_folder, at + program_folder.size())) {
    out.append(path, from, at - from);
    out += ".\\";
    from = at + program_folder.size();
  }
  out.append(path, from, std::string::npos);
  return out;
}
