// The time-location entity grid of the sample's plan sheet page under Wine
// (kind 8): its pane draws the sheet's page layout at the sheet's zoom; the
// split boxes dragged with the mouse open rows and columns of cloned panes
// and a bar dragged onto the edge takes them out again; Ctrl+wheel zooms
// every pane and keeps the zoom in the sheet, the plain wheel scrolls the
// pane row; the layout prints into the preview's pages. A test filler stands
// for the program's page cells: each cell of the layout a coloured item.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "grids/entity/win/split_grid_control.h"
#include "platform/afx/afx_preview.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "spreadsheet/window/win/table_print.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using kernel::qItem;
using win_test::pump;

std::vector<int> sizes(const std::string& text) {
  std::vector<int> out;
  std::istringstream in(text);
  for (int v = 0; in >> v;) out.push_back(v);
  return out;
}

struct Colour_cell final : CVQColorGridItem {
  [[nodiscard]] Colour_cell* Clone() const override { return new Colour_cell(); }
};

// The layout's sizes, and one coloured item a cell; counts its fills.
int g_fills = 0;
bool fill_with_colours(iStore_document*, qItem& layout, CVQGrid& grid, std::shared_ptr<void>& keep, std::string& error) {
  ++g_fills;
  grid.set_columns(sizes(layout.get_property_str("ColumnWidths")));
  grid.set_rows(sizes(layout.get_property_str("RowHeights")));
  if (grid.column_widths().empty()) {
    error = "no sizes";
    return false;
  }
  for (int c = 0; c < grid.GetColNumber(); ++c)
    for (int r = 0; r < grid.GetRowNumber(); ++r) {
      auto cell = std::make_unique<Colour_cell>();
      cell->SetColor(RGB(40 * c + 80, 60 * r + 60, 200));
      grid.add_item(std::move(cell), c, r);
    }
  keep = std::make_shared<int>(1);
  return true;
}

class Xy_entity_grid_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    install_dynamic_page_lookup();
    set_xy_template_filler(&fill_with_colours);
    g_fills = 0;
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                               560, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    set_xy_template_filler(nullptr);
    Served_services::TearDown();
  }
  CVQXYEntityGridControl* open() {
    const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("PlanSheetPage");
    EXPECT_NE(definition, nullptr);
    if (!definition) return nullptr;
    page = std::make_unique<CDynPropertyPage>("Plan", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    if (!page->CreatePage(&host)) return nullptr;
    page->MoveWindow(0, 0, 660, 500);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(sheet());
    settle();
    auto* control = dynamic_cast<CVQXYEntityGridControl*>(page->GetControlsBuilder().FindControlByName("PlanGrid"));
    EXPECT_NE(control, nullptr) << page->last_error();
    return control;
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  qItem* sheet() { return store->GetQItem("RoadPlanSheet"); }
  // A drag of the left button over the control's client area, as the mouse sends it.
  static void drag(CWnd& control, POINT from, POINT to) {
    ::SendMessageA(control.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    ::SendMessageA(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ::SendMessageA(control.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    ::SendMessageA(control.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::SendMessageA(control.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pump();
  }
  // The wheel over a pane, as the system sends it to the window under the pointer.
  static void wheel(CVQXYGridView& pane, int delta, UINT keys) {
    RECT r{};
    ::GetWindowRect(pane.hwnd(), &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::SendMessageA(pane.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(at.x, at.y));
    pump();
  }
  static RECT client_of(CWnd& w) {
    RECT r{};
    ::GetClientRect(w.m_hWnd, &r);
    return r;
  }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

// The kind's window and its pane: the road's plan page (560 and 240 wide,
// 360 and 120 high) at the sheet's zoom, with the column's and row's scroll bars.
TEST_F(Xy_entity_grid_page, ThePaneDrawsTheSheetsLayout) {
  CVQXYEntityGridControl* control = open();
  ASSERT_NE(control, nullptr);
  char class_name[64] = {};
  ::GetClassNameA(control->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, split_grid_control_class);
  EXPECT_EQ(control->template_name(), "PlanGridSensors");
  // the template's sensors are the control's
  EXPECT_EQ(control->SensorGetExpression(CVQXYEntityGridControl::zoom_sensor.id), "self.PlanZoom");
  EXPECT_EQ(control->SensorGetExpression(CVQXYEntityGridControl::action_sensor.id), "self.PlanZoom = UserInput");
  ASSERT_NE(control->FindPane(0, 0), nullptr);
  EXPECT_EQ(control->GetRowCount(), 1);
  EXPECT_EQ(control->FindPane(0, 0)->column_widths(), (std::vector<int>{560, 240}));
  EXPECT_EQ(control->FindPane(0, 0)->row_heights(), (std::vector<int>{360, 120}));
  EXPECT_EQ(control->FindPane(0, 0)->items().size(), 4u);
  ASSERT_NE(control->FindPaneView(0, 0), nullptr);
  EXPECT_TRUE(::IsWindowVisible(control->FindPaneView(0, 0)->hwnd()));
  EXPECT_NE(control->PaneScrollBar(0, 0, true), nullptr);
  EXPECT_NE(control->PaneScrollBar(0, 0, false), nullptr);
  EXPECT_EQ(control->GetZoom(), 100);

  // sensors read again fill the pane there anew, never a second pane beside it
  const int fills = g_fills;
  for (int i = 0; i < 3; ++i) control->OnSensorChanged();
  EXPECT_EQ(control->layout().panes().size(), 1u);
  EXPECT_GT(g_fills, fills);
  // the data gone: no panes and the boxes back; back again: pane (0, 0)
  control->OnSensorInvalid(0);
  EXPECT_EQ(control->FindPane(0, 0), nullptr);
  EXPECT_EQ(control->layout().splitters(true).size(), 1u);
  control->OnSensorValid(0);
  ASSERT_NE(control->FindPane(0, 0), nullptr);
  EXPECT_EQ(control->FindPane(0, 0)->items().size(), 4u);
}

// The split boxes dragged into the area open a row and a column of clones,
// each filled from the layout; a bar dragged onto the edge takes its row out.
TEST_F(Xy_entity_grid_page, SplitBoxesOpenPanesAndBarsCloseThem) {
  CVQXYEntityGridControl* control = open();
  ASSERT_NE(control, nullptr);
  const RECT c = client_of(*control);
  // no pane or scroll bar covers the split boxes: a click there reaches the control
  EXPECT_EQ(::ChildWindowFromPointEx(control->m_hWnd, POINT{c.right - 8, 2}, CWP_SKIPINVISIBLE), control->m_hWnd);
  EXPECT_EQ(::ChildWindowFromPointEx(control->m_hWnd, POINT{2, c.bottom - 8}, CWP_SKIPINVISIBLE), control->m_hWnd);
  drag(*control, {c.right - 8, 2}, {c.right / 2, 150});
  ASSERT_EQ(control->GetRowCount(), 2);
  // the bar between the rows is the control's too
  EXPECT_EQ(::ChildWindowFromPointEx(control->m_hWnd, POINT{c.right / 2, 150}, CWP_SKIPINVISIBLE), control->m_hWnd);
  ASSERT_NE(control->FindPane(0, 0), nullptr);
  ASSERT_NE(control->FindPane(0, 1), nullptr);
  EXPECT_NE(control->FindPane(0, 0), control->FindPane(0, 1));
  EXPECT_EQ(control->FindPane(0, 0)->items().size(), 4u);
  RECT top{}, bottom{};
  ::GetWindowRect(control->FindPaneView(0, 0)->hwnd(), &top);
  ::GetWindowRect(control->FindPaneView(0, 1)->hwnd(), &bottom);
  EXPECT_LT(top.bottom, bottom.top);
  // the bottom pane kept the column's bar; each row has its own vertical one
  EXPECT_NE(control->PaneScrollBar(0, 1, true), nullptr);
  EXPECT_EQ(control->PaneScrollBar(0, 0, true), nullptr);
  EXPECT_NE(control->PaneScrollBar(0, 0, false), nullptr);

  drag(*control, {2, c.bottom - 8}, {200, c.bottom / 2});
  EXPECT_EQ(control->GetColumnCount(), 2);
  EXPECT_EQ(control->layout().panes().size(), 4u);

  // the bar at 150 dragged onto the bottom edge: the lower row goes
  drag(*control, {c.right / 2 + 40, 150}, {c.right / 2 + 40, c.bottom + 50});
  EXPECT_EQ(control->GetRowCount(), 1);
  EXPECT_EQ(control->layout().panes().size(), 2u);
  EXPECT_NE(control->PaneScrollBar(0, 0, true), nullptr) << "the new last row carries the column's bar";
  // the print goes through pane (0, 0) still
  EXPECT_NE(control->FindPaneFactory(0, 0), nullptr);
}

// Ctrl+wheel zooms every pane by 10 and the zoom action keeps it in the
// sheet; the sheet's zoom changed in the store reaches the panes; the plain
// wheel scrolls the row of panes by 8 pixels a notch.
TEST_F(Xy_entity_grid_page, TheWheelZoomsAndScrollsThePanesTogether) {
  CVQXYEntityGridControl* control = open();
  ASSERT_NE(control, nullptr);
  const RECT c = client_of(*control);
  drag(*control, {2, c.bottom - 8}, {300, c.bottom / 2});  // two panes side by side
  ASSERT_EQ(control->layout().panes().size(), 2u);

  RECT view{};
  ::GetClientRect(control->FindPaneView(0, 0)->hwnd(), &view);
  wheel(*control->FindPaneView(0, 0), WHEEL_DELTA, MK_CONTROL);
  EXPECT_EQ(control->GetZoom(), 110);
  // the grid point under the pointer stays there
  EXPECT_NEAR(control->PaneOrigin(0, 0).x, view.right / 2 / 10, 1);
  EXPECT_NEAR(control->PaneOrigin(0, 0).y, view.bottom / 2 / 10, 1);
  EXPECT_EQ(sheet()->get_property_i32("PlanZoom"), 110) << control->last_error();
  EXPECT_EQ(control->FindPane(0, 0)->column_widths(), (std::vector<int>{616, 264}));
  EXPECT_EQ(control->FindPane(1, 0)->column_widths(), (std::vector<int>{616, 264}));
  auto* other = dynamic_cast<CVQXYEntityFactory*>(control->FindPaneFactory(1, 0));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->last_zoom_mode(), 3) << "a pane of the same row follows the wheel pane's anchor";
  settle();
  EXPECT_EQ(control->GetZoom(), 110);

  edit([&] { store->set_property(*sheet(), "PlanZoom", kernel::Property_value(std::int32_t{50})); });
  settle();
  EXPECT_EQ(control->GetZoom(), 50);
  EXPECT_EQ(control->FindPane(1, 0)->row_heights(), (std::vector<int>{180, 60}));

  edit([&] { store->set_property(*sheet(), "PlanZoom", kernel::Property_value(std::int32_t{100})); });
  settle();
  control->UpdateAllPanes();
  EXPECT_EQ(control->PaneOrigin(0, 0).x, 0);
  // the wheel without Ctrl: both panes of the row move down together
  wheel(*control->FindPaneView(0, 0), -WHEEL_DELTA, 0);
  EXPECT_EQ(control->PaneOrigin(0, 0).y, 8);
  EXPECT_EQ(control->PaneOrigin(1, 0).y, 8);
  EXPECT_EQ(control->PaneOrigin(0, 0).x, 0);
  // the page's first such grid back to the top-left (Basic's gui.ResetSplitGridScrollbars)
  EXPECT_TRUE(reset_page_split_grid(page->m_hWnd));
  EXPECT_EQ(control->PaneOrigin(1, 0).y, 0);
  EXPECT_FALSE(reset_page_split_grid(host.m_hWnd));
}

// The page's grid prints into the preview: the layout's pages recorded,
// the preview window open over them; a page without such a grid prints nothing.
TEST_F(Xy_entity_grid_page, ThePagesGridPrintsIntoThePreview) {
  CVQXYEntityGridControl* control = open();
  ASSERT_NE(control, nullptr);
  auto* factory = dynamic_cast<CVQXYEntityFactory*>(control->FindPaneFactory(0, 0));
  ASSERT_NE(factory, nullptr);
  {
    Metafile_pages_target target;
    const Grid_print_result result = factory->PrintTo(target, "Road plan page");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GE(target.pages().size(), 1u);
    EXPECT_EQ(target.pages().size(), result.pages.size());
  }
  ASSERT_TRUE(print_page_xy_grid(page->m_hWnd, 1)) << factory->last_error();
  HWND preview = ::FindWindowA(Print_preview_window::window_class, nullptr);
  ASSERT_NE(preview, nullptr);
  Print_preview_window* window = Print_preview_window::from(preview);
  ASSERT_NE(window, nullptr);
  EXPECT_GE(window->page_count(), 1);
  ::DestroyWindow(preview);
  pump();

  EXPECT_FALSE(print_page_xy_grid(host.m_hWnd, 1));
  EXPECT_FALSE(print_page_xy_grid(nullptr, 1));
}

}  // namespace
