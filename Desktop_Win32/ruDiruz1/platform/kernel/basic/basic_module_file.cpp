/*
 * Reads a Basic source file whole and hands it to the runtime under a module name taken from its
 * path.
 */
#include "platform/kernel/basic/basic_module_file.h"

#include <fstream>
#include <sstream>

#include "platform/kernel/basic/basic_exeption.h"

std::string basic_module_name_of_file(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // Just the last extension goes, so "tools.v2.bas" gives "tools.v2". A name that begins with its
  // only dot, such as ".bas", is kept whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

basic_module_ref load_basic_file(Basic_runtime& runtime, const std::string& path) {
  // Binary mode passes line ends and the byte order mark through unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw basic_exeption(basic_error::raised, "The Basic file " + path + " cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  // A byte order mark is not part of the text.
  if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
  return runtime.load_module(basic_module_name_of_file(path), source);
}
