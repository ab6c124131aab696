// The sample road's time-location chart in a window under Wine: its pixels
// (kept as a picture), and an activity line dragged with real mouse messages
// moving the activity's dates and locations in the store.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/tools.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "support/window_png.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

constexpr COLORREF line_rgb = CActivityLineShape::line_color;  // 0x00BBGGRR
constexpr int width = 640, height = 400;

// A window whose messages go to its draw area.
class Chart_window {
public:
  explicit Chart_window(CGraphicsManager& graphics) : area(nullptr, &graphics) {
    static const ATOM cls = [] {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &Chart_window::proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = "TimeLocChartTestWindow";
      return RegisterClassA(&wc);
    }();
    (void)cls;
    window = CreateWindowExA(0, "TimeLocChartTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, GetModuleHandleA(nullptr), this);
    area.SetWindowHandle(window);
    area.SetPhysicalRect({0, 0, width, height});
  }
  ~Chart_window() {
    if (window) DestroyWindow(window);
  }
  Chart_window(const Chart_window&) = delete;
  Chart_window& operator=(const Chart_window&) = delete;

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Chart_window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->area.GetWindowHandle() == hwnd && self->area.handle_message(msg, w, l, result)) return result;
    return DefWindowProcA(hwnd, msg, w, l);
  }
  void drag(POINT from, POINT to) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pump();
  }
  void pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // What the area paints, drawn into a bitmap of the window's size.
  std::unique_ptr<Memory_dc> picture() {
    auto mem = std::make_unique<Memory_dc>(width, height);
    mem->fill(RGB(255, 255, 255));
    area.DrawOnPreparedDC(mem->dc());
    return mem;
  }

  CWinArea area;
  HWND window = nullptr;
};

int count_of(const Memory_dc& mem, COLORREF color) {
  int n = 0;
  for (int y = 0; y < mem.height(); ++y)
    for (int x = 0; x < mem.width(); ++x) n += mem.pixel(x, y) == color;
  return n;
}

// The sample project, the chart's graphics with the pointer and mover tools,
// a chart manager and a window over it.
struct Sample_project_chart : ::testing::Test {
  Sample_project_chart() {
    std::string error;
    store = kernel_test::load_sample_project(error);
    EXPECT_TRUE(store) << error;
    register_time_loc_chart(graphics);
    graphics.AddTool(new CPointerTool());
    graphics.AddTool(new CMoverTool());
    graphics.SelectTool(standard_tool::pointer);
  }
  // The manager's rows: the sample's "Shape_gr" items of that chart.
  void show_rows_of(const qItem* chart) {
    manager.set_rows([this, chart] {
      std::vector<qItem*> rows;
      for (qItem* item : store->items_of_layer(0))
        if (item->GetType().GetName() == "Shape_gr" && item->get_property_item("TimeLocationProject") == chart)
          rows.push_back(item);
      return rows;
    });
  }

  std::unique_ptr<kernel::qStore> store;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  Chart_window window{graphics};
};

// March to April 2024 across, the road's 3600 m down; ten logical units a pixel.
struct Sample_chart : Sample_project_chart {
  Sample_chart() {
    manager.set_time_axis(vq_date(2024, 3, 1), 6400.0 / (62 * 1440), true);
    manager.set_location_axis(0.0, 1.0, 100);
    show_rows_of(store ? store->GetQItem("RoadChart") : nullptr);
    manager.set_span_writer([this](qItem& activity, const Activity_span& s) {
      const auto day = [](const vq_date& d) { return Property_value(kernel::q_date{vq_date_to_serial(d)}); };
      return store->set_property(activity, "StartDate", day(s.start)) &&
             store->set_property(activity, "EndDate", day(s.end)) &&
             store->set_property(activity, "StartLoc", Property_value(s.start_location)) &&
             store->set_property(activity, "EndLoc", Property_value(s.end_location));
    });
    window.area.SetDensity(254);
    window.area.SetLogDrawingRect({0, 0, 6400, 4000});
    window.area.SetShapeManager(&manager);
  }
  Vu_point device_of(const vq_date& date, double location) {
    return window.area.AreaLP2Medium(manager.logical_point(date, location));
  }
};

TEST_F(Sample_chart, TheRoadsActivitiesAreLinesAndAPictureIsKept) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(window.area.SetCollectionTool(time_loc_collection_tool_id));
  auto mem = window.picture();
  // every section's crews draw a line; the site clearing of section 1 runs from
  // 4 March 0 m to 6 March 600 m
  EXPECT_GT(count_of(*mem, line_rgb), 36 * 20);
  const Vu_point a = device_of(vq_date(2024, 3, 4, 8, 0), 0);
  const Vu_point b = device_of(vq_date(2024, 3, 6, 17, 0), 600);
  const Vu_point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  int near_line = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) near_line += mem->pixel(middle.x + dx, middle.y + dy) == line_rgb;
  EXPECT_GT(near_line, 0);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/time-location-chart.png";
  EXPECT_TRUE(png_test::save_png(mem->dc(), mem->width(), mem->height(), file));
}

TEST_F(Sample_chart, ADraggedLineMovesItsActivity) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(window.area.SetCollectionTool(time_loc_collection_tool_id));
  window.picture();
  qItem* clearing = store->GetQItem("T_A11");
  ASSERT_NE(clearing, nullptr);
  Activity_span before;
  ASSERT_TRUE(read_activity_span(*store->GetQItem("S_A11"), before));
  const Vu_point a = device_of(before.start, before.start_location);
  const Vu_point b = device_of(before.end, before.end_location);
  const POINT from{(a.x + b.x) / 2, (a.y + b.y) / 2};
  window.drag(from, {from.x + 30, from.y + 20});
  Activity_span after;
  ASSERT_TRUE(read_activity_span(*store->GetQItem("S_A11"), after));
  // 30 pixels are 300 logical units: 300 / (6400 / 89280) minutes; 20 pixels 200 m
  const long minutes = (after.start - before.start).GetTotalMinutes();
  EXPECT_NEAR(minutes, 300.0 * 62 * 1440 / 6400, 20);
  EXPECT_EQ((after.end - before.end).GetTotalMinutes(), minutes) << "both ends by the same time";
  EXPECT_NEAR(after.start_location - before.start_location, 200, 1);
  EXPECT_NEAR(after.end_location - before.end_location, 200, 1);
  // the line is drawn where the activity now is
  auto mem = window.picture();
  const Vu_point c = device_of(after.start, after.start_location);
  const Vu_point d = device_of(after.end, after.end_location);
  int near_line = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) near_line += mem->pixel((c.x + d.x) / 2 + dx, (c.y + d.y) / 2 + dy) != RGB(255, 255, 255);
  EXPECT_GT(near_line, 0);
}

// The sample's charts of the other three kinds, fitted to the window: each
// figure's rectangle is filled where its chart's axes put it, and a click on
// one selects it through the kind's selector (its frame drawn selected).
struct Kind_chart : Sample_project_chart {
  Kind_chart() {
    manager.set_position_writer([this](qItem& position, const std::vector<Figure_position_value>& values) {
      for (const Figure_position_value& v : values)
        if (!store->set_property(position, v.property, Property_value(v.value))) return false;
      return true;
    });
    window.area.SetShapeManager(&manager);
  }
  bool show(const char* name) {
    qItem* chart = store->GetQItem(name);
    if (!chart) return false;
    show_rows_of(chart);
    manager.set_chart_item(chart);
    fit_time_loc_chart(window.area, manager, *chart, width, height, 16);
    return window.area.SetCollectionTool(xy_collection_tool_id(xy_chart_kind_of(*chart)));
  }
};

TEST_F(Kind_chart, FiguresArePaintedOnTheirAxesAndSelectedByAClick) {
  ASSERT_TRUE(store);
  struct Case {
    const char* chart;
    const char* figure;
    RECT expected;  // pixels, from the sample's positions and the chart's axes
  };
  // site plan: 608 pixels across 30000; layers: 3 March to 1 May across, 0
  // to 600 down 368 pixels; barriers: 0 to 2000 across, 0 to 3600 down
  const double day = 608.0 / 59;
  const Case cases[] = {
      {"SitePlan", "S_Depot", {16 + 12000 * 608 / 30000, 16 + 2000 * 608 / 30000, 16 + 22000 * 608 / 30000,
                               16 + 10000 * 608 / 30000}},
      {"LayerDepths", "S_Subbase", {16 + static_cast<int>(day), 16, 16 + static_cast<int>(15 * day), 16 + 184}},
      {"CrossSection", "S_SouthBarrier", {16 + 1500 * 608 / 2000, 16 + 2000 * 368 / 3600, 16 + 1800 * 608 / 2000,
                                          16 + 3200 * 368 / 3600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    ASSERT_TRUE(show(c.chart));
    auto mem = window.picture();
    // the inside of the expected rectangle (two pixels in from its edges) is the figure's fill
    int inside = 0, filled = 0;
    for (int y = c.expected.top + 2; y < c.expected.bottom - 2; ++y)
      for (int x = c.expected.left + 2; x < c.expected.right - 2; ++x) {
        ++inside;
        filled += mem->pixel(x, y) == CFigureShape::fill_color;
      }
    ASSERT_GT(inside, 0);
    EXPECT_GT(filled, inside * 9 / 10);
    EXPECT_EQ(count_of(*mem, CFigureShape::selected_color), 0);
    // a click in the middle selects it
    const POINT middle{(c.expected.left + c.expected.right) / 2, (c.expected.top + c.expected.bottom) / 2};
    PostMessageA(window.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    PostMessageA(window.window, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    window.pump();
    ASSERT_NE(window.area.GetSelectedAt(0), nullptr);
    EXPECT_EQ(window.area.GetSelectedAt(0)->GetQItem(), store->GetQItem(c.figure));
    mem = window.picture();
    EXPECT_GT(count_of(*mem, CFigureShape::selected_color), 2 * (c.expected.right - c.expected.left));
    const char* dir = std::getenv("KAVRA_ARTIFACTS");
    const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/xy-chart-" + c.chart + ".png";
    EXPECT_TRUE(png_test::save_png(mem->dc(), mem->width(), mem->height(), file));
    window.area.UnselectAll(false);
  }
}

// The site plan's depot dragged 30 pixels right and 20 down with the mouse:
// its pins move by that much of the plan (30000 across 608 pixels) and it is
// painted where it was dropped.
TEST_F(Kind_chart, ADraggedFigureMovesItsPosition) {
  ASSERT_TRUE(store);
  ASSERT_TRUE(show("SitePlan"));
  window.picture();
  qItem* depot = store->GetQItem("P_Depot");
  const double x0 = depot->get_property_num("StartPinX"), y0 = depot->get_property_num("StartPinY");
  const POINT from{16 + 17000 * 608 / 30000, 16 + 6000 * 608 / 30000};
  window.drag(from, {from.x + 30, from.y + 20});
  EXPECT_NEAR(depot->get_property_num("StartPinX") - x0, 30 * 30000.0 / 608, 60);
  EXPECT_NEAR(depot->get_property_num("StartPinY") - y0, 20 * 30000.0 / 608, 60);
  auto mem = window.picture();
  // the depot's new middle is filled, its old left edge no longer framed
  EXPECT_EQ(mem->pixel(from.x + 30, from.y + 20), CFigureShape::fill_color);
  EXPECT_NE(mem->pixel(16 + 12000 * 608 / 30000, from.y), CFigureShape::border_color);
}

}  // namespace
