#include "shell/settings/command_line_actions.h"

#include <cctype>

bool g_bBatchMode = false;

namespace {

bool is_system_repository(const std::string& name) {
  static constexpr std::string_view system = "system.vsr";
  if (name.size() != system.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != system[i]) return false;
  }
  return true;
}

}  // namespace

Command_line_settings ApplyCommandLine(const Command_line_values& values) {
  Command_line_settings settings;
  if (values.reg && !values.paths_section.empty()) settings.default_paths_section = values.paths_section;
  settings.change_database = values.changedb;
  if (values.changerep && !values.repository_to_replace.empty() &&
      !is_system_repository(values.repository_to_replace) && !values.replacement_repository.empty()) {
    settings.repository_to_replace = values.repository_to_replace;
    settings.replacement_repository = values.replacement_repository;
    settings.replace_repository = true;
  }
  settings.upgrade = values.upgrade;
  settings.login_user = values.user;
  settings.login_password = values.password;
  if (values.cfg) settings.settings_default_section = values.settings_section;
  settings.no_log = values.nolog;
  settings.revive = values.revive;
  return settings;
}

std::string default_paths_section_of(const Command_line_settings& settings) {
  return settings.default_paths_section.value_or(default_paths_section_value);
}

std::uint32_t apply_archive_mode(std::uint32_t mode, const Command_line_values& values) noexcept {
  using namespace kernel::archive_mode;
  mode &= ~(change_db | allow_db_upgrade);
  if (values.changedb) mode |= change_db;
  if (values.allowdbupgrade) mode |= allow_db_upgrade;
  return mode;
}

std::uint32_t parse_time_archive_mode(std::uint32_t mode, const Command_line_values& values) noexcept {
  return values.storeverindb ? mode | kernel::archive_mode::store_version_in_db : mode;
}

bool is_batch_mode(const Command_line_values& values) noexcept {
  return values.e || values.q || values.s || values.sa || values.r || values.precompile || values.b || values.bc ||
         values.bcd;
}

After_shell_plan AfterShellCommand(const Command_line_values& values, bool has_document) {
  After_shell_plan plan;
  plan.batch_mode = is_batch_mode(values);
  if (!has_document) return plan;

  auto step = [&plan](Shell_step_kind kind, std::string text = {}) {
    plan.steps.push_back(Shell_step{kind, std::move(text)});
  };
  if (values.b || values.bc || values.bcd) step(Shell_step_kind::rebuild_all_basic);
  if (values.bui) {
    step(Shell_step_kind::rebuild_user_interface);
    step(Shell_step_kind::load_layout_presets);
  }
  if (values.e && !values.eval_code.empty()) step(Shell_step_kind::evaluate_code, values.eval_code);
  if (values.ef && !values.eval_file.empty()) step(Shell_step_kind::evaluate_empty_code);
  if (values.scan) step(Shell_step_kind::scan_broken_strings);
  if (values.precompile) step(Shell_step_kind::request_full_build, values.operation_argument);
  if (values.r) step(Shell_step_kind::release_project, values.operation_argument);
  if (!values.pre_code.empty()) step(Shell_step_kind::evaluate_code, values.pre_code);
  if (values.rd) {
    if (values.release_date.empty())
      step(Shell_step_kind::set_default_release_date);
    else
      step(Shell_step_kind::set_release_date, values.release_date);
  }
  if (values.sa) {
    if (values.operation_argument.empty())
      step(Shell_step_kind::save_as_prompt);
    else
      step(Shell_step_kind::save_as, values.operation_argument);
  } else if (values.s) {
    step(Shell_step_kind::save);
  }
  if (values.debug) step(Shell_step_kind::set_debug_mode);
  if (values.q) {
    step(Shell_step_kind::quit);
    plan.continue_start_up = false;
  }
  return plan;
}

const char* shell_step_name(Shell_step_kind kind) noexcept {
  switch (kind) {
    case Shell_step_kind::rebuild_all_basic:
      return "rebuild all Basic";
    case Shell_step_kind::rebuild_user_interface:
      return "rebuild user interface";
    case Shell_step_kind::load_layout_presets:
      return "load layout presets";
    case Shell_step_kind::evaluate_code:
      return "evaluate code";
    case Shell_step_kind::evaluate_empty_code:
      return "evaluate empty code";
    case Shell_step_kind::scan_broken_strings:
      return "scan broken string properties";
    case Shell_step_kind::request_full_build:
      return "request full build";
    case Shell_step_kind::release_project:
      return "release project";
    case Shell_step_kind::set_release_date:
      return "set release date";
    case Shell_step_kind::set_default_release_date:
      return "set default release date";
    case Shell_step_kind::save_as:
      return "save as";
    case Shell_step_kind::save_as_prompt:
      return "save as (prompt)";
    case Shell_step_kind::save:
      return "save";
    case Shell_step_kind::set_debug_mode:
      return "set debug mode";
    case Shell_step_kind::quit:
      return "quit";
  }
  return "?";
}

int headless_message_box_answer(unsigned type) noexcept {
  // Button sets and answers as the system numbers them.
  constexpr int id_ok = 1, id_cancel = 2, id_abort = 3, id_no = 7;
  switch (type & 0xFu) {
    case 0:  // OK
      return id_ok;
    case 2:  // Abort, Retry, Ignore
      return id_abort;
    case 3:  // Yes, No, Cancel: No, so that a closing run ends without saving
    case 4:  // Yes, No
      return id_no;
    default:  // OK/Cancel, Retry/Cancel, Cancel/Try again/Continue
      return id_cancel;
  }
}

std::string message_as_one_line(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (space) {
      if (!line.empty()) blank = true;
      continue;
    }
    if (blank) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}
