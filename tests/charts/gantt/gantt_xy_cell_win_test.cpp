// The Gantt column of a spreadsheet in an XY grid cell under Wine: the grid
// view's mouse messages reach the column's tools, so a click on a bar
// selects its activity's row as it does in a spreadsheet window, a right
// click the tools leave opens the cell's menu at the click, and a bar's row
// dragged with either button lands in the table.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/vudure/draw_objects.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/window/win/spreadsheet_xy_cell.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"
#include "support/sample_control.h"

using namespace kernel;

namespace {

using win_test::pump;

// The sample's Gantt in the second column of a grid (from x 200 on).
class Gantt_xy_cell : public sample_test::Served_sample {
protected:
  Gantt_xy_cell() : parent(1240, 760) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    register_gantt_tools();
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    grid.set_columns({200, 1000});
    grid.set_rows({600});
    view = std::make_unique<CVQXYGridView>(grid);
    ASSERT_TRUE(view->create(parent.hwnd, RECT{0, 0, 1200, 600}, 200));
    auto made = std::make_unique<Spreadsheet_xy_cell>();
    cell = made.get();
    Xy_cell_source source;
    source.library = &library;
    source.store = store.get();
    source.root = store->GetQItem("Road");
    source.interpreter = &basic->interpreter();
    source.controller = &viz_sensor_controller;
    source.server = &server;
    cell->set_source(source);
    cell->track_menus = false;
    cell->set_sensor(xy_cell_sensor::presentation, "\"Activities Gantt\"");
    cell->set_sensor(xy_cell_sensor::table_centimetres, "9");
    ASSERT_TRUE(grid.add_item(std::move(made), 1, 0));
    grid.init_items();
    settle();
    ASSERT_TRUE(cell->frame().is_open());
  }
  void TearDown() override {
    Gantt_tool_choice::instance().reset();
    view.reset();
    grid.clear_items();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    set_thread_interpreter(nullptr);
    Served_sample::TearDown();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    ::UpdateWindow(view->hwnd());
  }
  void click(Vu_point p) {
    ::PostMessageA(view->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ::SendMessageA(view->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    settle();
  }
  // A press at `from` as the user makes it: the moves and the release
  // posted before it wait for the tools' loops.
  void press(UINT message, Vu_point from, const std::vector<Vu_point>& moves, UINT release, WPARAM held) {
    for (const Vu_point& p : moves) ::PostMessageA(view->hwnd(), WM_MOUSEMOVE, held, MAKELPARAM(p.x, p.y));
    const Vu_point last = moves.empty() ? from : moves.back();
    ::PostMessageA(view->hwnd(), release, 0, MAKELPARAM(last.x, last.y));
    ::SendMessageA(view->hwnd(), message, held, MAKELPARAM(from.x, from.y));
    settle();
  }
  // A right click whose menu picks `pick` (0: closed with Escape).
  std::unique_ptr<win_test::Popup_menu_watch> right_click(Vu_point p, UINT pick) {
    auto menu = std::make_unique<win_test::Popup_menu_watch>(pick);
    press(WM_RBUTTONDOWN, p, {}, WM_RBUTTONUP, MK_RBUTTON);
    return menu;
  }
  // The menu shows with a corner at a point of the grid view (it may open
  // leftwards or upwards where the screen ends).
  void expect_menu_at(const win_test::Popup_menu_watch& menu, Vu_point p) {
    POINT screen{p.x, p.y};
    ::ClientToScreen(view->hwnd(), &screen);
    const RECT& r = menu.shown_at();
    EXPECT_TRUE(std::abs(r.left - screen.x) <= 1 || std::abs(r.right - screen.x) <= 1)
        << r.left << ".." << r.right << " for " << screen.x;
    EXPECT_TRUE(std::abs(r.top - screen.y) <= 1 || std::abs(r.bottom - screen.y) <= 1)
        << r.top << ".." << r.bottom << " for " << screen.y;
  }
  Vu_rect bar_rect(const qItem* a) {
    return container()->get_draw_area().AreaLP2Medium(bar_of(a)->GetRect(nullptr, false));
  }
  Vu_point middle_of_bar(const qItem* a) {
    const Vu_rect r = bar_rect(a);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The middle of an activity's row at x, in the grid view's pixels.
  Vu_point on_row(const qItem* a, int x) {
    for (int r = 0; r < table().presenter()->visible_rows(); ++r)
      if (table().presenter()->row(r).item.item == a && !table().presenter()->row(r).item.is_group_entry()) {
        const Vu_rect cell_rect = cell->frame().cell_client_rect(table().graphics().columns().front(), r);
        return {x, cell->get_grabbed_rect().top + (cell_rect.top + cell_rect.bottom) / 2};
      }
    return {x, -1};
  }
  // The activities of two window rows one after the other, each drawn as a bar.
  std::pair<qItem*, qItem*> neighbours() {
    Data_set_spreadsheet_presenter_with_sensors& rows = *table().presenter();
    for (int r = 0; r + 1 < rows.visible_rows(); ++r) {
      const Tree_data_item& a = rows.row(r).item;
      const Tree_data_item& b = rows.row(r + 1).item;
      if (!a.is_group_entry() && !b.is_group_entry() && bar_of(a.item) && bar_of(b.item)) return {a.item, b.item};
    }
    return {nullptr, nullptr};
  }
  qCollection& activities() { return *store->GetQItem("Road")->get_collection("Activities"); }
  std::vector<qItem*> order() {
    std::vector<qItem*> out;
    for (int i = 0; i < activities().GetItemsNo(); ++i) out.push_back(activities().GetItemAtPos(i));
    return out;
  }
  std::size_t undos() { return thread->store_state->undo_count(); }
  static double days(const qItem& a, const char* property) { return a.get_property_date(property).days; }
  Spreadsheet_table& table() { return cell->frame().table(); }
  Graphics_container* container() {
    auto* knob = dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(table().knob());
    return knob ? knob->current_graphics_container() : nullptr;
  }
  CShape* bar_of(const qItem* item) {
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (s->GetTemplateKey() == knob_template::bar && s->GetQItem() == item) return s;
    return nullptr;
  }
  // The activities with bars in window row order.
  std::vector<const qItem*> shown() {
    std::vector<const qItem*> out;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) {
      const Tree_data_item& row = table().presenter()->row(r).item;
      if (!row.is_group_entry() && bar_of(row.item)) out.push_back(row.item);
    }
    return out;
  }

  control_test::Parent parent;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  CVQGrid grid;
  std::unique_ptr<CVQXYGridView> view;
  Spreadsheet_xy_cell* cell = nullptr;
};

TEST_F(Gantt_xy_cell, AClickOnABarSelectsItsRow) {
  ASSERT_NE(container(), nullptr);
  const std::vector<const qItem*> bars = shown();
  ASSERT_GE(bars.size(), 3u);
  for (const qItem* a : {bars[2], bars[0]}) {
    SCOPED_TRACE(a->GetDisplayText());
    // the bar lies in the cell, in the grid view's pixels
    const Vu_rect r = container()->get_draw_area().AreaLP2Medium(bar_of(a)->GetRect(nullptr, false));
    ASSERT_GE(r.left, 200);
    ASSERT_LT(r.right, 1200);
    click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(container()->get_draw_area().IsSelected(bar_of(a)));
    EXPECT_EQ(table().presenter()->row(table().current_row() - table().top_row()).item.item, a);
  }
}

// A right click on empty chart space: the pointer's gesture ends at the
// release and leaves the click to the cell, whose menu opens at the click
// with the column's tools; the tool chosen there takes the left button.
TEST_F(Gantt_xy_cell, ARightClickOnEmptyChartSpaceOpensTheCellsMenuThereAndItsToolTakesTheLeftButton) {
  cell->track_menus = true;
  const std::vector<const qItem*> bars = shown();
  ASSERT_FALSE(bars.empty());
  const Vu_rect r = bar_rect(bars[0]);
  const Vu_point empty{r.right + 55, r.top + 2};
  ASSERT_LT(empty.x, 1200);
  const int count = activities().GetItemsNo();
  const std::size_t before = undos();
  {
    const auto menu = right_click(empty, gantt_tool_id::insert_activity);
    ASSERT_EQ(menu->opened(), 1);
    ASSERT_NE(menu->find(gantt_tool_id::insert_activity), nullptr);
    ASSERT_NE(menu->find(gantt_tool_id::pointer), nullptr);
    EXPECT_TRUE(menu->find(gantt_tool_id::pointer)->checked);
    EXPECT_NE(menu->find(sheet_command::incremental_search), nullptr);
    expect_menu_at(*menu, empty);
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(view->context_item(), cell);
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::insert_activity);
  EXPECT_EQ(activities().GetItemsNo(), count);
  EXPECT_EQ(undos(), before);
  // the chosen tool's click inserts, in one undo step
  click(empty);
  EXPECT_EQ(activities().GetItemsNo(), count + 1);
  EXPECT_EQ(undos(), before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(activities().GetItemsNo(), count);
}

// A right click on a bar not dragged opens the menu at the click and
// changes nothing; a right press beside the bars that the user cancels with
// Escape opens none.
TEST_F(Gantt_xy_cell, ARightClickOnABarOpensTheMenuWithNothingChangedAndACancelledOneOpensNone) {
  cell->track_menus = true;
  const std::vector<const qItem*> bars = shown();
  ASSERT_GE(bars.size(), 2u);
  const qItem* a = bars[1];
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const std::vector<qItem*> before = order();
  const std::size_t undo_count = undos();
  const Vu_point on_a = middle_of_bar(a);
  const auto unchanged = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
    EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(undos(), undo_count);
  };
  {
    const auto menu = right_click(on_a, 0);
    ASSERT_EQ(menu->opened(), 1);
    EXPECT_NE(menu->find(gantt_tool_id::link_from_start), nullptr);
    expect_menu_at(*menu, on_a);
  }
  unchanged("a click");
  const Vu_rect r = bar_rect(a);
  const Vu_point empty{r.right + 55, r.top + 2};
  {
    const win_test::Popup_menu_watch menu;
    ::PostMessageA(view->hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageA(view->hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(empty.x, empty.y));
    ::SendMessageA(view->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(empty.x, empty.y));
    settle();
    EXPECT_EQ(menu.opened(), 0);
    EXPECT_TRUE(cell->last_menu().empty());
  }
  unchanged("cancelled with Escape");
}

// A bar dragged to the row above: with the right button a copy of its
// activity lands there and no menu follows; with the left button the
// activity itself moves before that row's, as it does when the row is
// dragged by a text cell. One undo each.
TEST_F(Gantt_xy_cell, ABarsRowDraggedToTheRowAboveLandsThereAndTheRightButtonCopiesWithoutAMenu) {
  cell->track_menus = true;
  const struct {
    const char* what;
    UINT down, up;
    WPARAM held;
    bool copies, by_bar;
  } cases[] = {{"a bar, right button", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, true, true},
               {"a bar, left button", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, false, true},
               {"a text cell, left button", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [upper, lower] = neighbours();
    ASSERT_NE(upper, nullptr);
    const std::vector<qItem*> before = order();
    const std::string name = lower->get_property_str("Name");
    const std::size_t undo_count = undos();
    Vu_point grab = middle_of_bar(lower);
    if (!c.by_bar) {
      // the first text column wide enough to press in
      const Vu_rect g = cell->get_grabbed_rect();
      int x = -1;
      for (int column = 0; column < table().graphics().columns().front() && x < 0; ++column) {
        const Vu_rect r = cell->frame().cell_client_rect(column, 0);
        if (r.right - r.left > 20) x = g.left + (r.left + r.right) / 2;
      }
      ASSERT_GE(x, 0);
      grab = on_row(lower, x);
    }
    const Vu_point target = on_row(upper, grab.x);
    ASSERT_GE(target.y, 0);
    {
      const win_test::Popup_menu_watch menu;
      press(c.down, grab, {{grab.x, grab.y - 8}, target}, c.up, c.held);
      EXPECT_EQ(menu.opened(), 0);
    }
    EXPECT_EQ(::GetCapture(), nullptr);
    const std::vector<qItem*> now = order();
    if (c.copies) {
      ASSERT_EQ(now.size(), before.size() + 1);
      EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](qItem* x) { return x->get_property_str("Name") == name; }),
                2);
      EXPECT_NE(std::find(now.begin(), now.end(), lower), now.end());
    } else {
      ASSERT_EQ(now.size(), before.size());
      const auto at = std::find(now.begin(), now.end(), lower);
      ASSERT_NE(at, now.end());
      ASSERT_NE(at + 1, now.end());
      EXPECT_EQ(*(at + 1), upper);
    }
    EXPECT_EQ(undos(), undo_count + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_EQ(order(), before);
  }
}

}  // namespace
