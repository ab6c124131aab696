#include "shell/frame/desktop_layout.h"

#include <algorithm>
#include <map>

namespace {
int clamp_width(int w) { return std::clamp(w, min_button_width, max_button_width); }
}  // namespace

std::vector<std::vector<long>> group_entries_into_buttons(const std::vector<Desktop_entry>& entries, int area_width) {
  std::vector<std::vector<long>> buttons;
  const int n = static_cast<int>(entries.size());
  if (n == 0 || area_width <= 0) return buttons;
  const int most = std::max(area_width / min_button_width, 1);
  const int slots = std::clamp(most, 1, n);
  const int width = clamp_width(area_width / slots);

  std::vector<std::string> merged;
  if (width < max_button_width) {
    struct Group {
      std::string type;
      int entries = 0;
    };
    std::vector<Group> groups;
    std::map<std::string, std::size_t> index;
    int typed = 0;
    for (const Desktop_entry& e : entries) {
      if (!e.type) continue;
      ++typed;
      auto [it, added] = index.emplace(*e.type, groups.size());
      if (added) groups.push_back({*e.type, 0});
      ++groups[it->second].entries;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.entries > b.entries; });
    int merged_entries = 0;
    for (const Group& g : groups) {
      merged.push_back(g.type);
      merged_entries += g.entries;
      const int count = std::clamp(typed - merged_entries + static_cast<int>(merged.size()), 1, most);
      if (area_width / count >= max_button_width) break;
    }
  }
  std::vector<std::string> button_type;
  for (const Desktop_entry& e : entries) {
    if (!e.type) continue;
    const bool grouped = std::find(merged.begin(), merged.end(), *e.type) != merged.end();
    if (grouped) {
      auto it = std::find(button_type.begin(), button_type.end(), *e.type);
      if (it != button_type.end()) {
        buttons[static_cast<std::size_t>(it - button_type.begin())].push_back(e.id);
        continue;
      }
    }
    buttons.push_back({e.id});
    button_type.push_back(grouped ? *e.type : std::string("\x01single"));
  }
  return buttons;
}

std::vector<Button_place> layout_buttons(int count, int area_width, int right, int bar_height, bool flat_look) {
  std::vector<Button_place> places(static_cast<std::size_t>(std::max(count, 0)));
  if (count <= 0) return places;
  const int e = clamp_width(area_width / count);
  const int v = std::max(std::min(count, area_width / min_button_width), 1);
  for (int i = count - v; i < count; ++i) {
    Button_place& p = places[static_cast<std::size_t>(i)];
    const int from_end = count - i;
    p.shown = true;
    p.width = e;
    if (flat_look) {
      p.x = right - (e + 1) * from_end;
      p.y = 1;
      p.height = bar_height - 1;
    } else {
      p.x = right - e * from_end;
      p.y = 0;
      p.height = bar_height;
    }
  }
  return places;
}

int button_of_entry(const std::vector<std::vector<long>>& buttons, long id) {
  for (std::size_t b = 0; b < buttons.size(); ++b)
    if (std::find(buttons[b].begin(), buttons[b].end(), id) != buttons[b].end()) return static_cast<int>(b);
  return -1;
}

long previous_in_group_order(const std::vector<std::vector<long>>& buttons, long id) {
  const int b = button_of_entry(buttons, id);
  if (b < 0) return -1;
  const auto& ids = buttons[static_cast<std::size_t>(b)];
  const auto at = std::find(ids.begin(), ids.end(), id) - ids.begin();
  if (at > 0) return ids[static_cast<std::size_t>(at - 1)];
  if (buttons.size() < 2) return -1;
  const auto& previous = buttons[static_cast<std::size_t>(b == 0 ? static_cast<int>(buttons.size()) - 1 : b - 1)];
  return previous.empty() ? -1 : previous.back();
}

long next_in_group_order(const std::vector<std::vector<long>>& buttons, long id) {
  const int b = button_of_entry(buttons, id);
  if (b < 0) return -1;
  const auto& ids = buttons[static_cast<std::size_t>(b)];
  const auto at = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  if (at + 1 < ids.size()) return ids[at + 1];
  if (buttons.size() < 2) return -1;
  const auto& next = buttons[static_cast<std::size_t>(b + 1 == static_cast<int>(buttons.size()) ? 0 : b + 1)];
  return next.empty() ? -1 : next.back();
}

std::vector<long> desktop_window_menu_entries(const std::vector<std::vector<long>>& buttons) {
  std::vector<long> ids;
  for (const auto& b : buttons) ids.insert(ids.end(), b.begin(), b.end());
  std::sort(ids.begin(), ids.end());
  if (ids.size() > static_cast<std::size_t>(window_menu_desktop_entries)) ids.resize(window_menu_desktop_entries);
  return ids;
}
