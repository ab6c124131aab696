#include "shell/frame/menu_rules.h"

#include <algorithm>

std::string abbreviate_path(std::string_view path, std::size_t max_length, bool at_least_name) {
  const auto cut = path.find_last_of("/:\\");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (path.size() <= max_length) return std::string(path);
  if (max_length < name.size()) return at_least_name ? std::string(name) : std::string();

  std::size_t start = 0;  // the kept start of the path
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // a network path keeps the server name
    start = 2;
    while (start < path.size() && path[start] != '\\') ++start;
  }
  const std::size_t name_begin = path.size() - name.size();
  if (name_begin - start > 3) {
    std::size_t next = path.find('\\', start + 1);
    if (next != std::string_view::npos && next < name_begin) start = next;
  }
  if (start + name.size() + 5 > max_length) return std::string(name);
  const std::string_view head = path.substr(0, start);
  // the tail from the first backslash after which it fits
  for (std::size_t i = start + 1; i < path.size(); ++i) {
    if (path[i] != '\\') continue;
    const std::string_view tail = path.substr(i);
    if (head.size() + tail.size() + 4 <= max_length) return std::string(head) + "\\..." + std::string(tail);
  }
  return std::string(name);
}

std::string recent_file_tip(std::string_view entry) {
  const auto line_break = entry.find_first_of("\r\n");
  if (line_break != std::string_view::npos) entry = entry.substr(0, line_break);
  return abbreviate_path(entry, 79, true);
}

Key_route route_key(const Key_press& key) noexcept {
  constexpr unsigned vk_back = 0x08, vk_return = 0x0D;
  const bool ctrl_only = key.modifiers == key_modifier::ctrl;
  const bool ctrl_shift = key.modifiers == (key_modifier::ctrl | key_modifier::shift);
  if (key.has_document) {
    const bool undo_key = ctrl_only && key.virtual_key == 'Z';
    const bool redo_key = (ctrl_shift && key.virtual_key == 'Z') || (ctrl_only && key.virtual_key == 'Y');
    if (undo_key || redo_key) {
      if (key.target_is_text_edit && key.edit_handles_key) return Key_route::to_edit_control;
      return undo_key ? Key_route::undo : Key_route::redo;
    }
    if (key.document_shortcut) return Key_route::document_shortcut;
    if (key.menu_manager_wants) return Key_route::menu_manager;
  }
  if (key.virtual_key == vk_return) return Key_route::pass;
  if (key.virtual_key == vk_back && key.modifiers == key_modifier::alt && key.target_is_edit) return Key_route::pass;
  if (!key.frame_enabled) return Key_route::pass;
  return Key_route::accelerator;
}

Window_menu_list window_menu_list(const std::vector<std::uintptr_t>& children_in_z_order) {
  Window_menu_list out;
  const std::size_t n = std::min<std::size_t>(children_in_z_order.size(), window_menu_entries);
  out.windows.assign(children_in_z_order.begin(), children_in_z_order.begin() + static_cast<std::ptrdiff_t>(n));
  out.more = children_in_z_order.size() > n;
  std::sort(out.windows.begin(), out.windows.end());
  return out;
}
