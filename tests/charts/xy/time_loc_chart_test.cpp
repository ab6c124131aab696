// A time-location chart in a draw area: activity lines drawn from their
// dates and locations, found under the mouse through the quad index, dragged
// by the mover (the store takes the new dates and locations in one step),
// and following changes made elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart_types.h"
#include "charts/xy/time_loc_chart.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/tools.h"
#include "support/recording_canvas.h"
#include "support/scripted_pump.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

const vq_date monday(2024, 3, 4);

// One logical unit per 10 minutes along x from Monday 00:00 (144 a day), one
// per metre down; ten logical units a pixel.
struct Chart : ::testing::Test {
  Chart() {
    std::string error;
    EXPECT_TRUE(kernel::store::compile_source(store, 0, chart_test::source(), "charts.kvs", error)) << error;
    register_time_loc_chart(graphics);
    graphics.AddTool(new CPointerTool());
    graphics.AddTool(new CMoverTool());
    graphics.SelectTool(standard_tool::pointer);
    manager.set_time_axis(monday, 0.1, true);
    manager.set_location_axis(0.0, 1.0);
    manager.set_rows([this] {
      std::vector<qItem*> rows;
      for (qItem* item : store.items_of_layer(0))
        if (item->GetType().GetName() == "ActivityShape") rows.push_back(item);
      return rows;
    });
    manager.set_span_writer([this](qItem& item, const Activity_span& s) {
      ++writes;
      return store.set_property(item, "StartDate", day(s.start)) && store.set_property(item, "EndDate", day(s.end)) &&
             store.set_property(item, "StartLoc", Property_value(s.start_location)) &&
             store.set_property(item, "EndLoc", Property_value(s.end_location));
    });
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 400, 300});
    area.SetLogDrawingRect({0, 0, 144 * 30, 4000});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
    area.SetMessagePump(&pump);
  }
  static Property_value day(const vq_date& d) { return Property_value(kernel::q_date{vq_date_to_serial(d)}); }

  qItem* activity(int from_day, int to_day, double from, double to) {
    qItem* item = store.create_item(*store.GetEntityType("ActivityShape"));
    store.set_property(*item, "ShapeKind", Property_value(std::int32_t{10}));
    vq_date a = monday, b = monday;
    a.AddDay(from_day);
    b.AddDay(to_day);
    store.set_property(*item, "StartDate", day(a));
    store.set_property(*item, "EndDate", day(b));
    store.set_property(*item, "StartLoc", Property_value(from));
    store.set_property(*item, "EndLoc", Property_value(to));
    return item;
  }
  std::vector<Recorded_draw> lines() const {
    std::vector<Recorded_draw> v;
    for (const Recorded_draw& c : canvas.calls)
      if (c.kind == Recorded_draw::Kind::line && c.color == CActivityLineShape::line_color) v.push_back(c);
    return v;
  }
  Time_loc_collection_tool& tool() { return *static_cast<Time_loc_collection_tool*>(area.get_collection_tool()); }

  kernel::qStore store;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  CDrawArea area{&graphics};
  Recording_canvas canvas;
  Scripted_pump pump;
  int writes = 0;
};

TEST_F(Chart, ActivitiesAreLinesBetweenTheirDatesAndLocations) {
  activity(0, 2, 0, 600);      // (0, 0) to (288, 600) logical
  activity(1, 3, 600, 1200);   // (144, 600) to (432, 1200)
  activity(30, 35, 0, 600);    // beyond the visible part's right edge (4000 logical)
  qItem* far = activity(300, 305, 3000, 3600);
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
  EXPECT_EQ(tool().elements().element_count(), 4u);
  area.Draw();
  const auto drawn = lines();
  ASSERT_EQ(drawn.size(), 2u) << "the area draws the lines it shows";
  std::vector<std::vector<Vu_point>> ends;
  for (const auto& l : drawn) ends.push_back(l.points);
  std::sort(ends.begin(), ends.end(), [](auto& a, auto& b) { return a[0].x < b[0].x; });
  auto device = [&](Vu_point logical) { return area.AreaLP2Medium(logical); };
  EXPECT_EQ(ends[0], (std::vector<Vu_point>{device({0, 0}), device({288, 600})}));
  EXPECT_EQ(ends[1], (std::vector<Vu_point>{device({144, 600}), device({432, 1200})}));
  EXPECT_EQ(ends[1][0], (Vu_point{14, 60}));
  // shapes are made for the elements near the shown part only
  EXPECT_LT(manager.shape_count(), 4u);
  EXPECT_EQ(tool().find_shape(far), nullptr);
}

// A view in the middle of a long chart: lines crossing it, lines ending on
// its edges and lines beside it. What the area finds for the view, and the
// shapes it makes, are the lines that meet it; the many lines weeks away
// get no shape.
TEST_F(Chart, TheViewFindsTheLinesThatMeetItAndMakesShapesForThoseAlone) {
  area.SetLogDrawingRect({0, 0, 144 * 100, 8000});
  struct Case {
    const char* what;
    int from_day, to_day;
    double from, to;
    bool shown;
  };
  // the view: days 10 to 37.8 (x 1440 to 5440), 1000 to 4000 m
  const Case cases[] = {
      {"crossing the whole view", 5, 45, 500, 4500, true},
      {"ending on the left edge", 8, 10, 2000, 2100, true},
      {"inside", 20, 22, 1500, 1900, true},
      {"from the top edge down", 12, 14, 1000, 1200, true},
      {"after the right edge", 38, 40, 2000, 2100, false},
      {"above the view", 15, 18, 100, 900, false},
      {"below the view", 15, 18, 4100, 4500, false},
  };
  std::vector<qItem*> items;
  for (const Case& c : cases) items.push_back(activity(c.from_day, c.to_day, c.from, c.to));
  for (int i = 0; i < 300; ++i) activity(50 + i % 40, 51 + i % 40, (i * 97) % 7000, (i * 97) % 7000 + 300);
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
  area.SetLogTopLeft({1440, 1000});
  const Vu_rect view = area.GetVisibleLogRect();
  ASSERT_EQ(view, (Vu_rect{1440, 1000, 5440, 4000}));
  const std::vector<CShape*> found = area.shapes_in(view, false);
  std::size_t shown = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    CShape* shape = tool().find_shape(items[i]);
    const bool in = shape && std::find(found.begin(), found.end(), shape) != found.end();
    EXPECT_EQ(in, cases[i].shown) << cases[i].what;
    shown += cases[i].shown;
  }
  EXPECT_EQ(found.size(), shown);
  EXPECT_EQ(manager.shape_count(), shown) << "no shape for the lines beside the view";
  // a hit test on the line crossing the view, well away from its ends
  const Vu_point middle = area.AreaLP2Medium(Vu_point{25 * 144, 2500});
  HitTestInfo hit;
  EXPECT_NE(area.HitTest(area.Medium2AreaLP(middle).x, area.Medium2AreaLP(middle).y, 0, hit_mode::shapes_only, hit),
            hit_code::none);
  EXPECT_EQ(hit.shape, tool().find_shape(items[0]));
}

TEST_F(Chart, DraggingALineMovesTheActivityInTheStore) {
  qItem* moved = activity(0, 2, 0, 600);
  qItem* other = activity(5, 6, 1000, 1500);
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
  area.Draw();
  // the middle of the first line: logical (144, 300), pixel (14, 30)
  HitTestInfo info;
  ASSERT_EQ(area.HitTest(144, 300, 0, hit_mode::shapes_only, info), hit_code::body);
  ASSERT_NE(info.shape, nullptr);
  EXPECT_EQ(info.shape->GetQItem(), moved);
  EXPECT_EQ(area.HitTest(244, 300, 0, hit_mode::shapes_only, info), hit_code::none) << "9 pixels off the line";

  // drag by 10 pixels right (100 logical: 1000 minutes) and 5 down (50 metres)
  pump.move(20, 32).move(24, 35).up(24, 35);
  area.OnLButtonDown(14, 30, vu_mouse::left);
  EXPECT_EQ(writes, 1) << "one write for the gesture";
  vq_date start = monday, end = monday;
  start.AddMinute(1000);
  end.AddDay(2);
  end.AddMinute(1000);
  Activity_span span;
  ASSERT_TRUE(read_activity_span(*moved, span));
  EXPECT_EQ(span.start, start);
  EXPECT_EQ(span.end, end);
  EXPECT_DOUBLE_EQ(span.start_location, 50);
  EXPECT_DOUBLE_EQ(span.end_location, 650);
  Activity_span untouched;
  ASSERT_TRUE(read_activity_span(*other, untouched));
  EXPECT_DOUBLE_EQ(untouched.start_location, 1000);

  // the index finds the activity at its new place
  std::vector<Quad_element_info*> found;
  area.get_quad_index()->collect_in_rect({quad_date_x(start.GetData()), 50, quad_date_x(start.GetData()) + 10, 60},
                                         found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->info.item, moved);
  EXPECT_EQ(tool().elements().check(), "");
}

// A handle of a line's rectangle dragged moves the ends on the edges it
// moves: the bottom-right one the finish and its location, the top-left one
// the start and its.
TEST_F(Chart, AHandleDraggedMovesTheEndsOnItsEdges) {
  qItem* line = activity(0, 2, 0, 600);
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
  area.Draw();
  CShape* shape = tool().find_shape(line);
  ASSERT_NE(shape, nullptr);
  Activity_span before;
  ASSERT_TRUE(read_activity_span(*line, before));
  struct Case {
    const char* what;
    int handle;
    std::int32_t dx, dy;  // logical units: 10 minutes and a metre each
    long start_minutes, end_minutes;
    double start_location, end_location;
  } const cases[] = {
      {"bottom-right", hit_code::handle_first + 4, 30, 40, 0, 300, 0, 40},
      {"top-left", hit_code::handle_first, -12, -5, -120, 0, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vu_rect r = shape->GetRect(&area, true);
    shape->ApplyTracking(area, CTracker::sized(r, c.handle, c.dx, c.dy));
    Activity_span after;
    ASSERT_TRUE(read_activity_span(*line, after));
    EXPECT_EQ((after.start - before.start).GetTotalMinutes(), c.start_minutes);
    EXPECT_EQ((after.end - before.end).GetTotalMinutes(), c.end_minutes);
    EXPECT_DOUBLE_EQ(after.start_location - before.start_location, c.start_location);
    EXPECT_DOUBLE_EQ(after.end_location - before.end_location, c.end_location);
    // back for the next case
    manager.write_span(*line, before);
  }
  EXPECT_EQ(tool().elements().check(), "");
}

TEST_F(Chart, ChangesMadeElsewhereMoveTheLine) {
  qItem* item = activity(0, 2, 0, 600);
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
  store.set_property(*item, "EndLoc", Property_value(2000.0));
  tool().row_changed(*item);
  canvas.calls.clear();
  area.Draw();
  const auto drawn = lines();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].points[1], area.AreaLP2Medium(Vu_point{288, 2000}));
  EXPECT_EQ(drawn[0].points[1].y, 200);
  std::vector<Quad_element_info*> found;
  area.get_quad_index()->collect_in_rect({quad_date_x(monday.GetData()) + 1000, 1500, quad_date_x(monday.GetData()) + 1100, 1600},
                                         found);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(tool().elements().check(), "");
}

TEST_F(Chart, AChartWithoutItsTypesStaysEmpty) {
  kernel::qStore bare;
  std::string error;
  ASSERT_TRUE(kernel::store::compile_source(bare, 0, "store repository \"b.vsr\"\ntype Thing 5\nend\n", "b.kvs", error));
  qItem* thing = bare.create_item(*bare.GetEntityType("Thing"));
  manager.set_rows([thing] { return std::vector<qItem*>{thing}; });
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id));
  EXPECT_NE(tool().last_error().find("\"Shape_gr\""), std::string::npos) << tool().last_error();
  EXPECT_EQ(area.get_quad_index(), nullptr);
  area.Draw();
  EXPECT_TRUE(lines().empty());
}

// Refreshes asked for before the thread's queue is flushed fill the chart
// once, when it is flushed, with the mode of the largest code queued; a tool
// that goes away takes its pending refresh with it.
TEST_F(Chart, QueuedRefreshesFillTheChartOnceWhenTheQueueIsFlushed) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> codes;  // 0: the tool's own refresh command
    int mode;
  };
  const Case cases[] = {
      {"refresh twice", {0, 0}, time_loc_update::refresh_mode},
      {"reload alone", {time_loc_update::reload}, time_loc_update::reload_mode},
      {"reload then refresh", {time_loc_update::reload, 0}, time_loc_update::refresh_mode},
      {"refresh then reload", {0, time_loc_update::reload}, time_loc_update::refresh_mode},
  };
  Thread_update_queue& queue = thread_update_queue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)queue.deliver_pending();
    activity(0, 2, 0, 600);
    ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id)) << tool().last_error();
    const std::size_t filled = tool().elements().element_count();
    ASSERT_GT(filled, 0u);
    for (const std::uint32_t code : c.codes) {
      if (code == 0)
        tool().post_refresh();
      else
        queue.add_command(code, &tool());
    }
    activity(1, 3, 600, 1200);
    EXPECT_EQ(tool().elements().element_count(), filled) << "nothing is filled before the flush";
    EXPECT_EQ(queue.deliver_pending(), 1u) << "the commands of one target make one batch";
    EXPECT_EQ(tool().queued_refreshes(), 1);
    EXPECT_EQ(tool().last_refresh_mode(), c.mode);
    EXPECT_EQ(tool().elements().element_count(), filled + 1);
    EXPECT_EQ(queue.deliver_pending(), 0u);
  }
  tool().post_refresh();
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id));
  EXPECT_TRUE(queue.pending().empty()) << "the old tool's refresh went with it";
}

}  // namespace
