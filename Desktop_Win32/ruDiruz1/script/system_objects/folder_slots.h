#pragma once
// The system object's folders and printer page (`add_folder_system_slots`):
// "GetSpecialFolder" (kind), "GetUserConfigFolder", "GetPageWidth" and
// "GetPageHeight". Folders end with a backslash, except kinds 2, 3, 4 and 7,
// which come as the application and the system give them, and kind 101, a
// file name. What the program and the system know comes from the host, so the
// rules are the same under test and in the program.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {
class iSystem_ext;
}

// Shell folders the host is asked for (the system's own numbers).
namespace shell_folder {
inline constexpr int desktop = 0;
inline constexpr int application_data = 26;
}  // namespace shell_folder

struct Folder_slot_host {
  // True when the running application is the program's own; otherwise every
  // special folder is an empty text.
  std::function<bool()> program_application;
  // The program's path as its command line gave it.
  std::function<std::string()> program_path;
  std::function<std::string()> repository_folder;
  std::function<std::string()> template_folder;
  std::function<std::string()> project_folder;
  // The current document's path name; empty without a document or a path.
  std::function<std::string()> document_path;
  // A shell folder by number; empty when the system cannot say.
  std::function<std::string(int folder)> shell_folder;
  std::function<std::string()> temp_folder;
  // The number formatting file's name.
  std::function<std::string()> formatting_file;
  // The "UserEnvironment" setting; none when no settings file was read.
  std::function<std::optional<std::string>()> user_environment_setting;
  // An environment variable; empty when it is not set.
  std::function<std::string(const std::string& name)> environment;
  // The printer page's width and height.
  std::function<std::int32_t()> page_width;
  std::function<std::int32_t()> page_height;
};

// The path up to and including its last "\" or "/"; unchanged without one.
[[nodiscard]] std::string parent_folder_of(std::string_view path);

[[nodiscard]] std::string special_folder(const Folder_slot_host& host, std::int32_t kind);
// The folder the "UserEnvironment" setting names through an environment
// variable (its "%" signs dropped); empty when unset.
[[nodiscard]] std::string user_environment_folder(const Folder_slot_host& host);
// The user environment folder, else the application-data folder, followed by
// "Kavra101\".
[[nodiscard]] std::string user_config_folder(const Folder_slot_host& host);

void add_folder_system_slots(kernel::iSystem_ext& system, Folder_slot_host host);
