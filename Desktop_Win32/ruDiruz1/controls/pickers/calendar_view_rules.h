#pragma once
// What the drop-down calendar decides without a window: the six-week grid of
// days (where each day lies, its text and look, what a point hits), the
// placement of its year, month and days views, which view takes the keys
// and where Tab moves the focus mark, and how a date moves by days, months
// or years without leaving the dates the platform can hold.

#include <cstdint>
#include <optional>
#include <string>

#include "controls/pickers/button_parts.h"
#include "platform/zoZE010/vq_date.h"

namespace calendar_view {

// The views' own enable bits; the container's enable mask holds the bit of
// the view with the focus mark.
inline constexpr std::uint16_t container_bit = 1;
inline constexpr std::uint16_t days_bit = 2;
inline constexpr std::uint16_t month_bit = 4;
inline constexpr std::uint16_t year_bit = 8;

// Result codes of a closed calendar.
inline constexpr int result_none = 0;
inline constexpr int result_chosen = 1;
inline constexpr int result_cancelled = 2;

enum class Unit { months = 1, days = 2, years = 3 };

// The locale's first day of the week, 0 Sunday to 6 Saturday (Monday until
// the program sets it); another value changes nothing.
[[nodiscard]] int first_day_of_week() noexcept;
void set_first_day_of_week(int weekday) noexcept;

// Moves the date; false (the date kept) when the result would fall outside
// the platform's dates or the date is null.
bool shift_date(vq_date& date, Unit unit, long count) noexcept;

// The weekday (0 Sunday) of the first day of the date's month.
[[nodiscard]] int first_weekday_of_month(const vq_date& date) noexcept;

enum class Day_look { adjacent, current, sunday, plain };

// The 42 cells of a month, starting with the first day of the week of the
// week that holds the first of the month. Day numbers below 1 are the
// previous month's days, above the last day the next month's.
struct Days_grid {
  int cell_width = 0, cell_height = 0;
  int first_day_of_week = 1;  // 0 Sunday
  int first_weekday = 0;      // of the 1st of the month
  int last_day = 31;          // of the month
  int previous_last_day = 31;

  [[nodiscard]] static Days_grid of(const vq_date& date, int first_day_of_week, int cell_width,
                                    int cell_height) noexcept;
  // Cells before the 1st.
  [[nodiscard]] int leading() const noexcept { return ((first_weekday - first_day_of_week) % 7 + 7) % 7; }
  [[nodiscard]] int first_number() const noexcept { return 1 - leading(); }
  [[nodiscard]] int last_number() const noexcept { return 42 - leading(); }
  // The header column of a weekday (0 Sunday).
  [[nodiscard]] int header_column(int weekday) const noexcept { return ((weekday - first_day_of_week) % 7 + 7) % 7; }
  // The cell of day number d (view pixels, every edge as drawn).
  [[nodiscard]] Part_rect cell_rect(int d) const noexcept;
  // The day number whose cell holds the point (left and top edges
  // excluded, right and bottom included); nothing outside the 42 cells.
  [[nodiscard]] std::optional<int> hit_test(int x, int y) const noexcept;
  // The number shown for d: its day in its own month; one-digit numbers
  // get two leading spaces.
  [[nodiscard]] int shown_number(int d) const noexcept;
  [[nodiscard]] std::string day_text(int d) const;
  [[nodiscard]] Day_look look(int d, int current_day) const noexcept;
};

struct View_size {
  int width = 0, height = 0;
};

// Where the views go inside the container, from their measured sizes.
struct Views_layout {
  View_size year, month, days;
  int year_x = 2, year_y = 2, month_x = 0, month_y = 2, days_x = 2, days_y = 0;
  View_size container;
};
[[nodiscard]] Views_layout lay_out_views(View_size year, View_size month, View_size days) noexcept;

// The measured sizes in pixels: the year view from the text "0000", the
// month view from the widest and tallest of the twelve names, a day cell
// from the widest and tallest abbreviated weekday name, the days view from
// its cell.
[[nodiscard]] View_size year_view_size(View_size text) noexcept;
[[nodiscard]] View_size month_view_size(View_size widest_name) noexcept;
[[nodiscard]] View_size day_cell_size(View_size widest_name) noexcept;
[[nodiscard]] View_size days_view_size(View_size cell) noexcept;

// The view bit that takes the container's keys for its enable mask.
[[nodiscard]] std::uint16_t key_view(std::uint16_t enable_mask) noexcept;
// The view bit Tab gives the focus mark to: year, month, days, year...
[[nodiscard]] std::uint16_t next_focus(std::uint16_t enable_mask) noexcept;

}  // namespace calendar_view
