/*
 * Turns folder kinds and the user environment setting into path texts and offers them, with the
 * printer page size, as system slots. Everything known about the program and the system is fetched
 * through the host's functions at the moment of the call, so nothing is cached here. The
 * configuration folder builds on the other two lookups: the environment folder first, then special
 * folder 9.
 */
#include "script/system_objects/folder_slots.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/kernel/basic/store/system_object.h"
#include "platform/viz_os/file_names.h"

namespace {

// Calls a host function, or gives the empty value of its result type when the host left it unset:
// false, 0, an empty text or no setting. Calling an unset std::function directly would throw.
template <class F, class... A>
auto ask(const F& f, A&&... args) -> decltype(f(std::forward<A>(args)...)) {
  if (!f) return {};
  return f(std::forward<A>(args)...);
}

// The path cut before its last separator, with "\" after it; empty when the
// path has no separator.
std::string folder_of(const std::string& path) {
  // Either separator is found, but "\" is what gets written back: "C:/a/b.exe" gives "C:/a\".
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string::npos) return std::string();
  return path.substr(0, at) + "\\";
}

}  // namespace

std::string parent_folder_of(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, at + 1));
}

std::string special_folder(const Folder_slot_host& host, std::int32_t kind) {
  if (!ask(host.program_application)) return std::string();
  switch (kind) {
    case 0:
      return folder_of(ask(host.program_path));
    case 1: {
      std::string repositories = ask(host.repository_folder);
      // The last character is taken to be the closing separator. Without dropping it the parent
      // would be the same folder: "C:\P\Repo\" becomes "C:\P\Repo", its parent "C:\P\", and the
      // result "C:\P\Help\".
      if (!repositories.empty()) repositories.pop_back();
      return parent_folder_of(repositories) + "Help\\";
    }
    case 2:
      return ask(host.repository_folder);
    case 3:
      return ask(host.template_folder);
    case 4:
      return ask(host.project_folder);
    case 5:
      return folder_of(ask(host.document_path));
    case 6:
      return viz_os::folder_with_backslash(ask(host.shell_folder, shell_folder::desktop));
    case 7:
      return ask(host.temp_folder);
    case 9:
      return viz_os::folder_with_backslash(ask(host.shell_folder, shell_folder::application_data));
    case 101:
      return ask(host.formatting_file);
    default:
      return std::string();
  }
}

std::string user_environment_folder(const Folder_slot_host& host) {
  const std::optional<std::string> setting = ask(host.user_environment_setting);
  if (!setting) return std::string();
  std::string name = *setting;
  // "%APPDATA%" and "APPDATA" name the same variable; a setting of nothing but "%" signs counts as
  // unset.
  std::erase(name, '%');
  if (name.empty()) return std::string();
  const std::string value = ask(host.environment, name);
  return value.empty() ? std::string() : value + "\\";
}

std::string user_config_folder(const Folder_slot_host& host) {
  std::string folder = user_environment_folder(host);
  if (folder.empty()) folder = special_folder(host, 9);
  return folder + "Kavra101\\";
}

void add_folder_system_slots(kernel::iSystem_ext& system, Folder_slot_host host) {
  // The slots share one constant host, which lives as long as the last slot that holds it.
  const auto shared = std::make_shared<const Folder_slot_host>(std::move(host));
  using kernel::Slot_arguments;
  system.add_slot("GetSpecialFolder", [shared](Slot_arguments& a) {
    return basic_value::from_string(special_folder(*shared, a.number(0)));
  });
  system.add_slot("GetUserConfigFolder",
                  [shared](Slot_arguments&) { return basic_value::from_string(user_config_folder(*shared)); });
  system.add_slot("GetPageWidth",
                  [shared](Slot_arguments&) { return basic_value::from_int(ask(shared->page_width)); });
  system.add_slot("GetPageHeight",
                  [shared](Slot_arguments&) { return basic_value::from_int(ask(shared->page_height)); });
}
