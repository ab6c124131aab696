/*
 * Drives a scrollbar through a holder that records its requests, and super lines through a canvas
 * that records their drawing. The bar takes its rectangle, position and page from the holder, so a
 * test changes the holder's fields and asks the bar again. Presses, moves and releases come back
 * as the holder's scroll and end_scroll calls. For super lines, a manager holds the parts, a line
 * info picks them by id, and the recorded calls show what was drawn and where.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vudure/scrollbar.h"
#include "platform/vudure/super_lines.h"
#include "support/recording_canvas.h"

namespace {

// A holder whose bars may take 0,0-100,230: the vertical bar is the strip
// 86..100 wide and 0..216 high (the corner left out), with arrows of 14 and
// a track of 188.
struct Holder : IScrollbar_holder {
  std::int32_t get_scroll_position(std::int32_t) override { return pos; }
  std::int32_t get_scroll_page(std::int32_t) override { return page; }
  // Only a request for a position moves pos; line and page requests are just recorded. The thumb
  // therefore stays where it is while a test presses the other parts one after another.
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) override {
    calls.push_back({key, mode, value});
    if (mode == scroll_mode::to_position) pos = value;
    return 0;
  }
  void redraw_scrollbar(std::int32_t, bool) override { ++redraws; }
  void get_scrollbar_rect(Vu_rect& out, std::int32_t) override { out = area; }
  void scrollbar_changed(std::int32_t key) override { redraw_scrollbar(key, false); }
  void end_scroll(std::int32_t key) override { ended.push_back(key); }
  Scrollbar* scrollbar_at_screen_point(Vu_point) override { return nullptr; }
  void set_scrollbar_shade(std::uint8_t, bool) override {}
  void redraw_all_scrollbars() override {}
  struct Call {
    std::int32_t key;
    int mode;
    std::int32_t value;
    friend bool operator==(const Call&, const Call&) = default;
  };
  std::vector<Call> calls;
  std::vector<std::int32_t> ended;
  Vu_rect area{0, 0, 100, 230};
  std::int32_t pos = 0;
  // Position and page are in ten-thousandths of the whole. A page of 2500 is a quarter, so on the
  // track of 188 the thumb is 47 long and has 141 left to travel.
  std::int32_t page = 2500;
  int redraws = 0;
};

struct Bar : ::testing::Test {
  Holder holder;
  // Declared after the holder it points to, so it is destroyed first. The number is the key that
  // the bar hands back in its calls to the holder.
  Scrollbar bar{&holder, 101010, Scrollbar::vertical};
};

TEST_F(Bar, LiesAlongItsSideOfTheHoldersRectangleInsideItsMargins) {
  EXPECT_EQ(bar.get_rect(), (Vu_rect{86, 0, 100, 216}));
  Scrollbar across{&holder, 202020, Scrollbar::horizontal};
  EXPECT_EQ(across.get_rect(), (Vu_rect{0, 216, 86, 230}));
  // The right margin of 2 moves the bar from 86..100 to 84..98 and keeps its width of 14; the top
  // margin gives 20 and the bottom one 216 - 4 = 212.
  bar.set_slider_margins({0, 20, 2, 4});
  EXPECT_EQ(bar.get_rect(), (Vu_rect{84, 20, 98, 212}));
  holder.area = {0, 0, 10, 230};  // no room across
  EXPECT_TRUE(bar.get_rect().is_empty());
  EXPECT_FALSE(bar.is_shown());
}

TEST_F(Bar, IsShownWhileThePageIsLessThanTheWhole) {
  EXPECT_TRUE(bar.is_shown());
  holder.page = 10000;
  EXPECT_FALSE(bar.is_shown());
}

TEST_F(Bar, TheThumbShowsThePositionAndThePage) {
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{86, 14, 100, 14 + 47}));
  holder.pos = 10000;
  // The track ends at 216 - 14 = 202, so at the last position the thumb covers 155 to 202.
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{86, 202 - 47, 100, 202}));
  holder.page = 0;  // never thinner than the minimum
  EXPECT_EQ(bar.thumb_rect().height(), Scrollbar::minimum_thumb);
  // By proportion the thumb would be 376 long; it is held to the track's 188.
  holder.page = 20000;  // nor longer than the track
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{86, 14, 100, 202}));
}

TEST_F(Bar, PressesAskTheHostToScrollByTheirPart) {
  // Halfway along, the thumb covers about 84 to 131, which leaves track on both sides: y 30 lies
  // before it and y 190 after it.
  holder.pos = 5000;
  struct Case {
    Vu_point at;
    int part;
    int mode;
    std::int32_t value;
  } cases[] = {
      {{90, 5}, scrollbar_part::arrow_back, scroll_mode::by_lines, -1},
      {{90, 210}, scrollbar_part::arrow_forward, scroll_mode::by_lines, 1},
      {{90, 30}, scrollbar_part::page_back, scroll_mode::by_pages, -1},
      {{90, 190}, scrollbar_part::page_forward, scroll_mode::by_pages, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar.HitTest(c.at), c.part);
    ASSERT_TRUE(bar.OnLButtonDown(0, c.at));
    EXPECT_TRUE(bar.is_pressed());
    EXPECT_EQ(holder.calls.back(), (Holder::Call{101010, c.mode, c.value}));
    bar.OnLButtonUp(0, c.at);
    EXPECT_FALSE(bar.is_pressed());
  }
  EXPECT_EQ(holder.ended.size(), std::size(cases));  // each release ends its scroll
  EXPECT_EQ(bar.HitTest({50, 50}), scrollbar_part::none);
  EXPECT_FALSE(bar.OnLButtonDown(0, {50, 50}));
  EXPECT_FALSE(bar.is_pressed());
  bar.Enable(false);
  EXPECT_EQ(bar.HitTest({90, 5}), scrollbar_part::none);
}

TEST_F(Bar, DraggingTheThumbScrollsToItsPlaceOnTheTrack) {
  // Taken at position 0, before any move. The press lands 10 pixels below the thumb's top, and the
  // moves are measured from that grip, so the thumb does not jump to the pointer.
  const Vu_rect t = bar.thumb_rect();
  ASSERT_TRUE(bar.OnLButtonDown(0, {90, t.top + 10}));
  EXPECT_TRUE(bar.dragging());
  EXPECT_TRUE(holder.calls.empty());                            // a press on the thumb scrolls nothing
  EXPECT_TRUE(bar.OnMouseMove(0, {90, t.top + 10 + 141 / 2}));  // half of the free 141 pixels
  // 141 / 2 is 70 whole pixels, and 70 * 10000 / 141 gives position 4964.
  EXPECT_EQ(holder.calls.back(), (Holder::Call{101010, scroll_mode::to_position, 70 * 10000 / 141}));
  EXPECT_TRUE(bar.OnMouseMove(0, {300, 5000}));  // past the end, off the bar: the end
  EXPECT_EQ(holder.pos, 10000);
  // The position is already at its end, so the move changes nothing and reports false.
  EXPECT_FALSE(bar.OnMouseMove(0, {300, 6000}));  // no further
  bar.OnLButtonUp(0, {90, 0});
  EXPECT_FALSE(bar.dragging());
  const std::size_t n = holder.calls.size();
  EXPECT_FALSE(bar.OnMouseMove(0, {90, 40}));
  EXPECT_EQ(holder.calls.size(), n);
}

TEST_F(Bar, TheShadeFadesTheThumbAndTheHotBarHasAnOutline) {
  const Vu_rect t = bar.thumb_rect();
  // The thumb is painted 3 pixels in from each side of the rectangle that thumb_rect gives.
  const Vu_rect thumb{t.left + 3, t.top, t.right - 3, t.bottom};
  // The shade has its full effect at 127; a larger one such as 200 gives the same colour.
  struct Case {
    std::uint8_t shade;
    std::uint32_t colour;
  } cases[] = {{0, 0x707070}, {127, 0xC8C8C8}, {200, 0xC8C8C8}};
  for (const Case& c : cases) {
    bar.set_shade(c.shade);
    Recording_canvas canvas;
    bar.Draw(canvas);
    EXPECT_EQ(canvas.fills_of(c.colour), (std::vector<Vu_rect>{thumb})) << int(c.shade);
  }
  Recording_canvas plain;
  bar.Draw(plain);
  EXPECT_TRUE(std::none_of(plain.calls.begin(), plain.calls.end(),
                           [](const Recorded_draw& d) { return d.kind == Recorded_draw::Kind::frame; }));
  bar.set_drawing_with_outline(true);
  Recording_canvas hot;
  bar.Draw(hot);
  ASSERT_FALSE(hot.calls.empty());
  // The frame comes last, so it is drawn over the track and the thumb.
  EXPECT_EQ(hot.calls.back().kind, Recorded_draw::Kind::frame);
  EXPECT_EQ(hot.calls.back().rect, bar.get_rect());
}

TEST(SuperLines, APartsFiguresAreDrawnAlongItsLineAndAtTheEnds) {
  CFigDef disc;
  disc.set_word(fig_data::kind, fig_kind::disc);
  disc.set_word(fig_data::color, 0x0000FF);
  disc.set_word(fig_data::size, 6);
  disc.set_word(fig_data::position, 5000);
  EXPECT_EQ(disc.word(fig_data::position), 5000u);
  EXPECT_EQ(disc.word(30), 0u);
  CFigDef arrow;
  arrow.set_word(fig_data::kind, fig_kind::arrow);
  arrow.set_word(fig_data::size, 4);
  CSuperLineManager m;
  FigPartDef line;
  line.figures = {disc};
  line.pattern_a = 0x00FF00;
  // The high 16 bits are the pen's style and the low 16 its width, so this reads back as style 1
  // and width 2 in line_pen.
  line.pattern_b = (1u << 16) | 2;  // dashed, two wide
  const std::int32_t line_part = m.add_part(line);
  FigPartDef end;
  end.figures = {arrow};
  end.text = "end";
  const std::int32_t end_part = m.add_part(end);
  EXPECT_EQ(m.GetSuperLinePartById(end_part)->text, "end");
  EXPECT_EQ(m.GetSuperLinePartById(9), nullptr);
  CSuperLineInfo info;
  // No part has the id 99, so nothing is drawn for it and three calls remain: the line, its disc
  // and the end's arrow.
  info.SetParts(m, 99, line_part, end_part);
  EXPECT_EQ(info.line_pen(), (Vu_pen{1, 2, 0x00FF00}));
  Recording_canvas canvas;
  info.DrawSuperLine(canvas, {0, 10}, {100, 10});
  ASSERT_EQ(canvas.calls.size(), 3u);
  EXPECT_EQ(canvas.calls[0].kind, Recorded_draw::Kind::line);
  EXPECT_EQ(canvas.calls[1].kind, Recorded_draw::Kind::ellipse);
  // Position 5000 is halfway, at x 50. Size 6 reaches 3 to each side, 47 to 53, and the right and
  // bottom edges lie one further, at 54 and 14.
  EXPECT_EQ(canvas.calls[1].rect, (Vu_rect{47, 7, 54, 14}));
  EXPECT_EQ(canvas.calls[2].kind, Recorded_draw::Kind::polyline);
  // The tip is the line's end point; the two other points lie 4 back, the arrow's size, and 2 to
  // either side.
  EXPECT_EQ(canvas.calls[2].points, (std::vector<Vu_point>{{96, 12}, {100, 10}, {96, 8}}));
  // This object is shared beyond the test, so it is cleared again below.
  superlines.set_parts(m.parts());
  EXPECT_EQ(superlines.part_count(), 2u);
  superlines.clear();
  EXPECT_EQ(superlines.part_count(), 0u);
}

// Parts are found by their ids. Parts without one (an older document's)
// are numbered in their order after the largest id held, new parts get the
// next free id, and an id no part has (or 0) finds nothing.
TEST(SuperLines, PartsAreNamedByIdsThatOlderPartsAreGivenInOrder) {
  // Each part's text is its index in the given list, so a part found by id can be traced to its
  // place even when the id was assigned later.
  const auto with_ids = [](std::vector<std::int32_t> ids) {
    std::vector<FigPartDef> parts(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      parts[i].id = ids[i];
      parts[i].text = std::to_string(i);
    }
    return parts;
  };
  // In {0, 5, 0, 2} the largest id is 5, so the two zeros become 6 and 7 in order. After INT32_MAX
  // there is no next id, so that part keeps 0.
  struct Case {
    const char* what;
    std::vector<std::int32_t> given, want;
  } const cases[] = {
      {"none", {}, {}},
      {"an older document's: every part 0", {0, 0, 0}, {1, 2, 3}},
      {"ids kept as they are", {7, -2, 3}, {7, -2, 3}},
      {"the missing after the largest, in order", {0, 5, 0, 2}, {6, 5, 7, 2}},
      {"only negative ids: from 1", {-3, 0}, {-3, 1}},
      {"nothing past the largest id", {INT32_MAX, 0}, {INT32_MAX, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSuperLineManager m;
    m.set_parts(with_ids(c.given));
    ASSERT_EQ(m.part_count(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(m.parts()[i].id, c.want[i]) << i;
      // A part left at 0 cannot be looked up, as 0 finds nothing.
      if (c.want[i] == 0) continue;
      const FigPartDef* found = m.GetSuperLinePartById(c.want[i]);
      ASSERT_NE(found, nullptr) << c.want[i];
      EXPECT_EQ(found->text, std::to_string(i));
    }
    EXPECT_EQ(m.GetSuperLinePartById(0), nullptr) << "0 is no id";
    EXPECT_EQ(m.GetSuperLinePartById(1000), nullptr) << "an unknown id";
  }

  CSuperLineManager m;
  m.set_parts(with_ids({4, 0}));
  FigPartDef added;
  // Loading {4, 0} numbered the second part 5, so the next free id is 6.
  EXPECT_EQ(m.add_part(added), 6) << "after the largest";
  added.id = 4;
  EXPECT_EQ(m.add_part(added), 4) << "an id given is kept";
  EXPECT_EQ(m.GetSuperLinePartById(4), &m.parts()[0]) << "the first part of a doubled id";

  // a line of unknown ids draws as a plain line: no figures, the default pen
  CSuperLineInfo info;
  info.SetParts(m, 100, -100, 0);
  EXPECT_EQ(info.line_pen(), (Vu_pen{0, 1, 0}));
  Recording_canvas canvas;
  info.DrawSuperLine(canvas, {0, 0}, {50, 0});
  EXPECT_EQ(canvas.calls.size(), 1u);
}

}  // namespace
