// Time-location chart timings under Wine: a chart of 100,000 activity lines
// painted at three scroll positions (the paint costs as the visible lines),
// and one line placed anew after a store change of its activity; then the
// same chart read through its presentation, following its data set.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "charts/xy/shape_gr_symbols.h"
#include "charts/xy/time_loc_follower.h"
#include "charts/xy/time_loc_rows.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "support/frame_timing.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

constexpr int rows = 100000;
constexpr int view_w = 1280, view_h = 800;
// Five years across 320,000 logical units (ten a pixel), 3,600 m down 80,000:
// a window of 1280 x 800 pixels shows a 250th of the drawing.
constexpr int years = 5;
constexpr std::int32_t drawing_w = 320000, drawing_h = 80000;

// The same chart read through its presentation ("Chart shapes"), whose data
// set follows the store through a store server: its fill, its paint, one line
// placed anew after its activity changed (the follower), and one row added
// and one deleted through the scan of the set's changes.
bool time_through_presentation(kernel::qStore& store, const std::vector<qItem*>& chart_rows) {
  qItem* chart = store.GetQItem("RoadChart");
  if (!chart) return false;
  for (qItem* row : chart_rows) store.set_property(*row, "TimeLocationProject", Property_value(chart->GetId()));
  kernel::Presentation_library library;
  library.load_from_store(store);
  kernel::Store_server server;
  server.attach(&store);
  CGraphicsManager graphics;
  register_time_loc_chart(graphics);
  CTimeLocChartManager manager;
  manager.set_time_axis(vq_date(2024, 1, 1), static_cast<double>(drawing_w) / (years * 365.25 * 1440), true);
  manager.set_location_axis(0.0, drawing_h / 3600.0);
  manager.set_chart_item(chart);
  Time_loc_change_follower follower(chart->GetId());
  {
    std::string error;
    if (const auto symbols = Shape_gr_symbols::build(store, error))
      follower.set_associations(chart_association_containers(*symbols, chart->GetId()));
  }
  manager.set_row_filter([&follower](const qItem& row) { return follower.is_chart_row(row); });
  manager.set_presentation_name(chart->get_property_str("Presentation"));
  manager.set_chart_services({&library, &store, nullptr});
  manager.set_document(nullptr, &server);
  CWinArea area(nullptr, &graphics);
  area.SetDensity(254);
  area.SetPhysicalRect({0, 0, view_w, view_h});
  area.SetLogDrawingRect({0, 0, drawing_w, drawing_h});
  area.SetShapeManager(&manager);
  const double t0 = frame_timing::now_ms();
  auto* tool = area.SetCollectionTool(time_loc_collection_tool_id)
                   ? dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool())
                   : nullptr;
  std::printf("%-40s %10.1f ms\n", "chart filled through its presentation", frame_timing::now_ms() - t0);
  if (!tool || !tool->followed_set() || tool->elements().element_count() < chart_rows.size()) {
    std::printf("the presentation's chart holds %zu rows: %s\n", tool ? tool->elements().element_count() : 0,
                tool ? tool->last_error().c_str() : "no tool");
    server.attach(nullptr);
    return false;
  }
  follower.set_row_set([tool](const qItem& row) { return tool->followed_set() && tool->followed_set()->contains(row); });
  follower.reset(chart_rows);
  server.add_change_listener(&follower);
  bool fast = true;
  Memory_dc back(view_w, view_h);
  const Vu_point positions[] = {{0, 0}, {drawing_w / 2, drawing_h / 2}, {drawing_w - 12800, drawing_h - 8000}};
  const char* names[] = {"  paint at the top-left", "  paint in the middle", "  paint at the bottom-right"};
  for (int i = 0; i < 3; ++i) {
    area.SetLogTopLeft(positions[i]);
    const frame_timing::Result r = frame_timing::run(names[i], [&] {
      back.fill(RGB(255, 255, 255));
      area.DrawOnPreparedDC(back.dc());
    });
    fast = fast && r.mean_ms < 16.7;
  }
  qItem* moved = chart_rows[chart_rows.size() / 3];
  qItem* activity = moved->get_property_item("Activity");
  double location = 100.0;
  frame_timing::Result r = frame_timing::run("  one line placed anew (follower)", [&] {
    location = location > 3000 ? 100.0 : location + 7.0;
    store.set_property(*activity, "EndLoc", Property_value(location));
    (void)follower.apply(*tool, store);
  });
  fast = fast && r.mean_ms < 10.0;
  kernel::qType& row_type = *store.GetEntityType("Shape_gr");
  const std::size_t before = tool->elements().element_count();
  r = frame_timing::run("  one row added (the set's scan)", [&] {
    server.open_change_run();
    qItem* row = store.create_item(row_type, "");
    store.set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
    store.set_property(*row, "Activity", Property_value(activity->GetId()));
    store.set_property(*row, "TimeLocationProject", Property_value(chart->GetId()));
    server.close_change_run();
  });
  fast = fast && r.mean_ms < 10.0;
  std::printf("%-40s %10zu rows added by scans\n", "", tool->elements().element_count() - before);
  std::size_t next = 0;
  r = frame_timing::run("  one row deleted (the set's scan)", [&] {
    if (next < chart_rows.size()) (void)store.delete_item(*chart_rows[next++]);
  });
  fast = fast && r.mean_ms < 10.0;
  std::printf("%-40s %10zu scans, %d fills from the set\n", "", static_cast<std::size_t>(tool->change_scans()),
              tool->set_refills());
  server.remove_change_listener(&follower);
  tool->stop_following_store();
  server.attach(nullptr);
  return fast;
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<kernel::qStore> store = kernel_test::load_sample_project(error);
  if (!store) {
    std::printf("no sample: %s\n", error.c_str());
    return 1;
  }
  // lines of one to ten days and 20 to 400 m, spread over the years and the road
  const double t0 = frame_timing::now_ms();
  const std::vector<qItem*> chart_rows = time_loc_test::make_activity_rows(*store, rows, years * 365 - 10);
  std::printf("%-40s %10.1f ms\n", "100,000 activities made", frame_timing::now_ms() - t0);

  CGraphicsManager graphics;
  register_time_loc_chart(graphics);
  CTimeLocChartManager manager;
  manager.set_time_axis(vq_date(2024, 1, 1), static_cast<double>(drawing_w) / (years * 365.25 * 1440), true);
  manager.set_location_axis(0.0, drawing_h / 3600.0);
  manager.set_rows([&chart_rows] { return chart_rows; });
  CWinArea area(nullptr, &graphics);
  area.SetDensity(254);
  area.SetPhysicalRect({0, 0, view_w, view_h});
  area.SetLogDrawingRect({0, 0, drawing_w, drawing_h});
  area.SetShapeManager(&manager);
  const double t1 = frame_timing::now_ms();
  if (!area.SetCollectionTool(time_loc_collection_tool_id)) {
    std::printf("no collection tool\n");
    return 1;
  }
  std::printf("%-40s %10.1f ms\n", "chart filled", frame_timing::now_ms() - t1);
  auto* tool = dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool());
  if (!tool || tool->elements().element_count() != static_cast<std::size_t>(rows)) {
    std::printf("the chart holds %zu rows\n", tool ? tool->elements().element_count() : 0);
    return 1;
  }

  Memory_dc back(view_w, view_h);
  const Vu_point positions[] = {{0, 0}, {drawing_w / 2, drawing_h / 2}, {drawing_w - 12800, drawing_h - 8000}};
  const char* names[] = {"paint at the top-left", "paint in the middle", "paint at the bottom-right"};
  bool fast = true;
  for (int i = 0; i < 3; ++i) {
    area.SetLogTopLeft(positions[i]);
    std::printf("%-40s %10zu lines in view\n", names[i], area.shapes_in(area.GetVisibleLogRect(), false).size());
    const frame_timing::Result r = frame_timing::run(names[i], [&] {
      back.fill(RGB(255, 255, 255));
      area.DrawOnPreparedDC(back.dc());
    });
    fast = fast && r.mean_ms < 16.7;
  }
  // what finding the view's lines costs, without drawing them
  area.SetLogTopLeft(positions[1]);
  frame_timing::run("the middle view's lines found", [&] { (void)area.shapes_in(area.GetVisibleLogRect(), false); });
  {
    // its two parts: the index search (elements that may reach the view), then
    // each found line's rect read from the store
    Quad_structure* quad = area.get_quad_index();
    Vu_rect q;
    area.get_quad_converter()->chart_rect_to_quad(q, area.GetVisibleLogRect());
    std::vector<Quad_element_info*> found;
    frame_timing::run("  the index searched", [&] {
      found.clear();
      quad->collect_reaching(q, found);
    });
    std::printf("%-40s %10zu elements, %zu nodes\n", "  the index searched", found.size(), quad->last_search_nodes());
    frame_timing::run("  the found lines' rects read", [&] {
      for (Quad_element_info* e : found)
        if (e->info.shape) (void)e->info.shape->GetRect(&area, false);
    });
  }
  {
    // the middle view drawn into a canvas that draws nothing: all but the GDI calls
    struct Null_canvas : Vu_canvas {
      void fill_rect(const Vu_rect&, std::uint32_t) override {}
      void frame_rect(const Vu_rect&, const Vu_pen&) override {}
      void line(Vu_point, Vu_point, const Vu_pen&) override {}
      void polyline(const std::vector<Vu_point>&, const Vu_pen&) override {}
      void ellipse(const Vu_rect&, std::uint32_t, const Vu_pen&) override {}
      void text(const Vu_rect&, std::string_view, const CLogFont&, std::uint32_t) override {}
      void invert_frame(const Vu_rect&) override {}
      void push_clip(const Vu_rect&) override {}
      void pop_clip() override {}
    } none;
    Vu_canvas* previous = area.GetOutputDC();
    area.SetOutputDC(&none);
    frame_timing::run("  the middle view drawn, no GDI", [&] { area.Draw(); });
    area.SetOutputDC(previous);
  }
  {
    // 800 lines through the canvas, as the shapes draw them
    Gdi_canvas canvas(back.dc());
    const Vu_pen pen{vu_pen_style::solid, 2, CActivityLineShape::line_color};
    frame_timing::run("800 canvas lines 2 px wide", [&] {
      for (int i = 0; i < 800; ++i)
        canvas.line({(i * 37) % view_w, (i * 53) % view_h}, {(i * 37) % view_w + 30, (i * 53) % view_h + 20}, pen);
    });
  }
  // what the lines alone cost: 800 GDI lines of the chart's pen, 2 and 1 pixels wide
  for (int width : {2, 1}) {
    HPEN pen = ::CreatePen(PS_SOLID, width, CActivityLineShape::line_color);
    HGDIOBJ old = ::SelectObject(back.dc(), pen);
    frame_timing::run("800 GDI lines " + std::to_string(width) + " px wide", [&] {
      for (int i = 0; i < 800; ++i) {
        ::MoveToEx(back.dc(), (i * 37) % view_w, (i * 53) % view_h, nullptr);
        ::LineTo(back.dc(), (i * 37) % view_w + 30, (i * 53) % view_h + 20);
      }
    });
    // as long as the chart's: a day is 17 pixels across, 400 m 890 down
    frame_timing::run("800 long GDI lines " + std::to_string(width) + " px wide", [&] {
      for (int i = 0; i < 800; ++i) {
        ::MoveToEx(back.dc(), (i * 37) % view_w, (i * 53) % 200, nullptr);
        ::LineTo(back.dc(), (i * 37) % view_w + 90, (i * 53) % 200 + 500);
      }
    });
    ::SelectObject(back.dc(), old);
    ::DeleteObject(pen);
  }
  // one activity moved in the store: its line is placed anew
  qItem* moved = chart_rows[rows / 2];
  qItem* activity = moved->get_property_item("Activity");
  double location = 100.0;
  const frame_timing::Result r = frame_timing::run("one line placed anew after a change", [&] {
    location = location > 3000 ? 100.0 : location + 7.0;
    store->set_property(*activity, "EndLoc", Property_value(location));
    tool->row_changed(*moved);
  });
  fast = fast && r.mean_ms < 10.0;
  fast = time_through_presentation(*store, chart_rows) && fast;
  std::printf("%s\n", fast ? "within the limits" : "over a limit");
  return 0;
}
