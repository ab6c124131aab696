/*
 * Pins the arithmetic behind a colour field with tables of inputs and expected results. HVS2RGB
 * packs hue, value and saturation into one 32-bit colour and RGB2HVS takes the channels apart
 * again, on scales that end at 240. The bar tests tie that 240-step scale to pixels, thumbs and
 * keys, and the last test sets how far two colours may differ before the bars move.
 */
#include "controls/pickers/colour_field_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/controls/colour_palette.h"

namespace {

// Red is the lowest byte (shift 0), then green (8) and blue (16), so 0x00FF0000 is pure blue.
int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

TEST(Colour_conversion, PrimariesGreysAndMixesConvertBothWays) {
  const struct {
    const char* name;
    int r, g, b;
    // The fields run hue, value, saturation. For dark orange the largest channel gives value 128 *
    // 240 / 255 = 120, the spread (128 - 64) / 128 gives saturation 120, and green midway between
    // the other two gives hue 20, half the 40 steps from red to yellow.
    Hvs_colour hvs;
  } cases[] = {
      {"black", 0, 0, 0, {0, 0, 0}},
      {"white", 255, 255, 255, {0, 240, 0}},
      {"grey", 128, 128, 128, {0, 120, 0}},
      {"red", 255, 0, 0, {0, 240, 240}},
      {"yellow", 255, 255, 0, {40, 240, 240}},
      {"green", 0, 255, 0, {80, 240, 240}},
      {"cyan", 0, 255, 255, {120, 240, 240}},
      {"blue", 0, 0, 255, {160, 240, 240}},
      {"magenta", 255, 0, 255, {200, 240, 240}},
      {"dark orange, half saturated", 128, 96, 64, {20, 120, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RGB2HVS(c.r, c.g, c.b), c.hvs);
    const std::uint32_t back = HVS2RGB(c.hvs.hue, c.hvs.value, c.hvs.saturation);
    // One off is allowed because the 240-step scales are coarser than a byte: value 120 stands for
    // 127.5.
    EXPECT_LE(std::abs(channel(back, 0) - c.r), 1);
    EXPECT_LE(std::abs(channel(back, 8) - c.g), 1);
    EXPECT_LE(std::abs(channel(back, 16) - c.b), 1);
  }
}

TEST(Colour_conversion, ColoursMadeFromHueValueAndSaturationSurviveTheRoundTrip) {
  for (int h = 0; h < 240; h += 7)
    for (int v = 0; v <= 240; v += 24)
      for (int s = 0; s <= 240; s += 24) {
        const std::uint32_t made = HVS2RGB(h, v, s);
        const Hvs_colour hvs = RGB2HVS(channel(made, 0), channel(made, 8), channel(made, 16));
        const std::uint32_t back = HVS2RGB(hvs.hue, hvs.value, hvs.saturation);
        // Compares channels, not hue, value and saturation, because those aren't unique: at value
        // 0 any hue gives black.
        for (int shift : {0, 8, 16})
          ASSERT_LE(std::abs(channel(back, shift) - channel(made, shift)), 1) << h << " " << v << " " << s;
        ASSERT_FALSE(colour_far_from_last(made, made)) << h << " " << v << " " << s;
      }
}

TEST(Colour_field_rules, TrackPixelsAndValuesMapBothWays) {
  // a 248-pixel track: 240 values over 248 pixels after the 4-pixel inset
  const struct {
    // The value is (pixel - 4) * 240 / 248, cut toward zero, so pixel 3 gives 0. It isn't limited
    // to 0..240: pixel 0 gives -3 and pixel 260 gives 247.
    int pixel, value;
  } to_value[] = {{4, 0}, {5, 0}, {128, 120}, {252, 240}, {3, 0}, {0, -3}, {260, 247}};
  for (const auto& c : to_value) EXPECT_EQ(colour_bar_value_at(c.pixel, 248), c.value) << c.pixel;
  const struct {
    int value, pixel;
  } to_pixel[] = {{0, 4}, {120, 128}, {240, 252}, {1, 5}};
  for (const auto& c : to_pixel) EXPECT_EQ(colour_bar_pixel_of(c.value, 248), c.pixel) << c.value;
  EXPECT_EQ(colour_bar_value_at(10, 0), 0);  // a bar too small for a track
}

TEST(Colour_field_rules, ThumbsSitOnTheirSidesOfTheTrack) {
  // A thumb reaches from 5 pixels before its position to 6 after it and lies 4 in from its edge.
  // The second flag picks the top of a horizontal bar but the right side of a vertical one.
  EXPECT_EQ(colour_bar_thumb(true, true, 128, 256, 30), (Colour_rect{123, 4, 134, 10}));
  EXPECT_EQ(colour_bar_thumb(true, false, 128, 256, 30), (Colour_rect{123, 20, 134, 26}));
  EXPECT_EQ(colour_bar_thumb(false, true, 40, 30, 256), (Colour_rect{20, 35, 26, 46}));
  EXPECT_EQ(colour_bar_thumb(false, false, 40, 30, 256), (Colour_rect{4, 35, 10, 46}));
}

TEST(Colour_field_rules, KeysStepTheValueInsideTheRangeOnly) {
  const struct {
    const char* name;
    Colour_bar_key key;
    int value, repeat;
    bool horizontal;
    // Empty means the key changes nothing, for instance an arrow that runs across the bar. A page
    // is 15 steps: 125 drops to 110, while 235 stops at 240 because 250 is past the end.
    std::optional<int> after;
  } cases[] = {
      {"Page Down on 125", Colour_bar_key::page_down, 125, 1, true, 110},
      {"Page Down on 5", Colour_bar_key::page_down, 5, 1, true, std::nullopt},
      {"Page Up on 235", Colour_bar_key::page_up, 235, 1, true, 240},
      {"Page Up on 240", Colour_bar_key::page_up, 240, 1, true, std::nullopt},
      {"End", Colour_bar_key::end, 17, 1, true, 240},
      {"Home", Colour_bar_key::home, 17, 1, false, 0},
      {"Right, repeated 3", Colour_bar_key::right, 100, 3, true, 103},
      {"Left on 0", Colour_bar_key::left, 0, 1, true, std::nullopt},
      {"Up on a horizontal bar", Colour_bar_key::up, 100, 1, true, std::nullopt},
      {"Down on a vertical bar", Colour_bar_key::down, 100, 2, false, 102},
      {"Left on a vertical bar", Colour_bar_key::left, 100, 1, false, std::nullopt},
      {"another key", Colour_bar_key::other, 100, 1, true, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(colour_bar_key_value(c.key, c.value, c.repeat, c.horizontal), c.after) << c.name;
}

TEST(Colour_field_rules, TheFieldPutsItsSwatchBesideOrAboveItsBarsByShape) {
  {
    SCOPED_TRACE("wide: swatch on the left, bars stacked");
    const Colour_field_layout l = colour_field_layout(200, 60);
    EXPECT_TRUE(l.horizontal);
    EXPECT_FALSE(l.compact);
    EXPECT_EQ(l.bar_width, 200 - 31 - 4);
    EXPECT_EQ(l.bar_height, 18);
    EXPECT_EQ(l.bars[0].x, 33);
    EXPECT_EQ(l.bars[1].y, 21);
    EXPECT_EQ(l.bars[2].y, 40);
    EXPECT_EQ(l.swatch, (Colour_rect{5, 6, 32, 54}));
    EXPECT_LT(l.swatch.right, l.bars[0].x);
  }
  {
    SCOPED_TRACE("30 high, 200 wide: compact, bars side by side");
    const Colour_field_layout l = colour_field_layout(200, 30);
    EXPECT_TRUE(l.horizontal);
    EXPECT_TRUE(l.compact);
    EXPECT_EQ(l.bar_height, 26);
    EXPECT_EQ(l.bar_width, (200 - 27 - 6) / 3);  // the swatch (30 pixels) outgrows the height
    EXPECT_EQ(l.bars[0].y, l.bars[2].y);
    EXPECT_EQ(l.bars[1].x, l.bars[0].x + l.bar_width + 1);
  }
  {
    SCOPED_TRACE("tall: swatch on top, bars side by side");
    const Colour_field_layout l = colour_field_layout(60, 200);
    EXPECT_FALSE(l.horizontal);
    EXPECT_FALSE(l.compact);
    EXPECT_EQ(l.bar_width, 18);
    EXPECT_EQ(l.bars[0].y, 33);
    // The wide field's swatch with x and y exchanged.
    EXPECT_EQ(l.swatch, (Colour_rect{6, 5, 54, 32}));
    EXPECT_LT(l.swatch.bottom, l.bars[0].y);
  }
}

TEST(Colour_field_rules, OnlyAColourFartherThanTheToleranceMovesTheBars) {
  // Adding 1 or 2 changes red alone only while the low byte doesn't overflow into green. Here red
  // is the smallest channel, about 64, so there is room.
  const std::uint32_t last = HVS2RGB(100, 180, 160);
  const struct {
    const char* name;
    std::uint32_t value;
    bool far;
  } cases[] = {
      {"the same colour", last, false},
      {"one step in red", last + 1, false},
      {"two steps in red", last + 2, true},
      {"another colour", 0x00FF0000, true},
  };
  for (const auto& c : cases) EXPECT_EQ(colour_far_from_last(last, c.value), c.far) << c.name;
}
