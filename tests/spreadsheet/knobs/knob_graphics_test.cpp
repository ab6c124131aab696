/*
 * Checks the helpers through which knobs reach the drawing layer: looking up the Gantt selector as
 * a custom tool of the shared graphics manager, putting a detached shape into a shape manager, and
 * hanging a record on a shape. The attach test moves one bar between two managers of different
 * time scale, so its left edge tells whose axis is in force. The selector test needs a process in
 * which no selector has been registered yet, as it first expects none.
 */
#include "spreadsheet/knobs/knob_graphics.h"

#include <gtest/gtest.h>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"

namespace {

// The answers are fixed and never looked at; the test needs only a type that it can recognise by
// dynamic_cast.
struct Gantt_selector_stub : Area_shapes_selector {
  bool select_shape(CDrawArea*, CShape*, std::uint32_t) override { return true; }
  bool select_single(CDrawArea*, kernel::qItem*, std::uint32_t) override { return true; }
  bool unselect_shape(CDrawArea*, CShape*) override { return true; }
  bool select_all(CDrawArea*) override { return true; }
  bool clear_selection(CDrawArea*) override { return true; }
  bool select_area_item(CDrawArea*) override { return true; }
  void clear_marks(CDrawArea*) override {}
  bool delete_selected(CDrawArea*) override { return false; }
  void show_marks(CDrawArea*, bool) override {}
};

TEST(KnobGraphics, TheGanttSelectorIsCustomToolOneHundredThirteenOfTheSharedManager) {
  EXPECT_EQ(knob_gantt_selector(), nullptr);
  CGraphicsManager& shared = Graph_resources::get_instance().GetGraphicsManager();
  shared.add_custom_tool(knob_custom_tool::gantt_selector, [] { return new Gantt_selector_stub(); });
  Area_shapes_selector* selector = knob_gantt_selector();
  ASSERT_NE(selector, nullptr);
  EXPECT_NE(dynamic_cast<Gantt_selector_stub*>(selector), nullptr);
  // The same pointer again shows that the factory is not run anew for each lookup.
  EXPECT_EQ(knob_gantt_selector(), selector);
}

TEST(KnobGraphics, ADetachedShapeGoesBackAtItsLayerOrTheBottomLayerWithTheManagersAxes) {
  CTimeLocShapeManager first, second;
  first.set_time_axis(vq_date(2000, 1, 1), 1.0, true);
  second.set_time_axis(vq_date(2000, 1, 1), 2.0, true);
  second.SetBottomLayerId(7);
  // Creation with a manager gives the bar that manager's axes but does not attach it, so the
  // second manager can still take it.
  std::unique_ptr<CShape> bar(CreateRegisteredDrawObject(knob_draw_object::task_bar, &first));
  auto* b = dynamic_cast<CTimeLocBarShape*>(bar.get());
  ASSERT_NE(b, nullptr);
  b->set_dates(vq_date(2000, 1, 2), vq_date(2000, 1, 3));
  // One day after the axis start is 1440 minutes, at a scale of 1.0 also 1440 units.
  EXPECT_EQ(b->GetRect(nullptr, false).left, 1440);
  EXPECT_TRUE(knob_attach_shape(second, *b));
  EXPECT_EQ(b->GetShapeManager(), &second);
  EXPECT_EQ(b->GetLayer(), 7);
  EXPECT_EQ(b->GetRect(nullptr, false).left, 2880);  // the new manager's scale
  EXPECT_FALSE(knob_attach_shape(first, *b));        // attached already
  // The shape must outlive its removal: it is used again below, and the unique_ptr deletes it at
  // the end.
  second.RemoveShape(b, false);
  b->SetLayer(3);
  EXPECT_TRUE(knob_attach_shape(first, *b));
  EXPECT_EQ(b->GetLayer(), 3);
  EXPECT_EQ(b->GetRect(nullptr, false).left, 1440);
  first.RemoveShape(b, false);
}

TEST(KnobGraphics, AShapesUserDataWordCarriesTheKnobsRecord) {
  struct Record {
    int serial = 42;
  } record;
  CRectShape s;
  EXPECT_EQ(knob_shape_record<Record>(&s), nullptr);
  knob_set_shape_record(s, &record);
  EXPECT_EQ(knob_shape_record<Record>(&s)->serial, 42);
  EXPECT_EQ(knob_shape_record<Record>(nullptr), nullptr);
}

}  // namespace
