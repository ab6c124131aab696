#include "platform/vudure/scrollbar.h"

#include <algorithm>

std::int32_t Scrollbar::arrow() const noexcept {
  const std::int32_t across = m_axis == vertical ? m_rect.width() : m_rect.height();
  const std::int32_t along = m_axis == vertical ? m_rect.height() : m_rect.width();
  return std::min(across, along / 3);
}

Vu_rect Scrollbar::thumb_rect() const {
  const std::int32_t a = arrow();
  const bool v = m_axis == vertical;
  const std::int32_t start = (v ? m_rect.top : m_rect.left) + a;
  const std::int32_t track = std::max(0, (v ? m_rect.height() : m_rect.width()) - 2 * a);
  const std::int32_t page = std::clamp(m_holder ? m_holder->get_scroll_page(m_key) : 10000, 0, 10000);
  const std::int32_t pos = std::clamp(m_holder ? m_holder->get_scroll_pos(m_key) : 0, 0, 10000);
  const std::int32_t length =
      std::min(track, std::max(minimum_thumb, static_cast<std::int32_t>(std::int64_t{track} * page / 10000)));
  const std::int32_t offset = static_cast<std::int32_t>(std::int64_t{track - length} * pos / 10000);
  if (v) return {m_rect.left, start + offset, m_rect.right, start + offset + length};
  return {start + offset, m_rect.top, start + offset + length, m_rect.bottom};
}

int Scrollbar::HitTest(Vu_point p) const {
  if (!m_enabled || !contains(m_rect, p)) return scrollbar_part::none;
  const std::int32_t a = arrow();
  const bool v = m_axis == vertical;
  const std::int32_t at = v ? p.y : p.x;
  const std::int32_t lo = v ? m_rect.top : m_rect.left;
  const std::int32_t hi = v ? m_rect.bottom : m_rect.right;
  if (at < lo + a) return scrollbar_part::arrow_back;
  if (at >= hi - a) return scrollbar_part::arrow_forward;
  const Vu_rect t = thumb_rect();
  if (contains(t, p)) return scrollbar_part::thumb;
  return at < (v ? t.top : t.left) ? scrollbar_part::page_back : scrollbar_part::page_forward;
}

void Scrollbar::Draw(Vu_canvas& dc) const {
  if (m_rect.is_empty()) return;
  dc.fill_rect(m_rect, 0xF0F0F0);
  const std::int32_t a = arrow();
  const bool v = m_axis == vertical;
  const Vu_rect back = v ? Vu_rect{m_rect.left, m_rect.top, m_rect.right, m_rect.top + a}
                         : Vu_rect{m_rect.left, m_rect.top, m_rect.left + a, m_rect.bottom};
  const Vu_rect forward = v ? Vu_rect{m_rect.left, m_rect.bottom - a, m_rect.right, m_rect.bottom}
                            : Vu_rect{m_rect.right - a, m_rect.top, m_rect.right, m_rect.bottom};
  const std::uint32_t face = m_enabled ? 0xD0D0D0 : 0xE8E8E8;
  dc.fill_rect(back, face);
  dc.fill_rect(forward, face);
  if (m_enabled) dc.fill_rect(thumb_rect(), m_dragging ? 0x808080 : 0xA0A0A0);
}

bool Scrollbar::OnLButtonDown(Vu_point p) {
  if (!m_holder) return false;
  switch (HitTest(p)) {
    case scrollbar_part::arrow_back:
      m_holder->scroll(m_key, scroll_mode::line_back, 0);
      break;
    case scrollbar_part::arrow_forward:
      m_holder->scroll(m_key, scroll_mode::line_forward, 0);
      break;
    case scrollbar_part::page_back:
      m_holder->scroll(m_key, scroll_mode::page_back, 0);
      break;
    case scrollbar_part::page_forward:
      m_holder->scroll(m_key, scroll_mode::page_forward, 0);
      break;
    case scrollbar_part::thumb: {
      const Vu_rect t = thumb_rect();
      m_dragging = true;
      m_grab = m_axis == vertical ? p.y - t.top : p.x - t.left;
      break;
    }
    default:
      return false;
  }
  m_holder->invalidate_scrollbar(m_key, false);
  return true;
}

void Scrollbar::OnMouseMove(Vu_point p) {
  if (!m_dragging || !m_holder) return;
  const std::int32_t a = arrow();
  const bool v = m_axis == vertical;
  const Vu_rect t = thumb_rect();
  const std::int32_t length = v ? t.height() : t.width();
  const std::int32_t track = std::max(0, (v ? m_rect.height() : m_rect.width()) - 2 * a);
  const std::int32_t free = track - length;
  if (free <= 0) return;
  const std::int32_t start = (v ? m_rect.top : m_rect.left) + a;
  const std::int32_t offset = std::clamp((v ? p.y : p.x) - m_grab - start, 0, free);
  m_holder->scroll(m_key, scroll_mode::thumb, static_cast<std::int32_t>(std::int64_t{offset} * 10000 / free));
  m_holder->invalidate_scrollbar(m_key, false);
}

void Scrollbar::OnLButtonUp(Vu_point) {
  if (!m_dragging) return;
  m_dragging = false;
  if (m_holder) m_holder->invalidate_scrollbar(m_key, false);
}
