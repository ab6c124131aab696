/*
 * Draws a spreadsheet bar into a recording canvas and checks the calls it leaves: their order,
 * pixel rectangles, colours and font. The fixture joins area, shape manager and bar and fixes the
 * scale, so that logical units turn into whole pixels. A second test compares the bar's logical
 * rectangle with the larger pixel rectangle it asks to have redrawn.
 */
#include <gtest/gtest.h>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/xdraw.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "support/recording_canvas.h"

namespace {

using Kind = Recorded_draw::Kind;

// 254 pixels per inch over HIMETRIC: ten logical units a pixel.
struct Rect_object : ::testing::Test {
  Rect_object() {
    // HIMETRIC has 2540 units to the inch, and 2540 / 254 gives the ten units a pixel.
    area.SetDensity(254);
    area.SetPhysicalRect({0, 0, 400, 300});
    area.SetShapeManager(&manager);
    bar.SetRect({500, 100, 2500, 400});  // pixels 50,10 .. 250,40
    bar.color = 0xC8A064;
  }
  // Each call records on a new canvas, so the calls of one case never mix with those of the case
  // before.
  std::vector<Recorded_draw> draw() {
    Recording_canvas canvas;
    bar.Draw(canvas, area);
    return canvas.calls;
  }
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  CDrawArea area{&graphics};
  Spredsheet_rect_do bar{nullptr, &manager};
};

TEST_F(Rect_object, TheBarIsFilledCaptionedAndOutlinedInADarkerShadeOfItsColour) {
  const struct Case {
    const char* caption;
    bool text;
  } cases[] = {{"Excavation", true}, {"", false}};
  const Vu_rect pixels{50, 10, 250, 40};
  const std::uint32_t shade = xdraw::get_darker_color(0xC8A064, Spredsheet_rect_do::shade_percent);
  // Channel by channel: 200 becomes 40 (0x28), 160 becomes 32 (0x20) and 100 becomes 20 (0x14).
  EXPECT_EQ(shade, 0x282014u);  // a fifth of every channel
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    bar.caption = c.caption;
    const std::vector<Recorded_draw> calls = draw();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().kind, Kind::fill);
    EXPECT_EQ(calls.front().rect, pixels);
    EXPECT_EQ(calls.front().color, 0xC8A064u);
    // The frame comes last, so neither the fill nor the caption can paint over the outline.
    EXPECT_EQ(calls.back().kind, Kind::frame);
    EXPECT_EQ(calls.back().rect, pixels);
    EXPECT_EQ(calls.back().color, shade);
    int texts = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].kind != Kind::text) continue;
      ++texts;
      // five pixels in from the left, cut at the bar's edge, Arial 8 points
      EXPECT_EQ(calls[i].text, c.caption);
      EXPECT_EQ(calls[i].rect, (Vu_rect{55, 10, 250, 40}));
      EXPECT_EQ(calls[i].color, shade);
      // 8 * 254 / 72 is 28.2, rounded to 28; the negative sign asks for character height rather
      // than cell height.
      EXPECT_EQ(calls[i].font.height, -28);  // 8 points at 254 pixels per inch
      EXPECT_STREQ(calls[i].font.face_name.data(), "Arial");
      ASSERT_GT(i, 0u);
      EXPECT_EQ(calls[i - 1].kind, Kind::clip);
      EXPECT_EQ(calls[i - 1].rect, pixels);
      ASSERT_LT(i + 1, calls.size());
      // The clip has to be lifted right after the text, or it would still hold for the frame drawn
      // next.
      EXPECT_EQ(calls[i + 1].kind, Kind::unclip);
    }
    EXPECT_EQ(texts, c.text ? 1 : 0);
  }
}

TEST_F(Rect_object, ItsRedrawAreaReachesTwentyUnitsPastTheBarAndItLiesInFront) {
  EXPECT_EQ(bar.GetRect(&area, false), (Vu_rect{500, 100, 2500, 400}));
  // The margin is added before the conversion to pixels: 500 - 20 = 480 gives 48, and 2500 + 20 =
  // 2520 gives 252.
  EXPECT_EQ(bar.GetDrawRect(area), (Vu_rect{48, 8, 252, 42}));  // 20 logical units are 2 pixels
  EXPECT_EQ(bar.GetZOrder(), Spredsheet_rect_do::z_order);
}

}  // namespace
