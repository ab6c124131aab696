// What a draw area hands its selector as the user works it: keys the tool
// leaves, focus changes, presses on the empty background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"
#include "support/scripted_pump.h"

namespace {

// Records the calls; select_area_item answers `area_item_taken`.
struct Recording_selector : Area_shapes_selector {
  bool select_shape(CDrawArea*, CShape*, std::uint32_t) override { return true; }
  bool select_single(CDrawArea*, kernel::qItem*, std::uint32_t) override { return false; }
  bool unselect_shape(CDrawArea*, CShape*) override { return true; }
  bool select_all(CDrawArea*) override {
    calls.push_back("select_all");
    return true;
  }
  bool clear_selection(CDrawArea*) override {
    calls.push_back("clear");
    return true;
  }
  bool select_area_item(CDrawArea*) override {
    calls.push_back("area_item");
    return area_item_taken;
  }
  void clear_marks(CDrawArea*) override {}
  bool delete_selected(CDrawArea*) override {
    calls.push_back("delete");
    return true;
  }
  void show_marks(CDrawArea*, bool on) override { calls.push_back(on ? "marks_on" : "marks_off"); }
  std::vector<std::string> calls;
  bool area_item_taken = true;
};

struct Selector_keys : ::testing::Test {
  Selector_keys() {
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 400, 300});
    area.SetShapeManager(&manager);
    area.SetMessagePump(&pump);
    graphics.AddTool(new CPointerTool());
    graphics.SelectTool(standard_tool::pointer);
    graphics.add_custom_tool(113, [] { return new Recording_selector(); });
    area.set_selector(113);
    selector = dynamic_cast<Recording_selector*>(area.get_selector());
  }
  CRectShape& add(Vu_rect r) {
    shapes.push_back(std::make_unique<CRectShape>());
    shapes.back()->SetRect(r);
    manager.AddShape(shapes.back().get(), 1);
    return *shapes.back();
  }
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  CDrawArea area{&graphics};
  Scripted_pump pump;
  Recording_selector* selector = nullptr;
  std::vector<std::unique_ptr<CRectShape>> shapes;
};

using Calls = std::vector<std::string>;

TEST_F(Selector_keys, ControlAGoesToSelectAllAndAPlainDeleteToDeleteSelectedWhateverTheShapesSelected) {
  ASSERT_NE(selector, nullptr);
  struct Case {
    std::uint32_t key, modifiers;
    bool taken;
    Calls calls;
  } cases[] = {
      {vu_key::letter_a, vu_mouse::control, true, {"select_all"}},
      {vu_key::letter_a, vu_mouse::control | vu_mouse::shift, true, {"select_all"}},
      {vu_key::letter_a, 0, false, {}},
      {vu_key::del, 0, true, {"delete"}},  // nothing of the area marked: the selector still decides
      {vu_key::del, vu_mouse::control, false, {}},
      {vu_key::del, vu_mouse::shift, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.modifiers));
    selector->calls.clear();
    EXPECT_EQ(area.OnKeyDown(c.key, c.modifiers), c.taken);
    EXPECT_EQ(selector->calls, c.calls);
  }
  // with shapes marked, Delete reaches the selector once, not the shapes
  area.mark_shape_as_selected(&add({0, 0, 100, 100}), false);
  selector->calls.clear();
  EXPECT_TRUE(area.OnKeyDown(vu_key::del, 0));
  EXPECT_EQ(selector->calls, (Calls{"delete"}));
  EXPECT_EQ(manager.shape_count(), 1u);
}

TEST_F(Selector_keys, EachFocusChangeShowsOrHidesTheMarksOnce) {
  area.SetFocused(true);
  area.SetFocused(true);
  area.SetFocused(false);
  area.SetFocused(false);
  area.SetFocused(true);
  EXPECT_EQ(selector->calls, (Calls{"marks_on", "marks_off", "marks_on"}));
}

TEST_F(Selector_keys, TheEmptyBackgroundSelectsTheAreasItemOnlyWhenNothingIsSelected) {
  CRectShape& a = add({0, 0, 1000, 1000});
  // nothing selected: the area's item, the selection left as the selector made it
  pump.up(300, 200);
  area.OnLButtonDown(300, 200, vu_mouse::left);
  EXPECT_EQ(selector->calls, (Calls{"area_item"}));
  // a shape selected: the press clears, the area's item is not asked for
  pump.up(50, 50);
  area.OnLButtonDown(50, 50, vu_mouse::left);
  ASSERT_TRUE(area.IsSelected(&a));
  selector->calls.clear();
  pump.up(300, 200);
  area.OnLButtonDown(300, 200, vu_mouse::left);
  EXPECT_EQ(selector->calls, (Calls{"clear"}));
  EXPECT_EQ(area.GetSelectionCount(), 0u);
  // a refusal (something pending elsewhere) clears as before
  selector->area_item_taken = false;
  selector->calls.clear();
  pump.up(300, 200);
  area.OnLButtonDown(300, 200, vu_mouse::left);
  EXPECT_EQ(selector->calls, (Calls{"area_item", "clear"}));
  // a Control press on the background adds nothing and asks nothing
  selector->calls.clear();
  pump.up(300, 200);
  area.OnLButtonDown(300, 200, vu_mouse::left | vu_mouse::control);
  EXPECT_EQ(selector->calls, Calls{});
}

}  // namespace
