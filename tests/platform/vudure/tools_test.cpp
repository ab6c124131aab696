/*
 * Plays mouse and key gestures against a draw area and checks the rectangles, selection and
 * observer calls they leave behind. A gesture test first queues the later events in the scripted
 * pump, then calls OnLButtonDown, which runs the tool's loop over that queue and returns once the
 * gesture has ended, so the script has to be complete before the press. Event positions are pixels
 * while shape rectangles are logical units, so a drag of 50 pixels shows as 500 in a rectangle.
 * Other tests call the arranger, the tracker and the registries directly, without a gesture.
 */
#include "platform/vudure/tools.h"

#include <gtest/gtest.h>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "support/scripted_pump.h"

namespace {

// Ten logical units a pixel; the standard pointer, mover and sizers held.
struct Tool_fixture : ::testing::Test {
  // Only the pointer is selected, yet a press on a shape or a handle has to move or size it, so
  // the mover and sizers are registered for the pointer's gestures to use. Pixel (50, 50) is
  // logical (500, 500), and the 400 by 300 area spans 4000 by 3000 units.
  Tool_fixture() {
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 400, 300});
    area.SetShapeManager(&manager);
    area.SetMessagePump(&pump);
    area.set_action_observer(&observer);
    graphics.AddTool(new CPointerTool());
    graphics.AddTool(new CMoverTool());
    graphics.AddTool(new CSizerTool());
    graphics.AddTool(new CMultiSelSizerTool());
    graphics.SelectTool(standard_tool::pointer);
  }
  // The manager gets a plain pointer while the fixture keeps ownership. Each shape is its own heap
  // object, so references returned earlier stay valid when a later call makes the vector grow.
  CRectShape& add(Vu_rect r) {
    shapes.push_back(std::make_unique<CRectShape>());
    shapes.back()->SetRect(r);
    manager.AddShape(shapes.back().get(), 1);
    return *shapes.back();
  }
  struct Observer : Tool_action_observer {
    // The position comes in logical units: a press at pixel (110, 110) is recorded as {1100,
    // 1100}.
    void on_begin_tracking(std::int32_t x, std::int32_t y, CDrawArea* area) override {
      begins.push_back({x, y});
      this->area = area;
    }
    void on_end_tracking() override { ++ends; }
    void close_tooltip() override { ++tooltips_closed; }
    // Knows the row of one shape. While row_shape is null no real shape matches: the answer is
    // false, and top and bottom stay as the caller had them.
    bool get_row_top_bottom(CShape* shape, std::int32_t& top, std::int32_t& bottom) override {
      if (shape != row_shape) return false;
      top = row_top;
      bottom = row_bottom;
      return true;
    }
    // Notes which manager was asked about, so a test can tell that the question came at all.
    std::int32_t get_header_height(CShapeManager* m) override {
      asked = m;
      return header;
    }
    std::int32_t get_data_window_pos_range(CShapeManager* m) override {
      asked = m;
      return window;
    }
    CShape* row_shape = nullptr;
    std::int32_t row_top = 0, row_bottom = 0;
    std::int32_t header = 0, window = 0;  // of the observer's table
    CShapeManager* asked = nullptr;
    std::vector<Vu_point> begins;
    CDrawArea* area = nullptr;
    int ends = 0;
    int tooltips_closed = 0;
  };
  // Destruction runs in reverse order: the shapes go first, while the area and the manager that
  // were given pointers to them still exist, and the graphics manager goes last, as the area was
  // built on its address.
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  CDrawArea area{&graphics};
  Scripted_pump pump;
  Observer observer;
  std::vector<std::unique_ptr<CRectShape>> shapes;
};

// Tools live as long as the process, windows and their pumps do not: a pump
// that goes away is forgotten by every tool that named it, with the gesture's
// context (its area went with it); other pumps stay.
TEST(Tool_pumps, APumpThatGoesAwayIsForgottenByTheToolsThatNamedIt) {
  CPointerTool tool;
  Scripted_pump kept;
  tool.set_message_hwnd(&kept);
  {
    Scripted_pump gone;
    // Declared after the pump and so destroyed before it: when the pump goes, this tool, which
    // also named it, no longer exists and must not be reached.
    CTool other;
    other.set_message_hwnd(&gone);
    SToolInitInfo context;
    context.pump = &gone;
    // The context's pump takes the place of the one set before, so from here the tool names the
    // inner pump in two places, and both have to be cleared.
    tool.InitContext(context);
    EXPECT_EQ(tool.message_pump(), &gone);
    EXPECT_EQ(tool.context().pump, &gone);
  }
  EXPECT_EQ(tool.message_pump(), nullptr);
  EXPECT_EQ(tool.context().pump, nullptr);
  EXPECT_EQ(tool.GetArea(), nullptr);
  tool.set_message_hwnd(&kept);
  { Scripted_pump unrelated; }
  EXPECT_EQ(tool.message_pump(), &kept);
}

// The first two presses land at logical (500, 500) in a and (2500, 500) in b; the last, at (3900,
// 2900), meets no shape and so empties the selection.
TEST_F(Tool_fixture, APressSelectsAndAControlPressTogglesAndEmptySpaceClears) {
  CRectShape& a = add({0, 0, 1000, 1000});
  CRectShape& b = add({2000, 0, 3000, 1000});
  graphics.SelectTool(standard_tool::pointer);
  pump.up(50, 50);
  area.OnLButtonDown(50, 50, vu_mouse::left);
  EXPECT_TRUE(area.IsSelected(&a));
  pump.up(250, 50);
  area.OnLButtonDown(250, 50, vu_mouse::left | vu_mouse::control);
  EXPECT_EQ(area.GetSelectionCount(), 2u);
  // No release is queued for this second Control press; b still leaves the selection, and a is
  // untouched.
  area.OnLButtonDown(250, 50, vu_mouse::left | vu_mouse::control);
  EXPECT_FALSE(area.IsSelected(&b));
  EXPECT_TRUE(area.IsSelected(&a));
  pump.up(390, 290);
  area.OnLButtonDown(390, 290, vu_mouse::left);
  EXPECT_EQ(area.GetSelectionCount(), 0u);
  // Compares the two counts rather than fixed numbers, so it holds whether or not a given press
  // captured the mouse, as long as each capture was given back.
  EXPECT_EQ(pump.captures, pump.releases);
}

// The press at logical (50, 50) misses in1, which starts at 100, and so begins a band instead of a
// move. The band ends at (1200, 700), which holds 100..500 and 600..900 whole.
TEST_F(Tool_fixture, ABandDragSelectsTheShapesWhollyInside) {
  CRectShape& in1 = add({100, 100, 500, 500});
  CRectShape& in2 = add({600, 100, 900, 400});
  CRectShape& across = add({800, 800, 2500, 1200});
  pump.move(60, 30).move(120, 70).up(120, 70);
  area.OnLButtonDown(5, 5, vu_mouse::left);
  EXPECT_TRUE(area.IsSelected(&in1));
  EXPECT_TRUE(area.IsSelected(&in2));
  EXPECT_FALSE(area.IsSelected(&across));
  EXPECT_TRUE(area.tracking_outlines().empty());
  EXPECT_FALSE(pump.captured);
}

TEST_F(Tool_fixture, TheMoverDragsThePressedShapeAndAppliesOnRelease) {
  CRectShape& s = add({1000, 1000, 2000, 1500});
  pump.move(130, 110).move(160, 130).up(160, 130);
  const int answer = area.OnLButtonDown(110, 110, vu_mouse::left);
  EXPECT_EQ(answer, 1);
  // The pointer went from (110, 110) to (160, 130), 50 by 20 pixels, so the shape shifts by 500
  // and 200 with its size unchanged.
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{1500, 1200, 2500, 1700}));
  EXPECT_TRUE(area.IsSelected(&s));
  EXPECT_EQ(observer.begins, (std::vector<Vu_point>{{1100, 1100}}));
  EXPECT_EQ(observer.area, &area);
  EXPECT_EQ(observer.ends, 1);
  EXPECT_EQ(observer.tooltips_closed, 1);
  EXPECT_TRUE(area.tracking_outlines().empty());
  EXPECT_EQ(pump.captures, 1);
  EXPECT_EQ(pump.releases, 1);
}

// The observer's row bounds the mover's outline along the rows; shapes whose
// row it does not know, or that already reach out of it, move freely. The
// observer answers rows in its table, below the table's header, and the
// rows shown end with its data window.
TEST_F(Tool_fixture, TheMoverKeepsAShapeWithinTheRowTheObserverAnswers) {
  // The pointer always goes 50 pixels right, so each expected left edge is 1500; only the vertical
  // part is bounded. Sixty pixels down would give 1600..2100, but a row ending at 1800 stops it at
  // 1300..1800. With a header of 450 the row 1250..2250 becomes 800..1800, and a window of 1700
  // cuts the bottom from 1800 to 1700.
  struct Case {
    const char* name;
    Vu_rect start;
    std::int32_t row_top, row_bottom;
    bool known;
    std::int32_t dy;  // pixels
    Vu_rect after;
    // A window of 0 sets no limit: the cases that leave it out still stop at the row's own bottom.
    std::int32_t header = 0, window = 0;
  };
  const Case cases[] = {
      {"down past the row's bottom", {1000, 1000, 2000, 1500}, 800, 1800, true, 60, {1500, 1300, 2500, 1800}},
      {"up past the row's top", {1000, 1000, 2000, 1500}, 800, 1800, true, -60, {1500, 800, 2500, 1300}},
      {"within the row", {1000, 1000, 2000, 1500}, 800, 1800, true, 20, {1500, 1200, 2500, 1700}},
      {"row not known", {1000, 1000, 2000, 1500}, 800, 1800, false, 60, {1500, 1600, 2500, 2100}},
      {"taller than its row", {1000, 1000, 2000, 1500}, 1100, 1400, true, 60, {1500, 1600, 2500, 2100}},
      {"a row below the table's header", {1000, 1000, 2000, 1500}, 1250, 2250, true, 60, {1500, 1300, 2500, 1800}, 450},
      {"up past a row below the header", {1000, 1000, 2000, 1500}, 1250, 2250, true, -60, {1500, 800, 2500, 1300}, 450},
      {"a row reaching out of the data window", {1000, 1000, 2000, 1500}, 800, 1800, true, 60,
       {1500, 1200, 2500, 1700}, 0, 1700},
      {"a window past the row", {1000, 1000, 2000, 1500}, 800, 1800, true, 60, {1500, 1300, 2500, 1800}, 0, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRectShape& s = add(c.start);
    observer.row_shape = c.known ? &s : nullptr;
    observer.row_top = c.row_top;
    observer.row_bottom = c.row_bottom;
    observer.header = c.header;
    observer.window = c.window;
    // Cleared for each case, so the check below can't pass on an earlier case's question. The
    // manager is asked about even when the row is not known.
    observer.asked = nullptr;
    pump.move(130, 110 + c.dy / 2).move(160, 110 + c.dy).up(160, 110 + c.dy);
    area.OnLButtonDown(110, 110, vu_mouse::left);
    EXPECT_EQ(s.GetRect(&area, false), c.after);
    EXPECT_EQ(observer.asked, &manager);
    // Takes the moved shape out of the selection and the manager, so the next case's press deals
    // with its own shape alone. The object itself lives on in the fixture.
    area.UnselectAll(false);
    manager.RemoveShape(&s, false);
  }
}

TEST_F(Tool_fixture, EscapeOrALostCaptureCancelsTheMove) {
  CRectShape& s = add({1000, 1000, 2000, 1500});
  // The move comes before the key, so the outline is already away from the shape when the gesture
  // is cancelled.
  pump.move(150, 150).key(vu_key::escape);
  area.OnLButtonDown(110, 110, vu_mouse::left);
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{1000, 1000, 2000, 1500}));
  // The end of tracking is told for a completed move, not for a cancelled one.
  EXPECT_EQ(observer.ends, 0);
  pump.move(150, 150).lose_capture();
  area.OnLButtonDown(110, 110, vu_mouse::left);
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{1000, 1000, 2000, 1500}));
  // The pump running dry (the window went) changes nothing either.
  pump.move(150, 150);
  area.OnLButtonDown(110, 110, vu_mouse::left);
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{1000, 1000, 2000, 1500}));
}

// The press at logical (100, 100) lies in a, which is already selected, so b moves along by the
// same 100 and 200 units, while c, not selected, stays.
TEST_F(Tool_fixture, MovingASelectedShapeMovesTheWholeSelection) {
  CRectShape& a = add({0, 0, 500, 500});
  CRectShape& b = add({1000, 0, 1500, 500});
  CRectShape& c = add({2000, 0, 2500, 500});
  area.SelectShape(&a);
  // Without the extend flag the selection would not keep a beside b.
  area.SelectShape(&b, select_flag::activate | select_flag::extend);
  pump.move(20, 30).up(20, 30);
  area.OnLButtonDown(10, 10, vu_mouse::left);
  EXPECT_EQ(a.GetRect(&area, false), (Vu_rect{100, 200, 600, 700}));
  EXPECT_EQ(b.GetRect(&area, false), (Vu_rect{1100, 200, 1600, 700}));
  EXPECT_EQ(c.GetRect(&area, false), (Vu_rect{2000, 0, 2500, 500}));
}

TEST_F(Tool_fixture, TheSizerDragsTheHandleThatWasHit) {
  CRectShape& s = add({1000, 1000, 2000, 1500});
  // Handles belong to a selected shape, so the selection has to come before the press. The first
  // drag adds 300 and 200 to the right and bottom; the second takes 100 and 200 off the left and
  // top.
  area.SelectShape(&s);
  // Bottom-right handle at device (200, 150), the top-left one at (100, 100).
  pump.move(230, 170).up(230, 170);
  area.OnLButtonDown(200, 150, vu_mouse::left);
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{1000, 1000, 2300, 1700}));
  pump.move(90, 80).up(90, 80);
  area.OnLButtonDown(100, 100, vu_mouse::left);
  EXPECT_EQ(s.GetRect(&area, false), (Vu_rect{900, 800, 2300, 1700}));
}

TEST_F(Tool_fixture, TheMultiSelectionSizerScalesEveryShapeWithTheBounds) {
  CRectShape& a = add({0, 0, 1000, 1000});
  CRectShape& b = add({1000, 1000, 2000, 2000});
  area.SelectShape(&a);
  area.SelectShape(&b, select_flag::activate | select_flag::extend);
  CTool* sizer = graphics.GetTool(standard_tool::multi_sizer);
  ASSERT_NE(sizer, nullptr);
  // The tool is called directly, not through the area, so the test fills in what the tool works
  // from: the area, the pump and the handle hit, here the bottom-right one.
  SToolInitInfo context;
  context.area = &area;
  context.pump = &pump;
  context.hit = hit_code::handle_first + 4;
  sizer->InitContext(context);
  pump.move(400, 400).up(400, 400);
  EXPECT_EQ(sizer->OnLButtonDown(200, 200, true), tool_answer::finished);
  // The bounds grow from 2000 to 4000 each way, a factor of two about the fixed top-left corner,
  // so positions scale as well as sizes: b starts at 2000 instead of 1000.
  EXPECT_EQ(a.GetRect(&area, false), (Vu_rect{0, 0, 2000, 2000}));
  EXPECT_EQ(b.GetRect(&area, false), (Vu_rect{2000, 2000, 4000, 4000}));
}

// Aligning moves the rectangle along one axis and keeps its size: right gives 300 - 50 = 250,
// center 200 - 25 = 175. The size modes keep the top-left corner, and an unknown mode such as 77
// returns the rectangle unchanged.
TEST(FigureArranger, ArrangesAgainstTheReference) {
  const Vu_rect ref{100, 100, 300, 200};
  const Vu_rect s{500, 400, 550, 420};
  struct Case {
    std::uint32_t mode;
    Vu_rect expected;
  } cases[] = {
      {arrange_mode::left, {100, 400, 150, 420}},        {arrange_mode::right, {250, 400, 300, 420}},
      {arrange_mode::center, {175, 400, 225, 420}},      {arrange_mode::top, {500, 100, 550, 120}},
      {arrange_mode::bottom, {500, 180, 550, 200}},      {arrange_mode::same_width, {500, 400, 700, 420}},
      {arrange_mode::same_height, {500, 400, 550, 500}}, {77, s},
  };
  for (const Case& c : cases) EXPECT_EQ(CFigureArranger::arranged(s, ref, c.mode), c.expected) << c.mode;
}

TEST_F(Tool_fixture, TheArrangerAlignsTheSelectionToThePressedShape) {
  CRectShape& ref = add({1000, 1000, 2000, 1500});
  CRectShape& other = add({3000, 2000, 3200, 2200});
  graphics.AddTool(new CFigureArranger(60020, arrange_mode::left));
  graphics.SelectTool(60020);
  area.mark_shape_as_selected(&other, false);
  area.mark_shape_as_selected(&ref, false);
  // The press at logical (1500, 1200) falls in ref and makes it the reference, though both shapes
  // are selected. It finishes without any queued event.
  EXPECT_EQ(area.OnLButtonDown(150, 120, vu_mouse::left), tool_answer::finished);
  EXPECT_EQ(other.GetRect(&area, false), (Vu_rect{1000, 2000, 1200, 2200}));
  EXPECT_EQ(ref.GetRect(&area, false), (Vu_rect{1000, 1000, 2000, 1500}));
}

TEST_F(Tool_fixture, TheLinkToolJoinsTwoShapesAndNothingOnEmptySpace) {
  CRectShape& from = add({0, 0, 1000, 500});
  CRectShape& to = add({2000, 1000, 3000, 1500});
  auto* link_tool = new CLinkTool(60237, 0x09C60001);
  // Mode 1 bends the line once: across to the end's x, then along it to the end's y.
  link_tool->SetDrawLinkLineMode(1);
  graphics.AddTool(link_tool);
  graphics.SelectTool(60237);
  pump.move(150, 100).move(250, 120).up(250, 120);
  area.OnLButtonDown(50, 25, vu_mouse::left);
  auto* link = dynamic_cast<CLinkShape*>(link_tool->GetAfterCreateTracker());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->from(), &from);
  EXPECT_EQ(link->to(), &to);
  EXPECT_EQ(link->GetTemplateKey(), 0x09C60001u);
  EXPECT_EQ(link->GetShapeManager(), &manager);
  // The line leaves the middle of from's right side and ends at the middle of to's left side, y =
  // (1000 + 1500) / 2 = 1250.
  EXPECT_EQ(link->points(), (std::vector<Vu_point>{{1000, 250}, {2000, 250}, {2000, 1250}}));
  EXPECT_EQ(link_tool->link_line({0, 0}, {10, 20}), (std::vector<Vu_point>{{0, 0}, {10, 0}, {10, 20}}));
  Shape_value can_show;
  ASSERT_TRUE(link->getProperty(link_property::can_show, can_show));
  EXPECT_TRUE(can_show.as_bool());
  // Counted after the first link exists, so it shows that a release on empty space adds nothing;
  // the tool's last result is reset to null as well.
  const std::size_t before = manager.shape_count();
  pump.move(150, 250).up(150, 250);
  area.OnLButtonDown(50, 25, vu_mouse::left);
  EXPECT_EQ(link_tool->GetAfterCreateTracker(), nullptr);
  EXPECT_EQ(manager.shape_count(), before);
  // Losing an end shape hides the link, but the link object stays and can still be asked.
  manager.RemoveShape(&to, false);
  ASSERT_TRUE(link->getProperty(link_property::can_show, can_show));
  EXPECT_FALSE(can_show.as_bool());
}

TEST_F(Tool_fixture, TheInsertToolMakesAFigureOfTheDraggedRectangleOrTheDefaultSize) {
  auto* insert = new CInsertFigureTool(61000, draw_object::rectangle, 0x1234);
  graphics.AddTool(insert);
  graphics.SelectTool(61000);
  pump.move(150, 120).up(150, 120);
  area.OnLButtonDown(100, 100, vu_mouse::left);
  ASSERT_EQ(insert->created_shapes().size(), 1u);
  CShape* made = insert->created_shapes().front();
  EXPECT_EQ(made->GetRect(&area, false), (Vu_rect{1000, 1000, 1500, 1200}));
  EXPECT_EQ(made->GetTemplateKey(), 0x1234u);
  EXPECT_TRUE(area.IsSelected(made));
  // Pressed and released on one spot there is no rectangle to take, so the figure gets 1000 by 500
  // units from the press. The list of created shapes starts anew with each gesture, while the
  // manager keeps both figures.
  pump.up(10, 10);
  area.OnLButtonDown(10, 10, vu_mouse::left);
  ASSERT_EQ(insert->created_shapes().size(), 1u);
  EXPECT_EQ(insert->created_shapes().front()->GetRect(&area, false), (Vu_rect{100, 100, 1100, 600}));
  EXPECT_EQ(manager.shape_count(), 2u);
}

TEST_F(Tool_fixture, DeleteRemovesDeletableSelectedShapesAndEscapeClearsTheSelection) {
  // A local object, so deletion may only detach it from the manager, not free it. The plain shape
  // beside it, without these overrides, stays in the manager.
  struct Deletable : CRectShape {
    bool CanUserDelete() const override { return true; }
    bool DeleteDocument() override { return deleted = true; }
    bool deleted = false;
  };
  Deletable d;
  d.SetRect({0, 0, 100, 100});
  manager.AddShape(&d, 1);
  CRectShape& kept = add({200, 0, 300, 100});
  area.mark_shape_as_selected(&d, false);
  area.mark_shape_as_selected(&kept, false);
  EXPECT_TRUE(area.OnKeyDown(vu_key::del));
  EXPECT_TRUE(d.deleted);
  EXPECT_EQ(d.GetShapeManager(), nullptr);
  EXPECT_EQ(kept.GetShapeManager(), &manager);
  EXPECT_TRUE(area.OnKeyDown(vu_key::escape));
  EXPECT_EQ(area.GetSelectionCount(), 0u);
}

TEST(GraphicsManager, RegistriesMakeToolsOnceAndReplaceByNumber) {
  CGraphicsManager g;
  int made = 0;
  // Runs on demand for its number and once only: the second lookup answers the same tool.
  g.add_tool_creator(60508, [&made] {
    ++made;
    return new CPointerTool(60508);
  });
  CTool* t = g.GetTool(60508);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(g.GetTool(60508), t);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(g.GetTool(1), nullptr);
  struct Custom : Custom_tool {};
  int customs = 0;
  g.add_custom_tool(113, [&customs]() -> Custom_tool* {
    ++customs;
    return new Custom();
  });
  EXPECT_EQ(g.get_custom_tool(113), g.get_custom_tool(113));
  EXPECT_EQ(customs, 1);
  EXPECT_EQ(g.get_custom_tool(999), nullptr);
  struct Selecting : CTool {
    using CTool::CTool;
    void OnSelect() override { ++selects; }
    void OnUnselect() override { ++unselects; }
    int selects = 0, unselects = 0;
  };
  auto* a = new Selecting(1);
  auto* b = new Selecting(2);
  g.AddTool(a);
  g.AddTool(b);
  // SelectTool answers the number of the tool selected before, 0 when there was none. The old tool
  // hears OnUnselect and the new one OnSelect.
  EXPECT_EQ(g.SelectTool(1), 0);
  EXPECT_EQ(g.SelectTool(2), 1);
  EXPECT_EQ(a->selects, 1);
  EXPECT_EQ(a->unselects, 1);
  EXPECT_EQ(b->selects, 1);
  EXPECT_EQ(g.GetSelectedTool(), b);
  const std::size_t count = g.tool_count();
  g.AddTool(new CPointerTool(2));  // the same number replaces the held tool
  // The tool b must not be used from here on, since its number now stands for the new one.
  EXPECT_EQ(g.tool_count(), count);
  EXPECT_EQ(dynamic_cast<CPointerTool*>(g.GetTool(2)) != nullptr, true);
}

TEST(GraphicsManager, SharedShapeManagersLiveWhileReferenced) {
  CGraphicsManager g;
  // Registering only stores the maker: the manager appears with the first reference and goes with
  // the last, here after two adds and two deletes. An unregistered number gives null.
  g.RegisterShapeManager(7, [] { return std::make_unique<CTimeLocShapeManager>(); });
  EXPECT_EQ(g.GetShapeManager(7), nullptr);
  CShapeManager* m = g.AddShapeManRef(7);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(g.AddShapeManRef(7), m);
  g.DeleteShapeManRef(7);
  EXPECT_EQ(g.GetShapeManager(7), m);
  g.DeleteShapeManRef(7);
  EXPECT_EQ(g.GetShapeManager(7), nullptr);
  g.DeleteShapeManRef(7);  // once more changes nothing
  EXPECT_EQ(g.AddShapeManRef(8), nullptr);
}

// Each handle moves only the sides it touches: handle 3 is the right side, so dx = 15 gives 215
// and dy = 99 is ignored. In the last case the left side goes to 250, past the right at 200, and
// the result is ordered again as 200..250.
TEST(Tracker, HandlesSizeTheRectangleByTheirSides) {
  const Vu_rect r{100, 100, 200, 200};
  EXPECT_EQ(CTracker::sized(r, hit_code::handle_first + 0, -10, -20), (Vu_rect{90, 80, 200, 200}));
  EXPECT_EQ(CTracker::sized(r, hit_code::handle_first + 1, -10, -20), (Vu_rect{100, 80, 200, 200}));
  EXPECT_EQ(CTracker::sized(r, hit_code::handle_first + 3, 15, 99), (Vu_rect{100, 100, 215, 200}));
  EXPECT_EQ(CTracker::sized(r, hit_code::handle_first + 6, 5, 5), (Vu_rect{105, 100, 200, 205}));
  // Dragged past the opposite side, the rectangle turns over.
  EXPECT_EQ(CTracker::sized(r, hit_code::handle_first + 7, 150, 0), (Vu_rect{200, 100, 250, 200}));
}

}  // namespace
