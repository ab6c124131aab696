/*
 * Holds the date arithmetic, grid geometry and layout of a calendar made of a year, a month and a
 * days view. Days_grid::of takes the month's facts from a date, and the other grid methods work
 * from those alone. They share one numbering: d is 1 on the first of the month, below 1 in the
 * previous month and above last_day in the next.
 */
#include "controls/pickers/calendar_view_rules.h"

#include <algorithm>
#include <atomic>

namespace calendar_view {

namespace {
// Weekdays count from 0 for Sunday, so the default is Monday. The number stands alone and orders
// no other data, so relaxed access is enough.
std::atomic<int> g_first_day_of_week{1};
}  // namespace

int first_day_of_week() noexcept { return g_first_day_of_week.load(std::memory_order_relaxed); }

void set_first_day_of_week(int weekday) noexcept {
  if (weekday >= 0 && weekday <= 6) g_first_day_of_week.store(weekday, std::memory_order_relaxed);
}

bool shift_date(vq_date& date, Unit unit, long count) noexcept {
  if (date.IsNull()) return false;
  // Working on a copy leaves the caller's date untouched when the result is null.
  vq_date moved = date;
  switch (unit) {
    case Unit::months:
      moved.AddMonth(count);
      break;
    case Unit::days:
      moved.AddDay(count);
      break;
    case Unit::years:
      moved.AddYear(count);
      break;
  }
  if (moved.IsNull()) return false;
  date = moved;
  return true;
}

int first_weekday_of_month(const vq_date& date) noexcept {
  if (date.IsNull()) return 0;
  // Steps back to the 1st modulo 7; 36 keeps the difference positive up to day 31. A 17th on
  // Wednesday (3): 19 % 7 = 5, 3 + 5 = 8, so the 1st is a Monday (1).
  int w = date.GetDayOfWeek() + (36 - date.GetDay()) % 7;
  if (w >= 7) w %= 7;
  return w;
}

Days_grid Days_grid::of(const vq_date& date, int first_day_of_week, int cell_width, int cell_height) noexcept {
  Days_grid g;
  g.cell_width = cell_width;
  g.cell_height = cell_height;
  // The second modulo brings negative values into 0..6: -1 becomes 6.
  g.first_day_of_week = ((first_day_of_week % 7) + 7) % 7;
  if (date.IsNull()) return g;
  g.first_weekday = first_weekday_of_month(date);
  const int year = date.GetYear(), month = date.GetMonth();
  g.last_day = vq_date::DaysInMonth(year, month);
  // January's predecessor is December, so month 0 is never asked for.
  g.previous_last_day = month == 1 ? 31 : vq_date::DaysInMonth(year, month - 1);
  return g;
}

Part_rect Days_grid::cell_rect(int d) const noexcept {
  const int i = leading() + d - 1;
  const int left = (i % 7) * cell_width;
  // The added 1 leaves the top row free. With cells 20 x 10 and two leading cells, day 1 is {40,
  // 15, 60, 25}.
  const int top = (i / 7 + 1) * cell_height + 5;
  return {left, top, left + cell_width, top + cell_height};
}

std::optional<int> Days_grid::hit_test(int x, int y) const noexcept {
  for (int d = first_number(); d <= last_number(); ++d) {
    const Part_rect r = cell_rect(d);
    // Left and top edges are excluded, so a shared edge belongs to one cell only.
    if (r.left < x && x <= r.right && r.top < y && y <= r.bottom) return d;
  }
  return std::nullopt;
}

int Days_grid::shown_number(int d) const noexcept {
  if (d < 1) return d + previous_last_day;
  if (d > last_day) return d - last_day;
  return d;
}

std::string Days_grid::day_text(int d) const {
  const int n = shown_number(d);
  return (n < 10 ? "  " : "") + std::to_string(n);
}

Day_look Days_grid::look(int d, int current_day) const noexcept {
  if (d < 1 || d > last_day) return Day_look::adjacent;
  if (d == current_day) return Day_look::current;
  // If the 1st is a Monday (1), day 7 gives 7 % 7 = 0, a Sunday. The current day is tested earlier
  // and wins.
  if ((d + first_weekday - 1) % 7 == 0) return Day_look::sunday;
  return Day_look::plain;
}

View_size year_view_size(View_size text) noexcept { return {text.width + 18, text.height + 2}; }
View_size month_view_size(View_size widest_name) noexcept { return {widest_name.width + 18, widest_name.height + 2}; }
View_size day_cell_size(View_size widest_name) noexcept { return {widest_name.width + 8, widest_name.height}; }
View_size days_view_size(View_size cell) noexcept { return {7 * cell.width + 8, 7 * cell.height + 8}; }

Views_layout lay_out_views(View_size year, View_size month, View_size days) noexcept {
  Views_layout l;
  // The month view is stretched first, then the days view widened if the top row is still longer.
  // Widths 60, 70 and 200 give month 138 at x = 64; with days 100, month stays 70 and days becomes
  // 132.
  month.width = std::max(days.width - year.width - 2, month.width);
  days.width = std::max(days.width, year.width + month.width + 2);
  l.year = year;
  l.month = month;
  l.days = days;
  l.year_x = 2;
  l.year_y = 2;
  l.month_x = days.width - month.width + 2;
  l.month_y = 2;
  const int top_height = std::max(year.height, month.height);
  l.days_x = 2;
  l.days_y = top_height + 4;
  l.container = {days.width + 4, top_height + days.height + 6};
  return l;
}

// Only a mask of exactly one bit selects month or year; combinations go to the days view.
std::uint16_t key_view(std::uint16_t enable_mask) noexcept {
  if (enable_mask == month_bit) return month_bit;
  if (enable_mask == year_bit) return year_bit;
  return days_bit;
}

std::uint16_t next_focus(std::uint16_t enable_mask) noexcept {
  if (enable_mask & year_bit) return month_bit;
  if (enable_mask & month_bit) return days_bit;
  return year_bit;
}

}  // namespace calendar_view
