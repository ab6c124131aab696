#pragma once
// The progress popup's portable rules: what a start, a step, a finish and a
// timer do to its state, the part of the bar filled, and its geometry. The
// window (animator thread) carries out what these answer.

#include <cstdint>
#include <string>

namespace progress_popup {
inline constexpr std::int32_t width = 400;
inline constexpr std::int32_t height_with_title = 52;
inline constexpr std::int32_t height_without_title = 35;
inline constexpr std::int32_t keep_coordinate = static_cast<std::int32_t>(0x80000000u);
inline constexpr std::uint32_t marquee_timer = 0xFF1ABC;
inline constexpr std::uint32_t delayed_show_timer = 0xFF2ABC;
inline constexpr std::uint32_t marquee_period_ms = 100;
inline constexpr std::int32_t full = 10000;
inline constexpr std::size_t title_limit = 99;
inline constexpr std::size_t text_limit = 199;
}  // namespace progress_popup

struct Progress_rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Progress_rect&, const Progress_rect&) = default;
};

// The popup's state as its operations change it.
class Progress_popup_state {
public:
  // What the window does after a call.
  enum class Action { nothing, show_now, arm_delayed_show, redraw };

  // The default place for a desktop: centred, three quarters down.
  void place_on_desktop(const Progress_rect& desktop);
  // Ignored (nothing) while the popup is visible. Minimum and maximum both -1
  // give a bar that runs by itself (the marquee timer starts).
  Action start(std::string title, std::string text, std::int32_t minimum, std::int32_t maximum,
               std::int32_t delay_ms, std::uint32_t colour, std::int32_t x, std::int32_t y);
  // Ignored in marquee mode; a step of 0 or less moves by 1.
  Action advance(std::int32_t step, std::string text);
  // Stops both timers; the window hides.
  void finish();
  // The marquee timer: one step on, back to the start past the end.
  Action marquee_tick();
  // The delayed show has come (or a show now): the window shows.
  void shown() { m_show_pending = false; m_visible = true; }
  void hidden() { m_visible = false; }

  // Units of 1/10000 of the bar, capped at full.
  [[nodiscard]] std::int32_t fraction() const noexcept;
  [[nodiscard]] std::int32_t height() const noexcept;
  [[nodiscard]] Progress_rect bar(const Progress_rect& client) const noexcept;
  // The filled part of the bar.
  [[nodiscard]] Progress_rect filled(const Progress_rect& client) const noexcept;

  [[nodiscard]] bool marquee() const noexcept { return m_marquee; }
  [[nodiscard]] bool show_pending() const noexcept { return m_show_pending; }
  [[nodiscard]] bool visible() const noexcept { return m_visible; }
  [[nodiscard]] std::int32_t position() const noexcept { return m_position; }
  [[nodiscard]] std::int32_t x() const noexcept { return m_x; }
  [[nodiscard]] std::int32_t y() const noexcept { return m_y; }
  [[nodiscard]] std::uint32_t delay_ms() const noexcept { return m_delay; }
  [[nodiscard]] std::uint32_t colour() const noexcept { return m_colour; }
  [[nodiscard]] const std::string& title() const noexcept { return m_title; }
  [[nodiscard]] const std::string& text() const noexcept { return m_text; }

private:
  std::int32_t m_x = 0, m_y = 0;
  std::string m_title, m_text;
  std::int32_t m_min = 0, m_max = 0, m_position = 0;
  std::uint32_t m_colour = 0;
  std::uint32_t m_delay = 0;
  bool m_marquee = false;
  bool m_show_pending = false;
  bool m_visible = false;
};

// The fraction of a range, in units of 1/10000: full when the range is empty.
[[nodiscard]] std::int32_t progress_fraction(std::int32_t minimum, std::int32_t maximum,
                                             std::int32_t position) noexcept;
