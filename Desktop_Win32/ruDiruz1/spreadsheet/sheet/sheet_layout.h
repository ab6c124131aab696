// The geometry of one spreadsheet view: bands, columns and stored rows placed
// for one of four orientations, converted to device pixels by Sheet_zoom.
// A value built for one paint, hit test, scroll or update pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_codes.h"
#include "spreadsheet/sheet/sheet_rows.h"
#include "spreadsheet/sheet/sheet_zoom.h"

// The layout handles these two types through pointers and references alone, so a declaration is
// enough here and their headers stay out of each includer.
class User_assistance_interface;
class Thread_update_queue;

// What the geometry reads of a column definition.
struct Sheet_column {
  std::int32_t width = 0;
  Cell_type cell_type = Cell_type::text;
  std::uint32_t flags = 0;
  bool visible = true;
  bool resizing_locked = false;
  bool group_name_displayed = false;

  [[nodiscard]] bool is_visible() const noexcept { return visible; }
  [[nodiscard]] bool is_resizing_locked() const noexcept { return resizing_locked; }
  [[nodiscard]] bool is_group_name_displayed() const noexcept { return group_name_displayed; }
};

// The column set of a spreadsheet item.
struct Sheet_column_set {
  std::vector<Sheet_column> columns;
  std::int32_t first_scrolling = 0;
  std::int32_t first_right_band = 0;  // none when <= 0 or not below the count
  std::int32_t tree = -1;
  std::int32_t last_scrolling = -1;
  std::int32_t grip = -1;
};

// (x + offset x, y + offset y).
inline void offset_point(const Vu_point& offset, Vu_point& out, std::int32_t x, std::int32_t y) noexcept {
  // The whole point is built before it is assigned, so offset and out may be the same object.
  out = {x + offset.x, y + offset.y};
}

[[nodiscard]] const Sheet_column* column_array_data(const std::vector<Sheet_column>* columns) noexcept;

// Holds plain numbers, switches and fixed arrays with no pointers, so a copy shares nothing with
// its source.
struct Sheet_layout_settings {
  std::int16_t kind = sheet_kind::normal;
  std::int32_t zoom = 10000;
  // Lies on the row axis in content coordinates and enters negated: the hit test takes the data
  // rows to run from -row_offset to the data area's length minus row_offset. With an offset of -40
  // and a length of 200, content 40 to 240 is in view.
  std::int32_t row_offset = 0;
  // Works on the column axis as row_offset does on the row axis. The side bands are placed
  // relative to -column_offset too, so they keep their place beside the data area while the
  // scrolling columns move.
  std::int32_t column_offset = 0;
  std::int32_t first_row_position = 0;
  std::int32_t first_column_position = 0;
  std::int32_t covered_start = 0;
  std::int32_t covered_end = 0;
  std::int32_t empty_after_rows = 0;
  std::int32_t content_beyond = 0;
  std::int32_t rows_total_extent = 0;
  // Length of the header strip, which ends where the data rows begin, at -row_offset.
  std::int32_t header_extent = 0;
  std::int32_t data_height = 0;
  std::int32_t summary_extent = 0;
  std::int32_t view_height = 0;
  // Length of the left band, which ends where the scrolling columns begin, at -column_offset.
  std::int32_t left_band_extent = 0;
  std::int32_t data_width = 0;
  std::int32_t right_band_extent = 0;
  std::int32_t view_width = 0;
  bool right_band_requested = false;
  std::int32_t right_band_minimum_rest = 0;
  std::int32_t right_band_requested_extent = 0;
  std::uint8_t summary_band_fixed = 0;
  std::int32_t summary_share = 0;
  bool summary_share_given = false;
  // Index among the stored rows, not a position. The default of -1 matches no row, because the hit
  // test compares it with a found row index of 0 or more.
  std::int32_t current_row = -1;
  std::int32_t current_column = -1;
  std::uint8_t redraw_marked_rows_always = 0;
  std::uint8_t rows_changed = 0;
  std::int32_t row_offset_change = 0;
  std::int32_t column_offset_change = 0;
  std::int32_t device_origin_x = 0;
  std::int32_t device_origin_y = 0;
  // Non-zero lets a hit on a numbering cell answer with its own code; at zero such a cell is an
  // ordinary cell.
  std::uint8_t numbering_cells_active = 0;
  std::array<std::int32_t, 5> changed_column_record{};
  std::array<std::int32_t, 5>
      changed_cell_range{};  // flags (bit 0 set), first column, first row, last column, last row
};

// An index of -1 means that none was found. The hit test sets row 0 for header hits, so the row
// alone does not tell a header from the first stored row; the returned code or the zone does.
struct Sheet_cell_ref {
  std::int32_t column = -1;
  std::int32_t row = -1;
  friend bool operator==(const Sheet_cell_ref&, const Sheet_cell_ref&) = default;
};

struct Sheet_cell_range {
  std::int32_t first_column = -1;
  std::int32_t first_row = -1;
  std::int32_t last_column = -1;
  std::int32_t last_row = -1;
};

// Settings go in through copy_from or setup, and the queries read both them and the derived
// geometry, so the two must belong to the same state. Lengths are kept along a column axis and a
// row axis rather than x and y; the transposed bit of the kind decides which screen axis each one
// is. The class has no destructor of its own and frees nothing: the column set and the rows must
// outlive it.
class Sheet_layout : public Sheet_zoom {
public:
  Sheet_layout() = default;
  explicit Sheet_layout(Screen_ratios ratios) : Sheet_zoom(ratios) {}

  // Replaces the settings alone. The derived geometry further down keeps its former values until
  // it is computed again.
  void copy_from(const Sheet_layout_settings& s) { settings = s; }
  // A reset clears the transform but keeps the layout's ratios: the screen's,
  // or those of the device the layout was made for.
  Sheet_layout& setup(const Sheet_layout_settings& s, Sheet_column_set* columns, iSheet_rows* rows, bool reset);
  void compute_margins() noexcept;
  void compute_areas() noexcept;
  void compute_axes() noexcept;

  // When set, columns follow one another along y and rows along x. Code that reads x or y directly
  // instead of going through the axis helpers breaks in these kinds.
  [[nodiscard]] bool is_transposed() const noexcept { return (kind() & sheet_kind::transposed_bit) != 0; }
  [[nodiscard]] std::int16_t kind() const noexcept;

  void get_rect_corner(Vu_point& out, const Vu_rect& r) const noexcept;
  void set_rect_corner(Vu_point p, Vu_rect& r) const noexcept;
  void orient_rect(Vu_point p, Vu_rect& r) const noexcept;
  [[nodiscard]] std::int32_t column_axis_length(const Vu_rect& r) const noexcept;
  [[nodiscard]] std::int32_t row_axis_length(const Vu_rect& r) const noexcept;
  void set_column_axis(Vu_point& p, std::int32_t v) const noexcept;
  void set_row_axis(Vu_point& p, std::int32_t v) const noexcept;
  // For the point (30, 70) this gives 30 in an upright kind and 70 in a transposed one;
  // row_axis_of gives the other number.
  [[nodiscard]] std::int32_t column_axis_of(const Vu_point& p) const noexcept { return is_transposed() ? p.y : p.x; }
  [[nodiscard]] std::int32_t row_axis_of(const Vu_point& p) const noexcept { return is_transposed() ? p.x : p.y; }
  // Length along the signed column direction.
  void scale_point(Vu_point& out, std::int32_t length) const noexcept {
    // A direction of (-1, 0) and a length of 20 give (-20, 0), so a mirrored kind needs no branch
    // here.
    out = {column_direction.x * length, column_direction.y * length};
  }
  void set_oriented_rect(Vu_rect& out, std::int32_t column_start, std::int32_t row_start, std::int32_t column_end,
                         std::int32_t row_end) const noexcept;
  [[nodiscard]] std::int32_t column_extent(std::int32_t index, std::int32_t position) const noexcept;
  [[nodiscard]] std::int32_t scaled_width() const noexcept { return pixels_x(tree_indent); }
  [[nodiscard]] std::int32_t box_size_pixels() const noexcept { return pixels_x(tree_box); }

  std::uint32_t get_column_span(std::int32_t first, std::int32_t last, std::int32_t& start, std::int32_t& end,
                                std::int32_t probe = -1, std::int32_t* probe_start = nullptr,
                                std::int32_t* probe_end = nullptr) const noexcept;
  [[nodiscard]] std::uint32_t column_span_bands(std::int32_t first, std::int32_t last) const noexcept;
  std::int32_t get_row_span(std::int32_t first, std::int32_t last, std::int32_t& start, std::int32_t& end,
                            std::int32_t probe = -1, std::int32_t* probe_start = nullptr,
                            std::int32_t* probe_end = nullptr) const noexcept;
  std::int32_t get_band(std::uint32_t zone_bits, std::int32_t& start, std::int32_t& end) const noexcept;
  std::uint32_t get_cells_rect(const Sheet_cell_range& range, Vu_rect& out, std::uint32_t zone_bits) const noexcept;
  void to_device_rect(Vu_rect& r, std::uint32_t zone_bits) const noexcept;
  void device_to_logical_point(Vu_point& p) const noexcept;

  // Hit test (sheet_layout_hit_test.cpp).
  [[nodiscard]] Cell_type cell_type_at(std::int32_t column, std::int32_t row) const;
  // Writes level just when a stored row is found, so the caller must give it a starting value.
  [[nodiscard]] std::uint32_t cell_marks(std::int32_t column, std::int32_t row, std::int32_t& level,
                                         std::uint32_t options) const;
  // Takes the point in device pixels and resets zone and cell first. It leaves rect untouched
  // where no band pair matches and in the summary of the right band. It adds bits to flags without
  // clearing them, so the caller starts them at zero; flags may be null.
  std::uint32_t hit_test(Vu_point device, std::uint32_t& zone, Sheet_cell_ref& cell, Vu_rect& rect,
                         std::uint32_t options, std::uint32_t* flags) const;

  // Band areas in device pixels, normalised (sheet_band_areas.cpp).
  void left_band_area_rect(Vu_rect& out, std::uint32_t zone_bits) const noexcept;
  void right_band_area_rect(Vu_rect& out, std::uint32_t zone_bits) const noexcept;
  void data_area_rect(Vu_rect& out, std::uint32_t zone_bits) const noexcept;
  void get_direction_vectors(Vu_point& column_axis_out, Vu_point& row_axis_out, Vu_point& column_direction_out,
                             Vu_point& row_direction_out) const noexcept;

  // Update pass (sheet_update_posting.cpp).
  [[nodiscard]] std::uint32_t get_update_kind();
  void post_vertical_scroll();
  void post_horizontal_scroll();
  void post_changed_rows_update();
  void post_cell_range_update();
  void post_full_update();
  void post_invalidate(const Vu_rect& r, Paint_layer layers);
  void post_scroll_y(std::int32_t delta, const Vu_rect& scroll, const Vu_rect& clip);
  void post_scroll_x(std::int32_t delta, const Vu_rect& scroll, const Vu_rect& clip);
  void invalidate_ribbon_columns(const Vu_rect& strip);
  void flush_updates();
  // Runs the posting operations of the kind's bits in order and flushes.
  std::uint32_t run_update_pass();

  // Settings copy.
  Sheet_layout_settings settings;

  // Derived geometry.
  Sheet_column_set* spreadsheet_columns = nullptr;
  const std::vector<Sheet_column>* column_array = nullptr;
  // May be null; the hit test then treats each row as having no extent and takes cell types from
  // the columns.
  iSheet_rows* row_window = nullptr;
  std::int32_t column_count = 0;
  std::int32_t stored_row_count = 0;
  // Columns below this index make up the left band, so 0 means that there is none.
  std::int32_t first_scrolling_column = 0;
  std::int32_t first_right_band_column = 0;
  // The column whose cells count as tree children from level 2 on; -1 matches no column.
  std::int32_t tree_column = -1;
  // When negative, the hit test lets the scrolling columns run up to the last column of the set.
  std::int32_t last_scrolling_column = -1;
  // In this column the strip before the end edge that counts as the grip reaches 26 device pixels
  // instead of 12.
  std::int32_t grip_column = -1;
  Vu_rect frame_area;
  // Its lengths along the two axes bound the zones of the hit test, so it must be current before a
  // point is tested.
  Vu_rect data_area;
  Vu_rect view_rect;
  std::int32_t stretch_end = 0;
  Vu_point column_axis;
  Vu_point row_axis;
  Vu_point column_direction;
  Vu_point row_direction;
  // Its row axis part is where the first stored row begins; the hit test adds up row extents from
  // there.
  Vu_point row_origin;
  // Together with row_end_tolerance, the least distance in device pixels from the row's edges at
  // which a point counts as inside the row. Tree boxes are looked for just there.
  std::int32_t row_start_tolerance = 0;
  std::int32_t row_end_tolerance = 0;
  std::int32_t tree_indent = tree_cell_size::indent;
  std::int32_t tree_box = tree_cell_size::box;

  // Members of an update pass.
  User_assistance_interface* update_target = nullptr;
  Thread_update_queue* update_queue = nullptr;  // null: the calling thread's
  std::uint32_t update_flags = 0;
  bool posted_now = false;

private:
  // With five columns, a first index of 3 gives a right band of columns 3 and 4, while 0 and 5
  // both mean none.
  [[nodiscard]] bool has_right_band() const noexcept {
    return first_right_band_column > 0 && first_right_band_column < column_count;
  }
  [[nodiscard]] std::uint32_t band_of(std::int32_t column) const noexcept;
  // Start and end of one column within its band, along the column axis.
  void column_place(std::int32_t column, std::int32_t& start, std::int32_t& end) const noexcept;
  [[nodiscard]] const Sheet_column* column(std::int32_t index) const noexcept;
  // Picks the device conversion by orientation, since a column position is a y value in transposed
  // kinds.
  [[nodiscard]] std::int32_t column_device(std::int32_t v) const noexcept {
    return is_transposed() ? device_y(v) : device_x(v);
  }
  [[nodiscard]] std::int32_t row_device(std::int32_t v) const noexcept {
    return is_transposed() ? device_x(v) : device_y(v);
  }
  [[nodiscard]] std::int32_t column_pixels(std::int32_t v) const noexcept {
    return is_transposed() ? pixels_y(v) : pixels_x(v);
  }
  [[nodiscard]] Thread_update_queue& queue() const;
  // The finder calls the private column_device. This names a struct of the same namespace as the
  // layout, so moving the definition into an unnamed namespace would cut its access.
  friend struct Sheet_hit_walk;
};
