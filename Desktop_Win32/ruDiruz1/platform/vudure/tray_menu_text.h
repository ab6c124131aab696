// The text a script gives for a tray icon's context menu: entries separated by
// ";", each "caption=command" (a command number from 1 to 65535) or "-" for a
// separator. An entry of another form is left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Tray_menu_entry {
  std::string caption;  // empty for a separator
  std::uint16_t command = 0;
  [[nodiscard]] bool separator() const noexcept { return command == 0; }
};

[[nodiscard]] std::vector<Tray_menu_entry> parse_tray_menu_text(std::string_view text);
