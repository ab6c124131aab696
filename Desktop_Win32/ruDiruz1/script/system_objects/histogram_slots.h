#pragma once
// The system object's histogram value feeds: "AddValueToHistogram" and
// "RemoveValueFromHistogram" (a value over two dates), their "...Ex" forms
// (two dates or two locations, by the current histogram's axis),
// "ResetHistogram", "RefreshActiveCharts" and the inert "ReservedI". A value
// or an interval end that is not a finite number is refused with an error
// before anything changes.

#include <functional>

class CHistogramManager;

namespace kernel {
class iSystem_ext;
}

// `current_manager` answers the current document's manager; null: no document.
void add_histogram_system_slots(kernel::iSystem_ext& system, std::function<CHistogramManager*()> current_manager);
