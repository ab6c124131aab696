// The Gantt column of a spreadsheet in an XY grid cell under Wine: the grid
// view's mouse messages reach the column's tools, so a click on a bar
// selects its activity's row as it does in a spreadsheet window.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/vudure/draw_objects.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/window/spreadsheet_xy_cell.h"
#include "support/sample_control.h"
#include "support/message_pump.h"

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

}  // namespace
