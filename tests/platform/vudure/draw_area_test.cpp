/*
 * Exercises a draw area together with the shape manager that orders its shapes, the graphics
 * manager that supplies tools and selectors, and a canvas that records drawing. Shapes enter
 * through the manager, and the area then converts their logical coordinates to pixels, hit-tests,
 * selects and paints them. Back-to-front order runs through all of it: a higher layer lies in
 * front, and within a layer a lower z does. Selected shapes gain trackers, whose handles are hit
 * before shapes and drawn over them. Locks on shape updates are shared by all areas, so each test
 * must release what it takes.
 */
#include "platform/vudure/draw_area.h"

#include <gtest/gtest.h>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"
#include "platform/vudure/xdraw.h"
#include "support/recording_canvas.h"

namespace {

// 254 pixels per inch over HIMETRIC: ten logical units a pixel at 100 %.
struct Area_fixture : ::testing::Test {
  Area_fixture() {
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 400, 300});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
  }
  // The fixture owns these shapes and the manager only refers to them, unlike shapes passed to
  // AddOwnedShape.
  CRectShape& add(Vu_rect r, std::int32_t z = 0, std::int32_t layer = 1) {
    shapes.push_back(std::make_unique<CRectShape>());
    CRectShape& s = *shapes.back();
    s.SetRect(r);
    s.SetZOrder(z);
    manager.AddShape(&s, layer);
    return s;
  }
  // The area takes the address of graphics, so graphics is declared first and destroyed last. The
  // shapes, declared last, are destroyed while the manager and the area still exist.
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  CDrawArea area{&graphics};
  Recording_canvas canvas;
  std::vector<std::unique_ptr<CRectShape>> shapes;
};

struct Recording_observer : IDrawAreaObserver {
  void OnEvent(CDrawArea*, int code, std::intptr_t) override { events.push_back(code); }
  std::vector<int> events;
};

// Refuses one shape, and records what it was asked.
struct Picky_selector : Area_shapes_selector {
  // The flags are recorded even for a refusal. With `refused` left null, every real shape is
  // accepted.
  bool select_shape(CDrawArea*, CShape* shape, std::uint32_t flags) override {
    asked.push_back(flags);
    return shape != refused;
  }
  bool select_single(CDrawArea*, kernel::qItem*, std::uint32_t) override { return false; }
  bool unselect_shape(CDrawArea*, CShape*) override {
    ++unselects;
    return true;
  }
  bool select_all(CDrawArea*) override { return false; }
  bool clear_selection(CDrawArea*) override {
    ++clears;
    return true;
  }
  bool select_area_item(CDrawArea*) override { return false; }
  void clear_marks(CDrawArea*) override {}
  bool delete_selected(CDrawArea*) override { return false; }
  void show_marks(CDrawArea*, bool) override {}
  CShape* refused = nullptr;
  std::vector<std::uint32_t> asked;
  int unselects = 0;
  int clears = 0;
};

TEST_F(Area_fixture, LogicalAndDevicePointsFollowZoomDensityAndScrollPosition) {
  struct Case {
    // Zoom is in hundredths of a percent: at 20000, x = 1000 gives 1000 / 10 * 2 = 200 pixels. The
    // scroll position is subtracted first: (1000 - 500) / 10 = 50 and (500 + 200) / 10 = 70.
    std::int32_t zoom;
    Vu_point top_left;
    Vu_point logical;
    Vu_point device;
  } cases[] = {
      {10000, {0, 0}, {1000, 500}, {100, 50}},     {20000, {0, 0}, {1000, 500}, {200, 100}},
      {10000, {500, -200}, {1000, 500}, {50, 70}}, {5000, {0, 0}, {-1000, 0}, {-50, 0}},
      {10000, {0, 0}, {-5, 0}, {-1, 0}},  // floor, not truncation
  };
  for (const Case& c : cases) {
    area.SetZoom(c.zoom);
    area.SetLogTopLeft(c.top_left);
    EXPECT_EQ(area.AreaLP2Medium(c.logical), c.device) << c.zoom;
    const Vu_point back = area.Medium2AreaLP(c.device);
    // Flooring to whole pixels loses up to a pixel, so the way back is held only to one pixel's
    // worth of logical units, which grows as the zoom shrinks.
    EXPECT_LE(std::abs(back.x - c.logical.x), area.pixels_to_logical(1));
    EXPECT_LE(std::abs(back.y - c.logical.y), area.pixels_to_logical(1));
  }
  area.SetZoom(10000);
  area.SetLogTopLeft({0, 0});
  // Moving the physical rectangle shifts device results by its corner but leaves the visible
  // logical area alone: 100 / 10 + 20 = 30 across and 100 / 10 + 10 = 20 down.
  area.SetPhysicalRect({20, 10, 420, 310});
  EXPECT_EQ(area.GetVisibleLogRect(), (Vu_rect{0, 0, 4000, 3000}));
  EXPECT_EQ(area.AreaLP2Medium(Vu_rect{0, 0, 100, 100}), (Vu_rect{20, 10, 30, 20}));
}

TEST_F(Area_fixture, HitTestFindsTheFrontShapeThenTrackersBeforeShapes) {
  CRectShape& back = add({0, 0, 2000, 2000}, 10);
  CRectShape& front = add({500, 500, 1500, 1500}, 0);
  // Its z of 50 would put it furthest back within one layer; the layer is compared before z.
  CRectShape& other_layer = add({1800, 1800, 2500, 2500}, 50, 2);  // a higher layer lies in front
  HitTestInfo info;
  EXPECT_EQ(area.HitTest(1000, 1000, 0, hit_mode::shapes_only, info), hit_code::body);
  EXPECT_EQ(info.shape, &front);
  EXPECT_EQ(area.HitTest(100, 100, 0, hit_mode::shapes_only, info), hit_code::body);
  EXPECT_EQ(info.shape, &back);
  EXPECT_EQ(area.HitTest(1900, 1900, 0, hit_mode::shapes_only, info), hit_code::body);
  EXPECT_EQ(info.shape, &other_layer);
  EXPECT_EQ(area.HitTest(3900, 2900, 0, hit_mode::shapes_only, info), hit_code::none);
  // The same info is reused for every query, so a miss must clear the shape left by the hit before
  // it.
  EXPECT_EQ(info.shape, nullptr);

  // A selected shape's handle wins over the shape under it.
  ASSERT_TRUE(area.SelectShape(&back));
  // The point is the lower right corner of back, and other_layer covers it too. The handle wins
  // only with trackers asked for; shapes_only below ignores it although back is still selected.
  EXPECT_EQ(area.HitTest(2000, 2000, 0, hit_mode::with_trackers, info), hit_code::handle_first + 4);
  EXPECT_EQ(info.shape, &back);
  EXPECT_NE(info.tracker, nullptr);
  EXPECT_EQ(area.HitTest(2000, 2000, 0, hit_mode::shapes_only, info), hit_code::body);
  EXPECT_EQ(info.shape, &other_layer);
}

TEST_F(Area_fixture, HitsProposeTheRegisteredToolsOfTheShapesTemplate) {
  graphics.AddTool(new CMoverTool());
  graphics.AddTool(new CSizerTool());
  graphics.add_tool_creator(60505, [] { return new CMoverTool(60505); });
  CRectShape& plain = add({0, 0, 1000, 1000});
  CRectShape& bar = add({2000, 0, 3000, 1000});
  // Tools are mapped by template key, not by shape. The plain shape's key has no mapping, so it
  // gets the standard mover.
  bar.SetTemplateKey(0x0BC20002);
  manager.set_template_tools(0x0BC20002, 60505, standard_tool::sizer);
  HitTestInfo info;
  area.HitTest(500, 500, 0, hit_mode::with_trackers, info);
  ASSERT_NE(info.tool, nullptr);
  EXPECT_EQ(info.tool->GetToolId(), standard_tool::mover);
  area.HitTest(2500, 500, 0, hit_mode::with_trackers, info);
  ASSERT_NE(info.tool, nullptr);
  EXPECT_EQ(info.tool->GetToolId(), 60505);
  area.SelectShape(&plain);
  // The same shape now proposes the sizer, because selecting it put a handle on this corner.
  area.HitTest(1000, 1000, 0, hit_mode::with_trackers, info);
  ASSERT_NE(info.tool, nullptr);
  EXPECT_EQ(info.tool->GetToolId(), standard_tool::sizer);
}

TEST_F(Area_fixture, ASelectedLinksHandlesAreItsEndsAndProposeTheToolsTheManagerMapsThemTo) {
  graphics.AddTool(new CMoverTool());
  graphics.AddTool(new CSizerTool());
  graphics.add_tool_creator(60503, [] { return new CMoverTool(60503); });
  graphics.add_tool_creator(60504, [] { return new CMoverTool(60504); });
  CRectShape& a = add({0, 0, 1000, 1000});
  CRectShape& b = add({2000, 2000, 3000, 3000});
  auto* link = new CLinkShape(&manager);
  Link_shape_ends ends{&a, &b, 0};
  // The ends travel as the address of a local struct cast to an integer, so the struct must live
  // through the call.
  link->OnEvent(link_event::ends, reinterpret_cast<std::intptr_t>(&ends), 0);
  manager.AddOwnedShape(link, 1);
  // The path leaves the middle of a's right side, runs level to x = 2000 and drops to the middle
  // of b's left side.
  ASSERT_EQ(link->points(), (std::vector<Vu_point>{{1000, 500}, {2000, 500}, {2000, 2500}}));
  ASSERT_TRUE(area.SelectShape(link));
  CTracker* tracker = area.GetTracker(link);
  ASSERT_NE(tracker, nullptr);
  // Handle points are in pixels, a tenth of the logical values here. The bend at (2000, 500) gets
  // none.
  EXPECT_EQ(tracker->handle_points(area), (std::vector<Vu_point>{{100, 50}, {200, 250}}));
  HitTestInfo info;
  // without a map the ends start nothing
  EXPECT_EQ(area.HitTest(1000, 500, 0, hit_mode::with_trackers, info), hit_code::link_start);
  EXPECT_EQ(info.tracker, tracker);
  EXPECT_EQ(info.tool, nullptr);
  manager.set_handle_tool(link->GetTemplateKey(), hit_code::link_start, 60503);
  manager.set_handle_tool(link->GetTemplateKey(), hit_code::link_end, 60504);
  // The point (1020, 520) is two pixels off the start each way and still hits its handle. The last
  // two points lie on the link's line at the middle of its bounds' top and right sides, where a
  // bar would have handles.
  const struct {
    Vu_point at;
    int code;
    std::int32_t tool;
  } cases[] = {
      {{1000, 500}, hit_code::link_start, 60503},
      {{1020, 520}, hit_code::link_start, 60503},  // within the handle
      {{2000, 2500}, hit_code::link_end, 60504},
      {{1500, 500}, hit_code::body, standard_tool::mover},  // where the bounds' top handle would be
      {{2000, 1500}, hit_code::body, standard_tool::mover},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(area.HitTest(c.at.x, c.at.y, 0, hit_mode::with_trackers, info), c.code);
    EXPECT_EQ(info.shape, link);
    ASSERT_NE(info.tool, nullptr);
    EXPECT_EQ(info.tool->GetToolId(), c.tool);
  }
  // a bar's handles keep the sizer
  area.SelectShape(&a);
  area.HitTest(1000, 1000, 0, hit_mode::with_trackers, info);
  EXPECT_EQ(info.shape, &a);
  ASSERT_NE(info.tool, nullptr);
  EXPECT_EQ(info.tool->GetToolId(), standard_tool::sizer);
}

TEST_F(Area_fixture, SelectionGoesThroughTheSelectorAndTellsTheObservers) {
  Recording_observer observer;
  // The area outlives this local observer, so it has to be removed again before the test ends.
  area.add_observer(&observer);
  CRectShape& a = add({0, 0, 100, 100});
  CRectShape& b = add({200, 0, 300, 100});
  CRectShape& c = add({400, 0, 500, 100});
  EXPECT_TRUE(area.SelectShape(&a));
  EXPECT_TRUE(area.SelectShape(&b, select_flag::activate | select_flag::extend));
  EXPECT_EQ(area.GetSelectionCount(), 2u);
  EXPECT_TRUE(area.SelectShape(&c));  // replaces
  EXPECT_EQ(area.GetSelectionCount(), 1u);
  EXPECT_EQ(area.GetSelectedAt(0), &c);
  // One event of code 3 for each call: the replacing selection reports no separate event for the
  // shapes it drops.
  EXPECT_EQ(observer.events, (std::vector<int>{3, 3, 3}));

  // With a selector, its refusal leaves the selection alone.
  graphics.add_custom_tool(115, [] { return new Picky_selector(); });
  area.set_selector(115);
  auto* sel = dynamic_cast<Picky_selector*>(area.get_selector());
  ASSERT_NE(sel, nullptr);
  sel->refused = &a;
  // Without the extend flag an accepted shape would replace c, so c still being selected shows
  // that a refusal drops nothing.
  EXPECT_FALSE(area.SelectShape(&a));
  EXPECT_EQ(area.GetSelectedAt(0), &c);
  EXPECT_TRUE(area.SelectShape(&b, select_flag::activate | select_flag::extend));
  EXPECT_EQ(sel->asked.back(), select_flag::activate | select_flag::extend);
  EXPECT_TRUE(area.UnselectShape(&b));
  EXPECT_EQ(sel->unselects, 1);
  area.UnselectAll(true);
  // Clearing reaches the selector as one clear_selection call.
  EXPECT_EQ(sel->clears, 1);
  EXPECT_EQ(area.GetSelectionCount(), 0u);

  // Marks of the area's own bypass the selector; removed shapes leave the selection.
  area.mark_shape_as_selected(&a, false);
  // The selector still refuses a, so its being selected shows that the selector was not asked.
  EXPECT_TRUE(area.IsSelected(&a));
  EXPECT_NE(area.GetTracker(&a), nullptr);
  manager.RemoveShape(&a, false);
  EXPECT_FALSE(area.IsSelected(&a));
  EXPECT_EQ(area.GetTracker(&a), nullptr);
  int pos = 0;
  EXPECT_EQ(area.GetNextSelected(pos), nullptr);
  area.remove_observer(&observer);
}

TEST_F(Area_fixture, DrawPaintsTheVisibleShapesBackToFrontAndTheTrackersOnTop) {
  CRectShape& back = add({0, 0, 2000, 2000}, 10);
  back.fill = 0x0000FF;
  CRectShape& front = add({500, 500, 1500, 1500}, 0);
  front.fill = 0x00FF00;
  CRectShape& outside = add({9000, 9000, 9500, 9500});
  outside.fill = 0xFF0000;
  area.SelectShape(&front);
  area.Draw();
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls.front().kind, Recorded_draw::Kind::clip);
  std::vector<std::uint32_t> fills;
  for (const Recorded_draw& c : canvas.calls)
    if (c.kind == Recorded_draw::Kind::fill) fills.push_back(c.color);
  // Background, back shape, front shape, then eight black handles.
  ASSERT_EQ(fills.size(), 3u + 8u);
  EXPECT_EQ(fills[0], 0xFFFFFFu);
  EXPECT_EQ(fills[1], 0x0000FFu);
  EXPECT_EQ(fills[2], 0x00FF00u);
  EXPECT_EQ(fills[3], 0u);
  // The canvas receives device pixels, so 2000 logical units arrive as 200.
  EXPECT_EQ(canvas.fills_of(0x0000FF).front(), (Vu_rect{0, 0, 200, 200}));
  EXPECT_TRUE(canvas.fills_of(0xFF0000).empty());
}

TEST_F(Area_fixture, ZOrderAndLayerChangesReorderTheDrawing) {
  CRectShape& a = add({0, 0, 100, 100}, 0);
  CRectShape& b = add({0, 0, 100, 100}, 5);
  EXPECT_EQ(manager.get_first(), &b);  // higher z lies further back
  EXPECT_EQ(manager.get_next(&b), &a);
  a.SetZOrder(10);
  EXPECT_EQ(manager.get_first(), &a);
  EXPECT_EQ(manager.get_last(), &b);
  EXPECT_EQ(manager.get_prev(&b), &a);
  // With z 10 this shape was the furthest back of its layer; adding it again in layer 3 puts it
  // last in spite of that z.
  manager.RemoveShape(&a, false);
  manager.AddShape(&a, 3);
  EXPECT_EQ(manager.get_last(), &a);  // a higher layer is drawn last
}

TEST_F(Area_fixture, OwnedShapesAreDeletedByTheManagerUnlessTakenOut) {
  struct Counted : CRectShape {
    explicit Counted(int& n) : alive(n) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
  };
  // Declared before the managers, since the shapes they delete on destruction still write to it.
  int alive = 0;
  {
    CEntityShapeManager m;
    auto* kept = new Counted(alive);
    auto* taken = new Counted(alive);
    m.AddOwnedShape(kept, 1);
    m.AddOwnedShape(taken, 1);
    EXPECT_TRUE(m.RemoveShape(taken, false));  // the caller owns it now
    delete taken;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  CEntityShapeManager m;
  m.AddOwnedShape(new Counted(alive), 1);
  CRectShape plain;
  m.AddShape(&plain, 1);
  // Deletes the owned shape but only detaches the plain one, which lives on the stack and must not
  // be deleted by the manager.
  m.RemoveAllShapes(false, false);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(plain.GetShapeManager(), nullptr);
}

TEST_F(Area_fixture, InvalidationsCollectAndLockedShapeUpdatesWaitForTheUnlock) {
  CRectShape& s = add({0, 0, 100, 100});
  (void)area.take_invalid_rect();
  // Locks nest: after two of them, the first unlock must still hold everything back.
  CShapeUpdateInfo::LockShapeUpdates(true);
  CShapeUpdateInfo::LockShapeUpdates(true);
  {
    // Built before the move so that the old place is known. The old square covers pixels 0 to 10
    // and the new one 100 to 110, hence the points (5, 5) and (105, 105) below.
    CShapeUpdateInfo update(&s, true, false);
    s.SetRect({1000, 1000, 1100, 1100});
    update.Update(false);
  }
  EXPECT_FALSE(area.has_invalid_rect());
  CShapeUpdateInfo::LockShapeUpdates(false);
  EXPECT_FALSE(area.has_invalid_rect());
  CShapeUpdateInfo::LockShapeUpdates(false);
  ASSERT_TRUE(area.has_invalid_rect());
  const Vu_rect r = area.take_invalid_rect();
  EXPECT_TRUE(contains(r, {5, 5}));      // the old place
  EXPECT_TRUE(contains(r, {105, 105}));  // and the new
  // A request for an area that went meanwhile is dropped.
  CShapeUpdateInfo::LockShapeUpdates(true);
  {
    // The manager, area and shape all die while the request is still waiting, so the unlock after
    // this block must not reach any of them.
    CEntityShapeManager m;
    CDrawArea gone(&graphics);
    gone.SetPhysicalRect({0, 0, 10, 10});
    gone.SetShapeManager(&m);
    CRectShape t;
    m.AddShape(&t, 1);
    CShapeUpdateInfo(&t, false, false).Update(false);
    m.RemoveShape(&t, false);
  }
  CShapeUpdateInfo::LockShapeUpdates(false);
  // The lock is static, and one left behind would hold back updates in later tests of the same
  // process.
  EXPECT_FALSE(CShapeUpdateInfo::updates_locked());
}

TEST_F(Area_fixture, MouseObserversFollowTheMouseAndForgetAGoneArea) {
  struct Observer : CMouseObserver {
    using CMouseObserver::CMouseObserver;
    void OnMouseOut() override { ++outs; }
    int outs = 0;
  };
  // The observer is attached to the graphics manager, not to an area, so it follows the mouse
  // through every area made on that manager.
  Observer o(&graphics);
  area.OnMouseMove(30, 40, 0);
  EXPECT_EQ(o.observed_area(), &area);
  EXPECT_EQ(o.logical_position(), (Vu_point{300, 400}));
  EXPECT_EQ(o.device_position(), (Vu_point{30, 40}));
  area.OnMouseLeave();
  EXPECT_EQ(o.outs, 1);
  {
    CDrawArea other(&graphics);
    other.SetDensity(254);
    other.OnMouseMove(1, 1, 0);
    EXPECT_EQ(o.observed_area(), &other);
  }
  // The destroyed area is forgotten at once, and the observer does not fall back to the one it
  // watched before.
  EXPECT_EQ(o.observed_area(), nullptr);
  o.SetGraphMan(nullptr);
  // The observer was cut off from the manager above, so this move leaves it without an area.
  area.OnMouseMove(5, 5, 0);
  EXPECT_EQ(o.observed_area(), nullptr);
}

TEST_F(Area_fixture, XdrawSelectsTheFrontSelectableShapeUnderAPoint) {
  CRectShape& back = add({0, 0, 2000, 2000}, 10);
  CRectShape& front = add({500, 500, 1500, 1500}, 0);
  EXPECT_EQ(xdraw::PrimaryObjectHitTest(area, 1000, 1000), &front);
  EXPECT_TRUE(xdraw::SelectObject(1000, 1000, &area, false, nullptr, true, 1));
  EXPECT_TRUE(area.IsSelected(&front));
  // Here the selection is extended and the search starts behind front, so back joins it and the
  // count becomes 2.
  EXPECT_TRUE(xdraw::SelectObject(1000, 1000, &area, true, &front, false, 1));  // the one behind
  EXPECT_EQ(area.GetSelectionCount(), 2u);
  // The flag does not remove front from the area; selection passes over it and the same point now
  // yields back.
  front.SetShapeFlags(shape_flag::not_selectable, true);
  area.UnselectAll(false);
  EXPECT_TRUE(xdraw::SelectObject(1000, 1000, &area, false, nullptr, false, 1));
  EXPECT_TRUE(area.IsSelected(&back));
  EXPECT_FALSE(xdraw::SelectObject(3900, 2900, &area, false, nullptr, false, 1));
  // An overlap of a single unit counts, while rectangles that share only the edge x = 10 do not
  // intersect.
  EXPECT_TRUE(rect(Vu_rect{0, 0, 10, 10}).IntersectRect({9, 9, 20, 20}, 0));
  EXPECT_FALSE(rect(Vu_rect{0, 0, 10, 10}).IntersectRect({10, 0, 20, 10}, 0));  // edges only touch
}

}  // namespace
