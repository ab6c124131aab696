#pragma once
// The program-wide tray balloon's portable rules: the notifications it lists,
// the effect of each tray request, the layout of the shown notifications, the
// place and outline of the balloon, its hit test and its background colour.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assistance/asr_tray_message.h"
#include "assistance/tray/tray_messages.h"

namespace tray_balloon {
inline constexpr std::size_t max_listed = 10;
inline constexpr std::int32_t width = 250;
inline constexpr std::int32_t extra_height = 40;  // below and above the content: the tail and the margin
inline constexpr std::int32_t tail_x = 235;       // the tail's tip, from the window's left
inline constexpr std::int32_t shown_limit = 400;  // pixels of notifications shown
inline constexpr std::int32_t text_left = 24;
inline constexpr std::int32_t text_width = 214;
inline constexpr std::int32_t icon_height = 16;
inline constexpr std::int32_t gap = 12;  // under every notification but the oldest
inline constexpr std::int32_t top_margin = 10;
inline constexpr std::size_t title_line_limit = 20;
inline constexpr std::size_t measured_limit = 1023;
inline constexpr std::int32_t close_left = 231, close_top = 3, close_size = 16;
inline constexpr std::uint32_t base_colour = 0xE200A0;  // RGB(160, 0, 226), read as hue, saturation, lightness
inline constexpr std::uint8_t tinted_saturation = 90;
}  // namespace tray_balloon

struct Balloon_notification {
  std::string title, text, action;
  long icon = 0;  // 0 none, -1 the application icon, else an icon manager id
  long hue = -1;  // 0..255, -1 none
  long handle = 0;
};

// The listed notifications (oldest first, at most ten) and the temporary one,
// which hides the list while it lives.
class Balloon_notifications {
public:
  long add(std::string title, std::string text, std::string action, long icon, long hue);
  void set_temporary(std::string title, std::string text, std::string action, long icon, long hue);
  void drop_temporary() { m_temporary.reset(); }
  // The temporary one or the first listed one with the handle; false when none has it.
  bool remove(long handle);
  void remove_all() { m_listed.clear(); }

  [[nodiscard]] bool nothing_to_show() const noexcept { return !m_temporary && m_listed.empty(); }
  [[nodiscard]] bool has_temporary() const noexcept { return m_temporary.has_value(); }
  [[nodiscard]] const std::vector<Balloon_notification>& listed() const noexcept { return m_listed; }
  [[nodiscard]] const std::optional<Balloon_notification>& temporary() const noexcept { return m_temporary; }
  // What the balloon shows, oldest first: the temporary one alone, else the list.
  [[nodiscard]] std::vector<Balloon_notification*> shown();

private:
  std::vector<Balloon_notification> m_listed;
  std::optional<Balloon_notification> m_temporary;
  long m_next_handle = 1;
};

// What the balloon does after a request changed the notifications.
struct Balloon_step {
  enum class Kind { none, show, hide } kind = Kind::none;
  std::int32_t milliseconds = 0;   // for show: the display time, 0 or less keeps it up
  std::optional<std::string> tip;  // a new icon tooltip
  friend bool operator==(const Balloon_step&, const Balloon_step&) = default;
};

// The notifications and the two action texts the requests keep.
struct Balloon_state {
  Balloon_notifications notifications;
  std::string close_action;
  std::string menu_action;
  long last_added = 0;
};

// Carries out one tray request on the state and says what the balloon does
// next. Codes that are no tray request change nothing.
[[nodiscard]] Balloon_step apply_tray_request(Balloon_state& state, const Asr_tray_notification_message& request);

// The icon's tooltip: shorter than 64 characters whole, else the first 60 and "...".
[[nodiscard]] std::string balloon_tip_text(const std::string& text);

// An empty title and a first line of at most 20 characters before a "\n":
// that line becomes the title and the rest the text.
void take_title_from_text(Balloon_notification& notification);

// Width and height of a text wrapped at a width, in the title or text font.
using Balloon_measure = std::function<Tray_rect(const std::string& text, bool title_font, std::int32_t width)>;

struct Balloon_layout {
  // One of each per shown notification, oldest shown first, in window coordinates.
  std::vector<Tray_rect> titles, texts;
  std::size_t first_shown = 0;  // index in the shown notifications of the oldest one laid out
  // The rectangle a notification is hit and highlighted in.
  [[nodiscard]] Tray_rect full(std::size_t j) const;
  // Bottom of the oldest laid out notification: the content's height.
  [[nodiscard]] std::int32_t content_height() const;
};

// Lays the shown notifications out from the newest back until 400 pixels are
// reached (changing titles as take_title_from_text says).
[[nodiscard]] Balloon_layout layout_balloon(const std::vector<Balloon_notification*>& shown,
                                            const Balloon_measure& measure);

// The balloon's window for the icon's point and the content height.
[[nodiscard]] Tray_rect balloon_window_rect(Tray_point icon, std::int32_t content_height);

// The outline of a balloon in a rectangle: the body above a tail that leaves
// the bottom edge at right - tail_start, reaches `tip` and comes back up at
// x = back_x; corners of radius 4 as quarter arcs.
[[nodiscard]] std::vector<Tray_point> balloon_outline(const Tray_rect& r, std::int32_t tail_start, Tray_point tip,
                                                      std::int32_t back_x);
// The window region's outline: tail from right - 30 to (right - 15, bottom).
[[nodiscard]] std::vector<Tray_point> balloon_region_outline(const Tray_rect& r);

struct Balloon_hit {
  bool close_button = false;
  std::optional<std::size_t> notification;  // index in the layout (oldest shown first)
  friend bool operator==(const Balloon_hit&, const Balloon_hit&) = default;
};
[[nodiscard]] Balloon_hit balloon_hit_test(const Balloon_layout& layout,
                                           const std::vector<Balloon_notification*>& shown, Tray_point p);

// Hue, saturation, lightness (0..255 each) to an RGB colour word.
[[nodiscard]] std::uint32_t hsl_to_rgb(std::uint8_t hue, std::uint8_t saturation, std::uint8_t lightness) noexcept;
// The background: the base colour, with the hue of the last tinted shown notification.
[[nodiscard]] std::uint32_t balloon_background(const std::vector<Balloon_notification*>& shown) noexcept;
