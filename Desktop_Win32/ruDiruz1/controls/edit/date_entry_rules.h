#pragma once
// What the date field decides without a window: the display format of each
// date kind, how typed text becomes the date written back (without touching
// the process-wide date formats), and what a key does on the field while no
// in-place edit is open.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/zoZE010/vq_date.h"

namespace date_entry {

inline constexpr int date_only = 1;
inline constexpr int date_and_time = 2;
inline constexpr int time_only = 3;

// Date format 9 for kind 1, that and " hh:nn" for kind 2, "hh:nn" for kind
// 3; empty for any other kind.
[[nodiscard]] std::string display_format(int kind);
// The date as the kind shows it; empty for the null date.
[[nodiscard]] std::string shown_text(int kind, const vq_date& date);

struct Typed_date {
  bool ok = false;
  vq_date date;       // the null date for an empty text
  std::string error;  // why the text was refused
};

// The date typed text gives, from the field's date `current`:
// kind 1: the day read from the text at the hour and minute of `current`;
// kind 2: the date and time read from the text;
// kind 3: the hour and minute read from the text on the day of `current`
// (today when it has none).
// An empty text is the null date. A text read neither by the kind's format
// nor by the current one, or naming a day the platform cannot hold, is
// refused with a message that says which dates are taken.
[[nodiscard]] Typed_date read_typed_date(int kind, std::string_view text, const vq_date& current);

enum class Key_action { none, open_picker, start_edit, start_with_digit };

// A key pressed on the field while no edit is open: Enter and Space open
// the picker (unless it is open), F2 starts an edit, a digit of the main
// keyboard or the number pad starts one holding that digit.
[[nodiscard]] Key_action key_action(std::uint32_t virtual_key, bool picker_open) noexcept;
// The digit a key types ('0'..'9'), 0 for another key.
[[nodiscard]] char key_digit(std::uint32_t virtual_key) noexcept;

}  // namespace date_entry
