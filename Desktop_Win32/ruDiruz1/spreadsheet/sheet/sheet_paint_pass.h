// The part of a paint pass whose cost depends on where the view stands: which
// columns and rows meet the view and where their cells go, in pixels. The
// painter draws the list; the walk starts at the view's top row, so its cost
// is the number of cells shown, wherever in the rows the view is.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_rows.h"
#include "spreadsheet/sheet/sheet_zoom.h"

struct Sheet_paint_geometry {
  Vu_rect view;                             // client pixels
  Sheet_zoom zoom;                          // layout units to pixels
  std::int32_t header_extent = 450;         // caption row, layout units
  std::vector<std::int32_t> column_widths;  // layout units
  std::int32_t scroll_x = 0;                // pixels of columns scrolled out on the left
  std::int32_t first_row = 0;               // the row shown at the top of the data area
  std::int32_t default_row_extent = 450;    // for rows that carry no extent
};

struct Sheet_paint_cell {
  Vu_rect rect;
  std::int32_t row = 0;
  std::int32_t column = 0;
};

struct Sheet_paint_row {
  Vu_rect rect;  // the whole row across the visible columns
  std::int32_t row = 0;
  std::uint8_t marks = 0;
  std::int32_t level = 1;
  std::uint32_t node_flags = 0;
};

struct Sheet_paint_list {
  std::vector<Sheet_paint_cell> captions;  // row -1
  std::vector<Sheet_paint_row> rows;
  std::vector<Sheet_paint_cell> cells;
  std::int32_t first_column = 0;
  std::int32_t end_column = 0;  // one past the last visible column
  std::int32_t data_top = 0;    // pixels: where the first row starts
  void clear() {
    captions.clear();
    rows.clear();
    cells.clear();
    first_column = end_column = data_top = 0;
  }
};

// Fills the list (cleared first) for the rows from `first_row` on, down to
// the view's bottom or the last row. Empty slots take the default extent and
// get no cells.
void build_sheet_paint_list(const iSheet_rows& rows, const Sheet_paint_geometry& geometry, Sheet_paint_list& out);

// Width of all columns in pixels at the geometry's zoom.
[[nodiscard]] std::int32_t sheet_columns_width(const Sheet_paint_geometry& geometry);
