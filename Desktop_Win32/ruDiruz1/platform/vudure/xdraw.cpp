#include "platform/vudure/xdraw.h"

namespace xdraw {

CShape* PrimaryObjectHitTest(CDrawArea& area, std::int32_t x, std::int32_t y) {
  HitTestInfo info;
  area.HitTest(x, y, 0, hit_mode::shapes_only, info);
  return info.shape;
}

bool SelectObject(std::int32_t x, std::int32_t y, CDrawArea* area, bool add, CShape* except, bool update, int mode) {
  if (!area) return false;
  const std::int32_t tolerance = area->pixels_to_logical(2);
  for (CShape* s : area->shapes_in({x - tolerance, y - tolerance, x + tolerance, y + tolerance}, true)) {
    if (s == except || !s->CanBeDrawn(*area) || !s->CanBeSelected(*area)) continue;
    if (s->HitTest({x, y}, *area) == hit_code::none) continue;
    std::uint32_t flags = select_flag::activate;
    if (add) flags |= select_flag::extend;
    if (mode & 2) flags |= select_flag::multi;
    if (!area->SelectShape(s, flags)) return false;
    if (update) area->UpdateArea(false, 0, nullptr);
    return true;
  }
  return false;
}

std::uint32_t get_darker_color(std::uint32_t color, int percent) noexcept {
  const int keep = 100 - (percent < 0 ? 0 : percent > 100 ? 100 : percent);
  const auto channel = [&](int shift) {
    return (((color >> shift) & 0xFFu) * static_cast<std::uint32_t>(keep) / 100u) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

}  // namespace xdraw
