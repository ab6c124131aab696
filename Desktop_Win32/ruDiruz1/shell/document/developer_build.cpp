#include "shell/document/developer_build.h"

std::uint32_t g_uiRebuildFlags = 0;

std::string build_output_lines(const std::vector<kernel::Module_build_failure>& failures) {
  std::string out;
  for (const kernel::Module_build_failure& f : failures) {
    out += "Module ";
    out += f.module;
    out += ": ";
    out += f.error;
    out += '\n';
  }
  return out;
}

std::size_t build_project_into(const kernel::qStore& store, Invariant_output& output) {
  const std::vector<kernel::Module_build_failure> failures = kernel::build_store_modules(store);
  output.clear();
  output.add(build_output_lines(failures));
  return failures.size();
}
