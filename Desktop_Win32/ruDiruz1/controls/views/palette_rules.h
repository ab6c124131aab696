// The palette control's rules, apart from its window: the shape of the
// palette a colour manager shows (the standard palette as blocks of rows by
// columns, the user palette fitted to the window), where the swatch box,
// gradient strip, arrows and cell grid lie, what a point hits, which cell
// the keyboard focus moves to, and the statement that writes a pick back.
//
// Colours are 0x00BBGGRR; no_colour is the strip's first cell, no_cell what
// the manager answers past its list (painted empty, never written back).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class CColorManager;

namespace palette {

inline constexpr std::uint32_t no_colour = 0x10000000u;
inline constexpr std::uint32_t no_cell = 0x20000000u;
inline constexpr std::uint32_t white = 0x00FFFFFFu;

// A rectangle with exclusive right and bottom edges.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] int width() const noexcept { return right - left; }
  [[nodiscard]] int height() const noexcept { return bottom - top; }
  [[nodiscard]] bool contains(int x, int y) const noexcept { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const Box&, const Box&) = default;
};

// Blocks side by side, each rows by columns cells.
struct Shape {
  int blocks = 0;
  int rows = 0;
  int columns = 0;
  bool standard = true;
  [[nodiscard]] int per_block() const noexcept { return rows * columns; }
  friend bool operator==(const Shape&, const Shape&) = default;
};

// n colours of the user palette in a client of that size: at least 2 rows and 1 column.
[[nodiscard]] Shape fit_user_palette(int n, int client_width, int client_height, int cell_width, int cell_height);
// The palette of a manager in a mode (0 standard); all 0 without a manager.
[[nodiscard]] Shape shape_of(CColorManager* manager, int mode, int client_width, int client_height, int cell_width,
                             int cell_height);

struct Layout {
  Box swatch_box, primary, secondary, filler, strip, left_arrow, right_arrow, grid;
  int pitch = 0;  // a block's width with the gap after it
};
[[nodiscard]] Layout layout(const Box& client, const Shape& shape, int cell_width, int cell_height);
// The window size that shows every block.
[[nodiscard]] std::pair<int, int> preferred_size(const Shape& shape, int cell_width, int cell_height);

enum class Area { outside, nothing, grid, strip, swatch_box, left_arrow, right_arrow, filler };
struct Hit {
  Area area = Area::outside;
  int x = 0, y = 0;  // relative to the area's top-left
};
[[nodiscard]] Hit hit_test(const Layout& l, const Box& client, int x, int y);
// The palette index of a point of the grid area; -1 in the gap between blocks.
[[nodiscard]] int grid_index_at(const Shape& s, int pitch, int first_block, int cell_width, int cell_height, int x, int y);
// The strip position of a point of the strip area.
[[nodiscard]] int strip_position_at(const Shape& s, int cell_width, int cell_height, int x, int y);
// Where a strip position sits: its row, and column 0 or 1.
[[nodiscard]] int strip_row(int position, int rows) noexcept;
[[nodiscard]] int strip_column(int position, int rows) noexcept;
[[nodiscard]] std::uint32_t strip_colour(const CColorManager& manager, int position, int rows);
// Cell rectangles in client coordinates (cell_width by cell_height).
[[nodiscard]] Box strip_cell(const Layout& l, int position, int rows, int cell_width, int cell_height);
[[nodiscard]] Box grid_cell(const Layout& l, const Shape& s, int index, int first_block, int cell_width,
                            int cell_height);

// The drop-down's focus cell: code 0 none, (index + 1) for a grid cell, the
// strip colour | 0x80000000 for a strip cell, whose position is kept beside.
struct Focus {
  std::int32_t code = 0;
  int strip_position = -1;
  [[nodiscard]] bool on_strip() const noexcept { return code < 0; }
  [[nodiscard]] int grid_index() const noexcept { return code > 0 ? code - 1 : -1; }
  friend bool operator==(const Focus&, const Focus&) = default;
};
[[nodiscard]] Focus strip_focus(const CColorManager& manager, int position, int rows);
[[nodiscard]] Focus grid_focus(int index) noexcept;
// The cell that shows a colour: black, white and no colour on the strip, other
// greys at the nearest strip colour, other colours at the nearest palette colour.
[[nodiscard]] Focus focus_of_colour(CColorManager& manager, int mode, const Shape& s, std::uint32_t colour);
[[nodiscard]] std::uint32_t focused_colour(CColorManager& manager, int mode, const Focus& f);

// Key codes the focus moves with.
namespace key {
inline constexpr unsigned end = 0x23, home = 0x24, left = 0x25, up = 0x26, right = 0x27, down = 0x28;
}  // namespace key
// The focus after a key held for `repeat` messages; false when the key moves nothing.
bool move_focus(CColorManager& manager, const Shape& s, unsigned key_code, int repeat, Focus& f);

// The statement a pick runs: the target alone when it reads "UserInput", else
// "<target>= <colour>"; with no target, the value expression takes the colour.
[[nodiscard]] std::string write_back_statement(std::string_view target, bool target_reads_user_input,
                                               std::string_view value_expression, std::uint32_t colour);
// The two statements of a text, split at its first statement end (a line end
// or ":"); what follows a second end is dropped.
[[nodiscard]] std::pair<std::string, std::string> split_palette_expression(std::string_view text);

// Where the palette drop-down of a cell opens (screen coordinates): under the
// cell, right-aligned with it; above it when the main window's client has no
// room below (at 0 when there is none above either); at x 0 when it would
// start left of the main window at a position not above 0.
[[nodiscard]] Box drop_down_rect(const Box& anchor, int width, int height, const Box& main_client);

// The first visible block after an arrow released over it.
[[nodiscard]] int scrolled_left(int first_block) noexcept;
[[nodiscard]] int scrolled_right(int first_block, int blocks, int grid_width, int pitch) noexcept;

}  // namespace palette
