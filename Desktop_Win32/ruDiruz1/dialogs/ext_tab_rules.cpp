/*
 * Free functions without state of their own, which work out page visibility, tab choice and
 * drawing boxes from the values passed in. Only set_page_shown and merge_config_state write to an
 * argument.
 */
#include "dialogs/ext_tab_rules.h"

#include <algorithm>

namespace ext_tab {

using kernel::SPageStat;

bool personalised(const kernel::SToolbarStatistics* stats) noexcept { return stats && stats->personalisation != 0; }

bool page_visible(const kernel::SToolbarStatistics* stats, std::int32_t page_id, bool has_item) {
  // Without personalisation the statistics are not consulted and every page shows.
  if (!personalised(stats)) return true;
  SPageStat stat;
  if (!has_item || !stats->GetPageInfo(page_id, 0, stat)) stat.state = SPageStat::automatic;
  // An automatic page also needs its auto_shown flag to be visible.
  return (stat.state & SPageStat::always_visible) ||
         ((stat.state & SPageStat::automatic) && (stat.state & SPageStat::auto_shown));
}

int page_command_index(unsigned id, int count) noexcept {
  // Tested before the subtraction, which would wrap in unsigned arithmetic. With a count of 3, id
  // 9002 gives 2 and 9003 gives -1.
  if (id < first_page_command || count <= 0) return -1;
  const unsigned index = id - first_page_command;
  return index < static_cast<unsigned>(count) ? static_cast<int>(index) : -1;
}

void set_page_shown(kernel::SToolbarStatistics& stats, std::int32_t page_id, bool show) {
  SPageStat stat;
  stats.GetPageInfo(page_id, 0, stat);
  // Replaces the whole state word, so other flags held in it go too.
  stat.state = show ? SPageStat::always_visible : SPageStat::always_hidden;
  stats.SetPageInfo(page_id, 0, stat);
}

// With tabs {5, 7, 9}, hiding active 7 gives 5, and hiding active 5 gives 7. Hiding a page that is
// not active keeps the active one.
std::int32_t page_after_hide(const std::vector<std::int32_t>& tab_pages, int active, std::int32_t hidden) {
  const int count = static_cast<int>(tab_pages.size());
  if (active < 0 || active >= count) return 0;
  const std::int32_t shown = tab_pages[static_cast<std::size_t>(active)];
  if (shown != hidden) return shown;
  if (active > 0) return tab_pages[static_cast<std::size_t>(active - 1)];
  // the first tab: the one after it
  return count > 1 ? tab_pages[1] : 0;
}

std::int32_t page_after_put(std::int32_t remembered, bool keep, const std::vector<std::int32_t>& noted,
                            const std::vector<std::int32_t>& tab_pages) {
  if (keep) return remembered;
  for (std::int32_t page : tab_pages) {
    if (page == 0) continue;
    // With {5, 7} noted and tabs {0, 5, 8}, page 8 is returned.
    if (noted.empty() || std::find(noted.begin(), noted.end(), page) == noted.end()) return page;
  }
  return remembered;
}

bool merge_config_state(std::uint32_t& state, std::uint32_t chosen) noexcept {
  if ((state & 7u) == chosen) return false;
  // Higher bits survive: state 0x1A with choice 4 becomes 0x1C.
  state = (state & ~7u) | (chosen & 7u);
  return true;
}

Box close_button_box(const Box& tab, int ui_mode) noexcept {
  // Both variants are 12 wide and 10 high and reach past the tab's right edge; the other one sits
  // 2 further right and 2 higher.
  if (ui_mode & (ui_mode_flat | ui_mode_docking_panes)) return {tab.right - 11, tab.top, tab.right + 1, tab.top + 10};
  return {tab.right - 9, tab.top - 2, tab.right + 3, tab.top + 8};
}

Box close_glyph_box(const Box& b) noexcept { return {b.left + 3, b.top + 2, b.right - 2, b.bottom - 3}; }

Box menu_tab_box(const Box& tab) noexcept {
  Box b = tab;
  b.right += (tab.bottom - tab.top) / 3;
  return b;
}

std::vector<Point> menu_chevron(const Box& tab) {
  // Runs from bottom to tip to top: a tab from 0 to 20 with right edge 100 gives (90,20),
  // (100,10), (90,0).
  const int h = tab.bottom - tab.top;
  return {{tab.right - h / 2, tab.bottom}, {tab.right, (tab.top + tab.bottom) / 2}, {tab.right - h / 2, tab.top}};
}

Auto_hide_caption auto_hide_caption(std::uint32_t state) noexcept {
  Auto_hide_caption caption = Auto_hide_caption::none;
  if (state & SPageStat::always_visible) caption = Auto_hide_caption::always_visible;
  if (state & SPageStat::always_hidden) caption = Auto_hide_caption::always_hidden;
  if (state & SPageStat::automatic) caption = Auto_hide_caption::automatic;
  return caption;
}

std::uint32_t auto_hide_next_state(std::uint32_t state) noexcept {
  // Steps 1 to 2 to 4; the mask clears 4, which leads back to 1. Bits above the low three are not
  // carried into the result.
  const std::uint32_t next = (state & 3u) << 1;
  return next ? next : 1u;
}

// The result indexes auto_hide_choices; a state with neither flag, 0 included, gives the last row.
int auto_hide_choice_index(std::uint32_t state) noexcept {
  if (state & SPageStat::always_visible) return 0;
  if (state & SPageStat::automatic) return 1;
  return 2;
}

Box auto_hide_edit_box(int x, int row, int first, int client_right) noexcept {
  if (row < 0 || x < auto_hide_state_x) return {};
  // Row 5 with first row 3 starts at 44 and ends at 64, 2 short of the row height.
  const int top = (row - first) * auto_hide_row_height;
  return {auto_hide_state_x, top, client_right, top + 20};
}

}  // namespace ext_tab
