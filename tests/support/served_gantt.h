// The sample served on this thread with a 1200 x 700 spreadsheet control that
// evaluates its sensors through Basic, and the "Activities Gantt" of the road
// opened in it: the fixture of the Gantt column's window tests.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "support/message_pump.h"
#include "support/sample_control.h"

namespace gantt_test {

using namespace kernel;

class Served_gantt : public sample_test::Served_sample {
protected:
  Served_gantt() : parent(1240, 760) {}
  void SetUp() override {
    // the choice is the process's: a case before this one may have left a tool chosen
    Gantt_tool_choice::instance().reset();
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    ASSERT_NO_FATAL_FAILURE(before_control());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    control = control_test::make_control(parent, width, height);
    ASSERT_NE(control, nullptr);
    table().set_store_server(&server, &viz_sensor_controller);
    table().set_interpreter(&basic->interpreter());
    ASSERT_NO_FATAL_FAILURE(before_open());
    if (!open_at_set_up) return;
    ASSERT_NO_FATAL_FAILURE(open());
  }
  void TearDown() override {
    if (control) control->frame().close_presentation();
    control.reset();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    set_thread_interpreter(nullptr);
    Served_sample::TearDown();
  }
  // Runs once the sample is served, before the evaluator and the control exist.
  virtual void before_control() {}
  // Runs on the control before the presentation is opened.
  virtual void before_open() {}
  // The presentation open() opens (empty: a fixture could not have its own).
  virtual std::string presentation() { return "Activities Gantt"; }
  // What follows the opening: by default the queue emptied and a paint.
  virtual void opened() {
    win_test::pump();
    paint();
  }
  void open() {
    const std::string name = presentation();
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(control->frame().open_presentation(library, *store, name, store->GetQItem("Road")));
    ASSERT_NO_FATAL_FAILURE(opened());
  }
  void paint() {
    control_test::paint_now(control->m_hWnd);
    ASSERT_TRUE(control->back_buffer_valid());
  }
  void settle() {
    viz_sensor_controller.on_idle();
    win_test::pump();
    paint();
  }
  // As settle, but the window paints only what was invalidated: the screen
  // keeps whatever no invalidation reached.
  void settle_invalidated() {
    for (int n = 0; n < 2; ++n) {
      viz_sensor_controller.on_idle();
      win_test::pump();
    }
    ::UpdateWindow(control->m_hWnd);
  }
  Spreadsheet_table& table() { return control->frame().table(); }
  Data_spreadsheet_kavra_gantt_knob* knob() { return dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(table().knob()); }
  Graphics_container* container() { return knob()->current_graphics_container(); }
  CTimeLocBarShape* bar_of(const qItem* item) {
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (s->GetTemplateKey() == knob_template::bar && s->GetQItem() == item) return dynamic_cast<CTimeLocBarShape*>(s);
    return nullptr;
  }
  // Where a shape is on the screen.
  Vu_rect device_rect(const CShape& s) { return container()->get_draw_area().AreaLP2Medium(s.GetRect(nullptr, false)); }
  // Whether the activity's own row in the window is selected.
  bool row_selected(const qItem* a) {
    for (int n = 0; n < table().presenter()->visible_rows(); ++n)
      if (table().presenter()->row(n).item.item == a && !table().presenter()->row(n).item.is_group_entry())
        return table().presenter()->is_row_selected(table().top_row() + n);
    return false;
  }

  static constexpr int width = 1200, height = 700;
  // false: the test opens the presentation itself.
  bool open_at_set_up = true;
  control_test::Parent parent;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<Spreadsheet_control> control;
};

}  // namespace gantt_test
