#include "assistance/tray/hint_balloon_rules.h"

#include <algorithm>

namespace {

bool contains(const Tray_rect& r, Tray_point p) noexcept {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A quarter arc from `from` around the corner box, as a few points.
void arc(std::vector<Tray_point>& out, std::int32_t cx, std::int32_t cy, std::int32_t r, int quadrant) {
  // quadrant: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right; counter-clockwise on screen
  static constexpr float c[5][2] = {{1.f, 0.f}, {0.924f, 0.383f}, {0.707f, 0.707f}, {0.383f, 0.924f}, {0.f, 1.f}};
  for (int i = 0; i < 5; ++i) {
    float dx = 0, dy = 0;
    switch (quadrant) {
      case 0: dx = -c[4 - i][0]; dy = -c[4 - i][1]; break;  // from the top to the left
      case 1: dx = -c[i][0]; dy = c[i][1]; break;           // from the left to the bottom
      case 2: dx = c[4 - i][0]; dy = c[4 - i][1]; break;    // from the bottom to the right
      default: dx = c[i][0]; dy = -c[i][1]; break;          // from the right to the top
    }
    out.push_back({cx + static_cast<std::int32_t>(dx * static_cast<float>(r) + (dx < 0 ? -0.5f : 0.5f)),
                   cy + static_cast<std::int32_t>(dy * static_cast<float>(r) + (dy < 0 ? -0.5f : 0.5f))});
  }
}

}  // namespace

Hint_layout layout_hint_balloon(Tray_point anchor, Tray_point title_size, Tray_point body_size, std::uint32_t flags) {
  Hint_layout l;
  const std::int32_t w = std::max(title_size.x, body_size.x) + 45;
  const std::int32_t h = title_size.y + body_size.y + 22;
  l.width = w;
  l.height = h;
  l.body_rect = {0, 0, w, h};
  if ((flags & hint_flag::tails) == 0) {
    if (anchor.x < w)
      flags |= anchor.y >= h + hint_balloon::tail ? hint_flag::tail_bottom_left : hint_flag::tail_top_left;
    else
      flags |= anchor.y >= h + hint_balloon::tail ? hint_flag::tail_bottom_right : hint_flag::tail_top_right;
  }
  l.flags = flags;
  const bool bottom = l.tail_at_bottom();
  const std::int32_t title_top = bottom ? 10 : 40;
  const std::int32_t left = (flags & hint_flag::icon) ? 24 : 8;
  const std::int32_t right = w - 12 - ((flags & hint_flag::close_button) ? 16 : 0);
  l.title_rect = {left, title_top, right, title_top + 18};
  l.text_rect = {left, title_top + 20, right, bottom ? h - 10 : h + 20};
  const std::int32_t close_top = bottom ? 3 : 33;
  l.close_box = {w - 19, close_top, w - 3, close_top + 16};
  if (flags & hint_flag::tail_bottom_right) {
    l.screen_x = anchor.x - w + hint_balloon::tail_inset;
    l.screen_y = anchor.y - h - hint_balloon::tail;
  } else if (flags & hint_flag::tail_bottom_left) {
    l.screen_x = anchor.x - hint_balloon::tail_inset;
    l.screen_y = anchor.y - h - hint_balloon::tail;
  } else if (flags & hint_flag::tail_top_left) {
    l.screen_x = anchor.x - hint_balloon::tail_inset;
    l.screen_y = anchor.y;
  } else {
    l.screen_x = anchor.x - w + hint_balloon::tail_inset;
    l.screen_y = anchor.y;
  }
  return l;
}

std::vector<Tray_point> hint_balloon_outline(const Hint_layout& l, std::int32_t k) {
  const std::int32_t w = l.width, h = l.height, t = hint_balloon::tail, in = hint_balloon::tail_inset;
  const bool bottom = l.tail_at_bottom();
  const std::int32_t top = bottom ? 0 : t, low = bottom ? h : h + t;
  std::vector<Tray_point> out;
  out.push_back({k, top});
  // the top edge, right to left, with a tail at the top
  if (l.flags & hint_flag::tail_top_left) {
    out.push_back({2 * in, top});
    out.push_back({in, 0});
    out.push_back({in, top});
  }
  arc(out, k, top + k, k, 0);
  arc(out, k, low - k, k, 1);
  if (l.flags & hint_flag::tail_bottom_left) {
    out.push_back({in, low});
    out.push_back({in, low + t});
    out.push_back({2 * in, low});
  }
  if (l.flags & hint_flag::tail_bottom_right) {
    out.push_back({w - 2 * in, low});
    out.push_back({w - in, low + t});
    out.push_back({w - in, low});
  }
  arc(out, w - k, low - k, k, 2);
  arc(out, w - k, top + k, k, 3);
  if (l.flags & hint_flag::tail_top_right) {
    out.push_back({w - in, top});
    out.push_back({w - in, 0});
    out.push_back({w - 2 * in, top});
  }
  return out;
}

bool hint_click_closes(const Hint_layout& l, Tray_point p) noexcept {
  if ((l.flags & hint_flag::close_button) && contains(l.close_box, p)) return true;
  // the body's rectangle in window coordinates: below the tail when it is at the top
  Tray_rect body = l.body_rect;
  if (!l.tail_at_bottom()) {
    body.top += hint_balloon::tail;
    body.bottom += hint_balloon::tail;
  }
  return contains(body, p);
}
