#include "assistance/tray/tray_messages.h"

#include <algorithm>

std::int32_t Tray_message_list::add(CMessageInfo message) {
  const std::int32_t id = m_next_id++;
  message.id = id;
  m_messages.insert_or_assign(id, std::move(message));
  m_order.push_back(id);
  return id;
}

bool Tray_message_list::remove(std::int32_t id) {
  const std::size_t before = m_order.size();
  std::erase(m_order, id);
  m_messages.erase(id);
  return m_order.size() != before;
}

bool Tray_message_list::set_text(std::int32_t id, std::string text) {
  auto it = m_messages.find(id);
  if (it == m_messages.end()) return false;
  it->second.text = std::move(text);
  return true;
}

std::vector<std::int32_t> Tray_message_list::ids_of_document(const void* document) const {
  std::vector<std::int32_t> ids;
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
    if (const CMessageInfo* m = find(*it); m && m->document == document) ids.push_back(*it);
  return ids;
}

CMessageInfo* Tray_message_list::at(std::size_t position) {
  if (position >= m_order.size()) return nullptr;
  auto it = m_messages.find(m_order[position]);
  return it == m_messages.end() ? nullptr : &it->second;
}

const CMessageInfo* Tray_message_list::at(std::size_t position) const {
  return const_cast<Tray_message_list*>(this)->at(position);
}

const CMessageInfo* Tray_message_list::find(std::int32_t id) const {
  auto it = m_messages.find(id);
  return it == m_messages.end() ? nullptr : &it->second;
}

Tray_layout layout_tray_messages(const std::vector<Tray_text_extent>& texts, std::int32_t desktop_width,
                                 std::int32_t desktop_height) {
  using namespace tray_popup;
  Tray_layout out;
  std::int32_t w = 0, h = top_band;
  const std::int32_t x = margin_x;
  std::int32_t y = margin_y + top_band;
  const std::int32_t widest = desktop_width / 3;
  for (const Tray_text_extent& t : texts) {
    const std::int32_t c = std::max({w, min_text_width, t.width});
    w = c <= widest ? c : widest;
    h += t.height + line_gap;
    if (t.has_icon) out.has_icons = true;
    out.rects.push_back({x, y, x + w, y + t.height + line_gap});
    y += t.height + line_gap;
  }
  if (out.has_icons) w += icon_size * 3 / 2;
  w += right_band;
  for (Tray_rect& r : out.rects) r.right = x + w;
  h = std::min(h, desktop_height / 3);
  out.width = w + 2 * margin_x + shadow;
  out.height = h + 2 * margin_y + shadow;
  return out;
}

Tray_rect tray_work_area(const Tray_rect& desktop, const std::optional<Tray_rect>& taskbar) {
  Tray_rect work = desktop;
  if (taskbar) {
    const Tray_rect& t = *taskbar;
    const bool across = t.left <= desktop.left && t.right >= desktop.right;
    const bool along = t.top <= desktop.top && t.bottom >= desktop.bottom;
    if (across && t.top <= desktop.top)
      work.top = std::max(work.top, t.bottom);
    else if (across && t.bottom >= desktop.bottom)
      work.bottom = std::min(work.bottom, t.top);
    else if (along && t.left <= desktop.left)
      work.left = std::max(work.left, t.right);
    else if (along && t.right >= desktop.right)
      work.right = std::min(work.right, t.left);
  }
  const std::int32_t inset = tray_popup::work_inset;
  return {work.left + inset, work.top + inset, work.right - inset, work.bottom - inset};
}

Tray_point tray_popup_origin(const Tray_rect& work_area, std::int32_t width, std::int32_t height) {
  return {work_area.right - width, work_area.bottom - height};
}

Tray_rect tray_close_button_rect(std::int32_t client_width) {
  using namespace tray_popup;
  const std::int32_t left = client_width - margin_x - 13, top = margin_y - 2;
  return {left, top, left + close_size, top + close_size};
}

Tray_rect tray_text_rect(const Tray_rect& message, bool has_icons) {
  Tray_rect r = message;
  if (has_icons) r.left += tray_popup::icon_size * 3 / 2;
  return r;
}

std::optional<std::size_t> tray_hit_test(const std::vector<Tray_rect>& rects, Tray_point p) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Tray_rect& r = rects[i];
    if (p.x >= r.left && p.x < r.right && p.y >= r.top + 1 && p.y < r.bottom - 2) return i;
  }
  return std::nullopt;
}

std::string tray_tip_text(const std::string& text) { return text.substr(0, std::min<std::size_t>(text.size(), 127)); }

Tray_point tray_icon_point(const Tray_rect& icon) { return {icon.left + 4, icon.top + 6}; }

Tray_rect tray_no_taskbar_rect(std::int32_t screen_width, std::int32_t screen_height) {
  return {screen_width - 40, screen_height - 20, screen_width, screen_height};
}
