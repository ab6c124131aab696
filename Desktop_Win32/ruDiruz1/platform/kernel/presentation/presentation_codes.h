#pragma once
// The codes of stored presentations: component kinds and flags, expression
// numbers of the settings and columns, cell types, column properties and the
// auto-code format. Declared here once; the spreadsheet uses them as they are.

#include <cstdint>

namespace kernel {

namespace component_kind {
inline constexpr std::int16_t columns_preset = 1;
inline constexpr std::int16_t column_templates = 2;
inline constexpr std::int16_t general_settings = 9;
inline constexpr std::int16_t auto_collector = 3;
inline constexpr std::int16_t grid_rows_attributes = 12;
inline constexpr std::int16_t id_filter = 13;
inline constexpr std::int16_t expand_lookup = 16391;
inline constexpr std::int16_t tree_path = 16392;
inline constexpr std::int16_t column_order = 16393;       // a columns preset's order as the user moved it
inline constexpr std::int16_t column_lock = 16394;        // the columns a user locked at a preset's sides
inline constexpr std::int16_t column_visibility = 16395;  // the columns a user showed or hid in a preset
inline constexpr std::int16_t column_width = 16396;       // the widths a user gave a preset's columns
inline constexpr std::uint16_t transient_bit = 0x8000;    // never put into the stored content
}  // namespace component_kind

namespace component_flags {
inline constexpr std::uint16_t present = 0x1;
inline constexpr std::uint16_t base = 0x2;
inline constexpr std::uint16_t held = 0x4;
}  // namespace component_flags

// Expression numbers of the general settings.
namespace setting_expr {
inline constexpr int extension_class = 0;
inline constexpr int auto_expand_level = 1;
inline constexpr int collector_thread = 2;
inline constexpr int none_group_name = 9;
inline constexpr int no_none_group = 10;
inline constexpr int options_item_source = 11;
inline constexpr int others_group_name = 12;
inline constexpr int use_others_group = 13;
inline constexpr int histogram_kind = 43;  // the presentation is a histogram of this kind
}  // namespace setting_expr

// Column expression ids.
namespace column_expr {
inline constexpr int source = 1;
inline constexpr int destination = 2;
inline constexpr int visible = 18;
inline constexpr int state = 19;
inline constexpr int combo_collection = 21;
inline constexpr int combo_select_action = 22;
inline constexpr int combo_columns_source = 23;
inline constexpr int combo_allow_none = 27;
inline constexpr int combo_new_data_action = 28;
inline constexpr int accumulator_expression = 14;  // a histogram column's accumulator
inline constexpr int combo_filter = 44;
inline constexpr int combo_order_by = 51;
inline constexpr int sort = 68;
inline constexpr int combo_force_none = 69;
}  // namespace column_expr

// Cell types of a column or of a row's expression set. 0 lets the value decide.
enum class Cell_type : std::int32_t {
  automatic = 0,
  text = 1,
  combobox = 2,
  check_box = 3,
  tree = 4,
  icon = 5,
  ltree = 6,
  graphics = 7,
  sample = 8,
  numbering = 9,
  date = 10,
  color = 11,
  sline = 12,
  bitmap = 13,
  windows_line = 14,
  pattern = 15,
  dictionary_box = 16,
  circle = 17,
  font = 18,
  ribbon = 19,
  conditional_text = 20,
  conditional_circle = 21,
};

// Column properties by number; number 1 carries the coordinate role.
namespace column_property {
inline constexpr int coordinate_role = 1;
inline constexpr std::int32_t role_none = 0, role_start = 1, role_end = 2;
}  // namespace column_property

namespace auto_code {
inline constexpr std::uint16_t current_format = 1010;
inline constexpr std::uint32_t final_number = 10019;  // needs no rewriting
}  // namespace auto_code

}  // namespace kernel
