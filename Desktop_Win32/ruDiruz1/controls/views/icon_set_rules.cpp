/*
 * Lays out an icon view as pure arithmetic, without a window. Geometry::of fixes the cell size and
 * the line counts once for a client area, the other methods turn places of the list into cells and
 * rectangles and back, and key_move builds on them to answer a key with a new item and scroll
 * position. Scrolling counts whole lines, rows or columns by arrangement, not pixels. Nothing is
 * kept between calls, so a caller stores the returned scroll position itself.
 */
#include "controls/views/icon_set_rules.h"

#include <algorithm>

namespace icon_set {

int clamp_list_mode(long value) noexcept { return static_cast<int>(std::clamp(value, 0L, 2L)); }

int icon_size(int mode) noexcept { return mode == 0 ? 16 : mode == 1 ? 32 : 48; }

bool row_arrangement(std::uint32_t flags, int mode) noexcept {
  return (flags & by_rows) != 0 || ((flags & by_columns) == 0 && mode != 0);
}

Geometry Geometry::of(int mode, std::uint32_t flags, int widest, int line, int client_width, int client_height,
                      int count) noexcept {
  Geometry g;
  g.mode = clamp_list_mode(mode);
  g.rows = row_arrangement(flags, g.mode);
  const int icon = icon_size(g.mode);
  if (g.mode == 0) {
    // A widest caption of 100 pixels gives cells 120 wide: the caption, the 16-pixel icon and 4
    // pixels of space.
    g.cell_width = std::max(widest + icon + 4, 1);
    g.cell_height = icon;
  } else {
    g.cell_width = 3 * icon;
    // Room for the icon and two caption lines: mode 1 with 13-pixel lines gives 32 + 26 + 4 = 62,
    // in cells 96 wide.
    g.cell_height = icon + 2 * line + 4;
  }
  // At least one line and column count as visible even in an empty client area; the divisions
  // below and in cell_of rely on it.
  g.visible_rows = std::max(client_height / g.cell_height, 1);
  g.visible_columns = std::max(client_width / g.cell_width, 1);
  g.count = std::max(count, 0);
  if (g.rows) {
    g.column_count = g.visible_columns;
    // Rounded up, so a part-filled last line counts: 10 items in 4 columns take 3 rows.
    g.row_count = (g.count + g.column_count - 1) / g.column_count;
  } else {
    g.row_count = g.visible_rows;
    g.column_count = (g.count + g.row_count - 1) / g.row_count;
  }
  return g;
}

Cell Geometry::cell_of(int index) const noexcept {
  if (rows) return {index % column_count, index / column_count};
  return {index / row_count, index % row_count};
}

int Geometry::index_at(Cell cell) const noexcept {
  if (cell.column < 0 || cell.row < 0) return -1;
  // Without this check a column past the end would give the index of an item in the next row; the
  // check after it does the same for columns.
  if (rows && cell.column >= column_count) return -1;
  if (!rows && cell.row >= row_count) return -1;
  const int index = rows ? cell.row * column_count + cell.column : cell.column * row_count + cell.row;
  return index < count ? index : -1;
}

int Geometry::clamp_scroll(int position) const noexcept {
  return lines() <= 0 ? 0 : std::clamp(position, 0, lines() - 1);
}

Rect Geometry::rect_of(Cell cell, int scroll) const noexcept {
  if (rows)
    cell.row -= scroll;
  else
    cell.column -= scroll;
  const int left = cell_width * cell.column, top = cell_height * cell.row;
  return {left, top, left + cell_width, top + cell_height};
}

int Geometry::scroll_to_show(Cell cell, int scroll) const noexcept {
  const int line = rows ? cell.row : cell.column;
  const int shown = rows ? visible_rows : visible_columns;
  if (line >= scroll && line <= scroll + shown) return scroll;
  return clamp_scroll(line);
}

Move key_move(const Geometry& g, int current, unsigned key, int scroll) noexcept {
  Move m;
  m.scroll = scroll;
  // The eight keys have consecutive codes, 0x21 to 0x28. An empty list still reports them as
  // handled, with nothing to select.
  m.handled = key >= page_up && key <= down;
  if (!m.handled || g.count == 0) return m;
  const Cell at = current >= 0 ? g.cell_of(current) : Cell{};
  switch (key) {
    case page_up:
      m.scroll = g.clamp_scroll(scroll - g.page());
      return m;
    case page_down:
      m.scroll = g.clamp_scroll(scroll + g.page());
      return m;
    case home:
      m.target = 0;
      m.scroll = 0;
      return m;
    case end:
      m.target = g.count - 1;
      m.scroll = g.clamp_scroll(g.lines() - 1);
      return m;
    default:
      break;
  }
  if (current < 0) return m;
  switch (key) {
    case left:
      m.target = g.index_at({at.column - 1, at.row});
      if (m.target >= 0 && !g.rows && (at.column - 1 < scroll || at.column - 1 >= scroll + g.visible_columns))
        m.scroll = g.clamp_scroll(at.column - 1);
      break;
    case right:
      m.target = g.index_at({at.column + 1, at.row});
      if (m.target >= 0 && !g.rows && (at.column + 1 < scroll || at.column + 1 >= scroll + g.visible_columns))
        m.scroll = g.clamp_scroll(at.column + 1 - g.visible_columns + 1);
      break;
    case up:
      m.target = g.index_at({at.column, at.row - 1});
      // In mode 0 the top of a column leads on to the bottom of the one before it.
      if (m.target < 0 && g.mode == 0 && at.column > 0) m.target = g.index_at({at.column - 1, g.row_count - 1});
      if (m.target >= 0 && g.rows && (at.row - 1 < scroll || at.row - 1 >= scroll + g.visible_rows))
        m.scroll = g.clamp_scroll(at.row - 1);
      break;
    case down:
      m.target = g.index_at({at.column, at.row + 1});
      // The counterpart for Down: past the bottom of a column, or past the last item in it, the
      // top of the next column follows.
      if (m.target < 0 && g.mode == 0 && at.column < g.column_count - 1) m.target = g.index_at({at.column + 1, 0});
      if (m.target >= 0 && g.rows && (at.row + 1 < scroll || at.row + 1 >= scroll + g.visible_rows))
        m.scroll = g.clamp_scroll(scroll + 1);
      break;
    default:
      break;
  }
  return m;
}

}  // namespace icon_set
