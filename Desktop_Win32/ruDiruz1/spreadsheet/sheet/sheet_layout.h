// The geometry of one spreadsheet view: bands, columns and stored rows placed
// for one of four orientations, converted to device pixels by Sheet_zoom.
// A value built for one paint, hit test, scroll or update pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_rows.h"
#include "spreadsheet/sheet/sheet_zoom.h"

class User_assistance_interface;
class Thread_update_queue;

namespace sheet_kind {
inline constexpr std::int16_t normal = 2;
inline constexpr std::int16_t half_turn = 3;
inline constexpr std::int16_t quarter_turn = 4;        // transposed, mirrored along x
inline constexpr std::int16_t three_quarter_turn = 5;  // transposed, mirrored along y
inline constexpr std::int16_t transposed_bit = 4;
inline constexpr std::int16_t reversed_bit = 1;
}  // namespace sheet_kind

// Zone bits: row bands and column bands of a view.
namespace sheet_zone {
inline constexpr std::uint32_t header = 0x100000;
inline constexpr std::uint32_t data_rows = 0x100;
inline constexpr std::uint32_t summary = 0x1;
inline constexpr std::uint32_t left = 0x10000;
inline constexpr std::uint32_t data_columns = 0x1000;
inline constexpr std::uint32_t right = 0x10;
}  // namespace sheet_zone

namespace sheet_cell {
inline constexpr std::int32_t text = 1;
inline constexpr std::int32_t combobox = 2;
inline constexpr std::int32_t tree = 4;
inline constexpr std::int32_t icon = 5;
inline constexpr std::int32_t ltree = 6;
inline constexpr std::int32_t numbering = 9;
inline constexpr std::int32_t date = 10;
inline constexpr std::int32_t color = 11;
inline constexpr std::int32_t sline = 12;
inline constexpr std::int32_t bitmap = 13;
inline constexpr std::int32_t windows_line = 14;
inline constexpr std::int32_t pattern = 15;
inline constexpr std::int32_t dictionary_box = 16;
inline constexpr std::int32_t font = 18;
inline constexpr std::int32_t ribbon = 19;
}  // namespace sheet_cell

inline constexpr std::uint32_t column_flag_per_row_types = 0x4000;

// What the geometry reads of a column definition.
struct Sheet_column {
  std::int32_t width = 0;
  std::int32_t cell_type = sheet_cell::text;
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
  out = {x + offset.x, y + offset.y};
}

[[nodiscard]] const Sheet_column* column_array_data(const std::vector<Sheet_column>* columns) noexcept;

struct Sheet_layout_settings {
  std::int16_t kind = sheet_kind::normal;
  std::int32_t zoom = 10000;
  std::int32_t row_offset = 0;
  std::int32_t column_offset = 0;
  std::int32_t first_row_position = 0;
  std::int32_t first_column_position = 0;
  std::int32_t covered_start = 0;
  std::int32_t covered_end = 0;
  std::int32_t empty_after_rows = 0;
  std::int32_t content_beyond = 0;
  std::int32_t rows_total_extent = 0;
  std::int32_t header_extent = 0;
  std::int32_t data_height = 0;
  std::int32_t summary_extent = 0;
  std::int32_t view_height = 0;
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
  std::int32_t current_row = -1;
  std::int32_t current_column = -1;
  std::uint8_t redraw_marked_rows_always = 0;
  std::uint8_t rows_changed = 0;
  std::int32_t row_offset_change = 0;
  std::int32_t column_offset_change = 0;
  std::int32_t device_origin_x = 0;
  std::int32_t device_origin_y = 0;
  std::uint8_t numbering_cells_active = 0;
  std::array<std::int32_t, 5> changed_column_record{};
  std::array<std::int32_t, 5>
      changed_cell_range{};  // flags (bit 0 set), first column, first row, last column, last row
};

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

// Band codes of column runs.
namespace sheet_band {
inline constexpr std::uint32_t left = 0x10000;
inline constexpr std::uint32_t data = 0x1000;
inline constexpr std::uint32_t right = 0x10;
}  // namespace sheet_band

// Hit codes.
namespace sheet_hit {
inline constexpr std::uint32_t nothing = 0;
inline constexpr std::uint32_t cell = 1;
inline constexpr std::uint32_t header = 2;
inline constexpr std::uint32_t row_grip = 16;
inline constexpr std::uint32_t column_grip = 32;
inline constexpr std::uint32_t corner_grip = 48;
inline constexpr std::uint32_t band_column_grip = 64;
inline constexpr std::uint32_t collapsed_box = 256;
inline constexpr std::uint32_t expanded_box = 512;
inline constexpr std::uint32_t combo_button = 4096;
inline constexpr std::uint32_t date_button = 8192;
inline constexpr std::uint32_t numbering = 0x8000;
inline constexpr std::uint32_t dictionary_button = 0x4000;
// The current COLOR cell's button has a code of its own: 0x10000 is the
// table's answer for a point inside a graphics container.
inline constexpr std::uint32_t color_button = 0x800000;
inline constexpr std::uint32_t graphics_container = 0x10000;
inline constexpr std::uint32_t pattern_button = 0x20000;
inline constexpr std::uint32_t sline_button = 0x40000;
inline constexpr std::uint32_t windows_line_button = 0x80000;
inline constexpr std::uint32_t bitmap_button = 0x100000;
inline constexpr std::uint32_t font_button = 0x200000;
inline constexpr std::uint32_t text_cell = 0x400000;
}  // namespace sheet_hit

// Optional flags of a hit test.
namespace sheet_hit_flag {
inline constexpr std::uint32_t beyond_last_row = 1;
inline constexpr std::uint32_t summary = 4;
}  // namespace sheet_hit_flag

// Marks of cell_marks above the cell type byte.
namespace sheet_cell_mark {
inline constexpr std::uint32_t after_tree_column = 0x100;
inline constexpr std::uint32_t before_grip_column = 0x200;
inline constexpr std::uint32_t not_first_row = 0x400;
inline constexpr std::uint32_t inside_rows = 0x800;
inline constexpr std::uint32_t collapsed_node = 0x1000;
inline constexpr std::uint32_t expanded_node = 0x2000;
inline constexpr std::uint32_t tree_column_child = 0x4000;
inline constexpr std::uint32_t outside_rows = 0x1000000;
}  // namespace sheet_cell_mark

// Options of the hit test and cell marks.
namespace sheet_hit_option {
inline constexpr std::uint32_t group_name_tree = 1;  // group rows show tree marks in group-name columns
inline constexpr std::uint32_t level_one_boxes = 2;  // boxes placed as on level 1
}  // namespace sheet_hit_option

// Update flags of a pass and update kinds.
namespace sheet_update_flag {
inline constexpr std::uint32_t no_redraw = 2;
inline constexpr std::uint32_t full_redraw = 4;
inline constexpr std::uint32_t full_when_nothing_else = 0x40;
inline constexpr std::uint32_t process_at_once = 0x80;
}  // namespace sheet_update_flag

namespace sheet_update_kind {
inline constexpr std::uint32_t scroll_y = 1;
inline constexpr std::uint32_t scroll_x = 2;
inline constexpr std::uint32_t changed_rows = 4;
inline constexpr std::uint32_t cell_range = 8;
inline constexpr std::uint32_t full = 64;
}  // namespace sheet_update_kind

class Sheet_layout : public Sheet_zoom {
public:
  Sheet_layout() = default;
  explicit Sheet_layout(Screen_ratios ratios) : Sheet_zoom(ratios) {}

  void copy_from(const Sheet_layout_settings& s) { settings = s; }
  // A reset clears the transform but keeps the layout's ratios: the screen's,
  // or those of the device the layout was made for.
  Sheet_layout& setup(const Sheet_layout_settings& s, Sheet_column_set* columns, iSheet_rows* rows, bool reset);
  void compute_margins() noexcept;
  void compute_areas() noexcept;
  void compute_axes() noexcept;

  [[nodiscard]] bool is_transposed() const noexcept { return (kind() & sheet_kind::transposed_bit) != 0; }
  [[nodiscard]] std::int16_t kind() const noexcept;

  void get_rect_corner(Vu_point& out, const Vu_rect& r) const noexcept;
  void set_rect_corner(Vu_point p, Vu_rect& r) const noexcept;
  void orient_rect(Vu_point p, Vu_rect& r) const noexcept;
  [[nodiscard]] std::int32_t column_axis_length(const Vu_rect& r) const noexcept;
  [[nodiscard]] std::int32_t row_axis_length(const Vu_rect& r) const noexcept;
  void set_column_axis(Vu_point& p, std::int32_t v) const noexcept;
  void set_row_axis(Vu_point& p, std::int32_t v) const noexcept;
  [[nodiscard]] std::int32_t column_axis_of(const Vu_point& p) const noexcept { return is_transposed() ? p.y : p.x; }
  [[nodiscard]] std::int32_t row_axis_of(const Vu_point& p) const noexcept { return is_transposed() ? p.x : p.y; }
  // Length along the signed column direction.
  void scale_point(Vu_point& out, std::int32_t length) const noexcept {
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
  [[nodiscard]] std::int32_t cell_type_at(std::int32_t column, std::int32_t row) const;
  [[nodiscard]] std::uint32_t cell_marks(std::int32_t column, std::int32_t row, std::int32_t& level,
                                         std::uint32_t options) const;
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
  void post_invalidate(const Vu_rect& r, std::uint32_t layers);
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
  iSheet_rows* row_window = nullptr;
  std::int32_t column_count = 0;
  std::int32_t stored_row_count = 0;
  std::int32_t first_scrolling_column = 0;
  std::int32_t first_right_band_column = 0;
  std::int32_t tree_column = -1;
  std::int32_t last_scrolling_column = -1;
  std::int32_t grip_column = -1;
  Vu_rect frame_area;
  Vu_rect data_area;
  Vu_rect view_rect;
  std::int32_t stretch_end = 0;
  Vu_point column_axis;
  Vu_point row_axis;
  Vu_point column_direction;
  Vu_point row_direction;
  Vu_point row_origin;
  std::int32_t row_start_tolerance = 0;
  std::int32_t row_end_tolerance = 0;
  std::int32_t tree_indent = 449;
  std::int32_t tree_box = 238;

  // Members of an update pass.
  User_assistance_interface* update_target = nullptr;
  Thread_update_queue* update_queue = nullptr;  // null: the calling thread's
  std::uint32_t update_flags = 0;
  bool posted_now = false;

private:
  [[nodiscard]] bool has_right_band() const noexcept {
    return first_right_band_column > 0 && first_right_band_column < column_count;
  }
  [[nodiscard]] std::uint32_t band_of(std::int32_t column) const noexcept;
  // Start and end of one column within its band, along the column axis.
  void column_place(std::int32_t column, std::int32_t& start, std::int32_t& end) const noexcept;
  [[nodiscard]] const Sheet_column* column(std::int32_t index) const noexcept;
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
  friend struct Sheet_hit_walk;
};
