// A chart's elements: filled from its rows, changed row by row as the store
// changes (the result the same as a reload of the changed rows), kept dense
// when elements go, and the sample project's time-location chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chart_types.h"
#include "charts/xy/xy_chart_elements.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/zoZE010/vq_date.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

// Time origin of the fixture: the axis starts here, range() has its left edge here, and the first
// two tests place their activities at or after it.
const vq_date monday(2024, 3, 4);

// Wrapped as a q_date so that the property holds a date; a bare double, as used for StartLoc and
// EndLoc, would be a plain number.
Property_value day(double serial) { return Property_value(kernel::q_date{serial}); }

// What a reload and a change list must agree on, per element.
using Placed = std::tuple<kernel::Item_id, Vu_rect, std::int8_t, std::uint8_t, std::int32_t>;
// Sorted by item id because the order of elements() depends on the chart's history: a drop can
// move the last element into the freed slot, so two equal charts may list their elements
// differently.
std::vector<Placed> placed(const Xy_chart_elements& chart) {
  std::vector<Placed> v;
  for (const Quad_element_info* e : chart.elements())
    v.emplace_back(e->info.item->GetId(), e->rect, e->level, e->flags, e->info.kind);
  std::sort(v.begin(), v.end(), [](const Placed& a, const Placed& b) { return std::get<0>(a) < std::get<0>(b); });
  return v;
}

// The items whose elements a search over a rectangle finds.
std::vector<qItem*> found(Xy_chart_elements& chart, const Vu_rect& r) {
  std::vector<Quad_element_info*> hits;
  chart.index().collect_in_rect(r, hits);
  std::vector<qItem*> items;
  for (Quad_element_info* e : hits) items.push_back(e->info.item);
  return items;
}

// Activity shapes of a store of the chart types on a time-location chart: 2
// minutes and 0.25 locations per HIMETRIC.
class Chart_elements : public ::testing::Test {
protected:
  // The types must be compiled before activity() looks them up and dereferences the result; a
  // failed assertion here keeps the test body from running. The axis arguments are the inverse of
  // the scales above: 0.5 HIMETRIC per minute is 2 minutes per HIMETRIC, and 4.0 per location is
  // 0.25 locations.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(kernel::store::compile_source(store, 0, chart_test::source(), "charts.kvs", error)) << error;
    manager.set_time_axis(monday, 0.5, true);
    manager.set_location_axis(0.0, 4.0);
    converter.set_shape_manager(&manager);
  }

  // Makes the row in the store only; a chart learns of it through reload() or add_row(). The ends
  // are stored as given, so `to` may lie below `from`.
  qItem* activity(double start, double end, double from, double to, std::int32_t milestone = 0) {
    qItem* item = store.create_item(*store.GetEntityType("ActivityShape"));
    store.set_property(*item, "ShapeKind", Property_value(std::int32_t{10}));
    store.set_property(*item, "StartDate", day(start));
    store.set_property(*item, "EndDate", day(end));
    store.set_property(*item, "StartLoc", Property_value(from));
    store.set_property(*item, "EndLoc", Property_value(to));
    store.set_property(*item, "_isMilestone", Property_value(milestone));
    return item;
  }
  // Deleted items are skipped, so a reload from this list covers the same live rows that the
  // row-by-row chart should hold.
  std::vector<qItem*> rows() const {
    std::vector<qItem*> v;
    for (qItem* item : store.items_of_layer(0))
      if (!item->is_deleted() && item->GetType().GetName() == "ActivityShape") v.push_back(item);
    return v;
  }
  // Wide enough for every random row: 600000 minutes are about 416 days, while the latest end is
  // 300 + 30 days, and locations from -500 to 4000 fit between -1000 and 5000.
  Vu_rect range() const { return {quad_date_x(monday.GetData()), -1000, quad_date_x(monday.GetData()) + 600000, 5000}; }

  // The converter is given the manager's address, so it is declared after it and destroyed before
  // it.
  kernel::qStore store;
  CTimeLocShapeManager manager;
  Time_loc_quad_unit_converter converter;
};

TEST_F(Chart_elements, ChangesRowByRowMatchAReload) {
  const double start = vq_date_to_serial(monday);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> days(0, 300), metres(-500, 4000);
  for (int i = 0; i < 300; ++i) {
    const double a = start + days(random);
    // Up to 30 days long, with the two locations drawn independently and so in either order. Every
    // 17th row is a milestone: i = 0, 17, ... 289, 18 of the 300.
    activity(a, a + days(random) / 10, metres(random), metres(random), i % 17 == 0);
  }
  Xy_chart_elements chart(converter);
  std::string error;
  ASSERT_TRUE(chart.reload(rows(), range(), error)) << error;
  ASSERT_EQ(chart.element_count(), 300u);
  ASSERT_EQ(chart.check(), "");

  // the change list: moved, stretched, added, deleted and made milestones
  std::uniform_int_distribution<int> what(0, 4);
  for (int step = 0; step < 400; ++step) {
    std::vector<qItem*> now = rows();
    // Picked from a fresh list, so a row deleted in an earlier step is not chosen again. The list
    // must not be empty, or size() - 1 would wrap around.
    qItem* item = now[std::uniform_int_distribution<std::size_t>(0, now.size() - 1)(random)];
    switch (what(random)) {
      case 0:
        // Only the start moves, so it may pass the end; the chart must then place the row just as
        // a reload does. The store is changed first, because replace_row() is handed nothing but
        // the item.
        store.set_property(*item, "StartDate", day(start + days(random)));
        chart.replace_row(*item);
        break;
      case 1:
        store.set_property(*item, "EndLoc", Property_value(metres(random)));
        chart.replace_row(*item);
        break;
      case 2: {
        const double a = start + days(random);
        chart.add_row(*activity(a, a + 3, metres(random), metres(random)));
        break;
      }
      case 3:
        // The element goes while its item is still live; the other way round the chart would hold
        // an element of a deleted item.
        ASSERT_TRUE(chart.drop_row(*item));
        store.delete_item(*item);
        break;
      default:
        store.set_property(*item, "_isMilestone", Property_value(std::int32_t{1}));
        chart.replace_row(*item);
        break;
    }
    // Checked after every change, so a broken link is reported at the step that caused it and not
    // at the end.
    ASSERT_EQ(chart.check(), "") << "step " << step;
  }
  Xy_chart_elements reloaded(converter);
  ASSERT_TRUE(reloaded.reload(rows(), range(), error)) << error;
  EXPECT_EQ(placed(chart), placed(reloaded));
  // the index finds the same rows over any window
  const std::int32_t x0 = quad_date_x(monday.GetData());
  for (const Vu_rect& window : {Vu_rect{x0, 0, x0 + 20000, 600}, Vu_rect{x0 + 100000, 1000, x0 + 300000, 3000}}) {
    auto a = found(chart, window);
    auto b = found(reloaded, window);
    // Sorting by address is enough here: both charts point to the same items of one store.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Two empty results would also be equal, so each window has to find something.
    EXPECT_FALSE(a.empty());
  }
}

TEST_F(Chart_elements, DroppedElementsLeaveThePoolDense) {
  const double start = vq_date_to_serial(monday);
  // The three rows lie apart in time, so a search over the rectangle of one finds no other.
  qItem* first = activity(start, start + 2, 0, 600);
  qItem* middle = activity(start + 3, start + 5, 600, 1200);
  qItem* last = activity(start + 6, start + 9, 1200, 1800);
  Xy_chart_elements chart(converter);
  std::string error;
  ASSERT_TRUE(chart.reload(rows(), range(), error)) << error;
  Quad_element_info* first_slot = chart.find_element(*first);
  // Copied, not referenced: the element is dropped, added again and moved before the rectangle is
  // used.
  const Vu_rect last_rect = chart.find_element(*last)->rect;

  // dropping the last element moves nothing
  ASSERT_TRUE(chart.drop_row(*last));
  EXPECT_EQ(chart.find_element(*first), first_slot);
  EXPECT_EQ(chart.check(), "");
  // Puts the row back at the end of the pool, behind first and middle, so that the next drop has
  // an element to move.
  ASSERT_NE(chart.add_row(*last), nullptr);
  EXPECT_EQ(chart.add_row(*last), nullptr) << "a row has one element";

  // dropping the first moves the last into its slot, links and all
  ASSERT_TRUE(chart.drop_row(*first));
  EXPECT_EQ(chart.element_count(), 2u);
  EXPECT_EQ(chart.find_element(*last), first_slot);
  EXPECT_EQ(chart.find_element(*first), nullptr);
  EXPECT_EQ(chart.check(), "");
  // The index must follow the moved element: exactly one hit shows that no entry was lost or left
  // behind for the old slot.
  EXPECT_EQ(found(chart, last_rect), (std::vector<qItem*>{last}));
  EXPECT_FALSE(chart.drop_row(*first));
  EXPECT_NE(chart.find_element(*middle), nullptr);
}

TEST_F(Chart_elements, ChartsThatCannotBeFilled) {
  const double start = vq_date_to_serial(monday);
  activity(start, start + 2, 0, 600);
  std::string error;
  {
    // a zero scale: an error for the user, an empty chart
    CTimeLocShapeManager flat;
    // The scale is the inverse of this argument, so infinity gives 0 minutes per HIMETRIC.
    flat.set_time_axis(monday, std::numeric_limits<double>::infinity(), true);
    Time_loc_quad_unit_converter c;
    c.set_shape_manager(&flat);
    Xy_chart_elements chart(c);
    EXPECT_FALSE(chart.reload(rows(), range(), error));
    EXPECT_NE(error.find("time scale"), std::string::npos) << error;
    EXPECT_EQ(chart.element_count(), 0u);
  }
  {
    // a repository without the chart's types: refused, not read through null types
    kernel::qStore other;
    ASSERT_TRUE(kernel::store::compile_source(other, 0, "store repository \"t.vsr\"\ntype Thing 5\n  property X i32\nend\n",
                                              "t.kvs", error))
        << error;
    qItem* thing = other.create_item(*other.GetEntityType("Thing"));
    // Uses the fixture's converter with its valid axes, so the refusal comes from the missing
    // types and not from the scale.
    Xy_chart_elements chart(converter);
    EXPECT_FALSE(chart.reload({thing}, range(), error));
    EXPECT_NE(error.find("\"Shape_gr\""), std::string::npos) << error;
    EXPECT_EQ(chart.element_count(), 0u);
  }
}

// The sample's road: one activity line per activity, found where it was built.
TEST(SampleChart, EveryActivityOfTheRoadIsALine) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  std::vector<qItem*> rows;
  for (qItem* item : store->items_of_layer(0))
    if (item->GetType().GetName() == "Shape_gr" &&
            item->get_property_item("TimeLocationProject") == store->GetQItem("RoadChart"))
          rows.push_back(item);
  std::size_t activities = 0;
  for (qItem* item : store->items_of_layer(0)) activities += item->GetType().GetName() == "Activity";
  // Guards the later counts: the chart has as many rows as the store has activities.
  ASSERT_EQ(rows.size(), activities);

  CTimeLocShapeManager manager;
  manager.set_time_axis(vq_date(2024, 3, 1), 0.1, true);
  manager.set_location_axis(0.0, 10.0);
  Time_loc_quad_unit_converter converter;
  converter.set_shape_manager(&manager);
  Xy_chart_elements chart(converter);
  const std::int32_t x0 = quad_date_x(vq_date(2024, 3, 1).GetData());
  // The range covers 90 days of 1440 minutes from 1 March, and 3600 m of road.
  ASSERT_TRUE(chart.reload(rows, {x0, 0, x0 + 90 * 1440, 3600}, error)) << error;
  EXPECT_EQ(chart.element_count(), rows.size());
  EXPECT_EQ(chart.check(), "");
  for (const Quad_element_info* e : chart.elements()) EXPECT_FALSE(e->rect.is_empty() && e->rect.left == 0);

  // the first week of section 1 (0 to 600 m) holds its site clearing
  qItem* clearing = store->GetQItem("S_A11");
  // A null item would make the last search pass without proving anything.
  ASSERT_NE(clearing, nullptr);
  // One day wide, 4 to 5 March, and 100 m high, well inside the section.
  const auto first_week = found(chart, {quad_date_x(vq_date(2024, 3, 4).GetData()), 100,
                                        quad_date_x(vq_date(2024, 3, 5).GetData()), 200});
  EXPECT_NE(std::find(first_week.begin(), first_week.end(), clearing), first_week.end());
  // section 6 (3000 m on) holds none of it
  const auto far = found(chart, {quad_date_x(vq_date(2024, 3, 4).GetData()), 3100,
                                 quad_date_x(vq_date(2024, 3, 5).GetData()), 3200});
  EXPECT_EQ(std::find(far.begin(), far.end(), clearing), far.end());
}

}  // namespace
