// The text window's scroll bars without a window: the vertical bar over a
// percentage of the rows, the thumb and the wheel, the horizontal bar over
// the text's pixels and when it shows.
#include <gtest/gtest.h>

#include "editor/text/text_scroll_rules.h"

namespace {

TEST(TextScrollBars, TheVerticalBarIsAPercentageOfTheRows) {
  struct Case {
    int first, visible, rows;
    bool enabled;
    int position, page;  // page text_scroll::hidden_page: the bar hides
  } cases[] = {
      {0, 20, 100, true, 0, 16},    // 20 of 119
      {50, 20, 100, true, 50, 16},  // half way down
      {99, 20, 100, true, 99, 16},  // the last row first
      {0, 20, 20, true, 0, text_scroll::hidden_page},   // every row shows from the top
      {0, 30, 20, true, 0, text_scroll::hidden_page},   // and more room than rows
      {5, 30, 20, true, 25, 40},    // scrolled away from the top: the bar stays to come back
      {0, 20, 100, false, 0, text_scroll::hidden_page}, // vertical scrolling off
      {0, 20, 0, true, 0, text_scroll::hidden_page},    // no text
      {99999, 40, 100000, true, 99, 1},  // a long module: the page never drops below 1
      {500, 40, 100000, true, 0, 1},
      {250, 40, 100000, true, 0, 1},
      {2000, 40, 100000, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " of " << c.rows << ", " << c.visible << " visible");
    const text_scroll::Bar bar = text_scroll::vertical_bar(c.first, c.visible, c.rows, c.enabled);
    EXPECT_EQ(bar.page, c.page);
    EXPECT_EQ(bar.position, c.position);
    EXPECT_EQ(bar.hidden(), c.page == text_scroll::hidden_page);
  }
}

TEST(TextScrollBars, TheThumbAndTheWheelScrollByRows) {
  // the thumb dropped at a position: that share of rows plus the page, less the first row shown
  EXPECT_EQ(text_scroll::thumb_delta(50, 0, 20, 100), 59);
  EXPECT_EQ(text_scroll::thumb_delta(0, 59, 20, 100), -59);
  EXPECT_EQ(text_scroll::thumb_delta(100, 0, 20, 100), 119);
  EXPECT_EQ(text_scroll::thumb_delta(250, 0, 20, 100), 119);  // past the range: its end
  EXPECT_EQ(text_scroll::thumb_delta(-5, 10, 20, 100), -10);
  EXPECT_EQ(text_scroll::thumb_delta(50, 0, 40, 100000), 50019);
  // a notch (120) toward the user scrolls three rows down, away three up
  EXPECT_EQ(text_scroll::wheel_rows(-120), 3);
  EXPECT_EQ(text_scroll::wheel_rows(120), -3);
  EXPECT_EQ(text_scroll::wheel_rows(-240), 6);
  EXPECT_EQ(text_scroll::wheel_rows(30), 0);  // a fine wheel's part of a notch
}

TEST(TextScrollBars, TheHorizontalBarRunsOverTheTextsPixels) {
  text_scroll::Horizontal_bar bar = text_scroll::horizontal_bar(2000, 600, 300, true);
  EXPECT_FALSE(bar.hidden());
  EXPECT_EQ(bar.range, 2100);
  EXPECT_EQ(bar.page, 600);
  EXPECT_EQ(bar.position, 300);
  // the position stays where a page still fits
  EXPECT_EQ(text_scroll::horizontal_bar(2000, 600, 5000, true).position, 1500);
  EXPECT_EQ(text_scroll::horizontal_bar(2000, 600, -20, true).position, 0);
  EXPECT_TRUE(text_scroll::horizontal_bar(500, 600, 0, true).hidden());    // the text fits
  EXPECT_TRUE(text_scroll::horizontal_bar(2000, 600, 0, false).hidden());  // the bar is not shown
  EXPECT_TRUE(text_scroll::horizontal_bar(2000, 0, 0, true).hidden());     // no client area
  EXPECT_EQ(text_scroll::horizontal_line_step(120), 4);
  EXPECT_EQ(text_scroll::horizontal_line_step(600), 20);
  EXPECT_EQ(text_scroll::horizontal_line_step(10), 1);
  // shown while tracking or for 2000 lines, given room for a row
  EXPECT_TRUE(text_scroll::shows_horizontal_bar(true, 10, 100, 16));
  EXPECT_TRUE(text_scroll::shows_horizontal_bar(false, 2000, 100, 16));
  EXPECT_FALSE(text_scroll::shows_horizontal_bar(false, 1999, 100, 16));
  EXPECT_FALSE(text_scroll::shows_horizontal_bar(true, 5000, 17, 16));
  EXPECT_TRUE(text_scroll::shows_horizontal_bar(true, 5000, 18, 16));
}

}  // namespace
