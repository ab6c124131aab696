#pragma once
// The developer build of a project: the program-wide rebuild flags, the build
// and invariant output the build leaves, and the rules of showing it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/controls/ui_rebuild.h"
#include "platform/kernel/basic/store/module_build.h"

// Sets a rebuild bit while it lives; the word as it was comes back on every way out.
class Ui_rebuild_scope {
public:
  explicit Ui_rebuild_scope(std::uint32_t bit) noexcept : m_saved(g_uiRebuildFlags) { g_uiRebuildFlags |= bit; }
  ~Ui_rebuild_scope() { g_uiRebuildFlags = m_saved; }
  Ui_rebuild_scope(const Ui_rebuild_scope&) = delete;
  Ui_rebuild_scope& operator=(const Ui_rebuild_scope&) = delete;

private:
  std::uint32_t m_saved;
};

namespace developer_build {
inline constexpr std::string_view real_types_refusal = "Build impossible in RealTypes mode!";
inline constexpr std::string_view rebuilding_status = "Rebuilding user interface...";
inline constexpr std::string_view output_caption = "Build (vm) output...";
inline constexpr std::string_view output_dialog = "InvariantsScanOutput";
inline constexpr std::string_view output_property = "InvScanOutput";
inline constexpr std::string_view settings_item = "settings";
inline constexpr const char* profile_section = "Settings";
inline constexpr const char* dont_activate_empty_output = "DontActivateEmptyOutput";
// The developer state's bit in which no build is allowed.
inline constexpr int real_types_state = 2;
// The kind and mask of the build and invariant notifications.
inline constexpr int notification_kind = 2;
inline constexpr std::uint32_t notification_mask = 0x8000000;
}  // namespace developer_build

// What the build and the invariant scans have to say, kept by the document
// until the next build clears it.
class Invariant_output {
public:
  void clear() { m_text.clear(); }
  void add(std::string_view text) { m_text += text; }
  [[nodiscard]] const std::string& text() const noexcept { return m_text; }

private:
  std::string m_text;
};

// The build's lines for the modules that do not compile: "Module <name>: <why>".
[[nodiscard]] std::string build_output_lines(const std::vector<kernel::Module_build_failure>& failures);
// Builds the store's modules into the output, which is cleared first; answers
// how many modules failed.
std::size_t build_project_into(const kernel::qStore& store, Invariant_output& output);
// What "Linking errors" knows after a build: the report of the names the
// modules call that nothing defines, and whether the debug information was
// made with the "Create debug info" switch as it is now.
struct Linking_state {
  std::string missing_symbols;
  bool debug_info_current = true;
};
// The command is enabled and checked when there is something to report.
[[nodiscard]] inline bool linking_errors_reported(const Linking_state& state) noexcept {
  return !state.missing_symbols.empty() || !state.debug_info_current;
}
[[nodiscard]] std::string_view debug_info_state_report(bool current) noexcept;
// The missing symbols, a line break, then the state of the debug information.
[[nodiscard]] std::string linking_errors_text(const Linking_state& state);

// Whether the output is shown at all: an empty one is not when the user said so.
[[nodiscard]] constexpr bool output_is_shown(std::string_view text, int dont_activate_empty) noexcept {
  return !text.empty() || dont_activate_empty == 0;
}
