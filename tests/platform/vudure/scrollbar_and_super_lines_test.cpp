#include <gtest/gtest.h>

#include "platform/vudure/scrollbar.h"
#include "platform/vudure/super_lines.h"
#include "support/recording_canvas.h"

namespace {

struct Holder : IScrollbar_holder {
  std::int32_t get_scroll_pos(std::int32_t) override { return pos; }
  std::int32_t get_scroll_page(std::int32_t) override { return page; }
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) override {
    calls.push_back({key, mode, value});
    if (mode == scroll_mode::thumb) pos = value;
    return 0;
  }
  void invalidate_scrollbar(std::int32_t, bool) override { ++invalidations; }
  void get_client_rect(Vu_rect& out) override { out = {0, 0, 100, 200}; }
  void refresh_scrollbar(std::int32_t key) override { invalidate_scrollbar(key, false); }
  struct Call {
    std::int32_t key;
    int mode;
    std::int32_t value;
    friend bool operator==(const Call&, const Call&) = default;
  };
  std::vector<Call> calls;
  std::int32_t pos = 0;
  std::int32_t page = 2500;
  int invalidations = 0;
};

// A vertical bar 16 wide and 216 high: arrows of 16, a track of 184.
struct Bar : ::testing::Test {
  Bar() { bar.SetRect({84, 0, 100, 216}); }
  Holder holder;
  Scrollbar bar{&holder, 101010, Scrollbar::vertical};
};

TEST_F(Bar, TheThumbShowsThePositionAndThePage) {
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{84, 16, 100, 16 + 46}));
  holder.pos = 10000;
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{84, 200 - 46, 100, 200}));
  holder.page = 0;  // never thinner than the minimum
  EXPECT_EQ(bar.thumb_rect().height(), Scrollbar::minimum_thumb);
  holder.page = 20000;  // nor longer than the track
  EXPECT_EQ(bar.thumb_rect(), (Vu_rect{84, 16, 100, 200}));
}

TEST_F(Bar, PressesAskTheHostToScrollByTheirPart) {
  holder.pos = 5000;
  struct Case {
    Vu_point at;
    int part;
    int mode;
  } cases[] = {
      {{90, 5}, scrollbar_part::arrow_back, scroll_mode::line_back},
      {{90, 210}, scrollbar_part::arrow_forward, scroll_mode::line_forward},
      {{90, 30}, scrollbar_part::page_back, scroll_mode::page_back},
      {{90, 190}, scrollbar_part::page_forward, scroll_mode::page_forward},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar.HitTest(c.at), c.part);
    ASSERT_TRUE(bar.OnLButtonDown(c.at));
    EXPECT_EQ(holder.calls.back(), (Holder::Call{101010, c.mode, 0}));
  }
  EXPECT_EQ(bar.HitTest({50, 50}), scrollbar_part::none);
  EXPECT_FALSE(bar.OnLButtonDown({50, 50}));
  bar.Enable(false);
  EXPECT_EQ(bar.HitTest({90, 5}), scrollbar_part::none);
}

TEST_F(Bar, DraggingTheThumbScrollsToItsPlaceOnTheTrack) {
  const Vu_rect t = bar.thumb_rect();
  ASSERT_TRUE(bar.OnLButtonDown({90, t.top + 10}));
  EXPECT_TRUE(bar.dragging());
  bar.OnMouseMove({90, t.top + 10 + 69});  // half of the free 138 pixels
  EXPECT_EQ(holder.calls.back(), (Holder::Call{101010, scroll_mode::thumb, 5000}));
  bar.OnMouseMove({90, 5000});  // past the end: the end
  EXPECT_EQ(holder.pos, 10000);
  bar.OnLButtonUp({90, 0});
  EXPECT_FALSE(bar.dragging());
  const std::size_t n = holder.calls.size();
  bar.OnMouseMove({90, 40});
  EXPECT_EQ(holder.calls.size(), n);
  Recording_canvas canvas;
  bar.Draw(canvas);
  EXPECT_EQ(canvas.fills_of(0xA0A0A0), (std::vector<Vu_rect>{bar.thumb_rect()}));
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
  line.pattern_b = (1u << 16) | 2;  // dashed, two wide
  const std::size_t line_part = m.add_part(line);
  FigPartDef end;
  end.figures = {arrow};
  end.text = "end";
  const std::size_t end_part = m.add_part(end);
  EXPECT_EQ(m.part(end_part)->text, "end");
  EXPECT_EQ(m.part(9), nullptr);
  CSuperLineInfo info;
  info.SetParts(m, 99, line_part, end_part);
  EXPECT_EQ(info.line_pen(), (Vu_pen{1, 2, 0x00FF00}));
  Recording_canvas canvas;
  info.DrawSuperLine(canvas, {0, 10}, {100, 10});
  ASSERT_EQ(canvas.calls.size(), 3u);
  EXPECT_EQ(canvas.calls[0].kind, Recorded_draw::Kind::line);
  EXPECT_EQ(canvas.calls[1].kind, Recorded_draw::Kind::ellipse);
  EXPECT_EQ(canvas.calls[1].rect, (Vu_rect{47, 7, 54, 14}));
  EXPECT_EQ(canvas.calls[2].kind, Recorded_draw::Kind::polyline);
  EXPECT_EQ(canvas.calls[2].points, (std::vector<Vu_point>{{96, 12}, {100, 10}, {96, 8}}));
  superlines.set_parts(m.parts());
  EXPECT_EQ(superlines.part_count(), 2u);
  superlines.clear();
  EXPECT_EQ(superlines.part_count(), 0u);
}

}  // namespace
