// The entity grid's "Sort by", "Filter/Find" and "Find Item" dialogs: modal, over the
// grid's top window, in memory templates.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "grids/entity/entity_item_factory.h"

namespace grid_dialog_id {
// "Sort by": the three key lists (the first entry "(none)") and the direction.
inline constexpr int sort_first = 1001;
inline constexpr int sort_second = 1002;
inline constexpr int sort_third = 1003;
inline constexpr int sort_ascending = 1004;
inline constexpr int sort_descending = 1005;
// "Filter/Find": the condition and the buttons besides OK ("&Filter") and Cancel.
inline constexpr int condition = 1011;
inline constexpr int find_next = 1012;
inline constexpr int find_previous = 1013;
inline constexpr int show_all = 1014;
// "Find Item": the text of the item looked for.
inline constexpr int item_text = 1021;
}  // namespace grid_dialog_id

// The sort chosen: the columns' names, first key first (none: the listed order).
struct Grid_sort_choice {
  std::vector<std::string> keys;
  bool ascending = true;
};
// Shows the dialog on the sort in force; false when cancelled. A column
// chosen twice counts once, at its first place.
bool run_grid_sort_dialog(HWND grid, const std::vector<Entity_sort_column>& columns, Grid_sort_choice& choice);

enum class Grid_filter_action { cancel, filter, find_next, find_previous, show_all };
// Shows the dialog on a condition (Basic, on each row's item as self); the
// button pressed, the condition as the user left it in `condition`.
Grid_filter_action run_grid_filter_dialog(HWND grid, std::string& condition);

// Shows the dialog on the text last looked for; false when cancelled.
bool run_grid_find_item_dialog(HWND grid, std::string& text);
