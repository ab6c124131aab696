// The desktop's window buttons: grouping by item type in a narrow bar, their
// places, the switcher's order and the Window menu's entries.
#include <gtest/gtest.h>

#include "shell/frame/desktop_layout.h"

namespace {

std::vector<Desktop_entry> entries_of(const std::vector<std::pair<long, const char*>>& list) {
  std::vector<Desktop_entry> out;
  for (auto [id, type] : list) out.push_back({id, type ? std::optional<std::string>(type) : std::nullopt});
  return out;
}

TEST(DesktopButtons, TenEntriesOfFourTypesIn600Pixels) {
  // types A 4, B 3, C 2, D 1: merging A gives 7 buttons of 85, merging B 5 of 120
  const auto entries =
      entries_of({{1, "A"}, {2, "B"}, {3, "A"}, {4, "C"}, {5, "B"}, {6, "A"}, {7, "D"}, {8, "C"}, {9, "B"}, {10, "A"}});
  const auto buttons = group_entries_into_buttons(entries, 600);
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[0], (std::vector<long>{1, 3, 6, 10}));
  EXPECT_EQ(buttons[1], (std::vector<long>{2, 5, 9}));
  EXPECT_EQ(buttons[2], (std::vector<long>{4}));
  EXPECT_EQ(buttons[3], (std::vector<long>{7}));
  EXPECT_EQ(buttons[4], (std::vector<long>{8}));
}

TEST(DesktopButtons, WideBarsGiveEveryEntryItsButtonAndDeadEntriesNone) {
  const auto entries = entries_of({{1, "A"}, {2, "A"}, {3, nullptr}});
  const auto buttons = group_entries_into_buttons(entries, 1000);
  EXPECT_EQ(buttons, (std::vector<std::vector<long>>{{1}, {2}}));
  EXPECT_TRUE(group_entries_into_buttons({}, 600).empty());
}

TEST(DesktopButtons, LayoutHidesTheLeftmostWhenTooMany) {
  // 40 buttons in 320 pixels: 20 fit (320 / 16), each 16 wide
  const auto places = layout_buttons(40, 320, 470, 22, false);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(places[static_cast<std::size_t>(i)].shown);
  EXPECT_TRUE(places[20].shown);
  EXPECT_EQ(places[20].x, 470 - 16 * 20);
  EXPECT_EQ(places[39].x, 470 - 16);
  EXPECT_EQ(places[39].height, 22);
  // the flat look leaves a pixel between buttons and one above
  const auto flat = layout_buttons(2, 600, 750, 22, true);
  EXPECT_EQ(flat[1].x, 750 - 101);
  EXPECT_EQ(flat[0].x, 750 - 202);
  EXPECT_EQ(flat[0].y, 1);
  EXPECT_EQ(flat[0].height, 21);
}

TEST(DesktopButtons, SwitcherOrder) {
  const std::vector<std::vector<long>> buttons = {{1}, {2, 3, 4}, {5}};
  EXPECT_EQ(next_in_group_order(buttons, 1), 4);  // into a group: its last (least recent) entry
  EXPECT_EQ(next_in_group_order(buttons, 2), 3);
  EXPECT_EQ(next_in_group_order(buttons, 4), 5);
  EXPECT_EQ(next_in_group_order(buttons, 5), 1);  // wraps
  EXPECT_EQ(previous_in_group_order(buttons, 3), 2);
  EXPECT_EQ(previous_in_group_order(buttons, 2), 1);
  EXPECT_EQ(previous_in_group_order(buttons, 1), 5);
  EXPECT_EQ(previous_in_group_order(buttons, 9), -1);
  EXPECT_EQ(next_in_group_order({{7}}, 7), -1);  // one button: no wrap
}

TEST(DesktopButtons, WindowMenuEntriesOldestFirstAtMost65) {
  std::vector<std::vector<long>> buttons;
  for (long id = 100; id > 20; --id) buttons.push_back({id});
  const auto ids = desktop_window_menu_entries(buttons);
  ASSERT_EQ(ids.size(), 65u);
  EXPECT_EQ(ids.front(), 21);
  EXPECT_EQ(ids.back(), 85);
}

}  // namespace
