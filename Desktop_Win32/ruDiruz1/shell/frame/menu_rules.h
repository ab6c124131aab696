#pragma once
// The rules of the main frame's menus and keys: shortening a path for a menu
// or tip, the modifier value of a key, what a key press does, and the
// entries of the Window menu.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// MFC's abbreviation: at most `max_length` characters, keeping the start of
// the path and the file name with "\..." between; the file name alone when
// nothing else fits (empty when even that does not and at_least_name is false).
[[nodiscard]] std::string abbreviate_path(std::string_view path, std::size_t max_length, bool at_least_name);
// A recent-file entry for a tip: cut at its first line break, at most 79 characters.
[[nodiscard]] std::string recent_file_tip(std::string_view entry);

namespace key_modifier {
inline constexpr int alt = 1, ctrl = 2, shift = 4;
}

// What the frame's key filter does with a key press.
enum class Key_route {
  pass,             // to the platform frame
  to_edit_control,  // the focused text edit handles it
  undo,             // the store thread's last operation
  redo,
  document_shortcut,  // the document runs its shortcut
  menu_manager,       // the menu manager takes the key
  accelerator,        // tried in the accelerator table
};

struct Key_press {
  unsigned virtual_key = 0;
  int modifiers = 0;
  bool has_document = false;
  bool target_is_text_edit = false;  // is_text_edit_control of the key's window
  bool edit_handles_key = false;     // the key sent to it answered 0
  bool target_is_edit = false;       // a text editor or an edit box (Alt+Backspace)
  bool document_shortcut = false;    // ShortcutIsDefined
  bool menu_manager_wants = false;   // whantMessageKey
  bool frame_enabled = true;
};
[[nodiscard]] Key_route route_key(const Key_press& key) noexcept;

// The MDI children listed in the Window menu: at most 64, by ascending handle
// value; `more` when another followed the 64th.
struct Window_menu_list {
  std::vector<std::uintptr_t> windows;
  bool more = false;
};
[[nodiscard]] Window_menu_list window_menu_list(const std::vector<std::uintptr_t>& children_in_z_order);
inline constexpr unsigned first_window_menu_command = 65280;
inline constexpr int window_menu_entries = 64;
