// A project of 100,000 activities over two years and 20 km, with a value
// histogram ("days": working days by week) and a resource histogram
// ("crews": activities at work by week) over its activities.
#pragma once

#include <string>
#include <vector>

#include "charts/histogram/histogram_frame.h"
#include "platform/kernel/presentation/presentation_library.h"

namespace histogram_test {

using namespace kernel;

// The beginning both presentations share. It ends inside the second column's part and with a line
// break, so the "expr" lines each presentation appends go to that column and start on a line of
// their own.
constexpr const char* columns_value =
    "columns\ncolumn TREE \"Name\" 4000\nexpr 1 1 \"self.Name\"\ncolumn TEXT \"Histogram\" 2000\n";

struct Bench_project {
  qStore store;
  qItem* project = nullptr;
  Presentation_library library;
  Property_path_evaluator evaluator;
  Bench_project() {
    qType* act = store.resources().add_type(200, "Activity", "", 0);
    act->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    act->add_property({"Start", Property_kind::date, Property_value(q_date{}), ""});
    act->add_property({"Finish", Property_kind::date, Property_value(q_date{}), ""});
    act->add_property({"Duration", Property_kind::number, Property_value(0.0), ""});
    act->add_property({"LocationFrom", Property_kind::number, Property_value(0.0), ""});
    act->add_property({"LocationTo", Property_kind::number, Property_value(0.0), ""});
    qType* proj = store.resources().add_type(220, "Project", "", 0);
    proj->add_property({"Activities", Property_kind::collection, Property_value(q_elements{}), "Activity"});
    project = store.create_item(*proj, "P");
    std::vector<Item_id> ids;
    for (int i = 0; i < 100000; ++i) {
      qItem* a = store.create_item(*act);
      // Starts step by 7 within 730 days and durations run from 1 to 20, so every start day is
      // used. For i = 105, 735 % 730 = 5 gives start 45297, and 105 % 20 + 1 gives 6 days.
      const double start = 45292 + (i * 7) % 730, days = i % 20 + 1;
      store.set_property(*a, "Name", Property_value("Activity " + std::to_string(i)));
      store.set_property(*a, "Start", Property_value(q_date{start}));
      store.set_property(*a, "Finish", Property_value(q_date{start + days}));
      store.set_property(*a, "Duration", Property_value(days));
      // Since 37 and 20000 share no factor, each whole start from 0 to 19999 comes up five times.
      // For i = 541, 20017 % 20000 gives the stretch 17 to 517; the last stretches end past 20000,
      // at 20499 at most.
      store.set_property(*a, "LocationFrom", Property_value(static_cast<double>((i * 37) % 20000)));
      store.set_property(*a, "LocationTo", Property_value(static_cast<double>((i * 37) % 20000 + 500)));
      ids.push_back(a->GetId());
    }
    store.collection_insert(*project, 0, 0, ids);
    std::string error;
    library.add_stored("days",
                       std::string(columns_value) +
                           "expr 0 14 \"=sum Duration\"\nexpr 0 43 \"Days\"\nexpr 0 34 \"1\"\n"
                           "settings\nsetting 43 \"1\"\nsetting 20 \"0.0\"\ncollect Activity Activities\n"
                           "periods time 7\n",
                       error);
    // Every activity weighs 1. With 10.5 days on average, about 100,000 * 10.5 / 730 = 1438 of
    // them are under way on a day, so the thresholds from 1200 to 2000 lie around the loads to
    // expect.
    library.add_stored(
        "crews",
        std::string(columns_value) +
            "expr 0 14 \"=load 1\"\nexpr 0 43 \"Crews\"\n"
            "expr 0 45 \"0 0xFFFFFF; 1200 0x00FF00; 1400 0x00FFFF; 1600 0x0080FF; 1800 0x0000FF; 2000 0x800080\"\n"
            "settings\nsetting 43 \"4\"\ncollect Activity Activities\nperiods time 7\n",
        error);
  }
  // Each call makes a separate contract over the one shared project. The name is stored as given,
  // without a check that the library holds it.
  Contract_ptr contract(const char* name) {
    Contract_ptr c(new Presentation_contract);
    c->presentation_name = name;
    c->root = qItem_ptr(project);
    return c;
  }
};

}  // namespace histogram_test
