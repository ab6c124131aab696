#include "shell/neighbours/grid_menu_text.h"

#include <mutex>

namespace {
std::mutex g_menu_edit_lock;
std::string g_menu_edit_text;
}  // namespace

void CVQGrid::SetMenuEditStr(const std::string& text) {
  std::lock_guard lock(g_menu_edit_lock);
  g_menu_edit_text = text;
}

std::string CVQGrid::GetMenuEditStr() {
  std::lock_guard lock(g_menu_edit_lock);
  return g_menu_edit_text;
}
