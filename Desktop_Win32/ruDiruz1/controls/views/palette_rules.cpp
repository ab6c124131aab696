/*
 * Turns a palette's cell counts and a client size into rectangles, and points, keys and colours
 * into cells and back. A caller gets a Shape first, passes it to layout for the boxes, and can
 * hand the area-relative point from hit_test to grid_index_at or strip_position_at. The focus
 * moves between strip and grid as one signed code, which focused_colour turns back into a colour.
 * Nothing is kept between calls, so the caller holds the shape, first visible block and focus and
 * must use the same cell size throughout.
 */
#include "controls/views/palette_rules.h"

#include <algorithm>
#include <cstdlib>

#include "common/controls/colour_manager.h"
#include "common/controls/colour_palette.h"
#include "platform/kernel/basic/lex_auto.h"

namespace palette {

// Adds rows, from 2, until the columns that fit can hold n colours or the height is used up. With
// n 40, a client of 258 by 84 and cells of 16, 12 columns and at most 5 rows fit; 2 and 3 rows
// hold 24 and 36, so it stops at 4 rows and takes 10 columns.
Shape fit_user_palette(int n, int client_width, int client_height, int cell_width, int cell_height) {
  Shape s;
  s.standard = false;
  s.blocks = 1;
  const int cw = std::max(cell_width, 1), ch = std::max(cell_height, 1);
  const int available_width = client_width - 58;
  const int available_height = client_height - 4;
  // A remainder of more than half a cell counts as a further row: 90 pixels at 16 leave 10, so 6
  // rows.
  int max_rows = available_height / ch + (available_height % ch > ch / 2 ? 1 : 0);
  max_rows = std::max(max_rows, 2);
  const int fitting_columns = available_width / cw + (available_width % cw > cw / 2 ? 1 : 0);
  s.rows = 2;
  while (fitting_columns * s.rows < n && s.rows < max_rows) ++s.rows;
  s.columns = n / s.rows;
  // Rounds up, so 39 colours in 4 rows take 10 columns and leave one cell without a colour.
  if (s.columns * s.rows < n) ++s.columns;
  s.columns = std::max(s.columns, 1);
  return s;
}

Shape shape_of(CColorManager* manager, int mode, int client_width, int client_height, int cell_width,
               int cell_height) {
  if (!manager) return {};
  manager->EnsureList(mode);
  if (mode != 0)
    return fit_user_palette(manager->GetColorCount(mode), client_width, client_height, cell_width, cell_height);
  Shape s;
  s.blocks = manager->GetSortedHue();
  s.rows = manager->GetSortedValue();
  s.columns = manager->GetSortedSaturation();
  return s;
}

Layout layout(const Box& client, const Shape& s, int cw, int ch) {
  const Box inner{client.left + 4, client.top + 2, client.right - 4, client.bottom - 2};
  const int used_bottom = std::min(inner.bottom, inner.top + s.rows * ch);
  Layout l;
  l.swatch_box = {inner.left, inner.top, inner.left + 18, inner.top + 18};
  l.primary = {4, 4, 12, 12};
  l.secondary = {8, 8, 16, 16};
  // Starts 3 pixels under the swatch box; when the rows end above that, no point lies inside.
  l.filler = {inner.left, inner.top + 21, inner.left + 18, used_bottom};
  l.strip = {inner.left + 21, inner.top, inner.left + 21 + 2 * cw, used_bottom};
  const int left_arrow = inner.left + 2 * cw + 24;
  // For a user palette both arrow boxes have equal left and right edges, so hit_test can't land in
  // them.
  l.left_arrow = {left_arrow, inner.top, s.standard ? left_arrow + 12 : left_arrow, used_bottom};
  l.right_arrow = {s.standard ? inner.right - 12 : inner.right, inner.top, inner.right, used_bottom};
  l.pitch = s.columns * cw + 2;
  const int grid_left = inner.left + 2 * cw + 27 + (s.standard ? 12 : 0);
  // Takes off the gap after the last block, and cuts a grid that is too wide short of the right
  // arrow.
  const int grid_right =
      std::min(grid_left + s.blocks * l.pitch - 2, inner.right - 3 - (s.standard ? 12 : 0));
  l.grid = {grid_left, inner.top, grid_right, used_bottom};
  return l;
}

std::pair<int, int> preferred_size(const Shape& s, int cw, int ch) {
  const int width = s.blocks * (cw * s.columns + 2) + (s.standard ? 80 : 56);
  const int height = std::max(s.rows * ch + 4, 33);
  return {width, height};
}

Hit hit_test(const Layout& l, const Box& client, int x, int y) {
  if (!client.contains(x, y)) return {Area::outside, x, y};
  // The first box that holds the point wins, so the order decides where boxes overlap.
  const std::pair<const Box*, Area> order[] = {{&l.grid, Area::grid},
                                               {&l.strip, Area::strip},
                                               {&l.swatch_box, Area::swatch_box},
                                               {&l.left_arrow, Area::left_arrow},
                                               {&l.right_arrow, Area::right_arrow},
                                               {&l.filler, Area::filler}};
  for (const auto& [box, area] : order)
    if (box->contains(x, y)) return {area, x - box->left, y - box->top};
  return {Area::nothing, x, y};
}

// With 4 rows of 10 columns, cells of 16 and a pitch of 162, the point 200, 20 lies in block 1,
// column 38 / 16 = 2, row 1, so the index is 40 + 10 + 2 = 52. Row and block aren't held to the
// shape: the point must come from the grid area, and the index can lie past the last colour.
int grid_index_at(const Shape& s, int pitch, int first_block, int cw, int ch, int x, int y) {
  if (pitch <= 0 || cw <= 0 || ch <= 0 || x < 0 || y < 0) return -1;
  const int within = x % pitch;
  if (within >= s.columns * cw) return -1;
  const int block = x / pitch + first_block;
  const int column = within / cw;
  const int row = y / ch;
  return block * s.per_block() + row * s.columns + column;
}

// Positions run down the first column and back up the second. With 4 rows, 3 is the bottom left, 4
// the bottom right and 7 the top right.
int strip_position_at(const Shape& s, int cw, int ch, int x, int y) {
  const int row = ch > 0 ? y / ch : 0;
  return x < cw ? row : 2 * s.rows - row - 1;
}

int strip_row(int position, int rows) noexcept { return position < rows ? position : 2 * rows - position - 1; }
int strip_column(int position, int rows) noexcept { return position < rows ? 0 : 1; }

std::uint32_t strip_colour(const CColorManager& manager, int position, int rows) {
  if (position <= 0) return no_colour;
  if (position >= 2 * rows - 1) return white;
  return manager.GetGradientColor(position - 1, 2 * rows);
}

Box strip_cell(const Layout& l, int position, int rows, int cw, int ch) {
  const int left = l.strip.left + strip_column(position, rows) * cw;
  const int top = l.strip.top + strip_row(position, rows) * ch;
  return {left, top, left + cw, top + ch};
}

// Reverses grid_index_at: index 52 of the example there starts 16 * 12 + 2 = 194 from the grid's
// left. Blocks before first_block come out left of the grid, unclipped.
Box grid_cell(const Layout& l, const Shape& s, int index, int first_block, int cw, int ch) {
  const int per = std::max(s.per_block(), 1);
  const int columns = std::max(s.columns, 1);
  const int block = index / per;
  const int within = index % per;
  const int left = l.grid.left + cw * (within % columns + s.columns * (block - first_block)) + 2 * (block - first_block);
  const int top = l.grid.top + ch * (within / columns);
  return {left, top, left + cw, top + ch};
}

Focus strip_focus(const CColorManager& manager, int position, int rows) {
  Focus f;
  // The top bit makes the code negative, which on_strip tests, and keeps black from reading as
  // code 0, no focus.
  f.code = static_cast<std::int32_t>(strip_colour(manager, position, rows) | 0x80000000u);
  f.strip_position = position;
  return f;
}

Focus grid_focus(int index) noexcept {
  Focus f;
  // Index -1 becomes code 0, so a missing cell turns into no focus.
  f.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(index + 1) & 0x7FFFFFFFu);
  return f;
}

namespace {
int red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
}  // namespace

Focus focus_of_colour(CColorManager& manager, int mode, const Shape& s, std::uint32_t colour) {
  const int rows = s.rows;
  if (colour == 0) return strip_focus(manager, 1, rows);
  if (colour == white) return strip_focus(manager, 2 * rows - 1, rows);
  // Has to come before the grey test: its three colour bytes are 0, so it would pass for a grey.
  if (colour == no_colour) return strip_focus(manager, 0, rows);
  if (red(colour) == green(colour) && green(colour) == blue(colour)) {
    // a grey: the strip's nearest grey
    int best = 1, best_distance = 1 << 30;
    // Starts at 1 to skip no_colour; the strict < keeps the first of two equally near cells.
    for (int p = 1; p <= 2 * rows - 1; ++p) {
      const int d = std::abs(red(strip_colour(manager, p, rows)) - red(colour));
      if (d < best_distance) {
        best_distance = d;
        best = p;
      }
    }
    return strip_focus(manager, best, rows);
  }
  if (manager.GetColorCount(mode) <= 0) return {};
  const Hvs_colour hvs = RGB2HVS(red(colour), green(colour), blue(colour));
  double distance = 0.0;
  const int index = manager.FindNearestColor(static_cast<std::int16_t>(hvs.hue), static_cast<std::int16_t>(hvs.value),
                                             static_cast<std::int16_t>(hvs.saturation), mode, distance);
  return index < 0 ? Focus{} : grid_focus(index);
}

std::uint32_t focused_colour(CColorManager& manager, int mode, const Focus& f) {
  if (f.code == 0) return no_cell;
  if (f.on_strip()) return static_cast<std::uint32_t>(f.code) & 0x7FFFFFFFu;
  return manager.GetColor(f.code - 1, mode);
}

bool move_focus(CColorManager& manager, const Shape& s, unsigned key_code, int repeat, Focus& f) {
  const int rows = s.rows, columns = std::max(s.columns, 1), per = std::max(s.per_block(), 1);
  // A held key moves left and right faster in the grid: with 10 blocks, 25 repeats give a step of
  // 10, while a user palette, with its one block, steps by 1.
  const int step = std::max(1, std::min(s.blocks, repeat));
  const Focus before = f;
  if (f.on_strip()) {
    const int p = f.strip_position;
    const int row = strip_row(p, rows);
    const bool second = strip_column(p, rows) == 1;
    switch (key_code) {
      case key::home: f = strip_focus(manager, row, rows); break;
      case key::end: f = grid_focus((s.blocks - 1) * per + row * columns + columns - 1); break;
      case key::left:
        if (second) f = strip_focus(manager, row, rows);
        break;
      case key::right:
        f = second ? grid_focus(row * columns) : strip_focus(manager, 2 * rows - row - 1, rows);
        break;
      case key::up:
        if (!second && p > 0) f = strip_focus(manager, p - 1, rows);
        // Positions in the second column grow upward, so up adds 1 and down takes 1 away.
        if (second && p < 2 * rows - 1) f = strip_focus(manager, p + 1, rows);
        break;
      case key::down:
        if (!second && p < rows - 1) f = strip_focus(manager, p + 1, rows);
        if (second && p > rows) f = strip_focus(manager, p - 1, rows);
        break;
      default: break;
    }
    return !(f == before);
  }
  // grid cells, and no focus as grid index -1
  const int index = f.grid_index();
  int block = index / per;
  const int within = index % per;
  int row = within / columns;
  int column = within % columns;
  switch (key_code) {
    case key::home: f = strip_focus(manager, row, rows); return !(f == before);
    case key::end: f = grid_focus((s.blocks - 1) * per + row * columns + columns - 1); return !(f == before);
    case key::left:
      // The strip is entered from column 0 itself; a long step from further right stops at column
      // 0 first.
      if (block == 0 && column == 0) {
        f = strip_focus(manager, 2 * rows - row - 1, rows);
        return true;
      }
      column -= step;
      if (column < 0) {
        if (block > 0) {
          --block;
          // At most one block is crossed per call. With 10 columns, column 2 and step 5 give -3,
          // which is column 7 of the block before; the limit catches a step longer than a block is
          // wide.
          column = std::max(column + columns, 0);
        } else {
          column = 0;
        }
      }
      break;
    case key::right:
      column += step;
      if (column >= columns) {
        if (block < s.blocks - 1) {
          ++block;
          column = std::min(column - columns, columns - 1);
        } else {
          column = columns - 1;
        }
      }
      break;
    case key::up:
      if (row > 0) --row;
      break;
    case key::down:
      if (row < rows - 1) ++row;
      break;
    default: return false;
  }
  f = grid_focus(block * per + row * columns + column);
  return !(f == before);
}

std::string write_back_statement(std::string_view target, bool target_reads_user_input,
                                 std::string_view value_expression, std::uint32_t colour) {
  if (!target.empty() && target_reads_user_input) return std::string(target);
  std::string statement(target.empty() ? value_expression : target);
  statement += "= ";
  statement += std::to_string(colour);
  return statement;
}

std::pair<std::string, std::string> split_palette_expression(std::string_view text) {
  // A string_view need not end in a zero, as a C string must; declared before the lexer, the copy
  // also outlives it.
  const std::string source(text);
  Lex_auto lexer;
  lexer.set_source(source.c_str());
  std::pair<std::string, std::string> parts;
  std::string* part = &parts.first;
  // "A:B:C" gives "A" and "B"; a text that begins with an end has an empty first part.
  for (int code = lexer.lexem_ex(true); code != lex::end_of_text; code = lexer.lexem_ex(true)) {
    if (code == lex::end_of_line || code == lex::separator) {
      if (part == &parts.second) break;
      part = &parts.second;
      continue;
    }
    *part += lexer.token();
  }
  return parts;
}

Box drop_down_rect(const Box& anchor, int width, int height, const Box& main_client) {
  int x = anchor.right - width;
  // With a main window at left -1000, on a monitor left of the primary one, x -500 stays as it is;
  // with left 0, x -30 becomes 0.
  if (x < main_client.left && x <= 0) x = 0;
  int y = anchor.bottom;
  if (main_client.bottom < anchor.bottom + height) y = anchor.top - height > 0 ? anchor.top - height : 0;
  return {x, y, x + width, y + height};
}

int scrolled_left(int first_block) noexcept { return first_block > 0 ? first_block - 1 : first_block; }

int scrolled_right(int first_block, int blocks, int grid_width, int pitch) noexcept {
  if (pitch <= 0) return first_block;
  // The grid lacks the last block's gap, so the division comes out one short and 1 is added: at a
  // pitch of 162, two blocks are 322 wide, and 322 / 162 + 1 = 2. With 3 blocks, scrolling then
  // stops at first block 1.
  const int visible = grid_width / pitch + (grid_width >= pitch - 4 ? 1 : 0);
  return first_block < blocks - visible && first_block < blocks - 1 ? first_block + 1 : first_block;
}

}  // namespace palette
