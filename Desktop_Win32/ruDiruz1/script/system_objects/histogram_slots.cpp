/*
 * Feeds script values into the current document's current histogram and takes them out again. A
 * script passes a handle carrying a manager generation and a histogram tag; a feed goes through
 * only when both match what is current now. Arguments are then converted and checked, the change
 * is applied, the histogram is optionally marked as changed, and the key is recorded last. The
 * manager is asked for anew on every call, so no slot keeps a pointer to it.
 */
#include "script/system_objects/histogram_slots.h"

#include <cmath>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/vudure/histogram_manager.h"

namespace {

using kernel::Slot_arguments;
using Manager_source = std::function<CHistogramManager*()>;

constexpr const char* add_name = "system.AddValueToHistogram";
constexpr const char* remove_name = "system.RemoveValueFromHistogram";

// Reads one argument as a date or a number and throws on an infinity or NaN, naming the slot and
// the argument in the error.
double finite_argument(const Slot_arguments& a, std::size_t i, bool date, const char* slot, const char* what) {
  const basic_value v = a.value(i);
  const double d = date ? v.to_date() : v.to_double();
  if (!std::isfinite(d))
    throw basic_exeption(basic_error::bad_arguments, std::string(slot) + ": the " + what + " is not a finite number.");
  return d;
}

// The manager when the handle is of its generation; else the message (once) and null.
CHistogramManager* checked_manager(const kernel::iSystem_ext& system, const Manager_source& source,
                                   std::int32_t handle, const char* slot) {
  CHistogramManager* manager = source ? source() : nullptr;
  if (!manager) return nullptr;
  // A handle issued under another generation is refused with a message, while a missing manager is
  // passed over silently.
  if (CHistogramManager::handle_generation(handle) != manager->generation()) {
    system.message_box(std::string(slot) + ": nieprawidłowy uchwyt histogramu");
    return nullptr;
  }
  return manager;
}

// One feed. `extended`: the nine-argument form, whose two numbers after the
// dates give a location interval.
void feed(const kernel::iSystem_ext& system, const Manager_source& source, Slot_arguments& a, bool add,
          bool extended) {
  // The "Ex" forms report under the same names as the plain ones.
  const char* slot = add ? add_name : remove_name;
  const std::int32_t handle = a.number(0);
  CHistogramManager* manager = checked_manager(system, source, handle, slot);
  if (!manager) return;
  CXHistogram* histogram = manager->current();
  if (!histogram) return;
  // The changed flag and the key close the argument list: positions 5 and 6 in the seven-argument
  // form, 7 and 8 in the nine-argument form.
  const std::size_t flag_at = extended ? 7 : 5;
  const std::int32_t changed_flag = a.number(flag_at);
  const std::int32_t key = a.number(flag_at + 1);
  // A non-zero key makes an add count once: a second add with the same key stops here. Key 0 means
  // the feed is not tracked.
  if (add && key != 0 && histogram->has_key(key)) return;
  if (CHistogramManager::handle_tag(handle) != histogram->GetTag()) return;

  // The change is completed before the histogram is touched, so an argument that throws leaves
  // values, changed mark and keys as they were.
  SHistDataChange change;
  change.value = finite_argument(a, 1, false, slot, "value");
  change.argument = a.number(2);
  // The long form on any other axis falls back to the dates at 3 and 4 and leaves the locations at
  // 5 and 6 unread.
  if (extended && histogram->axis() == CXHistogram::Axis::location) {
    change.kind = SHistDataChange::location;
    change.start = finite_argument(a, 5, false, slot, "start location");
    change.end = finite_argument(a, 6, false, slot, "end location");
  } else {
    change.start = finite_argument(a, 3, true, slot, "start date");
    change.end = finite_argument(a, 4, true, slot, "end date");
  }
  if (add) {
    histogram->add_data_change(change);
  } else {
    histogram->subtract_data_change(change);
  }
  if (changed_flag != 0) manager->mark_changed(histogram);
  if (key == 0) return;
  if (add) {
    histogram->insert_key(key);
  } else {
    histogram->remove_key(key);
  }
}

}  // namespace

void add_histogram_system_slots(kernel::iSystem_ext& system, std::function<CHistogramManager*()> current_manager) {
  const Manager_source source = std::move(current_manager);
  // The slots capture this raw pointer, so the system object must outlive them.
  const kernel::iSystem_ext* self = &system;
  // Registers four slots, add and remove each with and without "Ex", all running the same feed.
  for (const bool add : {true, false}) {
    for (const bool extended : {false, true}) {
      std::string name = add ? "AddValueToHistogram" : "RemoveValueFromHistogram";
      if (extended) name += "Ex";
      system.add_slot(name, [self, source, add, extended](Slot_arguments& a) {
        feed(*self, source, a, add, extended);
        return basic_value();
      });
    }
  }
  system.add_slot("ResetHistogram", [self, source](Slot_arguments& a) {
    CHistogramManager* manager = checked_manager(*self, source, a.number(0), add_name);
    CXHistogram* histogram = manager ? manager->current() : nullptr;
    if (!histogram) return basic_value();
    histogram->reset();
    if (a.number(1) != 0) manager->mark_changed(histogram);
    return basic_value();
  });
  system.add_slot("RefreshActiveCharts", [source](Slot_arguments&) {
    if (CHistogramManager* manager = source ? source() : nullptr) manager->refresh_active_charts();
    return basic_value();
  });
  system.add_slot("ReservedI", [](Slot_arguments&) { return basic_value::from_int(0); });
}
