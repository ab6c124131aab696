#include "assistance/tray/tray_balloon_rules.h"

#include "common/controls/hsl_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

bool holds(const Tray_rect& r, Tray_point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::string cut_for_measure(const std::string& s) {
  return s.substr(0, std::min(s.size(), tray_balloon::measured_limit));
}

std::int32_t display_milliseconds(long seconds) {
  const long long ms = static_cast<long long>(seconds) * 1000;
  return static_cast<std::int32_t>(
      std::clamp<long long>(ms, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

long Balloon_notifications::add(std::string title, std::string text, std::string action, long icon, long hue) {
  const long handle = m_next_handle++;
  m_listed.push_back({std::move(title), std::move(text), std::move(action), icon, hue, handle});
  if (m_listed.size() > tray_balloon::max_listed) m_listed.erase(m_listed.begin());
  return handle;
}

void Balloon_notifications::set_temporary(std::string title, std::string text, std::string action, long icon,
                                          long hue) {
  m_temporary = Balloon_notification{std::move(title), std::move(text), std::move(action), icon, hue, m_next_handle++};
}

bool Balloon_notifications::remove(long handle) {
  if (m_temporary && m_temporary->handle == handle) {
    m_temporary.reset();
    return true;
  }
  const auto it =
      std::find_if(m_listed.begin(), m_listed.end(), [&](const Balloon_notification& n) { return n.handle == handle; });
  if (it == m_listed.end()) return false;
  m_listed.erase(it);
  return true;
}

std::vector<Balloon_notification*> Balloon_notifications::shown() {
  std::vector<Balloon_notification*> out;
  if (m_temporary) {
    out.push_back(&*m_temporary);
    return out;
  }
  for (Balloon_notification& n : m_listed) out.push_back(&n);
  return out;
}

Balloon_step apply_tray_request(Balloon_state& state, const Asr_tray_notification_message& r) {
  using Kind = Balloon_step::Kind;
  switch (r.code) {
    case tray_request_code::show:
      return {Kind::show, display_milliseconds(r.second_long), {}};
    case tray_request_code::hide:
      return {Kind::hide, 0, {}};
    case tray_request_code::add:
      state.last_added = state.notifications.add(r.first_text, r.second_text, r.third_text, r.first_long, r.third_long);
      return {Kind::show, display_milliseconds(r.second_long), r.first_text + "\n" + r.second_text};
    case tray_request_code::set_temporary:
      state.notifications.set_temporary(r.first_text, r.second_text, r.third_text, r.first_long, r.third_long);
      return {Kind::show, display_milliseconds(r.second_long), r.first_text + "\n" + r.second_text};
    case tray_request_code::close_action:
      state.close_action = r.first_text;
      return {};
    case tray_request_code::menu_action:
      state.menu_action = r.first_text;
      return {};
    case tray_request_code::remove_all:
      state.notifications.remove_all();
      return {Kind::hide, 0, {}};
    case tray_request_code::remove:
      (void)state.notifications.remove(r.first_long);
      return {Kind::show, 0, {}};
    default:
      return {};
  }
}

std::string balloon_tip_text(const std::string& text) {
  if (text.size() < 64) return text;
  return text.substr(0, 60) + "...";
}

void take_title_from_text(Balloon_notification& n) {
  if (!n.title.empty()) return;
  const std::size_t nl = n.text.find('\n');
  if (nl == std::string::npos || nl > tray_balloon::title_line_limit) return;
  n.title = n.text.substr(0, nl);
  n.text = n.text.substr(nl + 1);
}

Tray_rect Balloon_layout::full(std::size_t j) const {
  const Tray_rect& title = titles.at(j);
  const Tray_rect& text = texts.at(j);
  return {text.left - 2, title.top - 2, text.right + 2, text.bottom + 2};
}

std::int32_t Balloon_layout::content_height() const { return titles.empty() ? 0 : full(0).bottom; }

Balloon_layout layout_balloon(const std::vector<Balloon_notification*>& shown, const Balloon_measure& measure) {
  using namespace tray_balloon;
  Balloon_layout out;
  std::vector<Tray_rect> titles, texts;  // newest first while laying out
  std::int32_t total = 0;
  for (std::size_t k = shown.size(); k-- > 0;) {
    Balloon_notification& n = *shown[k];
    take_title_from_text(n);
    Tray_rect title{text_left, 0, text_left, 0};
    if (!n.title.empty()) {
      const Tray_rect m = measure(cut_for_measure(n.title), true, text_width);
      title = {text_left, 0, text_left + text_width, m.height()};
      if (n.icon != 0) title.bottom = std::max(title.bottom, icon_height);
    }
    const Tray_rect m = measure(cut_for_measure(n.text), false, text_width);
    Tray_rect text{text_left, 0, text_left + m.width(), m.height()};
    if (k > 0) text.bottom += gap;
    titles.push_back(title);
    texts.push_back(text);
    total += title.height() + text.height();
    if (total >= shown_limit) {
      out.first_shown = k;
      break;
    }
  }
  // Newest at the top: each notification lies below all newer ones.
  std::int32_t offset = top_margin;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    Tray_rect& title = titles[i];
    Tray_rect& text = texts[i];
    const std::int32_t heights = title.height() + text.height();
    title.top += offset;
    title.bottom += offset;
    text.top += title.bottom;
    text.bottom += title.bottom;
    offset += heights;
  }
  out.titles.assign(titles.rbegin(), titles.rend());
  out.texts.assign(texts.rbegin(), texts.rend());
  return out;
}

Tray_rect balloon_window_rect(Tray_point icon, std::int32_t content_height) {
  const std::int32_t left = icon.x - tray_balloon::tail_x;
  const std::int32_t top = icon.y - content_height - tray_balloon::extra_height;
  return {left, top, left + tray_balloon::width, icon.y};
}

std::vector<Tray_point> balloon_outline(const Tray_rect& r, std::int32_t tail_start, Tray_point tip,
                                        std::int32_t back_x) {
  constexpr std::int32_t radius = 4;
  const std::int32_t body_bottom = r.bottom - 30;
  std::vector<Tray_point> pts;
  // A quarter arc around (cx, cy) from angle a (degrees, y down) through 90 degrees.
  const auto arc = [&](std::int32_t cx, std::int32_t cy, int a) {
    for (int step = 0; step <= 3; ++step) {
      const double rad = (a + step * 30) * 3.14159265358979323846 / 180.0;
      pts.push_back({cx + static_cast<std::int32_t>(std::lround(radius * std::cos(rad))),
                     cy + static_cast<std::int32_t>(std::lround(radius * std::sin(rad)))});
    }
  };
  arc(r.left + radius, r.top + radius, 180);       // top left
  arc(r.right - radius, r.top + radius, 270);      // top right
  arc(r.right - radius, body_bottom - radius, 0);  // bottom right
  pts.push_back({back_x, body_bottom});
  pts.push_back(tip);
  pts.push_back({r.right - tail_start, body_bottom});
  arc(r.left + radius, body_bottom - radius, 90);  // bottom left
  return pts;
}

std::vector<Tray_point> balloon_region_outline(const Tray_rect& r) {
  return balloon_outline(r, 30, {r.right - 15, r.bottom}, r.right - 15);
}

Balloon_hit balloon_hit_test(const Balloon_layout& layout, const std::vector<Balloon_notification*>& shown,
                             Tray_point p) {
  using namespace tray_balloon;
  const Tray_rect close{close_left, close_top, close_left + close_size, close_top + close_size};
  if (holds(close, p)) return {true, {}};
  for (std::size_t j = 0; j < layout.titles.size(); ++j) {
    if (!holds(layout.full(j), p)) continue;
    const std::size_t index = layout.first_shown + j;
    if (index >= shown.size() || shown[index]->action.empty()) return {};
    return {false, j};
  }
  return {};
}

std::uint32_t hsl_to_rgb(std::uint8_t h, std::uint8_t s, std::uint8_t l) noexcept {
  return hsl_scale::to_rgb({h, s, l}, 255);
}

std::uint32_t balloon_background(const std::vector<Balloon_notification*>& shown) noexcept {
  std::uint8_t hue = tray_balloon::base_colour & 0xff;
  std::uint8_t saturation = (tray_balloon::base_colour >> 8) & 0xff;
  const std::uint8_t lightness = (tray_balloon::base_colour >> 16) & 0xff;
  for (const Balloon_notification* n : shown) {
    if (n->hue == -1) continue;
    hue = static_cast<std::uint8_t>(n->hue);
    saturation = tray_balloon::tinted_saturation;
  }
  return hsl_to_rgb(hue, saturation, lightness);
}
