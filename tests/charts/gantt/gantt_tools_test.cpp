// The Gantt tools over a time-location area without a window: the pointer
// hands a press on a bar to the mover or the sizer, whose drags change the
// bar's dates by whole days along time only; edge scrolling's timeline; the
// arranger's lanes after a drop.
#include "charts/gantt/gantt_tools.h"
#include "charts/gantt/gantt_tool_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "support/scripted_pump.h"

namespace {

vq_date day(int d, int hour = 0) { return vq_date(2024, 3, d, hour); }

// Ten logical units a pixel, a day 250 units (25 pixels).
constexpr double per_minute = 250.0 / 1440.0;

struct Scroll_host : Autoscroll_host {
  explicit Scroll_host(Scripted_pump& p) : pump(p) {}
  int hit_test_scroll_zone(std::int32_t x, std::int32_t) override {
    if (x < 20) return 5;
    if (x >= 380) return 6;
    return 0;
  }
  void notify_scroll(int zone, std::int32_t amount) override {
    steps.push_back({pump.now, amount});
    pump.now += step_takes;
    if (steps.size() == release_after) pump.up(390, 50);
  }
  struct Step {
    std::uint32_t at;
    std::int32_t amount;
  };
  Scripted_pump& pump;
  std::vector<Step> steps;
  std::uint32_t step_takes = 0;
  std::size_t release_after = 4;
};

struct Holder : Graphics_container_holder {
  Autoscroll_host* host = nullptr;
  std::int32_t height = 450;
  std::vector<std::pair<std::int32_t, std::int32_t>> heights_set;
  Autoscroll_host* get_scroll_host() override { return host; }
  std::int32_t row_height_of(std::int32_t) override { return height; }
  bool set_row_height_of(std::int32_t serial, std::int32_t h) override {
    heights_set.push_back({serial, h});
    return true;
  }
};

struct Gantt_tools : ::testing::Test {
  Gantt_tools() {
    auto m = std::make_unique<CTimeLocShapeManager>();
    m->set_time_axis(day(1), per_minute, true);
    m->set_template_tools(knob_template::bar, gantt_tool::mover, gantt_tool::sizer);
    container = std::make_unique<Graphics_container>(std::move(m), &holder, nullptr, &graphics);
    area().SetDensity(254);
    area().SetPhysicalRect({0, 0, 400, 300});
    area().SetMessagePump(&pump);
    graphics.add_tool_creator(gantt_tool::pointer, [] { return new Gantt_pointer_tool(); });
    graphics.add_tool_creator(gantt_tool::mover, [] { return new Mover_task_tool(); });
    graphics.add_tool_creator(gantt_tool::sizer, [] { return new Sizer_task_tool(); });
    area().set_default_tool(gantt_tool::pointer);
    area().set_action_observer(&arranger);
  }
  Graphics_container_area& area() { return container->get_draw_area(); }
  CTimeLocShapeManager& manager() { return *dynamic_cast<CTimeLocShapeManager*>(container->get_shape_manager()); }
  // A bar from day s to day e, top y (logical), in the row with that serial.
  CTimeLocBarShape& bar(int s, int e, std::int32_t y, std::int32_t row = 7) {
    auto shape = std::make_unique<CTimeLocBarShape>(&manager());
    shape->SetTemplateKey(knob_template::bar);
    shape->set_dates(day(s), day(e));
    shape->place(y, 300);
    auto record = std::make_unique<Tree_activity_graphics_info>();
    record->placed_by = row;
    knob_set_shape_record(*shape, record.get());
    manager().AddShape(shape.get(), 1);
    records.push_back(std::move(record));
    bars.push_back(std::move(shape));
    return *bars.back();
  }
  // Device point of a day's start, at a logical y.
  static std::int32_t px(int d) { return (d - 1) * 25; }
  Mover_task_tool& mover() { return *dynamic_cast<Mover_task_tool*>(graphics.GetTool(gantt_tool::mover)); }

  CGraphicsManager graphics;
  Holder holder;
  std::unique_ptr<Graphics_container> container;
  Scripted_pump pump;
  Gantt_task_arranger arranger;
  std::vector<std::unique_ptr<Tree_activity_graphics_info>> records;
  std::vector<std::unique_ptr<CTimeLocBarShape>> bars;
};

TEST_F(Gantt_tools, ThePointerHandsABarToTheMoverWhichMovesItByWholeDaysAlongTimeOnly) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  // pressed in the bar's middle, dragged 2 days and 6 pixels right, 4 pixels down
  const std::int32_t x = px(4), y = 20;
  pump.move(x + 10, y + 4).move(x + 56, y + 4).up(x + 56, y + 4);
  area().OnLButtonDown(x, y, vu_mouse::left);
  EXPECT_EQ(mover().last_direction(), gantt_drag::time_move);
  EXPECT_EQ(b.start_date(), day(5));
  EXPECT_EQ(b.end_date(), day(7));
  EXPECT_EQ(b.y(), 100);  // the row stays
  EXPECT_TRUE(area().IsSelected(&b));
  EXPECT_EQ(pump.captures, pump.releases);
}

TEST_F(Gantt_tools, APressThatNeverPassesTheThresholdsChangesNothingAndReportsUndecided) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  Gantt_pointer_tool& pointer = *dynamic_cast<Gantt_pointer_tool*>(graphics.GetTool(gantt_tool::pointer));
  const std::int32_t x = px(4), y = 20;
  // 0.2 pixels are 2 units: scripted in device pixels, so no move at all
  pump.up(x, y);
  SToolInitInfo context;
  context.pump = &pump;
  context.area = &area();
  pointer.InitContext(context);
  std::int32_t lx = x, ly = y;
  pointer.Convert2BaseArea(lx, ly);
  EXPECT_EQ(pointer.RunTool(lx, ly, &mover(), nullptr, &b), 2);
  EXPECT_EQ(b.start_date(), day(3));
  // with a real drag the answer is 1
  pump.move(x + 30, y).up(x + 30, y);
  pointer.InitContext(context);
  EXPECT_EQ(pointer.RunTool(lx, ly, &mover(), nullptr, &b), 1);
  EXPECT_EQ(b.start_date(), day(4));
}

TEST_F(Gantt_tools, ADragAcrossTimeIsARowDragThatLeavesTheDatesAlone) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  const std::int32_t x = px(4), y = 20;
  pump.move(x + 1, y + 8).move(x + 60, y + 9).up(x + 60, y + 9);
  area().OnLButtonDown(x, y, vu_mouse::left);
  EXPECT_EQ(mover().last_direction(), gantt_drag::row_drag);
  EXPECT_EQ(b.start_date(), day(3));
  EXPECT_EQ(b.end_date(), day(5));
  EXPECT_EQ(b.y(), 100);
}

// A right press answers 0 when the click is left to the window (its context
// menu), 1 when the gesture used the button itself.
TEST_F(Gantt_tools, ARightClickIsLeftToTheWindowUnlessItDragsARowOrIsCancelled) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  const std::int32_t on_bar = px(4), empty = px(8), y = 20;
  struct Case {
    const char* what;
    std::int32_t x;
    std::int32_t dx, dy;  // a move before the release, in pixels
    const char* end;      // "release", "escape", or "none" (a row's drag takes the release)
    int answer;
  } cases[] = {
      {"empty space, released", empty, 0, 0, "release", 0},
      {"a bar, released", on_bar, 0, 0, "release", 0},
      {"a bar, moved along time", on_bar, 10, 0, "release", 0},
      {"a bar, moved across time", on_bar, 0, 8, "none", 1},
      {"empty space, Escape", empty, 0, 0, "escape", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pump.script.clear();
    if (c.dx || c.dy) pump.move(c.x + c.dx, y + c.dy);
    if (c.end == std::string_view("escape")) pump.key(vu_key::escape);
    if (c.end == std::string_view("release")) pump.right_up(c.x + c.dx, y + c.dy);
    EXPECT_EQ(area().OnRButtonDown(c.x, y, vu_mouse::right), c.answer);
    EXPECT_TRUE(pump.script.empty());  // the gesture read its own messages
    EXPECT_EQ(pump.captures, pump.releases);
    EXPECT_EQ(b.start_date(), day(3));
    EXPECT_EQ(b.end_date(), day(5));
    EXPECT_EQ(b.y(), 100);
  }
}

// A right press on empty space clears the selection and asks for the place
// of the handles to be painted again.
TEST_F(Gantt_tools, ARightPressOnEmptySpaceUnselectsAndRepaintsWhereTheHandlesWere) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  area().SelectShape(&b, 0);
  ASSERT_TRUE(area().IsSelected(&b));
  Vu_rect handles = b.GetDrawRect(area()), shown;
  inflate(handles, CTracker::handle_size, CTracker::handle_size);
  ASSERT_TRUE(intersect(shown, handles, area().GetPhysicalVisibleRect()));
  (void)area().take_invalid_rect();
  const std::int32_t empty = px(8), y = 20;
  pump.right_up(empty, y);
  EXPECT_EQ(area().OnRButtonDown(empty, y, vu_mouse::right), 0);
  EXPECT_FALSE(area().IsSelected(&b));
  ASSERT_TRUE(area().has_invalid_rect());
  const Vu_rect invalid = area().take_invalid_rect();
  Vu_rect covered;
  ASSERT_TRUE(intersect(covered, invalid, shown));
  EXPECT_EQ(covered, shown);
}

TEST_F(Gantt_tools, TheSizerMovesOneEndByWholeDays) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  area().SelectShape(&b, 0);
  // the right handle, at the middle of the bar's right edge
  const std::int32_t x = px(5), y = 25;
  pump.move(x + 20, y + 7).move(x + 40, y + 7).up(x + 40, y + 7);
  area().OnLButtonDown(x, y, vu_mouse::left);
  EXPECT_EQ(b.start_date(), day(3));
  EXPECT_EQ(b.end_date(), day(7));  // 40 pixels are 1.6 days
  EXPECT_EQ(b.height(), 300);
}

TEST_F(Gantt_tools, AfterADropOntoAnotherBarTheRowIsStackedInLanesAndGrows) {
  CTimeLocBarShape& a = bar(3, 5, 50);
  CTimeLocBarShape& b = bar(8, 10, 50);
  CTimeLocBarShape& other_row = bar(3, 12, 500, 8);
  // b dragged 5 days back onto a
  const std::int32_t x = px(9), y = 10;
  pump.move(x - 125, y).up(x - 125, y);
  area().OnLButtonDown(x, y, vu_mouse::left);
  ASSERT_EQ(b.start_date(), day(3));
  ASSERT_EQ(arranger.arranged_rows(), std::vector<std::int32_t>{7});
  const auto& words = manager().bar_layout();
  // same start, a ends first: a keeps lane 0, b goes below it
  EXPECT_EQ(a.y(), 0 + words[0]);
  EXPECT_EQ(b.y(), 0 + 2 * words[0] + words[1] + words[2]);
  EXPECT_EQ(other_row.y(), 500);
  ASSERT_EQ(holder.heights_set.size(), 1u);
  EXPECT_EQ(holder.heights_set[0].first, 7);
  EXPECT_EQ(holder.heights_set[0].second, 2 * (words[0] + words[1] + words[2]));
  // dropped onto empty time: nothing is re-stacked
  holder.heights_set.clear();
  pump.move(px(4) + 250, 10).up(px(4) + 250, 10);
  area().OnLButtonDown(px(4), 10, vu_mouse::left);
  EXPECT_TRUE(arranger.arranged_rows().empty());
  EXPECT_TRUE(holder.heights_set.empty());
}

// Each bar of a re-stacked row is first given its band's bar height, then
// placed in its lane.
TEST_F(Gantt_tools, EveryBarOfARestackedRowIsGivenItsBandsHeightBeforeItIsPlaced) {
  struct Recording_bar : CTimeLocBarShape {
    using CTimeLocBarShape::CTimeLocBarShape;
    std::intptr_t OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) override {
      if (code == bar_event::set_height || code == bar_event::place) events.push_back({code, first});
      return CTimeLocBarShape::OnEvent(code, first, second);
    }
    std::vector<std::pair<std::int32_t, std::intptr_t>> events;
  };
  CTimeLocBarShape& a = bar(3, 5, 50);
  auto b = std::make_unique<Recording_bar>(&manager());
  b->SetTemplateKey(knob_template::bar);
  b->set_dates(day(8), day(10));
  b->place(50, 300);
  Tree_activity_graphics_info record;
  record.placed_by = 7;
  knob_set_shape_record(*b, &record);
  manager().AddShape(b.get(), 1);
  const auto& words = manager().bar_layout();
  // the bar's own height event sets its height
  b->OnEvent(bar_event::set_height, 123, 0);
  EXPECT_EQ(b->height(), 123);
  b->events.clear();
  const std::int32_t x = px(9), y = 10;
  pump.move(x - 125, y).up(x - 125, y);
  area().OnLButtonDown(x, y, vu_mouse::left);
  ASSERT_EQ(arranger.arranged_rows(), std::vector<std::int32_t>{7});
  ASSERT_EQ(b->events.size(), 2u);
  EXPECT_EQ(b->events[0], (std::pair<std::int32_t, std::intptr_t>{bar_event::set_height, words[1]}));
  EXPECT_EQ(b->events[1].first, bar_event::place);
  EXPECT_EQ(a.height(), words[1]);
  manager().RemoveShape(b.get(), false);
}

// --- edge scrolling ---

struct Edge_scrolling : Gantt_tools {
  struct Scroller : Autoscroll_tool {};
  Edge_scrolling() : host(pump) {
    holder.host = &host;
    scroller.set_scroll_area(&area());
  }
  Scroll_host host;
  Scroller scroller;
};

TEST_F(Edge_scrolling, AfterTheDwellStepsComeAtFourThousandUnitsASecond) {
  struct Case {
    const char* name;
    std::int32_t x;            // where the mouse moves during the dwell
    std::uint32_t step_takes;  // how long the host's scroll takes
    std::vector<std::int32_t> amounts;
    std::vector<std::uint32_t> times;
  } cases[] = {
      {"far edge, a quick host", 390, 0, {50, 160, 160, 160}, {500, 541, 582, 623}},
      {"near edge", 5, 0, {-50, -160, -160, -160}, {500, 541, 582, 623}},
      {"a slow host: each step scrolls what its predecessor took", 390, 100, {50, 400, 400, 400}, {500, 600, 700, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pump.script.clear();
    pump.now = 0;
    host.steps.clear();
    host.step_takes = c.step_takes;
    pump.move(c.x, 50).move(c.x, 60);
    EXPECT_EQ(scroller.run(&pump), 0);
    ASSERT_EQ(host.steps.size(), c.amounts.size());
    for (std::size_t i = 0; i < c.amounts.size(); ++i) {
      EXPECT_EQ(host.steps[i].amount, c.amounts[i]) << i;
      EXPECT_EQ(host.steps[i].at, c.times[i]) << i;
    }
    // the release stays for the tool's own loop
    ASSERT_EQ(pump.script.size(), 1u);
    EXPECT_EQ(pump.script.front().kind, Tool_message::Kind::lbutton_up);
  }
}

TEST_F(Edge_scrolling, TheRunEndsWithoutScrollingWhenTheMouseRestsIsReleasedOrLeaves) {
  // resting in the zone: no move during the dwell
  EXPECT_EQ(scroller.run(&pump), 0);
  EXPECT_GE(pump.now, Autoscroll_tool::dwell_ms);
  // released during the dwell: the release stays queued
  pump.now = 0;
  pump.move(390, 50).up(390, 50);
  EXPECT_EQ(scroller.run(&pump), 0);
  ASSERT_EQ(pump.script.size(), 1u);
  EXPECT_LT(pump.now, Autoscroll_tool::dwell_ms);
  pump.script.clear();
  // leaving the zones: the move is taken and the run ends with 1
  pump.move(390, 50).move(200, 50).move(210, 50);
  EXPECT_EQ(scroller.run(&pump), 1);
  EXPECT_EQ(pump.script.size(), 1u);
  EXPECT_TRUE(host.steps.empty());
  EXPECT_EQ(scroller.hit_zone(5, 5), 5);
  EXPECT_EQ(scroller.hit_zone(200, 5), 0);
}

TEST_F(Edge_scrolling, WithoutAHostNothingScrolls) {
  holder.host = nullptr;
  EXPECT_EQ(scroller.hit_zone(390, 50), 0);
  pump.move(390, 50);
  EXPECT_EQ(scroller.run(&pump), 1);
}

TEST_F(Edge_scrolling, TheMoverScrollsWhileItDragsAtTheEdgeAndThePointerOnlyWithTheButtonDown) {
  CTimeLocBarShape& b = bar(3, 5, 100);
  host.release_after = 2;
  pump.move(px(4) + 30, 20).move(390, 20).move(391, 20);
  area().OnLButtonDown(px(4), 20, vu_mouse::left);
  EXPECT_EQ(host.steps.size(), 2u);
  EXPECT_NE(b.start_date(), day(3));
  // the pointer over the edge with the button up
  host.steps.clear();
  pump.script.clear();
  pump.left_down = false;
  Gantt_pointer_tool& pointer = *dynamic_cast<Gantt_pointer_tool*>(graphics.GetTool(gantt_tool::pointer));
  pointer.OnMouseMove(390, 20, true);
  EXPECT_TRUE(host.steps.empty());
}

// A release in a zone ends the drag there: its last move drops the bar and
// starts no edge scroll, though the mouse goes on in the zone.
TEST_F(Edge_scrolling, ABarReleasedInAZoneScrollsNothingAfterTheRelease) {
  host.release_after = 3;  // a run that scrolls would end only by this
  CTimeLocBarShape& moved = bar(3, 5, 100);
  pump.move(px(4) + 30, 20).up(390, 20).move(391, 20);
  area().OnLButtonDown(px(4), 20, vu_mouse::left);
  EXPECT_TRUE(host.steps.empty());
  EXPECT_NE(moved.start_date(), day(3));
  // the move after the release is not the tool's
  ASSERT_EQ(pump.script.size(), 1u);
  EXPECT_EQ(pump.script.front().kind, Tool_message::Kind::mouse_move);
  EXPECT_LT(pump.now, Autoscroll_tool::dwell_ms);
}

}  // namespace
