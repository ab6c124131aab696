#include "platform/vudure/edge_scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vudure/drag_tool.h"
#include "support/scripted_pump.h"

namespace {

// A move (zone given) or a tick, at a time; what the tick asks to scroll.
struct Step {
  bool move;
  std::uint32_t at;
  int zone;
  std::int32_t expected;
};

TEST(EdgeScrollTimeline, DwellsHalfASecondThenStepsAtFourThousandUnitsASecond) {
  struct Case {
    std::string what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"down: nothing before the dwell, 50 at it, then the time since the last step",
       {{true, 1000, 6, 0},
        {false, 1050, 0, 0},
        {false, 1499, 0, 0},
        {false, 1500, 0, 50},
        {false, 1550, 0, 200},
        {false, 1620, 0, 280}}},
      {"up and left go back",
       {{true, 0, 5, 0}, {false, 500, 0, -50}, {false, 560, 0, -240}, {true, 600, 7, 0}, {false, 1100, 0, -50}}},
      {"a step within 40 ms of the last one waits",
       {{true, 0, 8, 0}, {false, 500, 0, 50}, {false, 540, 0, 0}, {false, 541, 0, 164}}},
      {"a move restarts the dwell",
       {{true, 0, 6, 0}, {false, 400, 0, 0}, {true, 450, 6, 0}, {false, 900, 0, 0}, {false, 950, 0, 50}}},
      {"leaving the zones stops it; other codes are none",
       {{true, 0, 6, 0}, {false, 500, 0, 50}, {true, 520, 0, 0}, {false, 2000, 0, 0}, {true, 2000, 3, 0},
        {false, 4000, 0, 0}}},
      {"the tick count wraps", {{true, 0xFFFFFF00u, 6, 0}, {false, 0x000000F4u, 0, 50}, {false, 0x00000126u, 0, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edge_scroll_timeline t;
    EXPECT_FALSE(t.active());
    for (const Step& s : c.steps) {
      if (s.move) {
        t.on_move(s.at, s.zone);
        EXPECT_EQ(t.active(), s.zone >= 5 && s.zone <= 8) << s.at;
      } else {
        EXPECT_EQ(t.on_tick(s.at), s.expected) << s.at;
      }
    }
  }
}

// Zones by the pointer's y: 6 from 100 down, 5 above 10; what the drag
// scrolls is recorded.
class Zoned_drag : public Drag_and_drop_tool {
public:
  std::vector<std::pair<int, std::int32_t>> steps;

protected:
  int get_autoscroll_status(Vu_point p) override { return p.y >= 100 ? 6 : p.y < 10 ? 5 : 0; }
  void do_single_animated_scroll(int status, std::int32_t amount) override { steps.emplace_back(status, amount); }
};

TEST(EdgeScrollTimeline, ADragHeldStillAtAnEdgeScrollsByItsTimerUntilThePointerLeaves) {
  Scripted_pump pump;
  Zoned_drag drag;
  drag.set_message_hwnd(&pump);
  Drag_start_info info;
  info.items.push_back(nullptr);
  // in the middle no timer runs: its ticks are not delivered
  pump.move(10, 50).tick(600);
  // at the bottom, held still: twelve ticks of 50 ms
  pump.move(10, 105);
  for (int i = 0; i < 12; ++i) pump.tick(50);
  // to the top: the dwell again, then up
  pump.move(10, 5);
  for (int i = 0; i < 11; ++i) pump.tick(50);
  // back to the middle: the timer stops
  pump.move(10, 50).tick(1000).tick(50);
  pump.up(10, 50);
  EXPECT_EQ(drag.start_drag(info), Drag_and_drop_tool::Outcome::refused);
  const std::vector<std::pair<int, std::int32_t>> expected = {
      {6, 50}, {6, 200}, {6, 200}, {5, -50}, {5, -200}};
  EXPECT_EQ(drag.steps, expected);
  EXPECT_EQ(pump.timer, 0u);
  EXPECT_EQ(pump.timers_set, 1);  // a new zone keeps the running timer
  EXPECT_EQ(pump.timer_period, Edge_scroll_timeline::tick_ms);
}

TEST(EdgeScrollTimeline, TheTimerStopsWhenTheDragIsCancelledAtTheEdge) {
  Scripted_pump pump;
  Zoned_drag drag;
  drag.set_message_hwnd(&pump);
  Drag_start_info info;
  info.items.push_back(nullptr);
  pump.move(10, 120).tick(50).key(0x1B);
  EXPECT_EQ(drag.start_drag(info), Drag_and_drop_tool::Outcome::cancelled);
  EXPECT_TRUE(drag.steps.empty());
  EXPECT_EQ(pump.timer, 0u);
  EXPECT_EQ(pump.timers_set, 1);
}

}  // namespace
