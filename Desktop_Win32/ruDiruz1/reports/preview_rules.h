#pragma once
// The report preview's arithmetic: zoom steps, scroll offsets and their
// clamping, where the page sits in the window, the page range of a print and
// the end-of-line and end-of-page codes of a file print.
#include <optional>
#include <string>
#include <string_view>

namespace preview_rules {

inline constexpr int min_zoom = 10, max_zoom = 300, zoom_step = 10;
// Left click: +10 up to 300; right click: -10 down to 10.
[[nodiscard]] constexpr int zoom_in(int zoom) noexcept { return zoom <= max_zoom - zoom_step ? zoom + zoom_step : zoom; }
[[nodiscard]] constexpr int zoom_out(int zoom) noexcept { return zoom >= min_zoom + zoom_step ? zoom - zoom_step : zoom; }

// An offset kept inside 0 .. page - client (0 when the page fits).
[[nodiscard]] constexpr int clamp_scroll(int offset, int page, int client) noexcept {
  const int most = page - client;
  if (offset > most) offset = most;
  return offset < 0 ? 0 : offset;
}

// The scroll bars' codes (the values of SB_LINEUP ... SB_ENDSCROLL).
enum Scroll_code : int {
  line_up = 0,
  line_down = 1,
  page_up = 2,
  page_down = 3,
  thumb_position = 4,
  thumb_track = 5,
  top = 6,
  bottom = 7
};
// The offset after a scroll code, before clamping.
[[nodiscard]] constexpr int scroll_offset(int code, int offset, int client, int thumb) noexcept {
  switch (code) {
    case line_up: return offset - 10;
    case line_down: return offset + 10;
    case page_up: return offset - client;
    case page_down: return offset + client;
    case thumb_position:
    case thumb_track: return thumb;
    case top: return 0;
    case bottom: return offset + 10;
    default: return offset;
  }
}

// The page's left (or top) edge in the window: centred when it fits.
[[nodiscard]] constexpr int page_origin(int client, int page, int scroll) noexcept {
  return page < client ? (client - page) / 2 : -scroll;
}

// Zero-based pages of a print: the dialog's 1-based From and To (both 0:
// every page) clamped to the report; first > last when nothing is left.
struct Page_span {
  int first = 0, last = -1;
};
[[nodiscard]] Page_span print_span(int from, int to, int page_count) noexcept;

// Each run of digits read as a number and written back in decimal ("10,10"
// gives "1010"); other characters only separate the runs. A run of more
// than 7 digits is refused.
[[nodiscard]] std::optional<std::string> char_codes_to_text(std::string_view text);

}  // namespace preview_rules
