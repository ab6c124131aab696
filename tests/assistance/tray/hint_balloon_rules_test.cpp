#include "assistance/tray/hint_balloon_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(HintBalloon, SizeAndTheTailsSide) {
  struct Case {
    Tray_point anchor;
    std::uint32_t want;
  } cases[] = {
      {{500, 500}, hint_flag::tail_bottom_right},  // room left and above: balloon above and to the left
      {{20, 500}, hint_flag::tail_bottom_left},    // near the left edge: tail on the left
      {{500, 20}, hint_flag::tail_top_right},      // near the top: hangs below
      {{20, 20}, hint_flag::tail_top_left},
  };
  for (const Case& c : cases) {
    const Hint_layout l = layout_hint_balloon(c.anchor, {100, 16}, {150, 30}, 0);
    EXPECT_EQ(l.width, 195);
    EXPECT_EQ(l.height, 68);
    EXPECT_EQ(l.flags & hint_flag::tails, c.want) << c.anchor.x << "," << c.anchor.y;
  }
}

TEST(HintBalloon, TheTipLiesOnTheAnchor) {
  for (std::uint32_t tail : {hint_flag::tail_bottom_right, hint_flag::tail_bottom_left, hint_flag::tail_top_left,
                             hint_flag::tail_top_right}) {
    const Tray_point anchor{400, 300};
    const Hint_layout l = layout_hint_balloon(anchor, {80, 16}, {0, 0}, tail);
    const std::vector<Tray_point> outline = hint_balloon_outline(l, 4);
    const bool tip = std::any_of(outline.begin(), outline.end(), [&](Tray_point p) {
      return p.x + l.screen_x == anchor.x && p.y + l.screen_y == anchor.y;
    });
    EXPECT_TRUE(tip) << std::hex << tail;
  }
}

TEST(HintBalloon, TextPlacesAndAnEmptyBody) {
  const Hint_layout below = layout_hint_balloon({10, 10}, {60, 16}, {0, 0}, hint_flag::close_button | hint_flag::icon);
  EXPECT_EQ(below.height, 38);  // title + 22
  EXPECT_EQ(below.title_rect, (Tray_rect{24, 40, below.width - 28, 58}));
  EXPECT_EQ(below.text_rect.top, 60);
  EXPECT_EQ(below.text_rect.bottom, below.height + 20);
  EXPECT_EQ(below.close_box.top, 33);
  const Hint_layout above = layout_hint_balloon({500, 500}, {0, 0}, {60, 30}, 0);
  EXPECT_EQ(above.title_rect.top, 10);  // an empty title keeps its band
  EXPECT_EQ(above.text_rect.top, 30);
  EXPECT_EQ(above.text_rect.bottom, above.height - 10);
}

TEST(HintBalloon, AClickInTheBodyOrOnCloseCloses) {
  const Hint_layout l = layout_hint_balloon({500, 500}, {60, 16}, {60, 16}, hint_flag::close_button);
  EXPECT_TRUE(hint_click_closes(l, {l.width / 2, l.height / 2}));
  EXPECT_TRUE(hint_click_closes(l, {l.close_box.left + 1, l.close_box.top + 1}));
  EXPECT_FALSE(hint_click_closes(l, {l.width - 5, l.height + 10}));  // in the tail's row, off the body
  const Hint_layout below = layout_hint_balloon({10, 10}, {60, 16}, {60, 16}, 0);
  EXPECT_FALSE(hint_click_closes(below, {5, 5}));  // the tail's band above the body
  EXPECT_TRUE(hint_click_closes(below, {5, 35}));
}

}  // namespace
