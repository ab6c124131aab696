/*
 * Keeps the popup's state and answers its operations with an Action for the window to carry out.
 * start sets the range and chooses between an immediate and a delayed show, advance and
 * marquee_tick move the position, and filled turns the fraction into pixels. While a delayed show
 * is pending the position still moves, but no redraw is asked for.
 */
#include "assistance/progress_popup_rules.h"

#include <algorithm>
#include <utility>

std::int32_t progress_fraction(std::int32_t minimum, std::int32_t maximum, std::int32_t position) noexcept {
  if (minimum == maximum) return progress_popup::full;
  // The 64-bit product cannot overflow; position 50 in a range of 0 to 200 gives 50 * 10000 / 200
  // = 2500.
  const std::int64_t f = (static_cast<std::int64_t>(position) - minimum) * progress_popup::full /
                         (static_cast<std::int64_t>(maximum) - minimum);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(f, 0, progress_popup::full));
}

void Progress_popup_state::place_on_desktop(const Progress_rect& d) {
  // A 1920 by 1080 desktop at the origin gives x = 960 - 200 = 760 and y = 810 - 17 = 793.
  m_x = d.left + (d.right - d.left) / 2 - progress_popup::width / 2;
  m_y = d.top + (d.bottom - d.top) * 3 / 4 - 17;
}

Progress_popup_state::Action Progress_popup_state::start(std::string title, std::string text, std::int32_t minimum,
                                                         std::int32_t maximum, std::int32_t delay_ms,
                                                         std::uint32_t colour, std::int32_t x, std::int32_t y) {
  if (m_visible) return Action::nothing;
  m_title = std::move(title);
  m_text = std::move(text);
  m_colour = colour;
  m_min = minimum;
  m_max = maximum;
  m_position = minimum;
  m_marquee = false;
  if (x != progress_popup::keep_coordinate) m_x = x;
  if (y != progress_popup::keep_coordinate) m_y = y;
  if (minimum == -1 && maximum == -1) {
    m_min = 0;
    m_max = 100;
    m_position = 0;
    m_marquee = true;
  }
  m_show_pending = false;
  if (delay_ms <= 0) return Action::show_now;
  m_delay = static_cast<std::uint32_t>(delay_ms);
  m_show_pending = true;
  return Action::arm_delayed_show;
}

Progress_popup_state::Action Progress_popup_state::advance(std::int32_t step, std::string text) {
  if (m_marquee) return Action::nothing;
  // The position may run past the maximum here; progress_fraction does the capping.
  m_position += step > 0 ? step : 1;
  m_text = std::move(text);
  return m_show_pending ? Action::nothing : Action::redraw;
}

void Progress_popup_state::finish() {
  m_marquee = false;
  m_show_pending = false;
  m_visible = false;
}

Progress_popup_state::Action Progress_popup_state::marquee_tick() {
  if (!m_marquee) return Action::nothing;
  // The marquee range is 0 to 100, so the tick after 100 goes back to 0.
  if (++m_position > m_max) m_position = m_min;
  return m_show_pending ? Action::nothing : Action::redraw;
}

std::int32_t Progress_popup_state::fraction() const noexcept { return progress_fraction(m_min, m_max, m_position); }

std::int32_t Progress_popup_state::height() const noexcept {
  return m_title.empty() ? progress_popup::height_without_title : progress_popup::height_with_title;
}

Progress_rect Progress_popup_state::bar(const Progress_rect& c) const noexcept {
  return {c.left + 25, c.top + (m_title.empty() ? 7 : 24), c.right - 25, c.bottom - 8};
}

Progress_rect Progress_popup_state::filled(const Progress_rect& c) const noexcept {
  Progress_rect b = bar(c);
  // In a client area 400 wide the bar runs from 25 to 375; a fraction of 5000 fills 175 pixels, up
  // to 200.
  b.right = b.left + static_cast<std::int32_t>(fraction() * 0.0001 * (b.right - b.left));
  return b;
}
