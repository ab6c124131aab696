// A five-column view with one frozen and one docked column, at 10 HIMETRIC
// per pixel, built for any of the four kinds.
#pragma once

#include "spreadsheet/sheet/sheet_layout.h"

namespace sheet_test {

inline constexpr Screen_ratios ten_per_pixel{100000, 100000};

// Device rectangle of one cell, normalised.
inline Vu_rect device_cell_rect(const Sheet_layout& layout, int column, int row) {
  Vu_rect r;
  const auto code = layout.get_cells_rect({column, row, column, row}, r, 0);
  layout.to_device_rect(r, code);
  return normalized(r);
}

struct View {
  Sheet_column_set columns;
  Sheet_row_list rows;
  Sheet_layout_settings settings;
  Sheet_layout layout{ten_per_pixel};

  // Columns 0 (frozen, 1000), 1 (2000, tree), 2 (3000, grip), 3 (500, last
  // scrolling, stretched), 4 (docked, 1000); five rows of 450.
  explicit View(std::int16_t kind = sheet_kind::normal, int row_count = 5) {
    columns.columns = {{1000}, {2000, Cell_type::tree}, {3000}, {500}, {1000}};
    columns.first_scrolling = 1;
    columns.first_right_band = 4;
    columns.tree = 1;
    columns.grip = 2;
    columns.last_scrolling = 3;
    for (int i = 0; i < row_count; ++i) rows.rows.push_back({sheet_row_mark::filled, 450});
    auto& s = settings;
    s.kind = kind;
    s.header_extent = 500;
    s.summary_extent = 400;
    s.left_band_extent = 1000;
    s.right_band_extent = 1000;
    const bool transposed = (kind & sheet_kind::transposed_bit) != 0;
    if (transposed) {
      s.data_width = 3000;
      s.data_height = 6000;
      s.view_width = 3900;
      s.view_height = 8000;
    } else {
      s.data_width = 6000;
      s.data_height = 3000;
      s.view_width = 8000;
      s.view_height = 3900;
    }
    build();
  }

  Sheet_layout& build() {
    layout.setup(settings, &columns, &rows, true);
    return layout;
  }

  Vu_rect cell_rect(int column, int row) const { return device_cell_rect(layout, column, row); }
};

// Centre of a rectangle.
inline Vu_point centre(const Vu_rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace sheet_test
