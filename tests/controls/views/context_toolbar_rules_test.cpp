// The context toolbar's group fill and button layout, as tables of cases.
#include "controls/views/context_toolbar_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using context_toolbar::separator;
using kernel::User_operation_info;

// An entry: "op" with an icon, "plain" without, "group" (kind 0), "menu" (kind 30), at a depth.
User_operation_info entry(const std::string& what, std::int16_t depth = 0) {
  User_operation_info e;
  e.caption = what;
  e.depth = depth;
  if (what == "group") e.kind = kernel::uo_kind::group_header;
  if (what == "menu") e.kind = kernel::uo_kind::submenu_header;
  if (what == "op") e.icon_key = 7;
  if (what == "expr") e.icon_expression = "self.Icon";
  return e;
}

struct Fill_case {
  const char* name;
  std::vector<User_operation_info> list;
  std::vector<std::size_t> hidden_sections;  // list indexes whose section state is 2
  std::vector<std::size_t> unavailable;
  std::vector<int> slots;
};

TEST(Context_toolbar_fill, ButtonsAndSeparatorsFollowTheList) {
  const std::vector<Fill_case> cases = {
      {"A, shown section, B, C without icon", {entry("op"), entry("group"), entry("op"), entry("plain")}, {}, {},
       {0, separator, 2}},
      {"the same with the section hidden: only A", {entry("op"), entry("group"), entry("op"), entry("plain")}, {1}, {},
       {0}},
      // a hidden group leaves out all its members, not only the first
      {"hidden group of two", {entry("op"), entry("group"), entry("op"), entry("op"), entry("group"), entry("op")},
       {1}, {}, {0, separator, separator, 5}},
      // a hidden sub-menu leaves out its deeper members, and the entry after them stays
      {"hidden sub-menu", {entry("menu"), entry("op", 1), entry("op", 1), entry("op"), entry("op")}, {0}, {},
       {separator, 3, 4}},
      {"a shown sub-menu's members get buttons", {entry("menu"), entry("op", 1), entry("expr", 1)}, {}, {},
       {separator, 1, 2}},
      {"no separator after a section that ends the list", {entry("op"), entry("group")}, {}, {}, {0}},
      {"two sections together give two separators", {entry("op"), entry("group"), entry("group"), entry("op")}, {},
       {}, {0, separator, separator, 3}},
      {"an operation that is not available", {entry("op"), entry("op"), entry("op")}, {}, {1}, {0, 2}},
      {"icon expression or icon number", {entry("expr"), entry("plain"), entry("op")}, {}, {}, {0, 2}},
      {"nothing", {}, {}, {}, {}},
  };
  for (const Fill_case& c : cases) {
    const auto contains = [](const std::vector<std::size_t>& v, std::size_t i) {
      return std::find(v.begin(), v.end(), i) != v.end();
    };
    const std::vector<int> slots = context_toolbar::fill_group(
        c.list, [&](std::size_t i) { return !contains(c.unavailable, i); },
        [&](std::size_t i) { return contains(c.hidden_sections, i) ? kernel::uo_state::hidden : 0; });
    EXPECT_EQ(slots, c.slots) << c.name;
  }
}

using context_toolbar::Layout_slot;
using context_toolbar::Point;
using context_toolbar::Rect;

constexpr Layout_slot button{false, 0};
constexpr Layout_slot hidden{false, 2};
constexpr Layout_slot not_placed{false, -1};
constexpr Layout_slot bar{true, 0};

struct Layout_case {
  const char* name;
  std::vector<Layout_slot> slots;
  int width;
  std::vector<Point> placed;  // of the placed buttons, in order
  std::vector<Rect> separators;
};

TEST(Context_toolbar_layout, ButtonsWrapAndSeparatorsStandBetweenThem) {
  const std::vector<Layout_case> cases = {
      {"three buttons in 60 pixels", {button, button, button}, 60, {{0, 0}, {25, 0}, {0, 25}}, {}},
      {"three buttons in a wide strip", {button, button, button}, 300, {{0, 0}, {25, 0}, {50, 0}}, {}},
      {"a separator between two buttons", {button, bar, button}, 300, {{0, 0}, {31, 0}}, {{24, 1, 26, 21}}},
      {"two separators together are drawn once", {button, bar, bar, button}, 300, {{0, 0}, {31, 0}},
       {{24, 1, 26, 21}}},
      {"none at the very end", {button, bar}, 300, {{0, 0}}, {}},
      {"none at the end behind hidden buttons", {button, bar, hidden, not_placed}, 300, {{0, 0}}, {}},
      {"hidden buttons take no place", {button, hidden, not_placed, button}, 300, {{0, 0}, {25, 0}}, {}},
      {"none before the first button", {bar, button}, 300, {{0, 0}}, {}},
      {"a separator then a wrap", {button, bar, button}, 50, {{0, 0}, {0, 25}}, {{24, 1, 26, 21}}},
  };
  for (const Layout_case& c : cases) {
    const context_toolbar::Layout layout = context_toolbar::layout_group(c.slots, c.width);
    std::vector<Point> placed;
    for (std::size_t i = 0; i < c.slots.size(); ++i)
      if (layout.placed[i]) placed.push_back(layout.at[i]);
    EXPECT_EQ(placed, c.placed) << c.name;
    EXPECT_EQ(layout.separators, c.separators) << c.name;
  }
}

}  // namespace
