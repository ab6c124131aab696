// The time-location chart's selector over the kernel's selection set: shapes
// selected and marked on their elements, the chart's own container, select
// all, and deleting the selection, which takes only this chart's rows and
// only while its container holds the selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "charts/xy/xy_selector.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "support/main_store_thread.h"
#include "support/recording_canvas.h"

using kernel::focus_activator;
using kernel::qItem;

namespace {

// Adds nothing to its base: the tests need only a second container, distinct from the chart's, to
// stand for a table that holds the selection.
class Another_container : public kernel::iSelection_container {};

// Members are destroyed in reverse order, so the selection set and the evaluator, both built on
// the store, go before it, and the area goes before the two managers it points to. A failed ASSERT
// in SetUp keeps the test body from running, which is why the bodies can dereference the selector
// and the tool without checking them.
struct Chart_selection : ::testing::Test {
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    set_thread_interpreter(&basic->interpreter());
    set = std::make_unique<kernel::iSelection_set>(*store);
    // The activator outlives the test, so the selection it pointed to is kept for TearDown while
    // this test's own set takes its place.
    saved = focus_activator.selection;
    focus_activator.selection = set.get();
    focus_activator.release_cursor();

    register_time_loc_chart(graphics);
    // The scale spreads 62 days of 1440 minutes, 89280 in all, over 6400 units, about 0.072 a
    // minute. 6400 is also the width of the logical drawing rectangle below, so the two have to
    // change together.
    manager.set_time_axis(vq_date(2024, 3, 1), 6400.0 / (62 * 1440), true);
    manager.set_location_axis(0.0, 1.0, 100);
    chart = store->GetQItem("RoadChart");
    manager.set_chart_item(chart);
    // The callback reads the store anew at each call instead of keeping a list, so a row deleted
    // by a test is gone from the next answer. Only undeleted Shape_gr items that refer to this
    // chart count as rows; an activity such as A31 does not, even when it is selected.
    manager.set_rows([this] {
      std::vector<qItem*> rows;
      for (qItem* item : store->items_of_layer(0))
        if (!item->is_deleted() && item->GetType().GetName() == "Shape_gr" &&
            item->get_property_item("TimeLocationProject") == chart)
          rows.push_back(item);
      return rows;
    });
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 640, 400});
    // Ten logical units to each physical one in both directions: 6400 to 640 and 4000 to 400.
    area.SetLogDrawingRect({0, 0, 6400, 4000});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
    ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id));
    area.Draw();  // the shown elements get their shapes
    ASSERT_NE(area.get_selector(), nullptr) << "the chart installs its selector";
  }
  // Runs before the members are destroyed, so the activator and the thread let go of the set and
  // the interpreter while these still exist.
  void TearDown() override {
    focus_activator.release_cursor();
    focus_activator.selection = saved;
    set_thread_interpreter(nullptr);
    kernel_test::stop_serving(server);
  }
  Time_loc_collection_tool& tool() { return *static_cast<Time_loc_collection_tool*>(area.get_collection_tool()); }
  // Both lookups are dereferenced unchecked: the name must be an item of the sample project and a
  // row the chart currently lists, so this cannot be used for a row once it is deleted.
  Quad_element_info& element(const char* row) { return *tool().elements().find_element(*store->GetQItem(row)); }
  CShape* shape(const char* row) { return area.add_shape(element(row)); }
  bool marked(const char* row) { return Xy_selector::is_marked(element(row)); }
  // Goes through all the tool's elements, not the shapes, so a mark on an element that has no
  // shape is counted too.
  std::size_t marks() {
    std::size_t n = 0;
    for (const Quad_element_info* e : tool().elements().elements()) n += Xy_selector::is_marked(*e);
    return n;
  }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::unique_ptr<kernel::iSelection_set> set;
  kernel::iSelection_set* saved = nullptr;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  CDrawArea area{&graphics};
  Recording_canvas canvas;
  qItem* chart = nullptr;
};

TEST_F(Chart_selection, ShapesAreSelectedInTheChartsContainerAndMarkedOnTheirElements) {
  Area_shapes_selector& selector = *area.get_selector();
  ASSERT_TRUE(area.SelectShape(shape("S_A11")));
  // The extend flag keeps S_A11 selected; the plain call further down, without it, drops both
  // shapes and leaves one.
  ASSERT_TRUE(area.SelectShape(shape("S_A12"), select_flag::extend | select_flag::activate));
  EXPECT_TRUE(marked("S_A11"));
  EXPECT_TRUE(marked("S_A12"));
  EXPECT_EQ(marks(), 2u);
  EXPECT_EQ(focus_activator.selection_count(), 2u);
  EXPECT_TRUE(focus_activator.is_active_container(&tool().container()));
  // extending with a marked shape changes nothing
  EXPECT_TRUE(selector.select_shape(&area, shape("S_A12"), select_flag::extend));
  EXPECT_EQ(focus_activator.selection_count(), 2u);
  // without extending, the selection starts again
  ASSERT_TRUE(area.SelectShape(shape("S_A13")));
  EXPECT_FALSE(marked("S_A11"));
  EXPECT_TRUE(marked("S_A13"));
  EXPECT_EQ(focus_activator.selection_count(), 1u);
  area.UnselectShape(shape("S_A13"));
  EXPECT_EQ(marks(), 0u);
  EXPECT_EQ(focus_activator.selection_count(), 0u);
}

TEST_F(Chart_selection, SelectAllTakesEveryElementAndTheMarksFollowTheContainer) {
  Area_shapes_selector& selector = *area.get_selector();
  // Has to be set before select_all, which is expected to pass over this one shape and so mark one
  // element fewer than there are.
  shape("S_A21")->SetShapeFlags(shape_flag::not_selectable, true);
  ASSERT_TRUE(selector.select_all(&area));
  const std::size_t all = tool().elements().element_count();
  EXPECT_EQ(marks(), all - 1) << "all but the shape that cannot be selected, shapes or not";
  EXPECT_FALSE(marked("S_A21"));
  // the marks go off and on with the area's focus, while the chart holds the selection
  selector.show_marks(&area, false);
  EXPECT_EQ(marks(), 0u);
  // The marks come back from the selection, not from the list of elements: the count is again all
  // but one, so S_A21 stays unmarked.
  selector.show_marks(&area, true);
  EXPECT_EQ(marks(), all - 1);
  // another container takes the selection: the chart's marks stay as they are
  Another_container table;
  // Only the active container changes here; no item is selected or dropped. That alone makes
  // clear_marks leave the chart's marks as they are.
  set->set_active_container(&table);
  selector.clear_marks(&area);
  EXPECT_EQ(marks(), all - 1);
  // The chart must be the active container again for clear_selection to act, and the local table
  // must not stay active in the set after it goes out of scope.
  set->set_active_container(&tool().container());
  ASSERT_TRUE(selector.clear_selection(&area));
  EXPECT_EQ(marks(), 0u);
  EXPECT_EQ(focus_activator.selection_count(), 0u);
}

TEST_F(Chart_selection, DeleteTakesTheChartsOwnSelectedRowsOnly) {
  Area_shapes_selector& selector = *area.get_selector();
  const std::size_t rows = tool().elements().element_count();
  ASSERT_TRUE(area.SelectShape(shape("S_A11")));
  ASSERT_TRUE(area.SelectShape(shape("S_A12"), select_flag::extend | select_flag::activate));
  // an activity a table selected meanwhile in the chart's container is no row of the chart
  ASSERT_TRUE(focus_activator.select_item(store->GetQItem("A31"), &tool().container(),
                                          kernel::focus_select::activate | kernel::focus_select::extend, 0));
  // True although one of the three selected items, A31, is left alone: the result tells that the
  // chart deleted rows, not that the whole selection went.
  EXPECT_TRUE(selector.delete_selected(&area));
  EXPECT_TRUE(store->GetQItem("A31")) << "not the chart's to delete";
  EXPECT_EQ(store->GetQItem("S_A11"), nullptr);
  EXPECT_EQ(store->GetQItem("S_A12"), nullptr);
  // The reload asks the rows callback again, which now leaves out the two deleted shapes, so the
  // count falls by exactly two.
  tool().reload();
  EXPECT_EQ(tool().elements().element_count(), rows - 2);
}

TEST_F(Chart_selection, DeleteLeavesASelectionAnotherContainerHolds) {
  Area_shapes_selector& selector = *area.get_selector();
  // a table selects two of the chart's rows in its own container
  Another_container table;
  // Selecting with activate makes the table's container the active one. The items are real rows of
  // the chart, so only the container can be the reason for the refusal below.
  ASSERT_TRUE(focus_activator.select_item(store->GetQItem("S_A11"), &table, kernel::focus_select::activate, 0));
  ASSERT_TRUE(focus_activator.select_item(store->GetQItem("S_A12"), &table,
                                          kernel::focus_select::activate | kernel::focus_select::extend, 0));
  EXPECT_FALSE(selector.delete_selected(&area));
  EXPECT_NE(store->GetQItem("S_A11"), nullptr);
  EXPECT_NE(store->GetQItem("S_A12"), nullptr);
  EXPECT_EQ(focus_activator.selection_count(), 2u) << "the table's selection stays";
}

}  // namespace
