#pragma once
// The desktop's window buttons in the message bar: which entries share a
// group button when the bar is narrow, where the buttons go, the order the
// keyboard switcher walks them in, and the entries of the Window menu.

#include <optional>
#include <string>
#include <vector>

inline constexpr int button_area_start = 150;  // x in pane 0 where the buttons begin
inline constexpr int min_button_width = 16;
inline constexpr int max_button_width = 100;
inline constexpr int window_menu_desktop_entries = 65;

struct Desktop_entry {
  long id = 0;
  std::optional<std::string> type;  // the item type of a live entity item; none: no button
};

// The buttons for the history's entries in a button area of width w: each a
// list of entry ids (a group holds the entries of one item type).
[[nodiscard]] std::vector<std::vector<long>> group_entries_into_buttons(const std::vector<Desktop_entry>& entries,
                                                                        int area_width);

struct Button_place {
  bool shown = false;
  int x = 0, y = 0, width = 0, height = 0;
};
// k buttons right-aligned against `right`: the leftmost hidden when they do not fit.
[[nodiscard]] std::vector<Button_place> layout_buttons(int count, int area_width, int right, int bar_height,
                                                       bool flat_look);

// The neighbour of an entry in button order (-1 when none): within a group the
// entry before or after it; at a group's start or end the last entry of the
// previous or next button, wrapping (no wrap with a single button).
[[nodiscard]] long previous_in_group_order(const std::vector<std::vector<long>>& buttons, long id);
[[nodiscard]] long next_in_group_order(const std::vector<std::vector<long>>& buttons, long id);
// The index of the button holding an id, -1 when none.
[[nodiscard]] int button_of_entry(const std::vector<std::vector<long>>& buttons, long id);

// The entries of all buttons, oldest first, at most 65.
[[nodiscard]] std::vector<long> desktop_window_menu_entries(const std::vector<std::vector<long>>& buttons);
