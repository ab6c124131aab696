/*
 * Reads the menu text in one pass, cutting off an entry per turn and dropping malformed ones
 * without failing, so the result may be empty.
 */
#include "platform/vudure/tray_menu_text.h"

#include "platform/viz_os/text_trim.h"

namespace {

constexpr std::string_view blanks = " \t\r\n";

}  // namespace

std::vector<Tray_menu_entry> parse_tray_menu_text(std::string_view text) {
  std::vector<Tray_menu_entry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view entry = viz_os::trimmed(text.substr(0, end), blanks);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (entry == "-") {
      // Leading and repeated separators are skipped here and a trailing one is popped at the end:
      // "-;A=1;-;-;B=2;-" gives A, separator, B.
      if (!entries.empty() && !entries.back().separator()) entries.push_back({});
      continue;
    }
    // The last "=" splits, so a caption may hold one itself: "a=b=7" is caption "a=b", command 7.
    const std::size_t equals = entry.rfind('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view caption = viz_os::trimmed(entry.substr(0, equals), blanks);
    const std::string_view number = viz_os::trimmed(entry.substr(equals + 1), blanks);
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
    if (caption.empty() || number.empty() || number.size() > 5) continue;
    std::uint32_t command = 0;
    bool digits = true;
    for (const char c : number) {
      if (c < '0' || c > '9') digits = false;
      command = command * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!digits || command == 0 || command > 0xFFFF) continue;
    entries.push_back({std::string(caption), static_cast<std::uint16_t>(command)});
  }
  if (!entries.empty() && entries.back().separator()) entries.pop_back();
  return entries;
}
