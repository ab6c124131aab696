/*
 * Checks the path from a date and a location to a drawn shape and back to a stored item. The first
 * tests cover the conversions alone; Bar_fixture then adds a shape manager with a horizontal time
 * axis and a draw area, and Store_fixture adds a served store whose one item supplies the dates.
 * Shapes take their scale from the manager, so a test that changes an axis changes what the shapes
 * already in it report. GetRect with false answers in logical units, while the calendar's recorded
 * fills are in pixels of the area.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "support/main_store_thread.h"
#include "support/recording_canvas.h"

namespace {

// A day is 1440 logical units; the time axis starts on Monday 3 January 2000.
constexpr double per_minute = 1.0;
const vq_date origin(2000, 1, 3);

// Dates are days of January 2000, so with the origin at day 3 and scale 1, day(4) lies at 1440 and
// day(5, 12) at 2 * 1440 + 720 = 3600.
vq_date day(int d, int hour = 0) { return vq_date(2000, 1, d, hour); }

TEST(MultiLayer, PointsConvertBetweenTheLayersBothWays) {
  CMultiLayerCalcManager m;
  m.set_time_axis(origin, per_minute, true, 100);
  // The location axis starts at 10 with 50 units per step, so 12.5 maps to (12.5 - 10) * 50 = 125.
  // The 100 given to the time axis above is added after scaling: 100 + 1440 + 720 = 2260.
  m.set_location_axis(10.0, 50.0, 0);
  const CTimeLocPoint tl(day(4, 12), 12.5);
  const Vu_point p = m.TimeLoc2Draw(tl);
  EXPECT_EQ(p, (Vu_point{100 + 1440 + 720, 125}));
  EXPECT_EQ(m.Draw2TimeLoc(p), tl);
  // Setting the axis again without an offset drops the earlier 100, so time gives 2160 and not
  // 2260.
  m.set_time_axis(origin, per_minute, false);
  EXPECT_EQ(m.TimeLoc2Draw(tl), (Vu_point{125, 2160}));  // time runs down when vertical
  // Each axis of this layer has its own start and scale: x is (2.5 - 1) * 100 = 150 and y is (0 +
  // 2) * 10 = 20.
  m.set_high_precision(1.0, 100.0, -2.0, 10.0);
  EXPECT_EQ(m.LL2Draw({2.5, 0.0}), (Vu_point{150, 20}));
  const CGHighPrecPoint hp = m.Draw2LL({150, 20});
  EXPECT_DOUBLE_EQ(hp.x, 2.5);
  EXPECT_DOUBLE_EQ(hp.y, 0.0);
  EXPECT_DOUBLE_EQ(CMultiLayerCalcManager::Linear2Linear(5, 0, 10, 100, 200), 150.0);
  // A source range of no width has no slope to interpolate with; the answer is then the start of
  // the target range, here 7.
  EXPECT_DOUBLE_EQ(CMultiLayerCalcManager::Linear2Linear(5, 3, 3, 7, 9), 7.0);
}

TEST(MultiLayer, AnObjectKeepsItsDataLayerAndRereadsWhenInvalidated) {
  CMultiLayerCalcManager m;
  m.set_time_axis(origin, per_minute, true);
  m.set_location_axis(0.0, 100.0);
  CMultiLayerCalcObject o(calc_layer::time_location);
  o.SetCalcManager(&m);
  // With 1440 units a day and 100 units per location step, the point is held as day 4 and location
  // 3.0. Holding the data and not the logical point is what lets a later change of scale take
  // effect.
  o.Add(CGPoint{{1440, 300}});  // given as logical, kept as a date and a location
  ASSERT_EQ(layer_of(o.GetGP(calc_layer::time_location, 0)), calc_layer::time_location);
  EXPECT_EQ(std::get<CGTLPoint>(o.GetGP(calc_layer::time_location, 0)).GetPoint(), CTimeLocPoint(day(4), 3.0));
  EXPECT_EQ(o.logical_point(0), (Vu_point{1440, 300}));
  // A new scale moves the logical point; the date stays.
  m.set_time_axis(origin, 2.0, true);
  EXPECT_EQ(o.logical_point(0), (Vu_point{2880, 300}));
  EXPECT_EQ(std::get<CGTLPoint>(o.GetGP(calc_layer::time_location, 0)).GetPoint().GetTime(), day(4));
  CGRectArea a;
  a.SetTopLeft({10, 20});
  a.SetSize({30, 40});
  // A new top moves the rectangle and keeps its height: the top goes from 20 to 5, and the bottom
  // from 60 to 5 + 40 = 45.
  a.SetTop(5);
  EXPECT_EQ(a.GetRect(), (Vu_rect{10, 5, 40, 45}));
}

// Shared scene for the shape tests. The manager is declared before the area that points to it, so
// the area is destroyed first.
struct Bar_fixture : ::testing::Test {
  Bar_fixture() {
    manager.set_time_axis(origin, per_minute, true);
    // At this density one pixel covers ten logical units, so a day of 1440 units is 144 pixels
    // wide.
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 1000, 300});
    area.SetShapeManager(&manager);
  }
  CGraphicsManager graphics;
  CTimeLocShapeManager manager;
  CDrawArea area{&graphics};
};

TEST_F(Bar_fixture, ABarLiesFromItsStartToItsEndAndAnswersItsProperties) {
  CTimeLocBarShape bar(&manager);
  manager.AddShape(&bar, 1);
  bar.set_dates(day(4), day(5, 12));
  // The two parameters are the top and the height, which puts the bottom edge at 100 + 300 = 400.
  bar.OnEvent(bar_event::place, 100, 300);
  EXPECT_EQ(bar.GetRect(&area, false), (Vu_rect{1440, 100, 1440 * 2 + 720, 400}));
  bar.OnEvent(bar_event::shift, 50, 0);
  bar.OnEvent(bar_event::set_height, 200, 0);
  Shape_value v;
  struct Case {
    std::int32_t id;
    std::int64_t value;
  } cases[] = {
      {bar_property::reference, 350}, {bar_property::start, 1440}, {bar_property::end, 1440 * 2 + 720},
      {bar_property::top, 150},       {bar_property::order, 0},
  };
  // The shift took the top from 100 to 150 and the height is now 200, so the reference value is
  // 150 + 200 = 350. The shift moves the bar across the time axis only, and start and end still
  // follow from the dates.
  for (const Case& c : cases) {
    ASSERT_TRUE(bar.getProperty(c.id, v)) << c.id;
    EXPECT_EQ(v.as_long(), c.value) << c.id;
  }
  ASSERT_TRUE(bar.getProperty(bar_property::time_horizontal, v));
  EXPECT_TRUE(v.as_bool());
  ASSERT_TRUE(bar.getProperty(bar_property::bound_to_item, v));
  EXPECT_FALSE(v.as_bool());
  // An id the bar does not know is answered with false, so callers must test the result before
  // they use the value.
  EXPECT_FALSE(bar.getProperty(4711, v));
  // Given dates (a group's accumulated ones) replace the item's.
  Bar_dates d{day(10), day(7), 0, 0};
  // The address travels in an integer parameter, so the struct must live until the call returns.
  // Its first date becomes the bar's end and its second the start.
  bar.OnEvent(bar_event::dates, reinterpret_cast<std::intptr_t>(&d), 0);
  EXPECT_EQ(bar.start_date(), day(7));
  EXPECT_EQ(bar.end_date(), day(10));
  // A vertical time axis turns the bar.
  manager.set_time_axis(origin, per_minute, false);
  ASSERT_TRUE(bar.getProperty(bar_property::time_horizontal, v));
  EXPECT_FALSE(v.as_bool());
  // With time running down, the location axis is horizontal, and the 150 that was the bar's top is
  // now its left edge.
  EXPECT_EQ(bar.GetRect(&area, false).left, 150);
}

// Saturday is five days after the origin and the weekend ends after seven, so at 144 pixels a day
// it spans 5 * 144 = 720 to 7 * 144 = 1008. The two days come as one rectangle, not two.
TEST_F(Bar_fixture, TheCalendarPaintsWeekendsAndFillsBandsWithThemDarker) {
  Calendar_shape calendar;
  manager.AddShape(&calendar, 1);
  // 3 January 2000 is a Monday: days 8 and 9 are the first weekend.
  area.SetPhysicalRect({0, 0, 1440, 300});  // ten days
  Recording_canvas canvas;
  calendar.Draw(canvas, area);
  const std::vector<Vu_rect> weekend = canvas.fills_of(calendar.holiday_color);
  ASSERT_EQ(weekend.size(), 1u);
  EXPECT_EQ(weekend[0], (Vu_rect{720, 0, 1008, 300}));
  Recording_canvas band;
  // The whole band is filled first and the weekend part over it; in the opposite order the band
  // would cover the darker part.
  calendar.fill_band(band, {0, 10, 1440, 20}, 0xC8C8C8, 0, area);
  ASSERT_EQ(band.calls.size(), 2u);
  EXPECT_EQ(band.calls[0].rect, (Vu_rect{0, 10, 1440, 20}));
  EXPECT_EQ(band.calls[1].rect, (Vu_rect{720, 10, 1008, 20}));
  EXPECT_LT(band.calls[1].color & 0xFF, 0xC8u);
  // Seven set bits make each day of the week a working day, which leaves no holiday to paint.
  calendar.set_working_days(0x7F);
  Recording_canvas none;
  calendar.Draw(none, area);
  EXPECT_TRUE(none.fills_of(calendar.holiday_color).empty());

  struct Observer : Calendar_shape_observer {
    void on_calendar_changed(Calendar_shape*) override { ++changes; }
    int changes = 0;
  } observer;
  // The weak pointer refers to a cell holding the shape's address, not to the shape itself. Once
  // the shape is gone, either the cell has gone too or it holds null, so a holder must check both
  // before using it.
  std::weak_ptr<Calendar_shape*> ref;
  {
    Calendar_shape short_lived;
    short_lived.add_observer(&observer);
    short_lived.set_working_days(0x3E);
    EXPECT_EQ(observer.changes, 1);
    ref = short_lived.weak_ref();
    EXPECT_EQ(*ref.lock(), &short_lived);
  }
  EXPECT_TRUE(!ref.lock() || *ref.lock() == nullptr);
}

// The link leaves the first bar at its end, x 1440, and enters the second at its start, x 2880,
// each at half the bar's height: 100 / 2 = 50 and 500 + 100 / 2 = 550.
TEST_F(Bar_fixture, ALinkFollowsItsEnds) {
  CTimeLocBarShape a(&manager), b(&manager);
  manager.AddShape(&a, 1);
  manager.AddShape(&b, 1);
  a.set_dates(day(3), day(4));
  a.place(0, 100);
  b.set_dates(day(5), day(6));
  b.place(500, 100);
  auto* link = dynamic_cast<CLinkShape*>(CreateRegisteredDrawObject(draw_object::link, &manager));
  ASSERT_NE(link, nullptr);
  Link_shape_ends ends{&a, &b, 0};
  link->OnEvent(link_event::ends, reinterpret_cast<std::intptr_t>(&ends), 0);
  // From here the manager owns the link, so the test does not delete it; the two bars are locals
  // and are added without ownership.
  manager.AddOwnedShape(link, 1);
  EXPECT_EQ(link->points(), (std::vector<Vu_point>{{1440, 50}, {2880, 50}, {2880, 550}}));
  // Only the bar gets an event. The link's last point still moves down by 100, from 550 to 650,
  // because its path depends on the bars' current places.
  b.OnEvent(bar_event::shift, 100, 0);
  EXPECT_EQ(link->points().back(), (Vu_point{2880, 650}));
  HitTestInfo info;
  // The point lies on the link's first segment, which runs at y 50 from x 1440 to 2880, and away
  // from both bars.
  EXPECT_EQ(area.HitTest(2000, 50, 0, hit_mode::shapes_only, info), hit_code::body);
  EXPECT_EQ(info.shape, link);
  Recording_canvas canvas;
  link->Draw(canvas, area);
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls[0].kind, Recorded_draw::Kind::polyline);
}

// The store side: an activity with dates, a store thread and the Basic evaluator.
struct Store_fixture : Bar_fixture {
  // Properties are numbered in the order they are added, so Start is 0 and Finish is 1 in the
  // set_property calls. The server is serving before the controller attaches to it, and the commit
  // closes the set-up so that a later undo does not take the item's first dates away.
  Store_fixture() {
    activity = store.resources().add_type(200, "Activity", "", 0);
    activity->add_property({"Start", kernel::Property_kind::date, kernel::Property_value(kernel::q_date{}), ""});
    activity->add_property({"Finish", kernel::Property_kind::date, kernel::Property_value(kernel::q_date{}), ""});
    thread = kernel_test::serve_on_this_thread(server, store);
    controller.attach(&server);
    controller.set_evaluator(&evaluator);
    manager.SetSensorController(&controller);
    item = store.create_item(*activity, "A1");
    store.set_property(*item, 0, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(4))}));
    store.set_property(*item, 1, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(6))}));
    thread->commit_transaction(false, true);
  }
  ~Store_fixture() override {
    // The controller lets go of the server before serving stops; the members themselves are
    // destroyed only after this body has run.
    controller.attach(nullptr);
    kernel_test::stop_serving(server);
  }
  vq_date date_of(const char* property) const {
    vq_date d;
    kernel::Property_value v;
    // A missing property, a value that is not a date and a serial that does not convert all give a
    // default vq_date. The reset covers a failed conversion that may already have written to d.
    if (item->get_value(property, v) && v.as_date() && !vq_date_from_serial(v.as_date()->days, d)) d = vq_date{};
    return d;
  }
  kernel::qStore store;
  kernel::qType* activity = nullptr;
  kernel::Store_server server;
  Viz_sensor_controller controller;
  // Takes the store while being constructed, so it must stay declared after it.
  Basic_sensor_evaluator evaluator{store};
  qThread* thread = nullptr;
  kernel::qItem* item = nullptr;
};

TEST_F(Store_fixture, MovingABarWritesItsDatesToTheItemInOneUndoableChange) {
  // Without a template the manager makes the plain rectangle.
  std::unique_ptr<CShape> shape(manager.create_and_init_registered_shape(item));
  EXPECT_NE(dynamic_cast<CRectShape*>(shape.get()), nullptr);
  // Ties the item's type name to a template key and a draw object; the same creation call now
  // makes a time bar in place of the plain rectangle.
  manager.register_type_template("Activity", bar_template::task, draw_object::time_bar);
  shape.reset(manager.create_and_init_registered_shape(item));
  auto* bar = dynamic_cast<CTimeLocBarShape*>(shape.get());
  ASSERT_NE(bar, nullptr);
  manager.AddShape(bar, 1);
  EXPECT_EQ(bar->GetTemplateKey(), bar_template::task);
  EXPECT_EQ(bar->start_date(), day(4));
  EXPECT_EQ(bar->end_date(), day(6));
  Shape_value bound;
  ASSERT_TRUE(bar->getProperty(bar_property::bound_to_item, bound));
  EXPECT_TRUE(bound.as_bool());
  Vu_rect r = bar->GetRect(&area, false);
  // Both edges move by 1440 units, one day, so the length stays and days 4 to 6 become 5 to 7.
  r.left += 1440;
  r.right += 1440;
  bar->ApplyTracking(area, r);
  EXPECT_EQ(bar->last_error(), "");
  EXPECT_EQ(date_of("Start"), day(5));
  EXPECT_EQ(date_of("Finish"), day(7));
  EXPECT_EQ(bar->start_date(), day(5));
  // One undo must bring back both dates; had the bar written them in two transactions, Finish
  // alone would return.
  EXPECT_TRUE(thread->undo());
  EXPECT_EQ(date_of("Start"), day(4));
  EXPECT_EQ(date_of("Finish"), day(6));
  // The undo changed the item, and this event has the bar take its dates from there again.
  bar->OnEvent(bar_event::refresh, 0, 0);
  EXPECT_EQ(bar->end_date(), day(6));
  // A manager naming a property the item does not have: neither date changes.
  manager.set_bar_date_properties("Start", "Missing");
  bar->ApplyTracking(area, {0, 0, 100, 10});
  EXPECT_NE(bar->last_error(), "");
  EXPECT_EQ(date_of("Start"), day(4));
  EXPECT_EQ(date_of("Finish"), day(6));
}

TEST_F(Store_fixture, ABarAnInsertionMadeTakesItsPlaceAndShowsTheStoresDatesWhenTheInsertionEnds) {
  // draw object 8000, as the Gantt insert tool makes it
  std::unique_ptr<CShape> shape(CreateRegisteredDrawObject(draw_object::time_bar, &manager));
  auto* bar = dynamic_cast<CTimeLocBarShape*>(shape.get());
  ASSERT_NE(bar, nullptr);
  bar->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(item));
  manager.AddShape(bar, 1);
  // The parameters are the top and the height, and the result 1 says that the bar handled the
  // event.
  EXPECT_EQ(bar->OnEvent(10500, 1450, 300), 1);
  EXPECT_EQ(bar->y(), 1450);
  EXPECT_EQ(bar->height(), 300);
  // dates the store took after the bar was made show at the end of the insertion
  store.set_property(*item, 0, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(8))}));
  store.set_property(*item, 1, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(9))}));
  thread->commit_transaction(false, true);
  // The bar works from its own copy of the dates, so a commit in the store does not show until the
  // bar is told to read again.
  EXPECT_EQ(bar->start_date(), day(4));
  EXPECT_EQ(bar->OnEvent(10611, reinterpret_cast<std::intptr_t>(&area), 0), 1);
  EXPECT_EQ(bar->start_date(), day(8));
  EXPECT_EQ(bar->end_date(), day(9));
  EXPECT_EQ(bar->y(), 1450);  // where it was placed
  // The unique_ptr still owns the bar, so it is taken out of the manager here without being
  // deleted and is destroyed once, by the pointer.
  manager.RemoveShape(bar, false);
}

TEST_F(Store_fixture, AContainerPlacesAnAdaptersShapesAndTellsItsHolder) {
  // Declared before the container, so it outlives the container that keeps a pointer to it.
  struct Holder : Graphics_container_holder {
    void invalidate_container(Graphics_container&, const Vu_rect*) override { ++invalidations; }
    int invalidations = 0;
  } holder;
  Graphics_container container(std::make_unique<CTimeLocShapeManager>(), &holder, item, &graphics);
  ASSERT_NE(container.get_entity_manager(), nullptr);
  EXPECT_EQ(container.get_entity_manager()->GetDrawAreaServer()->GetQItem(), item);
  EXPECT_EQ(&container.get_draw_area().GetGraphicsManager(), &graphics);
  EXPECT_EQ(container.get_draw_area().get_container(), &container);
  Shape_adapter adapter(nullptr, item, 0x270E0001);
  // The shapes start at 900, and the result is the height they take up, from which a caller can
  // work out where the next ones go.
  EXPECT_EQ(adapter.add_shapes_to_container(container, 900), Shape_adapter::default_height);
  ASSERT_EQ(adapter.shapes().size(), 1u);
  CShape* s = adapter.shapes()[0].get();
  EXPECT_EQ(s->GetTemplateKey(), 0x270E0001u);
  EXPECT_EQ(s->GetShapeManager(), container.get_shape_manager());
  EXPECT_EQ(s->GetQItem(), item);
  EXPECT_EQ(adapter.get_shapes_bottom_position(), 900 + Shape_adapter::default_height);
  adapter.move_shapes(0, 100);
  EXPECT_EQ(adapter.get_shapes_bottom_position(), 1000 + Shape_adapter::default_height);
  EXPECT_GT(holder.invalidations, 0);
  container.mark_shape_as_selected(s, true);
  EXPECT_TRUE(container.get_draw_area().IsSelected(s));
  // The adapter keeps its shapes when they leave the container, so s can still be asked; its
  // manager link and its selection are gone.
  adapter.remove_shapes_from_container();
  EXPECT_EQ(s->GetShapeManager(), nullptr);
  EXPECT_FALSE(container.get_draw_area().IsSelected(s));
  // Built again when placed again, at the new position.
  EXPECT_EQ(adapter.add_shapes_to_container(container, 0), Shape_adapter::default_height);
  // The list is read afresh, since s may no longer point to a shape after the rebuild.
  EXPECT_EQ(adapter.shapes()[0]->GetRect(nullptr, false).top, 0);
  CShape* made = container.create_and_init_registered_shape(item);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(container.add_shape(made, 0));
  EXPECT_EQ(made->GetLayer(), container.get_shape_manager()->BottomLayerId());
  // A shape made this way belongs to the caller. It leaves the container before it is deleted, or
  // the container would keep a dangling pointer.
  EXPECT_TRUE(container.remove_shape(made));
  delete made;
}

TEST_F(Store_fixture, AContainersRulerTellsItsObserverEachNewHeightAndIsNoShapeOfTheList) {
  Graphics_container_holder holder;
  Graphics_container container(std::make_unique<CTimeLocShapeManager>(), &holder, item, &graphics);
  struct Observer : Ruler_observer {
    void on_ruler_changed(CShape* shape, std::int32_t height) override { told.push_back({shape, height}); }
    std::vector<std::pair<CShape*, std::int32_t>> told;
  } observer;
  CRuler& ruler = container.ruler();
  // the observer finds the container through the ruler's manager and its area
  ASSERT_EQ(ruler.GetShapeManager(), container.get_shape_manager());
  EXPECT_EQ(ruler.GetShapeManager()->GetArea(-1), &container.get_draw_area());
  // The ruler knows its manager but is not in the manager's list, so code walking the shapes does
  // not meet it.
  EXPECT_EQ(container.get_shape_manager()->get_first(), nullptr);
  container.set_ruler_observer(&observer);
  ruler.InitHeight(900);  // the first layout is no change
  ruler.SetHeight(900);
  ruler.SetHeight(1300);
  ruler.SetHeight(1300);
  ruler.SetHeight(600);
  // Only a height that differs from the last one is told: 900 after 900 and the second 1300 are
  // silent, which leaves 1300 and 600.
  const std::vector<std::pair<CShape*, std::int32_t>> expected{{&ruler, 1300}, {&ruler, 600}};
  EXPECT_EQ(observer.told, expected);
  EXPECT_EQ(ruler.GetHeight(), 600);
  // Null ends the observation; the change to 700 still takes place, but the count stays at two.
  container.set_ruler_observer(nullptr);
  ruler.SetHeight(700);
  EXPECT_EQ(observer.told.size(), 2u);
}

// A draw object whose one sensor reads its item's start and counts the changes it hears.
class Kicked_shape : public CEntityDrawObject {
public:
  explicit Kicked_shape(CShapeManager* manager) : CEntityDrawObject(&sensor_class(), 1, manager) {}
  // The function statics are built on the first call, so the sensor is registered once however
  // many shapes are made. Its id 1 is the one the test passes to SensorSetExpression.
  static const iSensor_class& sensor_class() {
    static iSensor_class cls("KickedShape", &entity_draw_object_sensor_class(), 0, 1);
    static iSensor_id start(1);
    static const bool registered =
        cls.register_sensor(start, 0, &sensor_member_handler<Kicked_shape, &Kicked_shape::changed>) >= 0;
    (void)registered;
    return cls;
  }
  void changed(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { ++heard; }
  int heard = 0;
};

// A shape's sensors waiting for the controller's pass run when its manager's
// shapes are kicked: those of shapes answering property 414 only, once, and
// the pass has nothing left for them.
TEST_F(Store_fixture, KickedShapesHearTheirChangesBeforeTheIdlePass) {
  Kicked_shape watching(&manager), other(&manager);
  CRectShape plain;
  for (Kicked_shape* s : {&watching, &other}) {
    s->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(item));
    ASSERT_TRUE(s->SensorSetExpression(1, "self.Start", true));
    manager.AddShape(s, 1);
  }
  manager.AddShape(&plain, 1);
  Shape_value v;
  ASSERT_TRUE(watching.getProperty(shape_property::kicks_timers, v));
  EXPECT_TRUE(v.as_bool());
  // Passes whether the plain shape does not know the property or answers it with false.
  EXPECT_FALSE(plain.getProperty(shape_property::kicks_timers, v) && v.as_bool());
  EXPECT_EQ(kick_shape_timers(manager), 0u) << "nothing waits yet";
  store.set_property(*item, 0, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(9))}));
  thread->commit_transaction(false, true);
  // The commit only leaves the change waiting; no handler has run yet.
  EXPECT_EQ(watching.heard, 0);
  // The result counts the sensors that ran, one for each of the two shapes reading the changed
  // date.
  EXPECT_EQ(kick_shape_timers(manager), 2u);
  EXPECT_EQ(watching.heard, 1);
  EXPECT_EQ(other.heard, 1);
  EXPECT_EQ(controller.on_idle(), 0u) << "the pass finds them done";
  // a client kicked for anything else runs nothing
  store.set_property(*item, 0, kernel::Property_value(kernel::q_date{vq_date_to_serial(day(10))}));
  thread->commit_transaction(false, true);
  // A kick for another reason must leave the waiting change in place, as the next kick with
  // kick_sensors still has to find it and raise the count from 1 to 2.
  EXPECT_EQ(watching.TimersKick(1), 0u);
  EXPECT_EQ(watching.heard, 1);
  EXPECT_EQ(watching.TimersKick(CFitClient::kick_sensors), 1u);
  EXPECT_EQ(watching.heard, 2);
  // The shapes are locals and the manager belongs to the fixture, so they are taken out before
  // they go out of scope.
  manager.RemoveShape(&watching, false);
  manager.RemoveShape(&other, false);
  manager.RemoveShape(&plain, false);
}

}  // namespace
