#include "controls/pickers/calendar_view_rules.h"

#include <gtest/gtest.h>

using namespace calendar_view;

namespace {
constexpr int cw = 20, ch = 14;
}  // namespace

// The six weeks start with the week's first day of the week holding the 1st,
// whatever day the locale starts its weeks on.
TEST(Calendar_days_grid, TheSixWeeksStartOnTheLocalesFirstWeekday) {
  const struct {
    const char* name;
    vq_date date;
    int first_day_of_week;
    int leading, first_column_of_1st, last_shown;  // last_shown: the day number in the 42nd cell
  } cases[] = {
      // April 2024 begins on a Monday
      {"Monday-first, a month beginning on Monday", vq_date(2024, 4, 17), 1, 0, 0, 12},
      // September 2024 begins on a Sunday: six grey days, the 1st in the last column
      {"Monday-first, a month beginning on Sunday", vq_date(2024, 9, 3), 1, 6, 6, 6},
      {"Sunday-first, the same month", vq_date(2024, 9, 30), 0, 0, 0, 12},
      {"Saturday-first, February of a leap year", vq_date(2024, 2, 29), 6, 5, 5, 8},
      {"Sunday-first, February 2015 (four whole weeks)", vq_date(2015, 2, 1), 0, 0, 0, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Days_grid g = Days_grid::of(c.date, c.first_day_of_week, cw, ch);
    EXPECT_EQ(g.leading(), c.leading);
    EXPECT_EQ(g.first_number(), 1 - c.leading);
    EXPECT_EQ(g.cell_rect(1).left, c.first_column_of_1st * cw);
    EXPECT_EQ(g.cell_rect(1).top, ch + 5);
    EXPECT_EQ(g.shown_number(g.last_number()), c.last_shown);
    // a month with no leading cells ends with 11 or more days of the next
    if (c.leading == 0) {
      EXPECT_GE(g.last_number() - g.last_day, 11);
    }
    // every weekday heads the column its days are in
    const int weekday_of_1st = first_weekday_of_month(c.date);
    EXPECT_EQ(g.header_column(weekday_of_1st), c.first_column_of_1st);
  }
}

TEST(Calendar_days_grid, NeighbouringDaysShowTheirOwnNumbersAndLook) {
  // September 2024, Monday-first: 26..31 August lead, the 1st is a Sunday
  const Days_grid g = Days_grid::of(vq_date(2024, 9, 3), 1, cw, ch);
  EXPECT_EQ(g.shown_number(-5), 26);
  EXPECT_EQ(g.shown_number(0), 31);
  EXPECT_EQ(g.shown_number(31), 1);
  EXPECT_EQ(g.day_text(1), "  1");
  EXPECT_EQ(g.day_text(0), "31");
  EXPECT_EQ(g.look(0, 3), Day_look::adjacent);
  EXPECT_EQ(g.look(31, 3), Day_look::adjacent);
  EXPECT_EQ(g.look(3, 3), Day_look::current);
  EXPECT_EQ(g.look(1, 3), Day_look::sunday);
  EXPECT_EQ(g.look(8, 3), Day_look::sunday);
  EXPECT_EQ(g.look(2, 3), Day_look::plain);
  // January's previous month is December
  EXPECT_EQ(Days_grid::of(vq_date(2025, 1, 10), 1, cw, ch).previous_last_day, 31);
  EXPECT_EQ(Days_grid::of(vq_date(2024, 3, 10), 1, cw, ch).previous_last_day, 29);
}

TEST(Calendar_days_grid, APointHitsTheCellWhoseRightAndBottomEdgesHoldIt) {
  const Days_grid g = Days_grid::of(vq_date(2024, 9, 3), 1, cw, ch);  // 1st in column 6
  const Part_rect first = g.cell_rect(1);
  EXPECT_EQ(g.hit_test(first.left + 1, first.top + 1), 1);
  EXPECT_EQ(g.hit_test(first.right, first.bottom), 1);
  // the left and top edges belong to the neighbours
  EXPECT_EQ(g.hit_test(first.left, first.top + 1), 0);
  EXPECT_EQ(g.hit_test(first.left + 1, first.top), std::nullopt);  // the header row above
  // the header of weekday names and the space under the grid hit nothing
  EXPECT_EQ(g.hit_test(5, 3), std::nullopt);
  EXPECT_EQ(g.hit_test(5, 7 * ch + 6), std::nullopt);
  EXPECT_EQ(g.hit_test(7 * cw + 1, ch + 6), std::nullopt);
  // the last cell
  const Part_rect last = g.cell_rect(g.last_number());
  EXPECT_EQ(g.hit_test(last.right, last.bottom), g.last_number());
}

TEST(Calendar_days_grid, TheFirstWeekdayOfAMonthComesFromAnyDayOfIt) {
  const struct {
    vq_date date;
    int weekday;
  } cases[] = {{vq_date(2024, 9, 1), 0},  {vq_date(2024, 9, 30), 0}, {vq_date(2024, 4, 15), 1},
               {vq_date(2024, 2, 29), 4}, {vq_date(1900, 1, 1), 1},  {vq_date(2025, 1, 31), 3}};
  for (const auto& c : cases)
    EXPECT_EQ(first_weekday_of_month(c.date), c.weekday) << c.date.GetYear() << "-" << c.date.GetMonth() << "-"
                                                         << c.date.GetDay();
}

TEST(Calendar_layout, TheMonthFieldFillsTheRowBesideTheYearAboveTheDays) {
  const struct {
    const char* name;
    View_size year, month, days;
    Views_layout want;
  } cases[] = {
      {"a narrow month name stretches to the days' width",
       {40, 16}, {70, 16}, {148, 106},
       {{40, 16}, {106, 16}, {148, 106}, 2, 2, 44, 2, 2, 20, {152, 128}}},
      {"a wide month name widens the days view",
       {40, 16}, {120, 18}, {148, 106},
       {{40, 16}, {120, 18}, {162, 106}, 2, 2, 44, 2, 2, 22, {166, 130}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Views_layout l = lay_out_views(c.year, c.month, c.days);
    EXPECT_EQ(l.month.width, c.want.month.width);
    EXPECT_EQ(l.days.width, c.want.days.width);
    EXPECT_EQ(l.month_x, c.want.month_x);
    EXPECT_EQ(l.month_x + l.month.width, l.days_x + l.days.width);  // right edges line up
    EXPECT_EQ(l.days_y, c.want.days_y);
    EXPECT_EQ(l.container.width, c.want.container.width);
    EXPECT_EQ(l.container.height, c.want.container.height);
  }
  EXPECT_EQ(year_view_size({28, 14}).width, 46);
  EXPECT_EQ(year_view_size({28, 14}).height, 16);
  EXPECT_EQ(days_view_size(day_cell_size({12, 13})).width, 7 * 20 + 8);
  EXPECT_EQ(days_view_size(day_cell_size({12, 13})).height, 7 * 13 + 8);
}

TEST(Calendar_focus, KeysGoToTheMarkedViewAndTabWalksYearMonthDays) {
  EXPECT_EQ(key_view(month_bit), month_bit);
  EXPECT_EQ(key_view(year_bit), year_bit);
  EXPECT_EQ(key_view(days_bit), days_bit);
  EXPECT_EQ(key_view(0), days_bit);
  EXPECT_EQ(key_view(month_bit | year_bit), days_bit);  // not exactly one: the days
  EXPECT_EQ(next_focus(year_bit), month_bit);
  EXPECT_EQ(next_focus(month_bit), days_bit);
  EXPECT_EQ(next_focus(days_bit), year_bit);
  EXPECT_EQ(next_focus(0), year_bit);
}

TEST(Calendar_moves, DatesMoveByDaysMonthsAndYearsButNotPastThePlatformsRange) {
  const struct {
    const char* name;
    vq_date from;
    Unit unit;
    long count;
    bool moved;
    vq_date to;
  } cases[] = {
      {"31 January, a day on", vq_date(2024, 1, 31, 9, 30), Unit::days, 1, true, vq_date(2024, 2, 1, 9, 30)},
      {"a week back over a month", vq_date(2024, 3, 3), Unit::days, -7, true, vq_date(2024, 2, 25)},
      {"31 January, a month on: cut to February's end", vq_date(2024, 1, 31), Unit::months, 1, true,
       vq_date(2024, 2, 29)},
      {"29 February, a year on", vq_date(2024, 2, 29), Unit::years, 1, true, vq_date(2025, 2, 28)},
      {"the first date, a day back", vq_date(1900, 1, 1), Unit::days, -1, false, vq_date(1900, 1, 1)},
      {"the first month, a month back", vq_date(1900, 1, 15), Unit::months, -1, false, vq_date(1900, 1, 15)},
      {"the last year, a year on", vq_date(vq_date::max_year, 6, 1), Unit::years, 1, false,
       vq_date(vq_date::max_year, 6, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_date d = c.from;
    EXPECT_EQ(shift_date(d, c.unit, c.count), c.moved);
    EXPECT_EQ(d, c.to);
  }
  vq_date none;
  EXPECT_FALSE(shift_date(none, Unit::days, 1));
  EXPECT_TRUE(none.IsNull());
}
