/*
 * Lays out, paints and handles the mouse for one scroll bar, keeping no scroll position of its
 * own: each call reads rectangle, page and position from the holder afresh. get_rect gives the
 * strip, arrow and thumb_in divide it, and painting, hit testing and dragging share that division,
 * so what is drawn matches what is hit. A press stores the part in m_pressed and, on the thumb,
 * the grab distance in m_grab; moves then need that press, and the release ends it.
 */
#include "platform/vudure/scrollbar.h"

#include <algorithm>

namespace {

// The level goes into all three colour bytes, so their order does not matter: 0x50 gives 0x505050.
std::uint32_t grey(std::int32_t level) noexcept {
  const auto v = static_cast<std::uint32_t>(std::clamp(level, 0, 255));
  return v | v << 8 | v << 16;
}

}  // namespace

// The end is cut short by one thickness even if the other bar is not shown. With no margins, a 200
// by 100 area at the origin gives a vertical bar {186, 0, 200, 86} and a horizontal one {0, 86,
// 186, 100}.
Vu_rect Scrollbar::get_rect() const {
  Vu_rect r;
  if (!m_holder) return r;
  m_holder->get_scrollbar_rect(r, m_key);
  r = {r.left + m_margins.left, r.top + m_margins.top, r.right - m_margins.right, r.bottom - m_margins.bottom};
  if (r.right - r.left < thickness || r.bottom - r.top < thickness) return {};
  if (m_axis == vertical) return {r.right - thickness, r.top, r.right, r.bottom - thickness};
  return {r.left, r.bottom - thickness, r.right - thickness, r.bottom};
}

bool Scrollbar::is_shown() const {
  if (!m_holder || get_rect().is_empty()) return false;
  return m_holder->get_scroll_page(m_key) < 10000;
}

// An arrow is square until the bar gets short, then takes a third of its length, so the track
// keeps at least a third: 86 pixels give arrows of 14, 30 give 10.
std::int32_t Scrollbar::arrow(const Vu_rect& r) const noexcept {
  const std::int32_t across = m_axis == vertical ? r.width() : r.height();
  const std::int32_t along = m_axis == vertical ? r.height() : r.width();
  return std::min(across, along / 3);
}

Vu_rect Scrollbar::thumb_in(const Vu_rect& r) const {
  const std::int32_t a = arrow(r);
  const bool v = m_axis == vertical;
  const std::int32_t start = (v ? r.top : r.left) + a;
  const std::int32_t track = std::max(0, (v ? r.height() : r.width()) - 2 * a);
  const std::int32_t page = std::clamp(m_holder ? m_holder->get_scroll_page(m_key) : 10000, 0, 10000);
  const std::int32_t pos = std::clamp(m_holder ? m_holder->get_scroll_position(m_key) : 0, 0, 10000);
  // The minimum applies before the track limit, so a track under 8 pixels is filled by the thumb.
  // For a bar of 86 the track is 58, and a page of 2500 gives 58 * 2500 / 10000 = 14.
  const std::int32_t length =
      std::min(track, std::max(minimum_thumb, static_cast<std::int32_t>(std::int64_t{track} * page / 10000)));
  // Position is spread over the free part of the track, not all of it, so 10000 puts the thumb's
  // end at the track's end. Here (58 - 14) * 5000 / 10000 = 22. The products are 64-bit to avoid
  // overflow.
  const std::int32_t offset = static_cast<std::int32_t>(std::int64_t{track - length} * pos / 10000);
  if (v) return {r.left, start + offset, r.right, start + offset + length};
  return {start + offset, r.top, start + offset + length, r.bottom};
}

Vu_rect Scrollbar::thumb_rect() const { return thumb_in(get_rect()); }

int Scrollbar::HitTest(Vu_point p) const {
  const Vu_rect r = get_rect();
  if (!m_enabled || !contains(r, p)) return scrollbar_part::none;
  const std::int32_t a = arrow(r);
  const bool v = m_axis == vertical;
  const std::int32_t at = v ? p.y : p.x;
  const std::int32_t lo = v ? r.top : r.left;
  const std::int32_t hi = v ? r.bottom : r.right;
  // Arrows are tested first; what remains is track, where the side of the thumb decides the page
  // direction.
  if (at < lo + a) return scrollbar_part::arrow_back;
  if (at >= hi - a) return scrollbar_part::arrow_forward;
  const Vu_rect t = thumb_in(r);
  if (contains(t, p)) return scrollbar_part::thumb;
  return at < (v ? t.top : t.left) ? scrollbar_part::page_back : scrollbar_part::page_forward;
}

std::uint32_t Scrollbar::thumb_colour(std::uint8_t shade, bool pressed) noexcept {
  if (pressed) return grey(0x50);
  // from 0x70 at full strength to 0xC8 when faint
  return grey(0x70 + (0xC8 - 0x70) * std::min<std::int32_t>(shade, faint) / faint);
}

void Scrollbar::Draw(Vu_canvas& dc) const {
  const Vu_rect r = get_rect();
  if (r.is_empty()) return;
  const bool v = m_axis == vertical;
  // set_shade caps m_shade at faint, so the difference cannot go negative; the track runs from
  // 0xE4 at shade 0 to 0xF4 at 127.
  dc.fill_rect(r, grey(0xF4 - (0xF4 - 0xE4) * (faint - m_shade) / faint));
  const std::int32_t a = arrow(r);
  const Vu_rect back = v ? Vu_rect{r.left, r.top, r.right, r.top + a} : Vu_rect{r.left, r.top, r.left + a, r.bottom};
  const Vu_rect forward =
      v ? Vu_rect{r.left, r.bottom - a, r.right, r.bottom} : Vu_rect{r.right - a, r.top, r.right, r.bottom};
  const std::uint32_t glyph = m_enabled ? grey(0x40 + (0xB0 - 0x40) * m_shade / faint) : grey(0xD8);
  // a small wedge in each arrow, pointing along the axis
  for (int side = 0; side < 2; ++side) {
    const Vu_rect& box = side == 0 ? back : forward;
    const std::int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (std::int32_t i = 0; i < 4; ++i) {
      const std::int32_t d = side == 0 ? i - 2 : 1 - i;  // the wedge's rows, tip first
      const Vu_rect row =
          v ? Vu_rect{cx - i, cy + d, cx + i + 1, cy + d + 1} : Vu_rect{cx + d, cy - i, cx + d + 1, cy + i + 1};
      dc.fill_rect(row, glyph);
    }
  }
  // A disabled bar shows no thumb, in line with HitTest, which finds no part on it. The inset
  // narrows only the painting: the thumb can be grabbed across the full strip.
  if (m_enabled) {
    const Vu_rect t = thumb_in(r);
    const Vu_rect inset =
        v ? Vu_rect{t.left + 3, t.top, t.right - 3, t.bottom} : Vu_rect{t.left, t.top + 3, t.right, t.bottom - 3};
    dc.fill_rect(inset, thumb_colour(m_shade, dragging()));
  }
  if (m_outline) dc.frame_rect(r, Vu_pen{vu_pen_style::solid, 1, grey(0x80)});
}

bool Scrollbar::OnLButtonDown(std::uint32_t, Vu_point p) {
  if (!m_holder) return false;
  const int part = HitTest(p);
  switch (part) {
    case scrollbar_part::arrow_back:
      m_holder->scroll(m_key, scroll_mode::by_lines, -1);
      break;
    case scrollbar_part::arrow_forward:
      m_holder->scroll(m_key, scroll_mode::by_lines, 1);
      break;
    case scrollbar_part::page_back:
      m_holder->scroll(m_key, scroll_mode::by_pages, -1);
      break;
    case scrollbar_part::page_forward:
      m_holder->scroll(m_key, scroll_mode::by_pages, 1);
      break;
    case scrollbar_part::thumb: {
      const Vu_rect t = thumb_rect();
      // Keeping the distance from the thumb's start stops the thumb from jumping to the cursor on
      // the first move.
      m_grab = m_axis == vertical ? p.y - t.top : p.x - t.left;
      break;
    }
    default:
      return false;
  }
  // Arrow and page presses are stored too, so that their release also reaches end_scroll.
  m_pressed = part;
  m_holder->redraw_scrollbar(m_key, false);
  return true;
}

bool Scrollbar::OnMouseMove(std::uint32_t, Vu_point p) {
  if (!dragging() || !m_holder) return false;
  const Vu_rect r = get_rect();
  const std::int32_t a = arrow(r);
  const bool v = m_axis == vertical;
  const Vu_rect t = thumb_in(r);
  const std::int32_t length = v ? t.height() : t.width();
  const std::int32_t track = std::max(0, (v ? r.height() : r.width()) - 2 * a);
  const std::int32_t free = track - length;
  // A thumb that fills the track has nowhere to go, and the division below would be by zero.
  if (free <= 0) return false;
  const std::int32_t start = (v ? r.top : r.left) + a;
  const std::int32_t offset = std::clamp((v ? p.y : p.x) - m_grab - start, 0, free);
  // The inverse of the offset in thumb_in: 22 of 44 free pixels give 5000. It is worked out from
  // the cursor's place rather than from steps between moves, so rounding does not add up.
  const auto to = static_cast<std::int32_t>(std::int64_t{offset} * 10000 / free);
  if (to == m_holder->get_scroll_position(m_key)) return false;
  m_holder->scroll(m_key, scroll_mode::to_position, to);
  m_holder->redraw_scrollbar(m_key, false);
  return true;
}

void Scrollbar::OnLButtonUp(std::uint32_t, Vu_point) {
  if (!is_pressed()) return;
  // Cleared before the holder is called, so that its callbacks and the repaint see the bar as
  // released.
  m_pressed = scrollbar_part::none;
  if (m_holder) {
    m_holder->end_scroll(m_key);
    m_holder->redraw_scrollbar(m_key, false);
  }
}
