// Geometry of a kernel spreadsheet grid: sizes of columns and rows with the
// headers, the frozen area and the scroll position, cell rectangles, hit
// tests, whole-row counts, scroll-bar settings, keeping a cell in view and
// pixel scrolling. All in client pixels. A model may report any size: each
// is taken between 0 and `max_cell_pixels`, and every walk over columns or
// rows is bounded, so a bad model gives a sound (if odd) layout.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/kernel/presentation/spreadsheet.h"

namespace sheet_grid {

inline constexpr int max_cell_pixels = 0x8000;
// The most columns or rows one walk visits.
inline constexpr int max_walk = 1 << 20;
inline constexpr int row_header_pixels = 30;
inline constexpr int column_header_pixels = 20;
// The height of a row whose data is not valid yet.
inline constexpr int unsettled_row_pixels = 16;

struct Cell {
  int x = 0, y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] bool empty() const noexcept { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The scroll position and the client size of one grid.
struct View {
  int first_visible_column = 1, first_visible_row = 1;
  int column_pixel_offset = 0, row_pixel_offset = 0;
  int client_width = 0, client_height = 0;
};

// What a scroll bar is set to: the page only (hidden when the page passes
// the 0..100 range), or page and position.
struct Bar_setting {
  bool page_only = false;
  bool redraw = true;
  unsigned page = 0;
  unsigned position = 0;
  friend bool operator==(const Bar_setting&, const Bar_setting&) = default;
};

// Header sizes: 30 and 20 unless the sheet hides its headers; 30 and 20 too
// without a model.
[[nodiscard]] int row_header_width(const kernel::iSpreadsheet* model);
[[nodiscard]] int column_header_height(const kernel::iSpreadsheet* model);
// Width of column x (0 the row header): 0 when collapsed.
[[nodiscard]] int column_width(const kernel::iSpreadsheet& model, int x);
// Height of row y (0 the header row): 0 when collapsed, else the larger of
// the text's height and the stored one; 16 while the row's data is not
// valid, unless `validate` asks the model and it validates the row.
[[nodiscard]] int row_height(kernel::iSpreadsheet& model, int y, bool validate);

// The record of a cell (0-based x, y) merged from cell, column (or the
// even/odd column default), row default, row (or that default again), sheet.
void merge_cell_attributes(const kernel::iSpreadsheet& model, kernel::iSpreadsheet_attr_data& record, int x, int y);

// The column shown at visual position p (1 for the first after the header).
[[nodiscard]] int column_at_position(const kernel::iSpreadsheet& model, const View& view, int p);
[[nodiscard]] int row_at_position(const kernel::iSpreadsheet& model, const View& view, int p);

[[nodiscard]] Rect cell_rect(kernel::iSpreadsheet& model, const View& view, int x, int y);
// The cell under a client point; a point over the row header gives the
// column just left of the scrolling part, one beyond the last column the
// last of positive width.
[[nodiscard]] Cell cell_from_point(kernel::iSpreadsheet* model, const View& view, int x, int y);
// The column and row whose right or bottom border is under the point (0 for
// none); in the header row (column) only, within 10 pixels of the edge with
// hidden headers.
[[nodiscard]] Cell hit_test_resize_border(kernel::iSpreadsheet& model, const View& view, int x, int y);

// Whole columns and rows that fit the client area.
[[nodiscard]] int visible_column_count(const kernel::iSpreadsheet& model, const View& view);
[[nodiscard]] int visible_row_count(kernel::iSpreadsheet& model, const View& view);

[[nodiscard]] Bar_setting vertical_bar(kernel::iSpreadsheet& model, const View& view);
[[nodiscard]] Bar_setting horizontal_bar(kernel::iSpreadsheet& model, const View& view);

// Scrolls so that the cell is in view; a frozen cell moves nothing. True
// when the position changed.
bool ensure_cell_visible(kernel::iSpreadsheet& model, View& view, int x, int y);

// Moves the scroll position by pixels, never before the active range.
void scroll_by_pixels_vert(kernel::iSpreadsheet& model, View& view, int pixels, bool validate);
void scroll_by_pixels_horz(kernel::iSpreadsheet& model, View& view, int pixels);

// A rectangle of cells with its corners in order, clamped to the active range.
[[nodiscard]] kernel::Sheet_area ordered_in_range(const kernel::iSpreadsheet& model, int left, int top, int right,
                                                  int bottom);

}  // namespace sheet_grid
