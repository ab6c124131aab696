// Ribbon group geometry: covered rows, neighbours, label and picture layout.
#include "spreadsheet/paint/ribbon_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Ribbon_group group(std::int32_t first, std::int32_t last, std::int32_t label_count) {
  Ribbon_group g;
  g.first_row = first;
  g.last_row = last;
  g.label_count = label_count;
  return g;
}

constexpr Ribbon_row data{false, 0};
Ribbon_row head(std::int32_t level) { return {true, level}; }

TEST(Ribbon_row_range, StartAndEndInView) {
  // rows: headline A, two rows, headline B, a row
  const std::vector<Ribbon_row> rows = {head(1), data, data, head(1), data};
  struct Case {
    Ribbon_group g;
    std::int32_t position;
    std::uint32_t bits;
    std::int32_t first, last;
  } cases[] = {
      {group(0, 2, 1), 0, 3, 0, 2},
      // the next headline ends the group one row before it
      {group(0, 3, 1), 0, 3, 0, 2},
      // row 0 partly scrolled away: the start is not in view
      {group(0, 2, 1), 5, 2, 0, 2},
      // the last group: its end is not in view
      {group(3, 4, 1), 0, 1, 3, 4},
      // rows without their headline in view
      {group(1, 2, 2), 0, 2, 1, 2},
  };
  for (const auto& c : cases) {
    std::int32_t first = -1, last = -1;
    EXPECT_EQ(ribbon_row_range(c.g, rows, c.position, first, last), c.bits);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST(Ribbon_row_range, DeeperHeadlinesDoNotEndTheGroup) {
  const std::vector<Ribbon_row> rows = {head(1), head(2), data, head(2), data, head(1)};
  std::int32_t first = 0, last = 0;
  EXPECT_EQ(ribbon_row_range(group(0, 4, 1), rows, 0, first, last), 3u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 4);
}

TEST(Ribbon_row_range, EmptyViewStaysInBounds) {
  std::int32_t first = 9, last = 9;
  EXPECT_EQ(ribbon_row_range(group(0, 0, 1), {}, 0, first, last), 0u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, -1);
}

TEST(Ribbon_neighbours, ColumnsToTheLeftAndNotBelowZero) {
  // headlines of level 1 and 2 above a level-3 group; a level-1 headline after it
  const std::vector<Ribbon_row> rows = {head(1), head(2), head(3), data, head(1)};
  const Ribbon_group g = group(2, 3, 3);
  Ribbon_neighbours n = ribbon_neighbours(5, g, rows, 2, 3);
  EXPECT_EQ(n.previous, 3);  // two headline rows above: 2 columns to the left
  EXPECT_EQ(n.next, 3);      // 3 - 1 = 2 columns to the left
  // the same group in column 1: both would lie left of column 0
  n = ribbon_neighbours(1, g, rows, 2, 3);
  EXPECT_FALSE(n.previous);
  EXPECT_FALSE(n.next);
  // label count 1 has no neighbours
  n = ribbon_neighbours(5, group(2, 3, 1), rows, 2, 3);
  EXPECT_FALSE(n.previous);
  EXPECT_FALSE(n.next);
}

TEST(Ribbon_label_format, FormatAndAngle) {
  struct Case {
    std::uint32_t options, flags;
    bool transposed;
    Ribbon_label_format expect;
  } cases[] = {
      {0x100000, 2, false, {true, false, 2, -90}},
      {0x100000 | 0x200, 2, false, {true, true, 0, 0}},
      {0x100000, 2, true, {true, true, 0, 0}},  // transposed: horizontal without 0x200
      {0x100000 | 0x1000 | 0x4000, 2, false, {true, false, 5, -90}},
      {0x100000 | 0x1000 | 0x4000, 2, true, {true, true, 5, 0}},
      {0x100000 | 0x2000 | 0x8000, 2, true, {true, true, 10, 0}},
      {0x100000 | 0x2000 | 0x8000, 2, false, {true, false, 8, -90}},
      {0x100000 | 0xC000, 2, false, {true, false, 0, -90}},
      {0x100000, 0, false, {false, false, 2, -90}},  // "Show headlines" on: no label
      {0, 2, false, {false, false, 2, -90}},
  };
  for (const auto& c : cases) {
    const Ribbon_label_format f = ribbon_label_format(c.options, c.flags, c.transposed);
    EXPECT_EQ(f.shown, c.expect.shown) << std::hex << c.options;
    EXPECT_EQ(f.horizontal, c.expect.horizontal) << std::hex << c.options;
    EXPECT_EQ(f.format, c.expect.format) << std::hex << c.options;
    EXPECT_EQ(f.angle, c.expect.angle) << std::hex << c.options;
  }
}

TEST(Ribbon_picture_position, TurnedWhenTransposed) {
  const std::uint32_t in[] = {0, 0x10000, 0x20000, 0x30000};
  const std::uint32_t turned[] = {0x30000, 0x20000, 0, 0x10000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ribbon_picture_position(in[i] | 0x100000, false), in[i]);
    EXPECT_EQ(ribbon_picture_position(in[i] | 0x100000, true), turned[i]);
  }
}

TEST(Ribbon_label_layout, CentredOverTheWholeGroup) {
  // the band shows rows 100..200 of a group extending from 0 to 400
  const Vu_rect band{10, 100, 40, 200}, extent{10, 0, 40, 400};
  // label area = the group extent: the label spans the whole group
  Ribbon_label_rects r = ribbon_label_layout(0x4000, 0, extent, extent, {0, 0}, false);
  EXPECT_EQ(r.rect, extent);
  // label area = the band (0x400): stretched by the difference of heights
  r = ribbon_label_layout(0x400 | 0x4000, 0, band, extent, {0, 0}, false);
  EXPECT_EQ(r.rect, (Vu_rect{10, -50, 40, 350}));
  EXPECT_EQ(r.clip, band);
  // far end: the difference goes above; no bit: below; both: nowhere
  EXPECT_EQ(ribbon_label_layout(0x400 | 0x8000, 0, band, extent, {0, 0}, false).rect, (Vu_rect{10, -200, 40, 200}));
  EXPECT_EQ(ribbon_label_layout(0x400, 0, band, extent, {0, 0}, false).rect, (Vu_rect{10, 100, 40, 500}));
  EXPECT_EQ(ribbon_label_layout(0x400 | 0xC000, 0, band, extent, {0, 0}, false).rect, band);
  // horizontal labels are not stretched
  EXPECT_EQ(ribbon_label_layout(0x400 | 0x200 | 0x4000, 0, band, extent, {0, 0}, false).rect, band);
}

TEST(Ribbon_label_layout, PictureTakesTheRestOfTheExtent) {
  const Vu_rect e{0, 0, 100, 200};
  struct Case {
    std::uint32_t position;
    Vu_rect rect;
  } cases[] = {
      {0, {0, 0, 30, 200}},
      {0x10000, {70, 0, 100, 200}},
      {0x20000, {0, 0, 100, 40}},
      {0x30000, {0, 160, 100, 200}},
  };
  for (const auto& c : cases) {
    const Ribbon_label_rects r = ribbon_label_layout(0xC000, c.position, e, e, {30, 40}, true);
    EXPECT_EQ(r.rect, c.rect) << std::hex << c.position;
    EXPECT_EQ(r.clip, c.rect);
  }
}

TEST(Ribbon_picture_layout, FillOrFixedHeight) {
  const Vu_rect e{0, 0, 100, 200};
  const Vu_rect label{0, 0, 30, 200};
  const Vu_rect no_margins{};
  auto fill = ribbon_picture_layout(0, e, e, label, 0, 0, 0, no_margins);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->frame, (Vu_rect{30, 0, 100, 200}));
  // fixed height 20 of a 3:2 picture: 30 wide
  auto fixed = ribbon_picture_layout(0, e, e, label, 20, 300, 200, Vu_rect{2, 3, 4, 5});
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->frame, (Vu_rect{30, 0, 60, 20}));
  EXPECT_EQ(fixed->rect, (Vu_rect{32, 3, 56, 15}));
  EXPECT_EQ(fixed->clip, fixed->rect);
  // a picture the tool cannot size is not laid out
  EXPECT_FALSE(ribbon_picture_layout(0, e, e, label, 20, 0, 200, no_margins));
  // at the top without a label clip: the whole area
  auto top = ribbon_picture_layout(0x30000, e, e, Vu_rect{}, 0, 0, 0, no_margins);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->frame, e);
  auto below = ribbon_picture_layout(0x20000, e, e, Vu_rect{0, 0, 100, 50}, 0, 0, 0, no_margins);
  EXPECT_EQ(below->frame, (Vu_rect{0, 50, 100, 200}));
}

TEST(Ribbon_separator, WhereLabelAndPictureTouch) {
  const Vu_rect e{0, 0, 100, 200};
  auto v = ribbon_separator({0, 0, 30, 200}, {30, 0, 100, 200}, e);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->from, (Vu_point{30, 0}));
  EXPECT_EQ(v->to, (Vu_point{30, 200}));
  auto h = ribbon_separator({0, 160, 100, 200}, {0, 0, 100, 160}, e);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->from, (Vu_point{0, 160}));
  // on the extent's edge, or not touching: none
  EXPECT_FALSE(ribbon_separator({0, 0, 100, 200}, {100, 0, 120, 200}, e));
  EXPECT_FALSE(ribbon_separator({0, 0, 30, 200}, {40, 0, 100, 200}, e));
  EXPECT_FALSE(ribbon_separator({}, {30, 0, 100, 200}, e));
}

TEST(Ribbon_row_height, Fallbacks) {
  EXPECT_EQ(ribbon_row_height(true, 600, 50, 0, 0), 0);
  EXPECT_EQ(ribbon_row_height(false, 600, 50, 0, 0), 600);
  EXPECT_EQ(ribbon_row_height(false, 0, 50, 0, 0), 500);
  EXPECT_EQ(ribbon_row_height(false, 0, 0, 1000, 4), 250);
  EXPECT_EQ(ribbon_row_height(false, 0, 0, 0, 0), 450);
}

}  // namespace

namespace {

TEST(Wrap_label, BreaksAtSpacesWithinTheWidth) {
  const auto len = [](const std::string& s) { return static_cast<std::int32_t>(s.size()); };
  struct Case {
    const char* text;
    std::int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"North region", 20, {"North region"}},
      {"North region", 8, {"North", "region"}},
      {"a bb ccc dddd", 6, {"a bb", "ccc", "dddd"}},
      {"Unbreakable", 4, {"Unbreakable"}},  // a long word keeps its own line
      {"", 10, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_label(c.text, c.width, len), c.lines) << c.text;
}

}  // namespace
