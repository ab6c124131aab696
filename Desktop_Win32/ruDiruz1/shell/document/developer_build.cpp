/*
 * Runs the module build of a project's store and turns its failures into text for the output and
 * for the linking report.
 */
#include "shell/document/developer_build.h"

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
  // The build runs before the old output is cleared, so the previous text stays in place until the
  // new result is known.
  const std::vector<kernel::Module_build_failure> failures = kernel::build_store_modules(store);
  output.clear();
  output.add(build_output_lines(failures));
  return failures.size();
}

std::string_view debug_info_state_report(bool current) noexcept {
  return current ? "Debug information is current." : "Debug information is not current: build the project again.";
}

std::string linking_errors_text(const Linking_state& state) {
  // The debug information line is always appended, even when the missing symbols are empty.
  return state.missing_symbols + "\n" + std::string(debug_info_state_report(state.debug_info_current));
}
