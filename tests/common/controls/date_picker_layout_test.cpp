/*
 * Checks the geometry and date arithmetic behind a calendar and clock popup without opening a
 * window. Shared Calendar_layout and Clock_layout objects, already scaled, supply the rectangles
 * and points. The tests turn those into presses and compare the hit functions' answers with
 * hand-worked values, so drawing positions and hit areas are held to agree. The date functions
 * change a vq_date in place, which is why each table row starts from a fresh date and compares the
 * whole value, time included. Expected pixel numbers depend on the three-quarter scale and its
 * rounding, so a change there shifts many of them.
 */
#include "common/controls/date_picker_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Integer division drops the half pixel, and for any rectangle at least one pixel wide the result
// still lies inside the half-open bounds. For {73, 90, 91, 105} it gives (82, 97).
Picker_point middle(const Picker_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

struct Ymd {
  // The time defaults to midnight, so table rows that only care about the date can stop after the
  // day.
  int year, month, day, hour = 0, minute = 0;
};
vq_date make(const Ymd& d) { return vq_date(d.year, d.month, d.day, d.hour, d.minute); }

}  // namespace

// The halves are the telling rows: 306 gives 229.5 and becomes 230, 6 gives 4.5 and becomes 5, and
// -2 gives -1.5 and becomes -2. Adding a half and truncating would turn that last one into -1.
TEST(Date_picker_layout, DesignValuesScaleToThreeQuartersRoundingHalvesAwayFromZero) {
  const struct {
    int design, scaled;
  } cases[] = {{373, 280}, {306, 230}, {7, 5}, {2, 2}, {1, 1}, {6, 5}, {-2, -2}, {-3, -2}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(picker_scaled(c.design), c.scaled) << c.design;
  const Calendar_layout& l = Calendar_layout::scaled();
  EXPECT_EQ(l.width, 280);
  EXPECT_EQ(l.height, 230);
  // Rectangles are written left, top, right, bottom, so this box is 15 pixels wide and high.
  EXPECT_EQ(l.close_box, (Picker_rect{257, 5, 272, 20}));
  // cells given by corner and size keep their scaled size
  EXPECT_EQ(l.days[0][0], (Picker_rect{73, 90, 91, 105}));
  // The month cells are indexed from 0, so index 6 is the seventh month.
  EXPECT_EQ(l.months[6].left, 28);
}

// A day's place is the weekday column of the 1st, counted from Monday as 0, plus the day less one,
// split into rows of seven. For 31 October 2023 that is 6 + 30 = 36, hence row 5, column 1. This
// case is the reason the grid needs a sixth row.
TEST(Date_picker_layout, DaysFallIntoAMondayFirstGridOfSixRows) {
  const struct {
    const char* name;
    int year, month, day;
    Grid_cell cell;
  } cases[] = {
      {"a month starting on a Monday", 2024, 1, 1, {0, 0}},
      {"its Sunday", 2024, 1, 7, {0, 6}},
      {"a Sunday first", 2023, 10, 1, {0, 6}},
      {"the 31st of a month starting on Sunday", 2023, 10, 31, {5, 1}},
      {"28 days from a Monday", 2021, 2, 28, {3, 6}},
      {"a Saturday first", 2024, 6, 1, {0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(day_grid_cell(c.year, c.month, c.day), c.cell);
    const Calendar_layout& l = Calendar_layout::scaled();
    // Three views of the same day must agree: the computed cell, the rectangle looked up for the
    // day, and the day found again from a press in the middle of that rectangle.
    const Picker_rect r = l.day_rect(c.year, c.month, c.day);
    EXPECT_EQ(r, l.days[static_cast<std::size_t>(c.cell.row)][static_cast<std::size_t>(c.cell.column)]);
    EXPECT_EQ(l.day_at(c.year, c.month, middle(r)), c.day);
  }
}

// Day 0 means that no day was hit; real days start at 1, so callers can test the result for zero
// before using it.
TEST(Date_picker_layout, PressesOutsideTheMonthsDaysOrOnTheExcludedEdgesHitNoDay) {
  const Calendar_layout& l = Calendar_layout::scaled();
  // October 2023 starts on a Sunday: six empty cells lead its first row
  EXPECT_EQ(l.day_at(2023, 10, middle(l.days[0][0])), 0);
  // Column 5 is the last empty cell before the 1st, which sits in column 6, so this catches a lead
  // that is short by one.
  EXPECT_EQ(l.day_at(2023, 10, middle(l.days[0][5])), 0);
  // February 2021 ends in row 3: rows 4 and 5 hold no day
  EXPECT_EQ(l.day_at(2021, 2, middle(l.days[4][0])), 0);
  // January 2024 starts on a Monday, so the very first cell holds day 1 and its four edges can be
  // probed directly.
  const Picker_rect first = l.days[0][0];
  EXPECT_EQ(l.day_at(2024, 1, {first.left, first.top}), 1);
  // The last pixel inside is one less than right and bottom, since the bounds are half-open.
  EXPECT_EQ(l.day_at(2024, 1, {first.right - 1, first.bottom - 1}), 1);
  // the right and bottom edges belong to no cell (the gaps between cells)
  EXPECT_EQ(l.day_at(2024, 1, {first.right, first.top}), 0);
  // Column 0 of row 0 is left by the bottom edge here, and the press must not slip into the cell
  // of the next row, the 8th.
  EXPECT_EQ(l.day_at(2024, 1, {first.left, first.bottom}), 0);
}

// The twelve year cells surround the current year and leave it out. Cells 0 to 5 hold the year
// less 6 plus the cell, and cells 6 to 11 hold the year less 5 plus the cell. Around 2024, cell 5
// is 2023 and cell 6 is 2025.
TEST(Date_picker_layout, YearAndMonthCellsMapToTheirValues) {
  const Calendar_layout& l = Calendar_layout::scaled();
  const struct {
    int cell, year;
  } years[] = {{0, 2018}, {2, 2020}, {3, 2021}, {5, 2023}, {6, 2025}, {8, 2027}, {9, 2028}, {11, 2030}};
  for (const auto& c : years) {
    EXPECT_EQ(l.year_cell_at(middle(l.years[static_cast<std::size_t>(c.cell)])), c.cell);
    EXPECT_EQ(year_of_cell(2024, c.cell), c.year) << c.cell;
  }
  // The current year has a rectangle of its own that is not one of the twelve cells, so a press
  // there yields -1, the value for no cell. Zero cannot serve as that value because cell 0 is
  // real.
  EXPECT_EQ(l.year_cell_at(middle(l.current_year)), -1);
  // The result is a zero-based cell, while set_date_month counts months from 1, so a caller has to
  // add one between the two.
  for (int m = 0; m < 12; ++m) EXPECT_EQ(l.month_cell_at(middle(l.months[static_cast<std::size_t>(m)])), m);
  EXPECT_EQ(l.month_cell_at(middle(l.days[0][0])), -1);
  // the areas the press tests look into hold their cells and not each other's
  EXPECT_TRUE(l.years_area().contains(middle(l.years[11])));
  EXPECT_FALSE(l.years_area().contains(middle(l.months[0])));
  EXPECT_FALSE(l.months_area().contains(middle(l.days[0][0])));
  EXPECT_FALSE(l.days_area().contains(middle(l.today)));
  // The buttons must stay outside the day and year areas, or one press could count both as a
  // button and as a choice in the grid.
  for (const Picker_rect& button : {l.close_box, l.today, l.cancel, l.time_button})
    EXPECT_FALSE(l.days_area().contains(middle(button)) || l.years_area().contains(middle(button)));
}

// The steps share one date on purpose. The 31st is cut to 29 in February of the leap year 2024,
// then to 28 when the year becomes 2023. The lost days do not come back, so later steps build on
// the shortened day.
TEST(Date_picker_layout, SettingAPartKeepsTheRestAndCutsTheDayToTheMonth) {
  vq_date d = make({2024, 1, 31, 8, 30});
  EXPECT_TRUE(set_date_month(d, 2));
  EXPECT_EQ(d, make({2024, 2, 29, 8, 30}));
  EXPECT_TRUE(set_date_year(d, 2023));
  EXPECT_EQ(d, make({2023, 2, 28, 8, 30}));
  EXPECT_TRUE(set_date_day(d, 14));
  EXPECT_EQ(d, make({2023, 2, 14, 8, 30}));
  // out of range: nothing changes
  EXPECT_FALSE(set_date_day(d, 29));
  // A day beyond the month is refused, unlike a month or year change, which shortens the day to
  // fit. Each refused call must leave the date exactly as it was.
  EXPECT_FALSE(set_date_month(d, 13));
  EXPECT_FALSE(set_date_year(d, vq_date::min_year - 1));
  EXPECT_FALSE(set_date_year(d, vq_date::max_year + 1));
  EXPECT_EQ(d, make({2023, 2, 14, 8, 30}));
}

TEST(Date_picker_layout, KeysMoveTheDateByDaysWeeksMonthsAndYearsKeepingTheTime) {
  // Only Home uses this date, and only its day part: the result is 9 July 2025 at 08:30, not at
  // 14:05.
  const vq_date now = make({2025, 7, 9, 14, 5});
  const struct {
    const char* name;
    Calendar_key key;
    // The taken flag is the function's return value and tells whether the key was used. With Ctrl
    // or Alt held even a known key is not taken and the date stays put.
    bool shift, ctrl_or_alt, taken;
    Ymd after;
  } cases[] = {
      {"Left", Calendar_key::left, false, false, true, {2024, 3, 3, 8, 30}},
      {"Shift+Left", Calendar_key::left, true, false, true, {2023, 3, 4, 8, 30}},
      {"Right", Calendar_key::right, false, false, true, {2024, 3, 5, 8, 30}},
      {"Shift+Right", Calendar_key::right, true, false, true, {2025, 3, 4, 8, 30}},
      {"Up", Calendar_key::up, false, false, true, {2024, 2, 26, 8, 30}},
      {"Shift+Up", Calendar_key::up, true, false, true, {2024, 2, 4, 8, 30}},
      {"Down", Calendar_key::down, false, false, true, {2024, 3, 11, 8, 30}},
      {"Shift+Down", Calendar_key::down, true, false, true, {2024, 4, 4, 8, 30}},
      {"Page Up", Calendar_key::page_up, false, false, true, {2024, 2, 4, 8, 30}},
      {"Page Down", Calendar_key::page_down, false, false, true, {2024, 4, 4, 8, 30}},
      {"Home", Calendar_key::home, false, false, true, {2025, 7, 9, 8, 30}},
      {"Ctrl+Right", Calendar_key::right, false, true, false, {2024, 3, 4, 8, 30}},
      {"Ctrl+Home", Calendar_key::home, false, true, false, {2024, 3, 4, 8, 30}},
      {"another key", Calendar_key::other, false, false, false, {2024, 3, 4, 8, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The start lies just after a leap day, so Up must cross it: seven days before 4 March 2024 is
    // 26 February.
    vq_date d = make({2024, 3, 4, 8, 30});
    EXPECT_EQ(calendar_key_move(d, c.key, c.shift, c.ctrl_or_alt, now), c.taken);
    EXPECT_EQ(d, make(c.after));
  }
}

// A key that would leave the supported years still counts as taken, though the date does not move.
// The return value therefore speaks about the key, not about whether anything changed.
TEST(Date_picker_layout, MovesPastTheRangeOfDatesKeepTheDate) {
  const vq_date now = make({2025, 7, 9});
  vq_date first = make({vq_date::min_year, 1, 1});
  EXPECT_TRUE(calendar_key_move(first, Calendar_key::left, false, false, now));
  EXPECT_EQ(first, make({vq_date::min_year, 1, 1}));
  // The wheel with Shift steps a whole year, here to one before the first supported year, and the
  // date is kept.
  calendar_wheel(first, -1, true);
  EXPECT_EQ(first, make({vq_date::min_year, 1, 1}));
  vq_date last = make({vq_date::max_year, 12, 31});
  // A month after December of the last year would fall in the following year.
  EXPECT_TRUE(calendar_key_move(last, Calendar_key::page_down, false, false, now));
  EXPECT_EQ(last, make({vq_date::max_year, 12, 31}));
}

// A positive step moves forward on both faces, and Shift picks the larger unit on the calendar but
// the smaller one on the clock. A minute carries into the hour: 17:59 plus one minute is 18:00,
// while an hour step keeps the 59 minutes.
TEST(Date_picker_layout, TheWheelStepsMonthsOrYearsOnTheCalendarAndHoursOrMinutesOnTheClock) {
  const struct {
    const char* name;
    bool clock, shift;
    int step;
    Ymd after;
  } cases[] = {
      {"away: a month back", false, false, -1, {2024, 2, 29, 17, 59}},
      {"towards: a month on", false, false, 1, {2024, 4, 29, 17, 59}},
      {"Shift: a year", false, true, 1, {2025, 3, 29, 17, 59}},
      {"clock: an hour on", true, false, 1, {2024, 3, 29, 18, 59}},
      {"clock, Shift: a minute on", true, true, 1, {2024, 3, 29, 18, 0}},
      {"clock, Shift: a minute back", true, true, -1, {2024, 3, 29, 17, 58}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_date d = make({2024, 3, 29, 17, 59});
    if (c.clock)
      clock_wheel(d, c.step, c.shift);
    else
      calendar_wheel(d, c.step, c.shift);
    EXPECT_EQ(d, make(c.after));
  }
  // 17:59 one hour on is night: the half label turns to "00"
  EXPECT_FALSE(clock_night(17));
  // The day half covers hours 6 to 17, so 18 is the first hour of the night half.
  EXPECT_TRUE(clock_night(18));
}

// The popup is 280 by 230 and the anchor 20 high. When the wanted top plus 230 reaches the
// window's bottom of 700, the popup moves above the anchor, to top less 20 less 230. So 470 flips,
// since it ends exactly on 700, while 469 ends on 699 and stays. A position left of the window is
// moved to its left edge plus 2.
TEST(Date_picker_layout, ThePopupGoesBelowItsAnchorInsideTheMainWindow) {
  const Picker_rect main_window{100, 50, 900, 700};
  const struct {
    const char* name;
    Picker_point wanted;
    Picker_point placed;
  } cases[] = {
      {"room below", {200, 300}, {200, 300}},
      {"left of the window", {40, 300}, {102, 300}},
      {"near the bottom: above the anchor", {200, 500}, {200, 500 - 20 - 230}},
      {"ending on the bottom edge", {200, 470}, {200, 470 - 20 - 230}},
      {"ending just above it", {200, 469}, {200, 469}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(date_picker_position(c.wanted, 20, 280, 230, main_window), c.placed);
  }
}

// Target k counts clockwise from the top. Targets 0 to 5 mean k + 12 by day and k by night;
// targets 6 to 11 mean k by day and k + 12 by night. So one position always stands for two hours
// twelve apart.
TEST(Clock_layout, HourTargetsGiveTheHourOfTheHalfShown) {
  const Clock_layout& l = Clock_layout::scaled();
  EXPECT_EQ(l.centre, (Picker_point{140, 125}));
  const struct {
    int k, day, night;
  } cases[] = {{0, 12, 0}, {3, 15, 3}, {5, 17, 5}, {6, 6, 18}, {9, 9, 21}, {11, 11, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const Picker_point target = l.hour_targets[static_cast<std::size_t>(c.k)];
    EXPECT_EQ(l.hour_at(target, false), c.day);
    EXPECT_EQ(l.hour_at(target, true), c.night);
    // within the hit radius, not beyond it
    EXPECT_EQ(l.hour_at({target.x + l.hit_radius, target.y}, false), c.day);
    // Only x moves, so the offset is the distance itself: the radius is inclusive and one pixel
    // more gives -1, because 0 is a valid hour.
    EXPECT_EQ(l.hour_at({target.x + l.hit_radius + 1, target.y}, false), -1);
  }
  // the top target lies straight above the centre on the inner ring
  EXPECT_EQ(l.hour_targets[0], (Picker_point{140, picker_scaled(167 - 53)}));
  // Centre and ring offset are added in design units before scaling. For the top target 167 - 53 =
  // 114 gives 86, while scaling the parts separately would give 125 - 40 = 85.
  EXPECT_EQ(l.hour_targets[3], (Picker_point{picker_scaled(187 + 53), 125}));
}

TEST(Clock_layout, MinutePointsLieOnTheOuterRingAndAPressBetweenRingsPicksNothing) {
  const Clock_layout& l = Clock_layout::scaled();
  for (int i = 0; i < 60; i += 5) EXPECT_EQ(l.minute_at(l.minute_points[static_cast<std::size_t>(i)]), i);
  // Minute 37 lies between the five-minute marks, so the single minutes must be selectable too.
  EXPECT_EQ(l.minute_at(l.minute_points[37]), 37);
  EXPECT_EQ(l.minute_points[15], (Picker_point{picker_scaled(187 + 97), 125}));
  // halfway between the rings at 2 o'clock
  const Picker_point between = rotate_about({l.centre.x, l.centre.y - 56}, l.centre, 2 * 0.5235987833333333);
  // The inner ring lies about 40 pixels from the centre and the outer about 73, so a point 56 away
  // is out of reach of both.
  EXPECT_EQ(l.hour_at(between, false), -1);
  EXPECT_EQ(l.minute_at(between), -1);
  EXPECT_EQ(l.minute_at(l.centre), -1);
}

// Switching halves is a move of twelve hours modulo 24: 12 becomes 0 and 15 becomes 3. The flag in
// each row matches the half its hour belongs to.
TEST(Clock_layout, TheHalfLabelSwitchesBetweenDayAndNightHours) {
  const struct {
    int hour;
    bool night;
    int after;
  } cases[] = {{9, false, 21}, {21, true, 9}, {12, false, 0}, {0, true, 12}, {3, true, 15}, {15, false, 3}};
  for (const auto& c : cases) EXPECT_EQ(clock_switch_half(c.hour, c.night), c.after) << c.hour;
}

TEST(Clock_layout, HandsPointByMinuteAndByHourAndMinute) {
  const Clock_layout& l = Clock_layout::scaled();
  // The first two corners of the quad are taken as the tip, and their midpoint gives the
  // direction. Screen y grows downwards, so it is negated to make 0 degrees point up. Angles left
  // of the top come out negative and are lifted by 360, as at 45 minutes: -90 becomes 270.
  const auto angle_of_tip = [&](const Clock_layout::Quad& q) {
    const double x = (q[0].x + q[1].x) / 2.0 - l.centre.x, y = (q[0].y + q[1].y) / 2.0 - l.centre.y;
    double degrees = std::atan2(x, -y) * 180 / 3.14159265358979;  // clockwise from the top
    return degrees < 0 ? degrees + 360 : degrees;
  };
  EXPECT_NEAR(angle_of_tip(l.minute_hand_at(0)), 0, 1);
  EXPECT_NEAR(angle_of_tip(l.minute_hand_at(15)), 90, 1);
  EXPECT_NEAR(angle_of_tip(l.minute_hand_at(45)), 270, 1);
  // 10:30 halfway between 10 and 11; 15:00 as 3:00
  EXPECT_NEAR(angle_of_tip(l.hour_hand_at(10, 30)), 315, 2);
  EXPECT_EQ(l.hour_hand_at(15, 0), l.hour_hand_at(3, 0));
}

// The two characters are counted in bytes. Under code page 936 a Chinese character takes two
// bytes, so the last two bytes form one whole sign. Text shorter than two bytes is shown as it is.
TEST(Date_picker_layout, TheWeekdayHeaderTakesTwoCharactersFromTheFrontOrUnderCodePage936TheEnd) {
  const struct {
    const char* name;
    bool code_page_936;
    const char* shown;
  } cases[] = {
      {"Mon", false, "Mo"},
      {"Mo", false, "Mo"},
      {"M", false, "M"},
      {"\xD6\xDC\xD2\xBB", true, "\xD2\xBB"},  // "week one": the day's sign
      {"\xD2\xBB", true, "\xD2\xBB"},
      {"Mon", true, "on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(weekday_header_text(c.name, c.code_page_936), c.shown);
  }
}
