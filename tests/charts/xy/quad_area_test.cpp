// A draw area over a chart's quad index: the area reads the index to draw and
// hit-test, makes shapes only for the elements it shows, and keeps an
// element's place current when a tool moves its shape.
#include <gtest/gtest.h>

#include <memory>

#include "charts/xy/block_pool.h"
#include "charts/xy/quad_index.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"
#include "support/recording_canvas.h"
#include "support/scripted_pump.h"

namespace {

// Quad units are the area's logical units.
struct Identity_converter : Quad_unit_converter {
  // Borrowed, and needed by quad_to_device_point alone; Grid_tool::set_draw_area fills it in.
  CDrawArea* area = nullptr;
  void chart_point_to_quad(Vu_point& out, const Vu_point& p) const override { out = p; }
  void device_point_to_quad(Vu_point& out, const Vu_point& p) const override { out = p; }
  void chart_rect_to_quad(Vu_rect& out, const Vu_rect& r) const override { out = normalized(r); }
  void himetric_to_quad(Vu_point& out, const Quad_pair& v) const override {
    out = {static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y)};
  }
  // The one conversion that is not an identity: it depends on the area's current mapping from
  // logical units to pixels.
  void quad_to_device_point(Vu_point& out, const Vu_point& q) const override { out = area->AreaLP2Medium(q); }
  std::int32_t quad_delta_x(std::int32_t a, std::int32_t b) const override { return b - a; }
  std::int32_t quad_delta_y(std::int32_t a, std::int32_t b) const override { return b - a; }
};

// A collection tool of a grid of elements; it owns the elements' shapes.
struct Grid_tool : Shapes_collection_tool {
  // The area holds plain pointers to the index and the converter, so both are taken back before
  // these members are destroyed. Elements that never got a shape hold null, which delete accepts.
  ~Grid_tool() override {
    if (area) {
      area->set_quad_index(nullptr);
      area->set_quad_converter(nullptr);
    }
    elements.for_each([](Quad_element_info& e) { delete e.info.shape; });
  }
  int reload() override {
    index = std::make_unique<Quad_index>();
    // The index takes its range from the drawing rectangle, so the area and that rectangle have to
    // be set before a reload.
    index->init_range(area->GetLogDrawingRect());
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < 100; ++c) {
        Shape_info info;
        info.template_key = 7;
        // Cells repeat every 100 units with a gap of 40 between elements: row 12, column 12 gives
        // {1200, 1200, 1260, 1260}. The last element ends at 9960, inside the fixture's drawing of
        // 10000.
        Quad_element_info* e = new_element({c * 100, r * 100, c * 100 + 60, r * 100 + 60}, info);
        // Set on the pooled element, since new_element copies the info; it leads from a shape's
        // extra info back to its element.
        e->info.main_info = e;
        index->insert(*e);
      }
    area->set_quad_index(index.get());
    area->set_quad_converter(&converter);
    return 0;
  }
  void set_shape_manager(CEntityShapeManager* m) override { manager = m; }
  void set_draw_area(CDrawArea* a) override {
    area = a;
    converter.area = a;
  }
  // Makes the element for a shape that already exists, taking its place from the shape. It does
  // not insert into the index itself.
  void add_shape(CShape* shape) override {
    Shape_info info;
    info.shape = shape;
    Quad_element_info* e = new_element(shape->GetRect(area, false), info);
    e->info.main_info = e;
    // Points at the info inside the pooled element; the local one ends with this call.
    shape->SetExtraInfo(&e->info);
  }
  Quad_element_info* new_element(const Vu_rect& rect, const Shape_info& info) override {
    Quad_element_info* e = elements.push();
    e->rect = rect;
    e->info = info;
    return e;
  }
  std::vector<const Quad_element_info*> all() const {
    std::vector<const Quad_element_info*> v;
    elements.for_each([&](Quad_element_info& e) { v.push_back(&e); });
    return v;
  }
  CEntityShapeManager* manager = nullptr;
  CDrawArea* area = nullptr;
  std::unique_ptr<Quad_index> index;
  Block_pool<Quad_element_info> elements{512};
  Identity_converter converter;
};

struct Chart_area : ::testing::Test {
  Chart_area() {
    manager.register_type_template("", 7, draw_object::rectangle);
    area.SetDensity(254);  // ten units a pixel
    area.SetPhysicalRect({0, 0, 200, 100});
    // The key matches the template_key that Grid_tool gives its elements is set above; this
    // rectangle has to stand before a test selects the tool, because reload sizes the index by it.
    area.SetLogDrawingRect({0, 0, 10000, 10000});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
    area.SetMessagePump(&pump);
    graphics.AddTool(new CPointerTool());
    graphics.AddTool(new CMoverTool());
    graphics.SelectTool(standard_tool::pointer);
    // The factory also records the tool it makes, so the tests can look into its index and
    // elements; until it has run, the pointer is null.
    graphics.add_collection_tool(1000, [this]() -> Shapes_collection_tool* {
      tool = new Grid_tool();
      return tool;
    });
  }
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  // Declared after graphics and manager, so it is destroyed before either of them.
  CDrawArea area{&graphics};
  Recording_canvas canvas;
  Scripted_pump pump;
  Grid_tool* tool = nullptr;
};

TEST_F(Chart_area, TheAreaMakesShapesOnlyForTheElementsItShows) {
  ASSERT_TRUE(area.SetCollectionTool(1000));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->manager, &manager);
  EXPECT_EQ(area.get_quad_index(), tool->index.get());
  // Loading put 10,000 elements into the index, yet no shape exists before something is drawn or
  // hit.
  EXPECT_EQ(manager.shape_count(), 0u);
  area.Draw();
  // 2000 x 1000 logical units show 20 x 10 elements (and reach one cell further).
  EXPECT_GE(manager.shape_count(), 200u);
  EXPECT_LT(manager.shape_count(), 400u);
  EXPECT_EQ(canvas.fills_of(0xF0D0A0).size(), 200u);  // only the visible ones are painted
  area.SetLogTopLeft({5000, 5000});
  area.Draw();
  // Two views of fewer than 400 shapes each; the bound holds whether or not the first view's
  // shapes are kept.
  EXPECT_LT(manager.shape_count(), 800u);
  EXPECT_FALSE(area.SetCollectionTool(4711));
}

TEST_F(Chart_area, HitTestsAndMovesGoThroughTheIndex) {
  ASSERT_TRUE(area.SetCollectionTool(1000));
  HitTestInfo info;
  // Nothing has been drawn yet, so the shape returned here is made for the hit test itself.
  ASSERT_EQ(area.HitTest(1230, 1230, 0, hit_mode::shapes_only, info), hit_code::body);
  ASSERT_NE(info.shape, nullptr);
  // Kept apart from info, which the next hit test uses again.
  Shape_info* moved_info = info.shape->GetExtraInfo();
  ASSERT_NE(moved_info, nullptr);
  EXPECT_EQ(moved_info->main_info->rect, (Vu_rect{1200, 1200, 1260, 1260}));
  // 1280 lies in the gap between the elements ending at 1260 and starting at 1300.
  EXPECT_EQ(area.HitTest(1280, 1230, 0, hit_mode::shapes_only, info), hit_code::none);
  // A drag of the shape by the mover: its element moves with it in the index.
  area.SetLogTopLeft({1000, 1000});
  // The script is queued first because the whole drag runs inside OnLButtonDown. Pixel 23 is
  // logical 1000 + 23 * 10 = 1230, on the element; moving by 7 and 17 pixels shifts it by 70 and
  // 170 units, from 1200, 1200 to 1270, 1370.
  pump.move(30, 40).up(30, 40);
  area.OnLButtonDown(23, 23, vu_mouse::left);
  Quad_element_info& e = *moved_info->main_info;
  EXPECT_EQ(e.rect, (Vu_rect{1270, 1370, 1330, 1430}));
  EXPECT_EQ(tool->index->check(tool->all()), "");
  std::vector<Quad_element_info*> found;
  // A rectangle without extent asks for a point. The grid element starting at 1300, 1400 touches
  // it too, so the test looks for e among the results instead of counting them.
  tool->index->collect_in_rect({1300, 1400, 1300, 1400}, found);
  EXPECT_NE(std::find(found.begin(), found.end(), &e), found.end());
  found.clear();
  tool->index->collect_in_rect({1230, 1230, 1230, 1230}, found);
  EXPECT_EQ(std::find(found.begin(), found.end(), &e), found.end());
}

TEST_F(Chart_area, PendingVerificationsPlaceElementsAgainOnTheNextDraw) {
  ASSERT_TRUE(area.SetCollectionTool(1000));
  area.Draw();
  // The first element pushed, at {0, 0, 60, 60}; it is in view, so the draw above has given it a
  // shape.
  Quad_element_info* e = tool->elements.at(0);
  ASSERT_NE(e->info.shape, nullptr);
  // Moves the shape alone; the element's rectangle follows only when a draw carries out the
  // verification.
  e->info.shape->SetRect({500, 500, 530, 530});
  area.verify_shape_element_on_next_draw(*e);
  EXPECT_TRUE(e->draw_flags & quad_draw_flag::verify_pending);
  area.Draw();
  EXPECT_FALSE(e->draw_flags & quad_draw_flag::verify_pending);
  EXPECT_EQ(e->rect, (Vu_rect{500, 500, 530, 530}));
  EXPECT_EQ(tool->index->check(tool->all()), "");
  // A cancelled verification leaves the element where it is.
  e->info.shape->SetRect({700, 700, 730, 730});
  area.verify_shape_element_on_next_draw(*e);
  area.cancel_shape_element_verifing_on_next_draw(*e);
  area.Draw();
  EXPECT_EQ(e->rect, (Vu_rect{500, 500, 530, 530}));
}

TEST_F(Chart_area, AShapeMadeByAToolGetsItsElementAndItsPlace) {
  ASSERT_TRUE(area.SetCollectionTool(1000));
  auto* made = new CRectShape();
  made->SetRect({3050, 3050, 3080, 3080});
  // The manager takes the shape before the area is asked to index it.
  manager.AddOwnedShape(made, 1);
  EXPECT_TRUE(area.add_shape_to_quad(made));
  ASSERT_NE(made->GetExtraInfo(), nullptr);
  EXPECT_EQ(made->GetExtraInfo()->main_info->rect, (Vu_rect{3050, 3050, 3080, 3080}));
  EXPECT_EQ(tool->index->check(tool->all()), "");
  std::vector<Quad_element_info*> found;
  // The grid element {3000, 3000, 3060, 3060} has its corner on this point, so again the search is
  // for the one element.
  tool->index->collect_in_rect({3060, 3060, 3060, 3060}, found);
  EXPECT_NE(std::find(found.begin(), found.end(), made->GetExtraInfo()->main_info), found.end());
  // The area draws it from the index now, not as a free shape.
  EXPECT_EQ(manager.free_shapes().count(made), 0u);
  // With false the shape outlives its removal, and the test deletes it.
  manager.RemoveShape(made, false);
  delete made;
}

}  // namespace
