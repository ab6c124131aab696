#pragma once
// The texts of a folder the user chose in the shell's folder browser: a
// folder ends in a backslash, and a folder below the program's folder can
// come back relative to it.

#include <string>

// The chosen path; a folder gets a backslash unless it ends in one.
[[nodiscard]] std::string chosen_folder_text(std::string path, bool is_folder);

// With `relative` set and a path that begins with the program's folder, that
// folder is replaced by ".\" wherever it occurs; otherwise the path as it is.
[[nodiscard]] std::string folder_relative_to_program(const std::string& path, const std::string& program_folder,
                                                     bool relative);
