#pragma once
// What the pop-up date picker decides without a window: its geometry (a
// design layout of 373 x 306 pixels scaled once to 75 percent), where each
// day of a month lies in its Monday-first grid, what a press hits, how keys
// and the wheel move the date, where the pop-up goes beside its anchor, and
// the clock face's rings, hands and the hour or minute a press picks.

#include <array>
#include <cstdint>
#include <string>

#include "platform/zoZE010/vq_date.h"

struct Picker_point {
  int x = 0, y = 0;
  friend bool operator==(const Picker_point&, const Picker_point&) = default;
};

// Right and bottom edges excluded.
struct Picker_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] bool contains(Picker_point p) const noexcept {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  [[nodiscard]] int width() const noexcept { return right - left; }
  [[nodiscard]] int height() const noexcept { return bottom - top; }
  friend bool operator==(const Picker_rect&, const Picker_rect&) = default;
};

// A design value at the pickers' scale: v x 0.75, half away from zero.
[[nodiscard]] int picker_scaled(int design) noexcept;

struct Calendar_layout {
  static constexpr int corner_radius = 4;  // not scaled
  static constexpr int small_points = 9, normal_points = 11, bold_points = 15, large_points = 26;

  int width = 0, height = 0;
  Picker_rect close_box, today, cancel, time_button, current_year;
  std::array<Picker_rect, 12> years{};  // 6 before, then 6 after the current year
  std::array<Picker_rect, 12> months{};
  std::array<int, 2> month_lines_x{};
  int month_lines_top = 0, month_lines_bottom = 0;
  std::array<int, 6> day_lines_y{};
  int day_lines_left = 0, day_lines_right = 0;
  int weekday_font_height = 0;
  std::array<Picker_rect, 7> weekdays{};
  std::array<std::array<Picker_rect, 7>, 6> days{};  // [row][column]

  // The design layout scaled once.
  [[nodiscard]] static const Calendar_layout& scaled();
  // The area the year (month, day) cells span, from the first's top-left
  // to the last's bottom-right.
  [[nodiscard]] Picker_rect years_area() const noexcept;
  [[nodiscard]] Picker_rect months_area() const noexcept;
  [[nodiscard]] Picker_rect days_area() const noexcept;

  // The year cell under a point: 0..11 (cells 0..5 are current - 6 .. -1,
  // 6..11 are + 1 .. + 6), -1 for none.
  [[nodiscard]] int year_cell_at(Picker_point p) const noexcept;
  [[nodiscard]] int month_cell_at(Picker_point p) const noexcept;  // 0..11, -1
  // The day of the month under a point, 0 for none (a cell past the month's
  // end or before its first).
  [[nodiscard]] int day_at(int year, int month, Picker_point p) const noexcept;
  // A day's cell in the grid of its month.
  [[nodiscard]] Picker_rect day_rect(int year, int month, int day) const noexcept;
};

// The Monday-first column of the first of a month (0 Monday .. 6 Sunday).
[[nodiscard]] int first_day_column(int year, int month) noexcept;
struct Grid_cell {
  int row = 0, column = 0;
  friend bool operator==(const Grid_cell&, const Grid_cell&) = default;
};
[[nodiscard]] Grid_cell day_grid_cell(int year, int month, int day) noexcept;

// The year that year cell `cell` (0..11) shows.
[[nodiscard]] int year_of_cell(int current_year, int cell) noexcept;

// Sets the date's year, month (1..12) or day, keeping the rest (a day cut to
// the month's end); a date that would leave the range of dates stays as it is.
bool set_date_year(vq_date& date, int year) noexcept;
bool set_date_month(vq_date& date, int month) noexcept;
bool set_date_day(vq_date& date, int day) noexcept;
// Today's day with the date's hour and minute.
[[nodiscard]] vq_date today_keeping_time(const vq_date& date, const vq_date& now) noexcept;

enum class Calendar_key { left, right, up, down, page_up, page_down, home, other };
// Moves the date for a key of the calendar face; false for a key it does not
// take (and with Ctrl or Alt, which take none). A move that would leave the
// range of dates keeps the date.
bool calendar_key_move(vq_date& date, Calendar_key key, bool shift, bool ctrl_or_alt, const vq_date& now) noexcept;
// The weekday header's text from a weekday's shortest name: its first two
// characters, or under code page 936 (whose names end in the day's sign,
// two bytes) its last two.
[[nodiscard]] std::string weekday_header_text(const std::string& name, bool code_page_936);

// The wheel on the calendar face: `step` -1 (away from the user) or +1; the
// month, with Shift the year.
void calendar_wheel(vq_date& date, int step, bool shift) noexcept;
// The wheel on the clock face: the hour, with Shift the minute.
void clock_wheel(vq_date& date, int step, bool shift) noexcept;

// The pop-up's top-left corner: `wanted` is the corner asked for (below the
// anchor), `anchor_height` the anchor's height, `reference` the main
// window's rectangle. Left of the reference it moves to 2 pixels inside its
// left edge; reaching the reference's bottom it goes above the anchor.
[[nodiscard]] Picker_point date_picker_position(Picker_point wanted, int anchor_height, int width, int height,
                                                const Picker_rect& reference) noexcept;

// The clock face drawn inside the picker.
struct Clock_layout {
  using Octagon = std::array<Picker_point, 8>;
  using Quad = std::array<Picker_point, 4>;
  int width = 0, height = 0;
  Picker_rect close_box, half_label, time_text, date_text;
  Picker_point centre;
  std::array<Octagon, 12> outer{}, inner{};
  std::array<Picker_point, 12> hour_targets{};
  std::array<Picker_point, 60> minute_points{};
  int hit_radius = 0;
  // The hands at design size about the design centre; scale them with
  // hand_polygon.
  Quad minute_hand{}, hour_hand{};
  Picker_point design_centre;

  [[nodiscard]] static const Clock_layout& scaled();
  // The hour a press picks (0..23, by the half shown), -1 for none.
  [[nodiscard]] int hour_at(Picker_point p, bool night) const noexcept;
  // The minute a press picks (0..59), -1 for none.
  [[nodiscard]] int minute_at(Picker_point p) const noexcept;
  // The minute hand at `minute`, the hour hand at `hour`:`minute`, scaled.
  [[nodiscard]] Quad minute_hand_at(int minute) const noexcept;
  [[nodiscard]] Quad hour_hand_at(int hour, int minute) const noexcept;
};

// Night is 18:00 to 5:59.
[[nodiscard]] constexpr bool clock_night(int hour) noexcept { return hour < 6 || hour > 17; }
// The half label pressed: the hour in the other half.
[[nodiscard]] int clock_switch_half(int hour, bool night) noexcept;
// A point turned about a centre (clockwise on the screen), rounded half away
// from zero.
[[nodiscard]] Picker_point rotate_about(Picker_point p, Picker_point centre, double radians) noexcept;
