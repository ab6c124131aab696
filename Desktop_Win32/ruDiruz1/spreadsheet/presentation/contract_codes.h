#pragma once
// The codes of presentation contracts: their flag words, what a derived
// contract drops, the resolver's marks, host options and cache marks, view
// option numbers and what the painter shows. Declared here once.

#include <array>
#include <cstdint>

#include "platform/zoZE010/bit_flags.h"

// "A"/"B" flags: the low three bits of the constant pick one of eight words;
// setting ORs the constant in, clearing ANDs its complement, testing looks at
// the bits above bit 2.
using Contract_flag_words = std::array<std::uint32_t, 8>;
inline void contract_flag_set(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] |= c; }
inline void contract_flag_clear(Contract_flag_words& w, std::uint32_t c) noexcept { w[c & 7] &= ~c; }
inline bool contract_flag_test(const Contract_flag_words& w, std::uint32_t c) noexcept {
  return (w[c & 7] & c & ~7u) != 0;
}

// What a derived contract drops (Presentation_resolver::derive_contract).
namespace derive_mask {
inline constexpr std::uint32_t source = 0x1;
inline constexpr std::uint32_t columns = 0x2;
inline constexpr std::uint32_t collector = 0x4;
inline constexpr std::uint32_t presentation = 0x8;
inline constexpr std::uint32_t knob = 0x10;
inline constexpr std::uint32_t source_from_pattern = 0x100;   // as source, keeping the pattern header; auto code again
inline constexpr std::uint32_t columns_from_pattern = 0x200;  // as columns; preset again from the pattern
inline constexpr std::uint32_t settings_from_pattern = 0x400;
inline constexpr std::uint32_t rebuild_columns = 0x800;  // as columns; the preset built again
inline constexpr std::uint32_t collection = 0x1000;      // as source, keeping its resolution; auto code again
}  // namespace derive_mask

// The resolver's own marks: resolved in word 6, attempted in word 7.
namespace contract_mark {
inline constexpr std::uint32_t header = 0x16, settings = 0x26, preset = 0x46, collector = 0x86, data_set = 0x106,
                               source = 0x206;
inline constexpr std::uint32_t attempted(std::uint32_t mark) noexcept { return (mark & ~7u) | 7u; }
}  // namespace contract_mark

// Host options (A) and cache marks (B) of the settings operations.
namespace contract_option {
inline constexpr std::uint32_t combo_host = 0x11;   // the combo host supplies options
inline constexpr std::uint32_t combo_flag8 = 0x21;  // the combo column flag
inline constexpr std::uint32_t restore_scroll_path = 0x101;
inline constexpr std::uint32_t show_row_text = 0x201;
inline constexpr std::uint32_t start_from_item = 0x401;
// Refresh state of the index-change handling in mode 0x401: start from the
// current row's item, and select the reselect item again.
inline constexpr std::uint32_t refresh_from_selection = 0x1000001;
inline constexpr std::uint32_t refresh_reselect = 0x2000001;
inline constexpr std::uint32_t no_mode = 0x801;
inline constexpr std::uint32_t sizes_to_content = 0x1001;
inline constexpr std::uint32_t build_none_row = 0x10001;
inline constexpr std::uint32_t mode_bits = 0xf00, host_bits = 0xf000;
inline constexpr std::uint32_t settings_from_pattern = 0x43;
inline constexpr std::uint32_t auto_code_from_pattern = 0x13;
inline constexpr std::uint32_t preset_from_pattern = 0x23;
inline constexpr std::uint32_t rebuild_preset = 0x83;
}  // namespace contract_option
namespace cache_mark {
inline constexpr std::uint32_t numbering_column = 0x8000;
inline constexpr std::uint32_t group_summary = 0x400005;
inline constexpr std::uint32_t expand_level = 0x100;
inline constexpr std::uint32_t pattern_name = 0x42;
inline constexpr std::uint32_t pattern_header = 0x202;
inline constexpr std::uint32_t layout_kind = 0x41;
inline constexpr std::uint32_t host_layout_kind = 0x81;
inline constexpr std::uint32_t floating_right_margin = 0x400001;
inline constexpr std::uint32_t save_scroll = 0x400002;
inline constexpr std::uint32_t exclusive_server = 0x400003;
inline constexpr std::uint32_t host_exclusive_server = 0x400004;
inline constexpr std::uint32_t condition = 0x400006;
inline constexpr std::uint32_t options_source = 0x402;
inline constexpr std::uint32_t host_grid_lines = 0x20001, grid_lines = 0x40001;
inline constexpr std::uint32_t host_navigation_lines = 0x200001, navigation_lines = 0x100001;
inline constexpr std::uint32_t coordinate_columns = 0x80001;
inline constexpr std::uint32_t extension_class = 0x12, host_extension_class = 0x22;
inline constexpr std::uint32_t expand_lookup_tried = 0x40, path_component_tried = 0x200;
inline constexpr std::uint32_t path_key = 0x2000, expand_key = 0x4000;
}  // namespace cache_mark

// Expression numbers of the view options in the general settings.
namespace view_option {
inline constexpr int group_attributes_handler = 98;
inline constexpr int show_headlines = 99;
inline constexpr int show_tree_on_headlines = 100;
inline constexpr int gantt_grouping_expressions = 101;
inline constexpr int summaries_background_mode = 115;
inline constexpr int hide_tree_icons = 116;
}  // namespace view_option

// What the painter and the tree walk are given about group rows.

// What the painter shows of a contract's presentation: everything, less what
// its settings (or its host) hide.
enum class Painter_display : std::uint32_t {
  none = 0,
  grid_lines = 0x2,
  navigation_lines = 0x100,
  not_editable_mark = 0x400,
  tree_icons = 0x800,
  all = 4095,
};
template <>
inline constexpr bool is_bit_flags<Painter_display> = true;
