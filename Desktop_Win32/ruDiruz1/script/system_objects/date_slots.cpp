#include "script/system_objects/date_slots.h"

#include <cmath>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/zoZE010/vq_date.h"

using kernel::Slot_arguments;

int locale_grouping(std::string_view text) noexcept {
  int grouping = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || grouping > 100000) break;
    grouping = grouping * 10 + (c - '0');
  }
  return grouping > 0 ? grouping : 3;
}

namespace {

constexpr int parameter_error = 50;

// A date argument: a date as it is, a text converted as the platform
// converts texts to dates; anything else is a parameter error.
vq_date date_argument(const Slot_arguments& a, std::size_t i, const char* message) {
  const basic_value v = a.value(i);
  vq_date d;
  if (v.kind() == value_kind::date && vq_date_from_serial(v.to_date(), d)) return d;
  if (v.is_string() && vq_date::Parse(vq_string(v.to_string()), d)) return d;
  throw basic_exeption(parameter_error, message);
}

// A date result; one that is no date is the empty date.
basic_value date_value(const vq_date& d) {
  const double serial = vq_date_to_serial(d);
  vq_date check;
  return std::isfinite(serial) && vq_date_from_serial(serial, check) ? basic_value::from_date(serial) : basic_value();
}

}  // namespace

void add_date_system_slots(kernel::iSystem_ext& system) {
  // date, flag (the calendar's mode), unused
  system.add_slot("GetVisibleTime", [](Slot_arguments& a) {
    return date_value(date_argument(a, 0, "in second parameter of GetVisibleTime"));
  });
  system.add_slot("GetVisibleLen", [](Slot_arguments& a) {
    const vq_date first = date_argument(a, 0, "in first parameter of GetVisibleLen");
    const vq_date second = date_argument(a, 1, "in second parameter of GetVisibleLen");
    return basic_value::from_int((second - first).GetDays());
  });
  // date, count, unused
  system.add_slot("AddVisibleTime", [](Slot_arguments& a) {
    const vq_date date = date_argument(a, 0, "in first parameter of AddVisibleTime");
    return date_value(date + date_time_span::FromDays(a.number(1)));
  });
  // text, format
  system.add_slot("ParseDate", [](Slot_arguments& a) {
    const std::string format = a.text(1);
    vq_date d;
    if (!vq_date::ScanByFormat(vq_string(a.text(0)), format.empty() ? vq_date::GetFormatString() : vq_string(format), d))
      return basic_value();
    return date_value(d);
  });
}
