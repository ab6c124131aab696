// The colour picker's rules: its swatch grid and hit test, the component
// boxes' texts and the 0-240 hue, saturation and luminance it picks with.
#include "common/controls/colour_picker_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace colour_picker;

namespace {

// The largest difference over the three colour bytes, used as the tolerance measure for round
// trips. For 0x102030 and 0x112233 the gaps are 3, 2 and 1, so the result is 3.
int channel_gap(std::uint32_t a, std::uint32_t b) {
  int gap = 0;
  for (int c = 0; c < 3; ++c) gap = std::max(gap, std::abs(component_of(a, c) - component_of(b, c)));
  return gap;
}

}  // namespace

TEST(Colour_picker_rules, ComponentTextsReadAsAtoiHeldToAByte) {
  struct Case {
    const char* text;
    int value;
    // Set whenever the number read is below 1 or above 255. A plain "0" therefore sets it although
    // 0 is also the value returned, while "1" and "255" do not.
    bool reset;
  } cases[] = {
      {"300", 255, true}, {"256", 255, true},   {"255", 255, false}, {"99999999999", 255, true},
      {"-4", 0, true},    {"abc", 0, true},     {"", 0, true},       {"0", 0, true},
      {"12abc", 12, false}, {" 7", 7, false},  {"+9", 9, false},    {"1", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reading stops at the first character that is no digit, so "12abc" gives 12, and a leading
    // blank or plus sign is accepted. A number too long for an int must still end at 255 and not
    // wrap.
    const Component_value v = component_value(c.text);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.reset, c.reset);
  }
}

TEST(Colour_picker_rules, AComponentReplacesItsByteAndMakesTheColourOpaque) {
  struct Case {
    std::uint32_t colour;
    // Component 0 is the lowest byte, red, and 2 is blue: 0x123456 with component 0 set to 0xFF
    // becomes 0x1234FF. A value of 300 is held to 255.
    int component, value;
    std::uint32_t expected;
  } cases[] = {
      {0x123456, 0, 0xFF, 0x1234FF}, {0x123456, 1, 0, 0x120056},   {0x123456, 2, 0xAB, 0xAB3456},
      {transparent, 0, 10, 0x00000A}, {transparent, 2, 0, 0x000000}, {0x00FFFFFF, 1, 300, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_component(c.colour, c.component, c.value), c.expected) << std::hex << c.colour;
    // Holds for the rows that start from transparent as well: setting blue to 0 there gives
    // 0x000000, which is opaque black and must not count as transparent.
    EXPECT_FALSE(is_transparent(with_component(c.colour, c.component, c.value)));
  }
  // a transparent colour shows 0, 0, 0 in the boxes
  for (int c = 0; c < 3; ++c) EXPECT_EQ(component_of(transparent, c), 0);
}

TEST(Colour_picker_rules, TheGridGrowsWithTheCustomColoursInUserModeOnly) {
  struct Case {
    bool user_mode;
    std::size_t count;
    // The side of the square grid is the smallest from 8 to 12 whose square holds the count: 65
    // colours exceed 64 and need 9, 122 exceed 121 and need 12. At 200 it stays 12, so 144 cells
    // are the limit. Each added column takes 3 off the cell, from 25 down to 13.
    int columns, cell;
  } cases[] = {
      {false, 500, 8, 25}, {true, 0, 8, 25},  {true, 1, 8, 25},  {true, 64, 8, 25},  {true, 65, 9, 22},
      {true, 82, 10, 19},  {true, 101, 11, 16}, {true, 122, 12, 13}, {true, 200, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const Swatch_grid g = swatch_grid(c.user_mode, c.count);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.cell, c.cell);
    // every cell of the grid fits the swatch area
    const Rect last = swatch_rect(g, g.columns * g.columns - 1);
    // The highest index is the bottom right cell, so if it lies inside the area the cells before
    // it do too.
    EXPECT_LE(last.right, swatch_area.right);
    EXPECT_LE(last.bottom, swatch_area.bottom);
  }
}

TEST(Colour_picker_rules, APointHitsASwatchOnlyInsideItsCell) {
  // The standard grid starts at 15,10 with cells of 25 and a gap of 5, a pitch of 30. So x = 39 is
  // the last column of pixels in cell 0, 40 to 44 is gap, and 45 begins cell 1.
  const Swatch_grid standard{};
  // 200 colours give twelve columns with a pitch of 18. The last cell starts at 15 + 11 * 18 = 213
  // and has index 11 * 12 + 11 = 143; one pitch further lies outside the grid.
  const Swatch_grid twelve = swatch_grid(true, 200);
  struct Case {
    const Swatch_grid* grid;
    int x, y, index;
  } cases[] = {
      {&standard, 15, 10, 0},   {&standard, 39, 34, 0},  {&standard, 40, 10, -1}, {&standard, 15, 35, -1},
      {&standard, 45, 10, 1},   {&standard, 225, 220, 63}, {&standard, 14, 10, -1}, {&standard, 15, 9, -1},
      {&standard, 254, 249, -1}, {&twelve, 15 + 11 * 18, 10 + 11 * 18, 143}, {&twelve, 15 + 12 * 18, 10, -1},
      {&twelve, 15, 10 + 12 * 18, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(swatch_at(*c.grid, c.x, c.y), c.index) << c.x << "," << c.y;
  // every cell's corners hit its own index
  for (const Swatch_grid* g : {&standard, &twelve})
    for (int i = 0; i < g->columns * g->columns; ++i) {
      // Rectangles are half open: right - 1 and bottom - 1 still belong to the cell, while right
      // is already in the gap and hits nothing.
      const Rect r = swatch_rect(*g, i);
      EXPECT_EQ(swatch_at(*g, r.left, r.top), i);
      EXPECT_EQ(swatch_at(*g, r.right - 1, r.bottom - 1), i);
      EXPECT_EQ(swatch_at(*g, r.right, r.top), -1);
    }
}

TEST(Colour_picker_rules, TheStandardSwatchesStartWithTransparentAndKeepTheirNames) {
  EXPECT_TRUE(is_transparent(standard_swatches[0].colour));
  EXPECT_STREQ(standard_swatches[0].name, "Transparent");
  // Names are compared letter by letter, so respelling a swatch in the table breaks this test.
  EXPECT_STREQ(standard_swatches[4].name, "Ligth grey");
  EXPECT_STREQ(standard_swatches[17].name, "Magneta");
  EXPECT_STREQ(standard_swatches[59].name, "Orche");
  EXPECT_EQ(standard_swatches[12].colour, 0x0000FFu);  // red
  EXPECT_EQ(standard_swatches[63].colour, 0x2F4F2Fu);
  for (std::size_t i = 1; i < standard_count; ++i) EXPECT_EQ(standard_swatches[i].colour >> 24, 0u) << i;
}

TEST(Colour_picker_rules, HueSaturationAndLuminanceOfKnownColours) {
  struct Case {
    std::uint32_t rgb;
    // Hue runs round a circle of 240 with red at 0, green at 80 and blue at 160. Luminance is the
    // middle of the largest and smallest channel on the same scale: 0x000080 gives 128 * 240 /
    // 510, about 60. Greys have no hue of their own and report 160 with saturation 0.
    Hsl hsl;
  } cases[] = {
      {0x0000FF, {0, 240, 120}},   {0x00FF00, {80, 240, 120}}, {0xFF0000, {160, 240, 120}},
      {0x00FFFF, {40, 240, 120}},  {0xFFFFFF, {160, 0, 240}},  {0x000000, {160, 0, 0}},
      {0x808080, {160, 0, 120}},   {0x000080, {0, 240, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    const Hsl got = rgb_to_hsl(c.rgb);
    EXPECT_EQ(got, c.hsl) << got.hue << " " << got.saturation << " " << got.luminance;
    // One step of slack, because 240 levels cannot name all 256 channel values: luminance 120
    // stands for 127.5, while the grey in the table is 128.
    EXPECT_LE(channel_gap(hsl_to_rgb(c.hsl), c.rgb), 1);
  }
  // out of range components are held to 0..240
  EXPECT_EQ(hsl_to_rgb({-5, 300, 500}), 0xFFFFFFu);
  EXPECT_EQ(hsl_to_rgb({240, 240, 120}), 0x0000FFu);  // hue 240 is red again
  EXPECT_EQ(hsl_to_rgb({-1, -1, -1}), 0x000000u);
}

TEST(Colour_picker_rules, ColoursComeBackThroughHueSaturationAndLuminance) {
  int worst = 0;
  // Steps of 15 reach both 0 and 255, which makes 18 values per channel and 5832 colours.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        const std::uint32_t rgb = static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
        const Hsl hsl = rgb_to_hsl(rgb);
        ASSERT_GE(hsl.hue, 0);
        ASSERT_LE(hsl.hue, hsl_max);
        ASSERT_LE(hsl.saturation, hsl_max);
        ASSERT_LE(hsl.luminance, hsl_max);
        worst = std::max(worst, channel_gap(hsl_to_rgb(hsl), rgb));
      }
  EXPECT_LE(worst, 4);
  for (const Swatch& s : standard_swatches) {
    // The transparent entry stands for no colour, so there is nothing to convert and compare.
    if (is_transparent(s.colour)) continue;
    EXPECT_LE(channel_gap(hsl_to_rgb(rgb_to_hsl(s.colour)), s.colour), 4) << s.name;
  }
}

TEST(Colour_picker_rules, ThePalettePanelPicksFromItsFieldAndStrip) {
  // the field's top-left is pure red, its bottom edge grey
  EXPECT_EQ(field_colour_at(field.left, field.top), 0x0000FFu);
  // One pixel to the right is one step of hue, so 80 pixels from red is green.
  EXPECT_EQ(field_colour_at(field.left + 80, field.top), 0x00FF00u);
  // 240 pixels down the saturation is 0 and the hue no longer matters. The field's luminance of
  // 120 is 127.5 of 255, cut to 0x7F.
  EXPECT_EQ(field_colour_at(field.left + 100, field.top + 240), 0x7F7F7Fu);
  // the strip keeps hue and saturation and takes the luminance from x
  EXPECT_EQ(strip_colour_at(0x0000FF, luminance_strip.left), 0x000000u);
  EXPECT_EQ(strip_colour_at(0x0000FF, luminance_strip.left + 240), 0xFFFFFFu);
  // 60 pixels along the strip is luminance 60, a darker green whose hue must still be 80.
  EXPECT_EQ(rgb_to_hsl(strip_colour_at(0x00FF00, luminance_strip.left + 60)).hue, 80);
  // the markers stand where the colour lies
  const Marker_points red = marker_points(0x0000FF);
  EXPECT_EQ(red.cross_x, field.left);
  EXPECT_EQ(red.cross_y, field.top);
  // Pure red has luminance 120, so the marker stands in the middle of the 240 pixel strip.
  EXPECT_EQ(red.apex_x, luminance_strip.left + 120);
  EXPECT_EQ(red.apex_y, 273);
  // a picked field colour puts the cross hair back under the point (within a step)
  for (int x : {20, 100, 200})
    for (int y : {30, 100, 200}) {
      const Marker_points m = marker_points(field_colour_at(x, y));
      // Rounding to whole channel bytes and back may move hue or saturation a little, hence the 3
      // pixels of slack.
      EXPECT_NEAR(m.cross_x, x, 3) << x << "," << y;
      EXPECT_NEAR(m.cross_y, y, 3) << x << "," << y;
    }
}
