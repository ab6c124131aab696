#pragma once
// The codes of the sheet painter: its flags, the flags it hands the cell
// renderers, the paint settings' flag word, given font fields,
// the marks of a cell's content, group options and ribbon flags.
// Declared here once; the update layers are the window's (sheet_codes.h).

#include <cstdint>

#include "platform/zoZE010/bit_flags.h"

// What a paint knows of the table besides its cells.
enum class Painter_flag : std::uint32_t {
  none = 0,
  focus = 0x01,           // the table's window has the keyboard focus
  type_to_search = 0x02,  // a type-to-search runs: its match is highlighted
  updates_overflowed = 0x04,
  highlight_current_row = 0x08,  // a combo's drop-down list: the current row is highlighted
  paper = 0x10,                  // a printed or previewed page: drawn as on a printer
};
template <>
inline constexpr bool is_bit_flags<Painter_flag> = true;

// Cell flags handed to the renderers.
namespace cell_flag {
inline constexpr std::uint32_t align_mask = 0x0F;
inline constexpr std::uint32_t align_centre = 0x01;
inline constexpr std::uint32_t align_end = 0x02;
inline constexpr std::uint32_t align_middle = 0x04;
inline constexpr std::uint32_t align_far = 0x08;
inline constexpr std::uint32_t align_automatic = 0x0F;
inline constexpr std::uint32_t current_row = 0x10;
inline constexpr std::uint32_t current_column = 0x20;
inline constexpr std::uint32_t current_cell = 0x30;
inline constexpr std::uint32_t grip_column = 0x200;
inline constexpr std::uint32_t not_editable = 0x400;
inline constexpr std::uint32_t hash_when_long = 0x800;
inline constexpr std::uint32_t group_headline = 0x1000;
inline constexpr std::uint32_t suppress_zero = 0x4000;
inline constexpr std::uint32_t hide_on_summary = 0x8000;
}  // namespace cell_flag

// Flag word of the paint settings.
namespace paint_setting {
inline constexpr std::uint32_t custom_row_lines = 0x01;
inline constexpr std::uint32_t custom_column_lines = 0x02;
inline constexpr std::uint32_t custom_band_colour = 0x04;
inline constexpr std::uint32_t tree_lines = 0x100;
inline constexpr std::uint32_t not_editable_marks = 0x400;
inline constexpr std::uint32_t tree_icons = 0x800;
}  // namespace paint_setting

// Default cell font fields given.
namespace font_given {
inline constexpr std::uint32_t face = 0x8;
inline constexpr std::uint32_t size = 0x10;
inline constexpr std::uint32_t bold = 0x20;
inline constexpr std::uint32_t italic = 0x40;
inline constexpr std::uint32_t underline = 0x80;
inline constexpr std::uint32_t text_color = 0x100;
inline constexpr std::uint32_t background = 0x200;
}  // namespace font_given

// Column settings a cell carries into its renderer.
namespace cell_content_mark {
inline constexpr std::uint32_t not_editable = 0x01;    // the state expression says so
inline constexpr std::uint32_t hash_when_long = 0x02;  // "Draw hash when text too long"
inline constexpr std::uint32_t suppress_zero = 0x04;
inline constexpr std::uint32_t hide_on_summary = 0x08;
inline constexpr std::uint32_t show_icon = 0x10;
}  // namespace cell_content_mark

// Options bits of Group_attributes.
namespace group_option {
inline constexpr std::uint32_t picture_in_band = 0x4;
inline constexpr std::uint32_t picture_frame_white = 0x8;
inline constexpr std::uint32_t label_horizontal = 0x200;
inline constexpr std::uint32_t label_in_band = 0x400;
inline constexpr std::uint32_t across_centre = 0x1000;
inline constexpr std::uint32_t across_far = 0x2000;
inline constexpr std::uint32_t along_centre = 0x4000;
inline constexpr std::uint32_t along_far = 0x8000;
inline constexpr std::uint32_t picture_position = 0x30000;
inline constexpr std::uint32_t picture_shown = 0x80000;
inline constexpr std::uint32_t label_shown = 0x100000;
inline constexpr std::uint32_t own_font = 0x1000000;
inline constexpr std::uint32_t font_bold = 0x2000000;
inline constexpr std::uint32_t font_italic = 0x4000000;
inline constexpr std::uint32_t font_underline = 0x8000000;
}  // namespace group_option

namespace ribbon_continuation {
inline constexpr std::uint32_t starts_in_view = 1;
inline constexpr std::uint32_t ends_in_view = 2;
}  // namespace ribbon_continuation

namespace ribbon_flag {
inline constexpr std::uint32_t grid_pen = 1;
inline constexpr std::uint32_t headlines_off = 2;  // "Show headlines" is off: labels are drawn
}  // namespace ribbon_flag
