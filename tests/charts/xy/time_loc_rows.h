// Activity rows of the sample's time-location chart for timings: n more
// activities of one to ten days and 20 to 400 m, starting within `days` of
// 2024-01-01 and the road's first 3,200 m, each drawn by a row of shape kind
// 10. The same n and days give the same rows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/zoZE010/vq_date.h"

namespace time_loc_test {

inline std::vector<kernel::qItem*> make_activity_rows(kernel::qStore& store, int n, std::uint32_t days) {
  using kernel::Property_value;
  kernel::qType& activity_type = *store.GetEntityType("tl_Activity");
  kernel::qType& row_type = *store.GetEntityType("Shape_gr");
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t m) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % m;
  };
  const auto day = [](const vq_date& d) { return Property_value(kernel::q_date{vq_date_to_serial(d)}); };
  std::vector<kernel::qItem*> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    kernel::qItem* a = store.create_item(activity_type, "");
    vq_date start(2024, 1, 1, 8, 0);
    start.AddDay(static_cast<int>(next(days)));
    vq_date end = start;
    end.AddDay(1 + static_cast<int>(next(10)));
    const double from = next(3200);
    store.set_property(*a, "StartDate", day(start));
    store.set_property(*a, "EndDate", day(end));
    store.set_property(*a, "StartLoc", Property_value(from));
    store.set_property(*a, "EndLoc", Property_value(from + 20 + next(380)));
    kernel::qItem* row = store.create_item(row_type, "");
    store.set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
    store.set_property(*row, "Activity", Property_value(a->GetId()));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace time_loc_test
