/*
 * Turns typed text into a date, a date into shown text, and key codes into actions for a date
 * field, keeping no state between calls. display_format is the shared base: shown_text writes with
 * it and read_typed_date reads with it first, so a shown text can be typed back. read_typed_date
 * reports its result in Typed_date, merging what was typed with the parts of the current date that
 * the kind does not show.
 */
#include "controls/edit/date_entry_rules.h"

namespace date_entry {

namespace {

constexpr std::uint32_t key_return = 0x0D, key_space = 0x20, key_f2 = 0x71;
constexpr std::uint32_t key_0 = 0x30, key_9 = 0x39, key_numpad0 = 0x60, key_numpad9 = 0x69;

std::string trimmed(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(b, text.find_last_not_of(" \t") - b + 1));
}

bool scan(const std::string& text, const std::string& format, vq_date& out) {
  return !format.empty() && vq_date::ScanByFormat(vq_string(text), vq_string(format), out);
}

std::string range_text(int kind) {
  // A time has no day to show, so its limits are written in the date format.
  const std::string format = kind == time_only ? display_format(date_only) : display_format(kind);
  const vq_date first(vq_date::min_year, 1, 1);
  const vq_date last = vq_date::FromData(vq_date::null_data - 1);  // the last minute held
  return first.GetFormattedDate(vq_string(format)).str() + " to " + last.GetFormattedDate(vq_string(format)).str();
}

}  // namespace

std::string display_format(int kind) {
  switch (kind) {
    case date_only:
      return vq_date::GetFormatString(9).str();
    case date_and_time:
      return vq_date::GetFormatString(9).str() + " hh:nn";
    case time_only:
      return "hh:nn";
    default:
      return {};
  }
}

std::string shown_text(int kind, const vq_date& date) {
  if (date.IsNull()) return {};
  return date.GetFormattedDate(vq_string(display_format(kind))).str();
}

Typed_date read_typed_date(int kind, std::string_view text, const vq_date& current) {
  Typed_date r;
  const std::string t = trimmed(text);
  if (t.empty()) {
    r.ok = true;
    return r;
  }
  vq_date read;
  if (kind == time_only) {
    // the time on a day of its own, of which only the hour and minute count
    if (!scan("2011-08-25 " + t, "yyyy-mm-dd hh:nn", read)) {
      r.error = "\"" + t + "\" is not a time of day (hh:nn).";
      return r;
    }
    // The typed time replaces only the hour and minute: 14:30 typed over 3 May 09:15 gives 3 May
    // 14:30.
    const vq_date day = current.IsNull() ? vq_date::Now() : current;
    r.date = vq_date(day.GetYear(), day.GetMonth(), day.GetDay(), read.GetHour(), read.GetMinute());
    r.ok = !r.date.IsNull();
    return r;
  }
  // Parse is the second try. It is also the only one for an unknown kind, whose empty format makes
  // scan fail at once.
  if (!scan(t, display_format(kind), read) && !vq_date::Parse(vq_string(t), read)) {
    r.error = "\"" + t + "\" is not a date. Dates run from " + range_text(kind) + ".";
    return r;
  }
  // This kind does not show the time, so the stored one is kept rather than lost when the day is
  // edited.
  if (kind == date_only && !current.IsNull())
    read = vq_date(read.GetYear(), read.GetMonth(), read.GetDay(), current.GetHour(), current.GetMinute());
  r.date = read;
  r.ok = !read.IsNull();
  if (!r.ok) r.error = "\"" + t + "\" is not a date. Dates run from " + range_text(kind) + ".";
  return r;
}

char key_digit(std::uint32_t virtual_key) noexcept {
  // Both key ranges map to the same characters: 0x35 and the number pad's 0x65 both give '5'.
  if (virtual_key >= key_0 && virtual_key <= key_9) return static_cast<char>('0' + (virtual_key - key_0));
  if (virtual_key >= key_numpad0 && virtual_key <= key_numpad9)
    return static_cast<char>('0' + (virtual_key - key_numpad0));
  return 0;
}

Key_action key_action(std::uint32_t virtual_key, bool picker_open) noexcept {
  if (virtual_key == key_return || virtual_key == key_space) return picker_open ? Key_action::none : Key_action::open_picker;
  if (virtual_key == key_f2) return Key_action::start_edit;
  // The 0 key passes this test too, because key_digit returns the character '0' and not the number
  // zero.
  if (key_digit(virtual_key)) return Key_action::start_with_digit;
  return Key_action::none;
}

}  // namespace date_entry
