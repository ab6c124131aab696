// The sample project's Gantt table: the activity table of "Activities Gantt"
// over the road, served on the test's thread, with the project's Basic as
// the thread's interpreter, and what tests read of its Gantt column.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/vudure/draw_objects.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/window/spreadsheet_table.h"
#include "support/sample_fixtures.h"

namespace gantt_test {

struct Counting_holder : Spreadsheet_holder {
  int invalidated = 0;
  int height = 9000;         // HIMETRIC of data area
  std::string multi_select;  // the Basic text that allows several selected rows
  std::function<void()> on_invalidate;  // run at each invalidation
  void invalidate_view() override {
    ++invalidated;
    if (on_invalidate) on_invalidate();
  }
  std::string multi_select_expression() const override { return multi_select; }
  int data_height() const override { return height; }
};

class Gantt_table : public sample_test::Served_sample {
public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<kernel::Basic_store>(*store, interpreter);
    table.set_interpreter(&interpreter);
    table.set_store_server(&server);
  }
  void TearDown() override {
    table.detach();
    set_thread_interpreter(nullptr);
    basic.reset();
    Served_sample::TearDown();
  }
  void open(const char* presentation = "Activities Gantt") {
    ASSERT_GT(table.attach_presentation(sample_test::road_contract(*store, presentation), library, *store), 1);
  }

  [[nodiscard]] Data_spreadsheet_kavra_gantt_knob* knob() const {
    return dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(table.knob());
  }
  [[nodiscard]] Graphics_container* container() const {
    return knob() ? knob()->current_graphics_container() : nullptr;
  }
  [[nodiscard]] CTimeLocShapeManager* manager() const {
    return container() ? dynamic_cast<CTimeLocShapeManager*>(container()->get_shape_manager()) : nullptr;
  }
  // The attached shapes of the drawing drawn for an item with a template.
  [[nodiscard]] std::vector<CShape*> shapes_of(const kernel::qItem* item, std::uint32_t key) const {
    std::vector<CShape*> out;
    if (!manager()) return out;
    for (CShape* s = manager()->get_first(); s; s = manager()->get_next(s))
      if (s->GetTemplateKey() == key && (!item || s->GetQItem() == item)) out.push_back(s);
    return out;
  }
  [[nodiscard]] CTimeLocBarShape* bar_of(const kernel::qItem* item) const {
    const auto bars = shapes_of(item, knob_template::bar);
    return bars.size() == 1 ? dynamic_cast<CTimeLocBarShape*>(bars.front()) : nullptr;
  }
  [[nodiscard]] std::size_t count(std::uint32_t key) const { return shapes_of(nullptr, key).size(); }
  // The visible row of an item, -1 when it has none.
  [[nodiscard]] int row_of(const kernel::qItem* item) {
    for (int r = 0; r < table.presenter()->visible_rows(); ++r)
      if (table.presenter()->row(r).item.item == item && !table.presenter()->row(r).item.is_group_entry()) return r;
    return -1;
  }
  // The top of a visible row in the presenter's HIMETRIC, from the first row.
  [[nodiscard]] int row_top(int row) {
    int y = 0;
    for (int r = 0; r < row; ++r) y += table.presenter()->row(r).height;
    return y;
  }
  [[nodiscard]] kernel::qItem* item(const char* name) const { return store->GetQItem(name); }

  Viz_interpreter interpreter;
  std::unique_ptr<kernel::Basic_store> basic;
  Counting_holder holder;
  Spreadsheet_table table{holder};
};

}  // namespace gantt_test
