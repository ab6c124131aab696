#include "assistance/progress_popup_rules.h"

#include <gtest/gtest.h>

namespace {

using Action = Progress_popup_state::Action;

TEST(ProgressFraction, RangesAndEdges) {
  struct Case {
    std::int32_t min, max, pos, want;
  } cases[] = {
      {0, 100, 0, 0},     {0, 100, 50, 5000},  {0, 100, 100, 10000}, {0, 100, 250, 10000},  // past the end: full
      {5, 5, 0, 10000},   {10, 20, 15, 5000},  {0, 3, 1, 3333},      {0, 2000000000, 1000000000, 5000},
      {0, 100, -10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_fraction(c.min, c.max, c.pos), c.want) << c.min << " " << c.max << " " << c.pos;
}

TEST(ProgressPopup, StartShowsAtOnceOrAfterTheDelayAndIsNotReplacedWhileVisible) {
  Progress_popup_state s;
  s.place_on_desktop({0, 0, 1000, 800});
  EXPECT_EQ(s.x(), 300);
  EXPECT_EQ(s.y(), 583);
  EXPECT_EQ(s.start("Opening", "sample.vsp", 0, 10, 0, 0xFF, progress_popup::keep_coordinate, 40), Action::show_now);
  EXPECT_EQ(s.x(), 300);  // kept
  EXPECT_EQ(s.y(), 40);
  s.shown();
  EXPECT_EQ(s.height(), 52);
  EXPECT_EQ(s.start("Other", "x", 0, 5, 0, 0, 0, 0), Action::nothing);
  EXPECT_EQ(s.title(), "Opening");
  s.finish();
  EXPECT_FALSE(s.visible());
  EXPECT_EQ(s.start("", "later", 0, 5, 300, 0, 0, 0), Action::arm_delayed_show);
  EXPECT_TRUE(s.show_pending());
  EXPECT_EQ(s.height(), 35);
  // a step before the delayed show repaints nothing; a finish keeps it hidden
  EXPECT_EQ(s.advance(1, "step"), Action::nothing);
  s.finish();
  EXPECT_FALSE(s.show_pending());
  EXPECT_FALSE(s.visible());
}

TEST(ProgressPopup, AdvanceAndMarquee) {
  Progress_popup_state s;
  s.start("", "", 0, 10, 0, 0, 0, 0);
  s.shown();
  EXPECT_EQ(s.advance(0, "one"), Action::redraw);  // 0 moves by 1
  EXPECT_EQ(s.position(), 1);
  EXPECT_EQ(s.advance(4, "five"), Action::redraw);
  EXPECT_EQ(s.position(), 5);
  EXPECT_EQ(s.text(), "five");
  s.finish();
  s.start("", "runs", -1, -1, 0, 0, 0, 0);
  s.shown();
  EXPECT_TRUE(s.marquee());
  EXPECT_EQ(s.advance(3, "ignored"), Action::nothing);
  EXPECT_EQ(s.text(), "runs");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s.marquee_tick(), Action::redraw);
  EXPECT_EQ(s.position(), 100);
  EXPECT_EQ(s.fraction(), 10000);
  s.marquee_tick();
  EXPECT_EQ(s.position(), 0);  // starts again from empty
}

TEST(ProgressPopup, BarGeometry) {
  Progress_popup_state s;
  s.start("", "", 0, 0, 0, 0, 0, 0);  // an empty range draws a full bar
  const Progress_rect client{0, 0, 400, 35};
  EXPECT_EQ(s.bar(client), (Progress_rect{25, 7, 375, 27}));
  EXPECT_EQ(s.filled(client).right, 375);
  s.finish();
  s.start("Title", "", 0, 4, 0, 0, 0, 0);
  s.advance(1, "");
  const Progress_rect with_title{0, 0, 400, 52};
  EXPECT_EQ(s.bar(with_title).top, 24);
  EXPECT_EQ(s.filled(with_title).right, 25 + 87);
}

}  // namespace
