// What the property panel's page shows for an item: the store name once, then
// the properties as a planner reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/basic_format.h"
#include "platform/kernel/object_model/q_store.h"

namespace {

using kernel::Property_kind;
using kernel::Property_value;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The store is declared first because members are initialised in declaration order and the two
// types are made from its resources. Activity declares a Name property and Marker declares none,
// so the two ways of labelling an item's store name can be compared.
struct Plan_store {
  kernel::qStore store;
  kernel::qType* activity = store.resources().add_type(200, "Activity", "", 0);
  kernel::qType* marker = store.resources().add_type(201, "Marker", "", 0);
  Plan_store() {
    activity->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    activity->add_property({"Start", Property_kind::date, Property_value(kernel::q_date{0}), ""});
    activity->add_property({"Duration", Property_kind::i32, Property_value(std::int32_t{0}), ""});
  }
  // The setter takes an index, so the name is looked up in the item's own type; `property` has to
  // be one added in the constructor.
  void set(kernel::qItem& item, const char* property, Property_value value) {
    store.set_property(item, static_cast<std::size_t>(item.GetType().get_property_index(property)), std::move(value));
  }
};

TEST(Property_page_rows, AnItemsPropertiesReadAsThePlannerWroteThem) {
  Plan_store s;
  kernel::qItem* task = s.store.create_item(*s.activity, "A11");
  ASSERT_NE(task, nullptr);
  s.set(*task, "Name", Property_value(std::string("Site clearing")));
  s.set(*task, "Start", Property_value(kernel::q_date{45358.333333333336}));
  s.set(*task, "Duration", Property_value(std::int32_t{3}));
  const Rows rows = item_property_rows(*task);
  // Activity has its own Name, so the store name goes under "Item" and "Name" is left to the
  // property; the rest follow in the order they were added.
  const Rows expected = {{"Item", "A11"},
                         {"Type", "Activity"},
                         {"Name", "Site clearing"},
                         {"Start", basic_format::date_text(45358.333333333336)},
                         {"Duration", "3"}};
  EXPECT_EQ(rows, expected);
  // The expected row comes from date_text itself, so the comparison above would pass even if that
  // text began with "date "; this line rules the prefix out.
  EXPECT_EQ(rows[3].second.find("date "), std::string::npos) << rows[3].second;
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.first == "Name"; }), 1);

  // a type without a name of its own shows the store's name as its name
  kernel::qItem* flag = s.store.create_item(*s.marker, "Flag1");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(item_property_rows(*flag), (Rows{{"Name", "Flag1"}, {"Type", "Marker"}}));
}

}  // namespace
