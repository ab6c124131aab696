// The project the store benchmarks measure: n activities, each linked to the
// next by one of n - 1 links, as plain rows (what SQLite inserts from and reads
// into) and as store items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"

namespace kernel_bench {

using namespace kernel;

// The rows as plain C++ objects: what SQLite inserts from and reads into.
struct Activity_row {
  // Activity ids start at 1 and follow the vector order, so the activity with id k sits at index k
  // - 1. fill depends on this when it resolves a link's ends.
  std::int64_t id = 0;
  std::string name;
  double start = 0, finish = 0, duration = 0, location_from = 0, location_to = 0;
};
struct Link_row {
  std::int64_t id = 0, predecessor = 0, successor = 0;
  std::int32_t link_type = 0;
  double lag = 0;
};
struct Plan {
  std::vector<Activity_row> activities;
  std::vector<Link_row> links;
};

// Builds a single chain: n = 3 gives activities 1, 2, 3 and the links 1 -> 2 and 2 -> 3, while n =
// 0 gives an empty plan. n must not be negative, because the cast would make it a huge size and
// reserve would throw.
inline Plan make_plan(std::int64_t n) {
  Plan p;
  p.activities.reserve(static_cast<std::size_t>(n));
  p.links.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(i);
    // For i = 2 this is id 3, "Activity 2", start 45002, finish 45004, duration 2, location 20 to
    // 30.
    p.activities.push_back(
        {i + 1, "Activity " + std::to_string(i), 45000.0 + d, 45002.0 + d, 2.0, d * 10, d * 10 + 10});
    if (i > 0) p.links.push_back({i, i, i + 1, 0, 0.0});
  }
  return p;
}

// The order of the add_property calls matters: fill sets values by position, so Name is 0 and
// LocationTo is 5. Reorder or insert a property here and the indexes in fill must change too.
inline void define_types(qStore& s) {
  auto& r = s.resources();
  qType* a = r.add_type(200, "Activity", "", 0);
  a->add_property({"Name", Property_kind::string, {}, "", 0});
  a->add_property({"Start", Property_kind::date, {}, "", 0});
  a->add_property({"Finish", Property_kind::date, {}, "", 0});
  a->add_property({"Duration", Property_kind::number, {}, "", 0});
  a->add_property({"LocationFrom", Property_kind::number, {}, "", 0});
  a->add_property({"LocationTo", Property_kind::number, {}, "", 0});
  qType* l = r.add_type(210, "Link", "", 0);
  l->add_property({"Predecessor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"Successor", Property_kind::item_ref, {}, "Activity", 0});
  l->add_property({"LinkType", Property_kind::i32, {}, "", 0});
  l->add_property({"Lag", Property_kind::number, {}, "", 0});
}

// The plan as store items; answers the activities in order.
inline std::vector<qItem*> fill(qStore& s, const Plan& plan) {
  // define_types must have run on this store first, since the results of find_type are
  // dereferenced unchecked.
  const qType& a = *s.resources().find_type("Activity");
  const qType& l = *s.resources().find_type("Link");
  std::vector<qItem*> activities;
  activities.reserve(plan.activities.size());
  for (const Activity_row& row : plan.activities) {
    qItem* it = s.create_item(a);
    s.set_property(*it, 0, Property_value(row.name));
    s.set_property(*it, 1, Property_value(q_date{row.start}));
    s.set_property(*it, 2, Property_value(q_date{row.finish}));
    s.set_property(*it, 3, Property_value(row.duration));
    s.set_property(*it, 4, Property_value(row.location_from));
    s.set_property(*it, 5, Property_value(row.location_to));
    activities.push_back(it);
  }
  // Links come after all the activities because they store the ids the store gave those items, not
  // the ids of the rows.
  for (const Link_row& row : plan.links) {
    qItem* link = s.create_item(l);
    s.set_property(*link, 0, Property_value(activities[static_cast<std::size_t>(row.predecessor - 1)]->GetId()));
    s.set_property(*link, 1, Property_value(activities[static_cast<std::size_t>(row.successor - 1)]->GetId()));
    s.set_property(*link, 2, Property_value(row.link_type));
    s.set_property(*link, 3, Property_value(row.lag));
  }
  return activities;
}

}  // namespace kernel_bench
