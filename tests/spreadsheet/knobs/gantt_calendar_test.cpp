// The Gantt column's calendar: the repository binds the row separator's
// calendar sensor, the column holds one calendar shape bound to the
// project's calendar, and the two part soundly in either order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/vudure/entity_doc_item.h"
#include "spreadsheet/knobs/gantt_calendar.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/gantt_time_scale.h"
#include "support/gantt_table.h"

using namespace kernel;

namespace {

// Runs the Gantt table with a live sensor evaluator behind viz_sensor_controller, which outlives a
// single test; whatever SetUp hands to it, TearDown must take back.
class Gantt_calendar : public gantt_test::Gantt_table {
protected:
  // The base comes first because the evaluator is built on its store, and the wrapper returns
  // early if the base failed. The table is not opened here: each test calls open(), by which time
  // the controller has its evaluator and server.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_table::SetUp());
    sensors = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(sensors.get());
    viz_sensor_controller.attach(&server);
  }
  void TearDown() override {
    Gantt_table::TearDown();
    viz_sensor_controller.attach(nullptr);
    // The controller holds a bare pointer, so it is cleared before the reset below destroys the
    // evaluator; the other order would leave it dangling.
    viz_sensor_controller.set_evaluator(nullptr);
    sensors.reset();
  }
  // Null both when there is no shape and when it is of another class, so tests assert on it before
  // use.
  Between_rows_shape* separator() { return dynamic_cast<Between_rows_shape*>(knob()->existing_gantt_shape()); }
  std::vector<Calendar_shape*> calendars() {
    std::vector<Calendar_shape*> out;
    for (CShape* s = manager()->get_first(); s; s = manager()->get_next(s))
      if (s->GetShapeKind() == calendar_shape_kind) out.push_back(dynamic_cast<Calendar_shape*>(s));
    return out;
  }
  // A null calendar is stored as an empty item id. The idle pass is run by hand after the edit, so
  // callers can check the separator's flag right away.
  void set_road_calendar(const qItem* calendar) {
    edit([&] {
      EXPECT_TRUE(store->set_property(*item("Road"), "Calendar",
                                      calendar ? Property_value(calendar->GetId()) : Property_value(Item_id{})));
    });
    viz_sensor_controller.on_idle();
  }
  std::unique_ptr<Basic_sensor_evaluator> sensors;
};

TEST_F(Gantt_calendar, TheRepositoryBindsTheSeparatorsCalendarSensorAndTheColumnHoldsTheProjectsCalendar) {
  open();
  Between_rows_shape* shape = separator();
  ASSERT_NE(shape, nullptr);
  // This expression drives bands_through_calendar(): true while the road has a calendar, false
  // once set_road_calendar(nullptr) has run.
  EXPECT_EQ(shape->SensorGetExpression(Between_rows_shape::calendar_sensor), "Not (self.Calendar Is Nothing)");
  EXPECT_TRUE(shape->SensorGetExpression(Between_rows_shape::number_sensor).empty());
  EXPECT_EQ(shape->GetZOrder(), Between_rows_shape::z_order);
  EXPECT_TRUE(shape->bands_through_calendar());
  // one calendar, the road's, found by the separator
  const auto found = calendars();
  ASSERT_EQ(found.size(), 1u);
  auto* calendar = dynamic_cast<Project_calendar_shape*>(found[0]);
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->GetQItem(), item("Road"));
  EXPECT_EQ(calendar->calendar_item(), item("WorkWeek"));
  EXPECT_EQ(shape->calendar(), calendar);
  EXPECT_EQ(attach_project_calendar(*manager(), item("Road")), calendar);  // never a second one

  // a project without a calendar: plain bands, and back
  set_road_calendar(nullptr);
  EXPECT_FALSE(shape->bands_through_calendar());
  // The shape stays in the manager and only loses its item, which is why the same pointer serves
  // again when WorkWeek returns.
  EXPECT_EQ(calendar->calendar_item(), nullptr);
  set_road_calendar(item("WorkWeek"));
  EXPECT_TRUE(shape->bands_through_calendar());
}

// The weekday cases inside a break, such as Friday 29 March and Monday 1 April, can only be off
// through an exception, while 23 March can only be off through the week mask. The 14:00 case shows
// that the time of day does not matter.
TEST_F(Gantt_calendar, TheDaysOffAreTheCalendarsWeekAndExceptionsReadAgainAfterAChange) {
  open();
  ASSERT_EQ(calendars().size(), 1u);
  Calendar_shape& calendar = *calendars()[0];
  struct Case {
    vq_date day;
    bool working;
    const char* why;
  } cases[] = {
      {vq_date(2024, 3, 28), true, "a Thursday"},
      {vq_date(2024, 3, 29, 14, 0), false, "the first day of Easter, in the afternoon"},
      {vq_date(2024, 3, 30), false, "a Saturday"},
      {vq_date(2024, 4, 1), false, "the last day of Easter, its finish included"},
      {vq_date(2024, 4, 2), true, "the Tuesday after"},
      {vq_date(2024, 7, 22), false, "the first day of the summer break"},
      {vq_date(2024, 8, 2), false, "its last day"},
      {vq_date(2024, 8, 5), true, "the Monday after"},
      {vq_date(2024, 3, 23), false, "a Saturday of the five-day week"},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar.is_working_day(c.day), c.working) << c.why;
  // a six-day week (bit 5 Saturday) and no exceptions any more
  edit([&] {
    // 63 sets bits 0 to 5, Monday to Saturday, and leaves Sunday's bit 6 clear. Hence 23 March
    // turns into a working day below while 24 March stays off.
    store->set_property(*item("WorkWeek"), "WorkDays", Property_value(63));
    store->set_property(*item("WorkWeek"), "Holidays", Property_value(q_elements{}));
  });
  EXPECT_TRUE(calendar.is_working_day(vq_date(2024, 3, 23)));
  EXPECT_TRUE(calendar.is_working_day(vq_date(2024, 3, 29)));
  EXPECT_FALSE(calendar.is_working_day(vq_date(2024, 3, 24)));  // Sunday
  // without a calendar every day is a working day
  set_road_calendar(nullptr);
  EXPECT_TRUE(calendar.is_working_day(vq_date(2024, 3, 24)));

  // The stored mask has Monday at bit 0, the shape's has Sunday there. So each day moves up one
  // bit, 31 (bits 0-4) becoming 0x3E (bits 1-5), and Sunday wraps from bit 6 to bit 0.
  EXPECT_EQ(calendar_shape_days(31), 0x3Eu);   // Monday to Friday
  EXPECT_EQ(calendar_shape_days(64), 0x01u);   // Sunday
  EXPECT_EQ(calendar_shape_days(127), 0x7Fu);  // every day
  // a white band shows the time scale's weekend shade on days off
  EXPECT_EQ(calendar.off_shade(0xFFFFFF), gantt_weekend_fill);
}

TEST_F(Gantt_calendar, ACalendarThatGoesBeforeTheSeparatorIsForgottenAndANewOneFound) {
  open();
  Between_rows_shape* shape = separator();
  ASSERT_NE(shape, nullptr);
  Calendar_shape* first = shape->calendar();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->observer_count(), 1u);
  // Passing true deletes the shape, so first must not be touched after this line; the separator
  // has to drop its own pointer as well.
  ASSERT_TRUE(manager()->RemoveShape(first, true));  // deleted under the separator
  Calendar_shape* second = attach_project_calendar(*manager(), item("Road"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(shape->calendar(), second);
  EXPECT_EQ(second->observer_count(), 1u);
  // gone with none in its place: plain bands from then on
  ASSERT_TRUE(manager()->RemoveShape(second, true));
  EXPECT_EQ(shape->calendar(), nullptr);
  // the table goes with its drawing: nothing is left observing a gone shape
}

// The template of a test's own key on the road's store, its sensor lines given.
class Row_separator_template : public sample_test::Sample_project {
protected:
  // Below 0x80000000, so the cast to a signed property value in SetUp keeps it unchanged.
  static constexpr std::uint32_t key = 0x12340000;
  // Creates a sysTemplate item carrying the key, by which a shape finds its sensor lines. The
  // controller gets an evaluator but is not attached to a server.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_project::SetUp());
    sensors = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(sensors.get());
    const qType* type = store->GetEntityType("sysTemplate");
    ASSERT_NE(type, nullptr);
    made = store->create_item(*type, "TestSeparator");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(store->set_property(*made, "Key", Property_value(static_cast<std::int32_t>(key))));
  }
  // Fixture members are destroyed after TearDown, so the controller lets go of the evaluator while
  // it still exists.
  void TearDown() override { viz_sensor_controller.set_evaluator(nullptr); }
  void lines(const std::string& text) { ASSERT_TRUE(store->set_property(*made, "Sensors", Property_value(text))); }
  // Call lines() first. The key is set before the item because setting the item is what evaluates
  // the sensors, and the template must be known by then.
  std::unique_ptr<Between_rows_shape> bound() {
    auto shape = std::make_unique<Between_rows_shape>(nullptr);
    shape->SetTemplateKey(key);
    shape->SetDocumentItem(CEntityDocItem::CreateItemCommunicator(store->GetQItem("Road")));
    return shape;
  }
  std::unique_ptr<Basic_sensor_evaluator> sensors;
  qItem* made = nullptr;
};

// Text gives its leading digits, so "12 crews" reads as 12 and "none" as 0; a date or an item has
// no number and also gives 0.
TEST_F(Row_separator_template, SensorThreeIsReadAsAWholeNumberWhenTheItemIsSet) {
  struct Case {
    const char* expression;
    std::int32_t number;
  } cases[] = {
      {"7", 7}, {"\"12 crews\"", 12}, {"41.0", 41}, {"\"none\"", 0}, {"self.Start", 0}, {"self", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    lines(std::string("3=") + c.expression);
    EXPECT_EQ(bound()->sensor_number(), c.number);
  }
}

TEST_F(Row_separator_template, TemplateLinesBindTheSensorsTheClassHasAndBadLinesBindNone) {
  lines("1=self.Name\n\n2 = True\n9=self.Start\n");  // no sensor 9: left out
  CTemplatesContainer templates(*store);
  Between_rows_shape shape{nullptr};
  // The result counts the sensors bound: 1 and 2. The blank line is skipped, the spaces around the
  // equals sign are dropped, and the unknown 9 is no error.
  EXPECT_EQ(templates.SetSensorsExpression(key, shape), 2);
  EXPECT_EQ(shape.SensorGetExpression(1), "self.Name");
  EXPECT_EQ(shape.SensorGetExpression(2), "True");
  EXPECT_TRUE(shape.bands_through_calendar());
  EXPECT_EQ(templates.find("TestSeparator"), made);
  EXPECT_EQ(templates.TemplateNameToId("TestSeparator"), key);
  EXPECT_EQ(templates.find("Road"), nullptr);  // an item, but no template

  lines("2=True\n3 self.Start\n");
  Between_rows_shape other{nullptr};
  EXPECT_EQ(templates.SetSensorsExpression("TestSeparator", other), -1);
  EXPECT_TRUE(other.SensorGetExpression(2).empty());
  EXPECT_NE(templates.last_error().find("TestSeparator"), std::string::npos);
  EXPECT_NE(templates.last_error().find("line 2"), std::string::npos);
  // An unknown key gives 0, nothing bound, which callers can tell apart from the -1 of a malformed
  // template.
  EXPECT_EQ(templates.SetSensorsExpression(0x7FFF0000u, other), 0);  // no such template
}

}  // namespace
