// vq_date: the platform's date and time of day, to the minute.
//
// The packed value (GetData) counts minutes from 1 January 1900 00:00 in its
// low 31 bits; a set top bit marks the null date. Dates run from 1900 to 5983.
//
// Date formats are a process-wide table of ten patterns (numbers 0 to 9) of
// which one is current; start-up installs the Windows short-date pattern as
// number 9. Pattern letters (case does not matter): d, dd day; ddd, dddd day
// name; m, mm month (minutes right after an hour field); mmm, mmmm month
// name; yy, yyyy year; h, hh hour; n, nn minutes; tt the AM/PM symbol (hours
// then run 1 to 12); '...' text copied as it stands. Other characters are
// separators.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/zoZE010/date_time_span.h"
#include "platform/zoZE010/vq_string.h"

class vq_date {
public:
  static constexpr std::uint32_t null_data = 0x80000000u;
  static constexpr int min_year = 1900;
  static constexpr int max_year = 5983;
  static constexpr int format_count = 10;

  constexpr vq_date() noexcept = default;  // the null date
  // An invalid date or time gives the null date.
  vq_date(int year, int month, int day, int hour = 0, int minute = 0) noexcept;
  static vq_date FromData(std::uint32_t data) noexcept;

  std::uint32_t GetData() const noexcept { return m_nData; }
  void SetData(std::uint32_t data) noexcept { m_nData = data; }
  bool IsNull() const noexcept { return (m_nData & null_data) != 0; }
  void SetNullDate() noexcept { m_nData = null_data; }

  // Parts of the date; 0 for the null date.
  int GetYear() const noexcept;
  int GetMonth() const noexcept;  // 1 to 12
  int GetDay() const noexcept;    // 1 to 31
  int GetHour() const noexcept;
  int GetMinute() const noexcept;
  // 0 Sunday to 6 Saturday; -1 for the null date.
  int GetDayOfWeek() const noexcept;
  static int DaysInMonth(int year, int month) noexcept;

  // Moves the date; the null date stays null, a result outside the range of
  // dates becomes null. Months and years keep the day, cut to the month's end.
  void AddMinute(long minutes) noexcept;
  void AddHour(long hours) noexcept;
  void AddDay(long days) noexcept;
  void AddMonth(long months) noexcept;
  void AddYear(long years) noexcept;

  // Text by a pattern; the null date gives the empty text.
  vq_string GetFormattedDate(const vq_string& format) const;
  // Text by the current pattern.
  vq_string GetString() const;
  // Reads text written by a pattern; empty text gives the null date. False
  // (out unchanged) when the text does not fit the pattern or names no date.
  static bool ScanByFormat(const vq_string& text, const vq_string& format, vq_date& out);
  // Reads text written by the current pattern.
  static bool Parse(const vq_string& text, vq_date& out);

  // The current date and time of the system clock, in local time.
  static vq_date Now();

  // Process-wide patterns.
  static void SetCurrentFormat(int number);
  static void SetCurrentFormat(const vq_string& format, int number);
  static int GetFormatNumber();
  static vq_string GetCurrentFormat();
  static vq_string GetFormatString();  // the current pattern
  static vq_string GetFormatString(int number);
  static void SetFormatString(int number, const vq_string& format);
  // Names: days 0 Sunday to 6 Saturday, months 0 January to 11 December.
  static void SetDayName(int index, const vq_string& name);
  static void SetAbbrevDayName(int index, const vq_string& name);
  static void SetMonthName(int index, const vq_string& name);
  static void SetAbbrevMonthName(int index, const vq_string& name);
  static vq_string GetDayName(int index);
  static vq_string GetAbbrevDayName(int index);
  static vq_string GetMonthName(int index);
  static vq_string GetAbbrevMonthName(int index);
  static void SetAMPMSymbols(const vq_string& am, const vq_string& pm, const vq_string& am_short,
                             const vq_string& pm_short);
  // Back to the built-in patterns, English names and format 9 current.
  static void ResetFormats();

  // Difference of two dates; a null side gives an empty span.
  friend date_time_span operator-(const vq_date& a, const vq_date& b) noexcept;
  friend vq_date operator+(vq_date d, date_time_span s) noexcept {
    d.AddMinute(s.GetTotalMinutes());
    return d;
  }

  // All null dates are equal and come before every other date.
  friend bool operator==(const vq_date& a, const vq_date& b) noexcept { return a.key() == b.key(); }
  friend std::strong_ordering operator<=>(const vq_date& a, const vq_date& b) noexcept { return a.key() <=> b.key(); }

private:
  std::int64_t key() const noexcept { return IsNull() ? -1 : static_cast<std::int64_t>(m_nData); }

  std::uint32_t m_nData = null_data;
};

// A platform date as a serial date: days since 1899-12-30 (the count of the
// store's and Basic's dates); the date must not be null.
[[nodiscard]] double vq_date_to_serial(const vq_date& date) noexcept;
// The platform date of a serial date, rounded to the minute; false outside
// 1900-01-01 to the last minute of max_year.
[[nodiscard]] bool vq_date_from_serial(double days, vq_date& out) noexcept;
