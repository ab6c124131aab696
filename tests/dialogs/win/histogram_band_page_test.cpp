// The histogram band under the sample's time-location chart under Wine: the
// crews' bars lie under the chart's dates, and stay there when the chart is
// zoomed and scrolled; the tip is the value under the mouse; a store change
// and the tracker's "Refresh" button compute the band again. The picture is
// kept as a PNG file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "charts/histogram/histogram_tool_ext.h"
#include "charts/histogram/win/histogram_band_shape.h"
#include "charts/xy/win/drawing_control.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "spreadsheet/window/column_editor.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using kernel::Property_value;
using win_test::pump;

class Chart_band : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    install_histogram_band();
    document.basic = &basic->interpreter();
    document.store = store.get();
    document.library = &library;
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
  // The sample's chart page showing the road's chart, and its one band.
  CKavraDrawingCtrl* open_road_chart() {
    static const int tools = create_standard_graphics_tools(Graph_resources::get_instance().GetGraphicsManager());
    (void)tools;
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
    EXPECT_NE(chart, nullptr);
    return chart;
  }
  Histogram_shape* band_of(CKavraDrawingCtrl& chart) {
    EXPECT_EQ(chart.bands().size(), 1u);
    return chart.bands().empty() ? nullptr : dynamic_cast<Histogram_shape*>(chart.bands().front());
  }
  std::unique_ptr<Memory_dc> picture(CKavraDrawingCtrl& chart) {
    ::RedrawWindow(chart.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    return pixel_test::screen_pixels(chart.m_hWnd);
  }
  // Every bar begins and ends where the chart draws its dates, in the device pixels of now.
  void expect_bars_under_their_dates(CKavraDrawingCtrl& chart, Histogram_shape& band) {
    const Resource_histogram_data& d = band.host()->frame().resource().data();
    ASSERT_FALSE(d.rows.empty());
    ASSERT_FALSE(d.rows[0].bars.empty());
    CTimeLocChartManager& m = *chart.chart_manager();
    const auto x_of = [&](const vq_date& date) {
      return chart.GetArea()->AreaLP2Medium(Vu_point{m.time_to_logical(date), 0}).x;
    };
    for (const Resource_histogram_bar& bar : d.rows[0].bars) {
      EXPECT_NEAR(bar.start_pos, x_of(bar.start), 1);
      EXPECT_NEAR(bar.end_pos, x_of(bar.end), 1);
    }
  }
  // Posted as the mouse gives them: the pointer's gesture runs its own loop over the queue.
  void click(HWND window, POINT at) {
    ::PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    pump();
  }
  void keep(const Memory_dc& pixels, const char* name) {
    const char* dir = std::getenv("KAVRA_ARTIFACTS");
    const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/" + name;
    EXPECT_TRUE(png_test::save_png(pixels.dc(), pixels.width(), pixels.height(), file));
  }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Chart_band, TheCrewsBarsLieUnderTheChartsDatesAlsoZoomedAndScrolled) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  ASSERT_NE(band->host(), nullptr);
  EXPECT_EQ(band->presentation(), "Crews by week");
  // under the locations, inside the drawing
  CTimeLocChartManager& m = *chart->chart_manager();
  const Vu_rect r = band->GetRect(chart->GetArea(), false);
  EXPECT_GT(r.top, m.logical_point(m.time_range_start(), 3600.0).y);
  EXPECT_LE(r.bottom, chart->GetArea()->GetLogDrawingRect().bottom);

  auto pixels = picture(*chart);
  ASSERT_TRUE(band->host()->error().empty()) << band->host()->error();
  ASSERT_NO_FATAL_FAILURE(expect_bars_under_their_dates(*chart, *band));
  keep(*pixels, "time-location-chart-band.png");
  // the first week's three crews in their interval's colour, under the chart
  const Resource_histogram_data& d = band->host()->frame().resource().data();
  const Resource_histogram_bar& first = d.rows[0].bars.front();
  EXPECT_EQ(first.value, 3);
  const Vu_rect device = chart->GetArea()->AreaLP2Medium(r);
  const Vu_rect under{first.start_pos + 1, device.top, first.end_pos - 1, device.bottom};
  EXPECT_GT(pixel_test::count_where(*pixels, under, [&](COLORREF c) { return c == first.color; }), 20);
  // a line of the chart's multi-chart: its label in the line's strip, the first days' bars clear of it
  ASSERT_NE(band->attached_line(), nullptr);
  EXPECT_EQ(band->label(), "Crews");
  const Vu_rect strip = chart->GetArea()->AreaLP2Medium(band->GetLegendRect(chart->GetArea(), false));
  ASSERT_FALSE(strip.is_empty());
  EXPECT_EQ(strip.top, device.top);
  const auto ink = [](const Memory_dc& p, const Vu_rect& r) {
    return pixel_test::count_where(p, r, [](COLORREF c) { return c == RGB(0x20, 0x20, 0x20); });
  };
  const int label_ink = ink(*pixels, {strip.left, strip.top, strip.left + 120, strip.bottom});
  EXPECT_GT(label_ink, 10);
  EXPECT_EQ(strip.height(), multi_chart::label_pixels);
  const std::int32_t middle = (strip.bottom + device.bottom) / 2;
  const Vu_rect first_days{first.start_pos + 1, middle - 5, first.start_pos + 5, middle + 5};
  EXPECT_EQ(pixel_test::count_where(*pixels, first_days, [&](COLORREF c) { return c == first.color; }),
            first_days.width() * first_days.height());
  // the tip of a point of that bar is its value
  std::string tip;
  for (std::int32_t y = device.top; y < device.bottom && tip.find(": 3") == std::string::npos; ++y)
    tip = chart->GetShapeTooltip(POINT{(first.start_pos + first.end_pos) / 2, y});
  EXPECT_EQ(tip, "Crews: 3");

  // zoomed and scrolled, the bars move with the dates
  const int before = band->computations();
  chart->SetZoom(2.0, false);
  const Vu_rect drawing = chart->GetArea()->GetLogDrawingRect();
  chart->ScrollTo({drawing.left + drawing.width() / 4, drawing.bottom});
  pixels = picture(*chart);
  EXPECT_GT(band->computations(), before);
  ASSERT_NO_FATAL_FAILURE(expect_bars_under_their_dates(*chart, *band));
  // the label and its strip zoom with the chart
  const Vu_rect zoomed = chart->GetArea()->AreaLP2Medium(band->GetLegendRect(chart->GetArea(), false));
  EXPECT_EQ(zoomed.height(), 2 * multi_chart::label_pixels);
  chart->ScrollTo({drawing.left, drawing.bottom});
  pixels = picture(*chart);
  const Vu_rect seen = chart->GetArea()->AreaLP2Medium(band->GetLegendRect(chart->GetArea(), false));
  EXPECT_GT(ink(*pixels, {seen.left, seen.top, seen.left + 240, seen.bottom}), label_ink * 3 / 2)
      << "the label's text is drawn larger";
}

TEST_F(Chart_band, AStoreChangeAndTheRefreshButtonComputeTheBandAgain) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  (void)picture(*chart);
  const int first = band->computations();
  ASSERT_GE(first, 1);
  // a repaint with nothing changed draws the last computation
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), first);

  // a moved activity: the next paint computes from the store again
  kernel::qItem* activity = store->GetQItem("Road")->get_collection("Activities")->GetItemAtPos(0);
  ASSERT_NE(activity, nullptr);
  edit([&] { store->set_property(*activity, "Duration", Property_value(9.0)); });
  settle();
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), first + 1);
  EXPECT_FALSE(band->host()->stale());

  // selected, the band shows its tracker; its button computes it anew
  const Vu_rect device = chart->GetArea()->AreaLP2Medium(band->GetRect(chart->GetArea(), false));
  const POINT body{(device.left + device.right) / 2, device.bottom - 3};
  click(chart->m_hWnd, body);
  ASSERT_TRUE(chart->GetArea()->IsSelected(band));
  auto pixels = picture(*chart);
  const COLORREF corner = histogram_band::corner_colour;
  keep(*pixels, "time-location-chart-band-selected.png");
  // the top-right corner (the button covers the top-left one)
  EXPECT_GT(pixel_test::count_where(*pixels, {device.right - 10, device.top, device.right, device.top + 10},
                                    [&](COLORREF c) { return c == corner; }),
            4);
  const int shown = band->computations();
  const POINT button{device.left + histogram_band::button_width / 2, device.top + histogram_band::button_height / 2};
  click(chart->m_hWnd, button);
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), shown + 1);
}

// The column editor's window in place of its dialog: it counts its runs and
// the columns it was shown, and ends as told.
struct Scripted_editor_window : iColumn_editor_window {
  static inline int runs = 0;
  static inline std::size_t columns = 0;
  static inline bool apply = false;
  bool run(Column_editor& editor) override {
    ++runs;
    columns = editor.listed_row_count();
    return apply;
  }
};

TEST_F(Chart_band, ADoubleClickOpensTheColumnEditorOfTheBandsPresentation) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  (void)picture(*chart);
  const int computed = band->computations();
  const Vu_rect device = chart->GetArea()->AreaLP2Medium(band->GetRect(chart->GetArea(), false));
  const POINT at{(device.left + device.right) / 2, device.bottom - 5};
  install_histogram_tool();
  histogram_tool_ext().set_setup_window(
      []() -> std::unique_ptr<iColumn_editor_window> { return std::make_unique<Scripted_editor_window>(); });
  Scripted_editor_window::runs = 0;
  Scripted_editor_window::apply = false;
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  pump();
  // the editor over the band's presentation, its columns listed
  EXPECT_EQ(Scripted_editor_window::runs, 1);
  EXPECT_GT(Scripted_editor_window::columns, 0u);
  // cancelled: the band is not computed anew
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), computed);
  // applied: the band computes anew
  Scripted_editor_window::apply = true;
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(chart->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  pump();
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), computed + 1);
}

TEST_F(Chart_band, TheProjectsCalendarTakenAwayComputesTheBandAnew) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  (void)picture(*chart);
  // the road works by its calendar
  EXPECT_EQ(band->host()->frame().calendar_mode(), 1);
  const Presentation_contract* before = band->host()->frame().contract().get();
  edit([&] { store->set_property(*store->GetQItem("Road"), "Calendar", Property_value(kernel::Item_id{})); });
  settle();
  (void)picture(*chart);
  EXPECT_EQ(band->host()->frame().calendar_mode(), 0);
  // a fresh contract, not the rows read again
  EXPECT_NE(band->host()->frame().contract().get(), before);
}

TEST_F(Chart_band, ABandOfNoChartLineIsNotDrawn) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  // the band's line taken away: laid out anew, the band is detached
  edit([&] { store->set_property(*store->GetQItem("RoadChartCrews"), "Line", Property_value(kernel::Item_id{})); });
  settle();
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->attached_line(), nullptr);
  EXPECT_FALSE(band->CanBeDrawn(*chart->GetArea()));
  (void)picture(*chart);
  EXPECT_EQ(band->computations(), 0);
}

// The row a band's line is drawn by taken off the line lays the chart out
// anew without the band; put back, the band is drawn on the line again.
TEST_F(Chart_band, TheLinesShapeRowTakenOffAndPutBackLaysTheChartOutAnew) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Histogram_shape* band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  ASSERT_NE(band->attached_line(), nullptr);
  kernel::qItem* line_row = store->GetQItem("S_RoadChartCrewLine");
  const kernel::Item_id line = store->GetQItem("RoadChartCrewLine")->GetId();
  edit([&] { store->set_property(*line_row, "MultiChartLine", Property_value(kernel::Item_id{})); });
  settle();
  band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->attached_line(), nullptr) << "a line without its shape row holds no band";
  edit([&] { store->set_property(*line_row, "MultiChartLine", Property_value(line)); });
  settle();
  band = band_of(*chart);
  ASSERT_NE(band, nullptr);
  EXPECT_NE(band->attached_line(), nullptr);
  (void)picture(*chart);
  EXPECT_GE(band->computations(), 1);
}

TEST_F(Chart_band, AHiddenBandLeavesTheChartItsWholeHeight) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->bands().size(), 1u);
  // hidden while shown: the chart is laid out anew without it
  edit([&] { store->set_property(*store->GetQItem("RoadChartCrews"), "Visible", Property_value(std::int32_t{0})); });
  settle();
  EXPECT_TRUE(chart->bands().empty());
  RECT client{};
  ::GetClientRect(chart->m_hWnd, &client);
  CTimeLocChartManager& m = *chart->chart_manager();
  const std::int32_t bottom = chart->GetArea()->AreaLP2Medium(m.logical_point(m.time_range_start(), 3600.0)).y;
  EXPECT_NEAR(bottom, client.bottom - CKavraDrawingCtrl::margin_pixels, 1);
}

}  // namespace
