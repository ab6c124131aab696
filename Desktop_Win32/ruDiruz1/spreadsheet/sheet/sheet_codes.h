#pragma once
// The codes of the spreadsheet window: cell types (the stored presentation's),
// orientations, zones, hit codes, cell and row marks, update flags, kinds and
// layers, and the tree cell's sizes. Declared here once.

#include <cstdint>

#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/zoZE010/bit_flags.h"

using Cell_type = kernel::Cell_type;

// Column flag: the rows' expression sets may give their own cell types.
inline constexpr std::uint32_t column_flag_per_row_types = 0x4000;
// A tree column that keeps room for item icons where a row has none.
inline constexpr std::uint32_t column_flag_icon_room = 0x2;

// The tree cell's indent per level and its expand box, in HIMETRIC.
namespace tree_cell_size {
inline constexpr std::int32_t indent = 449;
inline constexpr std::int32_t box = 238;
}  // namespace tree_cell_size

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

namespace sheet_mirror {
inline constexpr std::uint32_t x = 1;
inline constexpr std::uint32_t y = 2;
}  // namespace sheet_mirror

namespace sheet_row_mark {
inline constexpr std::uint8_t filled = 0x01;
inline constexpr std::uint8_t marked = 0x10;   // redraw at the next update pass
inline constexpr std::uint8_t current = 0x20;  // redraw as the current row
}  // namespace sheet_row_mark

namespace sheet_node_flag {
inline constexpr std::uint32_t has_children = 0x20;
inline constexpr std::uint32_t collapsed = 0x100;
inline constexpr std::uint32_t group_row = 0x800;
}  // namespace sheet_node_flag

namespace update_command_kind {
inline constexpr std::uint32_t repaint_now = 4097;  // repaint with the collected commands
inline constexpr std::uint32_t with_data = 0x10000000;
inline constexpr std::uint32_t for_knob = 0x20000000;  // handed to the presentation's knob
inline constexpr std::uint32_t invalidate = 0x10101001;
inline constexpr std::uint32_t scroll = 0x10101002;
inline constexpr std::uint32_t scrollbar_redraw = 0x10201010;
inline constexpr std::uint32_t column_move_frame = 0x10201020;
inline constexpr std::uint32_t class_mask = 0x0FF00000;
}  // namespace update_command_kind

// Layers of an update rectangle: what a repaint of it draws.
enum class Paint_layer : std::uint32_t {
  none = 0,
  background = 0x01,
  grid_lines = 0x02,
  cells = 0x04,
  selection = 0x08,
  header = 0x10,
  summary_and_margins = 0x40,
  margins = 0x80,
  all = 4095,
};
template <>
inline constexpr bool is_bit_flags<Paint_layer> = true;

// The window message that delivers a thread's queued update commands.
inline constexpr unsigned update_queue_message = 874;
