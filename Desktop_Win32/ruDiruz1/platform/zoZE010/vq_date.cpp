/*
 * Packs a calendar date and time into one count of minutes, moves and splits that count, and
 * converts it to and from text. Both text directions turn the pattern into tokens with the same
 * tokenizer, so a pattern means the same when writing as when reading. Patterns, day and month
 * names and AM/PM symbols sit in one process-wide table behind a mutex; formatting and scanning
 * take a copy of it first and then work without the lock. Results that do not fit the range become
 * the null date instead of wrapping.
 */
#include "platform/zoZE010/vq_date.h"

#include "platform/zoZE010/civil_date.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Signed 64-bit on purpose: dividing or multiplying the unsigned packed value by it widens the
// arithmetic, so differences and products may go negative or past 32 bits.
constexpr std::int64_t minutes_per_day = 1440;

// The platform counts minutes from 1 Jan 1900.
constexpr std::int64_t epoch_days = days_from_civil(1900, 1, 1);

// Accepts 0 up to 0x7FFFFFFF. One minute more would set the top bit and read as null.
bool fits(std::int64_t minutes) { return minutes >= 0 && minutes < static_cast<std::int64_t>(vq_date::null_data); }

// Everything the mutex guards. Day tables start at Sunday and month tables at January, matching
// GetDayOfWeek and GetMonth() - 1.
struct date_names {
  std::array<vq_string, 7> days, abbrev_days;
  std::array<vq_string, 12> months, abbrev_months;
  vq_string am, pm;
  std::array<vq_string, vq_date::format_count> formats;
  int current = 9;
};

// The short names are the first three letters of the full ones, "Wednesday" giving "Wed".
date_names built_in_names() {
  date_names n;
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  for (int i = 0; i < 7; ++i) {
    n.days[i] = days[i];
    n.abbrev_days[i] = vq_string(days[i], 3);
  }
  for (int i = 0; i < 12; ++i) {
    n.months[i] = months[i];
    n.abbrev_months[i] = vq_string(months[i], 3);
  }
  n.am = "AM";
  n.pm = "PM";
  const char* formats[vq_date::format_count] = {
      "dd.mm.yyyy hh:nn", "dd.mm.yyyy", "dd.mm.yy",         "d mmm yyyy", "dddd, d mmmm yyyy",
      "mm/dd/yyyy",       "yyyy-mm-dd", "yyyy-mm-dd hh:nn", "hh:nn",      "dd.mm.yyyy"};
  for (int i = 0; i < vq_date::format_count; ++i) n.formats[i] = formats[i];
  return n;
}

// Not recursive: code that holds it must not call another function here that locks it, such as
// GetCurrentFormat or names_snapshot.
std::mutex g_names_lock;
// The caller must hold g_names_lock, both for the call and for as long as it uses the reference.
// The table is built on the first call.
date_names& names_unlocked() {
  static date_names names = built_in_names();
  return names;
}
// Copies the whole table under the lock, so a caller sees one consistent set of names even if
// another thread changes them meanwhile.
date_names names_snapshot() {
  std::lock_guard lock(g_names_lock);
  return names_unlocked();
}

// One kind for each thing a pattern can ask for. Minutes have a single kind, whether written with
// n or with m after an hour.
enum class field { literal, day, day_name, month, month_name, year, hour, minute, ampm };
struct token {
  field kind;
  int width;         // letters in the pattern
  std::string text;  // literal text
};

// Cuts the pattern into runs of the same letter, ignoring case. "d.mm.yyyy hh:mm" becomes day(1),
// ".", month(2), ".", year(4), " ", hour(2), ":", minute(2): the second mm is minutes because an
// hour field came before it.
std::vector<token> tokenize(std::string_view f) {
  std::vector<token> out;
  // Set by an hour field and cleared by the next day, month, year or minute field. Literals leave
  // it alone, otherwise the ":" in "hh:mm" would turn the minutes into a month.
  bool after_hour = false;
  for (std::size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    std::size_t j = i;
    while (j < f.size() && std::tolower(static_cast<unsigned char>(f[j])) == c) ++j;
    const int w = static_cast<int>(j - i);
    // Quoted text is taken up to the next quote, so letters such as d or m inside it are not
    // fields. Without a closing quote the rest of the pattern is literal.
    if (f[i] == '\'') {
      std::size_t e = f.find('\'', i + 1);
      if (e == std::string_view::npos) e = f.size();
      out.push_back({field::literal, 0, std::string(f.substr(i + 1, e - i - 1))});
      i = e < f.size() ? e + 1 : e;
      continue;
    }
    switch (c) {
      case 'd':
        out.push_back({w >= 3 ? field::day_name : field::day, w, {}});
        after_hour = false;
        break;
      case 'm':
        if (after_hour && w <= 2)
          out.push_back({field::minute, w, {}});
        else
          out.push_back({w >= 3 ? field::month_name : field::month, w, {}});
        after_hour = false;
        break;
      case 'y':
        // Year widths are reduced to 2 or 4, so "y" acts as "yy" and "yyy" as "yyyy"; the
        // formatter relies on just these two.
        out.push_back({field::year, w >= 3 ? 4 : 2, {}});
        after_hour = false;
        break;
      case 'h':
        out.push_back({field::hour, w, {}});
        after_hour = true;
        break;
      case 'n':
        out.push_back({field::minute, w, {}});
        after_hour = false;
        break;
      case 't':
        out.push_back({field::ampm, w, {}});
        break;
      default:
        // Neighbouring separators join the literal before them, so ", " is one token.
        if (!out.empty() && out.back().kind == field::literal && out.back().width == 0)
          out.back().text.append(f.substr(i, w));
        else
          out.push_back({field::literal, 0, std::string(f.substr(i, w))});
        break;
    }
    i = j;
  }
  return out;
}

// The width is a minimum: 7 at width 2 gives "07", while 12 at width 1 stays "12".
void append_number(std::string& s, int v, int width) {
  std::string d = std::to_string(v);
  while (static_cast<int>(d.size()) < width) d.insert(d.begin(), '0');
  s += d;
}

// An empty word never matches. If it did, a blank name in the table would be accepted anywhere
// without consuming text.
bool starts_with_ci(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

}  // namespace

// On invalid input it returns early and leaves the member at its default, null. 2 January 1900
// 03:04 packs as 1 * 1440 + 3 * 60 + 4 = 1624.
vq_date::vq_date(int year, int month, int day, int hour, int minute) noexcept {
  if (year < min_year || year > max_year || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return;
  const std::int64_t m =
      (days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epoch_days) * minutes_per_day +
      hour * 60 + minute;
  // The year check alone is not enough: the 31 bits run out on 24 January 5983 at 02:07, and later
  // times that year stay null.
  if (fits(m)) m_nData = static_cast<std::uint32_t>(m);
}

// Takes the value as it is. Any value with the top bit set is null, whatever its low bits hold.
vq_date vq_date::FromData(std::uint32_t data) noexcept {
  vq_date d;
  d.m_nData = data;
  return d;
}

// Returns 0 for a month outside 1 to 12, before the table is indexed. Century years are leap years
// only when divisible by 400: February has 28 days in 1900 and 29 in 2000.
int vq_date::DaysInMonth(int year, int month) noexcept {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

int vq_date::GetYear() const noexcept {
  return IsNull() ? 0 : civil_from_days(epoch_days + m_nData / minutes_per_day).year;
}
int vq_date::GetMonth() const noexcept {
  return IsNull() ? 0 : civil_from_days(epoch_days + m_nData / minutes_per_day).month;
}
int vq_date::GetDay() const noexcept {
  return IsNull() ? 0 : civil_from_days(epoch_days + m_nData / minutes_per_day).day;
}
// Reads left to right: the remainder within the day first, then whole hours. 1624 % 1440 = 184,
// and 184 / 60 = 3.
int vq_date::GetHour() const noexcept { return IsNull() ? 0 : static_cast<int>(m_nData % minutes_per_day / 60); }
int vq_date::GetMinute() const noexcept { return IsNull() ? 0 : static_cast<int>(m_nData % 60); }
// 1 January 1900 was a Monday.
int vq_date::GetDayOfWeek() const noexcept {
  // Day 0 gives 1, Monday; day 6, the 7th, gives 7 % 7 = 0, Sunday.
  return IsNull() ? -1 : static_cast<int>((m_nData / minutes_per_day + 1) % 7);
}

namespace {
// Shared by the minute, hour and day moves. Null data comes back with its low bits untouched, and
// the sum is formed in 64 bits so that an overflow is seen by fits instead of wrapping into a
// wrong date.
std::uint32_t shifted(std::uint32_t data, std::int64_t minutes) {
  if (data & vq_date::null_data) return data;
  const std::int64_t m = static_cast<std::int64_t>(data) + minutes;
  return fits(m) ? static_cast<std::uint32_t>(m) : vq_date::null_data;
}
}  // namespace

void vq_date::AddMinute(long minutes) noexcept { m_nData = shifted(m_nData, minutes); }
void vq_date::AddHour(long hours) noexcept { m_nData = shifted(m_nData, static_cast<std::int64_t>(hours) * 60); }
void vq_date::AddDay(long days) noexcept {
  m_nData = shifted(m_nData, static_cast<std::int64_t>(days) * minutes_per_day);
}

// Works on a running month number, year * 12 + month - 1. From 31 January 2023 plus one month,
// 24276 + 1 = 24277 gives year 2023 and remainder 1, so February, and the day is cut to 28.
// Because of that cut, going a month forward and then back need not return to the starting day.
void vq_date::AddMonth(long months) noexcept {
  if (IsNull()) return;
  const std::int64_t total = static_cast<std::int64_t>(GetYear()) * 12 + (GetMonth() - 1) + months;
  const std::int64_t y = total >= 0 ? total / 12 : -1;
  // Tested while still 64-bit, before the casts to int below could lose high bits.
  if (y < min_year || y > max_year) {
    m_nData = null_data;
    return;
  }
  const int m = static_cast<int>(total % 12) + 1;
  const int d = std::min(GetDay(), DaysInMonth(static_cast<int>(y), m));
  *this = vq_date(static_cast<int>(y), m, d, GetHour(), GetMinute());
}

void vq_date::AddYear(long years) noexcept {
  // Keeps years * 12 within a 32-bit long. A move this large leaves the range of dates from any
  // start, so the answer is null anyway.
  if (years < -100000 || years > 100000) {
    if (!IsNull()) m_nData = null_data;
    return;
  }
  AddMonth(years * 12);
}

// Both sides are widened first, since subtracting the unsigned values would wrap when a is earlier
// than b. Two non-null values differ by less than 2^31, so the result fits a 32-bit long.
date_time_span operator-(const vq_date& a, const vq_date& b) noexcept {
  if (a.IsNull() || b.IsNull()) return date_time_span();
  return date_time_span(static_cast<long>(static_cast<std::int64_t>(a.m_nData) - static_cast<std::int64_t>(b.m_nData)));
}

vq_string vq_date::GetFormattedDate(const vq_string& format) const {
  if (IsNull()) return vq_string(std::string_view());
  const date_names n = names_snapshot();
  const std::vector<token> tokens = tokenize(format.view());
  // Needs its own pass before writing: the AM/PM token usually follows the hour whose value it
  // changes.
  bool twelve = false;
  for (const token& t : tokens) twelve |= t.kind == field::ampm;
  std::string out;
  const int hour = GetHour();
  for (const token& t : tokens) {
    switch (t.kind) {
      case field::literal:
        out += t.text;
        break;
      case field::day:
        append_number(out, GetDay(), t.width >= 2 ? 2 : 1);
        break;
      case field::day_name:
        out += (t.width >= 4 ? n.days : n.abbrev_days)[GetDayOfWeek()].view();
        break;
      case field::month:
        append_number(out, GetMonth(), t.width >= 2 ? 2 : 1);
        break;
      case field::month_name:
        out += (t.width >= 4 ? n.months : n.abbrev_months)[GetMonth() - 1].view();
        break;
      case field::year:
        append_number(out, t.width == 4 ? GetYear() : GetYear() % 100, t.width);
        break;
      case field::hour: {
        int h = hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        append_number(out, h, t.width >= 2 ? 2 : 1);
        break;
      }
      case field::minute:
        append_number(out, GetMinute(), t.width >= 2 ? 2 : 1);
        break;
      case field::ampm:
        out += (hour < 12 ? n.am : n.pm).view();
        break;
    }
  }
  return vq_string(out);
}

vq_string vq_date::GetString() const { return GetFormattedDate(GetCurrentFormat()); }

// Walks the tokens and the text side by side, with pos marking the first unread character. The
// result goes to out only after every check has passed, which keeps out unchanged on failure.
bool vq_date::ScanByFormat(const vq_string& text, const vq_string& format, vq_date& out) {
  std::string_view s = text.view();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) {
    out = vq_date();
    return true;
  }
  const date_names n = names_snapshot();
  const std::vector<token> tokens = tokenize(format.view());
  // -1 marks a date part not yet read, and the end check rejects any left. Hour and minute start
  // at 0, so a missing time means midnight.
  int y = -1, mo = -1, d = -1, h = 0, mi = 0;
  int pm = -1;
  std::size_t pos = 0;
  // Literals are not compared with the text: any run of characters that are neither letters nor
  // digits will do, so "1/2/2020" fits "dd.mm.yyyy".
  auto skip_separators = [&] {
    while (pos < s.size() && !std::isalnum(static_cast<unsigned char>(s[pos]))) ++pos;
  };
  // Stops after max_digits, which lets fields stand without separators: "0102" under "ddmm" reads
  // 1 and 2. With no digit at pos it changes nothing and fails.
  auto read_number = [&](int max_digits, int& value) {
    std::size_t k = pos;
    int v = 0;
    while (k < s.size() && k - pos < static_cast<std::size_t>(max_digits) &&
           std::isdigit(static_cast<unsigned char>(s[k])))
      v = v * 10 + (s[k++] - '0');
    if (k == pos) return false;
    value = v;
    pos = k;
    return true;
  };
  // For each index the full name is tried before the short one; otherwise "March" would match
  // "Mar" and leave "ch" behind. When several entries match, the lowest index wins.
  auto read_name = [&](const auto& full, const auto& abbrev, int& index) {
    for (std::size_t i = 0; i < full.size(); ++i)
      for (const vq_string* w : {&full[i], &abbrev[i]})
        if (starts_with_ci(s.substr(pos), w->view())) {
          pos += static_cast<std::size_t>(w->GetLength());
          index = static_cast<int>(i);
          return true;
        }
    return false;
  };
  bool date_seen = false;
  for (const token& t : tokens) {
    if (t.kind == field::literal) {
      skip_separators();
      continue;
    }
    // With the text used up, a time field ends the whole loop and a date field fails the scan. So
    // "01.02.2020" fits "dd.mm.yyyy hh:nn" with the time 00:00.
    if (pos >= s.size()) {
      // A time part may be left out.
      if (t.kind == field::hour || t.kind == field::minute || t.kind == field::ampm) break;
      return false;
    }
    switch (t.kind) {
      case field::day:
        if (!read_number(2, d)) return false;
        date_seen = true;
        break;
      case field::day_name: {
        // The day name must be a known one but is not compared with the date.
        int ignored;
        if (!read_name(n.days, n.abbrev_days, ignored)) return false;
        break;
      }
      case field::month:
        if (!read_number(2, mo)) return false;
        date_seen = true;
        break;
      case field::month_name: {
        int i;
        if (!read_name(n.months, n.abbrev_months, i)) return false;
        mo = i + 1;
        date_seen = true;
        break;
      }
      case field::year: {
        const std::size_t start = pos;
        if (!read_number(4, y)) return false;
        // Goes by the digits typed, not by the value: "49" becomes 2049 and "50" becomes 1950,
        // while "0049" stays 49 and is refused by the constructor.
        if (pos - start <= 2) y += y < 50 ? 2000 : 1900;
        date_seen = true;
        break;
      }
      case field::hour:
        if (!read_number(2, h)) return false;
        break;
      case field::minute:
        if (!read_number(2, mi)) return false;
        break;
      case field::ampm:
        if (starts_with_ci(s.substr(pos), n.am.view()))
          pm = 0, pos += static_cast<std::size_t>(n.am.GetLength());
        else if (starts_with_ci(s.substr(pos), n.pm.view()))
          pm = 1, pos += static_cast<std::size_t>(n.pm.GetLength());
        else
          return false;
        break;
      case field::literal:
        break;
    }
  }
  skip_separators();
  // Leftover text fails, as does a pattern that lacks a day, month or year field.
  if (pos != s.size() || !date_seen || y < 0 || mo < 0 || d < 0) return false;
  if (pm >= 0) {
    // With an AM/PM symbol the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM
    // becomes 13.
    if (h < 1 || h > 12) return false;
    h = h % 12 + (pm ? 12 : 0);
  }
  // The constructor does the range checks, so 31 February comes back null and is refused.
  const vq_date r(y, mo, d, h, mi);
  if (r.IsNull()) return false;
  out = r;
  return true;
}

bool vq_date::Parse(const vq_string& text, vq_date& out) { return ScanByFormat(text, GetCurrentFormat(), out); }

vq_date vq_date::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // tm counts years from 1900 and months from 0. Seconds are dropped, not rounded.
  return vq_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

void vq_date::SetCurrentFormat(int number) {
  if (number < 0 || number >= format_count) return;
  std::lock_guard lock(g_names_lock);
  names_unlocked().current = number;
}

// Stores the pattern and selects it under one lock, so no reader sees the new number with the old
// pattern.
void vq_date::SetCurrentFormat(const vq_string& format, int number) {
  if (number < 0 || number >= format_count) return;
  std::lock_guard lock(g_names_lock);
  names_unlocked().formats[static_cast<std::size_t>(number)] = format;
  names_unlocked().current = number;
}

int vq_date::GetFormatNumber() {
  std::lock_guard lock(g_names_lock);
  return names_unlocked().current;
}

// Number and pattern are read under the same lock, so they belong together.
vq_string vq_date::GetCurrentFormat() {
  std::lock_guard lock(g_names_lock);
  return names_unlocked().formats[static_cast<std::size_t>(names_unlocked().current)];
}

vq_string vq_date::GetFormatString() { return GetCurrentFormat(); }

vq_string vq_date::GetFormatString(int number) {
  if (number < 0 || number >= format_count) return vq_string();
  std::lock_guard lock(g_names_lock);
  return names_unlocked().formats[static_cast<std::size_t>(number)];
}

void vq_date::SetFormatString(int number, const vq_string& format) {
  if (number < 0 || number >= format_count) return;
  std::lock_guard lock(g_names_lock);
  names_unlocked().formats[static_cast<std::size_t>(number)] = format;
}

namespace {
// The member pointer selects the table, and its array size N supplies the bound, 7 for days or 12
// for months. An index outside it is ignored here and gives a default string in get_name.
template <std::size_t N>
void set_name(std::array<vq_string, N> date_names::*table, int index, const vq_string& name) {
  if (index < 0 || index >= static_cast<int>(N)) return;
  std::lock_guard lock(g_names_lock);
  (names_unlocked().*table)[static_cast<std::size_t>(index)] = name;
}
template <std::size_t N>
vq_string get_name(std::array<vq_string, N> date_names::*table, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return vq_string();
  std::lock_guard lock(g_names_lock);
  return (names_unlocked().*table)[static_cast<std::size_t>(index)];
}
}  // namespace

void vq_date::SetDayName(int index, const vq_string& name) { set_name(&date_names::days, index, name); }
void vq_date::SetAbbrevDayName(int index, const vq_string& name) { set_name(&date_names::abbrev_days, index, name); }
void vq_date::SetMonthName(int index, const vq_string& name) { set_name(&date_names::months, index, name); }
void vq_date::SetAbbrevMonthName(int index, const vq_string& name) {
  set_name(&date_names::abbrev_months, index, name);
}
vq_string vq_date::GetDayName(int index) { return get_name(&date_names::days, index); }
vq_string vq_date::GetAbbrevDayName(int index) { return get_name(&date_names::abbrev_days, index); }
vq_string vq_date::GetMonthName(int index) { return get_name(&date_names::months, index); }
vq_string vq_date::GetAbbrevMonthName(int index) { return get_name(&date_names::abbrev_months, index); }

// The two short symbols are accepted but not stored.
void vq_date::SetAMPMSymbols(const vq_string& am, const vq_string& pm, const vq_string&, const vq_string&) {
  std::lock_guard lock(g_names_lock);
  names_unlocked().am = am;
  names_unlocked().pm = pm;
}

// Replaces the whole table in one assignment, AM/PM symbols and customised patterns included.
void vq_date::ResetFormats() {
  std::lock_guard lock(g_names_lock);
  names_unlocked() = built_in_names();
}

namespace {

// 1900-01-01, the platform's first date, as a serial date.
constexpr double platform_first_serial = 2.0;

}  // namespace

// Minute 0 gives 2.0, and noon of that day, 720 minutes, gives 2.5.
double vq_date_to_serial(const vq_date& date) noexcept {
  return platform_first_serial + static_cast<double>(date.GetData()) / static_cast<double>(minutes_per_day);
}

bool vq_date_from_serial(double days, vq_date& out) noexcept {
  // NaN would pass both range comparisons below, since each is false for it, and reach the integer
  // cast.
  if (!std::isfinite(days)) return false;
  static const std::uint32_t last = vq_date(vq_date::max_year, 12, 31, 23, 59).GetData();
  // Most minutes have no exact binary fraction of a day, so truncating could land one minute
  // early.
  const double minutes = std::round((days - platform_first_serial) * static_cast<double>(minutes_per_day));
  if (minutes < 0 || minutes > static_cast<double>(last)) return false;
  out = vq_date::FromData(static_cast<std::uint32_t>(minutes));
  return true;
}
