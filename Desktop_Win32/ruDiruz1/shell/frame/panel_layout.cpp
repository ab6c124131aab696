#include "shell/frame/panel_layout.h"

#include <algorithm>

Panel_size docking_area_size(Panel_size window, bool horizontal_side) noexcept {
  return {window.cx - 2, window.cy - (horizontal_side ? 4 : 2)};
}

Side_share share_side(const Side_share_input& in) noexcept {
  Side_share out;
  if (in.area & 1) {
    out.bar = in.wanted;
    return out;
  }
  if (!in.has_neighbour) {
    out.bar = in.horizontal ? Panel_size{0, in.wanted.cy} : Panel_size{in.wanted.cx, 0};
    return out;
  }
  if (!in.bars_loading && in.neighbour_keeps_size) {
    out.neighbour = in.neighbour_docked;
    out.bar = in.horizontal ? Panel_size{in.side.cx - in.neighbour_docked.cx, in.wanted.cy}
                            : Panel_size{in.wanted.cx, in.side.cy - in.neighbour_docked.cy};
    return out;
  }
  out.bar = in.wanted;
  out.neighbour = in.horizontal ? Panel_size{in.side.cx - in.wanted.cx, in.wanted.cy}
                                : Panel_size{in.wanted.cx, in.side.cy - in.wanted.cy};
  return out;
}

int dock_extent_beside(const Dock_beside_input& in) noexcept {
  if (in.docked_with_neighbour_before) return in.last_with_neighbour;
  int extent = in.last_with_neighbour;
  if (in.side_extent - extent < 40 || extent < 40) extent = static_cast<int>(in.side_extent * in.default_fraction);
  return std::min(extent, in.side_extent - 200);
}

int dock_extent_alone(const Dock_alone_input& in) noexcept {
  if (in.docked_before) return std::max(in.last_extent, 20);
  if (in.last_extent >= 20 && in.last_extent <= 0.66 * in.frame_extent) return in.last_extent;
  return in.default_extent;
}

Panel_size choose_float_size(const Float_size_input& in) noexcept {
  Panel_size s;
  if (in.last_floating.cx > 39)
    s.cx = std::min(in.last_floating.cx, in.virtual_screen.cx - 4);
  else
    s.cx = in.square ? 200 : in.default_width;
  if (in.last_floating.cy > 39)
    s.cy = std::min(in.last_floating.cy, in.virtual_screen.cy - 4);
  else
    s.cy = in.square ? 200 : in.default_height;
  return s;
}

Float_fit fit_float_to_frame(Panel_point position, Panel_size size, int client_bottom, int frame_top,
                             int reserve) noexcept {
  Float_fit out{position, size};
  const int limit = client_bottom - reserve;
  if (position.y + size.cy > limit) {
    if (frame_top < position.y - reserve)
      out.position.y = std::max(limit - size.cy, frame_top);
    else
      out.size.cy = std::max(limit - position.y, 0);
  }
  return out;
}

int default_float_extent(bool vertical, int which, int x, int y, int client_right, int client_bottom,
                         int default_docked_width, int default_docked_height) noexcept {
  if (vertical) return which == 0 ? default_docked_width : client_bottom - y;
  return which == 0 ? client_right - x : default_docked_height;
}

namespace {
Panel_point clamp_into(Panel_point p, Panel_size s, const Panel_rect& area) noexcept {
  if (p.x + s.cx > area.right) p.x = area.right - s.cx;
  if (p.x < area.left) p.x = area.left;
  if (p.y + s.cy > area.bottom) p.y = area.bottom - s.cy;
  if (p.y < area.top) p.y = area.top;
  return p;
}
}  // namespace

Panel_point keep_on_monitor(Panel_point p, Panel_size s, const Monitor_lookup* monitors, Panel_size screen) noexcept {
  if (monitors && monitors->on_monitor && monitors->nearest) {
    const Panel_point corner{p.x + s.cx, p.y + s.cy};
    if (!monitors->on_monitor(corner)) {
      const Panel_rect area = monitors->nearest(corner);
      if (corner.x > area.right) p.x = area.right - s.cx;
      if (corner.x < area.left) p.x = area.left;
      if (corner.y > area.bottom) p.y = area.bottom - s.cy;
      if (corner.y < area.top) p.y = area.top;
    }
    if (monitors->on_monitor(p)) return p;
    return clamp_into(p, s, monitors->nearest(p));
  }
  p.x = std::max(p.x, 0);
  p.y = std::max(p.y, 0);
  if (p.x + s.cx > screen.cx) p.x = screen.cx - s.cx;
  if (p.y + s.cy > screen.cy) p.y = screen.cy - s.cy;
  return p;
}
