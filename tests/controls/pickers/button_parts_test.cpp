/*
 * Checks the plain calculations behind button-like controls, with no window needed: which part of
 * a component a point hits, which style bits a button's record gives, how a target's text splits
 * into its parts, and where a drop-down opens. Each test runs a table of cases through one
 * function and names the case in the trace when a check fails. The layout helper feeds only the
 * hit test; the other tests stand alone.
 */
#include "controls/pickers/button_parts.h"

#include <gtest/gtest.h>

namespace {

// A 100 x 40 component.
Component_layout component(std::uint16_t mask, int strip = 9) {
  Component_layout l;
  l.client = {0, 0, 100, 40};
  l.arrow_mask = mask;
  l.strip = strip;
  return l;
}

}  // namespace

TEST(Component_parts, HitTestByStripsAndBody) {
  using namespace component_part;
  // With all four strips present the corners overlap, and the cases fix who wins: top and bottom
  // come before left and right.
  const std::uint16_t all = arrow_strip::top | arrow_strip::bottom | arrow_strip::left | arrow_strip::right;
  const struct {
    const char* name;
    std::uint16_t mask;
    int x, y;
    std::uint8_t part;
  } cases[] = {
      {"no strips: the body", 0, 50, 20, body},
      {"no strips: the far edge still the body", 0, 100, 40, body},
      {"outside", 0, 101, 20, none},
      {"right strip", arrow_strip::right, 95, 20, right},
      {"the right strip's inner edge is the body", arrow_strip::right, 91, 20, body},
      {"left strip", arrow_strip::left, 3, 20, left},
      {"the left strip's inner edge is the body", arrow_strip::left, 9, 20, body},
      {"top-left corner: the top strip", all, 2, 2, up},
      {"bottom-left corner: the bottom strip", all, 2, 38, down},
      {"bottom-right corner: the bottom strip", all, 98, 38, down},
      {"a strip not present is the body", arrow_strip::top, 95, 20, body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(component(c.mask).hit_test(c.x, c.y), c.part);
  }
  // the drop-down strip of a button: 12 pixels on the right
  const Component_layout drop = component(arrow_strip::right, 12);
  EXPECT_EQ(drop.arrow_rect(right), (Part_rect{88, 0, 100, 40}));
  EXPECT_EQ(drop.body_rect(), (Part_rect{0, 0, 88, 40}));
  EXPECT_EQ(drop.part_rect(whole), (Part_rect{0, 0, 100, 40}));
  // A number that names no part gives an empty rectangle, and so does asking for the arrow of the
  // body.
  EXPECT_TRUE(drop.part_rect(64).empty());
  EXPECT_TRUE(drop.arrow_rect(body).empty());
}

TEST(Button_style_bits, RecordFlagsLayoutsAndAlignments) {
  const struct {
    const char* name;
    std::uint32_t before;
    bool icon;
    std::uint8_t flags;
    int layout, alignment;
    // The layout and alignment 9 match no case and add no bits. The toggle and tab stop bits come
    // from the record alone, so a tab stop set before is cleared when the record has none.
    std::uint32_t after;
  } cases[] = {
      {"layout 0 with an icon clears 0x200", 0x200, true, 0, 0, 0, 0x100 | 4},
      {"layout 0 without an icon", 0, false, 0, 0, 0, 0x200 | 0x4000 | 4},
      {"layout 1 clears 0x2000", 0x2000, false, 0, 1, 1, 0x200 | 0x4000 | 2},
      {"layout 2 sets 0x2000 and 0x8000", 0x4000, false, 0, 2, 2, 0x200 | 0x2000 | 0x8000 | 1},
      {"layout 3", 0x4000, false, 0, 3, 3, 0x200 | 0x8000 | 8},
      {"layout 4", 0x4000, false, 0, 4, 5, 0x200 | 0x80000 | 0x20},
      {"other alignments cleared", 0x3F, false, 0, 9, 4, 0x10},
      {"toggle and tab stop from the record", 0, false, button_record::toggle | button_record::tab_stop, 9, 9,
       button_style::toggle | button_style::tab_stop},
      {"bits no case names are kept", 0x1000000 | button_style::tab_stop, false, 0, 9, 9, 0x1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(button_style_bits(c.before, c.icon, c.flags, c.layout, c.alignment), c.after);
  }
}

TEST(Target_parts, CutAtLineEndsAndSeparators) {
  const struct {
    const char* text;
    const char* unchecked;
    const char* checked;
    const char* third;
  } cases[] = {
      {"x = 1", "x = 1", "", ""},
      {"x = 1 : x = 0", "x = 1", "x = 0", ""},
      {"x = 1\nNot  y\nz = 2\nignored = 3", "x = 1", "Not y", "z = 2"},
      {"s = \"a:b\" : s = \"\"", "s = \"a:b\"", "s = \"\"", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Target_parts p = split_target_parts(c.text);
    EXPECT_EQ(p.unchecked, c.unchecked);
    EXPECT_EQ(p.checked, c.checked);
    EXPECT_EQ(p.third, c.third);
  }
}

TEST(Drop_down_place, BelowTheButtonInsideTheMainWindow) {
  const Part_rect area{0, 0, 800, 600};
  const struct {
    const char* name;
    Part_rect button;
    int x, y;
  } cases[] = {
      {"room below", {100, 100, 180, 120}, 100, 121},
      {"would leave at the right: ends 3 pixels inside", {700, 100, 780, 120}, 800 - 200 - 3, 121},
      {"would leave at the bottom: above the button", {100, 500, 180, 520}, 100, 500 - 150 - 3},
      {"no room above either: below", {100, 140, 180, 160}, 100, 161},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case gets a lower area, 200 high: above the button would be 140 - 150 - 3 = -13,
    // outside, so it stays below at 161 although it runs past the bottom.
    const Part_rect area_small = c.button.top == 140 ? Part_rect{0, 0, 800, 200} : area;
    const Drop_down_place at = drop_down_place(c.button, 200, 150, area_small);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}
