#include <gtest/gtest.h>

#include "common/controls/colour_manager.h"
#include "controls/views/palette_rules.h"

using namespace palette;

namespace {

constexpr int cw = 10, ch = 10;

// The standard palette (7 blocks of 5 rows by 12 columns) at its preferred size.
struct Standard : ::testing::Test {
  CColorManager manager;
  Shape shape;
  Box client;
  Layout l;
  void SetUp() override {
    shape = shape_of(&manager, 0, 0, 0, cw, ch);
    const auto [w, h] = preferred_size(shape, cw, ch);
    client = {0, 0, w, h};
    l = layout(client, shape, cw, ch);
  }
};

}  // namespace

TEST_F(Standard, TheShapeAndItsLayoutHoldEveryBlock) {
  EXPECT_EQ(shape, (Shape{7, 5, 12, true}));
  EXPECT_EQ(preferred_size(shape, cw, ch), std::make_pair(7 * 122 + 80, 54));
  EXPECT_EQ(l.swatch_box, (Box{4, 2, 22, 20}));
  EXPECT_EQ(l.strip, (Box{25, 2, 45, 52}));
  EXPECT_EQ(l.left_arrow, (Box{48, 2, 60, 52}));
  EXPECT_EQ(l.grid.left, 63);
  EXPECT_EQ(l.pitch, 122);
  EXPECT_EQ(l.grid.width(), 7 * 122 - 2) << "every block shows";
  EXPECT_EQ(l.right_arrow.width(), 12);
}

TEST_F(Standard, PointsHitTheirAreaAndCell) {
  struct Case {
    int x, y;
    Area area;
    int index;  // grid: the palette index (-1 the gap); strip: the position
  };
  const int g = 63, p = 122;
  const Case cases[] = {
      {g + 1, 3, Area::grid, 0},
      {g + 11 * cw + 5, 4 * ch + 5, Area::grid, 4 * 12 + 11},
      {g + 12 * cw, 5, Area::grid, -1},  // the 2-pixel gap after block 0
      {g + p + 1, 5, Area::grid, 60},
      {26, 2 + 2 * ch + 1, Area::strip, 2},
      {26 + cw, 3, Area::strip, 9},  // the second column runs up: its top is the last position
      {26 + cw, 2 + 4 * ch + 1, Area::strip, 5},
      {10, 10, Area::swatch_box, 0},
      {50, 30, Area::left_arrow, 0},
      {10, 40, Area::filler, 0},
      {-1, 5, Area::outside, 0},
  };
  for (const Case& c : cases) {
    const Hit h = hit_test(l, client, c.x, c.y);
    EXPECT_EQ(h.area, c.area) << c.x << "," << c.y;
    if (c.area == Area::grid) {
      EXPECT_EQ(grid_index_at(shape, l.pitch, 0, cw, ch, h.x, h.y), c.index) << c.x;
    }
    if (c.area == Area::strip) {
      EXPECT_EQ(strip_position_at(shape, cw, ch, h.x, h.y), c.index) << c.x << "," << c.y;
    }
  }
  // scrolled by two blocks, the first cell is block 2's
  const Hit h = hit_test(l, client, g + 1, 3);
  EXPECT_EQ(grid_index_at(shape, l.pitch, 2, cw, ch, h.x, h.y), 120);
}

TEST_F(Standard, TheStripRunsFromNoColourThroughBlackToWhite) {
  EXPECT_EQ(strip_colour(manager, 0, shape.rows), no_colour);
  EXPECT_EQ(strip_colour(manager, 1, shape.rows), 0u);
  EXPECT_EQ(strip_colour(manager, 2 * shape.rows - 1, shape.rows), white);
  // the second column's cells sit bottom-up
  EXPECT_EQ(strip_cell(l, 5, shape.rows, cw, ch), (Box{35, 42, 45, 52}));
  EXPECT_EQ(strip_cell(l, 9, shape.rows, cw, ch), (Box{35, 2, 45, 12}));
}

TEST_F(Standard, TheRightArrowStopsWhenTheLastBlockShows) {
  // a grid three blocks wide
  const int width = 3 * l.pitch;
  int first = 0;
  for (int i = 0; i < 10; ++i) first = scrolled_right(first, shape.blocks, width, l.pitch);
  EXPECT_EQ(first, 3) << "7 blocks, 4 visible (3 whole and one nearly)";
  for (int i = 0; i < 10; ++i) first = scrolled_left(first);
  EXPECT_EQ(first, 0);
}

TEST_F(Standard, AColoursFocusCell) {
  EXPECT_EQ(focus_of_colour(manager, 0, shape, 0).strip_position, 1) << "black";
  EXPECT_EQ(focus_of_colour(manager, 0, shape, white).strip_position, 9);
  EXPECT_EQ(focus_of_colour(manager, 0, shape, no_colour).strip_position, 0);
  // a strip grey comes back to its own position
  for (int p = 2; p < 9; ++p)
    EXPECT_EQ(focus_of_colour(manager, 0, shape, strip_colour(manager, p, shape.rows)).strip_position, p) << p;
  // a palette colour focuses its own cell
  const std::uint32_t c = manager.GetColor(77, 0);
  const Focus f = focus_of_colour(manager, 0, shape, c);
  EXPECT_FALSE(f.on_strip());
  EXPECT_EQ(manager.GetColor(f.grid_index(), 0), c);
  EXPECT_EQ(focused_colour(manager, 0, f), c);
  EXPECT_EQ(focused_colour(manager, 0, Focus{}), no_cell);
}

TEST_F(Standard, KeysMoveTheFocusAcrossStripBlocksAndRows) {
  struct Case {
    const char* what;
    Focus from;
    unsigned key;
    int repeat;
    int to_index;      // grid index, or -1 for a strip position
    int to_position;
  };
  const int rows = shape.rows;
  const Focus strip2 = strip_focus(manager, 2, rows);           // first column, row 2
  const Focus strip7 = strip_focus(manager, 7, rows);           // second column, row 2
  const Case cases[] = {
      {"no focus, Down: the last cell of the first row", Focus{}, key::down, 1, 11, 0},
      {"no focus, Left: index 0", Focus{}, key::left, 1, 0, 0},
      {"Right held: up to one column a block", grid_focus(0), key::right, 10, 7, 0},
      {"Right past the last column: the next block", grid_focus(10), key::right, 3, 60 + 1, 0},
      {"Right at the very last cell stays", grid_focus(6 * 60 + 11), key::right, 1, 6 * 60 + 11, 0},
      {"Left from block 0 column 0: the strip's second column", grid_focus(2 * 12), key::left, 1, -1, 7},
      {"Left into the previous block", grid_focus(60 + 1), key::left, 3, 10, 0},
      {"Up in the grid", grid_focus(2 * 12 + 3), key::up, 1, 12 + 3, 0},
      {"Down at the last row stays", grid_focus(4 * 12), key::down, 1, 4 * 12, 0},
      {"End: the last block's last column in the row", grid_focus(12), key::end, 1, 6 * 60 + 12 + 11, 0},
      {"Home: the strip's first column in the row", grid_focus(60 + 12 * 3), key::home, 1, -1, 3},
      {"strip: Right to the second column", strip2, key::right, 1, -1, 7},
      {"strip: Right again into the grid", strip7, key::right, 1, 2 * 12, 0},
      {"strip: Left back to the first column", strip7, key::left, 1, -1, 2},
      {"strip: Down in the first column", strip2, key::down, 1, -1, 3},
      {"strip: Down in the second column goes up the positions", strip7, key::down, 1, -1, 6},
      {"strip: Up in the first column", strip2, key::up, 1, -1, 1},
  };
  for (const Case& c : cases) {
    Focus f = c.from;
    move_focus(manager, shape, c.key, c.repeat, f);
    if (c.to_index >= 0) {
      EXPECT_EQ(f.code, grid_focus(c.to_index).code) << c.what << ": " << f.grid_index();
    } else {
      EXPECT_TRUE(f.on_strip()) << c.what;
      EXPECT_EQ(f.strip_position, c.to_position) << c.what;
    }
  }
}

TEST(PaletteFit, TheUserPaletteFillsTheWindowInRowsAndColumns) {
  struct Case {
    int n, width, height;
    int rows, columns;
  };
  const Case cases[] = {
      {0, 300, 60, 2, 1},    // empty: one column of two empty cells
      {10, 300, 60, 2, 5},   // 24 columns fit: two rows are enough
      {100, 300, 60, 5, 20}, // 24 columns fit: 5 rows of 20 hold them
      {100, 158, 60, 6, 17}, // 10 columns fit: the rows stop at the most the height holds (56 / 10 rounds up)
      {7, 100, 20, 2, 4},
  };
  for (const Case& c : cases) {
    const Shape s = fit_user_palette(c.n, c.width, c.height, cw, ch);
    EXPECT_EQ(s.rows, c.rows) << c.n << " in " << c.width << "x" << c.height;
    EXPECT_EQ(s.columns, c.columns) << c.n << " in " << c.width << "x" << c.height;
    EXPECT_EQ(s.blocks, 1);
    EXPECT_FALSE(s.standard);
  }
  // without a manager nothing is laid out
  EXPECT_EQ(shape_of(nullptr, 0, 300, 60, cw, ch), Shape{});
  const Layout l = layout({0, 0, 300, 60}, fit_user_palette(10, 300, 60, cw, ch), cw, ch);
  EXPECT_EQ(l.left_arrow.width(), 0) << "the user palette has no arrows";
  EXPECT_EQ(l.right_arrow.width(), 0);
}

TEST(PaletteWriteBack, TheStatementOfAPick) {
  struct Case {
    const char* target;
    bool reads_input;
    const char* value;
    std::uint32_t colour;
    const char* statement;
  };
  const Case cases[] = {
      {"self.Color", false, "self.Color", 0x0000FF, "self.Color= 255"},
      {"", false, "self.Fill", 0x0000FF, "self.Fill= 255"},
      {"self.Color = userinput + 0", true, "self.Color", 0x00FF00, "self.Color = userinput + 0"},
      {"self.Color", false, "", no_colour, "self.Color= 268435456"},
      {"self.Color", false, "", white, "self.Color= 16777215"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write_back_statement(c.target, c.reads_input, c.value, c.colour), c.statement) << c.target;
}

TEST(PaletteWriteBack, ATextSplitsAtItsFirstStatementEnd) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"self.Color:self.Back", "self.Color", "self.Back"},
      {"self.Color", "self.Color", ""},
      {"a:b:c", "a", "b"},
      {"", "", ""},
      {"a\nb", "a", "b"},
      {"x = \"a:b\":y", "x = \"a:b\"", "y"},
  };
  for (const Case& c : cases) {
    const auto [first, second] = split_palette_expression(c.text);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

TEST(PaletteDropDown, OpensUnderTheCellOrAboveItWhenThereIsNoRoom) {
  struct Case {
    const char* what;
    Box anchor;
    Box expected;
  };
  const Box main{0, 0, 800, 600};
  const Case cases[] = {
      {"room below: under the cell, right-aligned", {300, 100, 400, 120}, {200, 120, 400, 220}},
      {"near the bottom: above the cell", {300, 550, 400, 570}, {200, 450, 400, 550}},
      {"no room either way: at the top", {300, 20, 400, 560}, {200, 0, 400, 100}},
      {"near the left edge: at x 0", {10, 100, 150, 120}, {0, 120, 200, 220}},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_down_rect(c.anchor, 200, 100, main), c.expected) << c.what;
}
