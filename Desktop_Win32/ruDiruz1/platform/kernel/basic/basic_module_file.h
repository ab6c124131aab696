// Basic modules kept as ".bas" files.
#pragma once

#include <string>

#include "platform/kernel/basic/basic_runtime.h"

// The module name of a file: its name without folder and extension.
[[nodiscard]] std::string basic_module_name_of_file(const std::string& path);
// Reads, compiles and loads the file as a module named after it. Raises
// basic_exeption when the file cannot be read or does not compile.
basic_module_ref load_basic_file(Basic_runtime& runtime, const std::string& path);
