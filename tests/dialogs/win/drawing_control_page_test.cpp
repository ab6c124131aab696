// The time-location chart page of the repository under Wine: the builder's
// drawing-control kinds make "VQDrawingControl" windows, the sample's road
// chart shows a line per activity (kept as a picture), and changes made
// through the store and through Basic move, add and drop lines without a
// reload. The area's hooks: scroll zones, relinking and area events. The
// clipboard and dragging rows to other windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "charts/xy/position_indicator.h"
#include "charts/xy/win/drawing_control.h"
#include "charts/xy/win/mouse_zoomer.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/entity_clipboard.h"
#include "platform/vudure/tools.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/win/operation_menu.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"
#include "support/clipboard_text.h"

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
  CKavraDrawingCtrl* open_road_chart(const char* name = "RoadChart") {
    // the program's tools, the pointer selected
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
    page->ShowItem(store->GetQItem(name));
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
  // The middle of a row's line in the chart's client pixels.
  POINT line_middle(CKavraDrawingCtrl& chart, const char* row) {
    Activity_span span;
    EXPECT_TRUE(read_activity_span(*store->GetQItem(row), span));
    CTimeLocChartManager& m = *chart.chart_manager();
    const Vu_point a = chart.GetArea()->AreaLP2Medium(m.logical_point(span.start, span.start_location));
    const Vu_point b = chart.GetArea()->AreaLP2Medium(m.logical_point(span.end, span.end_location));
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  // Posted as the mouse gives them: the pointer's gesture runs its own loop over the queue.
  void click(HWND window, POINT at) {
    ::PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    pump();
  }
  // A key pressed with Ctrl and Shift held or not, as the thread's key state says.
  void key(HWND window, UINT vk, bool control = false, bool shift = false) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    ::SendMessageA(window, WM_KEYDOWN, vk, 1);
    ::SendMessageA(window, WM_KEYUP, vk, 0xC0000001);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    pump();
  }
  basic_value global(const char* name) { return basic->interpreter().GetValue(name); }
  vq_date global_date(const char* name) {
    vq_date d;
    EXPECT_TRUE(vq_date_from_serial(global(name).to_date(), d)) << name;
    return d;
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

// The context menu's refresh waits for the thread's update queue: asked for
// twice, the chart is filled once, with the rows added meanwhile.
TEST_F(Chart_page, TheChartsRefreshIsQueuedAndFillsItOnce) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Time_loc_collection_tool* tool = chart->chart_tool();
  ASSERT_NE(tool, nullptr);
  Thread_update_queue& queue = thread_update_queue();
  (void)queue.deliver_pending();
  const std::size_t before = tool->elements().element_count();
  // a row made straight in the store, which tells no one: the refresh takes it
  qItem* row = store->create_item(*store->GetEntityType("Shape_gr"), "S_Refreshed");
  store->set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
  store->set_property(*row, "Activity", Property_value(store->GetQItem("T_A11")->GetId()));
  store->set_property(*row, "TimeLocationProject", Property_value(store->GetQItem("RoadChart")->GetId()));
  ASSERT_EQ(road_rows(), before + 1);
  EXPECT_EQ(tool->elements().element_count(), before);
  for (int i = 0; i < 2; ++i) ::SendMessageA(chart->m_hWnd, WM_COMMAND, CKavraDrawingCtrl::refresh_command, 0);
  ASSERT_EQ(queue.pending().size(), 1u);
  EXPECT_EQ(tool->elements().element_count(), before) << "nothing before the queue is flushed";
  EXPECT_EQ(queue.deliver_pending(), 1u);
  EXPECT_EQ(tool->queued_refreshes(), 1);
  EXPECT_EQ(tool->last_refresh_mode(), time_loc_update::refresh_mode);
  EXPECT_EQ(tool->elements().element_count(), before + 1);
}

// The texts of the context menu that shows next, and the entry to choose in
// it (read by a timer of this thread while the menu runs its own loop).
struct Menu_reader {
  static inline std::vector<std::string> shown;
  static inline std::string choice;
  static void CALLBACK read(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu || !::IsWindowVisible(menu)) return;
    ::KillTimer(nullptr, id);
    auto* h = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
    int downs = 0, chosen = -1;
    for (int i = 0; h && i < ::GetMenuItemCount(h); ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_DATA;
      ::GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &info);
      // the menu manager draws them: their texts are its records'
      const SDrawingInfo* record = (info.fType & MFT_OWNERDRAW) ? menu_manager.record_of(info.dwItemData) : nullptr;
      const bool separator = record ? record->separator : (info.fType & MFT_SEPARATOR) != 0;
      shown.push_back(record ? (separator ? "-" : record->text) : "(not owner-drawn)");
      if (!separator && chosen < 0) ++downs;
      if (record && record->text == choice) chosen = downs;
    }
    for (int j = 0; j < chosen; ++j) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 1);
    ::PostMessageA(menu, WM_KEYDOWN, chosen > 0 ? VK_RETURN : VK_ESCAPE, 1);
  }
  static void arm(std::string entry) {
    shown.clear();
    choice = std::move(entry);
    ::SetTimer(nullptr, 0, 50, read);
  }
};

// A tool that offers entries of its own: they replace the chart's.
class Offering_tool : public CTool {
public:
  Offering_tool() : CTool(4711) {}
  bool BuildContextMenu(std::vector<Vu_menu_item>& menu) override {
    menu.push_back({7, "Tool action"});
    menu.push_back({8, "Other action", true});
    return true;
  }
};

// A right click opens the chart's menu, drawn by the menu manager: the
// pointer offers nothing, so the chart's own "Refresh" shows, followed by a
// separator; choosing it queues the refresh. A tool with entries of its own
// shows those instead, and an entry that is one of the menu manager's
// actions runs there. "Properties" ends both.
TEST_F(Chart_page, TheContextMenuShowsTheToolsEntriesOrTheChartsOwnAndRunsTheChosenOne) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Time_loc_collection_tool* tool = chart->chart_tool();
  ASSERT_NE(tool, nullptr);
  Thread_update_queue& queue = thread_update_queue();
  (void)queue.deliver_pending();
  POINT at{200, 150};
  ::ClientToScreen(chart->m_hWnd, &at);
  Menu_reader::arm("Refresh");
  ::SendMessageA(chart->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(at.x, at.y));
  pump();
  // in panel mode, the program's default, "Properties" ends every menu
  ASSERT_TRUE(GetUIMode() & ui_mode::panels);
  EXPECT_EQ(Menu_reader::shown, (std::vector<std::string>{"Refresh", "-", "Properties"}));
  ASSERT_EQ(queue.pending().size(), 1u) << "the chosen command came back and queued the refresh";
  EXPECT_EQ(queue.deliver_pending(), 1u);
  EXPECT_EQ(tool->last_refresh_mode(), time_loc_update::refresh_mode);

  CGraphicsManager& graphics = Graph_resources::get_instance().GetGraphicsManager();
  graphics.AddTool(new Offering_tool);
  const std::int32_t kept_tool = graphics.SelectTool(4711);
  std::vector<std::pair<UINT, int>> ran;
  menu_manager.set_action_handler([&](UINT id, int mode) {
    ran.emplace_back(id, mode);
    return true;
  });
  Menu_reader::arm("Tool action");
  ::SendMessageA(chart->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(-1, -1));
  pump();
  menu_manager.set_action_handler(nullptr);
  graphics.SelectTool(kept_tool);
  EXPECT_EQ(Menu_reader::shown, (std::vector<std::string>{"Tool action", "Other action", "-", "Properties"}));
  EXPECT_EQ(ran, (std::vector<std::pair<UINT, int>>{{7u, 1}}));
  EXPECT_TRUE(queue.pending().empty()) << "no refresh from the tool's entry";
}

kernel::UOKernel* g_chart_operations = nullptr;
kernel::UOKernel* chart_operations_of(kernel::qStore& store) {
  return g_chart_operations && &g_chart_operations->store() == &store ? g_chart_operations : nullptr;
}

// The store's user operations and a selection set of their own, for one case.
struct Chart_operations_scope {
  kernel::UOKernel operations;
  kernel::iSelection_set selection;
  kernel::iSelection_set* const kept = kernel::focus_activator.selection;
  Chart_operations_scope(kernel::qStore& store, Viz_interpreter& interpreter)
      : operations(store, interpreter), selection(store) {
    g_chart_operations = &operations;
    kernel::set_user_operations_finder(&chart_operations_of);
    kernel::focus_activator.selection = &selection;
  }
  Chart_operations_scope(const Chart_operations_scope&) = delete;
  Chart_operations_scope& operator=(const Chart_operations_scope&) = delete;
  ~Chart_operations_scope() {
    kernel::focus_activator.selection = kept;
    kernel::set_user_operations_finder(nullptr);
    g_chart_operations = nullptr;
  }
};

// With two lines selected the menu, opened by the right button, is the selection's: the sample's
// operations of chart lines and, through each line's activity, of the planned
// activities, only those that apply to both; no tool's or chart's entries.
// The chosen one runs on both lines in one undo step and the chart follows.
// A store that offers no operations leaves only "Properties".
TEST_F(Chart_page, SeveralSelectedLinesOfferTheirCommonOperationsAndOneRunsOnAllAsOneStep) {
  const Chart_operations_scope scope(*store, basic->interpreter());
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  click(window, line_middle(*chart, "S_A11"));
  const POINT second = line_middle(*chart, "S_A12");
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(second.x, second.y));
  ::PostMessageA(window, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(second.x, second.y));
  pump();
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 2u);
  const auto start_of = [&](const char* activity) { return store->GetQItem(activity)->get_property_date("StartDate").days; };
  const double a11 = start_of("T_A11"), a12 = start_of("T_A12"), a13 = start_of("T_A13");
  const std::size_t undo = thread->store_state->undo_count();
  const std::size_t followed = chart->followed_changes();
  // the menu comes with the right button's release over a line
  Menu_reader::arm("Move one day later");
  ::PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(second.x, second.y));
  ::PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(second.x, second.y));
  pump();
  ASSERT_FALSE(Menu_reader::shown.empty());
  EXPECT_EQ(Menu_reader::shown.front(), "Move one day later");
  EXPECT_EQ(Menu_reader::shown.back(), "Properties");
  const auto offered = [](const char* text) {
    return std::find(Menu_reader::shown.begin(), Menu_reader::shown.end(), text) != Menu_reader::shown.end();
  };
  EXPECT_TRUE(offered("Shift one day later")) << "the planned activities' operations come along";
  EXPECT_FALSE(offered("Refresh")) << "the chart's own entry is not the selection's";
  settle();
  EXPECT_DOUBLE_EQ(start_of("T_A11"), a11 + 1);
  EXPECT_DOUBLE_EQ(start_of("T_A12"), a12 + 1);
  EXPECT_DOUBLE_EQ(start_of("T_A13"), a13) << "only the selected lines";
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);
  EXPECT_GT(chart->followed_changes(), followed) << "the lines moved without a reload";
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(start_of("T_A11"), a11);
  EXPECT_DOUBLE_EQ(start_of("T_A12"), a12);

  // nothing offered for the selection: only what ends every menu
  kernel::set_user_operations_finder(nullptr);
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 2u);
  Menu_reader::arm("(nothing)");
  POINT at = second;
  ::ClientToScreen(window, &at);
  ::SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(at.x, at.y));
  pump();
  EXPECT_EQ(Menu_reader::shown, (std::vector<std::string>{"Properties"}));
  EXPECT_EQ(thread->store_state->undo_count(), undo);
}

// With one line selected the menu is its entry server's: the line's own
// operations, then the chart's "Refresh"; the chosen one runs on that line
// alone as one undo step. With no line selected only the chart's own show.
TEST_F(Chart_page, OneSelectedLineOffersItsItemsOperationsBeforeTheChartsOwn) {
  const Chart_operations_scope scope(*store, basic->interpreter());
  install_item_operation_menus();
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  const POINT line = line_middle(*chart, "S_A11");
  click(window, line);
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  const auto start_of = [&](const char* activity) { return store->GetQItem(activity)->get_property_date("StartDate").days; };
  const double a11 = start_of("T_A11"), a12 = start_of("T_A12");
  const std::size_t undo = thread->store_state->undo_count();
  Menu_reader::arm("Move one day later");
  POINT at = line;
  ::ClientToScreen(window, &at);
  ::SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(at.x, at.y));
  pump();
  ASSERT_FALSE(Menu_reader::shown.empty());
  EXPECT_EQ(Menu_reader::shown.front(), "Move one day later");
  ASSERT_GE(Menu_reader::shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(Menu_reader::shown.end() - 4, Menu_reader::shown.end()),
            (std::vector<std::string>{"-", "Refresh", "-", "Properties"}));
  settle();
  EXPECT_DOUBLE_EQ(start_of("T_A11"), a11 + 1);
  EXPECT_DOUBLE_EQ(start_of("T_A12"), a12) << "only the selected line";
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1);

  // nothing selected: the chart's own entries alone
  chart->GetArea()->UnselectAll(true);
  Menu_reader::arm("(nothing)");
  POINT empty{4, 4};
  ::ClientToScreen(window, &empty);
  ::SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(empty.x, empty.y));
  pump();
  EXPECT_EQ(Menu_reader::shown, (std::vector<std::string>{"Refresh", "-", "Properties"}));
}

// The site plan's depot, selected with a click, sized with the mouse by its
// bottom-right handle: its width and height grow by the plan's units of the
// drag, its pins stay, it is painted over its new size, and one undo takes
// the whole gesture back.
TEST_F(Chart_page, AFiguresHandleDraggedWithTheMouseSizesItInOneUndoStep) {
  CKavraDrawingCtrl* chart = open_road_chart("SitePlan");
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  picture(*chart);
  qItem* depot = store->GetQItem("P_Depot");
  auto* shape = dynamic_cast<CFigureShape*>(chart->chart_tool()->find_shape(store->GetQItem("S_Depot")));
  ASSERT_NE(shape, nullptr);
  Vu_rect logical;
  ASSERT_TRUE(shape->chart_rect(*chart->GetArea(), logical));
  const Vu_rect drawn = chart->GetArea()->AreaLP2Medium(logical);
  click(window, {(drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2});
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  const auto num = [depot](const char* name) { return depot->get_property_num(name); };
  const double x0 = num("StartPinX"), y0 = num("StartPinY"), w0 = num("Width"), h0 = num("Height");
  const std::size_t undo = thread->store_state->undo_count();
  const POINT corner{drawn.right, drawn.bottom};
  const POINT to{corner.x + 30, corner.y + 20};
  ::PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(corner.x, corner.y));
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
  ::PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(corner.x + 15, corner.y + 10));
  ::PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  pump();
  settle();
  // a pixel of the plan, in its units
  const double unit = w0 / (drawn.right - drawn.left);
  EXPECT_NEAR(num("Width") - w0, 30 * unit, 2 * unit);
  EXPECT_NEAR(num("Height") - h0, 20 * unit, 2 * unit);
  EXPECT_DOUBLE_EQ(num("StartPinX"), x0);
  EXPECT_DOUBLE_EQ(num("StartPinY"), y0);
  EXPECT_EQ(thread->store_state->undo_count(), undo + 1) << "the gesture is one undo step";
  auto pixels = picture(*chart);
  EXPECT_EQ(pixels->pixel(to.x - 8, to.y - 8), CFigureShape::fill_color) << "painted over its new size";
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(num("Width"), w0);
  EXPECT_DOUBLE_EQ(num("Height"), h0);
  pixels = picture(*chart);
  EXPECT_NE(pixels->pixel(to.x - 8, to.y - 8), CFigureShape::fill_color);
}

// The line clicked is published to Basic: "gSensoredSelectionItem" is set
// through the VM from the second name; an emptied selection publishes none,
// and hiding or activating the page publishes the selection again.
TEST_F(Chart_page, TheSelectedLinesItemIsPublishedToBasic) {
  // the repository's modules loaded, as the first call of one of their procedures does
  basic->basic_store().load_repository_modules();
  ASSERT_TRUE(basic->interpreter().HasValue("gSensoredSelectionItem_do_wyrzucenia"));
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  // the row published, "" for none
  const auto published = [&]() -> std::string {
    const basic_value v = global("gSensoredSelectionItem");
    if (!v.is_object() || !v.object()) return "";
    for (const char* row : {"S_A11", "S_A12"}) {
      basic->interpreter().SetValue("expectedRow", basic->basic_store().value_of(store->GetQItem(row)));
      Store_vm vm(basic->interpreter());
      Store_vm_commander commander(vm);
      if (commander.evaluate_ui("gSensoredSelectionItem Is expectedRow", nullptr).to_bool()) return row;
    }
    return "another item";
  };
  EXPECT_EQ(published(), "");
  click(window, line_middle(*chart, "S_A11"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  EXPECT_EQ(published(), "S_A11");
  click(window, line_middle(*chart, "S_A12"));
  EXPECT_EQ(published(), "S_A12");
  chart->GetArea()->UnselectAll(true);
  EXPECT_EQ(published(), "");
  // hiding the page publishes the selection again; activating it builds the
  // chart anew, with nothing selected, and publishes that
  click(window, line_middle(*chart, "S_A11"));
  basic->interpreter().SetValue("gSensoredSelectionItem", basic_value());
  chart->SetHidden(true);
  EXPECT_EQ(published(), "S_A11");
  chart->OnPageActivated();
  EXPECT_EQ(chart->GetArea()->GetSelectionCount(), 0u);
  EXPECT_EQ(published(), "");
}

// The time axis over the chart spans the chart's time range and draws its
// scale; zoomed with the chart and bound to the same date, it follows the
// chart's scroll. A click runs its action with the clicked date in
// "g_dtDate1"; a key first sets "g_dtDate3" to the right edge's date.
TEST_F(Chart_page, TheTimeAxisScrollsWithTheChartAndHandsOutItsDates) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  auto* axis = dynamic_cast<CTimeAxisDrawingCtrl*>(page->GetControlsBuilder().FindControlByName("TimeAxis"));
  ASSERT_NE(axis, nullptr);
  auto* am = dynamic_cast<CTimeLocChartManager*>(axis->axis_manager());
  ASSERT_NE(am, nullptr);
  CTimeLocChartManager& cm = *chart->chart_manager();
  EXPECT_EQ(am->time_range_start(), cm.time_range_start());
  EXPECT_EQ(am->time_range_end(), cm.time_range_end());
  CDrawingControlArea& area = *axis->GetArea();
  const Vu_rect drawing = area.GetLogDrawingRect();
  EXPECT_EQ(drawing.left, am->time_to_logical(am->time_range_start()));
  EXPECT_EQ(drawing.right, am->time_to_logical(am->time_range_end()));
  EXPECT_EQ(area.GetLogTopLeft().x, drawing.left) << "a drawing narrower than the window is shown from its left edge";
  ::RedrawWindow(axis->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  auto pixels = pixel_test::screen_pixels(axis->m_hWnd);
  EXPECT_GT(pixel_test::count_where(*pixels, {0, 0, pixels->width(), pixels->height()},
                                    [](COLORREF c) { return c == RGB(0x40, 0x40, 0x40); }),
            50)
      << "the scale is drawn";

  // zoomed with the chart, the chart bound to the axis's date: the chart's scroll moves the axis
  basic_edit("RoadChart.Zoom = 4");
  settle();
  ASSERT_TRUE(chart->SensorSetExpression(kavra_drawing_sensor::scroll_date, "self.AxisDate"));
  chart->Refresh();
  settle();
  // into the middle of the range (the axis has no margins: it stops before the chart's end)
  const std::int32_t middle = (cm.time_to_logical(cm.time_range_start()) + cm.time_to_logical(cm.time_range_end())) / 2;
  chart->ScrollTo({middle, chart->GetArea()->GetLogTopLeft().y});
  settle();
  const vq_date left = cm.logical_to_time(chart->GetArea()->GetLogTopLeft().x);
  ASSERT_TRUE(cm.time_range_start() < left) << "the chart scrolled";
  const vq_date shown = am->logical_to_time(area.GetLogTopLeft().x);
  EXPECT_LE(std::abs(static_cast<double>((shown - left).GetTotalMinutes())), 24.0 * 60)
      << "the axis shows another date than the chart";

  // the click action with the clicked date
  ASSERT_TRUE(axis->SensorSetExpression(time_axis_sensor::click_action, "g_dtClicked = g_dtDate1"));
  const POINT at{120, 10};
  click(axis->m_hWnd, at);
  EXPECT_EQ(global_date("g_dtClicked"), am->logical_to_time(area.Medium2AreaLP(Vu_point{at.x, at.y}).x));
  // a key: the right edge's date first
  key(axis->m_hWnd, VK_RIGHT);
  EXPECT_EQ(global_date("g_dtDate3"), am->logical_to_time(area.Medium2AreaLP(area.GetPhysicalRect()).right));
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

// The chart's zoom follows its "Zoom" (the template's sensor 220), a value
// outside 0.001..1000 showing it at its size; keys go to the key handler
// (sensor 60) first and reach the area only when it answers 0.
TEST_F(Chart_page, TheZoomFollowsTheChartAndKeysReachTheHandlerFirst) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->SensorGetExpression(entity_drawing_sensor::zoom), "self.Zoom");
  EXPECT_DOUBLE_EQ(chart->GetZoom(), 1.0);
  struct Case {
    const char* statement;
    double zoom;
  };
  const Case cases[] = {{"RoadChart.Zoom = 2", 2.0},     {"RoadChart.Zoom = 5000", 1.0}, {"RoadChart.Zoom = 4", 4.0},
                        {"RoadChart.Zoom = 0.0005", 1.0}, {"RoadChart.Zoom = 1000", 1000.0}};
  for (const Case& c : cases) {
    basic_edit(c.statement);
    settle();
    EXPECT_DOUBLE_EQ(chart->GetZoom(), c.zoom) << c.statement;
  }
  basic_edit("RoadChart.Zoom = 1");
  settle();
  ASSERT_DOUBLE_EQ(chart->GetZoom(), 1.0);

  // a line clicked is selected; Delete goes to the handler first
  const HWND window = chart->m_hWnd;
  click(window, line_middle(*chart, "S_A11"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::key_handler, "_nKey = 46 And _nKeyModifier = 4"));
  key(window, VK_DELETE);
  EXPECT_TRUE(store->GetQItem("S_A11")) << "the handler answered 0: nothing for Delete alone";
  EXPECT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::key_handler, "_nKey = 46 And _nKeyModifier = 0"));
  ASSERT_TRUE(store->GetQItem("S_A11"));
  key(window, VK_DELETE);
  EXPECT_TRUE(store->GetQItem("S_A11")) << "the handler took Delete";
  EXPECT_EQ(global("_nKeyRepeat").to_long(), 1);
}

// The eight layout expressions give the drawing its extent and margins
// (HIMETRIC) and re-lay it out when they change; a scroll date puts its date
// at the left edge, and the user's scrolling writes the new left edge's
// date back through "g_dtDate1".
TEST_F(Chart_page, TheLayoutExpressionsAndTheScrollDate) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  namespace k = kavra_drawing_sensor;
  for (auto [id, text] : std::initializer_list<std::pair<std::int32_t, const char*>>{
           {k::extent_left, "0"}, {k::extent_top, "0"}, {k::extent_right, "self.LocationTo * 10"},
           {k::extent_bottom, "18000"}, {k::margin_left, "500"}, {k::margin_top, "600"}, {k::margin_right, "700"},
           {k::margin_bottom, "800"}})
    ASSERT_TRUE(chart->SensorSetExpression(id, text)) << id;
  chart->Refresh();
  settle();
  CDrawingControlArea& area = *chart->GetArea();
  CTimeLocChartManager& m = *chart->chart_manager();
  EXPECT_EQ(area.GetLogDrawingRect(), (Vu_rect{-500, -600, 36700, 18800}));
  EXPECT_EQ(m.time_to_logical(m.time_range_start()), 0);
  EXPECT_EQ(m.time_to_logical(m.time_range_end()), 36000);
  EXPECT_EQ(m.logical_point(m.time_range_start(), 3600.0).y, 18000);
  EXPECT_TRUE(chart->FindScrollbar(CDrawingControl::horizontal_bar_key)->is_shown()) << "a drawing wider than the page";
  EXPECT_EQ(chart->chart_tool()->elements().element_count(), road_rows());
  EXPECT_FALSE(chart->IsDateBound());
  // a changed expression value lays the chart out again
  basic_edit("RoadChart.LocationTo = 4000");
  settle();
  EXPECT_EQ(area.GetLogDrawingRect().right, 40700);
  EXPECT_EQ(m.time_to_logical(m.time_range_end()), 40000);

  // the scroll date: before the range its start, after it the drawing's end at the window's
  basic->interpreter().SetValue("g_dtLeft", basic_from_variant(variant(vq_date(2000, 1, 1))));
  ASSERT_TRUE(chart->SensorSetExpression(k::scroll_date, "g_dtLeft"));
  chart->Refresh();
  settle();
  ASSERT_TRUE(chart->IsDateBound());
  EXPECT_EQ(area.GetLogTopLeft().x, 0);
  const Vu_rect visible = area.Medium2AreaLP(area.GetPhysicalRect());
  basic->interpreter().SetValue("g_dtRight", basic_from_variant(variant(vq_date(2030, 1, 1))));
  ASSERT_TRUE(chart->SensorSetExpression(k::scroll_date, "g_dtRight"));
  chart->Refresh();
  settle();
  EXPECT_EQ(area.GetLogTopLeft().x, area.GetLogDrawingRect().right - visible.width());
  // a date inside the range stands at the left edge
  const vq_date inside(2024, 4, 1);
  chart->ScrollToDate(inside);
  EXPECT_EQ(area.GetLogTopLeft().x, m.time_to_logical(inside));
  // the user scrolls: the new left edge's date goes back to the global
  chart->scroll(CDrawingControl::horizontal_bar_key, scroll_mode::by_lines, 3);
  const vq_date written = global_date("g_dtRight");
  EXPECT_EQ(written, m.logical_to_time(area.GetLogTopLeft().x));
  EXPECT_TRUE(inside < written);
  EXPECT_EQ(global_date("g_dtDate1"), written);
}

// Scroll expressions: the user's scrolling writes the new top-left through
// them and the view follows their values; with only x bound, a vertical
// scroll writes nothing and the view stays. Fit width zooms the drawing
// width across the window, and leaves the zoom alone for a width of 0.
TEST_F(Chart_page, TheScrollExpressionsAndFitWidth) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  basic_edit("RoadChart.Zoom = 4");
  settle();
  ASSERT_DOUBLE_EQ(chart->GetZoom(), 4.0);
  CDrawingControlArea& area = *chart->GetArea();
  const HWND window = chart->m_hWnd;
  qItem& road = *store->GetQItem("RoadChart");
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::scroll_x, "self.ScrollX"));
  chart->Refresh();
  settle();
  ASSERT_EQ(area.GetLogTopLeft(), (Vu_point{0, 0}));
  // a wheel notch down: y is not bound, so nothing is written and the view stays
  ::SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  settle();
  EXPECT_EQ(area.GetLogTopLeft(), (Vu_point{0, 0}));
  EXPECT_EQ(road.get_property_i32("ScrollX"), 0);
  // with Shift, across: the new left edge goes to the chart, and the view follows it
  ::SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(area.GetLogTopLeft().x, 0) << "not before the expression's sensor reports";
  settle();
  const std::int32_t written = road.get_property_i32("ScrollX");
  EXPECT_GT(written, 0);
  EXPECT_EQ(area.GetLogTopLeft(), (Vu_point{written, 0}));
  // a value set from Basic moves the view, kept inside the drawing
  for (long x : {300L, -50L, 100000000L}) {
    basic_edit("RoadChart.ScrollX = " + std::to_string(x));
    settle();
    Vu_point expected{static_cast<std::int32_t>(x), 0};
    chart->ClampTopLeft(expected);
    EXPECT_EQ(area.GetLogTopLeft(), expected) << x;
  }
  EXPECT_GT(area.GetLogTopLeft().x, 300) << "the drawing's right edge";
  // both bound: a move writes both, and the view follows both
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::scroll_y, "self.ScrollY"));
  chart->ScrollTo({200, 150});
  settle();
  EXPECT_EQ(road.get_property_i32("ScrollX"), 200);
  EXPECT_EQ(road.get_property_i32("ScrollY"), 150);
  EXPECT_EQ(area.GetLogTopLeft(), (Vu_point{200, 150}));
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::scroll_x, ""));
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::scroll_y, ""));

  RECT client{};
  ::GetClientRect(window, &client);
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::drawing_width, "25400"));
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::fit_width, "1"));
  chart->FitWidth();
  EXPECT_TRUE(chart->IsFitWidthEnabled());
  EXPECT_NEAR(chart->GetZoom(), client.right / 960.0, 1e-4);
  const double fitted = chart->GetZoom();
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::drawing_width, "0"));
  chart->FitWidth();
  EXPECT_DOUBLE_EQ(chart->GetZoom(), fitted) << "a drawing width of 0 leaves the zoom";
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::fit_width, "0"));
  EXPECT_FALSE(chart->IsFitWidthEnabled());
}

// A key the handler takes paints the chart at once: a refresh queued for it
// runs then, not when the queue is next flushed; a key the handler leaves
// leaves the refresh queued.
TEST_F(Chart_page, AKeyTheHandlerTakesRunsTheQueuedRefreshAtOnce) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Time_loc_collection_tool* tool = chart->chart_tool();
  ASSERT_NE(tool, nullptr);
  Thread_update_queue& queue = thread_update_queue();
  (void)queue.deliver_pending();
  const int refreshes = tool->queued_refreshes();
  const HWND window = chart->m_hWnd;
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::key_handler, "_nKey = 113"));
  ::SendMessageA(window, WM_COMMAND, CKavraDrawingCtrl::refresh_command, 0);
  ASSERT_EQ(queue.pending().size(), 1u);
  key(window, VK_F1);
  EXPECT_EQ(queue.pending().size(), 1u) << "the handler answered 0";
  EXPECT_EQ(tool->queued_refreshes(), refreshes);
  key(window, VK_F2);
  EXPECT_TRUE(queue.pending().empty());
  EXPECT_EQ(tool->queued_refreshes(), refreshes + 1);
  EXPECT_EQ(tool->last_refresh_mode(), time_loc_update::refresh_mode);
}

// Showing the page again builds the chart anew from the store as it is then:
// a row made while the page was hidden, by a change that tells no one, is
// drawn after activation.
TEST_F(Chart_page, ShowingThePageAgainBuildsTheChartAnew) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  Time_loc_collection_tool* tool = chart->chart_tool();
  ASSERT_NE(tool, nullptr);
  const std::size_t before = tool->elements().element_count();
  chart->SetHidden(true);
  qItem* row = store->create_item(*store->GetEntityType("Shape_gr"), "S_WhileHidden");
  store->set_property(*row, "ShapeKind", Property_value(std::int32_t{10}));
  store->set_property(*row, "Activity", Property_value(store->GetQItem("T_A11")->GetId()));
  store->set_property(*row, "TimeLocationProject", Property_value(store->GetQItem("RoadChart")->GetId()));
  ASSERT_EQ(tool->elements().element_count(), before);
  chart->OnPageActivated();
  tool = chart->chart_tool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->elements().element_count(), before + 1);
  // an activation without a hide first builds nothing again
  chart->OnPageActivated();
  EXPECT_EQ(chart->chart_tool()->elements().element_count(), before + 1);
}

// The chart's window getting the focus makes its one selected row the
// program's selection again after another view took it; with two rows
// selected, or a passive chart, the focus changes nothing.
TEST_F(Chart_page, TheFocusBringsTheChartsSelectedRowBack) {
  kernel::iSelection_set selection(*store);
  kernel::iSelection_set* const kept = kernel::focus_activator.selection;
  kernel::focus_activator.selection = &selection;
  struct Restore {
    kernel::iSelection_set* kept;
    ~Restore() { kernel::focus_activator.selection = kept; }
  } restore{kept};
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  qItem* a11 = store->GetQItem("S_A11");
  click(window, line_middle(*chart, "S_A11"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  ASSERT_EQ(kernel::focus_activator.pending_item(), a11);
  // another view takes the selection; the chart keeps its own mark
  const auto away_and_back = [&] {
    kernel::focus_activator.select_none(::GetTickCount());
    ::SetFocus(host.m_hWnd);
    pump();
    ::SetFocus(window);
    pump();
  };
  away_and_back();
  EXPECT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  EXPECT_EQ(kernel::focus_activator.pending_item(), a11);
  // passive: left alone
  chart->SetExtraOption(true);
  away_and_back();
  EXPECT_EQ(kernel::focus_activator.pending_item(), nullptr);
  chart->SetExtraOption(false);
  // two rows: left alone
  POINT second = line_middle(*chart, "S_A12");
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(second.x, second.y));
  ::PostMessageA(window, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(second.x, second.y));
  pump();
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 2u);
  away_and_back();
  EXPECT_EQ(kernel::focus_activator.pending_item(), nullptr);
}

// A plain drawing control's drawing is 4000 by 4000 unless both its width
// (80) and height (81) are bound; then it has their size.
TEST_F(Chart_page, ThePlainDrawingTakesItsSizeFromBothSizeSensors) {
  kernel::CDialogDef definition;
  definition.id = 9002;
  definition.name = "Plain";
  definition.width = 400;
  definition.height = 300;
  definition.entity_type_id = store->GetEntityType("tl_Project")->GetId();
  kernel::CControlDef control;
  control.id = 9102;
  control.kind = 50;
  control.x = 4;
  control.y = 4;
  control.width = 300;
  control.height = 200;
  control.name = "Plain";
  definition.controls.push_back(control);
  Dialog_controls_builder builder;
  builder.SetParentWindow(&host);
  builder.SetDocument(&document);
  ASSERT_TRUE(builder.CreateControls(definition));
  auto* made = dynamic_cast<CEntityDrawingCtrl*>(builder.FindControlByName("Plain"));
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetArea(), nullptr);
  struct Case {
    const char *width, *height;
    Vu_rect drawing;
  };
  const Case cases[] = {
      {"", "", {0, 0, 4000, 4000}},
      {"12000", "", {0, 0, 4000, 4000}},
      {"", "9000", {0, 0, 4000, 4000}},
      {"12000", "9000", {0, 0, 12000, 9000}},
      {"6000 * 2", "3000 + 500", {0, 0, 12000, 3500}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(made->SensorSetExpression(entity_drawing_sensor::drawing_width, c.width));
    ASSERT_TRUE(made->SensorSetExpression(entity_drawing_sensor::drawing_height, c.height));
    made->Refresh();
    EXPECT_EQ(made->GetArea()->GetLogDrawingRect(), c.drawing) << c.width << " " << c.height;
  }
  builder.DestroyControls();
}

// The sample's charts by length open in the same page: each is filled by
// its kind's tool with its three figures, painted in the page; the time axis
// above stays empty over the kinds without time and shows the dates over the
// pavement layers by week.
TEST_F(Chart_page, TheChartsByLengthOpenInTheChartsPage) {
  struct Case {
    const char* chart;
    Xy_chart_kind kind;
    bool dated;
  };
  const Case cases[] = {{"SitePlan", Xy_chart_kind::length_length, false},
                        {"LayerDepths", Xy_chart_kind::time_length, true},
                        {"CrossSection", Xy_chart_kind::location_length, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    CKavraDrawingCtrl* chart = open_road_chart(c.chart);
    ASSERT_NE(chart, nullptr);
    Time_loc_collection_tool* tool = chart->chart_tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->kind(), c.kind);
    EXPECT_EQ(chart->last_error(), "");
    EXPECT_EQ(tool->elements().element_count(), 3u);
    auto pixels = picture(*chart);
    int filled = 0;
    for (int y = 0; y < pixels->height(); ++y)
      for (int x = 0; x < pixels->width(); ++x) filled += pixels->pixel(x, y) == CFigureShape::fill_color;
    EXPECT_GT(filled, 300) << "the figures are painted";
    auto* axis = dynamic_cast<CTimeAxisDrawingCtrl*>(page->GetControlsBuilder().FindControlByName("TimeAxis"));
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(axis->axis_manager(), nullptr);
    EXPECT_EQ(axis->axis_manager()->shape_count() > 0, c.dated);
  }
}

// A time axis whose definition names a manager that is no time-location
// manager stays empty: it is laid out, sized, scrolled, clicked, keyed and
// painted at once without one, and its click action never runs.
TEST_F(Chart_page, ATimeAxisOverAnotherManagerKindStaysEmpty) {
  kernel::CDialogDef definition;
  definition.id = 9003;
  definition.name = "ForeignAxis";
  definition.width = 400;
  definition.height = 300;
  definition.entity_type_id = store->GetEntityType("tl_Project")->GetId();
  kernel::CControlDef control;
  control.id = 9103;
  control.kind = 60;
  control.x = 4;
  control.y = 4;
  control.width = 300;
  control.height = 40;
  control.name = "ForeignAxis";
  control.value_expression = "CEntityShapeManager";
  definition.controls.push_back(control);
  Dialog_controls_builder builder;
  builder.SetParentWindow(&host);
  builder.SetDocument(&document);
  ASSERT_TRUE(builder.CreateControls(definition));
  auto* axis = dynamic_cast<CTimeAxisDrawingCtrl*>(builder.FindControlByName("ForeignAxis"));
  ASSERT_NE(axis, nullptr);
  ASSERT_NE(axis->GetArea(), nullptr);
  EXPECT_EQ(axis->axis_manager(), nullptr);
  ASSERT_TRUE(axis->SensorSetExpression(time_axis_sensor::click_action, "self.Name = \"clicked\""));
  axis->Refresh();
  axis->LayoutAxis();
  axis->ScrollToDate(vq_date(2024, 3, 10));
  axis->PublishRightEdgeDate();
  EXPECT_FALSE(axis->RunClickExpression(20, 10));
  ::MoveWindow(axis->m_hWnd, 4, 4, 360, 48, TRUE);
  ::PostMessageA(axis->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  ::PostMessageA(axis->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  ::PostMessageA(axis->m_hWnd, WM_KEYDOWN, VK_RIGHT, 1);
  pump();
  axis->UpdateNow();
  EXPECT_EQ(axis->last_layout().drawing, Vu_rect{}) << "never laid out";
  if (qItem* shown = axis->ShownItem()) {
    EXPECT_NE(shown->get_property_str("Name"), "clicked");
  }
  builder.DestroyControls();
}

// Ctrl+C (and Ctrl+Insert) puts a picture of the drawing on the clipboard,
// of the selection alone when there is one; with copying forbidden nothing
// goes there. Ctrl+X copies and deletes the selected rows.
TEST_F(Chart_page, CopyPutsThePictureOnTheClipboardUnlessForbidden) {
  const kavra_test::Clipboard_turn clipboard_turn;
  // the program's selection, which a cut deletes
  kernel::iSelection_set selection(*store);
  kernel::iSelection_set* const kept = kernel::focus_activator.selection;
  kernel::focus_activator.selection = &selection;
  struct Restore {
    kernel::iSelection_set* kept;
    ~Restore() { kernel::focus_activator.selection = kept; }
  } restore{kept};
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  RECT client{};
  ::GetClientRect(window, &client);
  const auto empty_clipboard = [&] {
    ASSERT_TRUE(::OpenClipboard(window));
    ::EmptyClipboard();
    ::CloseClipboard();
  };
  // the clipboard's picture played into a bitmap of the window's size
  const auto pasted = [&]() -> std::unique_ptr<Memory_dc> {
    if (!::IsClipboardFormatAvailable(CF_ENHMETAFILE) || !::OpenClipboard(window)) return nullptr;
    auto out = std::make_unique<Memory_dc>(client.right, client.bottom);
    out->fill(RGB(255, 255, 255));
    HENHMETAFILE picture = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
    ENHMETAHEADER header{};
    if (picture && ::GetEnhMetaFileHeader(picture, sizeof header, &header)) {
      const RECT at{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
      ::PlayEnhMetaFile(out->dc(), picture, &at);
    }
    ::CloseClipboard();
    return picture ? std::move(out) : nullptr;
  };
  const auto lines = [](const Memory_dc& pixels, COLORREF colour) {
    return pixel_test::count(pixels, {0, 0, pixels.width(), pixels.height()}, colour);
  };
  struct Case {
    const char* what;
    UINT key;
    bool select;
    bool forbidden;
  };
  const Case cases[] = {{"Ctrl+C, nothing selected", 'C', false, false},
                        {"Ctrl+Insert, a line selected", VK_INSERT, true, false},
                        {"Ctrl+C forbidden", 'C', false, true},
                        {"Ctrl+C forbidden, a line selected", 'C', true, true}};
  for (const Case& c : cases) {
    empty_clipboard();
    chart->SetModeBits(c.forbidden, c.forbidden, c.forbidden);
    chart->GetArea()->UnselectAll(true);
    if (c.select) click(window, line_middle(*chart, "S_A11"));
    ASSERT_EQ(chart->GetArea()->GetSelectionCount(), c.select ? 1u : 0u) << c.what;
    key(window, c.key, true);
    auto picture = pasted();
    if (c.forbidden) {
      EXPECT_EQ(picture, nullptr) << c.what << ": nothing on the clipboard";
      continue;
    }
    ASSERT_NE(picture, nullptr) << c.what;
    if (c.select) {
      EXPECT_EQ(lines(*picture, line_rgb), 0) << c.what << ": only the selected line";
      EXPECT_GT(lines(*picture, CActivityLineShape::selected_color), 20) << c.what;
    } else {
      EXPECT_GT(lines(*picture, line_rgb), 500) << c.what << ": every line";
    }
  }
  // Ctrl+X forbidden: nothing happens; allowed, Shift+Delete cuts: the picture of the selection
  chart->SetModeBits(true, true, true);
  click(window, line_middle(*chart, "S_A11"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  empty_clipboard();
  key(window, 'X', true);
  EXPECT_TRUE(store->GetQItem("S_A11"));
  EXPECT_EQ(pasted(), nullptr);
  chart->SetModeBits(false, false, false);
  key(window, VK_DELETE, false, true);
  auto cut = pasted();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(lines(*cut, line_rgb), 0);
  EXPECT_GT(lines(*cut, CActivityLineShape::selected_color), 20);
}

// The mouse over a line shows its task's name as the chart's tooltip, kept
// for 31 seconds and up to 500 pixels wide; off the lines there is no tip.
TEST_F(Chart_page, TheMouseOverALineShowsItsTasksNameAsTheTip) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  // the one tool of the chart's tooltip, its text in `text`; 0 when there is none
  const auto tools = [&](std::string& text) -> LRESULT {
    text.clear();
    HWND tip = chart->tooltip_window();
    if (!tip) return 0;
    const LRESULT n = ::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0);
    char buffer[256] = {};
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.lpszText = buffer;
    if (n > 0 && ::SendMessageA(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info))) {
      EXPECT_EQ(info.hwnd, window);
      text = buffer;
    }
    return n;
  };
  auto pixels = picture(*chart);
  // a place of the chart with no line pixel within 8 pixels
  POINT blank{-1, -1};
  RECT client{};
  ::GetClientRect(window, &client);
  for (int y = 20; y < client.bottom - 40 && blank.x < 0; y += 7)
    for (int x = 20; x < client.right - 40 && blank.x < 0; x += 7)
      if (pixel_test::count_where(*pixels, {x - 8, y - 8, x + 9, y + 9}, [](COLORREF c) {
            return c == line_rgb || c == CActivityLineShape::selected_color;
          }) == 0)
        blank = {x, y};
  ASSERT_GE(blank.x, 0);

  struct Case {
    const char* row;
    std::string name;
  };
  const Case cases[] = {{"S_A11", store->GetQItem("A11")->get_property_str("Name")},
                        {"S_A12", store->GetQItem("S_A12")->get_property_item("Activity")->get_property_item("Task")
                                      ->get_property_str("Name")}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.name.empty()) << c.row;
    const POINT at = line_middle(*chart, c.row);
    ::SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    pump();
    std::string text;
    EXPECT_EQ(tools(text), 1) << c.row;
    EXPECT_EQ(text, c.name) << c.row;
    EXPECT_EQ(chart->UpdateTooltip(at), at.x) << c.row;
    HWND tip = chart->tooltip_window();
    ASSERT_TRUE(tip);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 31000);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 500);
    // off the lines: no tool, so no tip
    ::SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(blank.x, blank.y));
    pump();
    EXPECT_EQ(tools(text), 0) << c.row;
    EXPECT_EQ(chart->UpdateTooltip(blank), -1);
  }
}

// The page's magnifier shows the pixels around the mouse over the chart
// eight times enlarged; its menu has the four magnifications with the
// current one checked. The position under the mouse is the date, the
// location in the chart's unit and the point.
TEST_F(Chart_page, TheMagnifierAndThePositionFollowTheMouse) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  auto* zoomer = dynamic_cast<CMouseZoomer*>(page->GetControlsBuilder().FindControlByName("Magnifier"));
  ASSERT_NE(zoomer, nullptr);
  char name[64] = {};
  ::GetClassNameA(zoomer->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "MouseZoomer");
  EXPECT_EQ(zoomer->GetZoom(), 8);
  std::string position;
  CPositionIndicator indicator;
  indicator.SetPublisher([&](const std::string& text) { position = text; });
  indicator.SetGraphMan(&Graph_resources::get_instance().GetGraphicsManager());

  const POINT at = line_middle(*chart, "S_A11");
  auto chart_pixels = picture(*chart);
  ASSERT_EQ(chart_pixels->pixel(at.x, at.y), line_rgb);
  ::SendMessageA(chart->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  pump();
  ::RedrawWindow(zoomer->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  auto magnified = pixel_test::screen_pixels(zoomer->m_hWnd);
  RECT client{};
  ::GetClientRect(zoomer->m_hWnd, &client);
  const Magnifier_geometry g = magnifier_geometry(client.right, client.bottom, 8, {at.x, at.y});
  // every enlarged pixel away from the marking lines is the chart's pixel
  int same = 0, compared = 0;
  for (int sy = 0; sy < g.source_height; ++sy)
    for (int sx = 0; sx < g.source_width; ++sx) {
      const int x = sx * 8 + 3, y = sy * 8 + 3;
      if (x == g.line_x[0] || x == g.line_x[1] || y == g.line_y[0] || y == g.line_y[1]) continue;
      ++compared;
      same += magnified->pixel(x, y) == chart_pixels->pixel(g.source.x + sx, g.source.y + sy);
    }
  EXPECT_GT(compared, 50);
  EXPECT_EQ(same, compared);
  EXPECT_GT(pixel_test::count(*magnified, {0, 0, g.picture_width, g.picture_height}, line_rgb), 64);

  // the menu: one checked item, the current one
  HMENU menu = ::CreatePopupMenu();
  zoomer->FillZoomMenu(menu);
  ASSERT_EQ(::GetMenuItemCount(menu), 4);
  int checked = 0;
  for (UINT id = 2132; id <= 2135; ++id) checked += (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) ? 1 : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(::GetMenuState(menu, 2135, MF_BYCOMMAND) & MF_CHECKED);
  ::DestroyMenu(menu);
  ::SendMessageA(zoomer->m_hWnd, WM_COMMAND, 2133, 0);
  EXPECT_EQ(zoomer->GetZoom(), 2);

  // the position: the date, the location in metres, the point
  const Vu_point logical = chart->GetArea()->Medium2AreaLP(Vu_point{at.x, at.y});
  EXPECT_EQ(position, CPositionIndicator::PositionText(chart->chart_manager(), logical));
  const CTimeLocPoint tl = chart->chart_manager()->Draw2TimeLoc(logical);
  EXPECT_NE(position.find(CPositionIndicator::FormatLocation(*chart->chart_manager(), tl.GetLocation())), std::string::npos);
  EXPECT_NE(position.find("m   ("), std::string::npos) << position;
  indicator.SetGraphMan(nullptr);
}

namespace {

bool clipboard_holds(const char* format) {
  const UINT id = ::RegisterClipboardFormatA(format);
  return id && ::IsClipboardFormatAvailable(id);
}

std::size_t road_activities(kernel::qStore& store) {
  return static_cast<std::size_t>(store.GetQItem("Road")->get_collection("Activities")->GetItemsNo());
}

}  // namespace

// Copy puts the selected lines' items in the store's formats beside their
// picture (the picture alone with nothing selected); Ctrl+V and Shift+Insert
// paste the clipboard's items into the collection the paste target names,
// one undo step, and nothing without a target, into a target of another
// type, or when pasting is forbidden.
TEST_F(Chart_page, CopyCarriesTheLinesItemsAndPasteFillsThePasteTarget) {
  const kavra_test::Clipboard_turn clipboard_turn;
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  const auto empty_clipboard = [&] {
    ASSERT_TRUE(::OpenClipboard(window));
    ::EmptyClipboard();
    ::CloseClipboard();
  };
  const char* items_format = kernel::clipboard_format_store_data;
  // nothing selected: the picture alone
  empty_clipboard();
  key(window, 'C', true);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_FALSE(clipboard_holds(items_format));
  // a line selected: its row beside its picture
  click(window, line_middle(*chart, "S_A11"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  empty_clipboard();
  key(window, 'C', true);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_TRUE(clipboard_holds(items_format)) << chart->last_clipboard_error();

  const std::size_t before = road_activities(*store);
  // the chart's own row pasted where activities go: refused, nothing made
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::paste_target, "self.Project.Activities"));
  settle();
  ASSERT_NE(chart->PasteCollection(), nullptr);
  key(window, 'V', true);
  EXPECT_EQ(road_activities(*store), before);
  EXPECT_FALSE(chart->last_clipboard_error().empty());

  // an activity on the clipboard (as the activity table copies it)
  std::string error;
  ASSERT_TRUE(CEntityClipboard::CopyItem({store->GetQItem("A11")}, &error)) << error;
  struct Case {
    const char* what;
    const char* target;
    bool forbidden;
    UINT key;
    bool control, shift;
    std::size_t added;
  };
  const Case cases[] = {{"no target", "", false, 'V', true, false, 0},
                        {"a target that is no collection", "self.Name", false, 'V', true, false, 0},
                        {"pasting forbidden", "self.Project.Activities", true, 'V', true, false, 0},
                        {"Ctrl+V", "self.Project.Activities", false, 'V', true, false, 1},
                        {"Shift+Insert", "self.Project.Activities", false, VK_INSERT, false, true, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::paste_target, c.target)) << c.what;
    settle();
    chart->SetModeBits(false, false, c.forbidden);
    const std::size_t undo = thread->store_state->undo_count();
    key(window, c.key, c.control, c.shift);
    EXPECT_EQ(road_activities(*store), before + c.added) << c.what << ": " << chart->last_clipboard_error();
    EXPECT_EQ(thread->store_state->undo_count(), undo + c.added) << c.what;
    if (c.added) {
      ASSERT_TRUE(thread->undo()) << c.what;
      EXPECT_EQ(road_activities(*store), before) << c.what;
    }
  }
  chart->SetModeBits(false, false, false);
  // Shift+Delete cuts the selected line's row: gone, and one undo brings it back
  const std::size_t rows = road_rows();
  click(window, line_middle(*chart, "S_A12"));
  ASSERT_EQ(chart->GetArea()->GetSelectionCount(), 1u);
  key(window, VK_DELETE, false, true);
  settle();
  EXPECT_EQ(road_rows(), rows - 1);
  EXPECT_EQ(store->GetQItem("S_A12"), nullptr);
  EXPECT_TRUE(clipboard_holds(items_format));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(road_rows(), rows);
}

namespace {

// A window that takes every item dropped on it and keeps what it was given.
class Recording_drop_window : public CWnd, public iDrag_target {
public:
  bool can_drop_items(const Drag_start_info& drag, Vu_point, bool) override { return !drag.items.empty(); }
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override {
    dropped = drag.items;
    at = point;
    copied = copy;
    return true;
  }
  std::vector<qItem*> dropped;
  Vu_point at;
  bool copied = false;
};

void hold_control(bool down) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

}  // namespace

// With Ctrl held over a line the cursor says its row can be dragged; a
// press drags it with its picture (at least 400 by 200) to the window under
// the pointer, which takes it as a copy. Items of another window dropped on
// the chart are copied into its paste target's collection; its own, items
// the collection does not take, and a forbidden paste are refused. A drop's
// target is the line's row under the point, else the owner item.
TEST_F(Chart_page, CtrlDragsALinesRowToAnotherWindowAndDropsFillThePasteTarget) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const HWND window = chart->m_hWnd;
  RECT chart_screen{};
  ::GetWindowRect(window, &chart_screen);
  Recording_drop_window target;
  ASSERT_TRUE(target.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "drop here",
                              WS_POPUP | WS_VISIBLE, chart_screen.right + 40, chart_screen.top, 200, 200, nullptr,
                              nullptr));
  pump();
  const POINT line = line_middle(*chart, "S_A11");
  EXPECT_EQ(CEntityDrawingCtrl::DragImageSize({0, 0, 50, 20}).cx, 400);
  EXPECT_EQ(CEntityDrawingCtrl::DragImageSize({0, 0, 50, 20}).cy, 200);
  EXPECT_EQ(CEntityDrawingCtrl::DragImageSize({10, 10, 611, 311}).cx, 600);
  EXPECT_EQ(CEntityDrawingCtrl::DragImageSize({10, 10, 611, 311}).cy, 300);

  // the cursor over a line: ready to drag only with Ctrl held
  ::SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(line.x, line.y));
  EXPECT_FALSE(chart->drag_ready());
  hold_control(true);
  ::SendMessageA(window, WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM(line.x, line.y));
  EXPECT_TRUE(chart->drag_ready());
  EXPECT_EQ(::GetCursor(), CEntityDrawingCtrl::drag_ready_cursor());
  ::SendMessageA(window, WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM(2, 2));
  EXPECT_FALSE(chart->drag_ready()) << "off the lines";

  // the drag: pressed on the line, released over the other window
  POINT drop{chart_screen.right + 140, chart_screen.top + 100};
  ::ScreenToClient(window, &drop);
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(line.x, line.y));
  ::PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL,
                 MAKELPARAM(static_cast<WORD>(drop.x), static_cast<WORD>(drop.y)));
  ::PostMessageA(window, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(static_cast<WORD>(drop.x), static_cast<WORD>(drop.y)));
  pump();
  hold_control(false);
  ASSERT_EQ(target.dropped.size(), 1u);
  EXPECT_EQ(target.dropped[0], store->GetQItem("S_A11"));
  EXPECT_TRUE(target.copied);
  EXPECT_EQ(target.at, (Vu_point{100, 100}));
  EXPECT_EQ(::GetCapture(), nullptr);
  // a press without Ctrl selects as before
  click(window, line);
  EXPECT_EQ(chart->GetArea()->GetSelectionCount(), 1u);

  // drops on the chart
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::paste_target, "self.Project.Activities"));
  settle();
  const std::size_t before = road_activities(*store);
  Drag_start_info activity;
  activity.items = {store->GetQItem("A11")};
  activity.source = &target;
  Drag_start_info own_row = activity;
  own_row.items = {store->GetQItem("S_A11")};
  Drag_start_info from_itself = activity;
  from_itself.source = chart;
  EXPECT_FALSE(chart->can_drop_items(own_row, {line.x, line.y}, true)) << "a row is no activity";
  EXPECT_FALSE(chart->can_drop_items(from_itself, {line.x, line.y}, true)) << "its own drag";
  chart->SetModeBits(false, false, true);
  EXPECT_FALSE(chart->drop_items(activity, {line.x, line.y}, true)) << "pasting forbidden";
  chart->SetModeBits(false, false, false);
  EXPECT_EQ(road_activities(*store), before);
  ASSERT_TRUE(chart->drop_items(activity, {line.x, line.y}, true)) << chart->last_clipboard_error();
  EXPECT_EQ(road_activities(*store), before + 1);
  ASSERT_EQ(chart->last_dropped().size(), 1u);
  EXPECT_NE(chart->last_dropped()[0], store->GetQItem("A11"));
  EXPECT_EQ(chart->last_dropped()[0]->get_property_str("Name"), store->GetQItem("A11")->get_property_str("Name"));

  // the drop's target
  EXPECT_EQ(chart->GetDropTarget(line), store->GetQItem("S_A11"));
  EXPECT_EQ(chart->GetDropTarget({2, 2}), nullptr);
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::owner, "self"));
  settle();
  EXPECT_EQ(chart->GetDropTarget({2, 2}), store->GetQItem("RoadChart"));
  target.DestroyWindow();
}

namespace {
HWND properties_asked_by = nullptr;
void record_properties(HWND control) { properties_asked_by = control; }
}  // namespace

// With the document's presentations, each of the sample's charts takes its
// rows from its presentation ("Chart shapes"): the same rows as from the
// store, painted, and followed after a store change; its menu offers the
// presentation's columns.
TEST_F(Chart_page, TheSamplesChartsTakeTheirRowsFromTheirPresentation) {
  document.library = &library;
  struct Case {
    const char* chart;
    std::size_t rows;
  } const cases[] = {{"RoadChart", road_rows()}, {"SitePlan", 3}, {"LayerDepths", 3}, {"CrossSection", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    CKavraDrawingCtrl* chart = open_road_chart(c.chart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->last_error(), "");
    ASSERT_NE(chart->chart_tool(), nullptr);
    EXPECT_TRUE(chart->chart_tool()->presentation().contract().get() != nullptr) << "rows of the presentation";
    EXPECT_EQ(chart->chart_tool()->elements().element_count(), c.rows);
    auto pixels = picture(*chart);
    EXPECT_GT(pixel_test::count_where(*pixels, {0, 0, pixels->width(), pixels->height()},
                                      [](COLORREF p) { return p == line_rgb || p == CFigureShape::fill_color; }),
              300);
  }
  // the road's chart follows a moved activity without a reload
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const std::size_t followed = chart->followed_changes();
  edit([&] { store->set_property(*store->GetQItem("T_A11"), "StartLoc", Property_value(900.0)); });
  settle();
  EXPECT_GT(chart->followed_changes(), followed);
  EXPECT_TRUE(line_near_middle(*chart, *picture(*chart), "S_A11"));
  // its menu offers the presentation's columns
  Menu_reader::arm("(nothing)");
  POINT at{4, 4};
  ::ClientToScreen(chart->m_hWnd, &at);
  ::SendMessageA(chart->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(at.x, at.y));
  pump();
  ASSERT_GE(Menu_reader::shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(Menu_reader::shown.begin(), Menu_reader::shown.begin() + 5),
            (std::vector<std::string>{"Refresh", "Columns...", "Simple columns...", "Successor columns...",
                                      "Take successor instructions"}));
  // the successors' instructions chosen from the menu: copied into the
  // chart's presentation, the chart reloaded once the queue is flushed
  kernel::Presentation_header* own = library.get_presentation(kernel::Presentation_signature_string("Chart shapes"));
  ASSERT_NE(own, nullptr);
  const kernel::Auto_collector_instructions* stored = nullptr;
  for (const auto& c : own->stored())
    if (!stored) stored = dynamic_cast<const kernel::Auto_collector_instructions*>(c.get());
  ASSERT_NE(stored, nullptr);
  kernel::Auto_collector_instructions successors(*stored);
  successors.number = 0;
  kernel::Presentation_header* header =
      library.create_presentation(kernel::Presentation_signature_string(xy_successors_presentation));
  ASSERT_NE(header, nullptr);
  kernel::put_auto_collector_instructions(*header, successors);
  Thread_update_queue& queue = thread_update_queue();
  (void)queue.deliver_pending();
  const int refreshes = chart->chart_tool()->queued_refreshes();
  Menu_reader::arm("Take successor instructions");
  ::SendMessageA(chart->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(at.x, at.y));
  pump();
  ASSERT_EQ(queue.pending().size(), 1u) << "the chosen command queued the reload";
  EXPECT_EQ(queue.deliver_pending(), 1u);
  EXPECT_EQ(chart->chart_tool()->queued_refreshes(), refreshes + 1);
  EXPECT_EQ(chart->chart_tool()->last_refresh_mode(), time_loc_update::reload_mode);
  EXPECT_EQ(chart->chart_tool()->elements().element_count(), road_rows());
  // the copied instructions were rewritten for the chart when it read them
  const int i = kernel::find_present_index(own->current_content(), kernel::component_kind::auto_collector, stored->key);
  ASSERT_GE(i, 0);
  EXPECT_EQ(dynamic_cast<const kernel::Auto_collector_instructions&>(*own->current_content()[static_cast<std::size_t>(i)])
                .number,
            kernel::auto_code::final_number);
  document.library = nullptr;
}

// In panel mode the chart's menu ends with "Properties" after one separator,
// and choosing it asks the shell for the property sheet; outside panel mode,
// or when the settings hide it, the menu has no such entry.
TEST_F(Chart_page, PropertiesEndsTheMenuInPanelModeAndAsksTheShell) {
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  const unsigned kept_mode = GetUIMode();
  User_interface_settings& settings = User_interface_settings::instance();
  CEntityDrawingCtrl::SetPropertiesHandler(&record_properties);
  POINT at{200, 150};
  ::ClientToScreen(chart->m_hWnd, &at);
  struct Case {
    const char* what;
    unsigned mode;
    bool shown;
    std::vector<std::string> menu;
  };
  const Case cases[] = {{"panel mode", kept_mode | ui_mode::panels, true, {"Refresh", "-", "Properties"}},
                        {"settings hide it", kept_mode | ui_mode::panels, false, {"Refresh", "-"}},
                        {"no panel mode", kept_mode & ~ui_mode::panels, true, {"Refresh", "-"}}};
  for (const Case& c : cases) {
    SetUIMode(c.mode);
    settings.set_show_menu_properties_item(c.shown);
    properties_asked_by = nullptr;
    Menu_reader::arm("Properties");
    ::SendMessageA(chart->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->m_hWnd), MAKELPARAM(at.x, at.y));
    pump();
    EXPECT_EQ(Menu_reader::shown, c.menu) << c.what;
    EXPECT_EQ(properties_asked_by, c.menu.size() == 3 ? chart->m_hWnd : nullptr) << c.what;
  }
  SetUIMode(kept_mode);
  settings.set_show_menu_properties_item(true);
  CEntityDrawingCtrl::SetPropertiesHandler(nullptr);
  (void)thread_update_queue().deliver_pending();
}

namespace {
qItem* g_explorer_shows = nullptr;
qItem* explorer_shows(const iStore_document*) { return g_explorer_shows; }
}  // namespace

// Hiding the page of a chart whose owner item is the cursor focus hands the
// focus to the item the document's explorer shows (selected, to be activated),
// or clears the selection when it shows none; an owner without the focus, or
// showing the page, changes nothing.
TEST_F(Chart_page, HidingThePageHandsTheOwnersFocusToTheExplorersItem) {
  kernel::iSelection_set selection(*store);
  kernel::iSelection_set* const kept = kernel::focus_activator.selection;
  kernel::focus_activator.selection = &selection;
  struct Restore {
    kernel::iSelection_set* kept;
    ~Restore() {
      kernel::focus_activator.selection = kept;
      kernel::focus_activator.SetFocusedServer(nullptr, ::GetTickCount());
    }
  } restore{kept};
  CKavraDrawingCtrl* chart = open_road_chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(CEntityDrawingCtrl::GetExplorerItemFinder(), &find_property_explorer_item) << "the builder's";
  CEntityDrawingCtrl::SetExplorerItemFinder(&explorer_shows);
  ASSERT_TRUE(chart->SensorSetExpression(entity_drawing_sensor::owner, "self"));
  qItem* owner = store->GetQItem("RoadChart");
  qItem* a11 = store->GetQItem("A11");
  qItem* a12 = store->GetQItem("A12");
  ASSERT_TRUE(owner && a11 && a12);
  counted_ptr<CEntityDocItem> on_owner = CEntityDocItem::CreateItemCommunicator(*store, *owner);
  counted_ptr<CEntityDocItem> on_other = CEntityDocItem::CreateItemCommunicator(*store, *a12);
  const auto focus_on = [&](CEntityDocItem* server) {
    kernel::focus_activator.SetFocusedServer(server, ::GetTickCount());
    kernel::focus_activator.select_item(a12, nullptr, 0, ::GetTickCount());
    selection.add(*store->GetQItem("A13"));
  };

  g_explorer_shows = a11;
  focus_on(on_owner.get());
  chart->SetHidden(false);  // shown: left alone
  EXPECT_EQ(kernel::focus_activator.pending_item(), a12);
  chart->SetHidden(true);
  EXPECT_EQ(kernel::focus_activator.pending_item(), a11);
  EXPECT_EQ(kernel::focus_activator.selected_item, a11->GetId());
  EXPECT_TRUE(kernel::focus_activator.pending);
  EXPECT_EQ(selection.count(), 0u) << "the set is cleared";
  chart->OnPageActivated();

  // the explorer shows nothing: the selection is cleared, nothing pending
  g_explorer_shows = nullptr;
  focus_on(on_owner.get());
  chart->SetHidden(true);
  EXPECT_EQ(kernel::focus_activator.pending_item(), nullptr);
  EXPECT_EQ(selection.count(), 0u);
  chart->OnPageActivated();

  // the focus is on another item: nothing changes
  g_explorer_shows = a11;
  focus_on(on_other.get());
  chart->SetHidden(true);
  EXPECT_EQ(kernel::focus_activator.pending_item(), a12);
  EXPECT_EQ(selection.count(), 1u);
  chart->OnPageActivated();
}
