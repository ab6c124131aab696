#include <gtest/gtest.h>

#include "reports/preview_rules.h"

namespace {

using namespace preview_rules;

TEST(PreviewRules, ZoomStepsStopAtTheirEnds) {
  int zoom = 100;
  for (int i = 0; i < 9; ++i) zoom = zoom_in(zoom);
  EXPECT_EQ(zoom, 190);
  for (int i = 0; i < 30; ++i) zoom = zoom_in(zoom);
  EXPECT_EQ(zoom, 300);
  for (int i = 0; i < 40; ++i) zoom = zoom_out(zoom);
  EXPECT_EQ(zoom, 10);
}

TEST(PreviewRules, ScrollCodesAndClamping) {
  struct Case {
    int code, offset, client, thumb, page, after;
  } cases[] = {
      {line_up, 50, 300, 0, 1000, 40},      {line_down, 50, 300, 0, 1000, 60},
      {page_up, 500, 300, 0, 1000, 200},    {page_down, 500, 300, 0, 1000, 700},
      {page_down, 600, 300, 0, 1000, 700},  {thumb_track, 0, 300, 420, 1000, 420},
      {thumb_position, 0, 300, 9999, 1000, 700}, {top, 650, 300, 0, 1000, 0},
      {bottom, 50, 300, 0, 1000, 60},       {line_up, 0, 300, 0, 1000, 0},
      // a page smaller than the window: always 0
      {line_down, 0, 300, 0, 200, 0},       {top, 0, 300, 0, 200, 0},
      {99, 70, 300, 0, 1000, 70},
  };
  for (const Case& c : cases)
    EXPECT_EQ(clamp_scroll(scroll_offset(c.code, c.offset, c.client, c.thumb), c.page, c.client), c.after)
        << "code " << c.code << " from " << c.offset;
}

TEST(PreviewRules, APageThatFitsIsCentred) {
  EXPECT_EQ(page_origin(500, 300, 40), 100);
  EXPECT_EQ(page_origin(500, 800, 40), -40);
  EXPECT_EQ(page_origin(500, 500, 40), -40);
}

TEST(PreviewRules, PrintSpans) {
  struct Case {
    int from, to, count, first, last;
  } cases[] = {{0, 0, 12, 0, 11}, {3, 5, 12, 2, 4}, {3, 99, 12, 2, 11}, {0, 4, 12, 0, 3}, {13, 20, 12, 12, 11},
               {1, 1, 0, 0, -1}};
  for (const Case& c : cases) {
    const Page_span s = print_span(c.from, c.to, c.count);
    EXPECT_EQ(s.first, c.first) << c.from << "-" << c.to;
    EXPECT_EQ(s.last, c.last) << c.from << "-" << c.to;
  }
}

TEST(PreviewRules, CharacterCodes) {
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {{"10,10", "1010"}, {"10", "10"}, {"13 10", "1310"}, {"", ""}, {"x", ""},
               {"007", "7"},      {"1234567", "1234567"}, {"12345678", nullptr}, {"1,12345678", nullptr}};
  for (const Case& c : cases) {
    const auto got = char_codes_to_text(c.in);
    if (!c.out) {
      EXPECT_FALSE(got) << c.in;
    } else {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    }
  }
}

}  // namespace
