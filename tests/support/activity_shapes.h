// Activities of the "ActivityShape" type (an activity with a "StartDate"),
// whose start the jump to a task reads, added to the sample's road.
#pragma once

#include <string>
#include <utility>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"

namespace sample_test {

// The type, derived from the repository's activity; null when it is there already.
inline kernel::qType* add_activity_shape_type(kernel::qStore& store) {
  kernel::qType* type = store.resources().add_type(901, "ActivityShape", "Activity", 0);
  if (!type) return nullptr;
  kernel::Property_def start;
  start.name = "StartDate";
  start.kind = kernel::Property_kind::date;
  type->add_property(std::move(start));
  return type;
}

// A new activity of the type at the end of the road's activities, in the
// section `location`, starting (Start and StartDate) at `start` (serial
// days) for three days; a `start` of 0 leaves its StartDate empty.
inline kernel::qItem* add_activity_shape(kernel::qStore& store, const std::string& name, double start,
                                         const char* location = "L1") {
  const kernel::qType* type = store.resources().find_type("ActivityShape");
  kernel::qItem* road = store.GetQItem("Road");
  if (!type || !road) return nullptr;
  kernel::qItem* a = store.create_item(*type);
  if (!a) return nullptr;
  store.set_property(*a, "Name", kernel::Property_value(name));
  store.set_property(*a, "Start", kernel::Property_value(kernel::q_date{start + 1.0 / 3}));
  store.set_property(*a, "Finish", kernel::Property_value(kernel::q_date{start + 2 + 17.0 / 24}));
  store.set_property(*a, "Duration", kernel::Property_value(3.0));
  if (start != 0) store.set_property(*a, "StartDate", kernel::Property_value(kernel::q_date{start}));
  if (kernel::qItem* l = store.GetQItem(location)) store.set_property(*a, "Location", kernel::Property_value(l->GetId()));
  const int activities = road->GetType().get_property_index("Activities");
  if (activities < 0) return nullptr;
  const auto at = static_cast<std::int32_t>(road->get_collection("Activities")->GetItemsNo());
  store.collection_insert(*road, static_cast<std::size_t>(activities), at, {a->GetId()});
  return a;
}

// Presentations of the road's activities of the type: a table grouped by
// location, and a Gantt chart.
inline constexpr const char* activity_shape_table = "Shape tasks";
inline constexpr const char* activity_shape_gantt = "Shape tasks Gantt";
inline bool add_activity_shape_presentations(kernel::Presentation_library& library, std::string& error) {
  return library.add_stored(activity_shape_table,
                            "# activities of the shape type by location\n"
                            "columns\n"
                            "column TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                            "column TEXT \"Start\" 2000\nexpr 1 1 \"self.Start\"\nrole start\n"
                            "column TEXT \"Finish\" 2000\nexpr 1 1 \"self.Finish\"\nrole end\n"
                            "settings\nsetting 9 \"<none>\"\n"
                            "collect ActivityShape Activities\ngroup \"self.Location.Name\"\n",
                            error) &&
         library.add_stored(activity_shape_gantt,
                            "# a Gantt chart of them\n"
                            "columns\n"
                            "column TREE \"Name\" 4200\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                            "column TEXT \"Start\" 2400\nexpr 1 1 \"self.Start\"\nrole start\n"
                            "column GRAPHICS \"Gantt\" 16500\nexpr 0 30 \"Start\"\nexpr 0 31 \"260\"\n"
                            "settings\nsetting 0 \"KavraGantt\"\nsetting 9 \"<none>\"\nsetting 101 \"1\"\n"
                            "collect ActivityShape Activities\ngroup \"self.Location.Name\"\n"
                            "sum \"Duration\"\nmin \"Start\"\nmax \"Finish\"\ndates Start Finish\n",
                            error);
}

}  // namespace sample_test
