// The sample road's chart following the store's change stream: a change of
// an activity's dates or locations re-places its line, rows that join or
// leave the chart are added and dropped, and the chart after the changes is
// the chart a full reload gives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "charts/xy/shape_gr_symbols.h"
#include "charts/xy/time_loc_chart.h"
#include "charts/xy/time_loc_follower.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "support/recording_canvas.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

using Placed = std::map<std::string, std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>>;

// March and April 2024 across, the road's 3600 m down.
struct Road_chart {
  explicit Road_chart(kernel::qStore& s) : store(s) {
    register_time_loc_chart(graphics);
    manager.set_time_axis(vq_date(2024, 3, 1), 6400.0 / (62 * 1440), true);
    manager.set_location_axis(0.0, 1.0, 100);
    chart = store.GetQItem("RoadChart");
    follower = std::make_unique<Time_loc_change_follower>(chart->GetId());
    std::string error;
    if (const auto symbols = Shape_gr_symbols::build(store, error))
      follower->set_associations(chart_association_containers(*symbols, chart->GetId()));
    EXPECT_EQ(error, "");
    manager.set_rows([this] {
      std::vector<qItem*> rows;
      for (qItem* item : store.items_of_layer(0))
        if (follower->is_chart_row(*item)) rows.push_back(item);
      return rows;
    });
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 640, 400});
    area.SetLogDrawingRect({0, 0, 6400, 4000});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
  }
  bool fill() {
    if (!area.SetCollectionTool(time_loc_collection_tool_id)) return false;
    follower->reset(manager.rows());
    return tool().last_error().empty();
  }
  // The chart's rows read through its presentation, its data set following the store through the server.
  void read_through(kernel::Presentation_library& library, kernel::Store_server& server) {
    manager.set_rows({});
    manager.set_row_filter([this](const qItem& row) { return follower->is_chart_row(row); });
    manager.set_presentation_name(chart->get_property_str("Presentation"));
    manager.set_chart_services({&library, &store, nullptr});
    manager.set_document(nullptr, &server);
    follower->set_row_set([this](const qItem& row) {
      const kernel::iData_set* set = tool().followed_set();
      return !set || set->contains(row);
    });
  }
  Time_loc_collection_tool& tool() { return *static_cast<Time_loc_collection_tool*>(area.get_collection_tool()); }
  // Every element's item and quad rectangle.
  Placed placed() {
    Placed out;
    for (const Quad_element_info* e : tool().elements().elements())
      out[e->info.item ? e->info.item->GetName() : "?"] = {e->rect.left, e->rect.top, e->rect.right, e->rect.bottom};
    return out;
  }
  Vu_rect rect_of(const char* row) {
    const Quad_element_info* e = tool().elements().find_element(*store.GetQItem(row));
    return e ? e->rect : Vu_rect{};
  }

  kernel::qStore& store;
  qItem* chart = nullptr;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  CDrawArea area{&graphics};
  Recording_canvas canvas;
  std::unique_ptr<Time_loc_change_follower> follower;
};

struct Followed_chart : ::testing::Test {
  Followed_chart() {
    std::string error;
    store = kernel_test::load_sample_project(error);
    EXPECT_TRUE(store) << error;
    if (!store) return;
    server.attach(store.get());
    road = std::make_unique<Road_chart>(*store);
    server.add_change_listener(road->follower.get());
    road->follower->set_wake([this] { ++wakes; });
  }
  ~Followed_chart() override {
    if (road) server.remove_change_listener(road->follower.get());
    server.attach(nullptr);
  }
  static Property_value day(int y, int m, int d) {
    return Property_value(kernel::q_date{vq_date_to_serial(vq_date(y, m, d, 8, 0))});
  }
  // The chart another window would show now: filled from the store afresh.
  Placed reloaded() {
    Road_chart fresh(*store);
    EXPECT_TRUE(fresh.fill());
    return fresh.placed();
  }
  qItem* new_row(const char* name, qItem* chart) {
    qItem* a = store->create_item(*store->GetEntityType("tl_Activity"), std::string("T_") + name);
    store->set_property(*a, "StartDate", day(2024, 4, 2));
    store->set_property(*a, "EndDate", day(2024, 4, 9));
    store->set_property(*a, "StartLoc", Property_value(1000.0));
    store->set_property(*a, "EndLoc", Property_value(1800.0));
    qItem* row = store->create_item(*store->GetEntityType("Shape_gr"), name);
    store->set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
    store->set_property(*row, "Activity", Property_value(a->GetId()));
    if (chart) store->set_property(*row, "TimeLocationProject", Property_value(chart->GetId()));
    return row;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  std::unique_ptr<Road_chart> road;
  int wakes = 0;
};

TEST_F(Followed_chart, AnActivitysNewLocationMovesItsLineWithoutAReload) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill()) << road->tool().last_error();
  const std::size_t count = road->tool().elements().element_count();
  const Vu_rect before = road->rect_of("S_A11");
  ASSERT_TRUE(store->set_property(*store->GetQItem("T_A11"), "EndLoc", Property_value(1500.0)));
  EXPECT_EQ(wakes, 1) << "the chart's window is told once";
  EXPECT_EQ(road->rect_of("S_A11"), before) << "nothing moves before the chart's thread applies it";
  EXPECT_EQ(road->follower->apply(road->tool(), *store), 1u);
  const Vu_rect after = road->rect_of("S_A11");
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom - after.top, 1500) << "from 0 m to 1500 m";
  EXPECT_EQ(road->tool().elements().element_count(), count);
  EXPECT_EQ(road->tool().elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
  // the line is drawn to its new end
  road->area.Draw();
  bool drawn = false;
  const Vu_point end = road->area.AreaLP2Medium(road->manager.logical_point(vq_date(2024, 3, 6, 17, 0), 1500));
  for (const Recorded_draw& c : road->canvas.calls)
    if (c.kind == Recorded_draw::Kind::line && c.points.size() == 2 && c.points[1] == end) drawn = true;
  EXPECT_TRUE(drawn);
}

// The chart's five association containers, each reaching its items through
// a reference field with the fields that place a shape; what cannot be a
// container is refused and leaves the others as they are.
TEST_F(Followed_chart, TheAssociationContainersWatchTheFieldsThatPlaceAShape) {
  ASSERT_TRUE(store);
  std::string error;
  const auto symbols = Shape_gr_symbols::build(*store, error);
  ASSERT_TRUE(symbols) << error;
  kernel::Association_containers containers = chart_association_containers(*symbols, road->chart->GetId());
  const struct {
    std::uint16_t id;
    const char* type;
    const char* through;
    const char* target;
    std::size_t fields;
  } expected[] = {{0xFFFF, "Shape_gr", "Activity", "tl_Activity", 6},
                  {0xFFFE, "Figure_gr", "FigurePos", "FigurePos_gr", 11},
                  {0xFFFB, "Figure_gr", "ActivityLink", "ActivityLink_gr", 5},
                  {0xFFFD, "Shape_gr", "Ruller", "Ruler_gr", 6},
                  {0xFFFC, "Shape_gr", "MultiChart", "MultiChart_gr", 7}};
  ASSERT_EQ(containers.containers().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const kernel::Association_container& c = containers.containers()[i];
    SCOPED_TRACE(expected[i].through);
    EXPECT_EQ(c.id, expected[i].id);
    EXPECT_EQ(c.type->GetName(), expected[i].type);
    EXPECT_EQ(c.type->property(static_cast<std::size_t>(c.through)).name, expected[i].through);
    ASSERT_NE(c.target, nullptr);
    EXPECT_EQ(c.target->GetName(), expected[i].target);
    EXPECT_EQ(c.fields.size(), expected[i].fields);
    EXPECT_EQ(c.root, road->chart->GetId());
  }
  kernel::Extra_fields_info fields;
  fields.add_field("Name");
  const kernel::qType* shape = symbols->shape_gr_type;
  EXPECT_FALSE(containers.register_association_container(shape, symbols->activity, {}, 0xFFFF, fields, 1))
      << "an id taken";
  EXPECT_FALSE(containers.register_association_container(shape, symbols->shape_kind, {}, 65532, fields, 1))
      << "a field that is no reference";
  EXPECT_FALSE(containers.register_association_container(shape, symbols->activity, {}, 100, fields, 1))
      << "an id below the association containers'";
  EXPECT_FALSE(containers.register_association_container(nullptr, 0, {}, 65532, fields, 1));
  EXPECT_FALSE(containers.register_association_container(shape, symbols->activity, {}, 65532, {}, 1)) << "no fields";
  EXPECT_EQ(containers.containers().size(), std::size(expected));
}

// Of an item the containers reach, a change of a watched field (every field
// the extent reads) places its rows anew and a change of another field
// leaves them; after each the chart is the chart a reload gives.
TEST_F(Followed_chart, OnlyAWatchedFieldsChangeOfAnAssociatedItemPlacesItsRowAnew) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  const struct Case {
    const char* item;
    const char* property;
    Property_value value;
    std::size_t rows;
  } cases[] = {
      {"T_A11", "EndLoc", Property_value(1500.0), 1},
      {"T_A11", "StartDate", day(2024, 3, 2), 1},
      {"T_A11", "HistoryMasterShape", Property_value(store->GetQItem("S_A12")->GetId()), 0},
      // read by the line's extent: a milestone is placed as a mark
      {"T_A11", "_isMilestone", Property_value(std::int32_t{1}), 1},
      {"T_A11", "_isMilestone", Property_value(std::int32_t{0}), 1},
      {"T_A11", "MilestoneSymbol", Property_value(std::int32_t{3}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + "." + c.property);
    ASSERT_TRUE(store->set_property(*store->GetQItem(c.item), c.property, c.value));
    EXPECT_EQ(road->follower->apply(road->tool(), *store), c.rows);
    EXPECT_EQ(road->placed(), reloaded());
  }
}

TEST_F(Followed_chart, ARunOfChangesWakesOnceAtItsCloseAndListsEachRowOnce) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  server.open_change_run();
  qItem* a11 = store->GetQItem("T_A11");
  store->set_property(*a11, "StartLoc", Property_value(100.0));
  store->set_property(*a11, "EndLoc", Property_value(700.0));
  store->set_property(*store->GetQItem("T_A12"), "StartDate", day(2024, 3, 8));
  EXPECT_EQ(wakes, 0) << "not while the run is open";
  server.close_change_run();
  EXPECT_EQ(wakes, 1);
  const auto changes = road->follower->take();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], (Time_loc_change_follower::Change{row_change::replace, store->GetQItem("S_A11")->GetId()}));
  EXPECT_EQ(changes[1], (Time_loc_change_follower::Change{row_change::replace, store->GetQItem("S_A12")->GetId()}));
  // taken: the next change wakes again
  store->set_property(*a11, "EndLoc", Property_value(800.0));
  EXPECT_EQ(wakes, 2);
}

TEST_F(Followed_chart, RowsThatJoinOrLeaveTheChartAreAddedAndDropped) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  const std::size_t count = road->tool().elements().element_count();
  // a new row made and given its activity and chart in one run: one element, not two
  server.open_change_run();
  new_row("S_New", road->chart);
  store->set_property(*store->GetQItem("T_S_New"), "EndLoc", Property_value(2000.0));
  server.close_change_run();
  road->follower->apply(road->tool(), *store);
  EXPECT_EQ(road->tool().elements().element_count(), count + 1);
  EXPECT_EQ(road->rect_of("S_New").bottom - road->rect_of("S_New").top, 1000) << "1000 m to 2000 m";
  // a row deleted, another moved to no chart, one of no chart given to another
  ASSERT_TRUE(store->delete_item(*store->GetQItem("S_A12")));
  store->set_property(*store->GetQItem("S_A13"), "TimeLocationProject", Property_value(kernel::Item_id{}));
  qItem* other_chart = store->create_item(*store->GetEntityType("tl_Project"), "OtherChart");
  new_row("S_Elsewhere", other_chart);
  road->follower->apply(road->tool(), *store);
  EXPECT_EQ(road->tool().elements().element_count(), count - 1);
  EXPECT_EQ(road->tool().elements().find_element(*store->GetQItem("S_A13")), nullptr);
  EXPECT_EQ(road->tool().elements().find_element(*store->GetQItem("S_Elsewhere")), nullptr);
  EXPECT_EQ(road->tool().elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
}

TEST_F(Followed_chart, AChangeOfTheChartsOwnAxesAsksForANewLayout) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  EXPECT_FALSE(road->follower->take_chart_changed());
  store->set_property(*road->chart, "LocationTo", Property_value(4000.0));
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(road->follower->take_chart_changed());
  EXPECT_FALSE(road->follower->take_chart_changed()) << "asked once";
  EXPECT_EQ(road->follower->apply(road->tool(), *store), 0u) << "no row changed";
  EXPECT_EQ(road->placed(), reloaded());
}

// What the chart's band is drawn on (its multi-chart, that one's shape row,
// its line): a change to one, a row put on or taken off one, or one's
// deletion asks for a new layout; other changes of such items do not.
TEST_F(Followed_chart, ChangesToWhatTheBandsAreDrawnOnAskForANewLayout) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  qItem* multi = store->GetQItem("RoadChartParts");
  qItem* multi_row = store->GetQItem("S_RoadChartParts");
  qItem* line = store->GetQItem("RoadChartCrewLine");
  qItem* line_row = store->GetQItem("S_RoadChartCrewLine");
  ASSERT_TRUE(multi && multi_row && line && line_row);
  // before the chart has bands, nothing of theirs is followed
  store->set_property(*line_row, "MultiChartLine", Property_value(kernel::Item_id{}));
  EXPECT_FALSE(road->follower->take_chart_changed());
  store->set_property(*line_row, "MultiChartLine", Property_value(line->GetId()));
  EXPECT_FALSE(road->follower->take_chart_changed());
  road->follower->set_band_parts({multi->GetId(), multi_row->GetId(), line->GetId()});

  qItem* other = nullptr;
  const struct {
    const char* what;
    std::function<void()> change;
    bool laid_out;
  } cases[] = {
      {"a line's shape row taken off it", [&] { store->set_property(*line_row, "MultiChartLine", Property_value(kernel::Item_id{})); }, true},
      {"put on it again", [&] { store->set_property(*line_row, "MultiChartLine", Property_value(line->GetId())); }, true},
      {"the shape row's kind", [&] { store->set_property(*line_row, "ShapeKind", Property_value(std::int32_t{12})); }, false},
      {"the line moved to no multi-chart", [&] { store->set_property(*line, "MultiChart", Property_value(kernel::Item_id{})); }, true},
      {"the multi-chart's dates", [&] { store->set_property(*multi, "StartDate", day(2024, 3, 4)); }, true},
      {"the multi-chart's shape row", [&] { store->set_property(*multi_row, "ShapeKind", Property_value(std::int32_t{29})); }, true},
      {"a new row on the line", [&] {
         other = store->create_item(*store->GetEntityType("Shape_gr"), "S_SecondCrewLine");
         store->set_property(*other, "MultiChartLine", Property_value(line->GetId()));
       }, true},
      {"that row deleted", [&] { store->delete_item(*other); }, true},
      {"a row of no band", [&] { store->set_property(*store->GetQItem("S_A11"), "ShapeKind", Property_value(std::int32_t{10})); }, false},
      {"the line deleted", [&] { store->delete_item(*line); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(road->follower->take_chart_changed(), c.laid_out);
  }
}

TEST_F(Followed_chart, ADeletedActivityTakesItsLineAway) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  const std::size_t count = road->tool().elements().element_count();
  ASSERT_TRUE(store->delete_item(*store->GetQItem("T_A14")));
  road->follower->apply(road->tool(), *store);
  EXPECT_EQ(road->tool().elements().element_count(), count - 1);
  EXPECT_EQ(road->tool().elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
}

TEST_F(Followed_chart, RowsDeletedTogetherAreFoundByTheirIdsAfterTheirItemsWent) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  const std::size_t count = road->tool().elements().element_count();
  server.open_change_run();
  for (const char* row : {"S_A11", "S_A12", "S_A13"}) ASSERT_TRUE(store->delete_item(*store->GetQItem(row)));
  server.close_change_run();
  EXPECT_EQ(road->follower->apply(road->tool(), *store), 3u);
  EXPECT_EQ(road->tool().elements().element_count(), count - 3);
  EXPECT_EQ(road->tool().elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
}

TEST_F(Followed_chart, ARowThatArrivesAgainInOneScanKeepsItsElementWhenItLeavesOnce) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(road->fill());
  Time_loc_collection_tool& tool = road->tool();
  qItem* row = store->GetQItem("S_A11");
  tool.begin_change_scan();
  tool.row_arrived(*row);  // shown already: remembered, not made twice
  EXPECT_EQ(tool.item_set().size(), 1);
  EXPECT_FALSE(tool.row_left(row->GetId(), row)) << "the second occurrence went";
  EXPECT_NE(tool.elements().find_element(*row), nullptr);
  EXPECT_TRUE(tool.row_left(row->GetId(), row));
  EXPECT_EQ(tool.elements().find_element(*row), nullptr);
  // the memory lasts one scan only
  tool.row_arrived(*store->GetQItem("S_A12"));
  tool.begin_change_scan();
  EXPECT_TRUE(tool.item_set().empty());
  EXPECT_TRUE(tool.row_left(store->GetQItem("S_A12")->GetId(), store->GetQItem("S_A12")));
  EXPECT_EQ(tool.elements().check(), "");
}

// The sample's site plan (length by length) following a figure's new
// position: the figure's row is placed anew, as a fresh fill places it, and
// a figure of another chart changes nothing here. A figure pointed at
// another position item is drawn from that one and follows it.
TEST(Followed_figures, AFiguresNewPositionReplacesItsRowWithoutAReload) {
  std::string error;
  std::unique_ptr<kernel::qStore> store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  kernel::Store_server server;
  server.attach(store.get());
  qItem* plan = store->GetQItem("SitePlan");
  ASSERT_NE(plan, nullptr);
  struct Plan {
    CGraphicsManager graphics;
    CTimeLocChartManager manager;
    CDrawArea area{&graphics};
    Time_loc_change_follower follower;
    Plan(kernel::qStore& store, qItem& chart) : follower(chart.GetId()) {
      register_time_loc_chart(graphics);
      std::string error;
      if (const auto symbols = Shape_gr_symbols::build(store, error))
        follower.set_associations(chart_association_containers(*symbols, chart.GetId()));
      manager.set_rows([this, &store] {
        std::vector<qItem*> rows;
        for (qItem* item : store.items_of_layer(0))
          if (follower.is_chart_row(*item)) rows.push_back(item);
        return rows;
      });
      area.SetPhysicalRect({0, 0, 640, 400});
      area.SetShapeManager(&manager);
      fit_time_loc_chart(area, manager, chart, 640, 400, 16);
      EXPECT_TRUE(area.SetCollectionTool(xy_collection_tool_id(Xy_chart_kind::length_length)));
      follower.reset(manager.rows());
    }
    Time_loc_collection_tool& tool() { return *static_cast<Time_loc_collection_tool*>(area.get_collection_tool()); }
    Placed placed() {
      Placed out;
      for (const Quad_element_info* e : tool().elements().elements())
        out[e->info.item->GetName()] = {e->rect.left, e->rect.top, e->rect.right, e->rect.bottom};
      return out;
    }
  } shown(*store, *plan);
  server.add_change_listener(&shown.follower);
  ASSERT_EQ(shown.tool().elements().element_count(), 3u);
  const Vu_rect before = shown.tool().elements().find_element(*store->GetQItem("S_Depot"))->rect;
  ASSERT_TRUE(store->set_property(*store->GetQItem("P_Depot"), "StartPinX", Property_value(15000.0)));
  ASSERT_TRUE(store->set_property(*store->GetQItem("P_Culvert"), "StartPinX", Property_value(900.0)));
  EXPECT_EQ(shown.follower.apply(shown.tool(), *store), 1u) << "the depot's row alone";
  // the stretching mode and the pin deltas place a figure as its pins do:
  // changed and put back, each change places the row as a fresh fill does
  const std::pair<const char*, Property_value> changes[] = {{"StretchingModeKey", Property_value(std::int32_t{2})},
                                                            {"PinSpecDeltaX", Property_value(250.0)},
                                                            {"PinSpecDeltaY", Property_value(-250.0)}};
  for (const auto& [field, changed] : changes) {
    qItem& depot = *store->GetQItem("P_Depot");
    const Property_value was = depot.raw_property(static_cast<std::size_t>(depot.GetType().get_property_index(field)));
    for (const Property_value& value : {changed, was}) {
      ASSERT_TRUE(store->set_property(depot, field, value));
      EXPECT_EQ(shown.follower.apply(shown.tool(), *store), 1u) << field;
      Plan fresh_now(*store, *plan);
      EXPECT_EQ(shown.placed(), fresh_now.placed()) << field;
    }
  }
  const Vu_rect after = shown.tool().elements().find_element(*store->GetQItem("S_Depot"))->rect;
  EXPECT_EQ(after.left - before.left, 3000);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(shown.tool().elements().check(), "");
  Plan fresh(*store, *plan);
  EXPECT_EQ(shown.placed(), fresh.placed());

  // the depot's figure pointed at another position: it is drawn from that
  // one, followed there, and the old position is its own no more
  qItem* old_position = store->GetQItem("P_Depot");
  qItem* other = store->create_item(*store->GetEntityType("FigurePos_gr"));
  for (const auto& [name, value] : {std::pair{"StartPinX", 4000.0}, {"StartPinY", 16000.0}, {"Width", 3000.0},
                                    {"Height", 2000.0}})
    ASSERT_TRUE(store->set_property(*other, name, Property_value(value)));
  shown.follower.apply(shown.tool(), *store);  // a new item is no row of the chart
  ASSERT_TRUE(store->set_property(*store->GetQItem("F_Depot"), "FigurePos", Property_value(other->GetId())));
  EXPECT_EQ(shown.follower.apply(shown.tool(), *store), 1u);
  // an unstretched plan figure is placed by its anchor, the position's pins
  EXPECT_EQ(shown.tool().elements().find_element(*store->GetQItem("S_Depot"))->rect, (Vu_rect{4000, 16000, 4000, 16000}));
  ASSERT_TRUE(store->set_property(*other, "StartPinY", Property_value(17000.0)));
  EXPECT_EQ(shown.follower.apply(shown.tool(), *store), 1u) << "the new position is followed";
  EXPECT_EQ(shown.tool().elements().find_element(*store->GetQItem("S_Depot"))->rect.top, 17000);
  ASSERT_TRUE(store->set_property(*old_position, "StartPinY", Property_value(100.0)));
  EXPECT_EQ(shown.follower.apply(shown.tool(), *store), 0u) << "the old one is not";
  Plan again(*store, *plan);
  EXPECT_EQ(shown.placed(), again.placed());
  EXPECT_EQ(shown.tool().elements().check(), "");
  server.remove_change_listener(&shown.follower);
  server.attach(nullptr);
}

// A chart read through its presentation follows the presentation's data
// set: rows that join or leave the set are added and dropped by the scan of
// the set's changes as the change is made, before the follower runs, which
// then only brings the rows it heard of in step (a row moved to no chart
// stays in the set and leaves the chart there). After each step the chart is
// the chart a full reload gives; an index built anew fills it from the set.
TEST_F(Followed_chart, AChartReadThroughItsPresentationFollowsItsDataSet) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  road->read_through(library, server);
  ASSERT_TRUE(road->fill()) << road->tool().last_error();
  Time_loc_collection_tool& tool = road->tool();
  ASSERT_NE(tool.followed_set(), nullptr);
  const std::size_t count = tool.elements().element_count();
  ASSERT_GT(count, 2u);
  EXPECT_EQ(road->placed(), reloaded());
  struct Step {
    const char* what;
    std::function<void()> change;
    std::ptrdiff_t elements;  // against the fill
    const char* row;
    bool drawn;       // the row's element after the change, before the follower ran
    bool after;       // and after it
    bool scanned;     // the set's rows changed
  };
  qItem* other_chart = store->create_item(*store->GetEntityType("tl_Project"), "OtherChart");
  const Step steps[] = {
      {"a row made for the chart in one run",
       [&] {
         server.open_change_run();
         new_row("S_New", road->chart);
         server.close_change_run();
       },
       1, "S_New", true, true, true},
      {"a row made for another chart", [&] { new_row("S_Elsewhere", other_chart); }, 1, "S_Elsewhere", false, false,
       true},
      {"a row deleted", [&] { ASSERT_TRUE(store->delete_item(*store->GetQItem("S_A12"))); }, 0, "S_A12", false, false,
       true},
      {"a row given to no chart",
       [&] {
         store->set_property(*store->GetQItem("S_A13"), "TimeLocationProject", Property_value(kernel::Item_id{}));
       },
       -1, "S_A13", true, false, false},
      {"a row given back to the chart",
       [&] { store->set_property(*store->GetQItem("S_A13"), "TimeLocationProject", Property_value(road->chart->GetId())); },
       0, "S_A13", false, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int scans = tool.change_scans();
    step.change();
    const qItem* row = store->GetQItem(step.row);
    EXPECT_EQ(row && tool.elements().find_element(*row) != nullptr, step.drawn) << "before the follower";
    (void)road->follower->apply(tool, *store);
    EXPECT_EQ(row && tool.elements().find_element(*row) != nullptr, step.after) << "after it";
    EXPECT_EQ(static_cast<std::ptrdiff_t>(tool.elements().element_count()), static_cast<std::ptrdiff_t>(count) + step.elements);
    EXPECT_EQ(tool.elements().check(), "");
    EXPECT_EQ(road->placed(), reloaded());
    if (step.scanned) {
      EXPECT_GT(tool.change_scans(), scans) << "the set's change was scanned";
    }
  }
  EXPECT_EQ(tool.set_refills(), 0);
  // the set's rows in an index built anew: the chart reads them all again
  const_cast<kernel::iData_set*>(tool.followed_set())->apply_collapse_state();
  EXPECT_EQ(tool.set_refills(), 1);
  EXPECT_EQ(tool.elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
  // let go of the store: changes no longer reach the chart's set
  tool.stop_following_store();
  EXPECT_EQ(tool.followed_set(), nullptr);
  const std::size_t now = tool.elements().element_count();
  new_row("S_Late", road->chart);
  EXPECT_EQ(tool.elements().element_count(), now);
}

// A row the set brings back (a deleted row restored, which no property
// change announces) is drawn again by the scan, and the follower is told what
// it is drawn from: its activity's change then moves it.
TEST_F(Followed_chart, ARowTheSetBringsBackFollowsItsActivityAgain) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  road->read_through(library, server);
  ASSERT_TRUE(road->fill()) << road->tool().last_error();
  Time_loc_collection_tool& tool = road->tool();
  tool.set_row_arrival([this](qItem& row) { road->follower->track_row(row); });
  const std::size_t count = tool.elements().element_count();
  const kernel::qItem_ptr row(store->GetQItem("S_A12"));
  ASSERT_TRUE(row);
  ASSERT_TRUE(store->delete_item(*row));
  (void)road->follower->apply(tool, *store);
  EXPECT_EQ(tool.elements().element_count(), count - 1);
  ASSERT_TRUE(store->restore_item(row));
  EXPECT_NE(tool.elements().find_element(*row), nullptr) << "brought back by the scan";
  EXPECT_EQ(tool.elements().element_count(), count);
  qItem* activity = row->get_property_item("Activity");
  ASSERT_NE(activity, nullptr);
  ASSERT_TRUE(store->set_property(*activity, "EndLoc", Property_value(2500.0)));
  EXPECT_EQ(road->follower->apply(tool, *store), 1u);
  EXPECT_EQ(tool.elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
}

// Which entries of a set's index a chart draws: those with a live item,
// group entries only where the index takes them for positions.
TEST_F(Followed_chart, GroupEntriesAreLeftOutWhereTheIndexTakesThemForNoPositions) {
  ASSERT_TRUE(store);
  qItem* item = store->GetQItem("S_A11");
  struct Case {
    std::uint32_t index_flags;
    std::uint16_t entry_flags;
    qItem* item;
    bool drawn;
  } const cases[] = {
      {0, 0, item, true},
      {0, kernel::tree_flags::group_entry, item, true},
      {kernel::Index_set::groups_invalid, kernel::tree_flags::group_entry, item, false},
      {kernel::Index_set::groups_invalid, 0, item, true},
      {0, kernel::tree_flags::removed, item, false},
      {0, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    kernel::Index_set index;
    index.set_flags(c.index_flags);
    kernel::Tree_data_item entry;
    entry.flags = c.entry_flags;
    entry.item = c.item;
    EXPECT_EQ(Xy_chart_presentation::is_chart_entry(index, entry), c.drawn)
        << "index flags " << c.index_flags << ", entry flags " << c.entry_flags;
  }
}

}  // namespace

namespace {

// The road's rows grouped by their task's name (a group of their own each),
// so that a row collapsed, expanded or made anew comes and goes with its group.
constexpr const char* grouped_shapes =
    "columns\ncolumn TREE \"Kind\" 2000\nexpr 1 1 \"self.ShapeKind\"\ncollect Shape_gr -\n"
    "group \"self.Activity.Task.Name\"\n";

// The group entry of a row in the set's index.
bool group_entry_of(const kernel::iData_set& set, const char* value, kernel::Index_cursor& out) {
  kernel::Index_set& index = const_cast<kernel::iData_set&>(set).get_active_set();
  kernel::Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c))
    if (c.item()->is_group_entry() && set.group_path(*c.item()) == value) {
      out = c;
      return true;
    }
  return false;
}

}  // namespace

// A chart over a grouped presentation: a collapsed group takes its row away,
// the expanded group brings it back in one report of the set's scan, and a
// row made in a group of its own arrives with its group; after each step the
// chart is the one a full reload gives, and nothing is drawn twice.
TEST_F(Followed_chart, ExpandedAndNewGroupsBringTheirRowsInOneReport) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  std::string error;
  ASSERT_TRUE(library.add_stored("Chart shapes by name", grouped_shapes, error)) << error;
  road->read_through(library, server);
  road->manager.set_presentation_name("Chart shapes by name");
  ASSERT_TRUE(road->fill()) << road->tool().last_error();
  Time_loc_collection_tool& tool = road->tool();
  ASSERT_NE(tool.followed_set(), nullptr);
  kernel::iData_set& set = *const_cast<kernel::iData_set*>(tool.followed_set());
  const std::size_t count = tool.elements().element_count();
  EXPECT_EQ(road->placed(), reloaded());
  qItem* row = store->GetQItem("S_A12");
  kernel::Index_cursor group;
  ASSERT_TRUE(group_entry_of(set, "Excavation, section 1", group));
  ASSERT_TRUE(set.collapse(group));
  EXPECT_EQ(tool.elements().find_element(*row), nullptr);
  EXPECT_EQ(tool.elements().element_count(), count - 1);
  ASSERT_TRUE(group_entry_of(set, "Excavation, section 1", group));
  ASSERT_TRUE(set.expand(group));
  EXPECT_NE(tool.elements().find_element(*row), nullptr);
  EXPECT_EQ(tool.elements().element_count(), count);
  EXPECT_EQ(tool.elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
  // expanded again while its row is drawn (its element is kept, not made twice)
  ASSERT_TRUE(group_entry_of(set, "Excavation, section 1", group));
  ASSERT_TRUE(set.collapse(group));
  ASSERT_TRUE(group_entry_of(set, "Excavation, section 1", group));
  ASSERT_TRUE(set.expand(group));
  EXPECT_EQ(tool.elements().check(), "");
  EXPECT_EQ(tool.elements().element_count(), count);
  server.open_change_run();
  qItem* task = store->create_item(*store->GetEntityType("Activity"), "A_Grouped");
  store->set_property(*task, "Name", Property_value(std::string("A task of its own")));
  store->set_property(*new_row("S_Grouped", road->chart)->get_property_item("Activity"), "Task",
                      Property_value(task->GetId()));
  server.close_change_run();
  EXPECT_NE(tool.elements().find_element(*store->GetQItem("S_Grouped")), nullptr) << "with its new group";
  EXPECT_EQ(tool.elements().element_count(), count + 1);
  EXPECT_EQ(tool.elements().check(), "");
  EXPECT_EQ(road->placed(), reloaded());
  EXPECT_EQ(tool.set_refills(), 0) << "every step was followed in place";
}

// The manager's requests to the scan of the set's changes: with "select what
// comes in" the shapes of the rows one scan adds are selected, and the
// request ends with that scan; an item whose shape the manager keeps itself
// gets no element from its row, and its removal drops the element of that
// shape; the manager's notes last one scan.
TEST_F(Followed_chart, TheManagersRequestsToTheScanLastOneScan) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  road->read_through(library, server);
  ASSERT_TRUE(road->fill()) << road->tool().last_error();
  Time_loc_collection_tool& tool = road->tool();
  CTimeLocChartManager& manager = road->manager;
  const std::size_t count = tool.elements().element_count();

  manager.SetMode(shape_manager_mode::select_added, true);
  server.open_change_run();
  new_row("S_Pasted1", road->chart);
  new_row("S_Pasted2", road->chart);
  server.close_change_run();
  for (const char* name : {"S_Pasted1", "S_Pasted2"}) {
    const Quad_element_info* e = tool.elements().find_element(*store->GetQItem(name));
    ASSERT_NE(e, nullptr) << name;
    ASSERT_NE(e->info.shape, nullptr) << name;
    EXPECT_TRUE(road->area.IsSelected(e->info.shape)) << name;
  }
  EXPECT_EQ(road->area.GetSelectionCount(), 2u);
  EXPECT_FALSE(manager.GetMode() & shape_manager_mode::select_added);
  server.open_change_run();
  new_row("S_Later", road->chart);
  server.close_change_run();
  const Quad_element_info* later = tool.elements().find_element(*store->GetQItem("S_Later"));
  ASSERT_NE(later, nullptr);
  EXPECT_FALSE(later->info.shape && road->area.IsSelected(later->info.shape));
  EXPECT_EQ(road->area.GetSelectionCount(), 2u);

  // an item the manager keeps the shape of, made in one run with its row
  server.open_change_run();
  qItem* own = new_row("S_Own", road->chart);
  CShape* shape = manager.create_and_init_registered_shape(own);
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(manager.add_shape_to_proper_layer(shape));
  manager.note_directly_managed_object(*own, shape);
  manager.SetMode(shape_manager_mode::directly_managed, true);
  server.close_change_run();
  EXPECT_EQ(tool.elements().find_element(*own), nullptr) << "no element from its row";
  EXPECT_FALSE(manager.is_directly_managed_object(*own)) << "the notes last one scan";
  tool.add_shape(shape);  // the shape's own element, as a tool that made it adds it
  const Quad_element_info* e = tool.elements().find_element(*own);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->info.shape, shape);
  EXPECT_EQ(tool.elements().element_count(), count + 4);
  // its removal drops the element of the noted shape
  manager.note_directly_managed_object(*own, shape);
  const std::size_t shapes = manager.shape_count();
  ASSERT_TRUE(store->delete_item(*own));
  EXPECT_EQ(tool.elements().element_count(), count + 3);
  EXPECT_EQ(manager.shape_count(), shapes - 1) << "the noted shape went with its element";
  EXPECT_EQ(tool.elements().check(), "");
  manager.SetMode(shape_manager_mode::directly_managed, false);
}
