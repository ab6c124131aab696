#pragma once
// The system object's dates on the visible time of the chart the user works
// in (`add_date_system_slots`): "GetVisibleTime", "GetVisibleLen" and
// "AddVisibleTime", and "ParseDate" (a date by a format, the default format
// for an empty one). A date argument is a date value or a text in the
// platform's date form; anything else is error 50 naming the argument. The
// charts here show every hour, so visible time is plain time: a date's
// visible time is the date, the visible length of two dates their day
// difference, a count of visible days added is a count of days.

#include <cstdint>
#include <string_view>

namespace kernel {
class iSystem_ext;
}

// The grouping of a locale's grouping text: its leading decimal digits, 3
// when they give none or 0.
[[nodiscard]] int locale_grouping(std::string_view text) noexcept;

void add_date_system_slots(kernel::iSystem_ext& system);
