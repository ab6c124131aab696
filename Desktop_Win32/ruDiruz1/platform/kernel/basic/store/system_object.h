// The desktop's system object: iSystem_ext, whose slots Basic calls as
// members of "system", and the hook that creates and installs it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/basic/handle_table.h"
#include "platform/kernel/basic/store_vm.h"

namespace kernel {

// The arguments of one slot call, read the way every slot reads them.
class Slot_arguments {
public:
  Slot_arguments(std::span<basic_value> args, const checked_handle_table<Basic_object>* handles) noexcept
      : m_args(args), m_handles(handles) {}
  [[nodiscard]] std::size_t size() const noexcept { return m_args.size(); }
  // The argument as given; Empty past the last one.
  [[nodiscard]] basic_value value(std::size_t i) const { return i < m_args.size() ? m_args[i] : basic_value(); }
  // A text argument; a missing or Empty one reads as "".
  [[nodiscard]] std::string text(std::size_t i) const;
  // A long argument: integers and booleans their value, numbers and spans
  // their long value, texts their leading decimal number, anything else 0.
  [[nodiscard]] std::int32_t number(std::size_t i) const;
  // An item argument: an item object as it is, or a number handed out
  // through the handle table. Anything else is no item (null).
  [[nodiscard]] basic_object_ref item(std::size_t i) const;
  // The table numbers handed to Basic are found in (for values read out of an argument).
  [[nodiscard]] const checked_handle_table<Basic_object>* handles() const noexcept { return m_handles; }

private:
  std::span<basic_value> m_args;
  const checked_handle_table<Basic_object>* m_handles;
};

class iSystem_ext : public iSystem {
public:
  using Slot = std::function<basic_value(Slot_arguments& args)>;
  using Message_box = std::function<void(std::string_view text)>;

  // With the slots that need no desktop: the retired work-time members.
  iSystem_ext();

  // A slot under its Basic member name (case-insensitive); false when taken.
  bool add_slot(std::string basic_name, Slot slot);
  [[nodiscard]] bool has_slot(std::string_view basic_name) const;
  // The table numbers are read from (the interpreter's); null reads none.
  void set_handles(const checked_handle_table<Basic_object>* handles) noexcept { m_handles = handles; }
  // Where message boxes go; without one they are dropped.
  void set_message_box(Message_box box) { m_message_box = std::move(box); }
  void message_box(std::string_view text) const;
  // The user configuration folder (ending with a backslash), set by the
  // desktop before any script runs.
  void set_user_config_folder(std::string folder) { m_user_config_folder = std::move(folder); }
  [[nodiscard]] const std::string& get_user_config_folder() const noexcept { return m_user_config_folder; }
  // What saves the open project's access rights into its database (the desktop's document).
  void set_rights_saver(std::function<bool()> saver) { m_rights_saver = std::move(saver); }
  bool save_rights_to_db() override { return m_rights_saver && m_rights_saver(); }

  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override;
  // The slots' names as they were added.
  [[nodiscard]] std::vector<std::string> member_names() const override;

private:
  std::unordered_map<std::string, Slot> m_slots;  // by folded name
  std::vector<std::string> m_slot_names;
  const checked_handle_table<Basic_object>* m_handles = nullptr;
  Message_box m_message_box;
  std::string m_user_config_folder;
  std::function<bool()> m_rights_saver;
};

// Creates the desktop's system object and installs it as the one every
// interpreter sees; null when it could not be made (nothing is installed then).
std::shared_ptr<iSystem_ext> create_system_object();

}  // namespace kernel
