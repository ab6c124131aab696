// The time-location chart page of the repository under Wine: the builder's
// drawing-control kinds make "VQDrawingControl" windows, the sample's road
// chart shows a line per activity (kept as a picture), and changes made
// through the store and through Basic move, add and drop lines without a
// reload. The area's hooks: scroll zones, relinking and area events.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "charts/xy/win/drawing_control.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using kernel::Property_value;
using kernel::qItem;
using win_test::pump;

constexpr COLORREF line_rgb = CActivityLineShape::line_color;

Vu_point drawing_top_left(const Vu_rect& drawing) { return {drawing.left, drawing.top}; }

using dialog_test::Test_document;

class Chart_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                               480, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  // The sample's chart page showing the road's chart: its chart control.
  CKavraDrawingCtrl* open_road_chart() {
    const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("TimeLocationChart");
    EXPECT_NE(definition, nullptr);
    if (!definition) return nullptr;
    page = std::make_unique<CDynPropertyPage>("Chart", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    if (!page->CreatePage(&host)) return nullptr;
    page->MoveWindow(0, 0, 660, 440);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(store->GetQItem("RoadChart"));
    settle();
    auto* chart = dynamic_cast<CKavraDrawingCtrl*>(page->GetControlsBuilder().FindControlByName("Chart"));
    std::string problems;
    for (const std::string& p : page->GetControlsBuilder().build_problems()) problems += p + "\n";
    EXPECT_NE(chart, nullptr) << page->last_error() << problems;
    return chart;
  }
  std::size_t road_rows() {
    std::size_t n = 0;
    for (qItem* item : store->items_of_layer(0))
      if (item->GetType().GetName() == "Shape_gr" && item->get_property_item("TimeLocationProject") == store->GetQItem("RoadChart"))
        ++n;
    return n;
  }
  std::unique_ptr<Memory_dc> picture(CKavraDrawingCtrl& chart) {
    ::RedrawWindow(chart.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    return pixel_test::screen_pixels(chart.m_hWnd);
  }
  // Whether the line of a row's activity passes near the middle of its ends.
  bool line_near_middle(CKavraDrawingCtrl& chart, const Memory_dc& pixels, const char* row) {
    Activity_span span;
    if (!read_activity_span(*store->GetQItem(row), span)) return false;
    CTimeLocChartManager& m = *chart.chart_manager();
    const Vu_point a = chart.GetArea()->AreaLP2Medium(m.logical_point(span.start, span.start_location));
    const Vu_point b = chart.GetArea()->AreaLP2Medium(m.logical_point(span.end, span.end_location));
    const Vu_rect around{(a.x + b.x) / 2 - 2, (a.y + b.y) / 2 - 2, (a.x + b.x) / 2 + 3, (a.y + b.y) / 2 + 3};
    return pixel_test::count_where(pixels, around, [](COLORREF c) { return c == line_rgb; }) > 0;
  }
  void basic_edit(const std::string& statements) {
    edit([&] {
      Store_vm vm(basic->interpreter());
      Store_vm_commander commander(vm);
      commander.execute_ui(statements, nullptr);
    });
  }

  Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Chart_page, TheSamplesRoadChartShowsALinePerActivityAndAPictureIsKept) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  char name[64] = {};
  ::GetClassNameA(chart->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "VQDrawingControl");
  EXPECT_EQ(chart->GetShapeManagerTypeName(), "CTimeLocShapeManager");
  ASSERT_EQ(chart->last_error(), "");
  ASSERT_NE(chart->chart_tool(), nullptr);
  EXPECT_EQ(chart->chart_tool()->elements().element_count(), road_rows());
  EXPECT_GT(road_rows(), 20u);
  auto pixels = picture(*chart);
  EXPECT_GT(pixel_test::count_where(*pixels, {0, 0, pixels->width(), pixels->height()},
                                    [](COLORREF c) { return c == line_rgb; }),
            500);
  EXPECT_TRUE(line_near_middle(*chart, *pixels, "S_A11"));
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/time-location-chart-page.png";
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(), file));
}

TEST_F(Chart_page, ChangesThroughTheStoreAndBasicMoveAddAndDropLines) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const std::size_t rows = chart->chart_tool()->elements().element_count();
  Xy_chart_elements& elements = chart->chart_tool()->elements();
  const Vu_rect before = elements.find_element(*store->GetQItem("S_A11"))->rect;

  // Basic moves the clearing's end to 2400 m
  basic_edit("T_A11.EndLoc = 2400");
  pump();
  EXPECT_EQ(chart->followed_changes(), 1u);
  const Vu_rect after = elements.find_element(*store->GetQItem("S_A11"))->rect;
  EXPECT_NEAR(after.bottom - after.top, 2400, 1);
  EXPECT_NE(after, before);
  auto pixels = picture(*chart);
  EXPECT_TRUE(line_near_middle(*chart, *pixels, "S_A11"));

  // a row added through the store, another deleted
  edit([&] {
    qItem* a = store->create_item(*store->GetEntityType("tl_Activity"), "T_Extra");
    store->set_property(*a, "StartDate", Property_value(kernel::q_date{vq_date_to_serial(vq_date(2024, 4, 1, 8, 0))}));
    store->set_property(*a, "EndDate", Property_value(kernel::q_date{vq_date_to_serial(vq_date(2024, 4, 12, 17, 0))}));
    store->set_property(*a, "StartLoc", Property_value(3600.0));
    store->set_property(*a, "EndLoc", Property_value(1800.0));
    qItem* row = store->create_item(*store->GetEntityType("Shape_gr"), "S_Extra");
    store->set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
    store->set_property(*row, "Activity", Property_value(a->GetId()));
    store->set_property(*row, "TimeLocationProject", Property_value(store->GetQItem("RoadChart")->GetId()));
  });
  pump();
  EXPECT_EQ(elements.element_count(), rows + 1);
  pixels = picture(*chart);
  EXPECT_TRUE(line_near_middle(*chart, *pixels, "S_Extra"));
  const kernel::Item_id a12 = store->GetQItem("S_A12")->GetId();
  edit([&] { store->delete_item(*store->GetQItem("S_A12")); });
  pump();
  EXPECT_EQ(elements.element_count(), rows);
  for (const Quad_element_info* e : elements.elements())
    EXPECT_TRUE(e->info.item && e->info.item->GetId() != a12) << "the deleted row has no element";
  EXPECT_EQ(elements.check(), "");
  // the chart's own axis lengthened: laid out anew, the same place lower in metres' terms
  const vq_date day(2024, 3, 5);
  const std::int32_t y3600 = chart->chart_manager()->logical_point(day, 3600).y;
  edit([&] { store->set_property(*store->GetQItem("RoadChart"), "LocationTo", Property_value(7200.0)); });
  pump();
  EXPECT_LT(chart->chart_manager()->logical_point(day, 3600).y, y3600);
  EXPECT_EQ(chart->chart_manager()->logical_point(day, 7200).y, y3600) << "the new end is at the old one's place";
  EXPECT_EQ(chart->chart_tool()->elements().element_count(), rows);
  // a change to something the chart does not show wakes nothing
  const std::size_t followed = chart->followed_changes();
  edit([&] { store->set_property(*store->GetQItem("Road"), "Name", Property_value(std::string("Ring road"))); });
  pump();
  EXPECT_EQ(chart->followed_changes(), followed);
}

// The drawing kinds from definitions: "_ggcFlags" of the control's code sets
// its options, kind 50 takes its master flag from the definition.
TEST_F(Chart_page, TheDrawingKindsTakeTheirOptionsFromTheirDefinition) {
  struct Case {
    int kind;
    const char* code;
    std::int32_t master;
    bool option0, option1, extra, master_flag;
    unsigned mode_bits;
    bool chart;
  };
  const Case cases[] = {
      {50, "", 0, false, false, false, false, 0, false},
      {50, "_ggcFlags = 3", 5, true, true, false, true, 0, false},
      {51, "_ggcFlags = 12", 5, false, false, true, false, 7, true},
      {51, "_ggcFlags = 0", 0, false, false, false, false, 0, true},
  };
  for (const Case& c : cases) {
    kernel::CDialogDef definition;
    definition.id = 9001;
    definition.name = "Drawing";
    definition.width = 400;
    definition.height = 300;
    definition.entity_type_id = store->GetEntityType("tl_Project")->GetId();
    kernel::CControlDef control;
    control.id = 9101;
    control.kind = static_cast<std::int16_t>(c.kind);
    control.x = 4;
    control.y = 4;
    control.width = 300;
    control.height = 200;
    control.name = "Drawing";
    control.presentation_code = c.code;
    control.master_id = c.master;
    control.value_expression = "Manager";
    control.target_expression = "Second";
    definition.controls.push_back(control);
    Dialog_controls_builder builder;
    builder.SetParentWindow(&host);
    builder.SetDocument(&document);
    ASSERT_TRUE(builder.CreateControls(definition));
    auto* made = dynamic_cast<CEntityDrawingCtrl*>(builder.FindControlByName("Drawing"));
    std::string problems;
    for (const std::string& p : builder.build_problems()) problems += p + "\n";
    ASSERT_NE(made, nullptr) << c.kind << " " << c.code << "\n" << problems;
    EXPECT_EQ(dynamic_cast<CKavraDrawingCtrl*>(made) != nullptr, c.chart);
    EXPECT_EQ(made->GetOptionFlag(0), c.option0) << c.code;
    EXPECT_EQ(made->GetOptionFlag(1), c.option1) << c.code;
    EXPECT_EQ(made->GetExtraOption(), c.extra) << c.code;
    EXPECT_EQ(made->GetModeBits(), c.mode_bits) << c.code;
    EXPECT_EQ(made->GetMasterFlag(), c.master_flag) << c.kind << " master " << c.master;
    EXPECT_EQ(made->GetShapeManagerTypeName(), "Manager");
    EXPECT_EQ(made->GetSecondaryName(), "Second");
    EXPECT_EQ(made->GetStyle() & 0x50010000u, 0x50010000u);
    builder.DestroyControls();
  }
}

TEST_F(Chart_page, TheAreaScrollsOnlyFromItsEdgesRelinksUnlessSuppressedAndTakesEvent200) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  CDrawingControlArea& area = *chart->GetArea();
  RECT client{};
  ::GetClientRect(chart->m_hWnd, &client);
  struct Case {
    POINT at;
    bool in;
    long zone;
  };
  const Case cases[] = {
      {{2, client.bottom / 2}, true, 5},
      {{client.right - 2, client.bottom / 2}, true, 6},
      {{client.right / 2, 1}, true, 7},
      {{client.right / 2, client.bottom - 1}, true, 8},
      {{client.right / 2, client.bottom / 2}, false, 0},
  };
  for (const Case& c : cases) {
    long zone = -1;
    EXPECT_EQ(area.IsPointInScrollZone(c.at.x, c.at.y, zone), c.in) << c.at.x << "," << c.at.y;
    EXPECT_EQ(zone, c.zone) << c.at.x << "," << c.at.y;
  }
  // inside the client but outside the drawing shrunk by 4: never a zone
  const Vu_rect drawing = area.GetLogDrawingRect();
  area.SetLogDrawingRect({drawing.left, drawing.top, drawing.left + 200, drawing.bottom});
  long zone = -1;
  EXPECT_FALSE(area.IsPointInScrollZone(client.right - 2, client.bottom / 2, zone));
  EXPECT_EQ(zone, 0);
  area.SetLogDrawingRect(drawing);

  const int relinks = chart->relinks();
  chart->SetSuppressRelink(true);
  area.SetLinks();
  EXPECT_EQ(chart->relinks(), relinks);
  chart->SetSuppressRelink(false);
  area.SetLinks();
  EXPECT_EQ(chart->relinks(), relinks + 1);

  EXPECT_FALSE(area.OnAreaEvent(201, 0, 0));
  EXPECT_FALSE(area.OnAreaEvent(0, 0, 0));
  EXPECT_TRUE(area.OnAreaEvent(area_event::quad_index_changed, 0, 0));
}

// Pixels of `after` that differ from `before` moved by (dx, dy), over `r`.
int shifted_mismatches(const Memory_dc& before, const Memory_dc& after, const Vu_rect& r, int dx, int dy) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += before.pixel(x + dx, y + dy) != after.pixel(x, y) ? 1 : 0;
  return n;
}

TEST_F(Chart_page, AZoomedChartScrollsByWheelAndScrollBarsAndShowsTheMovedPicture) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  CDrawingControlArea& area = *chart->GetArea();
  const HWND window = chart->m_hWnd;
  RECT client{};
  ::GetClientRect(window, &client);
  const Vu_rect drawing = area.GetLogDrawingRect();
  const auto top_left = [&] { return area.GetLogTopLeft(); };
  const auto wheel = [&](WPARAM keys, int delta) {
    ::SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), 0);
    pump();
  };
  const auto click = [&](Vu_point at) {
    ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    pump();
  };
  Scrollbar* vertical = chart->FindScrollbar(CDrawingControl::vertical_bar_key);
  Scrollbar* horizontal = chart->FindScrollbar(CDrawingControl::horizontal_bar_key);
  ASSERT_TRUE(vertical && horizontal);

  // the whole chart fits: no bars, the wheel moves nothing
  auto fitted = picture(*chart);
  EXPECT_FALSE(vertical->is_shown());
  EXPECT_FALSE(horizontal->is_shown());
  wheel(0, -WHEEL_DELTA);
  wheel(MK_SHIFT, -WHEEL_DELTA);
  EXPECT_EQ(top_left(), drawing_top_left(drawing));

  // twice as large about the centre: the middle of the chart stays in the middle
  const Vu_point centre = area.Medium2AreaLP(Vu_point{client.right / 2, client.bottom / 2});
  chart->SetZoom(2.0, true);
  EXPECT_DOUBLE_EQ(chart->GetZoom(), 2.0);
  const Vu_point still = area.AreaLP2Medium(centre);
  EXPECT_NEAR(still.x, client.right / 2, 1);
  EXPECT_NEAR(still.y, client.bottom / 2, 1);
  auto zoomed = picture(*chart);
  ASSERT_TRUE(vertical->is_shown() && horizontal->is_shown());
  EXPECT_EQ(chart->get_scroll_page(CDrawingControl::vertical_bar_key), 5000);
  EXPECT_NEAR(chart->get_scroll_position(CDrawingControl::vertical_bar_key), 5000, 10);
  {
    // a line brought to the middle of the view is drawn at its zoomed place
    const Vu_point kept = area.GetLogTopLeft();
    Activity_span span;
    ASSERT_TRUE(read_activity_span(*store->GetQItem("S_A11"), span));
    CTimeLocChartManager& m = *chart->chart_manager();
    const Vu_point a = m.logical_point(span.start, span.start_location), b = m.logical_point(span.end, span.end_location);
    const Vu_rect view = area.Medium2AreaLP(area.GetPhysicalRect());
    chart->ScrollTo({(a.x + b.x) / 2 - view.width() / 2, (a.y + b.y) / 2 - view.height() / 2});
    EXPECT_TRUE(line_near_middle(*chart, *picture(*chart), "S_A11"));
    chart->ScrollTo(kept);
    ASSERT_EQ(area.GetLogTopLeft(), kept);
  }
  // the bars are drawn with their thumbs
  const COLORREF thumb = Scrollbar::thumb_colour(vertical->shade(), false);
  EXPECT_GT(pixel_test::count(*zoomed, vertical->thumb_rect(), thumb), 0);
  EXPECT_GT(pixel_test::count(*zoomed, horizontal->thumb_rect(), thumb), 0);

  // a wheel notch: 19 pixels down, with Shift 19 to the right; the picture moves with it
  const Vu_rect inner{0, 0, client.right - Scrollbar::thickness - 20, client.bottom - Scrollbar::thickness - 20};
  Vu_point before = top_left();
  wheel(0, -WHEEL_DELTA);
  EXPECT_EQ(area.logical_to_pixels(top_left().y - before.y), CDrawingControl::wheel_step_pixels);
  EXPECT_EQ(top_left().x, before.x);
  auto down = picture(*chart);
  EXPECT_EQ(shifted_mismatches(*zoomed, *down, inner, 0, CDrawingControl::wheel_step_pixels), 0);
  wheel(MK_SHIFT, -WHEEL_DELTA);
  EXPECT_EQ(area.logical_to_pixels(top_left().x - before.x), CDrawingControl::wheel_step_pixels);
  auto right = picture(*chart);
  EXPECT_EQ(shifted_mismatches(*down, *right, inner, CDrawingControl::wheel_step_pixels, 0), 0);
  wheel(0, WHEEL_DELTA);
  wheel(MK_SHIFT, WHEEL_DELTA);
  EXPECT_EQ(top_left(), before);

  // the bar's arrows step a line, its track a page; the button is let go
  const Vu_rect bar = vertical->get_rect();
  before = top_left();
  click({bar.left + bar.width() / 2, bar.bottom - 2});
  EXPECT_EQ(area.logical_to_pixels(top_left().y - before.y), CDrawingControl::wheel_step_pixels);
  EXPECT_EQ(::GetCapture(), nullptr);
  click({bar.left + bar.width() / 2, bar.top + 2});
  EXPECT_EQ(top_left(), before);
  const Vu_rect visible = area.Medium2AreaLP(area.GetPhysicalRect());
  chart->ScrollTo({0, 0});
  click({bar.left + bar.width() / 2, vertical->thumb_rect().bottom + 4});
  EXPECT_EQ(top_left().y, drawing.top + visible.height());

  // dragging the thumb to the end: the drawing's bottom edge at the window's, never past it
  const Vu_rect t = vertical->thumb_rect();
  const Vu_point grab{t.left + t.width() / 2, t.top + t.height() / 2};
  ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
  ::SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, client.bottom + 200));
  ::SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(grab.x, client.bottom + 200));
  pump();
  EXPECT_EQ(top_left().y, drawing.bottom - visible.height());
  EXPECT_EQ(chart->get_scroll_position(CDrawingControl::vertical_bar_key), 10000);
  wheel(0, -WHEEL_DELTA);
  EXPECT_EQ(top_left().y, drawing.bottom - visible.height());
  chart->ScrollTo({drawing.left - 500, drawing.top - 500});
  EXPECT_EQ(top_left(), drawing_top_left(drawing));

  // back to the whole chart: the first picture again
  chart->SetZoom(1.0, true);
  EXPECT_EQ(top_left(), drawing_top_left(drawing));
  auto again = picture(*chart);
  EXPECT_FALSE(vertical->is_shown());
  EXPECT_EQ(shifted_mismatches(*fitted, *again, {0, 0, client.right, client.bottom}, 0, 0), 0);
}

TEST_F(Chart_page, ZoomToRectFillsTheViewWithinItsLimits) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  CDrawingControlArea& area = *chart->GetArea();
  const std::int32_t pixel = area.pixels_to_logical(1);
  struct Case {
    const char* what;
    int width_pixels, height_pixels;
    double zoom;  // 0: unchanged
  };
  const Case cases[] = {
      {"10 pixels wide", 10, 200, 0},
      {"10 pixels high", 200, 10, 0},
      {"11 pixels: at most 20 times", 11, 11, 20.0},
      {"the whole view: at least 5 times", 5000, 5000, 5.0},
  };
  for (const Case& c : cases) {
    chart->SetZoom(1.0, false);
    chart->ScrollTo({0, 0});
    const Vu_rect r{400, 300, 400 + c.width_pixels * pixel, 300 + c.height_pixels * pixel};
    chart->ZoomToRect(r);
    if (c.zoom == 0) {
      EXPECT_DOUBLE_EQ(chart->GetZoom(), 1.0) << c.what;
      EXPECT_EQ(area.GetLogTopLeft(), (Vu_point{0, 0})) << c.what;
      continue;
    }
    EXPECT_DOUBLE_EQ(chart->GetZoom(), c.zoom) << c.what;
    Vu_point expected{r.left, r.top};
    chart->ClampTopLeft(expected);
    EXPECT_EQ(area.GetLogTopLeft(), expected) << c.what;
  }
  // a zoom equal to the current one neither moves nor repaints
  chart->SetZoom(2.0, false);
  chart->ScrollTo({1000, 1000});
  const Vu_point at = area.GetLogTopLeft();
  pump();
  ::ValidateRect(chart->m_hWnd, nullptr);
  chart->SetZoom(2.0, true);
  EXPECT_EQ(area.GetLogTopLeft(), at);
  EXPECT_FALSE(::GetUpdateRect(chart->m_hWnd, nullptr, FALSE));
}

}  // namespace
