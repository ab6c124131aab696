#pragma once
// The kernel grids' menus: their edit submenu is titled by string 17, read at
// start-up and kept here for the grids' context menus.

#include <string>

class CVQGrid {
public:
  static void SetMenuEditStr(const std::string& text);
  [[nodiscard]] static std::string GetMenuEditStr();
};
