#pragma once
// The arithmetic of the main frame's docking panels: two halves per side,
// sharing a side with the neighbour, the size a panel docks or floats at, and
// keeping a floating panel on a monitor. The window code asks these.

#include <functional>
#include <optional>

struct Panel_size {
  int cx = 0, cy = 0;
  friend bool operator==(const Panel_size&, const Panel_size&) = default;
};
struct Panel_point {
  int x = 0, y = 0;
  friend bool operator==(const Panel_point&, const Panel_point&) = default;
};
struct Panel_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] bool contains(Panel_point p) const noexcept {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
};

namespace dock_side {
inline constexpr unsigned left = 0x1000, top = 0x2000, right = 0x4000, bottom = 0x8000;
inline constexpr unsigned vertical = left | right, horizontal = top | bottom;
}  // namespace dock_side

// 1 for 2, 2 for 1, 0 otherwise.
[[nodiscard]] constexpr int other_dock_area(int area) noexcept { return area == 1 ? 2 : area == 2 ? 1 : 0; }
[[nodiscard]] constexpr bool is_horizontal_side(unsigned style) noexcept {
  return (style & dock_side::horizontal) != 0;
}
// The second-half argument of docking: 1 for area 2, 0 for area 1, none for area 0.
[[nodiscard]] constexpr int second_half_of(int area) noexcept { return area == 2 ? 1 : 0; }
// A dock bar's usable size: 2 pixels less wide, 2 (vertical side) or 4 less high.
[[nodiscard]] Panel_size docking_area_size(Panel_size window, bool horizontal_side) noexcept;

// Sharing a side: the docked sizes the bar and its neighbour get.
struct Side_share_input {
  bool horizontal = false;
  int area = 0;
  Panel_size wanted{};         // (w, h) asked for the bar
  bool has_neighbour = false;  // a visible panel in the other half
  Panel_size side{};           // the side's extent (W, H)
  bool neighbour_keeps_size = false;
  bool bars_loading = false;
  Panel_size neighbour_docked{};  // the neighbour's docked size
};
struct Side_share {
  Panel_size bar;
  std::optional<Panel_size> neighbour;  // set before the bar's
};
[[nodiscard]] Side_share share_side(const Side_share_input& in) noexcept;

// The extent (height on a vertical side, width on a horizontal one) of a panel
// docked beside a neighbour.
struct Dock_beside_input {
  bool docked_with_neighbour_before = false;
  int last_with_neighbour = 0;  // that extent of its last docked size with a neighbour
  int side_extent = 0;          // H, or W on a horizontal side
  double default_fraction = 0;  // its percentage default size times 0.01
};
[[nodiscard]] int dock_extent_beside(const Dock_beside_input& in) noexcept;

// The extent (width on a vertical side, height on a horizontal one) of a panel alone on its side.
struct Dock_alone_input {
  bool docked_before = false;
  int last_extent = 0;     // its last docked width (vertical) or height (horizontal)
  int frame_extent = 0;    // the frame's width or height
  int default_extent = 0;  // its default docked width or height
};
[[nodiscard]] int dock_extent_alone(const Dock_alone_input& in) noexcept;

// The size of a floating panel the first time it floats.
struct Float_size_input {
  Panel_size last_floating{};  // stored size
  bool vertical = false;       // vertical docking style, or higher than wide when floating
  bool square = false;         // floating style with an exactly square stored size
  Panel_size virtual_screen{};
  int default_width = 0, default_height = 0;  // GetDefaultFloatExtent
};
[[nodiscard]] Panel_size choose_float_size(const Float_size_input& in) noexcept;
// A panel that would pass the frame client's bottom less the reserve is moved
// up when there is room above, else shortened.
struct Float_fit {
  Panel_point position;
  Panel_size size;
};
[[nodiscard]] Float_fit fit_float_to_frame(Panel_point position, Panel_size size, int client_bottom, int frame_top,
                                           int reserve) noexcept;
// Default float extent: a horizontal panel as wide as from x to the client's
// right, its default docked height high; a vertical one its default width
// wide and from y to the client's bottom high.
[[nodiscard]] int default_float_extent(bool vertical, int which, int x, int y, int client_right, int client_bottom,
                                       int default_docked_width, int default_docked_height) noexcept;

// Keeping a floating panel on a monitor: with the monitor functions the corner
// and the position are moved into the nearest work area; without them the
// panel is clamped to the screen.
struct Monitor_lookup {
  // The work area of the monitor holding the point, or none.
  std::function<std::optional<Panel_rect>(Panel_point)> on_monitor;
  // The work area of the monitor nearest to the point.
  std::function<Panel_rect(Panel_point)> nearest;
};
[[nodiscard]] Panel_point keep_on_monitor(Panel_point p, Panel_size s, const Monitor_lookup* monitors,
                                          Panel_size screen) noexcept;
