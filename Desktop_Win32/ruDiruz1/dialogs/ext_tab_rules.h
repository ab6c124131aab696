#pragma once
// The rules of the entity sheets' tab control of pages: which pages the
// user's statistics show, the page commands of its page menu, the page to
// activate after a put or a hide, and the geometry of its close button and
// page-menu tab.

#include <cstdint>
#include <vector>

#include "platform/kernel/presentation/toolbars_preset.h"

namespace ext_tab {

inline constexpr unsigned first_page_command = 9000;
inline constexpr unsigned menu_tab_flag = 0x1000;
inline constexpr unsigned use_timer = 5000;
inline constexpr unsigned visit_timer = 6000;
// The page-menu tab's caption: two spaces and a right-pointing double angle.
inline constexpr const char* menu_tab_caption = "  \xBB";

// User-interface mode flags the control looks at.
inline constexpr int ui_mode_docking_panes = 2;  // ui_mode::panels
inline constexpr int ui_mode_flat = 4;           // ui_mode::flat

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Box&, const Box&) = default;
  [[nodiscard]] bool contains(int x, int y) const noexcept { return x >= left && x < right && y >= top && y < bottom; }
};
struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The statistics decide the pages (and a close button shows) only when they
// exist with personalisation on.
[[nodiscard]] bool personalised(const kernel::SToolbarStatistics* stats) noexcept;
// Whether a page shows. `has_item` false: the page works on no store item,
// so it counts as automatic without a record.
[[nodiscard]] bool page_visible(const kernel::SToolbarStatistics* stats, std::int32_t page_id, bool has_item);

// A page command's index among `count` allowed pages; -1 for other ids.
[[nodiscard]] int page_command_index(unsigned id, int count) noexcept;

// Marks a page always visible or always hidden (its counts stay).
void set_page_shown(kernel::SToolbarStatistics& stats, std::int32_t page_id, bool show);

// The page to activate after the active one was hidden: `tab_pages` are the
// page ids of the tabs in order (0 for a tab without a page), `active` the
// active tab's index (-1 none), `hidden` the page being hidden. The page of
// the tab before; the next tab's for the first one; 0 when none.
[[nodiscard]] std::int32_t page_after_hide(const std::vector<std::int32_t>& tab_pages, int active, std::int32_t hidden);

// The page to activate after a put: the one remembered; when the put does
// not keep the pages, the first tab page not among `noted` (the pages shown
// before), or the first tab page when nothing was noted; every tab page
// noted: the remembered one stays.
[[nodiscard]] std::int32_t page_after_put(std::int32_t remembered, bool keep, const std::vector<std::int32_t>& noted,
                                          const std::vector<std::int32_t>& tab_pages);

// A configuration entry's state merged into a record's: only the low three
// bits are the user's choice. False when nothing changes.
[[nodiscard]] bool merge_config_state(std::uint32_t& state, std::uint32_t chosen) noexcept;

// The "Auto hide" setup list: a state word shown as one of three captions
// (the last test winning), a double click's next state, the in-place list's
// choice for a state and where a click opens that list.
enum class Auto_hide_caption { none, always_visible, always_hidden, automatic };
[[nodiscard]] Auto_hide_caption auto_hide_caption(std::uint32_t state) noexcept;
// Always visible, always hidden, automatic and round again; 1 from anything
// whose low two bits are clear.
[[nodiscard]] std::uint32_t auto_hide_next_state(std::uint32_t state) noexcept;
// The in-place list's rows are 1 (always visible), 4 (automatic), 2 (always
// hidden): the row chosen for a state.
inline constexpr std::uint32_t auto_hide_choices[3] = {1, 4, 2};
[[nodiscard]] int auto_hide_choice_index(std::uint32_t state) noexcept;
inline constexpr int auto_hide_row_height = 22;
inline constexpr int auto_hide_state_x = 200;
// The in-place list over the state column of a row (`first` is the first
// row in view); none (empty) for a click left of the column or no row.
[[nodiscard]] Box auto_hide_edit_box(int x, int row, int first, int client_right) noexcept;

// Geometry, in the tab control's client coordinates.
[[nodiscard]] Box close_button_box(const Box& tab, int ui_mode) noexcept;
[[nodiscard]] Box close_glyph_box(const Box& button) noexcept;
// The page-menu tab is wider by a third of its height.
[[nodiscard]] Box menu_tab_box(const Box& tab) noexcept;
// The chevron of the page-menu tab: three points.
[[nodiscard]] std::vector<Point> menu_chevron(const Box& tab);

}  // namespace ext_tab
