#include "editor/text/text_scroll_rules.h"

#include <algorithm>

namespace text_scroll {

Bar vertical_bar(int first, int visible, int rows, bool enabled) noexcept {
  Bar bar;
  rows = std::max(rows, 0);
  visible = std::max(visible, 0);
  first = std::clamp(first, 0, std::max(rows - 1, 0));
  if (!enabled || rows == 0 || (first == 0 && visible >= rows)) return bar;
  bar.position = std::min(static_cast<int>(static_cast<long long>(first) * vertical_range / rows), vertical_range);
  const long long span = static_cast<long long>(rows) + visible - 1;
  bar.page = std::max(1, static_cast<int>(static_cast<long long>(std::min(visible, rows)) * vertical_range / span));
  return bar;
}

int thumb_delta(int position, int first, int visible, int rows) noexcept {
  position = std::clamp(position, 0, vertical_range);
  const long long span = static_cast<long long>(std::max(rows, 0)) + std::max(visible, 0) - 1;
  return static_cast<int>(position * std::max(span, 0LL) / vertical_range) - first;
}

int wheel_rows(int delta) noexcept { return -delta / 40; }

Horizontal_bar horizontal_bar(int text_width, int client_width, int offset, bool shown) noexcept {
  Horizontal_bar bar;
  bar.range = std::max(text_width, 0) + horizontal_reach;
  if (!shown || client_width <= 0 || text_width <= client_width) return bar;
  bar.page = client_width;
  bar.position = std::clamp(offset, 0, std::max(bar.range - client_width, 0));
  return bar;
}

int horizontal_line_step(int client_width) noexcept { return std::max(1, client_width / 30); }

bool shows_horizontal_bar(bool tracking, int line_count, int client_height, int row_height) noexcept {
  return client_height >= row_height + 2 && (tracking || line_count >= 2000);
}

}  // namespace text_scroll
