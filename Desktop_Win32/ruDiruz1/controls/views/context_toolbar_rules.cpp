/*
 * Decides which operations of a list get a toolbar button and where the buttons stand, as plain
 * data for a window to use. The fill yields list indices mixed with separator marks; the layout
 * takes slots with their states and yields positions and separator rectangles.
 */
#include "controls/views/context_toolbar_rules.h"

namespace context_toolbar {

bool has_icon(const kernel::User_operation_info& entry) noexcept {
  return !entry.icon_expression.empty() || entry.icon_key != 0;
}

std::vector<int> fill_group(const std::vector<kernel::User_operation_info>& list,
                            const std::function<bool(std::size_t)>& available,
                            const std::function<std::int32_t(std::size_t)>& section_state) {
  std::vector<int> slots;
  for (std::size_t i = 0; i < list.size();) {
    const kernel::User_operation_info& entry = list[i];
    if (!entry.is_header()) {
      if (available(i) && has_icon(entry)) slots.push_back(static_cast<int>(i));
      ++i;
      continue;
    }
    // a hidden section hides what belongs to it, no more and no less
    const std::size_t next =
        section_state(i) == kernel::uo_state::hidden ? kernel::skip_operation_members(list, i) : i + 1;
    if (i + 1 < list.size()) slots.push_back(separator);
    i = next;
  }
  if (!slots.empty() && slots.back() == separator) slots.pop_back();
  return slots;
}

Layout layout_group(const std::vector<Layout_slot>& slots, int client_width) {
  Layout out;
  out.placed.assign(slots.size(), false);
  out.at.assign(slots.size(), Point{});
  int x = 0, y = 0, count = 0;
  bool last_was_button = false;
  bool separator_last = false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Layout_slot& slot = slots[i];
    if (slot.is_separator) {
      // Needing a placed button before it means that a run of separators draws just its first one,
      // and a leading one takes no room.
      if (last_was_button) {
        out.separators.push_back({x + 2, y + 1, x + 4, y + 21});
        x += separator_advance;
        separator_last = true;
      }
      last_was_button = false;
      continue;
    }
    if (slot.state == 2 || slot.state == -1) continue;
    ++count;
    if (count > 1) {
      x += button_gap;
      // With a client width of 50 the buttons start at x 0 and 25; the third would span 50 to 72,
      // so it goes to {0, 25}. The count restarts at 1 so that the button after it gets its gap
      // again.
      if (x + button_size > client_width) {
        x = 0;
        y += row_step;
        count = 1;
      }
    }
    out.placed[i] = true;
    out.at[i] = {x, y};
    x += button_size;
    last_was_button = true;
    separator_last = false;
  }
  if (separator_last && !out.separators.empty()) out.separators.pop_back();
  return out;
}

}  // namespace context_toolbar
