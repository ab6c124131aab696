#pragma once
// Civil (proleptic Gregorian) dates as day counts: the one owner of the
// calendar arithmetic that the platform's dates, Basic and the store's sources
// share.

#include <cstdint>

struct Civil_date {
  int year, month, day;  // month 1..12, day 1..31
};

// Days from 1970-01-01 (negative before) of a civil date.
constexpr std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) noexcept {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The civil date of a day count from 1970-01-01.
constexpr Civil_date civil_from_days(std::int64_t days) noexcept {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1970-01-01 as a serial date: days since 1899-12-30, the count of the store's
// and Basic's dates.
inline constexpr std::int64_t serial_days_1970 = 25569;

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(1899, 12, 30) == -serial_days_1970);
