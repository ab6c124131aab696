/*
 * Checks how a menu text of caption=number entries split by semicolons is parsed, comparing the
 * entries flattened into one string.
 */
#include "platform/vudure/tray_menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string shown(const std::vector<Tray_menu_entry>& entries) {
  std::string out;
  for (const Tray_menu_entry& e : entries)
    out += (e.separator() ? std::string("-") : e.caption + "#" + std::to_string(e.command)) + "|";
  return out;
}

}  // namespace

TEST(Tray_menu_text, EntriesSeparatorsAndWhatIsLeftOut) {
  struct Case {
    const char* text;
    const char* entries;
  };
  // Numbers 1 to 65535 are kept; 0, 65536, -1 and 0x10 drop their entry. Separators at either end
  // vanish and repeated ones become one.
  const std::vector<Case> cases = {
      {"", ""},
      {"Open=33100", "Open#33100|"},
      {" Open = 33100 ; - ; Close=57602 ", "Open#33100|-|Close#57602|"},
      // A caption may hold "=": the number is after the last one.
      {"a=b=7", "a=b#7|"},
      {"-;Open=1;-;-;Close=2;-", "Open#1|-|Close#2|"},
      {"NoNumber;=5;Zero=0;Big=65536;Neg=-1;Hex=0x10;Max=65535", "Max#65535|"},
      {"Long=1234567", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(parse_tray_menu_text(c.text)), c.entries) << c.text;
}
